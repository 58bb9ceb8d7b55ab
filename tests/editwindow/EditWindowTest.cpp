// The editor's window on the shipped course set, driven as a user would
// (mouse on the map, the window's commands, keys in the game view), under
// the offscreen platform. Every wait is for a state, with a bound only to
// tell a hang from a slow machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "EditorWindow.h"
#include "GameView.h"
#include "MapPainter.h"
#include "MapView.h"
#include "TestDrive.h"
#include "WindowTestSupport.h"
#include "app/AppLifecycle.h"
#include "app/GameWindow.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "gfx/HeadlessDisplay.h"
#include "platform/Language.h"
#include "race/RaceDisplay.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program folder of its own: a copy of the shipped data set.
class ShippedCopy : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kavro-editwindow-set-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::copy(BUILD + "/data", dir / "data", fs::copy_options::recursive);
        fs::remove(dir / "data" / ".built");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Files of the shipped set and their bytes, by path below data/.
    static std::vector<std::pair<std::string, std::string>> ShippedFiles() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::recursive_directory_iterator(BUILD + "/data")) {
            if (!e.is_regular_file() || e.path().filename() == ".built") continue;
            out.emplace_back(fs::relative(e.path(), BUILD + "/data").string(), ReadAll(e.path()));
        }
        return out;
    }

    fs::path dir;
};

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The view point of map pixel (x, y) at zoom 1.
QPoint ViewPoint(MapView& v, int x, int y) {
    return QPoint(x - v.horizontalScrollBar()->value(), y - v.verticalScrollBar()->value());
}

TEST_F(ShippedCopy, TheShippedSetSavedUnchangedIsTheSameByteForByte) {
    EditorWindow window(BUILD);
    QStringList told;
    window.tell = [&](const QString& t) { told << t; };
    window.ask = [&](const QString& t) {
        told << t;
        return false;
    };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string())) << told.join("\n").toStdString();
    ASSERT_GE(window.Set().CourseCount(), 10);
    // Every round shown once, as a user looking through the set would.
    for (int i = 0; i < window.Set().CourseCount(); ++i) window.SelectRound(i);
    ASSERT_TRUE(window.Save()) << told.join("\n").toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();  // nothing to clear, nothing failed
    for (const auto& [name, bytes] : ShippedFiles()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir / "data" / name));
        EXPECT_TRUE(ReadAll(dir / "data" / name) == bytes);
    }
}

TEST_F(ShippedCopy, ASaveWithNothingChangedWritesNothing) {
    EditorWindow window(BUILD);
    QStringList told;
    window.tell = [&](const QString& t) { told << t; };
    window.ask = [&](const QString&) { return true; };
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    // A save replaces files through a rename: a file written anew has a new inode.
    auto inodes = [&] {
        std::vector<uintmax_t> out;
        for (const char* name : {"BSCRS.KVR", "RECORD.DA_"}) {
            struct stat st {};
            EXPECT_EQ(stat((dir / "data" / name).c_str(), &st), 0);
            out.push_back(uintmax_t(st.st_ino));
        }
        return out;
    };
    const std::vector<uintmax_t> before = inodes();
    // An edit undone is no change.
    ASSERT_TRUE(window.Set().CourseAt(0).Pencil({TilePoint{1, 1}}, 143));
    ASSERT_TRUE(window.Set().CourseAt(0).Undo());
    EXPECT_TRUE(window.Save());
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Nothing to save"))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(inodes(), before);
    EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();
    // A real change is written.
    ASSERT_TRUE(window.Set().CourseAt(0).SetAllowance({77, 7}));
    EXPECT_TRUE(window.Save()) << told.join("\n").toStdString();
    EXPECT_NE(inodes()[0], before[0]);
}

