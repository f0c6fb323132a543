// Every reason the game gives is formatted here, into a line of fixed size,
// and text from outside is made fit to show in one.

#include "gfx/gfx.h"

#include <cstdio>
#include <cstring>

// Returns line itself, so a caller can hand the result straight on; a failed format leaves it
// empty.
const char* vreason(char* line, std::size_t size, const char* format, std::va_list args)
{
    constexpr char CUT[] = "...";
    if (size == 0)
        return line;
    const int n = std::vsnprintf(line, size, format, args);
    // vsnprintf gives the length the whole text needed, so n at or past size means a cut. With
    // size 10, six characters stay and "..." with its null fills the last four bytes.
    if (n < 0)
        line[0] = '\0';
    else if (static_cast<std::size_t>(n) >= size && size >= sizeof CUT)
        std::memcpy(line + size - sizeof CUT, CUT, sizeof CUT);
    return line;
}

// The byte length of the character that bytes begins with, or 0 when it is a control, malformed or
// incomplete.
std::size_t utf8printed(std::string_view bytes)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.empty())
        return 0;
    const unsigned char lead = at(0);
    if (lead >= 0x20 && lead < 0x7f)
        return 1;
    const std::size_t len = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                          : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
    if (len == 0 || bytes.size() < len)
        return 0;
    // The mask keeps the lead's payload bits: for e2 82 ac, 0x2, then 0x82, then 0x20ac.
    unsigned long point = lead & (0x7f >> len);
    for (std::size_t i = 1; i < len; i++) {
        if ((at(i) & 0xc0) != 0x80)
            return 0;
        point = point << 6 | (at(i) & 0x3f);
    }
    // Indexed by length, these refuse overlong forms; 0xa0 rather than 0x80 also refuses the C1
    // controls.
    const unsigned long least[] = {0, 0, 0xa0, 0x800, 0x10000};
    if (point < least[len] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff)
        return 0;
    return len;
}

// kept says how many leading bytes may stand as they are; at 0, one byte is escaped. The closing
// "..." comes on top of most.
std::string escaped(std::string_view text, std::size_t most, std::size_t (*kept)(std::string_view))
{
    std::string shown;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = kept(text.substr(i));
        const std::size_t width = len == 0 ? 4 : len;
        if (shown.size() + width > most)
            return shown + "...";
        if (len == 0) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[i]));
            shown += escape;
        } else {
            shown.append(text, i, len);
        }
        i += len == 0 ? 1 : len;
    }
    return shown;
}

std::string printable(const char* text)
{
    // ASCII only, without the quote and the backslash that would read as
    // the reason's own.
    constexpr auto plain = [](std::string_view bytes) -> std::size_t {
        // bytes is never empty here, since escaped asks only while text remains.
        const unsigned char b = static_cast<unsigned char>(bytes[0]);
        return b >= 0x20 && b < 0x7f && b != '\\' && b != '"' ? 1 : 0;
    };
    return escaped(text, 80, plain);
}
