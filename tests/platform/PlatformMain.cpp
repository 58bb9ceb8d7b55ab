// Every platform test runs with its own HOME, XDG folders and runtime
// folder, so QSettings, the lock file and the record folder never touch the
// user's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Fixture.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--gtest_list_tests") {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    if (!UsePrivateHome()) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
