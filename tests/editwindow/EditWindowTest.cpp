// The editor's window on the shipped course set, driven as a user would
// (mouse on the map, the window's commands, keys in the game view), under
// the offscreen platform. Every wait is for a state, with a bound only to
// tell a hang from a slow machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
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

// The start gate tool on the gate itself: a drag on its right edge moves
// that edge, a drag inside it moves the gate by whole tiles, a click beside
// it changes nothing, and a drag over tiles elsewhere makes a new gate.
TEST_F(ShippedCopy, AGateIsResizedByItsEdgesAndMovedFromInside) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    EditCourse& course = window.Set().CurrentCourse();
    MapView& view = window.Map();
    view.SetZoom(1);
    view.SetTool(MapTool::StartGate);
    const Gate g = course.Map().gates[0];
    ASSERT_LT(g.left, g.right);
    ASSERT_LT(g.top, g.bottom);
    const int midX = (g.left + g.right) * 8, midY = (g.top + g.bottom) * 8;
    view.CentreOn(midX, midY);
    QApplication::processEvents();
    QWidget* vp = view.viewport();
    auto drag = [&](int x0, int y0, int x1, int y1) {
        SendMouse(vp, QEvent::MouseButtonPress, ViewPoint(view, x0, y0), Qt::LeftButton, Qt::LeftButton);
        if (x1 != x0 || y1 != y0) SendMouse(vp, QEvent::MouseMove, ViewPoint(view, x1, y1), Qt::NoButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseButtonRelease, ViewPoint(view, x1, y1), Qt::LeftButton, Qt::NoButton);
    };
    auto same = [](const Gate& a, int l, int t, int r, int b) {
        return a.left == l && a.top == t && a.right == r && a.bottom == b;
    };

    // The right edge, two tiles further right (let go a few pixels off the tile line).
    drag(g.right * 16 + 1, midY, g.right * 16 + 35, midY);
    Gate now = course.Map().gates[0];
    EXPECT_TRUE(same(now, g.left, g.top, g.right + 2, g.bottom)) << now.left << " " << now.top << " " << now.right << " " << now.bottom;
    EXPECT_EQ(now.dirX, g.dirX);
    EXPECT_EQ(now.dirY, g.dirY);
    // The left edge dragged past the right one keeps the gate a tile wide.
    drag(g.left * 16, midY, (g.right + 6) * 16, midY);
    now = course.Map().gates[0];
    EXPECT_TRUE(same(now, g.right + 1, g.top, g.right + 2, g.bottom)) << now.left << " " << now.right;
    window.Undo();
    // From inside: the whole gate a tile right and a tile down.
    const int steps = int(course.UndoSteps());
    drag(midX + 2, midY + 1, midX + 18, midY + 17);
    now = course.Map().gates[0];
    EXPECT_TRUE(same(now, g.left + 1, g.top + 1, g.right + 3, g.bottom + 1)) << now.left << " " << now.top;
    EXPECT_EQ(int(course.UndoSteps()), steps + 1);
    // A click well beside the gate: no sliver gate, no step.
    const int farY = (g.bottom + 4) * 16 + 8;
    drag(midX, farY, midX, farY);
    EXPECT_TRUE(same(course.Map().gates[0], g.left + 1, g.top + 1, g.right + 3, g.bottom + 1));
    EXPECT_EQ(int(course.UndoSteps()), steps + 1);
    // A drag over three tiles there: the new gate covers them.
    drag(midX, farY, midX + 32, farY);
    now = course.Map().gates[0];
    EXPECT_TRUE(same(now, midX / 16, farY / 16, midX / 16 + 3, farY / 16 + 1)) << now.left << " " << now.top;
    // Each drag was one step: undone back to the gate as opened.
    while (course.CanUndo()) window.Undo();
    EXPECT_TRUE(same(course.Map().gates[0], g.left, g.top, g.right, g.bottom));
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

