/*
 * Joins the course set, the map view, the docks and the test drive in one main window. Edits come
 * from the map view's callbacks and the dock fields, change the current EditCourse and, when it
 * reports a change, go through CourseEdited, which rebuilds the drawn course, refills the fields,
 * runs the quick checks and schedules the driver's check. That check runs on its own thread over
 * copies and comes back by a queued call; a generation number tells whether the result still
 * belongs to what is shown. Loading a set, switching rounds and starting a test drive stop a
 * running check first.
 */
#include "EditorWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "GameView.h"
#include "MapPainter.h"
#include "MapView.h"
#include "TestDrive.h"
#include "TilePalette.h"
#include "base/Settings.h"
#include "course/CourseModel.h"
#include "platform/QtSettingsStore.h"

namespace {


// Minutes, seconds and thousandths: 83456 ms gives 1:23.456. The minutes are neither padded nor
// wrapped into hours.
QString TimeText(uint32_t ms) {
    return QString::asprintf("%u:%02u.%03u", ms / 60000, (ms / 1000) % 60, ms % 1000);
}

// A drive that stopped short gives its count of completed laps in place of times.
QString DriveText(const QString& who, const DriveResult& r) {
    if (!r.finished) return EditorWindow::tr("%1: did not finish (%2 of 3 laps)").arg(who).arg(r.lapsDone);
    QStringList laps;
    for (uint32_t t : r.lapTimes) laps << TimeText(t);
    // The three texts are filled in by one call, so a percent sign inside one of them is not taken
    // for a marker of the next.
    return EditorWindow::tr("%1: %2  total %3").arg(who, laps.join(QStringLiteral("  ")), TimeText(r.totalMs));
}

// The direction choices of a gate axis: -1, 0, +1.
constexpr int DIRECTIONS[3] = {-1, 0, 1};

// The inverse of DIRECTIONS: -1, 0 and 1 give the box rows 0, 1 and 2. Other values go by their
// sign, so -3 is shown as row 0.
int DirectionIndex(int v) { return v < 0 ? 0 : (v == 0 ? 1 : 2); }

}  // namespace

// The order of building matters. The views take the painter, BuildActions adds its region
// shortcuts to the map view, and the callbacks and the closing UpdateActions use the palette, the
// docks and the actions, so these have to exist by then.
EditorWindow::EditorWindow(const std::string& picturesDir)
    : picturesDir_(picturesDir), painter_(std::make_unique<MapPainter>()) {
    setWindowTitle(tr("KAVRO course editor"));
    // The window opens without pictures too: BuildTurnTable then leaves its table empty, which
    // makes TurnSelection refuse, and UpdateActions keeps the test drive switched off.
    painter_->Load(picturesDir_);
    // No set is open yet, so this table is made without a road mask; OpenFolder makes it again
    // with the set's own.
    BuildTurnTable();

    stack_ = new QStackedWidget(this);
    mapView_ = new MapView(*painter_, stack_);
    gameView_ = new GameView(stack_);
    stack_->addWidget(mapView_);
    stack_->addWidget(gameView_);
    setCentralWidget(stack_);
    drive_ = std::make_unique<TestDrive>(*gameView_);
    drive_->onEnded = [this](double x, double y, int result) { TestDriveEnded(x, y, result); };

    status_ = new QLabel(this);
    statusBar()->addPermanentWidget(status_);

    BuildActions();
    BuildDocks();

    // A pencil stroke may reach the course as several onStroke calls. The group opened here and
    // closed in onStrokeEnd makes them one undo step.
    mapView_->onStrokeBegin = [this] {
        if (EditCourse* c = Current()) c->BeginGroup();
    };
    mapView_->onStroke = [this](const std::vector<TilePoint>& cells) {
        if (EditCourse* c = Current(); c && c->Pencil(cells, static_cast<uint16_t>(mapView_->TileCode()))) CourseEdited();
    };
    // CourseEdited ran while the group was still open, so the undo and redo buttons are set again
    // once it is closed.
    mapView_->onStrokeEnd = [this] {
        if (EditCourse* c = Current()) c->EndGroup();
        UpdateActions();
    };
    mapView_->onRectangle = [this](TilePoint a, TilePoint b) {
        if (EditCourse* c = Current(); c && c->Rectangle(a, b, static_cast<uint16_t>(mapView_->TileCode())))
            CourseEdited();
    };
    mapView_->onLine = [this](TilePoint a, TilePoint b) {
        if (EditCourse* c = Current(); c && c->Line(a, b, static_cast<uint16_t>(mapView_->TileCode()))) CourseEdited();
    };
    mapView_->onFill = [this](TilePoint from) {
        if (EditCourse* c = Current(); c && c->Fill(from, static_cast<uint16_t>(mapView_->TileCode()))) CourseEdited();
    };
    mapView_->onStart = [this](int column, int row) {
        if (EditCourse* c = Current(); c && c->SetStart(TilePoint{column, row})) CourseEdited();
    };
    // The view reports just the gate's box. The gate is copied from the map first, so that its
    // direction is kept, and the four sides are then replaced. The start gate is gate 0; the check
    // gate's number is a field of the map.
    mapView_->onGate = [this](bool checkGate, int left, int top, int right, int bottom) {
        EditCourse* c = Current();
        if (!c) return;
        const int index = checkGate ? c->Map().checkGate : 0;
        Gate g = c->Map().gates[index];
        g.left = static_cast<int16_t>(left);
        g.top = static_cast<int16_t>(top);
        g.right = static_cast<int16_t>(right);
        g.bottom = static_cast<int16_t>(bottom);
        if (c->SetGate(index, g)) CourseEdited();
    };
    // Both sides are told, so that the tile marked in the palette and the tile the tools draw with
    // stay the same.
    mapView_->onPick = [this](int code) {
        palette_->SetCode(code);
        mapView_->SetTileCode(code);
    };
    mapView_->onHover = [this](int column, int row) {
        EditCourse* c = Current();
        if (!c || !c->Map().Inside(column, row)) {
            status_->clear();
            return;
        }
        const int code = c->Map().At(column, row);
        // The mask has 256 entries, while a map code has 16 bits. A code above 255 counts as a
        // wall and must be tested first, or the lookup would read past the mask: code 300 is named
        // a wall without touching it.
        const bool wall = code > 255 || set_.RoadMask()[code] != 0;
        status_->setText(tr("column %1, row %2: tile %3 (%4)").arg(column).arg(row).arg(code).arg(wall ? tr("wall") : tr("road")));
    };
    mapView_->onSelect = [this](TileRect) { UpdateActions(); };
    mapView_->onLift = [this](TileRect from, TilePoint grab) {
        // A move: the region is cut and floats until let go, one undo step.
        EditCourse* c = Current();
        if (!c) return;
        // Copied before the region is filled below; the other way round the floating block would
        // hold nothing but fill tiles.
        const TileBlock block = c->CopyRegion({from.c0, from.r0}, {from.c1, from.r1});
        if (block.Empty()) return;
        // This group stays open while the block floats. onPlace closes it when the block is put
        // down; switching rounds, resizing or saving closes it as well.
        c->BeginGroup();
        if (c->Rectangle({from.c0, from.r0}, {from.c1, from.r1}, static_cast<uint16_t>(FillCode()))) CourseEdited();
        mapView_->SetFloating(block, grab);
    };
    // Serves moves and pasted stamps alike. With lifted the block came from onLift, whose group
    // ends here after the paste, so that cut and paste are undone together; a stamp from the
    // clipboard opened no group.
    mapView_->onPlace = [this](const TileBlock& block, TilePoint at, bool lifted) {
        EditCourse* c = Current();
        if (!c) return;
        const bool changed = c->Paste(block, at);
        if (lifted) c->EndGroup();
        // The placed tiles, as far as they lie on the map, are the selection.
        const CourseMap& m = c->Map();
        // Both corners are inclusive and cut to the map. On a map 64 wide, a block of width 4 put
        // at column 62 selects columns 62 to 63; put at column -2 it selects 0 to 1.
        const TileRect placed{std::max(at.column, 0), std::max(at.row, 0), std::min(at.column + block.width, m.width) - 1,
                              std::min(at.row + block.height, m.height) - 1};
        mapView_->SetSelection(placed);
        if (changed) CourseEdited();
        // Called even when the paste changed nothing, because the selection and perhaps the open
        // group have changed.
        UpdateActions();
    };
    palette_->onChoose = [this](int code) { mapView_->SetTileCode(code); };
    checkDock_->setMaximumHeight(170);
    // Gives the tools the palette's starting tile, so that they draw with it before anything has
    // been chosen.
    mapView_->SetTileCode(palette_->Code());
    UpdateActions();
    resize(1280, 860);
}

