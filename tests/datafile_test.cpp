// The font.dat check: the game's own font cut short and bent field by field,
// and the crafted files that used to get past the check into Allegro's loader.
// A refused file must name its reason; an accepted one is loaded by Allegro
// and every glyph drawn, so that the sanitizers watch the loader as well.

#include "gfx/hooks.h"
#include "tests/datafiles.h"
#include "tests/scratch.h"
#include "tests/utf8.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An RLE sprite whose rows are all skip counts: no end of a line.
Bytes endlessrle(int bits)
{
    return object("RLE ", be16(bits) + be16(8) + be16(8) + be32(16) + fill(64, 0xff));
}

// The font of the build, as the game reads it.
Bytes gamefont()
{
    std::ifstream in("font.dat", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Refused: the reason, which is never empty.
void expectrefused(const Bytes& file, const char* what)
{
    const char* why = datafilefault(file.data(), file.size());
    ASSERT_NE(why, nullptr) << what << " was accepted";
    EXPECT_GT(std::string(why).size(), 8u) << what;
}

// Every test runs in a scratch folder of its own, where it writes "font.dat"
// and opens the page without a window as the game opens its window.
class FontFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = gamefont();
        ASSERT_GT(game.size(), 1000u) << "the build's font.dat is missing";
        ASSERT_NO_FATAL_FAILURE(scratch.enter("wizfont"));
    }

    void TearDown() override
    {
        closeheadless();
        scratch.leave();
    }

    // The page opened over this font.dat: null, or why it was refused.
    static const char* open(const Bytes& file)
    {
        closeheadless();
        std::ofstream("font.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return openheadless() ? nullptr : graphfault;
    }

    // Every character the accepted fonts cover, and more around them, through
    // the text code: the loaded glyphs, and the stand-in for missing ones.
    static void drawall()
    {
        setcolor(WHITE);
        const std::uint32_t spans[][2]
            = {{32, 0x17f}, {0x3f0, 0x46f}, {0xfff0, 0xfffd}, {0x10fff0, 0x10ffff}};
        for (const auto& span : spans) {
            std::string text;
            for (std::uint32_t c = span[0]; c <= span[1]; c++)
                pututf8(text, c);
            outtextxy(-200, 100, text.c_str());
            outtextxy(0, 340, text.c_str());
        }
    }

    Bytes game;
    Scratch scratch;
};

TEST_F(FontFile, GameFontAndItsHarmlessVariantsLoadAndDraw)
{
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"the game's font", game},
        {"a small mono font", datafile({smallfont()})},
        {"with a name and more properties",
            datafile({object("FONT", fontbody({range(1, 32, 126, 8, 12)}),
                property("NAME", "SMALL") + property("ORIG", "small.txt") + property("DATE", ""))})},
        {"then the grabber's info object",
            datafile({smallfont(), object("info", fill(32, 'i'), property("PACK", "0"))})},
        {"then a second font", datafile({smallfont(), fontobject({range(1, 0x100, 0x17f, 4, 4)})})},
        {"an 8-bit colour font",
            datafile({fontobject({range(8, 32, 126, 6, 9, 7), range(8, 0x400, 0x45f, 3, 3)})})},
        {"a colour font marked 0, as old versions wrote",
            datafile({fontobject({range(0, 32, 126, 6, 9, 2)})})},
        {"a mono font marked 255", datafile({fontobject({range(255, 32, 126, 8, 8)})})},
        {"empty mono glyphs", datafile({fontobject({range(1, 32, 126, 0, 0)})})},
        {"the largest glyphs", datafile({fontobject({range(1, 65, 66, 256, 256), range(1, 32, 32, 1, 1)})})},
        {"the last character of Unicode", datafile({fontobject({range(1, 0x10fff0, 0x10ffff, 8, 8)})})},
        {"bytes after the last object", game + fill(100, 0xee)},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(datafilefault(file.data(), file.size()), nullptr)
            << datafilefault(file.data(), file.size());
        const char* why = open(file);
        ASSERT_EQ(why, nullptr) << why;
        drawall();
    }
}

TEST_F(FontFile, GameFontCutAnywhereIsRefused)
{
    // The font is the file's one object, so every cut lands inside it.
    for (std::size_t length = 0; length < game.size(); length++) {
        SCOPED_TRACE(length);
        expectrefused(Bytes(game.begin(), game.begin() + static_cast<std::ptrdiff_t>(length)), "a cut font");
        if (HasFailure())
            return;
    }
}

