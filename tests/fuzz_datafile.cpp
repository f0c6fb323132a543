// libFuzzer target for the font.dat check: every input goes through the check,
// and one it accepts is written as "font.dat", loaded by Allegro through the
// game's own path and drawn, so that a file the check lets through but the
// loader or the text code cannot take shows up under the sanitizers. Run with
// -malloc_limit_mb and -timeout, an input the check accepts that would make
// the loader allocate or work too much shows up too.

#include "gfx/hooks.h"
#include "tests/fuzzsetup.h"
#include "tests/utf8.h"

#include <cstdint>
#include <string>

namespace {

// Characters in and around the ranges a font may hold, through every length
// of UTF-8: the glyphs the file brought, and Allegro's stand-in for the rest.
std::string sampletext()
{
    std::string text;
    for (std::uint32_t c = 1; c < 0x200; c++)
        pututf8(text, c);
    for (const std::uint32_t c : {0x400u, 0x4ffu, 0xfffdu, 0xffffu, 0x10000u, 0x10ffffu})
        pututf8(text, c);
    return text;
}

const std::string TEXT = sampletext();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* why = datafilefault(data, size);
    if (why) {
        require(*why != 0, "a refusal without a reason");
        return 0;
    }
    writefile("font.dat", data, size);
    require(openheadless(), "the check accepted a font.dat the game could not open");
    setcolor(WHITE);
    outtextxy(0, 0, TEXT.c_str());
    outtextxy(-300, 340, TEXT.c_str());
    closeheadless();
    return 0;
}