// closing_ comes first, so that a test drive ending in Stop does not start a new check. The
// check's thread uses members of this window and has to be joined before they go. The map view is
// a child widget, deleted by the base class after the members, so it must let go of shown_ here.
EditorWindow::~EditorWindow() {
    closing_ = true;
    drive_->Stop();
    StopDriverCheck();
    mapView_->SetCourse(nullptr);
}

// Makes the two toolbars and ties each action to a method. Which of them can be used at a moment
// is left to UpdateActions, so a new action that depends on state needs a line there.
void EditorWindow::BuildActions() {
    QToolBar* bar = addToolBar(tr("Editor"));
    bar->setObjectName(QStringLiteral("editor"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    QAction* openProgram = bar->addAction(tr("Open Program Folder..."));
    openProgram->setShortcut(QKeySequence::Open);
    connect(openProgram, &QAction::triggered, this, [this] { ChooseFolder(true); });
    QAction* openOwn = bar->addAction(tr("Open Course Folder..."));
    connect(openOwn, &QAction::triggered, this, [this] { ChooseFolder(false); });
    save_ = bar->addAction(tr("Save"));
    save_->setShortcut(QKeySequence::Save);
    connect(save_, &QAction::triggered, this, [this] { Save(); });
    QAction* saveAs = bar->addAction(tr("Save As..."));
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, this, [this] {
        if (!set_.IsOpen()) return;
        const QString dir = QFileDialog::getExistingDirectory(
            this, tr("Save the course set into a new (empty) folder"), QString::fromStdString(set_.Folder()));
        if (!dir.isEmpty()) SaveAs(dir.toStdString());
    });
    QAction* newSet = bar->addAction(tr("New Set..."));
    // The question comes before the folder dialog, since NewSet ends in OpenFolder, which replaces
    // the current set without asking.
    connect(newSet, &QAction::triggered, this, [this] {
        if (set_.Edited() && !Confirm(tr("Some courses have changes that are not saved. Start a new set anyway?")))
            return;
        const QString dir = QFileDialog::getExistingDirectory(
            this, tr("A new (empty) folder for a set made from the program's courses"));
        if (!dir.isEmpty()) NewSet(dir.toStdString());
    });
    bar->addSeparator();

    undo_ = bar->addAction(tr("Undo"));
    undo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    connect(undo_, &QAction::triggered, this, [this] { Undo(); });
    redo_ = bar->addAction(tr("Redo"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(redo_, &QAction::triggered, this, [this] { Redo(); });
    bar->addSeparator();

    // An action group is exclusive by default: ticking one tool unticks the others. PasteClipboard
    // relies on this when it ticks Select.
    QActionGroup* tools = new QActionGroup(this);
    // The names are only marked for translation here; tr looks them up in the loop below, when the
    // translations are already installed.
    const struct {
        const char* name;
        MapTool tool;
    } toolList[] = {
        {QT_TRANSLATE_NOOP("EditorWindow", "Pencil"), MapTool::Pencil},
        {QT_TRANSLATE_NOOP("EditorWindow", "Rectangle"), MapTool::Rectangle},
        {QT_TRANSLATE_NOOP("EditorWindow", "Fill"), MapTool::Fill},
        {QT_TRANSLATE_NOOP("EditorWindow", "Line"), MapTool::Line},
        {QT_TRANSLATE_NOOP("EditorWindow", "Start"), MapTool::Start},
        {QT_TRANSLATE_NOOP("EditorWindow", "Start Gate"), MapTool::StartGate},
        {QT_TRANSLATE_NOOP("EditorWindow", "Check Gate"), MapTool::CheckGate},
        {QT_TRANSLATE_NOOP("EditorWindow", "Select"), MapTool::Select},
    };
    for (const auto& t : toolList) {
        QAction* a = bar->addAction(tr(t.name));
        a->setCheckable(true);
        a->setChecked(t.tool == MapTool::Pencil);
        tools->addAction(a);
        const MapTool tool = t.tool;
        // triggered comes from the user's choice and not from setChecked, so code that ticks a
        // tool must call SetTool itself.
        connect(a, &QAction::triggered, this, [this, tool] { mapView_->SetTool(tool); });
    }
    bar->addSeparator();
    drive_Action_ = bar->addAction(tr("Test Drive (F5)"));
    drive_Action_->setShortcut(Qt::Key_F5);
    connect(drive_Action_, &QAction::triggered, this, [this] { StartTestDrive(); });

    addToolBarBreak();
    bar = addToolBar(tr("Region"));
    bar->setObjectName(QStringLiteral("region"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The region tools: shortcuts for the map view only, so that a field's
    // own copy and paste keep theirs.
    auto regionAction = [this, bar](const char* name, QKeySequence key, auto fn) {
        QAction* a = new QAction(tr(name), this);
        a->setShortcut(key);
        // Turn and flip use bare letters (R, H and V). With this context they work while the map
        // view or a child of it has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut's context is counted from the widgets that hold the action, so it goes to
        // the map view as well as to the toolbar that shows its button.
        mapView_->addAction(a);
        bar->addAction(a);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    copy_ = regionAction(QT_TRANSLATE_NOOP("EditorWindow", "Copy"), QKeySequence::Copy, [this] { CopySelection(); });
    cut_ = regionAction(QT_TRANSLATE_NOOP("EditorWindow", "Cut"), QKeySequence::Cut, [this] { CutSelection(); });
    paste_ = regionAction(QT_TRANSLATE_NOOP("EditorWindow", "Paste"), QKeySequence::Paste, [this] { PasteClipboard(); });
    turn_[0] = regionAction(QT_TRANSLATE_NOOP("EditorWindow", "Turn Right"), QKeySequence(Qt::Key_R), [this] { TurnSelection(Turn::Clockwise); });
    turn_[1] = regionAction(QT_TRANSLATE_NOOP("EditorWindow", "Turn Left"), QKeySequence(Qt::SHIFT | Qt::Key_R), [this] { TurnSelection(Turn::Anticlockwise); });
    turn_[2] = regionAction(QT_TRANSLATE_NOOP("EditorWindow", "Flip Across"), QKeySequence(Qt::Key_H), [this] { TurnSelection(Turn::MirrorLeftRight); });
    turn_[3] = regionAction(QT_TRANSLATE_NOOP("EditorWindow", "Flip Down"), QKeySequence(Qt::Key_V), [this] { TurnSelection(Turn::MirrorTopBottom); });
    bar->addSeparator();

    QAction* zoomIn = bar->addAction(tr("Zoom In"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QAction::triggered, this, [this] { mapView_->ZoomIn(); });
    QAction* zoomOut = bar->addAction(tr("Zoom Out"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, [this] { mapView_->ZoomOut(); });
    QAction* fit = bar->addAction(tr("Whole Map"));
    connect(fit, &QAction::triggered, this, [this] { mapView_->ZoomToFit(); });
    QAction* grid = bar->addAction(tr("Grid"));
    grid->setCheckable(true);
    grid->setChecked(true);
    connect(grid, &QAction::toggled, this, [this](bool on) { mapView_->SetGrid(on); });
}

// Builds the docks for the course list, the fields, the tile palette and the checks. The controls
// start without a course's values; FillFields and FillCourseList put those in once a set is open.
void EditorWindow::BuildDocks() {
    // Courses, by round.
    courses_ = new QListWidget(this);
    // The signal also comes when code changes the list: filling_ holds it off then, row is -1 when
    // the list is emptied, and the round already shown need not be loaded again.
    connect(courses_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_ && row >= 0 && row != set_.Current()) SelectRound(row);
    });
    QWidget* listBox = new QWidget(this);
    QVBoxLayout* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(courses_);
    QGridLayout* roundButtons = new QGridLayout;
    const struct {
        const char* name;
        const char* tip;
        std::function<void()> run;
    } buttons[] = {
        {QT_TRANSLATE_NOOP("EditorWindow", "Add"),
         QT_TRANSLATE_NOOP("EditorWindow", "A new round (a plain loop) after the main rounds"), [this] { AddRound(); }},
        {QT_TRANSLATE_NOOP("EditorWindow", "Copy"), QT_TRANSLATE_NOOP("EditorWindow", "A copy of the round shown, after it"),
         [this] { CopyRound(); }},
        {QT_TRANSLATE_NOOP("EditorWindow", "Delete"), QT_TRANSLATE_NOOP("EditorWindow", "Deletes the round shown"),
         [this] { DeleteRound(); }},
        {QT_TRANSLATE_NOOP("EditorWindow", "Up"), QT_TRANSLATE_NOOP("EditorWindow", "Moves the round shown up"),
         [this] { MoveRound(-1); }},
        {QT_TRANSLATE_NOOP("EditorWindow", "Down"), QT_TRANSLATE_NOOP("EditorWindow", "Moves the round shown down"),
         [this] { MoveRound(1); }},
        {QT_TRANSLATE_NOOP("EditorWindow", "Bonus"),
         QT_TRANSLATE_NOOP("EditorWindow", "Makes the round shown a bonus round, or a bonus round a main round"),
         [this] { ToggleBonus(); }},
    };
    int n = 0;
    // Three buttons to a row: Down has n = 4 and lands in row 1, column 1.
    for (const auto& b : buttons) {
        QPushButton* button = new QPushButton(tr(b.name), listBox);
        button->setToolTip(tr(b.tip));
        connect(button, &QPushButton::clicked, this, b.run);
        roundButtons->addWidget(button, n / 3, n % 3);
        ++n;
    }
    listLayout->addLayout(roundButtons);
    QDockWidget* list = new QDockWidget(tr("Courses"), this);
    list->setObjectName(QStringLiteral("courses"));
    list->setWidget(listBox);
    list->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::LeftDockWidgetArea, list);

    // The course's fields.
    QWidget* fields = new QWidget(this);
    QFormLayout* form = new QFormLayout(fields);
    // The order counts: FillFields and ApplySize take row 0 for the byte map and row 1 for the
    // word map.
    form_ = new QComboBox(fields);
    form_->addItem(tr("byte map (me2, 64 x 64)"));
    form_->addItem(tr("word map (me3)"));
    width_ = new QSpinBox(fields);
    height_ = new QSpinBox(fields);
    for (QSpinBox* s : {width_, height_}) s->setRange(MIN_MAP_SIZE, MAX_MAP_SIZE);
    applySize_ = new QPushButton(tr("Apply Size"), fields);
    applySize_->setToolTip(tr("The map grows or shrinks on the sides away from the anchor; new tiles get the fill tile"));
    // Nine anchors, row by row from the top left. ApplySize works out the column and row from the
    // index, so the order of the names must stay.
    anchor_ = new QComboBox(fields);
    for (const char* name :
         {QT_TRANSLATE_NOOP("EditorWindow", "top left"), QT_TRANSLATE_NOOP("EditorWindow", "top"),
          QT_TRANSLATE_NOOP("EditorWindow", "top right"), QT_TRANSLATE_NOOP("EditorWindow", "left"),
          QT_TRANSLATE_NOOP("EditorWindow", "middle"), QT_TRANSLATE_NOOP("EditorWindow", "right"),
          QT_TRANSLATE_NOOP("EditorWindow", "bottom left"), QT_TRANSLATE_NOOP("EditorWindow", "bottom"),
          QT_TRANSLATE_NOOP("EditorWindow", "bottom right")})
        anchor_->addItem(tr(name));
    fill_ = new QSpinBox(fields);
    // Kept to one byte: AddRound uses the value as an index into the 256-entry road mask.
    fill_->setRange(0, 255);
    fill_->setToolTip(tr("The tile that new map area and cut, moved or turned regions get"));
    // Choosing a form merely switches the size boxes on or off, as the byte map has a fixed size.
    // The map itself changes when Apply Size is pressed.
    connect(form_, &QComboBox::currentIndexChanged, this, [this](int i) {
        width_->setEnabled(i == 1);
        height_->setEnabled(i == 1);
    });
    connect(applySize_, &QPushButton::clicked, this, [this] { ApplySize(); });
    QHBoxLayout* size = new QHBoxLayout;
    size->addWidget(width_);
    size->addWidget(new QLabel(QStringLiteral("x"), fields));
    size->addWidget(height_);
    size->addWidget(applySize_);
    form->addRow(tr("Map form"), form_);
    form->addRow(tr("Size (tiles)"), size);
    form->addRow(tr("Resize anchor"), anchor_);
    form->addRow(tr("Fill tile"), fill_);
    startLabel_ = new QLabel(fields);
    form->addRow(tr("Start"), startLabel_);
    const QString gateDirections[2] = {tr("Start gate direction"), tr("Check gate direction")};
    for (int g = 0; g < 2; ++g) {
        QHBoxLayout* dirs = new QHBoxLayout;
        for (int axis = 0; axis < 2; ++axis) {
            QComboBox* box = new QComboBox(fields);
            if (axis == 0) {
                box->addItems({tr("left"), tr("any x"), tr("right")});
            } else {
                box->addItems({tr("up"), tr("any y"), tr("down")});
            }
            gateDir_[g][axis] = box;
            dirs->addWidget(box);
            // activated comes from the user's choice alone, so the setCurrentIndex calls in
            // FillFields do not write the direction back. Both boxes of a gate share one handler,
            // which reads the two axes together.
            connect(box, &QComboBox::activated, this, [this, g] { GateDirectionChanged(g == 1); });
        }
        form->addRow(gateDirections[g], dirs);
    }
    checkIndex_ = new QSpinBox(fields);
    // Gate 0 is the start gate, so the check gate's number begins at 1.
    checkIndex_->setRange(1, MAX_GATES - 1);
    connect(checkIndex_, &QSpinBox::editingFinished, this, [this] {
        if (EditCourse* c = Current(); c && !filling_ && c->SetCheckGateIndex(checkIndex_->value())) CourseEdited();
    });
    form->addRow(tr("Check gate number"), checkIndex_);
    timeLimit_ = new QSpinBox(fields);
    lapExtension_ = new QSpinBox(fields);
    for (QSpinBox* s : {timeLimit_, lapExtension_}) {
        s->setRange(0, 9999);
        s->setSuffix(tr(" s"));
        // editingFinished waits for Enter or the loss of focus, so a half-typed number is not
        // applied. It can also come with the value unchanged, which SetAllowanceFromFields sorts
        // out.
        connect(s, &QSpinBox::editingFinished, this, [this] { SetAllowanceFromFields(); });
    }
    form->addRow(tr("Time allowance"), timeLimit_);
    form->addRow(tr("Lap extension"), lapExtension_);
    // A setting of the test drive and not of the course: FillFields leaves it alone, and it keeps
    // its value from round to round.
    laps_ = new QSpinBox(fields);
    laps_->setRange(1, MAX_LAPS);
    laps_->setValue(3);
    form->addRow(tr("Test drive laps"), laps_);
    QDockWidget* fieldDock = new QDockWidget(tr("Course"), this);
    fieldDock->setObjectName(QStringLiteral("course"));
    fieldDock->setWidget(fields);
    fieldDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, fieldDock);

    // The tile set.
    palette_ = new TilePalette(*painter_, this);
    QScrollArea* scroll = new QScrollArea(this);
    paletteScroll_ = scroll;
    scroll->setWidget(palette_);
    // The palette keeps its own size inside the scroll area, so it has to be resized by hand here
    // and again in OpenFolder when the pictures change.
    scroll->setWidgetResizable(false);
    palette_->resize(palette_->sizeHint());
    QDockWidget* tiles = new QDockWidget(tr("Tiles"), this);
    tiles->setObjectName(QStringLiteral("tiles"));
    tiles->setWidget(scroll);
    tiles->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, tiles);

    // The checks.
    QWidget* checks = new QWidget(this);
    QVBoxLayout* v = new QVBoxLayout(checks);
    problems_ = new QListWidget(checks);
    problems_->setMaximumHeight(110);
    // A click, a double-click or Enter on a problem with a place shows it.
    connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowProblem(item); });
    connect(problems_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ShowProblem(item); });
    driverLabel_ = new QLabel(checks);
    driverLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    useSuggestion_ = new QPushButton(tr("Use Suggested Allowance"), checks);
    useSuggestion_->setEnabled(false);
    connect(useSuggestion_, &QPushButton::clicked, this, [this] {
        EditCourse* c = Current();
        if (c && lastReport_ && lastReport_->hasSuggestion && c->SetAllowance(lastReport_->suggested)) CourseEdited();
    });
    QHBoxLayout* driverRow = new QHBoxLayout;
    driverRow->addWidget(driverLabel_, 1);
    driverRow->addWidget(useSuggestion_);
    v->addWidget(problems_);
    v->addLayout(driverRow);
    checkDock_ = new QDockWidget(tr("Checks"), this);
    checkDock_->setObjectName(QStringLiteral("checks"));
    checkDock_->setWidget(checks);
    checkDock_->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::BottomDockWidgetArea, checkDock_);
}

