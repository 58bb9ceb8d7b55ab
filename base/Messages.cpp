#include "base/Messages.h"

#include <cstdio>
#include <mutex>

namespace {

struct StringEntry {
    int id;
    const char* text;
};

const StringEntry stringTable[] = {
    {IDS_CDDALIST_FILE, "cddalist.def"},
    {IDS_CD_MARKER_FILE, "kvrw_cd.def"},
    {IDS_COURSE_LOAD_FAILED, "コースデータの読み込みに失敗しました。"},
    {IDS_COURSE_DATA_BAD, "コースデータが異常です。"},
    {IDS_COURSE_DEF_BAD, "コースデータの定義ファイルが異常です。"},
    {IDS_RECORD_TEMPLATE_MISSING, "以下のファイルが見つかりません。\n'normal.da_'\n"},
    {IDS_RECORD_CREATE_FAILED, "記録ファイルが作成できませんでした。"},
    {IDS_RECORD_READ_FAILED, "記録ファイルが読み込めませんでした。"},
    {IDS_PREFIX_TOO_LONG, "コースデータのプレフィックス名が長すぎます。"},
    {IDS_MASK_MISSING, "以下のファイルが見つかりません。\n'kavro.msk'\n"},
    {IDS_MASK_BAD, "以下のファイルが異常です。\n'kavro.msk'\n"},
    {IDS_ADD_COURSES_FAILED, "コースの追加に失敗しました。"},
};

std::mutex sinkLock;
MessageSink currentSink;

void Deliver(int id, const char* text) {
    MessageSink sink;
    {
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

void ShowMessage(const char* text) { Deliver(0, text ? text : ""); }

void ShowStringMessage(int id) {
    const char* text = LoadStringResource(id);
    Deliver(id, text ? text : "");
}

std::string MessageWithDetail(const char* text, const std::string& detail) {
    std::string message = text ? text : "";
    if (detail.empty()) return message;
    if (!message.empty() && message.back() != '\n') message += '\n';
    return message + detail;
}

void ShowMessage(const char* text, const std::string& detail) { Deliver(0, MessageWithDetail(text, detail).c_str()); }

void ShowStringMessage(int id, const std::string& detail) {
    Deliver(id, MessageWithDetail(LoadStringResource(id), detail).c_str());
}
