// Draws the game's wizard, front-on, as the desktop icons and the window icon.
// The figure comes from "wizard.dat" in the working directory through the
// game's own reader, so the icon is the wizard the board shows.
//
//   mkicon SIZE:FILE...
//
// Each FILE is a SIZE by SIZE picture on a transparent background: a PNG when
// its name ends in .png, else an XPM picture, the form X window icons take,
// which the platform compiles in.

#include "game/game.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The figure as the play screen shows it at zoom 100 in device pixels: the
// board's diagonal of 150 * sqrt(2) units spans the 640 columns, a height unit
// is 100 logical rows stretched from 350 to 480, and a radius of 1 is 100
// pixels across and, through the game's 35/48 ellipse, 100 down.
constexpr float PLAY_ZOOM = 100.0f;
constexpr float ACROSS_PER_UNIT = 640.0f / (150.0f * 1.41421356f);
constexpr float UP_PER_HEIGHT = PLAY_ZOOM * 480.0f / 350.0f;

// The pen and the dark rim around the figure, which keeps it apart from any
// panel colour, in icon pixels: a base that keeps them visible at 32 px and a
// share of the side that keeps the large icons in proportion.
float penwidth(int size) { return 1.0f + static_cast<float>(size) / 40.0f; }
float rimwidth(int size) { return 0.5f + static_cast<float>(size) / 128.0f; }
constexpr float MARGIN = 1.0f / 32.0f;

constexpr int SHOWN_WIZARD = 0;

struct Rgb {
    float r, g, b;
};

// Allegro's default palette for the sixteen colours the wizards are drawn in.
constexpr Rgb PALETTE[16] = {
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
constexpr Rgb RIM_COLOUR = PALETTE[0];

struct Point {
    float x, y;
};

struct Ball {
    Point at;
    float radius;
};

struct Stick {
    Point a, b;
};

// One wizard, front-on, in play-screen pixels with y growing downwards.
struct Figure {
    std::vector<Ball> balls;
    std::vector<Stick> sticks;
    Rgb colour;
};

Figure frontview(int w)
{
    Figure f;
    // The hat's brim runs along the board's x = y diagonal, which the default
    // view shows across; the depth along the other diagonal drops out. The
    // view's left is the board's far x, so the staff stands on the left as on
    // the board.
    for (int j = 0; j < num[w]; ++j) {
        const float* ball = &wiz[w][4 * j + 1];
        const float across = -(ball[0] + ball[1]) / 1.41421356f * ACROSS_PER_UNIT;
        f.balls.push_back({{across, -ball[2] * UP_PER_HEIGHT}, ball[3] * PLAY_ZOOM});
    }
    // As the game draws them: slots 1..2c+2 in pairs, one stick more than the count.
    for (int s = 1; s < 2 * ballz[w][0] + 2; s += 2)
        f.sticks.push_back({f.balls[ballz[w][s]].at, f.balls[ballz[w][s + 1]].at});
    f.colour = PALETTE[col[w] & 15];
    return f;
}

float distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

float segmentdistance(Point p, const Stick& s)
{
    const float dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const float length2 = dx * dx + dy * dy;
    float t = 0.0f;
    if (length2 > 0.0f)
        t = std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2, 0.0f, 1.0f);
    return distance(p, {s.a.x + t * dx, s.a.y + t * dy});
}

// The figure scaled to the icon, in icon pixels. A filled ball is never
// thinner than the sticks, so the small ones read as the sticks' round ends.
struct Placed {
    std::vector<Ball> balls;
    std::vector<Stick> sticks;
    float halfpen;
};

Placed place(const Figure& f, int size)
{
    const float pen = penwidth(size);
    const float border = MARGIN * static_cast<float>(size) + rimwidth(size) + pen / 2;
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Ball& b : f.balls) {
        left = std::min(left, b.at.x - b.radius);
        right = std::max(right, b.at.x + b.radius);
        top = std::min(top, b.at.y - b.radius);
        bottom = std::max(bottom, b.at.y + b.radius);
    }
    const float room = static_cast<float>(size) - 2 * border;
    const float scale = room / std::max(right - left, bottom - top);
    const Point offset{(static_cast<float>(size) - scale * (left + right)) / 2,
                       (static_cast<float>(size) - scale * (top + bottom)) / 2};
    auto map = [&](Point p) { return Point{offset.x + scale * p.x, offset.y + scale * p.y}; };

    Placed placed;
    placed.halfpen = pen / 2;
    for (const Ball& b : f.balls)
        placed.balls.push_back({map(b.at), std::max(scale * b.radius, placed.halfpen)});
    for (const Stick& s : f.sticks)
        placed.sticks.push_back({map(s.a), map(s.b)});
    return placed;
}

// How far a point lies outside the drawn figure (negative inside).
float outside(const Placed& p, Point q)
{
    float d = 1e9f;
    for (const Ball& b : p.balls)
        d = std::min(d, distance(q, b.at) - b.radius);
    for (const Stick& s : p.sticks)
        d = std::min(d, segmentdistance(q, s) - p.halfpen);
    return d;
}

// Coverage of a pixel by a shape whose edge lies d pixels away from its centre.
float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

using Bytes = std::vector<std::uint8_t>;

