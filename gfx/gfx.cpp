// The classic call set on Allegro 4: one memory page shown by a blit and paced
// by a 5 ms timer, the drawing calls with y scaled from 350 to 480 rows, one
// looping tone voice, and the standard random generator.

#include "gfx/gfx.h"

#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <utility>
#include <vector>

BITMAP* buffer;
DATAFILE* fontstore;
FONT* selfont;
SAMPLE SquareWave;
std::atomic<int> TimingVar;
int fgcolour;
int fillcolour;

const char* graphfault = "the graphics layer has not been opened";
void (*onclosebutton)();
void (*onshow)();

namespace {

// One cycle of the square wave: TONELEN samples, half low and half high. Its
// own rate is half its length, so sound(f)'s relative frequency f * 1000 still
// plays f / 2 cycles a second, while the mixer, which steps through a sample in
// 1/256 of a point, can reach every pitch the game asks for to within 1.4%.
constexpr int TONELEN = 256;

constexpr int PACETICK = 5965;      // 5 ms of Allegro's 1193181 Hz timer clock

// The page as the window last got it. Converting the 8-bit page for the
// window is most of a frame's cost, so only the rows that changed are sent.
BITMAP* shown;
bool shownfull;

bool allegroup;                     // Allegro installed, by a window or headless
bool headless;
bool toneplaying;
std::atomic<bool> closepressed;
char faultline[200];

// Headless key queue, standing in for the keyboard.
std::deque<int> keyqueue;

void closebutton() { closepressed = true; }

// The close button's request is carried out on the game thread, at a frame or
// a key wait, so that the shell ends the run as cleanly as on Escape.
void answerclose()
{
    if (closepressed && onclosebutton) {
        closepressed = false;
        onclosebutton();
    }
}

void fail(const char* what, const char* why)
{
    std::snprintf(faultline, sizeof faultline, "%s%s%s", what, why && *why ? ": " : "", why ? why : "");
    graphfault = faultline;
}

// A datafile's four-letter chunk name as the big-endian word it is stored as.
constexpr std::uint32_t id(const char (&s)[5])
{
    return std::uint32_t(s[0]) << 24 | std::uint32_t(s[1]) << 16 | std::uint32_t(s[2]) << 8 | std::uint32_t(s[3]);
}

// Allegro's loader trusts the sizes inside a datafile and crashes on a damaged
// one, so the file's structure is walked here first: every chunk must lie
// within the file, and the first object must be a font whose glyphs fit it.
class DatafileCheck {
public:
    explicit DatafileCheck(std::vector<unsigned char> bytes) : data(std::move(bytes)) {}