// The Select tool: a drag makes the selection, Copy and Paste float a stamp
// that each click puts down, a drag from inside the selection moves it (the
// place it left gets the fill tile), each change one undo step.
TEST_F(ShippedCopy, ARegionIsSelectedCopiedStampedAndMoved) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    EditCourse& course = window.Set().CurrentCourse();
    const CourseMap before = course.Map();
    const int sc = before.startColumn, sr = before.startRow;
    MapView& view = window.Map();
    view.SetZoom(1);
    view.CentreOn(sc * 16 + 8, sr * 16 + 8);
    QApplication::processEvents();
    QWidget* vp = view.viewport();
    auto at = [&](int column, int row) { return ViewPoint(view, column * 16 + 8, row * 16 + 8); };
    auto drag = [&](QPoint a, QPoint b) {
        SendMouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    };
    // The map expected: before with a block of before's tiles put at (c, r).
    auto stamped = [&](CourseMap m, int c0, int r0, int w, int h, int c, int r) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) m.tiles[size_t(r + y) * size_t(m.width) + size_t(c + x)] = before.At(c0 + x, r0 + y);
        return m;
    };

    // A drag from the start tile two tiles right and one down: 3 x 2 tiles.
    view.SetTool(MapTool::Select);
    drag(at(sc, sr), at(sc + 2, sr + 1));
    EXPECT_EQ(view.Selection(), (TileRect{sc, sr, sc + 2, sr + 1}));
    EXPECT_EQ(course.UndoSteps(), 0u);
    window.CopySelection();
    window.PasteClipboard();
    ASSERT_TRUE(view.Floating());
    // The stamp follows the pointer and goes down where it is clicked, twice.
    SendMouse(vp, QEvent::MouseMove, at(sc + 5, sr + 4), Qt::NoButton, Qt::NoButton);
    SendMouse(vp, QEvent::MouseButtonPress, at(sc + 5, sr + 4), Qt::LeftButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, at(sc + 5, sr + 4), Qt::LeftButton, Qt::NoButton);
    const CourseMap once = stamped(before, sc, sr, 3, 2, sc + 5, sr + 4);
    EXPECT_TRUE(course.Map() == once);
    SendMouse(vp, QEvent::MouseMove, at(sc + 5, sr + 8), Qt::NoButton, Qt::NoButton);
    SendMouse(vp, QEvent::MouseButtonPress, at(sc + 5, sr + 8), Qt::LeftButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, at(sc + 5, sr + 8), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(course.Map() == stamped(once, sc, sr, 3, 2, sc + 5, sr + 8));
    EXPECT_EQ(course.UndoSteps(), 2u);
    SendKey(&view, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(view.Floating());
    window.Undo();
    EXPECT_TRUE(course.Map() == once);
    window.Undo();
    EXPECT_TRUE(course.Map() == before);

    // A move: the selection dragged by its middle tile three rows down.
    drag(at(sc, sr), at(sc + 2, sr + 1));
    ASSERT_EQ(view.Selection(), (TileRect{sc, sr, sc + 2, sr + 1}));
    const int fill = window.FillCode();
    ASSERT_NE(window.Set().RoadMask()[fill], 0) << "the fill tile is a wall";
    drag(at(sc + 1, sr), at(sc + 1, sr + 3));
    CourseMap moved = before;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) moved.tiles[size_t(sr + y) * size_t(moved.width) + size_t(sc + x)] = uint16_t(fill);
    moved = stamped(moved, sc, sr, 3, 2, sc, sr + 3);
    EXPECT_TRUE(course.Map() == moved);
    EXPECT_EQ(view.Selection(), (TileRect{sc, sr + 3, sc + 2, sr + 4}));
    EXPECT_EQ(course.UndoSteps(), 1u);
    window.Undo();
    EXPECT_TRUE(course.Map() == before);
}