TEST_F(FontFile, EveryFieldBentIsRefusedWithItsReason)
{
    // Offsets into the game's font.dat: the header, the one property (NAME),
    // the font object's header, and the font's own fields: two mono ranges
    // of 14 by 28 glyphs, the first from 32 to 126.
    ASSERT_EQ(Bytes(game.begin() + 12, game.begin() + 20), letters("prop") + letters("NAME"));
    const std::size_t propsize = 20, font = 24 + 8, fontsize = font + 4, kind = font + 12, ranges = kind + 2;
    const std::size_t depth = ranges + 2, first = depth + 1, width = depth + 9, height = width + 2;
    const std::size_t glyph = 4 + 2 * 28, second = depth + 9 + 95 * glyph, lastwidth = game.size() - glyph;
    ASSERT_EQ(Bytes(game.begin() + depth, game.begin() + width + 4),
        Bytes {1} + be32(32) + be32(126) + be16(14) + be16(28));
    ASSERT_EQ(game[second], 1);
    auto bent = [&](std::size_t at, const Bytes& with) {
        Bytes b = game;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "is too short to be an Allegro datafile"},
        {"packed", bent(0, letters("slh!")),
            "is compressed; the game reads uncompressed datafiles (dat -c0)"},
        {"no magic", bent(0, letters("slh?")), "is not an Allegro datafile"},
        {"no datafile magic", bent(4, letters("all.")), "is not an Allegro datafile"},
        {"no objects", bent(8, be32(0)), "holds no objects"},
        {"an object missing", bent(8, be32(2)), "ends inside object 2"},
        {"a count past reason", bent(8, be32(0xffffffff)),
            "holds 4294967295 objects; the game reads at most 64"},
        {"a property past the end", bent(propsize, be32(0x7fffffff)),
            "has a property that runs past its end"},
        {"a property of the list's end", bent(16, be32(0xffffffff)),
            "has a property of the type that marks the end of the list"},
        {"a property with the font's place", bent(propsize, be32(12)),
            "does not begin with a font: object 1 is an object of type \"??,?\""},
        {"the font a bitmap", bent(font, letters("BMP ")),
            "does not begin with a font: object 1 is a bitmap"},
        {"the font's sizes apart", bent(fontsize, be32(100)),
            "object 1 is compressed; the game reads uncompressed datafiles (dat -c0)"},
        {"the font compressed", bent(fontsize, be32(0xfffff000)),
            "object 1 is compressed; the game reads uncompressed datafiles (dat -c0)"},
        {"the font past the end", bent(font + 4, be32(0x20000) + be32(0x20000)),
            "object 1 runs past the end of the file"},
        {"the font shorter than its glyphs", bent(font + 4, be32(100) + be32(100)),
            "the font in object 1 is cut short"},
        {"an 8x8 font of old", bent(kind, be16(8)),
            "the font in object 1 is in the format of Allegro before 3.9; remake it with dat"},
        {"a proportional font of old", bent(kind, be16(0xffff)),
            "the font in object 1 is in the format of Allegro before 3.9; remake it with dat"},
        {"no ranges", bent(ranges, be16(0)), "the font in object 1 has no glyphs"},
        {"a range missing", bent(ranges, be16(3)), "the font in object 1 is cut short"},
        {"ranges past reason", bent(ranges, be16(0xffff)),
            "the font in object 1 has 65535 ranges of glyphs; the game reads at most 256"},
        {"glyphs of depth 3", bent(depth, {3}),
            "the font in object 1 has 3-bit glyphs; the game draws mono or 8-bit ones"},
        {"glyphs of depth 32", bent(depth, {32}),
            "the font in object 1 has 32-bit glyphs; the game draws mono or 8-bit ones"},
        {"the ranges mixed", bent(second, {8}), "the font in object 1 mixes mono and colour glyphs"},
        {"a range backwards", bent(first, be32(127)),
            "the font in object 1 has a range of characters 127 to 126"},
        {"a range past Unicode", bent(first, be32(0x110000) + be32(0x110000)),
            "the font in object 1 has a range of characters 1114112 to 1114112"},
        {"a range of every character", bent(first, be32(0) + be32(0x10ffff)), "holds more than 65536 glyphs"},
        {"a range longer than its glyphs", bent(second + 5, be32(0x1000)),
            "the font in object 1 is cut short"},
        {"a glyph too wide", bent(width, be16(257)),
            "the font in object 1 has a glyph of 257 by 28 pixels; glyphs are 1 to 256 each way, or 0 by 0"},
        {"a glyph too high", bent(height, be16(0xffff)),
            "the font in object 1 has a glyph of 14 by 65535 pixels; glyphs are 1 to 256 each way, or 0 by "
            "0"},
        {"a glyph wider than its bytes", bent(lastwidth, be16(200)), "the font in object 1 is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* why = datafilefault(c.file.data(), c.file.size());
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, c.reason);
    }
}