TEST_F(ShippedCopy, ASaveOfACourseThatFailsItsChecksAsksFirst) {
    EditorWindow window(BUILD);
    QStringList asked, told;
    bool answer = false;
    window.ask = [&](const QString& t) {
        asked << t;
        return answer;
    };
    window.tell = [&](const QString& t) { told << t; };
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    const std::string archive = ReadAll(dir / "data" / "BSCRS.KVR");
    // Round 2's start on the map's corner, a wall; round 3 only gets a new
    // allowance and still passes.
    ASSERT_TRUE(window.Set().CourseAt(1).SetStart({0, 0}));
    ASSERT_TRUE(window.Set().CourseAt(2).SetAllowance({88, 8}));
    EXPECT_FALSE(window.Save());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("round 2: the start tile is not on the road")) << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains("round 3")) << asked[0].toStdString();
    EXPECT_TRUE(ReadAll(dir / "data" / "BSCRS.KVR") == archive);
    answer = true;
    EXPECT_TRUE(window.Save()) << told.join("\n").toStdString();
    EXPECT_FALSE(ReadAll(dir / "data" / "BSCRS.KVR") == archive);
    EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();
}

TEST_F(ShippedCopy, AFailedSaveShowsWhyAndLeavesTheFiles) {
    EditorWindow window(BUILD);
    QStringList told;
    window.tell = [&](const QString& t) { told << t; };
    window.ask = [&](const QString&) { return true; };
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    ASSERT_TRUE(window.Set().CourseAt(1).SetAllowance({50, 40}));
    // The folder goes away under the editor: nothing can be written there.
    fs::rename(dir / "data", dir / "gone");
    EXPECT_FALSE(window.Save());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("The course set was not saved")) << told[0].toStdString();
    EXPECT_GT(told[0].size(), QString("The course set was not saved; the files are as they were.\n").size());
    // Nothing was left behind, and the set's files are as they were.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir / "data", ec)) ADD_FAILURE() << e.path();
    for (const auto& [name, bytes] : ShippedFiles()) EXPECT_TRUE(ReadAll(dir / "gone" / name) == bytes) << name;
}