// Anything but a clear Yes counts as no, and No is the default button, so pressing Enter by habit
// does not throw work away. When the ask hook is set, it answers in place of the dialog.
bool EditorWindow::Confirm(const QString& text) {
    if (ask) return ask(text);
    return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void EditorWindow::Tell(const QString& text) {
    if (tell) {
        tell(text);
        return;
    }
    QMessageBox::warning(this, windowTitle(), text);
}

// Null while no set is open. The pointer leads into set_, which OpenFolder replaces and the round
// operations rearrange, so fetch it afresh in each method and do not store it.
EditCourse* EditorWindow::Current() {
    if (!set_.IsOpen()) return nullptr;
    return &set_.CurrentCourse();
}

void EditorWindow::ChooseFolder(bool programFolder) {
    if (set_.Edited() && !Confirm(tr("Some courses have changes that are not saved. Open another set anyway?")))
        return;
    const QString title = programFolder ? tr("Open a program folder (the folder that holds data/)")
                                        : tr("Open a folder of your own course set");
    const QString start = set_.IsOpen() ? QString::fromStdString(set_.Folder()) : QString::fromStdString(picturesDir_);
    const QString dir = QFileDialog::getExistingDirectory(this, title, start);
    if (!dir.isEmpty()) OpenFolder(dir.toStdString());
}

// Does not ask about unsaved changes: ChooseFolder and the New Set action do that beforehand, and
// another caller would have to do the same. Returns false, after telling why, when the set cannot
// be opened.
bool EditorWindow::OpenFolder(const std::string& dir) {
    drive_->Stop();
    StopDriverCheck();
    // The set's lock is this window's: opening the same folder again takes it anew.
    if (set_.IsOpen() && CourseSet::SameFolder(set_.Folder(), dir)) set_.ReleaseLock();
    // Read into a local set, so that a folder that fails to open leaves the courses in set_ as
    // they are.
    CourseSet next;
    std::string error;
    if (!next.Open(dir, &error)) {
        Tell(tr("The course set of %1 cannot be opened: %2")
                 .arg(QString::fromStdString(dir), QString::fromStdString(error)));
        return false;
    }
    // The map view holds a plain pointer into shown_, so it is cleared before the course behind it
    // is freed.
    mapView_->SetCourse(nullptr);
    shown_.reset();
    set_ = std::move(next);
    // The set's own pictures when its folder has them, else the program's.
    const std::string own = dir + "/data/kavro.bmp";
    const std::string pictures = QFileInfo::exists(QString::fromStdString(own)) ? dir : picturesDir_;
    // The pictures are loaded again just when their folder changes. The new sheet may have another
    // number of tiles, hence the palette's new size.
    if (pictures != painter_->Folder()) {
        painter_->Load(pictures);
        palette_->PicturesChanged();
        palette_->resize(palette_->sizeHint());
    }
    palette_->SetRoadMask(set_.RoadMask());
    // The turn table depends on the tile pictures and on the road mask, and either may have
    // changed with the set.
    BuildTurnTable();
    // The fill tile: the wall tile the set's maps use most.
    {
        // Counts the wall tiles over the maps of the set, leaving out codes above 255. With equal
        // counts the lowest code wins: if tiles 5 and 9 are both used 900 times, the fill tile is
        // 5.
        std::vector<size_t> uses(256, 0);
        for (int i = 0; i < set_.CourseCount(); ++i)
            for (uint16_t code : set_.CourseAt(i).Map().tiles)
                if (code < 256 && set_.RoadMask()[code] != 0) ++uses[code];
        const auto most = std::max_element(uses.begin(), uses.end());
        int fill = int(most - uses.begin());
        // No map uses a wall tile from the mask: the lowest wall code is taken instead, or 255
        // when the search reaches the end.
        if (*most == 0)
            for (fill = 0; fill < 255 && set_.RoadMask()[fill] == 0; ++fill) {
            }
        fill_->setValue(fill);
    }
    // A code copied from the old set may show another tile in this one, so the clipboard does not
    // cross over.
    clipboard_ = TileBlock{};
    mapView_->DropFloating();
    mapView_->SetSelection({});
    const QRect chosen = palette_->CellRect(palette_->Code());
    paletteScroll_->ensureVisible(chosen.center().x(), chosen.center().y(), 8, 40);
    setWindowTitle(tr("KAVRO course editor - %1%2")
                       .arg(QString::fromStdString(dir), set_.ReadOnly() ? tr(" [read only]") : QString()));
    // The list needs its rows before SelectRound marks one of them. SelectRound then loads the
    // first course into the view, the fields and the checks.
    FillCourseList();
    SelectRound(0);
    if (set_.ReadOnly())
        Tell(tr("The course set of %1 is open read only: %2. It can be viewed and tried, not saved.")
                 .arg(QString::fromStdString(dir), QString::fromStdString(set_.ReadOnlyReason())));
    return true;
}

// clear and setCurrentRow both send currentRowChanged; filling_ keeps them from selecting a round
// halfway through.
void EditorWindow::FillCourseList() {
    filling_ = true;
    courses_->clear();
    for (int i = 0; i < set_.CourseCount(); ++i) courses_->addItem(RoundText(i));
    if (set_.IsOpen()) courses_->setCurrentRow(set_.Current());
    filling_ = false;
}

// The number is padded to two digits and a star marks unsaved changes: an edited round 3 of 64 x
// 64 tiles reads "Round 03  64x64  *".
QString EditorWindow::RoundText(int index) const {
    QString text = tr("Round %1").arg(CourseSet::RoundOf(index), 2, 10, QLatin1Char('0'));
    const CourseMap& m = set_.CourseAt(index).Map();
    text += QString::asprintf("  %dx%d", m.width, m.height);
    if (set_.IsBonus(index)) text += tr("  (bonus)");
    if (set_.CourseAt(index).Edited()) text += QStringLiteral("  *");
    return text;
}

// An index outside the set is ignored. What is unfinished on the old course is ended before the
// switch: its undo group is closed while Current() still means that course, and a floating block
// is dropped, so that it cannot land on another round.
void EditorWindow::SelectRound(int index) {
    if (!set_.IsOpen() || index < 0 || index >= set_.CourseCount()) return;
    if (Current()) Current()->EndGroup();
    mapView_->DropFloating();
    mapView_->SetSelection({});
    statusBar()->clearMessage();
    set_.SetCurrent(index);
    mapView_->SetCarMark(std::nullopt);
    ShowCourse();
    filling_ = true;
    courses_->setCurrentRow(index);
    filling_ = false;
}

// Shows the current course from the start, where CourseEdited only brings the display up to date.
// The quick checks must run before StartDriverCheck, which reads their result to decide whether to
// drive.
void EditorWindow::ShowCourse() {
    mapView_->SetProblemMark(std::nullopt);
    // With shown_ empty, RebuildGameCourse takes the new course whole. Otherwise it would compare
    // two different rounds of equal size tile by tile.
    shown_.reset();
    mapView_->SetCourse(nullptr);
    RebuildGameCourse();
    FillFields();
    RunQuickChecks();
    StartDriverCheck();
    UpdateActions();
    if (EditCourse* c = Current())
        mapView_->CentreOn(c->Map().startColumn * TILE_SIZE + TILE_SIZE / 2.0, c->Map().startRow * TILE_SIZE + TILE_SIZE / 2.0);
}

// Turns the edited map into the course the view draws. A first course or a new size is handed over
// whole; with the size unchanged, just the area that differs is drawn again, which keeps a pencil
// stroke quick on a large map.
void EditorWindow::RebuildGameCourse() {
    EditCourse* c = Current();
    if (!c) {
        mapView_->SetCourse(nullptr);
        shown_.reset();
        return;
    }
    // Built beside the old course, since the view still points at that one and its tiles are
    // needed for the comparison.
    auto next = std::make_unique<GameCourse>();
    MakeGameCourse(c->Map(), c->Times(), *next);
    shownRevision_ = c->Revision();
    const Course& n = next->course;
    if (!shown_ || shown_->course.width != n.width || shown_->course.height != n.height) {
        shown_ = std::move(next);
        mapView_->SetCourse(&shown_->course);
        return;
    }
    // Only the blocks under changed tiles are drawn again.
    int c0 = n.width, r0 = n.height, c1 = -1, r1 = -1;
    // Finds the smallest box around the changed tiles. It starts inside out, so the first
    // difference sets all four sides: changes at column 5, row 7 and column 9, row 3 give columns
    // 5 to 9 and rows 3 to 7. Without a difference c1 stays -1.
    for (int r = 0; r < n.height; ++r)
        for (int col = 0; col < n.width; ++col)
            if (n.TileAt(col, r) != shown_->course.TileAt(col, r)) {
                c0 = std::min(c0, col);
                c1 = std::max(c1, col);
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
            }
    // The old course is kept until the function ends, because the view points at it up to
    // SwapCourse. Assigning over shown_ directly would free it too early.
    std::unique_ptr<GameCourse> old = std::move(shown_);
    shown_ = std::move(next);
    mapView_->SwapCourse(&shown_->course);
    if (c1 >= 0) mapView_->TilesChanged(c0, r0, c1, r1);
}

// Copies the course into the fields, also after a refused entry, to bring back the true values.
// filling_ is set because disabling a spin box that has the focus can end its editing, and that
// handler must not write a value into the course.
void EditorWindow::FillFields() {
    EditCourse* c = Current();
    filling_ = true;
    const bool on = c != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{form_, width_, height_, applySize_, checkIndex_, timeLimit_,
                                                      lapExtension_, gateDir_[0][0], gateDir_[0][1], gateDir_[1][0],
                                                      gateDir_[1][1]})
        w->setEnabled(on);
    if (c) {
        const CourseMap& m = c->Map();
        form_->setCurrentIndex(m.form == MapForm::Bytes ? 0 : 1);
        width_->setValue(m.width);
        height_->setValue(m.height);
        // Overrides the general switch above: the size of a byte map cannot be edited.
        width_->setEnabled(m.form == MapForm::Words);
        height_->setEnabled(m.form == MapForm::Words);
        startLabel_->setText(tr("column %1, row %2").arg(m.startColumn).arg(m.startRow));
        checkIndex_->setValue(m.checkGate);
        // The second pair of boxes follows the check gate's number, so they show another gate's
        // direction after that number changes.
        const Gate* gates[2] = {&m.gates[0], &m.gates[m.checkGate]};
        for (int g = 0; g < 2; ++g) {
            gateDir_[g][0]->setCurrentIndex(DirectionIndex(gates[g]->dirX));
            gateDir_[g][1]->setCurrentIndex(DirectionIndex(gates[g]->dirY));
        }
        timeLimit_->setValue(c->Times().timeLimit);
        lapExtension_->setValue(c->Times().lapExtension);
    } else {
        startLabel_->clear();
    }
    filling_ = false;
}