// The view shows the map's tiles after undo steps taken faster than it
// paints, and a block whose tiles changed is drawn again even when nobody
// said so.
TEST_F(ShippedCopy, TheViewNeverShowsTilesTheMapNoLongerHas) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    MapPainter painter;
    ASSERT_TRUE(painter.Load(BUILD));
    EditCourse& course = window.Set().CurrentCourse();
    // Two wall tiles side by side near the start, away from the gates (the
    // driver's line keeps to the road): nothing is drawn over them.
    const CourseMap& m = course.Map();
    auto clear = [&](int c, int r) {
        if (!m.Inside(c, r) || window.Set().RoadMask()[m.At(c, r)] == 0) return false;
        for (int g : {0, m.checkGate}) {
            const Gate& gate = m.gates[g];
            if (c >= std::min(gate.left, gate.right) - 1 && c <= std::max(gate.left, gate.right) &&
                r >= std::min(gate.top, gate.bottom) - 1 && r <= std::max(gate.top, gate.bottom))
                return false;
        }
        return true;
    };
    int sc = -1, sr = -1;
    for (int dr = -8; dr <= 8 && sc < 0; ++dr)
        for (int dc = -8; dc <= 8 && sc < 0; ++dc) {
            const int c = m.startColumn + dc, r = m.startRow + dr;
            if (clear(c + 1, r) && clear(c + 2, r)) sc = c, sr = r;
        }
    ASSERT_GE(sc, 0);
    MapView& view = window.Map();
    view.SetZoom(1);
    view.SetGrid(false);
    view.CentreOn(sc * 16 + 8, sr * 16 + 8);
    QWidget* vp = view.viewport();
    // The inner pixels of tile (c, r) in the frame are the sheet's picture of code.
    auto shows = [&](int c, int r, int code) {
        const QImage& f = view.LastFrame();
        const QImage tile = painter.Tile(code).convertToFormat(QImage::Format_RGB32);
        const QPoint o = ViewPoint(view, c * 16, r * 16);
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x)
                if ((f.pixel(o.x() + x, o.y() + y) & 0xFFFFFF) != (tile.pixel(x, y) & 0xFFFFFF)) return false;
        return true;
    };
    const uint16_t was = course.Map().At(sc + 1, sr);
    const uint16_t notch = was == 143 ? 144 : 143;
    ASSERT_NE(painter.Tile(notch), painter.Tile(was)) << "the two tiles look alike";
    QApplication::processEvents();
    vp->repaint();
    ASSERT_TRUE(shows(sc + 1, sr, was));
    // Two pencil steps, each shown, then both undone before the view paints.
    view.SetTool(MapTool::Pencil);
    view.SetTileCode(notch);
    for (int c : {sc + 1, sc + 2}) {
        const QPoint p = ViewPoint(view, c * 16 + 8, sr * 16 + 8);
        SendMouse(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        vp->repaint();
    }
    ASSERT_TRUE(shows(sc + 1, sr, notch));
    window.Undo();
    window.Undo();
    vp->repaint();
    EXPECT_TRUE(shows(sc + 1, sr, was));
    EXPECT_TRUE(shows(sc + 2, sr, course.Map().At(sc + 2, sr)));

    // A map swapped in without TilesChanged: the changed block is drawn anew.
    CourseMap changed = course.Map();
    changed.tiles[size_t(sr) * size_t(changed.width) + size_t(sc + 1)] = notch;
    GameCourse other;
    MakeGameCourse(changed, course.Times(), other);
    view.SwapCourse(&other.course);
    vp->repaint();
    EXPECT_TRUE(shows(sc + 1, sr, notch));
    window.SelectRound(0);  // the window's own map back in the view before other goes
}

