// The texts in the player's language: the translation files hold every text
// the sources mark, finished, and the locale picks the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/Messages.h"
#include "base/WindowHost.h"
#include "platform/ControlsDialog.h"
#include "platform/Dialogs.h"
#include "platform/Language.h"
#include "platform/MainWindow.h"

namespace {

const QString FOLDER = QStringLiteral(KAVRO_BINARY_DIR "/translations");

struct Text {
    QString translation;
    bool finished = false;
};
// (context, source) -> translation.
using Catalogue = std::map<std::pair<QString, QString>, Text>;

Catalogue ReadCatalogue(const QString& path) {
    Catalogue out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&file);
    QString context, source;
    Text text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message")) out[{context, source}] = text;
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            source.clear();
            text = Text{};
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            text.finished = type.isEmpty();
            text.translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

// The places of a text ("%1", "%2"...), sorted, and its mnemonic marks.
QStringList Places(const QString& text) {
    QStringList places;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text))
        places << m.captured();
    places.sort();
    return places;
}
int Mnemonics(const QString& text) { return int(text.count(QRegularExpression(QStringLiteral("&[^&]")))); }
bool Ascii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x7F) return false;
    return true;
}

int argc = 1;
char arg0[] = "language";
char* argv[] = {arg0, nullptr};

class Language : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<QApplication>(argc, argv);
        SetMessageSink([this](int, const char* text) { messages.push_back(text); });
    }
    void TearDown() override {
        RemoveTranslations();
        SetMessageSink(nullptr);
        app.reset();
    }
    std::unique_ptr<QApplication> app;
    std::vector<std::string> messages;
};

}  // namespace

// What lupdate finds in the sources now is what both files hold, each text
// finished, with the places and the menu mnemonic of its source. A text in
// the file of its own language (Japanese source in kavro_ja, English in
// kavro_en) reads exactly as written, and the English file has no Japanese.
TEST(TranslationFiles, EveryMarkedTextIsFinishedInBothLanguages) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
    QStringList args = QString::fromUtf8(KAVRO_LUPDATE_ARGS).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    args << QStringLiteral("-ts") << fresh;
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(KAVRO_SOURCE_DIR));
    lupdate.start(QStringLiteral(KAVRO_LUPDATE), args);
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const Catalogue marked = ReadCatalogue(fresh);
    // The messages, the record-folder dialog, the menus and the editor at least.
    for (const char* context :
         {"Messages", "RecordFolder", "MainWindow", "AboutDialog", "ControlsDialog", "EditorWindow", "Validation"}) {
        EXPECT_TRUE(std::any_of(marked.begin(), marked.end(), [&](const auto& m) { return m.first.first == context; }))
            << context;
    }

    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        const Catalogue file = ReadCatalogue(QStringLiteral(KAVRO_SOURCE_DIR "/translations/kavro_%1.ts").arg(language));
        for (const auto& [key, ignored] : marked) {
            const std::string where = key.first.toStdString() + " / " + key.second.toStdString();
            auto found = file.find(key);
            if (found == file.end()) {
                ADD_FAILURE() << "missing: " << where
                              << " (cmake --build build --target update_translations, then translate it in translations/kavro_"
                              << language << ".ts)";
                continue;
            }
            const Text& t = found->second;
            EXPECT_TRUE(t.finished && !t.translation.isEmpty()) << "unfinished: " << where;
            EXPECT_EQ(Places(t.translation), Places(key.second)) << where;
            EXPECT_EQ(Mnemonics(t.translation), Mnemonics(key.second)) << where;
            EXPECT_EQ(t.translation.endsWith(QLatin1Char('\n')), key.second.endsWith(QLatin1Char('\n'))) << where;
            const bool japaneseSource = !Ascii(key.second);
            if (japaneseSource == (QLatin1String(language) == QLatin1String("ja"))) {
                EXPECT_EQ(t.translation, key.second) << "not as written: " << where;
            }
            if (QLatin1String(language) == QLatin1String("en")) {
                EXPECT_TRUE(Ascii(t.translation)) << "not English: " << where;
            }
        }
        for (const auto& [key, ignored] : file) {
            EXPECT_TRUE(marked.count(key)) << "no longer in the sources: " << key.first.toStdString() << " / "
                                           << key.second.toStdString();
        }
    }
}

