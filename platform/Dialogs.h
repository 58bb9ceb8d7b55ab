// The program's dialogs: the record-folder dialog, the about dialog and the
// message boxes (shown by the GUI thread, also when the game thread asks).
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

// The font of dialogs and message boxes: IPA Gothic for the Japanese texts.
QFont DialogFont();

// The folder in which the records file and the replays are kept, asked for
// when the program folder cannot be written.
class RecordFolderDialog : public QDialog {
public:
    RecordFolderDialog(QWidget* parent, const std::string& path);
    // After OK: the chosen folder, without a trailing '/'.
    std::string Path() const { return path_; }
    QLineEdit* Edit() const { return edit_; }
    QPushButton* BrowseButton() const { return browse_; }

    void accept() override;

private:
    void Browse();

    std::string path_;
    QLineEdit* edit_;
    QPushButton* browse_;
};

// The about dialog: program icon, version, the two libraries, and under
// them the versions of the libraries in use (LibraryVersionLines).
class AboutDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(AboutDialog)

public:
    explicit AboutDialog(QWidget* parent);
};

// Installs the message sink: a modal QMessageBox with an OK button. Asked on
// another thread, the GUI thread shows it while the asking thread waits in
// short slices; a game thread whose window is being torn down stops waiting.
// Boxes are shown again (after StopShowingMessageBoxes).
void InstallMessageBoxes();
// Shows one message box now (GUI thread).
void ShowMessageBox(const char* text);
// The program is stopping: message boxes asked for from now on are not
// shown (nobody would answer them).
void StopShowingMessageBoxes();