TEST_F(ShippedCopy, SavingSaysFirstWhichRoundsLoseTheirRankings) {
    // A records file of the player's: a total record on round 1, a lap
    // record on round 2.
    std::string records = ReadAll(dir / "data" / "RECORD.DA_");
    std::vector<std::string> lines;
    for (size_t at = 0; at < records.size();) {
        size_t end = records.find('\n', at);
        if (end == std::string::npos) end = records.size();
        lines.push_back(records.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GT(lines.size(), 16u);
    lines[8] = "ACE,41000,**";   // round 1, first total place
    lines[15] = "BEE,12000,**";  // round 2, first lap place
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    {
        std::ofstream out(dir / "RECORD.DAT", std::ios::binary);
        out << text;
    }

    EditorWindow window(BUILD);
    QStringList asked, told;
    bool answer = false;
    window.ask = [&](const QString& t) {
        asked << t;
        return answer;
    };
    window.tell = [&](const QString& t) { told << t; };
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    // Round 1's map changes; round 2 only gets a new allowance.
    ASSERT_TRUE(window.Set().CourseAt(0).Pencil({TilePoint{1, 1}}, 143));
    ASSERT_TRUE(window.Set().CourseAt(1).SetAllowance(Allowance{99, 9}));

    EXPECT_FALSE(window.Save());  // the answer is no
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Saving clears the rankings of round 1:")) << asked[0].toStdString();
    EXPECT_TRUE(ReadAll(dir / "RECORD.DAT") == text);

    answer = true;
    EXPECT_TRUE(window.Save()) << told.join("\n").toStdString();
    EXPECT_EQ(asked.size(), 2);
    const std::string saved = ReadAll(dir / "RECORD.DAT");
    EXPECT_EQ(saved.find("ACE"), std::string::npos);
    EXPECT_NE(saved.find("BEE,12000,**"), std::string::npos);
    EXPECT_NE(saved.find("99,9"), std::string::npos);
    // Saved: the next save has nothing to ask.
    EXPECT_TRUE(window.Save());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(ShippedCopy, ASecondWindowOnTheSetIsReadOnlyAndSaysWhy) {
    EditorWindow first(BUILD), second(BUILD);
    QStringList told;
    for (EditorWindow* w : {&first, &second}) {
        w->tell = [&](const QString& t) { told << t; };
        w->ask = [](const QString&) { return true; };
    }
    ASSERT_TRUE(first.OpenFolder(dir.string()));
    EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();
    ASSERT_TRUE(second.OpenFolder(dir.string()));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("read only") && told[0].contains("another course editor")) << told[0].toStdString();
    EXPECT_TRUE(second.windowTitle().contains("read only"));
    const std::string archive = ReadAll(dir / "data" / "BSCRS.KVR");
    ASSERT_TRUE(second.Set().CourseAt(0).Pencil({TilePoint{1, 1}}, 143));
    EXPECT_FALSE(second.Save());
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[1].startsWith("The course set was not saved")) << told[1].toStdString();
    EXPECT_TRUE(ReadAll(dir / "data" / "BSCRS.KVR") == archive);
    // The first window saves; opening the folder again keeps its lock.
    ASSERT_TRUE(first.Set().CourseAt(0).Pencil({TilePoint{1, 1}}, 143));
    EXPECT_TRUE(first.Save()) << told.join("\n").toStdString();
    ASSERT_TRUE(first.OpenFolder(dir.string()));
    EXPECT_FALSE(first.Set().ReadOnly());
    EXPECT_EQ(told.size(), 2);
}

TEST_F(ShippedCopy, PaintingOnTheMapUndoesAndRedoesThroughTheWindow) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    MapView& view = window.Map();
    view.SetZoom(1);
    const CourseMap before = window.Set().CurrentCourse().Map();
    const int sc = before.startColumn, sr = before.startRow;
    view.CentreOn(sc * 16 + 8, sr * 16 + 8);
    QApplication::processEvents();
    QWidget* vp = view.viewport();

    // A pencil stroke of three tiles to the right of the start: one step.
    view.SetTool(MapTool::Pencil);
    view.SetTileCode(143);
    const size_t drawnBefore = view.BlocksDrawn();
    const QPoint a = ViewPoint(view, sc * 16 + 4, sr * 16 + 4);
    SendMouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, a + QPoint(32, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, a + QPoint(32, 0), Qt::LeftButton, Qt::NoButton);
    const CourseMap painted = window.Set().CurrentCourse().Map();
    for (int c = sc; c <= sc + 2; ++c) EXPECT_EQ(painted.At(c, sr), 143) << c;
    EXPECT_EQ(window.Set().CurrentCourse().UndoSteps(), 1u);
    // The blocks under the stroke are drawn again when shown.
    vp->repaint();
    EXPECT_GT(view.BlocksDrawn(), drawnBefore);

    window.Undo();
    EXPECT_TRUE(window.Set().CurrentCourse().Map() == before);
    window.Redo();
    EXPECT_TRUE(window.Set().CurrentCourse().Map() == painted);

    // The start gate dragged over two tiles below the start.
    view.SetTool(MapTool::StartGate);
    const QPoint g0 = ViewPoint(view, (sc - 1) * 16 + 8, (sr + 2) * 16 + 8);
    const QPoint g1 = ViewPoint(view, (sc + 1) * 16 + 8, (sr + 2) * 16 + 8);
    SendMouse(vp, QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, g1, Qt::NoButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, g1, Qt::LeftButton, Qt::NoButton);
    const Gate& g = window.Set().CurrentCourse().Map().gates[0];
    // Pixels left * 16 to right * 16: the three tiles of row sr + 2 in full.
    EXPECT_EQ(g.left, sc - 1);
    EXPECT_EQ(g.right, sc + 2);
    EXPECT_EQ(g.top, sr + 2);
    EXPECT_EQ(g.bottom, sr + 3);
    EXPECT_EQ(g.dirX, before.gates[0].dirX);  // the direction stays
    EXPECT_EQ(g.dirY, before.gates[0].dirY);
    window.Undo();
    window.Undo();
    EXPECT_TRUE(window.Set().CurrentCourse().Map() == before);
}