// Takes the direction from both boxes of the gate and keeps its area. Left with "any y" gives dirX
// -1 and dirY 0.
void EditorWindow::GateDirectionChanged(bool checkGate) {
    EditCourse* c = Current();
    if (!c || filling_) return;
    const int g = checkGate ? 1 : 0;
    const int index = checkGate ? c->Map().checkGate : 0;
    Gate gate = c->Map().gates[index];
    gate.dirX = static_cast<int16_t>(DIRECTIONS[gateDir_[g][0]->currentIndex()]);
    gate.dirY = static_cast<int16_t>(DIRECTIONS[gateDir_[g][1]->currentIndex()]);
    if (c->SetGate(index, gate)) CourseEdited();
}

void EditorWindow::SetAllowanceFromFields() {
    EditCourse* c = Current();
    if (!c || filling_) return;
    Allowance a{timeLimit_->value(), lapExtension_->value()};
    // Leaving a field without a change ends here, so it does not restart the driver's check.
    if (!(a == c->Times()) && c->SetAllowance(a)) CourseEdited();
}

// The anchor's index is split into column and row: "right" is index 5, so 5 % 3 = 2 is the
// right-hand column and 5 / 3 = 1 the middle row.
void EditorWindow::ApplySize() {
    EditCourse* c = Current();
    if (!c) return;
    std::string refusal;
    const MapForm form = form_->currentIndex() == 0 ? MapForm::Bytes : MapForm::Words;
    const int a = anchor_->currentIndex();
    ResizeCourse(form, width_->value(), height_->value(), EditCourse::Anchor{a % 3, a / 3});
}

