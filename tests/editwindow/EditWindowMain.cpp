// The editor window tests run with their own HOME and XDG folders (the
// settings the test drive reads are the defaults), under the offscreen
// platform, with one application object for all of them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests") listing = true;
    if (!listing) {
        char pattern[] = "/tmp/kavro-editwindow-XXXXXX";
        const char* home = mkdtemp(pattern);
        if (!home) return 1;
        const std::string h = home;
        for (const char* sub : {"/config", "/data", "/run"}) mkdir((h + sub).c_str(), 0700);
        setenv("HOME", home, 1);
        setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