// The locale picks the file: Japanese for Japanese, English for English and
// for a language without a file of its own. The menus and the messages follow;
// a message's detail (the file, the round) stays as it is.
TEST_F(Language, LocalePicksTheTexts) {
    struct Case {
        QLocale locale;
        const char* language;
        QStringList menus;
        const char* keyConfig;
        std::string message;
        const char* recordFolderTitle;
    } cases[] = {
        {QLocale(QLocale::Japanese, QLocale::Japan), "ja", {"ゲーム(&G)", "オプション(&O)", "ヘルプ(&H)"}, "キー設定",
         "コースデータの読み込みに失敗しました。\nBSCRS.KVR\nround 3", "記録ﾃﾞｰﾀの保存ﾌｫﾙﾀﾞ"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en", {"&Game", "&Option", "&Help"}, "Key Config",
         "The course data could not be loaded.\nBSCRS.KVR\nround 3", "Record Data Folder"},
        {QLocale(QLocale::German, QLocale::Germany), "en", {"&Game", "&Option", "&Help"}, "Key Config",
         "The course data could not be loaded.\nBSCRS.KVR\nround 3", "Record Data Folder"},
        {QLocale::c(), "en", {"&Game", "&Option", "&Help"}, "Key Config",
         "The course data could not be loaded.\nBSCRS.KVR\nround 3", "Record Data Folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(InstallTranslations(c.locale, FOLDER), QLatin1String(c.language));
        MainWindow window(true);
        QStringList menus;
        for (QAction* a : window.menuBar()->actions()) menus << a->text();
        EXPECT_EQ(menus, c.menus);
        QStringList keys;
        for (QAction* a : window.findChildren<QAction*>())
            if (a->menu()) keys << a->text();
        EXPECT_TRUE(keys.contains(QString::fromUtf8(c.keyConfig))) << keys.join(',').toStdString();

        messages.clear();
        ShowStringMessage(IDS_COURSE_LOAD_FAILED, "BSCRS.KVR\nround 3");
        EXPECT_EQ(messages, std::vector<std::string>{c.message});

        RecordFolderDialog dialog(nullptr, "/tmp");
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.recordFolderTitle));
    }
}

// In Japanese every game text is the program's own: the messages, the
// record-folder dialog and the about box read exactly as written.
TEST_F(Language, JapaneseKeepsTheGamesOwnTexts) {
    ASSERT_EQ(InstallTranslations(QLocale(QLocale::Japanese), FOLDER), QLatin1String("ja"));
    for (int id : {IDS_COURSE_LOAD_FAILED, IDS_COURSE_DATA_BAD, IDS_COURSE_DEF_BAD, IDS_RECORD_TEMPLATE_MISSING,
                   IDS_RECORD_CREATE_FAILED, IDS_RECORD_READ_FAILED, IDS_PREFIX_TOO_LONG, IDS_MASK_MISSING, IDS_MASK_BAD,
                   IDS_ADD_COURSES_FAILED}) {
        ShowStringMessage(id);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), LoadStringResource(id)) << id;
    }
    RecordFolderDialog dialog(nullptr, "/tmp");
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("記録ﾃﾞｰﾀを保存するﾌｫﾙﾀﾞ：")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("※このﾌｫﾙﾀﾞにはﾀｲﾑ・ﾘﾌﾟﾚｲﾃﾞｰﾀが保存されます。")));
    QStringList buttons;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("保存しない")));
    AboutDialog about(nullptr);
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報 KAVRO"));
}

