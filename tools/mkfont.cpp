// Turns a PSF2 console font (gzip or plain) into the two files Allegro's dat
// tool imports as a mono FONT: an 8-bit BMP glyph sheet and a range script
// naming which code points the sheet's glyphs stand for.
//
//   mkfont <font.psf.gz> <sheet.bmp> <ranges.txt>
//
// The script names the sheet by the path given here, and dat looks it up from
// its working directory, so the build runs both tools in one folder.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Allegro's bitmap-font import: 0 is the glyph background, 255 separates the
// glyph boxes, and a sheet with one further colour becomes a mono font.
constexpr std::uint8_t kBackground = 0;
constexpr std::uint8_t kInk = 1;
constexpr std::uint8_t kBorder = 255;

constexpr unsigned kSheetColumns = 16;

struct CodeRange {
    char32_t first;
    char32_t last;
};

// ASCII must all be there; Latin-1 is taken wherever the font has it.
constexpr CodeRange kRequired{0x20, 0x7E};
constexpr CodeRange kOptional{0xA0, 0xFF};

using Bytes = std::vector<std::uint8_t>;

Bytes readgz(const std::string& path)
{
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in)
        throw std::runtime_error("cannot open " + path);
    Bytes data;
    std::uint8_t chunk[16384];
    int got;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    if (got < 0) {
        int err;
        const std::string why = gzerror(in, &err);
        gzclose(in);
        throw std::runtime_error("cannot read " + path + ": " + why);
    }
    gzclose(in);
    return data;
}

std::uint32_t le32(const Bytes& data, std::size_t at)
{
    return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
           std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24;
}

struct PsfFont {
    unsigned width = 0;
    unsigned height = 0;
    unsigned rowbytes = 0;
    std::vector<Bytes> glyphs;
    std::map<char32_t, unsigned> glyph_of;

    bool ink(unsigned glyph, unsigned x, unsigned y) const
    {
        const std::uint8_t row = glyphs[glyph][y * rowbytes + x / 8];
        return row & (0x80u >> (x % 8));
    }
};

// One code point from the UTF-8 in [at, end); at moves past it.
char32_t decodeutf8(const Bytes& data, std::size_t& at, std::size_t end)
{
    const std::uint8_t lead = data[at++];
    unsigned follow;
    char32_t code;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        follow = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        follow = 3;
        code = lead & 0x07;
    } else {
        throw std::runtime_error("bad UTF-8 lead byte in the unicode table");
    }
    for (; follow > 0; --follow) {
        if (at >= end || (data[at] & 0xC0) != 0x80)
            throw std::runtime_error("truncated UTF-8 in the unicode table");
        code = code << 6 | (data[at++] & 0x3F);
    }
    return code;
}

PsfFont parsepsf2(const Bytes& data)
{
    constexpr std::uint32_t kMagic = 0x864AB572;
    constexpr std::uint32_t kHasUnicodeTable = 1;
    constexpr std::uint8_t kSequenceStart = 0xFE;
    constexpr std::uint8_t kGlyphEnd = 0xFF;

    if (data.size() < 32 || le32(data, 0) != kMagic)
        throw std::runtime_error("not a PSF2 font");
    const std::uint32_t headersize = le32(data, 8);
    const std::uint32_t flags = le32(data, 12);
    const std::uint32_t count = le32(data, 16);
    const std::uint32_t charsize = le32(data, 20);

    PsfFont font;
    font.height = le32(data, 24);
    font.width = le32(data, 28);
    font.rowbytes = (font.width + 7) / 8;
    if (font.width == 0 || font.height == 0 || charsize != font.rowbytes * font.height)
        throw std::runtime_error("inconsistent PSF2 glyph size");
    if (!(flags & kHasUnicodeTable))
        throw std::runtime_error("the font has no unicode table to map code points");
    const std::uint64_t tablestart = std::uint64_t{headersize} + std::uint64_t{count} * charsize;
    if (headersize < 32 || tablestart > data.size())
        throw std::runtime_error("PSF2 font is truncated");

    for (std::uint32_t g = 0; g < count; ++g) {
        const auto first = data.begin() + headersize + std::size_t{g} * charsize;
        font.glyphs.emplace_back(first, first + charsize);
    }

    // Per glyph: single code points, then optional 0xFE-led combining
    // sequences, then 0xFF. Sequences have no place in a one-glyph-per-code
    // font, so only the singles count; a code point claimed twice keeps its
    // first glyph.
    std::size_t at = tablestart;
    for (std::uint32_t g = 0; g < count; ++g) {
        bool singles = true;
        for (;;) {
            if (at >= data.size())
                throw std::runtime_error("PSF2 unicode table is truncated");
            const std::uint8_t byte = data[at];
            if (byte == kGlyphEnd) {
                ++at;
                break;
            }
            if (byte == kSequenceStart) {
                singles = false;
                ++at;
                continue;
            }
            const char32_t code = decodeutf8(data, at, data.size());
            if (singles)
                font.glyph_of.emplace(code, g);
        }
    }
    return font;
}

