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
    // Qt's Fusion style paints scroll bars and tool bars with blended lines,
    // whose long spans the raster engine shares out to a thread pool of
    // its own; ThreadSanitizer cannot see that pool's hand-offs, which are
    // ordered inside the uninstrumented library in frames without symbols
    // (so no suppression could name them). The tests draw those two with
    // plain opaque fills instead: everything of ours is drawn as in the
    // program, and nothing is handed to the pool.
    app.setStyleSheet(QStringLiteral(
        "QScrollBar { background: #404048; border: 0; }"
        "QScrollBar::handle { background: #9090a0; min-width: 16px; min-height: 16px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QToolBar { background: #e8e8e8; border: 0; }"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
