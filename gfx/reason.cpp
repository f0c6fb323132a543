// Every reason the game gives is formatted here, into a line of fixed size,
// and text from outside is made fit to show in one.

#include "gfx/gfx.h"

#include <cstdio>
#include <cstring>

const char* vreason(char* line, std::size_t size, const char* format, std::va_list args)
{
    constexpr char CUT[] = "...";
    if (size == 0)
        return line;
    const int n = std::vsnprintf(line, size, format, args);
    if (n < 0)
        line[0] = '\0';
    else if (static_cast<std::size_t>(n) >= size && size >= sizeof CUT)
        std::memcpy(line + size - sizeof CUT, CUT, sizeof CUT);
    return line;
}

std::string printable(const char* text)
{
    constexpr std::size_t MOST = 80;
    std::string shown;
    const char* c = text;
    for (; *c && shown.size() < MOST; c++) {
        const unsigned char b = static_cast<unsigned char>(*c);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
        shown += b >= 0x20 && b < 0x7f && b != '\\' && b != '"' ? std::string(1, *c) : std::string(escaped);
    }
    return *c ? shown + "..." : shown;
}
