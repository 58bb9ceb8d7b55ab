// The Qt and SDL2 side of the program.