// The player's options follow the locale: the Option menu's entries and the
// controls dialog, down to the actions' names (marked outside Qt), the presets
// and a pad control's name with its number.
TEST_F(Language, PlayerOptionsFollowTheLocale) {
    struct Case {
        QLocale locale;
        const char* windowSize;
        const char* firstSize;  // 640 x 480 at 1x
        QStringList items;      // Controls, Hints, Quick Retry
        const char* title;
        const char* throttle;
        const char* firstPreset;
        const char* padButton;  // button 0, NORMAL's button 1 on the pad
    } cases[] = {
        {QLocale(QLocale::Japanese, QLocale::Japan), "ウィンドウサイズ(&S)", "1倍  (640 x 480)",
         {"操作設定(&C)...", "ヒント(&H)", "クイックリトライ(&Q)"}, "操作設定", "アクセル", "ノーマル", "ボタン 0"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Window &Size", "1x  (640 x 480)",
         {"&Controls...", "&Hints", "&Quick Retry"}, "Controls", "Throttle", "NORMAL", "Button 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        InstallTranslations(c.locale, FOLDER);
        MainWindow window(true);
        QStringList texts;
        for (QAction* a : window.findChildren<QAction*>()) texts << a->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.windowSize))) << texts.join(',').toStdString();
        ASSERT_NE(window.WindowSizeAction(1), nullptr);
        EXPECT_EQ(window.WindowSizeAction(1)->text(), QString::fromUtf8(c.firstSize));
        for (const QString& item : c.items) EXPECT_TRUE(texts.contains(item)) << item.toStdString();

        ControlsDialog dialog(nullptr, PresetControls(0));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        QStringList labels;
        for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.throttle))) << labels.join(',').toStdString();
        EXPECT_EQ(dialog.PresetButton(0)->text(), QString::fromUtf8(c.firstPreset));
        EXPECT_EQ(dialog.Cell(ACTION_BUTTON1, CONTROL_SLOTS)->text(), QString::fromUtf8(c.padButton));
    }
}

// A folder without the files, and removing the translation, leave every text
// as written.
TEST_F(Language, WithoutFilesTextsStayAsWritten) {
    QTemporaryDir empty;
    EXPECT_EQ(InstallTranslations(QLocale(QLocale::English), empty.path()), QString());
    EXPECT_EQ(InstallTranslations(QLocale(QLocale::English), QString()), QString());
    ShowStringMessage(IDS_COURSE_DATA_BAD);
    ASSERT_EQ(InstallTranslations(QLocale(QLocale::English), FOLDER), QLatin1String("en"));
    RemoveTranslations();
    ShowStringMessage(IDS_COURSE_DATA_BAD);
    EXPECT_EQ(messages, (std::vector<std::string>(2, "コースデータが異常です。")));
    MainWindow window(true);
    EXPECT_EQ(window.Action(ID_QUIT_GAME)->text(), QLatin1String("&Quit Game"));
}

// A language added by hand with only part of its texts: the locale picks it,
// and what it lacks is English, never the Japanese of the source.
TEST_F(Language, APartialLanguageFallsBackToEnglish) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ts(dir.filePath(QStringLiteral("kavro_de.ts")));
    ASSERT_TRUE(ts.open(QIODevice::WriteOnly));
    ts.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\">\n"
             "<context><name>MainWindow</name><message><source>&amp;Game</source>"
             "<translation>&amp;Spiel</translation></message></context>\n</TS>\n");
    ts.close();
    QProcess lrelease;
    lrelease.start(QStringLiteral(KAVRO_LRELEASE), {QStringLiteral("-silent"), ts.fileName()});
    ASSERT_TRUE(lrelease.waitForFinished(60000));
    ASSERT_EQ(lrelease.exitCode(), 0) << lrelease.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::copy(FOLDER + QStringLiteral("/kavro_en.qm"), dir.filePath(QStringLiteral("kavro_en.qm"))));

    EXPECT_EQ(InstallTranslations(QLocale(QLocale::German, QLocale::Switzerland), dir.path()), QLatin1String("de"));
    MainWindow window(true);
    QStringList menus;
    for (QAction* a : window.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Spiel", "&Option", "&Help"}));
    ShowStringMessage(IDS_COURSE_DATA_BAD);
    EXPECT_EQ(messages, std::vector<std::string>{"The course data is damaged."});
}