// The round list through the window (a copy shown after its round, a
// deleted round asked for first) and Save As into a new folder, where the
// window goes on editing the set.
TEST_F(ShippedCopy, RoundsChangedAndTheSetSavedAsANewFolder) {
    EditorWindow window(BUILD);
    QStringList asked;
    bool answer = false;
    window.tell = [](const QString&) {};
    window.ask = [&](const QString& t) {
        asked << t;
        return answer;
    };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    CourseSet& set = window.Set();
    ASSERT_EQ(set.CourseCount(), 16);
    EXPECT_FALSE(window.CopyRound()) << "sixteen rounds is the most";
    window.SelectRound(15);
    EXPECT_FALSE(window.DeleteRound()) << "not without a yes";
    EXPECT_EQ(set.CourseCount(), 16);
    answer = true;
    EXPECT_TRUE(window.DeleteRound());
    ASSERT_EQ(set.CourseCount(), 15);
    window.SelectRound(2);
    const CourseMap third = set.CourseAt(2).Map();
    ASSERT_TRUE(window.CopyRound());
    EXPECT_EQ(set.Current(), 3);
    EXPECT_TRUE(set.CourseAt(3).Map() == third);
    ASSERT_TRUE(window.MoveRound(-1));
    EXPECT_EQ(set.Current(), 2);
    EXPECT_TRUE(window.ToggleBonus());
    EXPECT_TRUE(set.IsBonus(set.Current()));
    EXPECT_EQ(set.MainRounds(), 10);

    const fs::path own = dir.parent_path() / (dir.filename().string() + "-own");
    ASSERT_TRUE(window.SaveAs(own.string()));
    EXPECT_EQ(set.Folder(), own.string());
    EXPECT_FALSE(set.ReadOnly());
    EXPECT_FALSE(set.Edited());
    EXPECT_TRUE(fs::exists(own / "data" / "kavro.bmp"));
    // The old folder's set is as it was; the new one is edited on.
    for (const auto& [name, bytes] : ShippedFiles()) EXPECT_TRUE(ReadAll(dir / "data" / name) == bytes) << name;
    ASSERT_TRUE(set.CurrentCourse().SetAllowance({88, 8}));
    EXPECT_TRUE(window.Save());
    CourseSet reread;
    ASSERT_TRUE(reread.Open(own.string(), nullptr, false));
    EXPECT_EQ(reread.CourseCount(), 16);
    EXPECT_EQ(reread.MainRounds(), 10);
    EXPECT_EQ(reread.CourseAt(10).Times().timeLimit, 88);
    EXPECT_TRUE(reread.CourseAt(10).Map() == third);
    std::error_code ec;
    fs::remove_all(own, ec);
}

// The window as the display shows it: on xcb the picture the X server holds
// (a run under Xvfb makes the README's pictures), elsewhere the window drawn.
QImage WindowShot(QWidget& w) {
    // Every widget drawn and handed to the display server first.
    w.repaint();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && w.screen())
        return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A picture kept in build/editor-shots.
void KeepShot(const QImage& shot, const char* name) {
    const fs::path folder = fs::path(BUILD) / "editor-shots";
    fs::create_directories(folder);
    shot.save(QString::fromStdString((folder / name).string()));
}

