// The program's own cursor and icon, drawn in code.
#pragma once

#include <QCursor>
#include <QIcon>

// The 32x32 arrow of window mode.
QCursor WindowCursor();
// The program icon: a small car seen from above, drifting.
QIcon ProgramIcon();
QPixmap ProgramIconPixmap(int size);