TEST_F(ShippedCopy, AClickOnAProblemCentresTheMapOnItsPlaceAndMarksIt) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    window.SelectRound(3);
    // The check gate turned round: the problem's place is the gate's top-left tile.
    EditCourse& course = window.Set().CurrentCourse();
    Gate g = course.Map().gates[course.Map().checkGate];
    const TilePoint place{g.left, g.top};
    g.dirX = int16_t(-g.dirX);
    g.dirY = int16_t(-g.dirY);
    ASSERT_TRUE(course.SetCheckGate(g));
    window.SelectRound(3);  // shows the course (and its checks) anew
    QListWidget& list = window.Problems();
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text().contains("does not pass the check gate")) item = list.item(i);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().endsWith(QString("(column %1, row %2)").arg(place.column).arg(place.row)))
        << item->text().toStdString();
    MapView& view = window.Map();
    ASSERT_TRUE(WaitFor([&] { return !view.LastFrame().isNull(); }));
    // The mark's frame runs along the tile's edges: the middle of its left
    // edge, where the view shows it (inside the ring round the tile).
    auto marked = [&] {
        const QImage& f = view.LastFrame();
        const double zoom = view.Zoom();
        const int x = int(std::lround(place.column * 16 * zoom)) - view.horizontalScrollBar()->value();
        const int y = int(std::lround((place.row * 16 + 8) * zoom)) - view.verticalScrollBar()->value();
        if (x < 0 || y < 0 || x >= f.width() || y >= f.height()) return false;
        return (f.pixel(x, y) & 0xFFFFFF) == (qRgb(255, 40, 200) & 0xFFFFFF);
    };
    EXPECT_FALSE(view.ProblemMark().has_value());
    EXPECT_FALSE(marked());

    // One click on the item, as the mouse makes it.
    list.scrollToItem(item);
    const QPoint at = list.visualItemRect(item).center();
    SendMouse(list.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(list.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(view.ProblemMark().has_value());
    EXPECT_EQ(*view.ProblemMark(), place);
    // Centred on the tile's centre, as far as the map's edges allow.
    const double zoom = view.Zoom();
    const auto expected = [&](double c, const QScrollBar* bar, int viewSize) {
        const double scroll = std::clamp<double>(std::lround(c * zoom - viewSize / 2.0), bar->minimum(), bar->maximum());
        return (scroll + viewSize / 2.0) / zoom;
    };
    EXPECT_NEAR(view.Centre().x(), expected(place.column * 16 + 8, view.horizontalScrollBar(), view.viewport()->width()), 1.0);
    EXPECT_NEAR(view.Centre().y(), expected(place.row * 16 + 8, view.verticalScrollBar(), view.viewport()->height()), 1.0);
    view.viewport()->repaint();
    EXPECT_TRUE(marked());

    // An edit (here the gate's turn undone) makes the list anew: the mark goes with it.
    window.Undo();
    EXPECT_FALSE(course.CanUndo());
    EXPECT_FALSE(view.ProblemMark().has_value());
}

TEST_F(ShippedCopy, ATestDriveRacesTheEditedCourseAndEscapeReturnsWhereTheCarStopped) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    window.SelectRound(2);
    const int countBefore = CourseTable.courseCount;
    const CourseMap map = window.Set().CurrentCourse().Map();
    const double startX = map.startColumn * 16 + 8, startY = map.startRow * 16 + 8;

    ASSERT_TRUE(window.StartTestDrive());
    EXPECT_TRUE(window.TestDriveRunning());
    QStackedWidget* stack = qobject_cast<QStackedWidget*>(window.centralWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), &window.Game());
    EXPECT_EQ(CourseTable.courseCount, 3);  // the edited course in its round's place

    // The countdown runs on the real clock; then the throttle (Up) is held
    // until the car has left its start.
    ASSERT_TRUE(WaitFor([&] { return window.Drive().Now().racingFrames > 0; }));
    GameView& game = window.Game();
    SendKey(&game, QEvent::KeyPress, Qt::Key_Up);
    ASSERT_TRUE(WaitFor([&] {
        const TestDrive::Progress p = window.Drive().Now();
        return std::abs(p.x - startX) + std::abs(p.y - startY) > 24;
    }));
    SendKey(&game, QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_GT(game.FramesShown(), 0u);
    SendKey(&game, QEvent::KeyPress, Qt::Key_Escape);
    SendKey(&game, QEvent::KeyRelease, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !window.TestDriveRunning(); }));
    const TestDrive::Progress stop = window.Drive().Now();

    EXPECT_EQ(stack->currentWidget(), &window.Map());
    EXPECT_EQ(theGameWindow, nullptr);
    EXPECT_EQ(CourseTable.courseCount, countBefore);
    // The view is centred on the car (as far as the map's edges allow).
    MapView& view = window.Map();
    const QPointF centre = view.Centre();
    const double zoom = view.Zoom();
    const auto expected = [&](double carCentre, const QScrollBar* bar, int viewSize) {
        const double scroll = std::clamp<double>(std::lround(carCentre * zoom - viewSize / 2.0), bar->minimum(), bar->maximum());
        return (scroll + viewSize / 2.0) / zoom;
    };
    EXPECT_NEAR(centre.x(), expected(stop.x + 8, view.horizontalScrollBar(), view.viewport()->width()), 1.0);
    EXPECT_NEAR(centre.y(), expected(stop.y + 8, view.verticalScrollBar(), view.viewport()->height()), 1.0);
    // The status bar names the tile under the car's position (its box's
    // top-left), not pixels.
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QString("The car stopped at column %1, row %2")
                  .arg(int(std::floor(stop.x / 16)))
                  .arg(int(std::floor(stop.y / 16))));
    // The map is unchanged by the drive and the editor edits on.
    EXPECT_TRUE(window.Set().CurrentCourse().Map() == map);
    EXPECT_FALSE(window.Set().CurrentCourse().CanUndo());
}

}  // namespace

