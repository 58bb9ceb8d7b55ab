/*
 * Turns a fixed text or a string-table id into a message in the player's language and delivers it
 * to the installed sink, or to stderr without one. Translation comes first and any detail is
 * appended after it, so the sink receives finished text. The sink and the translator are shared
 * state, each behind its own lock.
 */
#include "base/Messages.h"

#include <cstdio>
#include <mutex>

namespace {

struct StringEntry {
    int id;
    const char* text;
};

// Texts stand here untranslated; the lookup returns them as they are and translation happens when
// a message is shown. The two file names carry no mark because they are used as names, not shown
// as text.
const StringEntry stringTable[] = {
    {IDS_CDDALIST_FILE, "cddalist.def"},
    {IDS_CD_MARKER_FILE, "kvrw_cd.def"},
    {IDS_COURSE_LOAD_FAILED, KAVRO_TEXT("Messages", "コースデータの読み込みに失敗しました。")},
    {IDS_COURSE_DATA_BAD, KAVRO_TEXT("Messages", "コースデータが異常です。")},
    {IDS_COURSE_DEF_BAD, KAVRO_TEXT("Messages", "コースデータの定義ファイルが異常です。")},
    {IDS_RECORD_TEMPLATE_MISSING, KAVRO_TEXT("Messages", "以下のファイルが見つかりません。\n'normal.da_'\n")},
    {IDS_RECORD_CREATE_FAILED, KAVRO_TEXT("Messages", "記録ファイルが作成できませんでした。")},
    {IDS_RECORD_READ_FAILED, KAVRO_TEXT("Messages", "記録ファイルが読み込めませんでした。")},
    {IDS_PREFIX_TOO_LONG, KAVRO_TEXT("Messages", "コースデータのプレフィックス名が長すぎます。")},
    {IDS_MASK_MISSING, KAVRO_TEXT("Messages", "以下のファイルが見つかりません。\n'kavro.msk'\n")},
    {IDS_MASK_BAD, KAVRO_TEXT("Messages", "以下のファイルが異常です。\n'kavro.msk'\n")},
    {IDS_ADD_COURSES_FAILED, KAVRO_TEXT("Messages", "コースの追加に失敗しました。")},
};

std::mutex sinkLock;
MessageSink currentSink;
std::mutex translatorLock;
MessageTranslator currentTranslator;

void Deliver(int id, const char* text) {
    MessageSink sink;
    {
        // Only the copy is made under the lock. A modal sink may run for a long time, and calling
        // it with the lock held would block SetMessageSink, or deadlock if the sink itself called
        // it.
        std::lock_guard<std::mutex> guard(sinkLock);
        sink = currentSink;
    }
    if (sink) {
        sink(id, text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
}

}  // namespace

const char* LoadStringResource(int id) {
    for (const StringEntry& e : stringTable) {
        if (e.id == id) return e.text;
    }
    return nullptr;
}

void SetMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> guard(sinkLock);
    currentSink = std::move(sink);
}

void SetMessageTranslator(MessageTranslator translator) {
    std::lock_guard<std::mutex> guard(translatorLock);
    currentTranslator = std::move(translator);
}

std::string TranslatedText(const char* context, const char* text) {
    // Also catches the nullptr that LoadStringResource gives for an unknown id, so such a message
    // is delivered empty.
    if (!text || !text[0]) return "";
    MessageTranslator translator;
    {
        // Copied out for the same reason as the sink: the translator runs unlocked.
        std::lock_guard<std::mutex> guard(translatorLock);
        translator = currentTranslator;
    }
    return translator ? translator(context ? context : "", text) : std::string(text);
}

std::string TranslatedText(const char* context, const char* text, std::initializer_list<std::string> args) {
    // Translated before the places are filled, so the arguments go in untranslated and a
    // translation may reorder them.
    const std::string pattern = TranslatedText(context, text);
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The '\0' past the end matches neither case below, so a lone '%' at the end is copied as
        // it is.
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next == '%') {
            // Both signs are consumed here, so "%%1" gives "%1" and not the first argument.
            out += '%';
            ++i;
        } else if (pattern[i] == '%' && next >= '1' && next <= '9' && size_t(next - '1') < args.size()) {
            // The argument goes straight to out and is not scanned again: a '%' inside a file name
            // stays literal.
            out += *(args.begin() + (next - '1'));
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void ShowMessage(const char* text) { Deliver(0, TranslatedText(MESSAGE_CONTEXT, text).c_str()); }

void ShowStringMessage(int id) { Deliver(id, TranslatedText(MESSAGE_CONTEXT, LoadStringResource(id)).c_str()); }

std::string MessageWithDetail(const char* text, const std::string& detail) {
    std::string message = TranslatedText(MESSAGE_CONTEXT, text);
    if (detail.empty()) return message;
    // Some table texts already end in a line break; adding another would leave a blank line before
    // the detail.
    if (!message.empty() && message.back() != '\n') message += '\n';
    return message + detail;
}

void ShowMessage(const char* text, const std::string& detail) { Deliver(0, MessageWithDetail(text, detail).c_str()); }

void ShowStringMessage(int id, const std::string& detail) {
    Deliver(id, MessageWithDetail(LoadStringResource(id), detail).c_str());
}
