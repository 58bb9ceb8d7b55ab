// The input tables of the main menu and SETTING, SETTING's copy of SettingsWord,
// and the record folder's OK checks.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Fixture.h"
#include "base/Settings.h"
#include "base/RecordFolder.h"
#include "screens/MainMenu.h"
#include "screens/Setting.h"

namespace {

TEST(MainMenuInput, OnlyExactBytesAct) {
    struct Case {
        int cursor;
        InputBits bits;
        int cursorAfter;
        MainMenuAction action;
    } cases[] = {
        {0, INPUT_UP, 3, MAIN_MENU_NONE},  // wraps to QUIT
        {3, INPUT_DOWN, 0, MAIN_MENU_NONE},
        {1, INPUT_DOWN, 2, MAIN_MENU_NONE},
        {0, INPUT_ENTER, 0, MAIN_MENU_TIME_ATTACK},
        {1, INPUT_BUTTON2, 1, MAIN_MENU_FREE_RUN},
        {2, INPUT_ENTER, 2, MAIN_MENU_SETTING},
        {3, INPUT_BUTTON2, 3, MAIN_MENU_QUIT},
        {0, INPUT_BUTTON1, 0, MAIN_MENU_NONE},             // button 1 selects nothing
        {0, INPUT_DOWN | INPUT_BUTTON2, 0, MAIN_MENU_NONE},  // 0x12: two keys at once
        {3, INPUT_ENTER | INPUT_BUTTON2, 3, MAIN_MENU_NONE},
        {2, INPUT_LEFT, 2, MAIN_MENU_NONE},
    };
    for (const Case& c : cases) {
        int cursor = c.cursor;
        EXPECT_EQ(MainMenuInput(c.bits, cursor), c.action) << int(c.bits) << " at " << c.cursor;
        EXPECT_EQ(cursor, c.cursorAfter) << int(c.bits) << " at " << c.cursor;
    }
}

TEST(SettingInput, RowsOptionsAndSelection) {
    SettingState s = OpenSettingState(0x40);  // GM, NORMAL, NORMAL, SEMI-DR
    EXPECT_EQ(s.selected[0], TUNE_SEMI_DR);
    // MUSIC OPTION: GM -> GS -> XG -> NONE -> GM, written into the copy only.
    s.cursor = 1;
    const int musicAfterRight[] = {MUSIC_GS, MUSIC_XG, MUSIC_NONE, MUSIC_GM};
    for (int expected : musicAfterRight) {
        SettingInput(s, INPUT_RIGHT);
        EXPECT_EQ(s.selected[1], expected);
        EXPECT_EQ(ModeField(s.copy, MODE_MUSIC_SHIFT, 3), expected);
    }
    SettingInput(s, INPUT_LEFT);
    EXPECT_EQ(s.selected[1], MUSIC_NONE);
    // GRAPHIC CFG has two options; CAR TUNE wraps left from DRIFT to SPEED.
    s.cursor = 3;
    SettingInput(s, INPUT_RIGHT);
    SettingInput(s, INPUT_RIGHT);
    EXPECT_EQ(ModeField(s.copy, MODE_GRAPHIC_SHIFT, 3), GRAPHIC_NORMAL);
    s.cursor = 0;
    SettingInput(s, INPUT_LEFT);
    SettingInput(s, INPUT_LEFT);
    EXPECT_EQ(ModeField(s.copy, MODE_TUNE_SHIFT, 3), TUNE_SPEED);
    // Two keys at once and button 1 change nothing.
    SettingState before = s;
    SettingInput(s, INPUT_RIGHT | INPUT_DOWN);
    SettingInput(s, INPUT_BUTTON1);
    EXPECT_EQ(s.copy, before.copy);
    EXPECT_EQ(s.cursor, before.cursor);
    // Cursor wraps over five rows; the MAIN MENU row has no options.
    SettingInput(s, INPUT_UP);
    EXPECT_EQ(s.cursor, SETTING_MAIN_MENU_ROW);
    SettingInput(s, INPUT_RIGHT);
    EXPECT_EQ(s.copy, before.copy);
    EXPECT_FALSE(s.exit);
    EXPECT_EQ(SettingInput(s, INPUT_ENTER), SETTING_INPUT_NONE);
    EXPECT_TRUE(s.exit);
    SettingInput(s, INPUT_DOWN);
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(SettingInput(s, INPUT_BUTTON2), SETTING_INPUT_CAR_TUNE_SELECT);
}

TEST(SettingFollow, MenuChangesShowAtOnceAndOwnEditsStay) {
    SettingsWord = 0x30040;
    SettingState s = OpenSettingState(SettingsWord.load());
    s.cursor = 1;
    SettingInput(s, INPUT_RIGHT);  // GS in the copy
    s.cursor = 0;
    SettingInput(s, INPUT_RIGHT);  // SPEED in the copy
    // Reverse2 chosen from the menu bar while the screen is open.
    SetModeField(MODE_KEYS_SHIFT, 3, KEYS_REV2);
    FollowMode(s, SettingsWord.load());
    EXPECT_EQ(s.selected[2], KEYS_REV2);
    EXPECT_EQ(s.selected[1], MUSIC_GS);
    EXPECT_EQ(ModeField(s.copy, MODE_KEYS_SHIFT, 3), KEYS_REV2);
    EXPECT_EQ(ModeField(s.copy, MODE_MUSIC_SHIFT, 3), MUSIC_GS);
    EXPECT_EQ(ModeField(s.copy, MODE_TUNE_SHIFT, 3), TUNE_SPEED);
    // A change after the last frame is kept when the screen is left.
    SetModeField(MODE_KEYS_SHIFT, 3, KEYS_REV1);
    ApplySettingState(s);
    EXPECT_EQ(SettingsWord.load(), 0x30000u | (TUNE_SPEED << 6) | (KEYS_REV1 << 2) | MUSIC_GS);
    SettingsWord = MODE_DEFAULT;
}

class RecordFolderCheck : public ::testing::Test {
protected:
    void SetUp() override { base = MakeTempDir(); }
    std::string base;
};

TEST_F(RecordFolderCheck, OkAcceptsCreatesOrRefuses) {
    std::string path;
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_EMPTY);

