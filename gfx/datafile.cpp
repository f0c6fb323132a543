// The structure of an Allegro datafile, walked over its bytes before Allegro's
// loader sees them: the loader trusts every size inside the file.

#include "gfx/gfx.h"

#include <cstdint>

namespace {

// A datafile's four-letter chunk name as the big-endian word it is stored as.
constexpr std::uint32_t id(const char (&s)[5])
{
    return std::uint32_t(s[0]) << 24 | std::uint32_t(s[1]) << 16 | std::uint32_t(s[2]) << 8 | std::uint32_t(s[3]);
}

// Every chunk must lie within the file, and the first object must be a font
// whose glyphs fit it.
class DatafileCheck {
public:
    DatafileCheck(const unsigned char* bytes, std::size_t size) : data(bytes), size(size) {}

    const char* fault()
    {
        if (size < 12)
            return "font.dat is too short to be an Allegro datafile";
        const std::uint32_t magic = word(0);
        if (magic == PACKED)
            return "font.dat is compressed; the game reads uncompressed datafiles (dat -c0)";
        if (magic != UNPACKED || word(4) != DATMAGIC)
            return "font.dat is not an Allegro datafile";
        pos = 12;
        if (const char* why = objects(word(8), true))
            return why;
        return nullptr;
    }

private:
    static constexpr std::uint32_t PACKED = id("slh!");
    static constexpr std::uint32_t UNPACKED = id("slh.");
    static constexpr std::uint32_t DATMAGIC = id("ALL.");
    static constexpr std::uint32_t PROP = id("prop");
    static constexpr std::uint32_t FILEOBJ = id("FILE");
    static constexpr std::uint32_t FONTOBJ = id("FONT");
    static constexpr int MAXDEPTH = 8;

    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
    int depth = 0;

    bool has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
    std::uint32_t word(std::size_t at) const
    {
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
               std::uint32_t(data[at + 2]) << 8 | data[at + 3];
    }
    int half(std::size_t at) const { return static_cast<std::int16_t>(data[at] << 8 | data[at + 1]); }

    const char* objects(std::uint32_t count, bool root)
    {
        if (count == 0 || count > size)
            return root ? "font.dat holds no objects" : "font.dat has a damaged object list";
        if (++depth > MAXDEPTH)
            return "font.dat nests datafiles too deeply";
        for (std::uint32_t i = 0; i < count; i++) {
            while (has(pos, 12) && word(pos) == PROP) {
                const std::uint32_t size = word(pos + 8);
                if (!has(pos + 12, size))
                    return "font.dat has a property that runs past its end";
                pos += 12 + size;
            }
            if (!has(pos, 12))
                return "font.dat ends inside an object";
            const std::uint32_t type = word(pos);
            const std::uint32_t raw = word(pos + 4);
            const auto full = static_cast<std::int32_t>(word(pos + 8));
            pos += 12;
            if (full < 0 || std::uint32_t(full) != raw)
                return "font.dat holds a compressed object; the game reads uncompressed datafiles (dat -c0)";
            if (!has(pos, raw))
                return "font.dat has an object that runs past its end";
            if (root && i == 0 && type != FONTOBJ)
                return "font.dat does not begin with a font";
            const std::size_t end = pos + raw;
            if (type == FILEOBJ) {
                if (raw < 4)
                    return "font.dat has a damaged nested datafile";
                const std::uint32_t inner = word(pos);
                pos += 4;
                if (const char* why = objects(inner, false))
                    return why;
                if (pos != end)
                    return "font.dat has a damaged nested datafile";
            } else if (type == FONTOBJ && !fontfits(pos, end)) {
                return "font.dat holds a damaged font";
            }
            pos = end;
        }
        depth--;
        return nullptr;
    }

    // The glyphs of a font object, in any of the layouts Allegro reads.
    bool fontfits(std::size_t at, std::size_t end) const
    {
        auto fits = [&](std::size_t n) { return at <= end && n <= end - at; };
        if (!fits(2))
            return false;
        const int kind = half(at);
        at += 2;
        if (kind == 8 || kind == 16)
            return fits(95 * std::size_t(kind));
        if (kind == -1) {
            for (int c = 0; c < 95; c++) {
                if (!fits(4))
                    return false;
                const int w = half(at), h = half(at + 2);
                at += 4;
                if (w < 0 || h < 0 || !fits(std::size_t(w) * h))
                    return false;
                at += std::size_t(w) * h;
            }
            return true;
        }
        if (kind != 0 || !fits(2))
            return false;
        const int ranges = half(at);
        at += 2;
        if (ranges < 1)
            return false;
        for (int r = 0; r < ranges; r++) {
            if (!fits(9))
                return false;
            const int mono = data[at];
            const std::uint32_t first = word(at + 1), last = word(at + 5);
            at += 9;
            if ((mono != 1 && mono != 8) || last < first || last - first > 0x10ffff)
                return false;
            for (std::uint32_t c = first; c <= last; c++) {
                if (!fits(4))
                    return false;
                const int w = half(at), h = half(at + 2);
                at += 4;
                if (w < 0 || h < 0)
                    return false;
                const std::size_t bytes = mono == 1 ? (std::size_t(w) + 7) / 8 * h : std::size_t(w) * h;
                if (!fits(bytes))
                    return false;
                at += bytes;
            }
        }
        return true;
    }
};

} // namespace

const char* datafilefault(const unsigned char* bytes, std::size_t size)
{
    return DatafileCheck(bytes, size).fault();
}