// Returns true when the map changed. A refusal with a text is told to the user; one without a text
// passes silently.
bool EditorWindow::ResizeCourse(MapForm form, int width, int height, EditCourse::Anchor anchor) {
    EditCourse* c = Current();
    if (!c || TestDriveRunning()) return false;
    std::string refusal;
    // An open stroke must not join the resize in one undo step, and a selection or floating block
    // is placed by the old map's columns and rows.
    c->EndGroup();
    mapView_->DropFloating();
    mapView_->SetSelection({});
    if (c->Resize(form, width, height, static_cast<uint16_t>(FillCode()), anchor, &refusal)) {
        CourseEdited();
        return true;
    }
    if (!refusal.empty()) Tell(QString::fromStdString(refusal));
    // Puts the map's real form and size back into the fields after a size that was not taken.
    FillFields();
    return false;
}

int EditorWindow::FillCode() const { return fill_->value(); }

void EditorWindow::SetFillCode(int code) { fill_->setValue(code); }

// Reads the picture of each tile into plain pixels for the table that says which tile is which
// other one turned. Without pictures the table is empty.
void EditorWindow::BuildTurnTable() {
    std::vector<TilePixels> tiles;
    const int count = painter_->Loaded() ? painter_->TileCount() : 0;
    tiles.reserve(size_t(std::max(count, 0)));
    for (int code = 0; code < count; ++code) {
        const QImage t = painter_->Tile(code).convertToFormat(QImage::Format_RGB32);
        // Starts at zero, so a picture smaller than a tile leaves the rest black. The mask further
        // down drops the top byte and leaves the plain colour for comparing.
        TilePixels px{};
        for (int y = 0; y < TURN_TILE && y < t.height(); ++y)
            for (int x = 0; x < TURN_TILE && x < t.width(); ++x) px[size_t(y * TURN_TILE + x)] = t.pixel(x, y) & 0xFFFFFFu;
        tiles.push_back(px);
    }
    // The leading :: is needed, as this method hides the free function of the same name. Without
    // an open set there is no mask to pass.
    turns_ = tiles.empty() ? TurnTable{} : ::BuildTurnTable(tiles, set_.IsOpen() ? set_.RoadMask() : nullptr);
}

// The clipboard outlives a change of round, so a region can be carried from one course to another
// of the same set.
void EditorWindow::CopySelection() {
    EditCourse* c = Current();
    const TileRect r = mapView_->Selection();
    if (!c || r.Empty()) return;
    clipboard_ = c->CopyRegion({r.c0, r.r0}, {r.c1, r.r1});
    statusBar()->showMessage(tr("Copied %1 x %2 tiles").arg(clipboard_.width).arg(clipboard_.height), 5000);
    UpdateActions();
}

