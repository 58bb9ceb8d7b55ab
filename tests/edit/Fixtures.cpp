#include "Fixtures.h"

RingCourse::RingCourse(int chamfer) {
    mask[WALL] = 1;
    map.form = MapForm::Words;
    map.width = map.height = SIZE;
    map.tiles.assign(SIZE * SIZE, WALL);
    const int lo = EDGE, hi = SIZE - 1 - EDGE;  // road from lo to hi on the outside
    for (int r = lo; r <= hi; ++r)
        for (int c = lo; c <= hi; ++c) {
            const bool island = c >= lo + ROAD_WIDTH && c <= hi - ROAD_WIDTH && r >= lo + ROAD_WIDTH && r <= hi - ROAD_WIDTH;
            const int dl = c - lo, dr = hi - c, dt = r - lo, db = hi - r;
            const bool cut = dl + dt < chamfer || dr + dt < chamfer || dl + db < chamfer || dr + db < chamfer;
            if (!island && !cut) Set(c, r, ROAD);
        }
    // Clockwise: up the left straight through the start gate, down the
    // right one through the check gate.
    map.gates[0] = Gate{EDGE, 20, EDGE + ROAD_WIDTH, 21, 0, -1};
    map.gates[1] = Gate{SIZE - EDGE - ROAD_WIDTH, 20, SIZE - EDGE, 21, 0, 1};
    map.checkGate = 1;
    map.startColumn = 4;
    map.startRow = 22;
}
