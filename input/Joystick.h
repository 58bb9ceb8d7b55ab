// Joystick axis scaling shared by the joystick back-ends.
#pragma once

// A raw axis value (-32768..32767) on -1000..1000, 0 inside the dead zone of
// half the range; outside it the rest of the range is spread over 0..1000
// again, so a full deflection still reads 1000.
int ScaleJoystickAxis(int raw);
