// The versions of the libraries in use: the SoundFont's INFO list read
// within its buffer whatever sizes it gives, and the lines --version and
// the about dialog show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "Fixture.h"
#include "platform/Dialogs.h"
#include "platform/LibraryVersions.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
Bytes Chunk(const std::string& id, const Bytes& body) {
    Bytes b;
    PutText(b, id);
    Put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
    return b;
}
Bytes TextBody(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A SoundFont's start: RIFF sfbk with a LIST INFO of the given chunks (its
// size given by listSize when not 0), and the sample data list after it.
Bytes SoundFont(const std::vector<Bytes>& chunks, uint32_t listSize = 0) {
    Bytes info;
    for (const Bytes& c : chunks) info.insert(info.end(), c.begin(), c.end());
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, 0);
    PutText(b, "sfbk");
    PutText(b, "LIST");
    Put32(b, listSize ? listSize : uint32_t(info.size() + 4));
    PutText(b, "INFO");
    b.insert(b.end(), info.begin(), info.end());
    Bytes sdta = Chunk("LIST", TextBody("sdtaINAMfake"));
    b.insert(b.end(), sdta.begin(), sdta.end());
    return b;
}
const Bytes IFIL_2_4 = {2, 0, 4, 0};

SoundFontInfo Read(const Bytes& b) { return ReadSoundFontInfo(b.data(), b.size()); }

TEST(SoundFontInfo, NameAndVersionFromTheInfoList) {
    struct Case {
        const char* what;
        Bytes file;
        std::string name, version;
    };
    const std::vector<Case> cases = {
        {"both", SoundFont({Chunk("ifil", IFIL_2_4), Chunk("INAM", TextBody(std::string("Test Font\0", 10)))}),
         "Test Font", "2.4"},
        {"an odd-length name is padded", SoundFont({Chunk("INAM", TextBody("Odd")), Chunk("ifil", IFIL_2_4)}), "Odd", "2.4"},
        {"a name without its terminating zero", SoundFont({Chunk("INAM", TextBody("NoZero"))}), "NoZero", ""},
        {"other chunks are passed over", SoundFont({Chunk("isng", TextBody("EMU8000")), Chunk("INAM", TextBody("X"))}), "X", ""},
        {"a short ifil", SoundFont({Chunk("ifil", {2, 0}), Chunk("INAM", TextBody("Y"))}), "Y", ""},
        // The list says it ends before the name: the sample list's fake name is not read.
        {"the list ends where it says", SoundFont({Chunk("ifil", IFIL_2_4), Chunk("INAM", TextBody("Late"))}, 4 + 12),
         "", "2.4"},
        {"a list longer than the file ends with the file", SoundFont({Chunk("INAM", TextBody("Z"))}, 0xFFFFFFF0u), "Z", ""},
        {"a chunk longer than the list stops the walk",
         [] {
             Bytes b = SoundFont({Chunk("INAM", TextBody("Big"))});
             b[28] = 0xFF, b[29] = 0xFF, b[30] = 0xFF, b[31] = 0xFF;
             return b;
         }(),
         "", ""},
        {"not a SoundFont", TextBody("RIFF\4\0\0\0WAVEfmt "), "", ""},
        {"empty", Bytes{}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundFontInfo info = Read(c.file);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.version, c.version);
    }
}

// Every shorter piece of a file is read within itself (each piece is a
// buffer of its own size, so a read past it shows under the sanitizers):
// what it gives is what the piece holds in full, or nothing.
TEST(SoundFontInfo, EveryTruncationStaysInsideItsBuffer) {
    const Bytes whole = SoundFont({Chunk("ifil", IFIL_2_4), Chunk("INAM", TextBody(std::string("Test Font\0", 10)))});
    for (size_t n = 0; n <= whole.size(); ++n) {
        const Bytes piece(whole.begin(), whole.begin() + long(n));
        const SoundFontInfo info = Read(piece);
        EXPECT_TRUE(info.version.empty() || info.version == "2.4") << n;
        EXPECT_TRUE(info.name.empty() || info.name == "Test Font") << n;
        if (n < 24 + 12) {
            EXPECT_EQ(info.version, "") << n;  // the ifil chunk ends at 36
        }
    }
}

// --version and the about dialog: Qt, SDL and FluidSynth with their
// versions, and the SoundFont by its name, format version and file.
TEST(LibraryVersions, LinesNameEveryLibraryAndTheSoundFontInUse) {
    const std::string dir = MakeTempDir(), font = dir + "/test.sf2";
    const Bytes file = SoundFont({Chunk("ifil", IFIL_2_4), Chunk("INAM", TextBody(std::string("Test Font\0", 10)))});
    ASSERT_TRUE(WriteFile(font, std::string(file.begin(), file.end())));
    const char* saved = std::getenv("SEKVO_SOUNDFONT");
    const std::string before = saved ? saved : "";
    setenv("SEKVO_SOUNDFONT", font.c_str(), 1);
    const std::string lines = LibraryVersionLines();
    const std::string version = "[0-9]+\\.[0-9]+\\.[0-9]+";
    const std::regex expected("Qt " + version + "\nSDL " + version + "\nFluidSynth " + version +
                              "\nSoundFont Test Font 2\\.4 \\(" + font + "\\)\n");
    EXPECT_TRUE(std::regex_match(lines, expected)) << lines;
    {
        int argc = 1;
        char arg0[] = "about";
        char* argv[] = {arg0, nullptr};
        QApplication app(argc, argv);
        AboutDialog about(nullptr);
        QLabel* label = about.findChild<QLabel*>("libraryVersions");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString() + "\n", lines);
    }
    setenv("SEKVO_SOUNDFONT", (dir + "/missing.sf2").c_str(), 1);
    const std::string missing = LibraryVersionLines();
    EXPECT_NE(missing.find("\nSoundFont " + dir + "/missing.sf2 (cannot be read)\n"), std::string::npos) << missing;
    if (saved) {
        setenv("SEKVO_SOUNDFONT", before.c_str(), 1);
    } else {
        unsetenv("SEKVO_SOUNDFONT");
    }
}

}  // namespace
