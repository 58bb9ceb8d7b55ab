// KAVRO for Linux: start-up, the message loop, the orderly stop.
#include "platform/GameApp.h"

int main(int argc, char** argv) {
    GameApp app(argc, argv);
    int result = 0;
    if (app.InitInstance()) result = app.exec();
    app.ExitInstance();
    return result;
}