    path = base + "/";  // one trailing '/' goes
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_ACCEPTED);
    EXPECT_EQ(path, base);

    path = base + "/new";  // created, one level
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_ACCEPTED);
    EXPECT_TRUE(IsWritableDirectory(base + "/new"));

    ASSERT_TRUE(WriteFile(base + "/file", "x"));
    path = base + "/file";
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_UNUSABLE);
    path = base + "/file/below";  // a file on the way cannot hold a folder
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_UNUSABLE);

    // Longer than recordDir holds: refused, and nothing is made.
    path = base + "/" + std::string(255, 'a');
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_UNUSABLE);
    EXPECT_FALSE(FileExists(path));

    EXPECT_STREQ(RecordFolderMessage(RECORD_FOLDER_EMPTY), "正しいﾌｫﾙﾀﾞを指定して下さい");
    EXPECT_STREQ(RecordFolderMessage(RECORD_FOLDER_UNUSABLE),
                 "指定したﾌｫﾙﾀﾞには保存できません。\n書き込み可能なﾌｫﾙﾀﾞを指定して下さい。");
}

TEST_F(RecordFolderCheck, MissingParentsAreMadeAsMkdirPWithPrivateModes) {
    // A fresh account has no ~/.local/share yet: every missing level is
    // made, each new one 0700; what existed keeps its mode.
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    const mode_t saved = umask(0);
    std::string path = base + "/.local/share/KavroW/";
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_ACCEPTED);
    umask(saved);
    EXPECT_EQ(path, base + "/.local/share/KavroW");
    for (const char* level : {"/.local", "/.local/share", "/.local/share/KavroW"}) {
        struct stat info;
        ASSERT_EQ(stat((base + level).c_str(), &info), 0) << level;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << level;
    }
    struct stat top;
    ASSERT_EQ(stat(base.c_str(), &top), 0);
    EXPECT_EQ(top.st_mode & 07777, 0755u);
    // A second OK on the same text takes the folder as it is.
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_ACCEPTED);
}

TEST_F(RecordFolderCheck, ReadOnlyFolderIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any folder";
    std::string ro = base + "/ro";
    ASSERT_EQ(mkdir(ro.c_str(), 0555), 0);
    std::string path = ro;
    EXPECT_EQ(CheckRecordFolder(path), RECORD_FOLDER_UNUSABLE);
}

TEST(RecordFolderDefault, FollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    std::string keep = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(DefaultRecordFolder(), "/srv/data/KavroW");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", getenv("HOME") ? getenv("HOME") : "/home/x", 1);
    EXPECT_EQ(DefaultRecordFolder(), std::string(getenv("HOME")) + "/.local/share/KavroW");
    // Without HOME (or with an empty one) the account's home folder from the
    // password database, never the filesystem root.
    const std::string home = getenv("HOME");
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    for (bool empty : {false, true}) {
        if (empty) {
            setenv("HOME", "", 1);
        } else {
            unsetenv("HOME");
        }
        EXPECT_EQ(DefaultRecordFolder(), std::string(entry->pw_dir) + "/.local/share/KavroW") << empty;
    }
    setenv("HOME", home.c_str(), 1);
    if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

}  // namespace
