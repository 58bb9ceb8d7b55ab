// The program's fixed messages: the string table and the one message function.
//
// Every start-up and file failure goes through ShowMessage. The program
// installs a sink that shows a modal message box; until one is installed
// (tools, tests) the text goes to stderr. Tests install a sink to see which
// message was shown.
#pragma once

#include <functional>
#include <string>

// String table ids.
constexpr int IDS_CDDALIST_FILE = 10000;  // "cddalist.def"
constexpr int IDS_CD_MARKER_FILE = 10001;  // "kvrw_cd.def"
constexpr int IDS_COURSE_LOAD_FAILED = 16000;
constexpr int IDS_COURSE_DATA_BAD = 16001;
constexpr int IDS_COURSE_DEF_BAD = 16002;
constexpr int IDS_RECORD_TEMPLATE_MISSING = 16003;
constexpr int IDS_RECORD_CREATE_FAILED = 16004;
constexpr int IDS_RECORD_READ_FAILED = 16005;
constexpr int IDS_PREFIX_TOO_LONG = 16006;
constexpr int IDS_MASK_MISSING = 16007;
constexpr int IDS_MASK_BAD = 16008;
constexpr int IDS_ADD_COURSES_FAILED = 16010;

// The text of a string-table entry (UTF-8), or nullptr for an unknown id.
const char* LoadStringResource(int id);

// id is the string-table id of the text, or 0 for a message given as text.
using MessageSink = std::function<void(int id, const char* text)>;

// Installs the message sink; an empty function restores stderr.
void SetMessageSink(MessageSink sink);

// Shows a fixed message (modal in the program). Returns when it is dismissed.
void ShowMessage(const char* text);
// Shows string-table message id.
void ShowStringMessage(int id);

// The same with detail on the lines after the fixed text: the file the
// message is about and, for course data, the round ("round 3"). An empty
// detail shows the fixed text alone.
void ShowMessage(const char* text, const std::string& detail);
void ShowStringMessage(int id, const std::string& detail);
// The fixed text followed by detail on its next line, as the two above show it.
std::string MessageWithDetail(const char* text, const std::string& detail);
