// The record-folder choice used when the program folder cannot be written:
// the default folder, the OK checks of the dialog and their messages. The
// dialog itself is the platform's (platform/RecordFolderDialog).
#pragma once

#include <string>

// The edit box takes up to 259 characters; recordDir holds at most 255.
constexpr size_t RECORD_FOLDER_EDIT_CHARS = 259;
constexpr size_t RECORD_DIR_CHARS = 255;

extern const char* const RECORD_FOLDER_TITLE;        // dialog caption
extern const char* const RECORD_FOLDER_LABEL;        // text above the edit box
extern const char* const RECORD_FOLDER_NOTE;         // text below it
extern const char* const RECORD_FOLDER_CANCEL;       // the Cancel button
extern const char* const RECORD_FOLDER_BROWSE_TITLE; // the folder chooser's title
extern const char* const RECORD_FOLDER_EMPTY_MESSAGE;
extern const char* const RECORD_FOLDER_UNUSABLE_MESSAGE;

// $XDG_DATA_HOME/KavroW, or HomeFolder()/.local/share/KavroW.
std::string DefaultRecordFolder();

// $HOME, or when it is unset or empty the home folder of the account in the
// password database ("" when there is none).
std::string HomeFolder();

// Creates path and every missing folder above it, as mkdir -p does; new
// folders get mode 0700. true when path is a directory afterwards.
bool MakeFolders(const std::string& path);

// An existing directory the program may create files in.
bool IsWritableDirectory(const std::string& path);

// Length in characters of UTF-8 text.
size_t Utf8Length(const std::string& text);

enum RecordFolderResult {
    RECORD_FOLDER_ACCEPTED = 0,
    RECORD_FOLDER_EMPTY = 1,     // first message, stay in the dialog
    RECORD_FOLDER_UNUSABLE = 2,  // second message, stay in the dialog
};

// The OK button: path is the edit box text (cut to 259 characters). Removes
// one trailing '/', accepts a writable directory, otherwise creates the
// folder with its missing parents (MakeFolders); a path longer than 255 characters is refused. On
// acceptance path holds the folder to take over as recordDir.
RecordFolderResult CheckRecordFolder(std::string& path);

// A fresh private folder for a run whose records are not kept (the dialog
// cancelled with no folder at all): below $XDG_RUNTIME_DIR, $TMPDIR or /tmp.
// Empty when none can be made.
std::string TemporaryRecordFolder();

// The message of a refusal (nullptr for RECORD_FOLDER_ACCEPTED).
const char* RecordFolderMessage(RecordFolderResult result);