void EditorWindow::CutSelection() {
    EditCourse* c = Current();
    const TileRect r = mapView_->Selection();
    if (!c || r.Empty() || TestDriveRunning()) return;
    CopySelection();
    // Closes a group that may still be open, so that the cut is undone by itself.
    c->EndGroup();
    if (c->Rectangle({r.c0, r.r0}, {r.c1, r.r1}, static_cast<uint16_t>(FillCode()))) CourseEdited();
}

// Changes nothing in the map yet: the block floats, and the onPlace callback pastes it at each
// click.
void EditorWindow::PasteClipboard() {
    if (!Current() || clipboard_.Empty() || TestDriveRunning()) return;
    // The stamp floats with the pointer; each click puts it down, Escape
    // ends it.
    mapView_->SetTool(MapTool::Select);
    // Ticks the toolbar's button to match the tool just set. It is found by its translated text;
    // checkable actions alone are looked at.
    for (QAction* a : findChildren<QAction*>())
        if (a->isCheckable() && a->text() == tr("Select")) a->setChecked(true);
    mapView_->SetSelection({});
    mapView_->SetFloating(clipboard_);
    mapView_->setFocus();
    statusBar()->showMessage(tr("Click to put the tiles down (again for more copies); Escape ends"), 5000);
}

// Turns the floating block if there is one, else the selected region in the map. A tile without a
// turned partner in the sheet keeps its code and is listed in kept, from which the message at the
// end is made.
void EditorWindow::TurnSelection(Turn turn) {
    EditCourse* c = Current();
    if (!c || TestDriveRunning()) return;
    if (turns_.Empty()) {
        Tell(tr("Regions cannot be turned: the tile pictures are not loaded, so the editor cannot tell "
                            "which tile is which turned."));
        return;
    }
    std::vector<KeptTile> kept;
    if (mapView_->Floating()) {
        const TileBlock turned = TurnBlock(mapView_->FloatingBlock(), turn, turns_, &kept);
        // The floating block is not part of the map, so there is no CourseEdited here; the change
        // reaches the course when the block is put down.
        mapView_->ReplaceFloating(turned);
    } else {
        const TileRect r = mapView_->Selection();
        if (r.Empty()) return;
        c->EndGroup();
        if (c->TurnRegion({r.c0, r.r0}, {r.c1, r.r1}, turn, turns_, static_cast<uint16_t>(FillCode()), &kept)) {
            const bool quarter = turn == Turn::Clockwise || turn == Turn::Anticlockwise;
            // A quarter turn swaps the sides, while a flip keeps them: a region 5 wide and 3 high
            // becomes 3 wide and 5 high. The rectangle's ends are inclusive, hence the + 1.
            const int w = quarter ? r.r1 - r.r0 + 1 : r.c1 - r.c0 + 1, h = quarter ? r.c1 - r.c0 + 1 : r.r1 - r.r0 + 1;
            const CourseMap& m = c->Map();
            // The turned region keeps its top left corner, and the selection is cut where the new
            // shape passes the map's right or bottom edge.
            mapView_->SetSelection(
                TileRect{r.c0, r.r0, std::min(r.c0 + w, m.width) - 1, std::min(r.r0 + h, m.height) - 1});
            CourseEdited();
        }
    }
    if (!kept.empty()) {
        const KeptTile& k = kept.front();
        const QString count = QString::number(kept.size());
        QString text;
        // A floating block has no fixed place on the map, so its message names the tile without a
        // column and row.
        if (mapView_->Floating()) {
            text = kept.size() == 1
                       ? tr("One tile had no turned tile in the sheet and stayed as it was (tile %1)").arg(k.code)
                       : tr("%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2)")
                             .arg(count)
                             .arg(k.code);
        } else {
            text = kept.size() == 1
                       ? tr("One tile had no turned tile in the sheet and stayed as it was (tile %1 at column %2, row %3)")
                             .arg(k.code)
                             .arg(k.column)
                             .arg(k.row)
                       : tr("%1 tiles had no turned tile in the sheet and stayed as they were (the first tile %2 at "
                            "column %3, row %4)")
                             .arg(count)
                             .arg(k.code)
                             .arg(k.column)
                             .arg(k.row);
        }
        statusBar()->showMessage(text, 10000);
        // Kept apart from the status line, where the text vanishes after ten seconds.
        lastKept_ = text;
    } else {
        lastKept_.clear();
    }
}

// The common path after a change to the current course. Callers come here when the course reports
// that something changed, so an edit without effect does not disturb the checks or the display.
void EditorWindow::CourseEdited() {
    // The problem marked may be mended: the list is made anew.
    mapView_->SetProblemMark(std::nullopt);
    RebuildGameCourse();
    FillFields();
    RunQuickChecks();
    // The driver's check follows once the editing pauses.
    driverDone_ = false;
    // The new number outdates a timer still waiting and a report already queued by the old check.
    const uint64_t generation = ++driverGeneration_;
    // Waits for the running check to notice its cancel flag and end.
    StopDriverCheck();
    // The line of the map as it was would mislead.
    mapView_->SetDriverLine({});
    useSuggestion_->setEnabled(false);
    driverLabel_->setText(tr("automatic driver: waits for the editing to pause"));
    // Of three edits 200 ms apart, the first two timers find a newer number and do nothing; the
    // third starts the check 600 ms after the last edit.
    QTimer::singleShot(600, this, [this, generation] {
        if (generation == driverGeneration_) StartDriverCheck();
    });
    UpdateActions();
    // The round's size and mark of unsaved changes.
    if (QListWidgetItem* item = courses_->item(set_.Current())) item->setText(RoundText(set_.Current()));
}

// Undo and redo are treated like edits, so the picture, the fields and the checks follow the map
// back and forth.
void EditorWindow::Undo() {
    EditCourse* c = Current();
    if (c && !TestDriveRunning() && c->Undo()) CourseEdited();
}

void EditorWindow::Redo() {
    EditCourse* c = Current();
    if (c && !TestDriveRunning() && c->Redo()) CourseEdited();
}

// Has to be called whenever the selection, the clipboard, the undo state or the test drive
// changes. A read-only set can be edited and driven but not saved; copying stays possible during a
// drive, since it leaves the course alone.
void EditorWindow::UpdateActions() {
    EditCourse* c = Current();
    const bool driving = TestDriveRunning();
    save_->setEnabled(set_.IsOpen() && !set_.ReadOnly() && !driving);
    undo_->setEnabled(c && c->CanUndo() && !driving);
    redo_->setEnabled(c && c->CanRedo() && !driving);
    drive_Action_->setEnabled(c && !driving && painter_->Loaded());
    const bool selected = c && !mapView_->Selection().Empty();
    copy_->setEnabled(selected);
    cut_->setEnabled(selected && !driving);
    paste_->setEnabled(c && !clipboard_.Empty() && !driving);
    // Turning works on a floating block too, when there is no selection in the map.
    for (QAction* a : turn_) a->setEnabled(c && !driving && (selected || mapView_->Floating()));
}

// Makes the problem list anew: the quick checks first, then the driver's findings if its report is
// there. DriverCheckFinished calls it again to bring those in.
void EditorWindow::RunQuickChecks() {
    EditCourse* c = Current();
    quickProblems_ = c ? CheckCourse(c->Map(), set_.RoadMask()) : std::vector<Problem>{};
    problems_->clear();
    auto add = [this](const Problem& p) {
        QListWidgetItem* item = new QListWidgetItem(QString::fromStdString(p.text), problems_);
        if (p.placed) {
            // The tile is stored with the row for ShowProblem; a problem without a place stores
            // nothing and so cannot be jumped to.
            item->setData(Qt::UserRole, QPoint(p.place.column, p.place.row));
            item->setText(item->text() + tr("  (column %1, row %2)").arg(p.place.column).arg(p.place.row));
        }
    };
    for (const Problem& p : quickProblems_) add(p);
    if (lastReport_ && !lastReport_->cancelled && driverDone_)
        for (const Problem& p : lastReport_->problems) add(p);
    // An empty list would leave it open whether the checks had run. driverDone_ picks between the
    // final verdict and the one for the quick part alone.
    if (c && problems_->count() == 0) {
        new QListWidgetItem(driverDone_ ? tr("all checks pass")
                                        : tr("the quick checks pass; the automatic driver is on its way"),
                            problems_);
    }
}