// RGBA rows, straight alpha: the figure's colour over its dark rim.
Bytes render(const Figure& f, int size)
{
    const Placed placed = place(f, size);
    const float rim = rimwidth(size);
    Bytes rgba;
    rgba.reserve(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = outside(placed, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const float ink = coverage(d);
            const float under = coverage(d - rim) * (1 - ink);
            const float alpha = ink + under;
            Rgb c{0, 0, 0};
            if (alpha > 0) {
                c.r = (f.colour.r * ink + RIM_COLOUR.r * under) / alpha;
                c.g = (f.colour.g * ink + RIM_COLOUR.g * under) / alpha;
                c.b = (f.colour.b * ink + RIM_COLOUR.b * under) / alpha;
            }
            rgba.insert(rgba.end(), {byte(c.r), byte(c.g), byte(c.b), byte(alpha * 255)});
        }
    }
    return rgba;
}

void put32be(Bytes& out, std::uint32_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void pngchunk(Bytes& out, const char* kind, const Bytes& body)
{
    put32be(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32be(out, static_cast<std::uint32_t>(crc));
}

// 8-bit RGBA, no filtering, no text or time chunks: the same figure always
// gives the same bytes.
Bytes encodepng(const Bytes& rgba, int size)
{
    const std::size_t stride = std::size_t(size) * 4;
    Bytes rows;
    for (int y = 0; y < size; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), rgba.begin() + y * stride, rgba.begin() + (y + 1) * stride);
    }
    uLongf packedsize = compressBound(rows.size());
    Bytes packed(packedsize);
    if (compress2(packed.data(), &packedsize, rows.data(), rows.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the picture");
    packed.resize(packedsize);

    Bytes header;
    put32be(header, size);
    put32be(header, size);
    header.insert(header.end(), {8, 6, 0, 0, 0});

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    pngchunk(out, "IHDR", header);
    pngchunk(out, "IDAT", packed);
    pngchunk(out, "IEND", {});
    return out;
}

// XPM keeps no partial transparency: a pixel is the icon's colour once it is
// more than half covered, and two characters name each of its colours.
Bytes encodexpm(const Bytes& rgba, int size)
{
    static const char DIGITS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
    std::vector<std::uint32_t> colours;
    std::vector<int> pixels;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i + 3] < 128) {
            pixels.push_back(-1);
            continue;
        }
        const std::uint32_t c = std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
        auto at = std::find(colours.begin(), colours.end(), c);
        if (at == colours.end())
            at = colours.insert(colours.end(), c);
        pixels.push_back(static_cast<int>(at - colours.begin()));
    }
    const std::size_t names = (sizeof DIGITS - 1) * (sizeof DIGITS - 1) - 1;
    if (colours.size() > names)
        throw std::runtime_error("the window icon has too many colours for XPM");
    auto name = [&](int n) {
        const int k = n + 1;
        return n < 0 ? std::string("  ") : std::string{DIGITS[k / 64], DIGITS[k % 64]};
    };
    std::string text = "/* XPM */\nstatic const char* wizicon_xpm[] = {\n";
    text += "\"" + std::to_string(size) + " " + std::to_string(size) + " " +
            std::to_string(colours.size() + 1) + " 2\",\n";
    text += "\"   c None\",\n";
    for (std::size_t n = 0; n < colours.size(); n++) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(colours[n]));
        text += "\"" + name(static_cast<int>(n)) + " c #" + hex + "\",\n";
    }
    for (int y = 0; y < size; y++) {
        text += "\"";
        for (int x = 0; x < size; x++)
            text += name(pixels[std::size_t(y) * size + x]);
        text += y + 1 < size ? "\",\n" : "\"};\n";
    }
    return Bytes(text.begin(), text.end());
}

bool endswith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void writefile(const std::string& path, const Bytes& content)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

constexpr int SMALLEST = 16;
constexpr int LARGEST = 1024;

void makeicon(const Figure& f, const std::string& request)
{
    const std::size_t colon = request.find(':');
    char* end = nullptr;
    const long size = std::strtol(request.c_str(), &end, 10);
    if (colon == std::string::npos || end != request.c_str() + colon || size < SMALLEST || size > LARGEST)
        throw std::runtime_error("\"" + request + "\" is not SIZE:FILE with a size of " +
                                 std::to_string(SMALLEST) + " to " + std::to_string(LARGEST));
    const std::string path = request.substr(colon + 1);
    const int side = static_cast<int>(size);
    const Bytes rgba = render(f, side);
    writefile(path, endswith(path, ".png") ? encodepng(rgba, side) : encodexpm(rgba, side));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SIZE:FILE...\n", argv[0]);
        return 2;
    }
    readfigures();
    if (figurefault) {
        std::fprintf(stderr, "mkicon: %s\n", figurefault);
        return 1;
    }
    if (num[SHOWN_WIZARD] == 0) {
        std::fprintf(stderr, "mkicon: wizard.dat holds a figure without balls\n");
        return 1;
    }
    deftables();
    try {
        const Figure f = frontview(SHOWN_WIZARD);
        for (int i = 1; i < argc; ++i)
            makeicon(f, argv[i]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkicon: %s\n", e.what());
        return 1;
    }
    return 0;
}
