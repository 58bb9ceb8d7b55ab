// The Wayland test runs with its own HOME, XDG folders and runtime folder
// (where the compositor's socket goes), so neither the settings nor the
// socket touch the user's own.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "Fixture.h"

// Under the sanitizers: Qt's wayland platform leaves a few of the wayland
// library's objects to the end of the process, and the session bus library
// a little memory; neither is the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libwayland-client.so\nleak:libdbus-1.so\n"; }

// Mesa's software driver, loaded for EGL by Qt's wayland platform, keeps a
// block in its own static data; it is unloaded before the leak check runs,
// which then sees that block as leaked by an unknown module. Held loaded for
// the whole process, the block stays reachable.
static void KeepSoftwareDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
#endif
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--gtest_list_tests") {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    KeepSoftwareDriverLoaded();
    if (!UsePrivateHome()) return 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
