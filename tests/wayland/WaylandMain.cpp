// The Wayland test runs with its own HOME, XDG folders and runtime folder
// (where the compositor's socket goes), so neither the settings nor the
// socket touch the user's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Fixture.h"

// Under the sanitizers: Qt's wayland platform leaves a few of the wayland
// library's objects to the end of the process, and the session bus library
// a little memory; neither is the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libwayland-client.so\nleak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--gtest_list_tests") {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    if (!UsePrivateHome()) return 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