// The files that crashed Allegro's loader or text code, or kept it busy for
// seconds, are refused through the game's own path, before Allegro opens them.
TEST_F(FontFile, CraftedFilesAreRefusedBeforeAllegroSeesThem)
{
    Bytes props;
    const Bytes name = property("NAME", "");
    for (int i = 0; i < 200000; i++)
        append(props, name);
    const Bytes pixels = fill(4096, 0x77);
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"mono then colour ranges",
            datafile({fontobject({range(1, 32, 126, 8, 12), range(8, 160, 255, 8, 12)})}),
            "font.dat: the font in object 1 mixes mono and colour glyphs"},
        {"colour then mono ranges",
            datafile({fontobject({range(8, 32, 126, 8, 12), range(1, 160, 255, 8, 12)})}),
            "font.dat: the font in object 1 mixes mono and colour glyphs"},
        {"a 16-bit RLE sprite without line ends", datafile({smallfont(), endlessrle(16)}),
            "font.dat: object 2 is an RLE sprite; the game's font file holds fonts only"},
        {"a 15-bit RLE sprite without line ends", datafile({smallfont(), endlessrle(15)}),
            "font.dat: object 2 is an RLE sprite; the game's font file holds fonts only"},
        {"a 32-bit RLE sprite without line ends", datafile({smallfont(), endlessrle(32)}),
            "font.dat: object 2 is an RLE sprite; the game's font file holds fonts only"},
        {"a bitmap of depth 3",
            datafile({smallfont(), object("BMP ", be16(3) + be16(8) + be16(8) + fill(64))}),
            "font.dat: object 2 is a bitmap; the game's font file holds fonts only"},
        {"a 20000 by 20000 32-bit bitmap",
            datafile({smallfont(), object("BMP ", be16(32) + be16(20000) + be16(20000) + pixels)}),
            "font.dat: object 2 is a bitmap; the game's font file holds fonts only"},
        {"a 30000 by 30000 compiled sprite",
            datafile({smallfont(), object("CMP ", be16(8) + be16(30000) + be16(30000) + pixels)}),
            "font.dat: object 2 is a compiled sprite; the game's font file holds fonts only"},
        {"200,000 properties", datafile({props + smallfont()}), "font.dat: holds more than 64 properties"},
        {"a nested datafile", datafile({smallfont(), object("FILE", be32(1) + smallfont())}),
            "font.dat: object 2 is a nested datafile; the game's font file holds fonts only"},
        {"a nested datafile first", datafile({object("FILE", be32(1) + smallfont())}),
            "font.dat: does not begin with a font: object 1 is a nested datafile"},
        {"a sample", datafile({smallfont(), object("SAMP", be16(8) + be16(11025) + be32(0x7fffffff))}),
            "font.dat: object 2 is a sample; the game's font file holds fonts only"},
        {"colour glyphs that a 1.8 MB file makes 17 MB",
            datafile({fontobject({range(8, 0x1000, 0x1000 + 6999, 1, 256)})}),
            "font.dat: would take more than 16 MB once loaded"},
        // Allegro draws a mono row until it has drawn w pixels: with none, never.
        {"a mono glyph with rows of no pixels",
            datafile({fontobject({range(1, 32, 126, 8, 12), range(1, 200, 200, 0, 12)})}),
            "font.dat: the font in object 1 has a glyph of 0 by 12 pixels; glyphs are 1 to 256 each way, or "
            "0 by 0"},
        {"a colour glyph without pixels", datafile({fontobject({range(8, 32, 32, 0, 12)})}),
            "font.dat: the font in object 1 has a glyph of 0 by 12 pixels; glyphs are 1 to 256 each way"},
        {"a file over 4 MB", datafile({smallfont(), object("info", fill(FONTLIMIT))}),
            "font.dat: is larger than 4096 KB, more than the game reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(open(c.file), c.reason);
        EXPECT_EQ(fontstore, nullptr);
    }
}

TEST_F(FontFile, OnlyARegularFileIsRead)
{
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("font.dat", "loop");
    std::filesystem::create_directory("folder");
    struct Case {
        const char* what;
        const char* target; // font.dat becomes a link to this, or is missing when null
        std::string reason;
    };
    const Case cases[] = {
        {"missing", nullptr, "font.dat: is in none of the places the game looks: " + scratch.places()},
        {"a link to nothing", "nothing", "font.dat: is a symbolic link to nothing, which does not exist"},
        {"a link in a loop", "loop", "font.dat: is a symbolic link that loops"},
        {"a FIFO", "fifo", "font.dat: is a FIFO, not a regular file"},
        {"a directory", "folder", "font.dat: is a directory"},
        {"a character device", "/dev/null", "font.dat: is a character device, not a regular file"},
        {"a file that cannot be read", "/proc/self/mem", "font.dat: cannot be read (Input/output error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeheadless();
        std::filesystem::remove("font.dat");
        if (c.target)
            std::filesystem::create_symlink(c.target, "font.dat");
        EXPECT_FALSE(openheadless());
        EXPECT_EQ(graphfault, c.reason);
    }
}

// Allegro's loader gets the bytes that were checked, never the file by name:
// font.dat is opened once, by the check, so a file renamed over it after the
// check cannot reach the loader.
TEST_F(FontFile, IsOpenedOnceAndLoadedFromTheCheckedBytes)
{
    closeheadless();
    std::ofstream("font.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes are watched too: inotify merges an event with the one before it
    // when the two are the same, so two opens in a row would count as one.
    ASSERT_GE(inotify_add_watch(watch, ".", IN_OPEN | IN_CLOSE_NOWRITE), 0);
    ASSERT_TRUE(openheadless()) << graphfault;
    EXPECT_NE(selfont, nullptr);

    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            opens += (event->mask & IN_OPEN) && event->len > 0 && std::string(event->name) == "font.dat";
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(opens, 1);
}

} // namespace
