// The program's fixed messages: the string table and the one message function.
//
// Every start-up and file failure goes through ShowMessage. The program
// installs a sink that shows a modal message box; until one is installed
// (tools, tests) the text goes to stderr. Tests install a sink to see which
// message was shown.
//
// The fixed texts are marked with KAVRO_TEXT for the translation files. The
// program installs a translator that gives a text in the player's language;
// without one (tools, tests) every text is shown as it stands.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

// Marks a fixed text for the translation files: lupdate reads the mark
// (-tr-function-alias QT_TRANSLATE_NOOP+=KAVRO_TEXT), the code sees the text.
// context groups the texts as Qt's translation contexts do.
#define KAVRO_TEXT(context, text) text

// The context of every text given to ShowMessage.
constexpr const char* MESSAGE_CONTEXT = "Messages";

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

// Gives a marked text (UTF-8) of context in the player's language; it
// returns the text itself when it has no translation.
using MessageTranslator = std::function<std::string(const char* context, const char* text)>;
// Installs the translator; an empty function shows every text as it stands.
void SetMessageTranslator(MessageTranslator translator);
// A marked text in the player's language: the text itself without a
// translator or without a translation.
std::string TranslatedText(const char* context, const char* text);
// The same with its places filled: %1 is the first of args, %2 the second,
// up to %9 (the order of the places may differ between languages). "%%" is
// one '%'; a place without an argument stays as it is.
std::string TranslatedText(const char* context, const char* text, std::initializer_list<std::string> args);

// Shows a fixed message (modal in the program), translated in context
// MESSAGE_CONTEXT. Returns when it is dismissed.
void ShowMessage(const char* text);
// Shows string-table message id.
void ShowStringMessage(int id);

// The same with detail on the lines after the fixed text: the file the
// message is about and, for course data, the round ("round 3"). The fixed
// text is translated, the detail is not. An empty detail shows the fixed
// text alone.
void ShowMessage(const char* text, const std::string& detail);
void ShowStringMessage(int id, const std::string& detail);
// The fixed text, translated, followed by detail on its next line, as the
// two above show it.
std::string MessageWithDetail(const char* text, const std::string& detail);
