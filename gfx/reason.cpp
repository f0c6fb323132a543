// Every reason the game gives is formatted here, into a line of fixed size.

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
