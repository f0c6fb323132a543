#pragma once
// Allegro datafiles built byte by byte, for the tests and the benchmark of
// the font.dat check: objects, properties, and fonts of ranges of glyphs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline void append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

inline Bytes operator+(Bytes a, const Bytes& b)
{
    append(a, b);
    return a;
}

inline Bytes be32(std::uint32_t v)
{
    return {Bytes::value_type(v >> 24), Bytes::value_type(v >> 16), Bytes::value_type(v >> 8),
        Bytes::value_type(v)};
}
inline Bytes be16(unsigned v) { return {Bytes::value_type(v >> 8), Bytes::value_type(v)}; }
inline Bytes letters(const char (&id)[5]) { return {id, id + 4}; }
inline Bytes fill(std::size_t n, unsigned char b = 0) { return Bytes(n, b); }

inline Bytes property(const char (&type)[5], const std::string& value)
{
    return letters("prop") + letters(type) + be32(static_cast<std::uint32_t>(value.size()))
        + Bytes(value.begin(), value.end());
}

// An uncompressed object: its type, the two sizes, the body.
inline Bytes object(const char (&type)[5], const Bytes& body, const Bytes& properties = {})
{
    const auto n = static_cast<std::uint32_t>(body.size());
    return properties + letters(type) + be32(n) + be32(n) + body;
}

inline Bytes datafile(const std::vector<Bytes>& objects)
{
    Bytes file = letters("slh.") + letters("ALL.") + be32(static_cast<std::uint32_t>(objects.size()));
    for (const Bytes& o : objects)
        append(file, o);
    return file;
}

// A range of glyphs, all w by h: mono at depth 1 or 255 (rows padded to
// bytes), or colour at any other depth byte (a byte a pixel, as for 8-bit).
inline Bytes range(int depth, std::uint32_t first, std::uint32_t last, int w, int h, unsigned char ink = 0x5a)
{
    Bytes r = Bytes {Bytes::value_type(depth)} + be32(first) + be32(last);
    const bool mono = depth == 1 || depth == 255;
    const std::size_t bytes = mono ? std::size_t(w + 7) / 8 * h : std::size_t(w) * h;
    const Bytes glyph = be16(w) + be16(h) + fill(bytes, ink);
    for (std::uint32_t c = first; c <= last; c++)
        append(r, glyph);
    return r;
}

inline Bytes fontbody(const std::vector<Bytes>& ranges)
{
    Bytes body = be16(0) + be16(static_cast<unsigned>(ranges.size()));
    for (const Bytes& r : ranges)
        append(body, r);
    return body;
}

inline Bytes fontobject(const std::vector<Bytes>& ranges) { return object("FONT", fontbody(ranges)); }

// A small good font: the printable ASCII characters, mono 8 by 12.
inline Bytes smallfont() { return fontobject({range(1, 32, 126, 8, 12)}); }