// The code points to export, as runs of consecutive ones the font has.
std::vector<CodeRange> coverage(const PsfFont& font)
{
    for (char32_t c = kRequired.first; c <= kRequired.last; ++c)
        if (!font.glyph_of.count(c))
            throw std::runtime_error("the font lacks ASCII character " + std::to_string(c));
    std::vector<CodeRange> runs{kRequired};
    for (char32_t c = kOptional.first; c <= kOptional.last; ++c) {
        if (!font.glyph_of.count(c))
            continue;
        if (runs.back().last + 1 == c)
            runs.back().last = c;
        else
            runs.push_back({c, c});
    }
    return runs;
}

// A grid of glyph boxes, each framed by border pixels and shared with its
// neighbours; cells past the last glyph are border throughout, so the
// importer finds no box there.
struct Sheet {
    unsigned width;
    unsigned height;
    Bytes pixels;
};

Sheet drawsheet(const PsfFont& font, const std::vector<CodeRange>& runs)
{
    std::vector<unsigned> order;
    for (const CodeRange& run : runs)
        for (char32_t c = run.first; c <= run.last; ++c)
            order.push_back(font.glyph_of.at(c));

    const unsigned rows = (order.size() + kSheetColumns - 1) / kSheetColumns;
    Sheet sheet{1 + kSheetColumns * (font.width + 1), 1 + rows * (font.height + 1), {}};
    sheet.pixels.assign(std::size_t{sheet.width} * sheet.height, kBorder);

    for (std::size_t i = 0; i < order.size(); ++i) {
        const unsigned left = 1 + (i % kSheetColumns) * (font.width + 1);
        const unsigned top = 1 + (i / kSheetColumns) * (font.height + 1);
        for (unsigned y = 0; y < font.height; ++y)
            for (unsigned x = 0; x < font.width; ++x)
                sheet.pixels[std::size_t{top + y} * sheet.width + left + x] =
                    font.ink(order[i], x, y) ? kInk : kBackground;
    }
    return sheet;
}

void put16(Bytes& out, std::uint16_t v)
{
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Uncompressed 8-bit Windows BMP, which Allegro's load_bitmap reads.
Bytes encodebmp(const Sheet& sheet)
{
    constexpr std::uint32_t kHeaders = 14 + 40;
    constexpr std::uint32_t kPaletteSize = 256 * 4;
    const std::uint32_t stride = (sheet.width + 3) / 4 * 4;
    const std::uint32_t imagesize = stride * sheet.height;

    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32(out, kHeaders + kPaletteSize + imagesize);
    put32(out, 0);
    put32(out, kHeaders + kPaletteSize);

    put32(out, 40);
    put32(out, sheet.width);
    put32(out, sheet.height);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, imagesize);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 256);
    put32(out, 0);

    // The palette only matters to someone viewing the sheet: black
    // background, white ink, magenta borders.
    for (unsigned i = 0; i < 256; ++i) {
        std::uint8_t blue = 0, green = 0, red = 0;
        if (i == kInk)
            blue = green = red = 0xFF;
        else if (i == kBorder)
            blue = red = 0xFF;
        out.insert(out.end(), {blue, green, red, 0});
    }

    for (unsigned y = sheet.height; y-- > 0;) {
        const auto row = sheet.pixels.begin() + std::size_t{y} * sheet.width;
        out.insert(out.end(), row, row + sheet.width);
        out.insert(out.end(), stride - sheet.width, 0);
    }
    return out;
}

// The first line names the sheet; "-" lines take the following glyphs
// from the same sheet.
std::string rangescript(const std::string& sheetpath, const std::vector<CodeRange>& runs)
{
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        char line[64];
        std::snprintf(line, sizeof line, " 0x%04X 0x%04X\n", unsigned(runs[i].first),
                      unsigned(runs[i].last));
        text += (i == 0 ? sheetpath : "-") + line;
    }
    return text;
}

template <typename Content>
void writefile(const std::string& path, const Content& content)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), content.size());
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <font.psf.gz> <sheet.bmp> <ranges.txt>\n", argv[0]);
        return 2;
    }
    try {
        const PsfFont font = parsepsf2(readgz(argv[1]));
        const std::vector<CodeRange> runs = coverage(font);
        writefile(argv[2], encodebmp(drawsheet(font, runs)));
        writefile(argv[3], rangescript(argv[2], runs));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkfont: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
