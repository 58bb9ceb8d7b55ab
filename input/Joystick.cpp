#include "input/Joystick.h"

int ScaleJoystickAxis(int raw) {
    if (raw < -32768) raw = -32768;
    if (raw > 32767) raw = 32767;
    int v = raw * 1000 / (raw < 0 ? 32768 : 32767);
    int magnitude = v < 0 ? -v : v;
    if (magnitude < 500) return 0;
    int scaled = (magnitude - 500) * 2;
    return v < 0 ? -scaled : scaled;
}
