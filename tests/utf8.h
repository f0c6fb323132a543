/*
 * Appends one code point to a string as UTF-8, picking the shortest form its value fits.
 */
#pragma once
// Characters as the text code reads them: UTF-8, one to four bytes each.

#include <cstdint>
#include <string>

inline void pututf8(std::string& text, std::uint32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        // The shift binds tighter than the or: for 0xE9 the lead is 0xc0 | 3 = 0xc3, and the next
        // byte is 0x80 | 0x29 = 0xa9.
        text += static_cast<char>(0xc0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xe0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3f));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (c & 0x3f));
    }
}