    const char* fault()
    {
        if (data.size() < 12)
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

    std::vector<unsigned char> data;
    std::size_t pos = 0;
    int depth = 0;

    bool has(std::size_t at, std::size_t n) const { return at <= data.size() && n <= data.size() - at; }
    std::uint32_t word(std::size_t at) const
    {
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
               std::uint32_t(data[at + 2]) << 8 | data[at + 3];
    }
    int half(std::size_t at) const { return static_cast<std::int16_t>(data[at] << 8 | data[at + 1]); }

    const char* objects(std::uint32_t count, bool root)
    {
        if (count == 0 || count > data.size())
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

// The whole of "font.dat", or an empty list when it cannot be read.
std::vector<unsigned char> readfontfile(const char*& why)
{
    constexpr long LIMIT = 16L << 20;
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen("font.dat", "rb");
    if (!f) {
        why = "font.dat cannot be opened";
        return bytes;
    }
    unsigned char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && long(bytes.size()) <= LIMIT)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    if (long(bytes.size()) > LIMIT)
        why = "font.dat is too large for a font";
    return bytes;
}

// "font.dat" holding a font as its first object, or a fault line saying why not.
bool loadfont()
{
    const char* why = nullptr;
    auto bytes = readfontfile(why);
    if (!why)
        why = DatafileCheck(std::move(bytes)).fault();
    if (why) {
        fail(why, nullptr);
        return false;
    }
    fontstore = load_datafile("font.dat");
    if (!fontstore) {
        fail("font.dat cannot be loaded as an Allegro datafile", nullptr);
        return false;
    }
    if (fontstore[0].type != DAT_FONT || !fontstore[0].dat) {
        fail("font.dat does not begin with a font", nullptr);
        unload_datafile(fontstore);
        fontstore = nullptr;
        return false;
    }
    selfont = static_cast<FONT*>(fontstore[0].dat);
    return true;
}

void starttone()
{
    auto* wave = static_cast<unsigned char*>(std::malloc(TONELEN));
    if (!wave)
        return;
    std::memset(wave, 0, TONELEN / 2);
    std::memset(wave + TONELEN / 2, 255, TONELEN / 2);
    SquareWave = SAMPLE{};
    SquareWave.bits = 8;
    SquareWave.stereo = 0;
    SquareWave.freq = TONELEN / 2;
    SquareWave.priority = 0;
    SquareWave.len = TONELEN;
    SquareWave.loop_start = 0;
    SquareWave.loop_end = TONELEN;
    SquareWave.data = wave;
    play_sample(&SquareWave, 255, 128, 1000, 1);
    toneplaying = true;
}

void stoptone()
{
    if (!toneplaying)
        return;
    stop_sample(&SquareWave);
    toneplaying = false;
    std::free(SquareWave.data);
    SquareWave.data = nullptr;
}

void releasepage()
{
    if (buffer)
        destroy_bitmap(buffer);
    buffer = nullptr;
    if (shown)
        destroy_bitmap(shown);
    shown = nullptr;
    if (fontstore)
        unload_datafile(fontstore);
    fontstore = nullptr;
    selfont = nullptr;
}

void showpage()
{
    if (!shownfull) {
        blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        blit(buffer, shown, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        shownfull = true;
        return;
    }
    auto same = [](int row) { return std::memcmp(buffer->line[row], shown->line[row], buffer->w) == 0; };
    for (int row = 0; row < buffer->h;) {
        if (same(row)) {
            row++;
            continue;
        }
        const int first = row;
        while (row < buffer->h && !same(row))
            row++;
        blit(buffer, screen, 0, first, 0, first, buffer->w, row - first);
        blit(buffer, shown, 0, first, 0, first, buffer->w, row - first);
    }
}

// A key wait that can be interrupted by the close button. Headless, an empty
// queue gets one more chance from the test's feeder before the wait gives up,
// since no one could ever press a key there.
void awaitkey()
{
    if (headless) {
        if (keyqueue.empty() && onshow)
            onshow();
        if (keyqueue.empty()) {
            std::fputs("wizboard: a key was awaited with none queued\n", stderr);
            std::abort();
        }
        return;
    }
    while (!keypressed()) {
        answerclose();
        rest(1);
    }
}

int queuepressed() { return !keyqueue.empty(); }

int queueread()
{
    if (keyqueue.empty())
        return 0;
    const int k = keyqueue.front();
    keyqueue.pop_front();
    return k;
}

} // namespace

// ---- Device, pages, pacing and keyboard ------------------------------------

void TimingProc() { TimingVar++; }

void initgraph(int*, int*, const char*)
{
    graphfault = nullptr;
    if (allegro_init() != 0) {
        fail(*allegro_error ? "Allegro cannot start" : "Allegro cannot start (is there an X display?)",
             allegro_error);
        return;
    }
    allegroup = true;
    if (install_keyboard() != 0) {
        fail("no keyboard", allegro_error);
        return;
    }
    // Without a sound device the game runs silent; that is no failure.
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
        std::fprintf(stderr, "wizboard: no sound (%s)\n", allegro_error);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        fail("the 640 by 480 window cannot be opened", allegro_error);
        return;
    }
    set_close_button_callback(closebutton);
    buffer = create_bitmap(SCREEN_W, SCREEN_H);
    shown = create_bitmap(SCREEN_W, SCREEN_H);
    shownfull = false;
    if (!buffer || !shown) {
        fail("no memory for the drawing page", nullptr);
        releasepage();
        return;
    }
    if (!loadfont()) {
        releasepage();
        return;
    }
    TimingVar = 0;
    if (install_int_ex(TimingProc, PACETICK) != 0) {
        fail("the frame timer cannot be installed", allegro_error);
        releasepage();
        return;
    }
    starttone();
}

int graphresult() { return graphfault ? 0 : 1; }

void closegraph()
{
    releasepage();
    stoptone();
    graphfault = "the graphics layer has been closed";
}

void setactivepage(int) {}

void setvisualpage(int)
{
    if (!buffer)
        return;
    if (!headless)
        showpage();
    const int rested = pacingrest(TimingVar);
    if (rested > 0)
        rest(rested);
    TimingVar = 0;
    answerclose();
    if (onshow)
        onshow();
}

void cleardevice()
{
    if (buffer)
        clear_bitmap(buffer);
}

int getmaxx() { return 639; }
int getmaxy() { return 349; }

void delay(int ms)
{
    rest(ms);
    answerclose();
}

int bioskey(int cmd)
{
    if (cmd != 0) {
        answerclose();
        return keypressed();
    }
    awaitkey();
    return readkey() >> 8;
}

int getch()
{
    awaitkey();
    return readkey();
}

// ---- Drawing and text ------------------------------------------------------

void setcolor(int colour) { fgcolour = colour; }
void setfillstyle(int, int colour) { fillcolour = colour; }
void setbkcolor(int) {}
void settextstyle(int, int, int) {}

void bgi_line(int x1, int y1, int x2, int y2)
{
    if (buffer)
        line(buffer, x1, scaley(y1), x2, scaley(y2), fgcolour);
}

// A ball shrunk past nothing (the death animation, a zoom below zero) is not
// drawn: Allegro's clipping assumes a radius of 0 or more, and a negative one
// near the page's edge writes outside the page.
void bgi_circle(int x, int y, int radius)
{
    if (buffer && radius >= 0)
        circle(buffer, x, scaley(y), radius, fgcolour);
}

void fillellipse(int x, int y, int xradius, int)
{
    if (buffer && xradius >= 0)
        circlefill(buffer, x, scaley(y), xradius, fgcolour);
}

void fillpoly(int count, const int* points)
{
    // Every caller passes four points; a longer list is drawn by its first seven.
    constexpr int ROOM = 7;
    if (!buffer || count < 1)
        return;
    if (count > ROOM)
        count = ROOM;
    int copy[2 * ROOM];
    for (int k = count - 1, j = 0; k >= 0; k--, j++) {
        copy[2 * j] = points[2 * k];
        copy[2 * j + 1] = scaley(points[2 * k + 1]);
    }
    polygon(buffer, count, copy, fillcolour);
    for (int k = count - 2; k >= 0; k--)
        line(buffer, copy[2 * k], copy[2 * k + 1], copy[2 * k + 2], copy[2 * k + 3], fgcolour);
    line(buffer, copy[0], copy[1], copy[2 * count - 2], copy[2 * count - 1], fgcolour);
}

void drawpoly(int count, const int* points)
{
    if (!buffer)
        return;
    for (int k = count - 2; k >= 0; k--)
        line(buffer, points[2 * k], scaley(points[2 * k + 1]),
             points[2 * k + 2], scaley(points[2 * k + 3]), fgcolour);
}

void outtextxy(int x, int y, const char* text)
{
    if (buffer && selfont)
        textprintf_ex(buffer, selfont, x, scaley(y), fgcolour, -1, "%s", text);
}

// ---- Tone and chance -------------------------------------------------------

void sound(int frequency)
{
    if (toneplaying)
        adjust_sample(&SquareWave, 255, 128, frequency * 1000, 1);
}

void nosound()
{
    if (toneplaying)
        adjust_sample(&SquareWave, 255, 128, 1000, 1);
}

void randomize() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

// Any n below 1 is taken as 1, so that no caller can divide by zero.
int bgi_random(int n) { return std::rand() % (n < 1 ? 1 : n); }

// ---- Without a window ------------------------------------------------------

bool openheadless()
{
    graphfault = nullptr;
    if (!allegroup) {
        if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
            fail("Allegro cannot start", allegro_error);
            return false;
        }
        allegroup = true;
        set_color_depth(8);
        install_keyboard_hooks(queuepressed, queueread);
    }
    headless = true;
    keyqueue.clear();
    TimingVar = 0;
    if (!buffer)
        buffer = create_bitmap(640, 480);
    if (!buffer) {
        fail("no memory for the drawing page", nullptr);
        return false;
    }
    clear_bitmap(buffer);
    if (!selfont && !loadfont())
        return false;
    return true;
}

void closeheadless()
{
    releasepage();
    keyqueue.clear();
    onshow = nullptr;
}

int pagepixel(int x, int row)
{
    if (!buffer || x < 0 || row < 0 || x >= buffer->w || row >= buffer->h)
        return -1;
    return getpixel(buffer, x, row);
}

void queuekey(int scancode, int ascii) { keyqueue.push_back(scancode << 8 | (ascii & 0xff)); }

int queuedkeys() { return static_cast<int>(keyqueue.size()); }