// Blocks until the thread has ended. The join is also needed before driverThread_ is given a new
// thread: assigning over a joinable std::thread ends the program.
void EditorWindow::StopDriverCheck() {
    if (driverThread_.joinable()) {
        driverCancel_ = true;
        driverThread_.join();
    }
    // Cleared after the join, not before: the thread might otherwise miss the request. Left set,
    // it would cancel the next check at once.
    driverCancel_ = false;
}

// Starts the driver's check for the current course in place of a running one. The old report, its
// line on the map and its suggestion are removed first, as they may belong to another map.
void EditorWindow::StartDriverCheck() {
    StopDriverCheck();
    EditCourse* c = Current();
    lastReport_.reset();
    useSuggestion_->setEnabled(false);
    mapView_->SetDriverLine({});
    if (!c || TestDriveRunning() || closing_) return;
    // Gives this run its own number and makes a delayed start from CourseEdited void, so the same
    // map is not checked twice.
    const uint64_t generation = ++driverGeneration_;
    // The driver needs a closed course with gates on its way, so with quick problems there is no
    // drive. The check counts as done, for nothing more will arrive.
    if (!quickProblems_.empty()) {
        driverDone_ = true;
        driverLabel_->setText(tr("automatic driver: waits until the checks above pass"));
        return;
    }
    driverDone_ = false;
    driverLabel_->setText(tr("automatic driver: driving three laps..."));
    // The thread gets its own map and mask, so nothing it reads belongs to the set, which can be
    // edited or replaced.
    CourseMap map = c->Map();
    std::vector<uint8_t> mask(set_.RoadMask(), set_.RoadMask() + 256);
    // Runs on the other thread and touches no widget. It reads driverCancel_ through a pointer
    // into this window, which is why the destructor joins it.
    driverThread_ = std::thread([this, generation, map = std::move(map), mask = std::move(mask)] {
        DriverOptions options;
        options.cancel = &driverCancel_;
        DriverReport report = CheckWithDriver(map, mask.data(), options);
        // Hands the report to the window's own thread through its event queue. Should the window
        // be gone by then, Qt discards the call.
        QMetaObject::invokeMethod(this, [this, generation, report = std::move(report)]() mutable {
            DriverCheckFinished(generation, std::move(report));
        }, Qt::QueuedConnection);
    });
}

void EditorWindow::DriverCheckFinished(uint64_t generation, DriverReport report) {
    // A report may already be in the queue when an edit or another round raises the number; it is
    // dropped here. The thread it leaves behind is joined by the next StopDriverCheck.
    if (generation != driverGeneration_ || report.cancelled) return;
    // Posting the report was the thread's last act, so this hardly waits.
    if (driverThread_.joinable()) driverThread_.join();
    driverDone_ = true;
    std::vector<QPointF> line;
    line.reserve(report.line.size());
    // The race holds the car by its box's top-left; the line runs through its centre.
    for (const LinePoint& p : report.line) line.emplace_back(p.x + 8, p.y + 8);
    mapView_->SetDriverLine(std::move(line));
    QStringList text;
    text << DriveText(tr("full skill"), report.full) << DriveText(tr("novice"), report.novice);
    if (report.hasSuggestion) {
        text << tr("suggested allowance: %1 s, lap extension %2 s")
                    .arg(report.suggested.timeLimit)
                    .arg(report.suggested.lapExtension);
    }
    driverLabel_->setText(text.join(QStringLiteral("\n")));
    useSuggestion_->setEnabled(report.hasSuggestion);
    // Moved last, after the texts and the line have been taken from it. RunQuickChecks below reads
    // lastReport_ together with driverDone_, so both are set before it runs.
    lastReport_ = std::move(report);
    RunQuickChecks();
}

// Rows without a stored place, such as "all checks pass", are ignored. For the others the middle
// of the tile is brought to the centre and marked.
void EditorWindow::ShowProblem(QListWidgetItem* item) {
    const QVariant place = item ? item->data(Qt::UserRole) : QVariant();
    if (!place.isValid()) return;
    const QPoint p = place.toPoint();
    mapView_->CentreOn(p.x() * TILE_SIZE + TILE_SIZE / 2.0, p.y() * TILE_SIZE + TILE_SIZE / 2.0);
    mapView_->SetProblemMark(TilePoint{p.x(), p.y()});
}

QString EditorWindow::DriverText() const { return driverLabel_->text(); }

// True means that the files match the courses, so having nothing to save is a success. A refusal,
// a no to a question or a failed write gives false.
bool EditorWindow::Save() {
    if (!set_.IsOpen() || TestDriveRunning()) return false;
    if (set_.ReadOnly()) {
        Tell(tr("The course set was not saved: it is open read only (%1).")
                 .arg(QString::fromStdString(set_.ReadOnlyReason())));
        return false;
    }
    // An unfinished stroke is closed first, so that it belongs to what is saved as a finished
    // step.
    if (Current()) Current()->EndGroup();
    if (!set_.Edited()) {
        // Every course is as its files hold it (an edit undone counts as none).
        statusBar()->showMessage(tr("Nothing to save: no course differs from the files"), 5000);
        return true;
    }
    if (!ConfirmSave()) return false;
    const SaveOutcome outcome = set_.Save();
    if (!outcome.ok) {
        Tell(tr("The course set was not saved; the files are as they were.\n%1")
                 .arg(QString::fromStdString(outcome.error)));
        return false;
    }
    if (!outcome.warning.empty()) Tell(QString::fromStdString(outcome.warning));
    // Filled again so that the stars of the saved rounds go.
    FillCourseList();
    statusBar()->showMessage(tr("Saved %1").arg(QString::fromStdString(set_.Folder())), 5000);
    return true;
}

// Asks up to two questions: whether to save courses that fail their checks, and whether rankings
// may be cleared. A no to either stops the save, and nothing has been written by then.
bool EditorWindow::ConfirmSave() {
    // A course that fails its checks may not run in the game: asked first.
    // The quick checks of every edited course, and the automatic driver's
    // findings for the course shown when it has finished.
    QStringList failing;
    // (Every course when the round list changed: new and copied rounds too.)
    for (int i = 0; i < set_.CourseCount(); ++i) {
        // With the round list unchanged, a course without edits is passed over. If one of eight
        // rounds was edited, just that one is checked.
        if (!set_.RoundsChanged() && !set_.CourseAt(i).Edited()) continue;
        std::vector<Problem> found = CheckCourse(set_.CourseAt(i).Map(), set_.RoadMask());
        // The driver's findings exist for the course shown alone, and count here when its quick
        // checks found nothing and the report is complete.
        if (i == set_.Current() && found.empty() && driverDone_ && lastReport_ && !lastReport_->cancelled)
            found = lastReport_->problems;
        if (!found.empty())
            failing << tr("round %1: %2").arg(CourseSet::RoundOf(i)).arg(QString::fromStdString(found[0].text));
    }
    if (!failing.isEmpty() &&
        !Confirm(tr("Some courses fail their checks:\n%1\nSave anyway?").arg(failing.join(QStringLiteral("\n")))))
        return false;
    // These are the rounds whose recorded times would no longer fit the map.
    const std::vector<int> rounds = set_.RoundsToClear();
    if (!rounds.empty()) {
        QStringList names;
        for (int r : rounds) names << QString::number(r);
        const QString text =
            (rounds.size() > 1 ? tr("Saving clears the rankings of rounds %1: the map was changed, so the times "
                                    "recorded on it no longer stand.\nSave now?")
                               : tr("Saving clears the rankings of round %1: the map was changed, so the times "
                                    "recorded on it no longer stand.\nSave now?"))
                .arg(names.join(QStringLiteral(", ")));
        if (!Confirm(text)) return false;
    }
    return true;
}

