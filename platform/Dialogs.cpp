/*
 * Builds the record-folder and About dialogs and shows messages raised on any thread as message
 * boxes on the window thread. InstallMessageBoxes registers a sink: a call on the window thread
 * opens the box directly, while another thread queues it there and waits until it is closed.
 * StopShowingMessageBoxes turns later boxes into no-ops, until the sink is installed again. The
 * record-folder dialog closes with OK only once its path passes the check.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "app/GameWindow.h"
#include "base/Messages.h"
#include "platform/Artwork.h"
#include "platform/LibraryVersions.h"
#include "base/RecordFolder.h"

namespace {

// A text of the record-folder choice in the player's language.
QString RecordFolderText(const char* text) { return QCoreApplication::translate("RecordFolder", text); }

}  // namespace

QFont DialogFont() {
    QFont font("IPAPGothic");
    font.setPointSize(9);
    return font;
}

RecordFolderDialog::RecordFolderDialog(QWidget* parent, const std::string& path)
    : QDialog(parent), edit_(new QLineEdit(this)), browse_(new QPushButton("...", this)) {
    setWindowTitle(RecordFolderText(RECORD_FOLDER_TITLE));
    setFont(DialogFont());
    setModal(true);
    std::string initial = path.empty() ? DefaultRecordFolder() : path;
    // Set before the text, so an initial path over the limit is cut as well, not only typed input.
    edit_->setMaxLength(static_cast<int>(RECORD_FOLDER_EDIT_CHARS));
    edit_->setText(QString::fromStdString(initial));
    browse_->setFixedWidth(28);
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });

    QPushButton* ok = new QPushButton("OK", this);
    // Return in the path field presses OK, and so runs the check in accept.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QPushButton* cancel = new QPushButton(RecordFolderText(RECORD_FOLDER_CANCEL), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(RecordFolderText(RECORD_FOLDER_LABEL), this));
    QHBoxLayout* row = new QHBoxLayout;
    row->addWidget(edit_, 1);
    row->addWidget(browse_);
    layout->addLayout(row);
    layout->addWidget(new QLabel(RecordFolderText(RECORD_FOLDER_NOTE), this));
    QHBoxLayout* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void RecordFolderDialog::Browse() {
    QString start = edit_->text();
    QString chosen = QFileDialog::getExistingDirectory(
        this, RecordFolderText(RECORD_FOLDER_BROWSE_TITLE), start, QFileDialog::ShowDirsOnly);
    // Cancelling the folder chooser gives an empty string, which must not wipe the path already
    // typed.
    if (!chosen.isEmpty()) edit_->setText(chosen);
}

// Overrides the dialog's accept so that OK cannot close it with a refused folder. path_ is set
// only after the check and before the base call, so it is ready when the dialog reports
// acceptance.
void RecordFolderDialog::accept() {
    std::string path = edit_->text().toStdString();
    RecordFolderResult result = CheckRecordFolder(path);
    if (result != RECORD_FOLDER_ACCEPTED) {
        ShowMessage(RecordFolderMessage(result));
        return;  // stays open with the typed path
    }
    path_ = path;
    QDialog::accept();
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("ﾊﾞｰｼﾞｮﾝ情報 KAVRO"));
    setFont(DialogFont());
    setModal(true);
    QLabel* icon = new QLabel(this);
    icon->setPixmap(ProgramIconPixmap(32));
    QLabel* version = new QLabel("KAVRO/W Ver.1.28", this);
    QLabel* second = new QLabel(QString::fromUtf8("KAVRIDE RACING GAME for Linux"), this);
    QPushButton* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    QGroupBox* group = new QGroupBox(this);
    QGridLayout* libs = new QGridLayout(group);
    libs->addWidget(new QLabel("XMIDI.DLL", group), 0, 0);
    libs->addWidget(new QLabel(tr("MIDI ﾌｧｲﾙ演奏 (GS/XG)"), group), 0, 1);
    libs->addWidget(new QLabel("SEKVO with Wavkey", group), 1, 0);
    libs->addWidget(new QLabel(tr("MIDI ｼｰｹﾝｻ・効果音 (GM)"), group), 1, 1);

    QGridLayout* layout = new QGridLayout(this);
    // The icon spans the two text rows, and the group and the version lines below span all three
    // columns.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(second, 1, 1);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    layout->addWidget(group, 2, 0, 1, 3);
    // Below: the libraries the program runs with, one a line.
    QLabel* versions = new QLabel(QString::fromStdString(LibraryVersionLines()).trimmed(), this);
    versions->setObjectName("libraryVersions");
    versions->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(versions, 3, 0, 1, 3);
}

namespace {

// Atomic because it may be set on one thread while another is about to show a box.
std::atomic<bool> messageBoxesStopped{false};

}  // namespace

void StopShowingMessageBoxes() { messageBoxesStopped = true; }

void ShowMessageBox(const char* text) {
    // Tested when the box is due, not when it was queued, so a box still in the queue at the stop
    // is skipped. The return is normal, and the queued caller's promise is still fulfilled.
    if (messageBoxesStopped.load()) return;
    QMessageBox box(QMessageBox::NoIcon, "KAVRO", QString::fromUtf8(text), QMessageBox::Ok);
    box.setFont(DialogFont());
    // Runs its own event loop until the box is closed, so the caller continues only after the
    // player has answered.
    box.exec();
}

void InstallMessageBoxes() {
    // Undoes an earlier stop, so boxes appear again after a new installation.
    messageBoxesStopped = false;
    SetMessageSink([](int, const char* text) {
        // On the window thread the box must open directly: a queued call could not run while this
        // same thread waited for it.
        if (QThread::currentThread() == qApp->thread()) {
            ShowMessageBox(text);
            return;
        }
        // Shared with the queued call, because the waiting thread may leave first; the promise
        // must still exist when the box closes later.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> shown = done->get_future();
        // The queued call can run after this function has been left, when the caller's text may be
        // gone, so it takes its own copy. A null text becomes an empty one.
        std::string copy = text ? text : "";
        // With qApp as context the call runs in the event loop of the window thread, where widgets
        // must be used.
        QMetaObject::invokeMethod(qApp, [done, copy] {
            ShowMessageBox(copy.c_str());
            done->set_value();
        }, Qt::QueuedConnection);
        // A blocking wait would hang both threads when the window thread is
        // joining this one: wait in slices and leave when asked to end.
        while (shown.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            GameWindow* window = theGameWindow;
            // Only the game thread looks for the end request, every 20 ms or so; another thread
            // stays until the box is closed or skipped.
            if (window && window->OnGameThread()) window->flags.CheckEnd();
        }
    });
}