// The editor in the player's language: its commands, its title and its
// messages, with the course set's own reasons inside them, in Japanese; in
// English as written.
TEST_F(ShippedCopy, TextsFollowTheLanguage) {
    const QString folder = QString::fromStdString(BUILD + "/translations");
    struct Case {
        QLocale locale;
        const char* save;
        const char* title;
        const char* refusal;
    } cases[] = {
        {QLocale(QLocale::Japanese), "保存", "KAVRO コースエディタ - ",
         "/nonexistent/set のコースセットを開けません: /nonexistent/set はフォルダではありません"},
        {QLocale(QLocale::English), "Save", "KAVRO course editor - ",
         "The course set of /nonexistent/set cannot be opened: /nonexistent/set is not a folder"},
    };
    // The texts as written again for the tests after this one, however it ends.
    struct Restore {
        ~Restore() { RemoveTranslations(); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        ASSERT_FALSE(InstallTranslations(c.locale, folder).isEmpty());
        EditorWindow window(BUILD);
        QStringList told;
        window.tell = [&](const QString& t) { told << t; };
        QStringList actions;
        for (QAction* a : window.findChildren<QAction*>()) actions << a->text();
        EXPECT_TRUE(actions.contains(QString::fromUtf8(c.save))) << actions.join(',').toStdString();
        ASSERT_TRUE(window.OpenFolder(dir.string()));
        EXPECT_TRUE(window.windowTitle().startsWith(QString::fromUtf8(c.title))) << window.windowTitle().toStdString();
        EXPECT_FALSE(window.OpenFolder("/nonexistent/set"));
        EXPECT_EQ(told, QStringList{QString::fromUtf8(c.refusal)});
    }
}