// A pasted region with its stamp still floating, and a marked problem, are
// in the window's picture on the screen where the map view drew them.
TEST_F(ShippedCopy, APastedRegionAndAMarkedProblemShowOnTheScreen) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    ASSERT_TRUE(WaitFor([&] { return window.isVisible() && window.Map().viewport()->width() > 400; }));
    window.SelectRound(1);
    EditCourse& course = window.Set().CurrentCourse();
    const CourseMap before = course.Map();
    MapView& view = window.Map();
    view.SetZoom(1);
    QWidget* vp = view.viewport();
    // An 8 x 6 region with the start line, pasted a little further in
    // towards the map's middle, and its stamp floating below that.
    const int c0 = std::clamp(before.gates[0].left - 1, 0, before.width - 8);
    const int r0 = std::clamp(before.gates[0].top - 2, 0, before.height - 6);
    const int dc = c0 < before.width / 2 ? 10 : -10, dr = r0 < before.height / 2 ? 4 : -4;
    view.CentreOn((c0 + 4 + dc / 2) * 16, (r0 + 3 + dr) * 16);
    QApplication::processEvents();
    auto at = [&](int c, int r) { return ViewPoint(view, c * 16 + 8, r * 16 + 8); };
    view.SetTool(MapTool::Select);
    SendMouse(vp, QEvent::MouseButtonPress, at(c0, r0), Qt::LeftButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseMove, at(c0 + 7, r0 + 5), Qt::NoButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, at(c0 + 7, r0 + 5), Qt::LeftButton, Qt::NoButton);
    window.CopySelection();
    window.PasteClipboard();
    SendMouse(vp, QEvent::MouseMove, at(c0 + dc, r0), Qt::NoButton, Qt::NoButton);
    SendMouse(vp, QEvent::MouseButtonPress, at(c0 + dc, r0), Qt::LeftButton, Qt::LeftButton);
    SendMouse(vp, QEvent::MouseButtonRelease, at(c0 + dc, r0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(course.Map().At(c0 + dc, r0), before.At(c0, r0));
    SendMouse(vp, QEvent::MouseMove, at(c0 + dc, r0 + 2 * dr), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(view.Floating());
    vp->repaint();
    const QImage paste = WindowShot(window);
    const QPoint vpAt = vp->mapTo(&window, QPoint(0, 0));
    auto sameAsView = [&](const QImage& shot, QPoint p) {
        const QPoint s = vpAt + p;
        return s.x() >= 0 && s.y() >= 0 && s.x() < shot.width() && s.y() < shot.height() &&
               (shot.pixel(s) & 0xFFFFFF) == (view.LastFrame().pixel(p) & 0xFFFFFF);
    };
    // The middle of the pasted tiles and of the floating stamp.
    EXPECT_TRUE(sameAsView(paste, at(c0 + dc + 3, r0 + 2)));
    EXPECT_TRUE(sameAsView(paste, at(c0 + dc + 3, r0 + 2 * dr + 2)));
    // Kept: the tool bars, the round list and the map.
    KeepShot(paste.copy(QRect(0, 0, vpAt.x() + vp->width(), vpAt.y() + vp->height())), "editor-paste.png");
    SendKey(&view, QEvent::KeyPress, Qt::Key_Escape);
    while (course.CanUndo()) window.Undo();

    // Round 4 with its check gate turned round; its problem clicked.
    window.SelectRound(3);
    EditCourse& four = window.Set().CurrentCourse();
    Gate g = four.Map().gates[four.Map().checkGate];
    g.dirX = int16_t(-g.dirX);
    g.dirY = int16_t(-g.dirY);
    ASSERT_TRUE(four.SetCheckGate(g));
    window.SelectRound(3);
    QListWidget& list = window.Problems();
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text().contains("(column")) item = list.item(i);
    ASSERT_NE(item, nullptr);
    list.scrollToItem(item);
    const QPoint click = list.visualItemRect(item).center();
    SendMouse(list.viewport(), QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
    SendMouse(list.viewport(), QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(view.ProblemMark().has_value());
    vp->repaint();
    const QImage problem = WindowShot(window);
    // The mark's frame: the middle of the marked tile's left edge.
    const TilePoint m = *view.ProblemMark();
    const QPoint edge(int(std::lround(m.column * 16 * view.Zoom())) - view.horizontalScrollBar()->value(),
                      int(std::lround((m.row * 16 + 8) * view.Zoom())) - view.verticalScrollBar()->value());
    EXPECT_TRUE(sameAsView(problem, edge));
    EXPECT_EQ(problem.pixel(vpAt + edge) & 0xFFFFFF, qRgb(255, 40, 200) & 0xFFFFFF);
    // Kept: the map and the checks below it.
    const QPoint listEnd = list.viewport()->mapTo(&window, QPoint(0, list.visualItemRect(item).bottom() + 4));
    KeepShot(problem.copy(QRect(0, vpAt.y(), vpAt.x() + vp->width(), listEnd.y() - vpAt.y())), "editor-problem.png");
}

// Turn Right on a selection: each tile becomes the sheet's tile whose
// picture is its picture turned a quarter clockwise (found here with Qt's
// own turning of the pictures; road stays road where the sheet has both), the block keeps its top-left corner, the
// region's tiles it leaves get the fill tile, and tiles without a turned
// picture are said to have stayed.
TEST_F(ShippedCopy, TurnRightGoesThroughTheSheetsTurnedPictures) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    MapPainter painter;
    ASSERT_TRUE(painter.Load(BUILD));
    window.SelectRound(1);
    EditCourse& course = window.Set().CurrentCourse();
    const CourseMap before = course.Map();
    auto picture = [&](int code) {
        const QImage t = painter.Tile(code).convertToFormat(QImage::Format_RGB32);
        QImage out(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) out.setPixel(x, y, t.pixel(x, y) | 0xFF000000u);
        return out;
    };
    bool anyKept = false;
    auto turned = [&](int code) {
        const QImage want = picture(code).transformed(QTransform().rotate(90));
        if (picture(code) == want) return code;  // its own turned picture
        // The lowest code with that picture, of the tile's kind where there is one.
        const uint8_t* walls = window.Set().RoadMask();
        auto wall = [&](int c) { return c < 256 && walls[c] != 0; };
        int any = -1;
        for (int c = 0; c < painter.TileCount(); ++c)
            if (picture(c) == want) {
                if (wall(c) == wall(code)) return c;
                if (any < 0) any = c;
            }
        if (any >= 0) return any;
        anyKept = true;
        return code;
    };
    // The sheet's turned pairs are few: the first two tiles that have a
    // turned tile other than themselves are painted into a 3 x 2 region
    // near the start, with four tiles of the map beside them.
    std::vector<int> pair;
    for (int k = 0; k < painter.TileCount() && pair.size() < 2; ++k)
        if (turned(k) != k) pair.push_back(k);
    ASSERT_EQ(pair.size(), 2u);
    const int c0 = before.startColumn, r0 = before.startRow;
    ASSERT_TRUE(course.Pencil({TilePoint{c0, r0}}, uint16_t(pair[0])));
    ASSERT_TRUE(course.Pencil({TilePoint{c0 + 2, r0 + 1}}, uint16_t(pair[1])));
    const CourseMap painted = course.Map();
    anyKept = false;
    CourseMap expected = painted;
    auto put = [&](int c, int r, int code) { expected.tiles[size_t(r) * size_t(expected.width) + size_t(c)] = uint16_t(code); };
    for (int r = r0; r <= r0 + 1; ++r) put(c0 + 2, r, window.FillCode());  // left by the 2 x 3 block
    // Turned clockwise, block tile (x, y) is the old (y, 1 - x).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) put(c0 + x, r0 + y, turned(painted.At(c0 + y, r0 + 1 - x)));

    MapView& view = window.Map();
    view.SetZoom(1);
    view.SetTool(MapTool::Select);
    view.SetSelection(TileRect{c0, r0, c0 + 2, r0 + 1});
    window.TurnSelection(Turn::Clockwise);
    EXPECT_TRUE(course.Map() == expected);
    EXPECT_EQ(view.Selection(), (TileRect{c0, r0, c0 + 1, r0 + 2}));
    EXPECT_EQ(course.UndoSteps(), 3u);
    EXPECT_EQ(window.TurnNote().isEmpty(), !anyKept) << window.TurnNote().toStdString();
    window.Undo();
    EXPECT_TRUE(course.Map() == painted);
}

// Apply Size with the anchor at the bottom right: the map grows on the top
// and left, new tiles the fill tile (a wall), and the round list shows the
// new size at once.
TEST_F(ShippedCopy, AResizeHeldAtTheBottomRightGrowsUpAndLeftAndShowsAtOnce) {
    EditorWindow window(BUILD);
    window.tell = [](const QString&) {};
    window.ask = [](const QString&) { return false; };
    window.show();
    ASSERT_TRUE(window.OpenFolder(dir.string()));
    EditCourse& course = window.Set().CurrentCourse();
    const CourseMap before = course.Map();
    ASSERT_EQ(before.width, 64);
    ASSERT_EQ(before.height, 64);
    const int fill = window.FillCode();
    ASSERT_NE(window.Set().RoadMask()[fill], 0);
    ASSERT_TRUE(window.ResizeCourse(MapForm::Words, 80, 72, EditCourse::Anchor{2, 2}));
    const CourseMap& m = course.Map();
    ASSERT_EQ(m.width, 80);
    ASSERT_EQ(m.height, 72);
    // Old (c, r) is now (c + 16, r + 8); the first 16 columns and 8 rows are new.
    for (int r = 0; r < 72; ++r)
        for (int c = 0; c < 80; ++c) {
            const int want = c < 16 || r < 8 ? fill : before.At(c - 16, r - 8);
            ASSERT_EQ(m.At(c, r), want) << c << "," << r;
        }
    EXPECT_EQ(m.startColumn, before.startColumn + 16);
    EXPECT_EQ(m.startRow, before.startRow + 8);
    QListWidget* rounds = nullptr;
    for (QListWidget* l : window.findChildren<QListWidget*>())
        if (l != &window.Problems()) rounds = l;
    ASSERT_NE(rounds, nullptr);
    EXPECT_TRUE(rounds->item(0)->text().contains("80x72  *")) << rounds->item(0)->text().toStdString();
    window.Undo();
    EXPECT_TRUE(course.Map() == before);
    EXPECT_FALSE(rounds->item(0)->text().contains("*")) << rounds->item(0)->text().toStdString();
}