// Unlike Save, this takes a read-only set and one without edits, since the files go into another
// folder.
bool EditorWindow::SaveAs(const std::string& dir) {
    if (!set_.IsOpen() || TestDriveRunning()) return false;
    if (Current()) Current()->EndGroup();
    if (!ConfirmSave()) return false;
    const SaveOutcome outcome = set_.SaveAs(dir, picturesDir_);
    if (!outcome.ok) {
        Tell(tr("The course set was not saved into %1: %2")
                 .arg(QString::fromStdString(dir), QString::fromStdString(outcome.error)));
        return false;
    }
    if (!outcome.warning.empty()) Tell(QString::fromStdString(outcome.warning));
    setWindowTitle(tr("KAVRO course editor - %1%2").arg(QString::fromStdString(dir), QString()));
    FillCourseList();
    // The set may have been read only before, so the Save button is judged again.
    UpdateActions();
    // The folder stands twice in the text; one arg call fills both places.
    statusBar()->showMessage(tr("Saved as %1; the game runs on it with: kavro --courses %1")
                                 .arg(QString::fromStdString(dir)),
                             10000);
    return true;
}

// Makes a set from the program's courses by way of a CourseSet of its own. set_ stays as it is
// until OpenFolder loads the result, so a failure leaves the current work in place. The caller
// asks about unsaved changes.
bool EditorWindow::NewSet(const std::string& dir) {
    CourseSet shipped;
    std::string error;
    if (!shipped.Open(picturesDir_, &error, false)) {
        Tell(tr("The program's course set cannot be read: %1").arg(QString::fromStdString(error)));
        return false;
    }
    const SaveOutcome outcome = shipped.SaveAs(dir, picturesDir_, false);
    if (!outcome.ok) {
        Tell(tr("No new set was made in %1: %2")
                 .arg(QString::fromStdString(dir), QString::fromStdString(outcome.error)));
        return false;
    }
    // Let go before OpenFolder opens the same folder and takes the lock for the window's set.
    shipped.ReleaseLock();
    return OpenFolder(dir);
}

// Called after the round list has changed, with the index to show. The list is filled first,
// because SelectRound marks a row in it. The index is clamped for a deleted last round: index 4 of
// five rounds becomes 3 when four are left.
void EditorWindow::RoundsChanged(int show) {
    FillCourseList();
    SelectRound(std::clamp(show, 0, set_.CourseCount() - 1));
    // The message comes after SelectRound, which clears the status line.
    const std::string note = set_.BonusNote();
    statusBar()->showMessage(note.empty() ? tr("The round list changes in the files at the next save")
                                          : QString::fromStdString(note),
                             10000);
}

bool EditorWindow::AddRound() {
    if (!set_.IsOpen() || TestDriveRunning()) return false;
    // Its walls are the fill tile while that is a wall.
    int wall = FillCode();
    // Runs when the fill tile is road, and tries 0, 1, 2 and so on until the mask shows a wall.
    // With fill tile 20 a road and 3 the lowest wall code, wall ends at 3.
    for (int code = 0; code < 256 && set_.RoadMask()[wall] == 0; ++code) wall = code;
    const int at = set_.AddRound(static_cast<uint16_t>(wall));
    if (at < 0) {
        Tell(tr("The set holds 16 rounds, the most the game loads: delete one first."));
        return false;
    }
    RoundsChanged(at);
    return true;
}

bool EditorWindow::CopyRound() {
    if (!set_.IsOpen() || TestDriveRunning()) return false;
    // Closes an open stroke on the round that is about to be copied.
    if (Current()) Current()->EndGroup();
    const int at = set_.CopyRound(set_.Current());
    if (at < 0) {
        Tell(tr("The set holds 16 rounds, the most the game loads: delete one first."));
        return false;
    }
    RoundsChanged(at);
    return true;
}

// Refuses the last main round, while a bonus round can be deleted whatever the number of main
// rounds. The question mentions rankings and replays when the round has records.
bool EditorWindow::DeleteRound() {
    if (!set_.IsOpen() || TestDriveRunning()) return false;
    const int index = set_.Current();
    if (!set_.IsBonus(index) && set_.MainRounds() == 1) {
        Tell(tr("A set keeps one main round at least."));
        return false;
    }
    const QString name = QString::number(CourseSet::RoundOf(index));
    if (!Confirm(set_.HasRecords(index)
                     ? tr("Delete round %1 with its rankings and replays?").arg(name)
                     : tr("Delete round %1?").arg(name)))
        return false;
    set_.DeleteRound(index);
    // The same index now means the round that followed, or the new last one after clamping.
    RoundsChanged(index);
    return true;
}

// by is -1 for up and 1 for down. When the set refuses the move, list and selection stay as they
// are; otherwise the view follows the round to its new place.
bool EditorWindow::MoveRound(int by) {
    if (!set_.IsOpen() || TestDriveRunning()) return false;
    const int index = set_.Current();
    if (!set_.MoveRound(index, index + by)) return false;
    RoundsChanged(index + by);
    return true;
}

bool EditorWindow::ToggleBonus() {
    if (!set_.IsOpen() || TestDriveRunning()) return false;
    // The change may give the round another index. The one returned is shown, so the same course
    // stays in view.
    const int at = set_.SetBonus(set_.Current(), !set_.IsBonus(set_.Current()));
    if (at < 0) {
        Tell(tr("A set keeps one main round at least."));
        return false;
    }
    RoundsChanged(at);
    return true;
}

bool EditorWindow::TestDriveRunning() const { return drive_->Running(); }

// Hands the course to the test drive and brings the game view to the front. False, with the editor
// still in front, when there is no course, no pictures, a drive already running or a start that
// fails.
bool EditorWindow::StartTestDrive() {
    EditCourse* c = Current();
    if (!c || TestDriveRunning() || !painter_->Loaded()) return false;
    c->EndGroup();
    // The driver's check runs the race core too: it stops for the drive.
    ++driverGeneration_;
    // With the number raised, a delayed start and a report already queued are ignored; this ends
    // the thread itself.
    StopDriverCheck();
    TestDriveSetup setup;
    setup.map = c->Map();
    setup.allowance = c->Times();
    std::copy(set_.RoadMask(), set_.RoadMask() + 256, setup.roadMask);
    setup.index = set_.Current();
    // The painter's folder and not picturesDir_, so a set with pictures of its own is driven with
    // them.
    setup.picturesDir = painter_->Folder();
    {
        QtSettingsStore store;
        setup.mode = store.ReadDword("Mode", MODE_DEFAULT);
    }
    setup.laps = laps_->value();
    if (!drive_->Start(setup)) {
        // The check was stopped for the drive, so it starts again when there is none.
        StartDriverCheck();
        return false;
    }
    stack_->setCurrentWidget(gameView_);
    gameView_->setFocus();
    UpdateActions();
    statusBar()->showMessage(tr("Test drive: Escape returns to the editor"));
    return true;
}

// Brings the editor back with a mark where the car stopped. The view centres on the car's middle,
// 8 pixels in from its corner. The tile is found with floor, because a plain cast rounds towards
// zero: x = -1 lies in column -1, not in column 0.
void EditorWindow::TestDriveEnded(double x, double y, int) {
    stack_->setCurrentWidget(mapView_);
    mapView_->SetCarMark(QPointF(x, y));
    mapView_->CentreOn(x + 8, y + 8);
    mapView_->setFocus();
    // The car's position is its box's top-left, which lies on the start
    // tile at the start: the tile under it is the one named.
    statusBar()->showMessage(tr("The car stopped at column %1, row %2")
                                 .arg(static_cast<int>(std::floor(x / TILE_SIZE)))
                                 .arg(static_cast<int>(std::floor(y / TILE_SIZE))),
                             5000);
    UpdateActions();
    // The check stopped by StartTestDrive begins again, unless the window is on its way out.
    if (!closing_) StartDriverCheck();
}

// The drive is stopped before the question, so a refused quit returns to the editor and not to a
// running race.
void EditorWindow::closeEvent(QCloseEvent* event) {
    drive_->Stop();
    if (set_.Edited() && !Confirm(tr("Some courses have changes that are not saved. Quit anyway?"))) {
        event->ignore();
        return;
    }
    // Set once the quit is certain. Earlier, a refused quit would leave the flag on, and
    // StartDriverCheck would do no more checks.
    closing_ = true;
    StopDriverCheck();
    event->accept();
}
