// The editor's main window: the set's courses by round, the map view with
// its tools, the tile palette, the course's fields, the checks as they stand
// (the quick ones after every change, the automatic driver on a thread of
// its own) and the test drive in a game view that takes the map view's place.
#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointF>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "model/CourseSet.h"
#include "model/Validation.h"

class QAction;
class QComboBox;
class QDockWidget;
class QScrollArea;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class GameView;
class MapPainter;
class MapView;
class TestDrive;
class TilePalette;

class EditorWindow : public QMainWindow {
    Q_DECLARE_TR_FUNCTIONS(EditorWindow)

public:
    // picturesDir: the program folder whose data/ holds the race pictures,
    // used when an opened folder has none of its own.
    explicit EditorWindow(const std::string& picturesDir);
    ~EditorWindow() override;

    // Opens the course set of dir; false after its message.
    bool OpenFolder(const std::string& dir);
    // Saves the set (asking first when an edited course fails its checks
    // and when rankings will be cleared); false
    // when it was not saved (refused, or failed after its message). When
    // no course differs from the files it writes nothing, says so in the
    // status bar and is true.
    bool Save();
    // Saves the set into folder dir (made, or empty) with the program files
    // the game needs, and goes on editing it there; false when it was not
    // saved (after its message).
    bool SaveAs(const std::string& dir);
    // A new set in folder dir made from the program folder's set, opened.
    bool NewSet(const std::string& dir);
    // The round list: a new round after the main rounds, a copy of the
    // round shown after it, the round shown deleted (asked first when it
    // holds records), moved up or down within its group, made a bonus or
    // a main round. The set's files follow at the next save.
    bool AddRound();
    bool CopyRound();
    bool DeleteRound();
    bool MoveRound(int by);
    bool ToggleBonus();
    void SelectRound(int index);
    // Starts the test drive of the course shown; false when none can start.
    bool StartTestDrive();
    bool TestDriveRunning() const;
    void Undo();
    void Redo();

    // The region tools on the Select tool's selection (or, for the turns,
    // on the floating stamp): copy, cut (the region gets the fill tile),
    // paste as a floating stamp, quarter turns and mirror images through the
    // sheet's turned tiles. Each change of the map is one undo step.
    void CopySelection();
    void CutSelection();
    void PasteClipboard();
    void TurnSelection(Turn turn);
    // The tile that cut, moved and turned regions and new map area get
    // (a wall tile of the set unless chosen otherwise).
    int FillCode() const;
    void SetFillCode(int code);
    // Resizes the course shown with the content held at anchor (per axis
    // 0 left/top, 1 middle, 2 right/bottom), new tiles the fill tile.
    bool ResizeCourse(MapForm form, int width, int height, EditCourse::Anchor anchor);

    // Questions and messages; tests answer them without a dialog.
    std::function<bool(const QString& text)> ask;
    std::function<void(const QString& text)> tell;

    // For tests and the screenshot.
    CourseSet& Set() { return set_; }
    MapView& Map() { return *mapView_; }
    GameView& Game() { return *gameView_; }
    TestDrive& Drive() { return *drive_; }
    QListWidget& Problems() { return *problems_; }
    const QString& TurnNote() const { return lastKept_; }
    QString DriverText() const;
    // The automatic driver's check of the current revision is done.
    bool DriverCheckDone() const { return driverDone_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildDocks();
    void ChooseFolder(bool programFolder);
    // After any change of the course shown: the picture, the fields, the checks.
    void CourseEdited();
    // A new course shown (or a new set).
    void ShowCourse();
    void FillFields();
    void FillCourseList();
    void UpdateActions();
    void RunQuickChecks();
    void StartDriverCheck();
    void StopDriverCheck();
    void DriverCheckFinished(uint64_t generation, DriverReport report);
    void TestDriveEnded(double x, double y, int result);
    // Centres the map on the place of the problem of item and marks it.
    void ShowProblem(QListWidgetItem* item);
    // The map for the view, rebuilt after every change; only the blocks
    // whose tiles changed are drawn again.
    void RebuildGameCourse();
    EditCourse* Current();
    void SetAllowanceFromFields();
    void GateDirectionChanged(bool checkGate);
    void ApplySize();
    void BuildTurnTable();
    // The round list's line of course index.
    QString RoundText(int index) const;
    bool Confirm(const QString& text);
    // Before a save: asks when an edited course fails its checks and when
    // rankings will be cleared; false when the user says no.
    bool ConfirmSave();
    void RoundsChanged(int show);
    void Tell(const QString& text);

    CourseSet set_;
    std::string picturesDir_;
    std::unique_ptr<MapPainter> painter_;
    std::unique_ptr<GameCourse> shown_;
    uint64_t shownRevision_ = ~0ull;

    QStackedWidget* stack_ = nullptr;
    MapView* mapView_ = nullptr;
    GameView* gameView_ = nullptr;
    std::unique_ptr<TestDrive> drive_;
    TilePalette* palette_ = nullptr;
    QScrollArea* paletteScroll_ = nullptr;
    QDockWidget* checkDock_ = nullptr;
    QListWidget* courses_ = nullptr;
    QListWidget* problems_ = nullptr;
    QLabel* driverLabel_ = nullptr;
    QPushButton* useSuggestion_ = nullptr;
    QLabel* status_ = nullptr;

    QComboBox* form_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QPushButton* applySize_ = nullptr;
    QComboBox* anchor_ = nullptr;
    QSpinBox* fill_ = nullptr;
    QLabel* startLabel_ = nullptr;
    QSpinBox* checkIndex_ = nullptr;
    QComboBox* gateDir_[2][2] = {};  // [start, check][x, y]
    QSpinBox* timeLimit_ = nullptr;
    QSpinBox* lapExtension_ = nullptr;
    QSpinBox* laps_ = nullptr;
    bool filling_ = false;
    bool closing_ = false;  // nothing is started any more

    QAction* save_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* drive_Action_ = nullptr;
    QString lastKept_;  // what the last turn said of tiles kept as they were
    QAction* copy_ = nullptr;
    QAction* cut_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* turn_[4] = {};

    std::thread driverThread_;
    std::atomic<bool> driverCancel_{false};
    uint64_t driverGeneration_ = 0;
    bool driverDone_ = false;
    std::optional<DriverReport> lastReport_;
    std::vector<Problem> quickProblems_;

    TileBlock clipboard_;
    TurnTable turns_;
};
