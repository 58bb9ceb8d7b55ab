/*
 * Finds, checks and creates the folder that records are saved in. CheckRecordFolder tidies a path,
 * accepts a writable directory at once and otherwise tries to create it through MakeFolders;
 * RecordFolderMessage turns its result into the text to show. DefaultRecordFolder proposes a place
 * from the environment, and TemporaryRecordFolder makes a fresh one for when no folder was chosen.
 */
#include "base/RecordFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/Messages.h"

// The dialog's texts are translated by the dialog (context "RecordFolder");
// the two refusals are messages.
const char* const RECORD_FOLDER_TITLE = KAVRO_TEXT("RecordFolder", "記録ﾃﾞｰﾀの保存ﾌｫﾙﾀﾞ");
const char* const RECORD_FOLDER_LABEL = KAVRO_TEXT("RecordFolder", "記録ﾃﾞｰﾀを保存するﾌｫﾙﾀﾞ：");
const char* const RECORD_FOLDER_NOTE = KAVRO_TEXT("RecordFolder", "※このﾌｫﾙﾀﾞにはﾀｲﾑ・ﾘﾌﾟﾚｲﾃﾞｰﾀが保存されます。");
const char* const RECORD_FOLDER_CANCEL = KAVRO_TEXT("RecordFolder", "保存しない");
const char* const RECORD_FOLDER_BROWSE_TITLE =
    KAVRO_TEXT("RecordFolder", "ｹﾞｰﾑの記録ﾃﾞｰﾀを保存する既存のﾌｫﾙﾀﾞを選択して下さい。");
const char* const RECORD_FOLDER_EMPTY_MESSAGE = KAVRO_TEXT("Messages", "正しいﾌｫﾙﾀﾞを指定して下さい");
const char* const RECORD_FOLDER_UNUSABLE_MESSAGE =
    KAVRO_TEXT("Messages", "指定したﾌｫﾙﾀﾞには保存できません。\n書き込み可能なﾌｫﾙﾀﾞを指定して下さい。");

std::string DefaultRecordFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is ignored, since it would depend on the current directory.
    if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/KavroW";
    return HomeFolder() + "/.local/share/KavroW";
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return home;
    // No HOME (a service, a cleaned environment): the account's own entry.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return "";
}

bool IsWritableDirectory(const std::string& path) {
    if (path.empty()) return false;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // Creating a file in a directory needs both write and search permission.
    return access(path.c_str(), W_OK | X_OK) == 0;
}

size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a three-byte
        // kana adds 1.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

namespace {

// The first count characters of UTF-8 text.
std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls just before the first byte of the next character, so no character is
            // split.
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

}  // namespace

bool MakeFolders(const std::string& path) {
    if (path.empty()) return false;
    // Each missing folder on the way, from the top down, as mkdir -p.
    for (size_t at = 1;; ++at) {
        // Starting at 1 skips the root slash. "/a/b" gives the parts "/a" and then, with no slash
        // left, the whole "/a/b", after which the loop returns.
        at = path.find('/', at);
        const std::string part = path.substr(0, at);
        // A part ending in '/' comes from a doubled or trailing slash and names a folder already
        // handled. New folders are open to their owner only.
        if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0) {
            struct stat info;
            // An existing directory is fine, an existing file is not. errno is tested before stat
            // can change it. Folders made before a failure stay.
            if (errno != EEXIST || stat(part.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        }
        if (at == std::string::npos) return true;
    }
}

RecordFolderResult CheckRecordFolder(std::string& path) {
    // The caller's string itself is shortened and loses one trailing slash, even when the result
    // is a refusal.
    path = Utf8Prefix(path, RECORD_FOLDER_EDIT_CHARS);
    if (path.empty()) return RECORD_FOLDER_EMPTY;
    // "/" becomes empty here and is refused as unusable by the next test, not reported as empty.
    if (path.back() == '/') path.pop_back();
    // recordDir keeps at most 255 characters: refuse before anything is made.
    if (path.empty() || Utf8Length(path) > RECORD_DIR_CHARS) return RECORD_FOLDER_UNUSABLE;
    if (IsWritableDirectory(path)) return RECORD_FOLDER_ACCEPTED;
    // Checked again after creation, because MakeFolders also succeeds on an existing directory
    // that cannot be written.
    if (!MakeFolders(path) || !IsWritableDirectory(path)) return RECORD_FOLDER_UNUSABLE;
    return RECORD_FOLDER_ACCEPTED;
}

std::string TemporaryRecordFolder() {
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* base = std::getenv(var);
        if (!base || base[0] != '/') continue;
        std::string pattern = std::string(base) + "/kavro-records-XXXXXX";
        // mkdtemp creates the folder for its owner alone and writes the unique name over the X's,
        // so pattern then holds the real path. On failure the next place is tried.
        if (mkdtemp(pattern.data())) return pattern;
    }
    std::string pattern = "/tmp/kavro-records-XXXXXX";
    if (mkdtemp(pattern.data())) return pattern;
    // Empty means that no place worked.
    return "";
}

const char* RecordFolderMessage(RecordFolderResult result) {
    switch (result) {
    case RECORD_FOLDER_EMPTY: return RECORD_FOLDER_EMPTY_MESSAGE;
    case RECORD_FOLDER_UNUSABLE: return RECORD_FOLDER_UNUSABLE_MESSAGE;
    // An accepted folder has no message, so callers must expect nullptr.
    default: return nullptr;
    }
}
