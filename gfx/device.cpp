// The device: a window holding one memory page, shown by copying the rows that
// changed and paced by a 5 ms timer; or, for tests, the page alone.

#include "gfx/gfx.h"
#include "gfx/layer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

BITMAP* buffer;
std::atomic<int> TimingVar;
const char* graphfault = "the graphics layer has not been opened";
void (*onclosebutton)();
void (*onshow)();

BITMAP* shown;
bool shownfull;
bool allegroup;
bool headless;
bool blind;

namespace {

constexpr int TICKMS = 5;        // the pacing timer's period
constexpr int PAGEW = 640, PAGEH = 480; // the page, whatever the window's size

int scale = 1;                   // window pixels per page pixel, each way

std::atomic<bool> closepressed;
char faultline[200];

void closebutton() { closepressed = true; }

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

// Page rows first .. first + count - 1 into the window, each pixel a block of
// scale by scale.
void sendrows(int first, int count)
{
    if (scale == 1)
        blit(buffer, screen, 0, first, 0, first, buffer->w, count);
    else
        stretch_blit(buffer, screen, 0, first, buffer->w, count, 0, first * scale, buffer->w * scale,
                     count * scale);
}

// Converting the 8-bit page for the window is most of a frame's cost, so only
// the rows that changed since the last show are sent.
void showpage()
{
    if (!shownfull) {
        sendrows(0, buffer->h);
        blit(buffer, shown, 0, 0, 0, 0, buffer->w, buffer->h);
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
        sendrows(first, row - first);
        blit(buffer, shown, 0, first, 0, first, buffer->w, row - first);
    }
}

} // namespace

void fail(const char* what, const char* why)
{
    std::snprintf(faultline, sizeof faultline, "%s%s%s", what, why && *why ? ": " : "", why ? why : "");
    graphfault = faultline;
}

// The close button's request is carried out on the game thread, at a frame or
// a key wait, so that the shell ends the run as cleanly as on Escape.
void answerclose()
{
    if (closepressed && onclosebutton) {
        closepressed = false;
        onclosebutton();
    }
}

void TimingProc() { TimingVar++; }

void setscale(int k) { scale = k >= 1 && k <= MAXSCALE ? k : 1; }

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
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, PAGEW * scale, PAGEH * scale, 0, 0) != 0) {
        char what[60];
        std::snprintf(what, sizeof what, "the %d by %d window cannot be opened", PAGEW * scale,
                      PAGEH * scale);
        fail(what, allegro_error);
        return;
    }
    set_close_button_callback(closebutton);
    buffer = create_bitmap(PAGEW, PAGEH);
    shown = create_bitmap(PAGEW, PAGEH);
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
    if (install_int_ex(TimingProc, MSEC_TO_TIMER(TICKMS)) != 0) {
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
    scale = 1;
    graphfault = "the graphics layer has been closed";
}

void setactivepage(int) {}

void setvisualpage(int)
{
    if (!buffer && !blind)
        return;
    if (!headless)
        showpage();
    // Blind runs play games as fast as they go.
    const int rested = pacingrest(TimingVar);
    if (rested > 0 && !blind)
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
    if (!blind)
        rest(ms);
    answerclose();
}

// ---- Without a window ------------------------------------------------------

namespace {

bool startheadless()
{
    graphfault = nullptr;
    if (!allegroup) {
        if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
            fail("Allegro cannot start", allegro_error);
            return false;
        }
        allegroup = true;
        set_color_depth(8);
        installqueue();
    }
    headless = true;
    clearqueue();
    TimingVar = 0;
    return true;
}

} // namespace

bool openblind()
{
    releasepage();
    blind = true;
    return startheadless();
}

bool openheadless()
{
    blind = false;
    if (!startheadless())
        return false;
    if (!buffer)
        buffer = create_bitmap(PAGEW, PAGEH);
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
    blind = false;
    clearqueue();
    onshow = nullptr;
}

int pagepixel(int x, int row)
{
    if (!buffer || x < 0 || row < 0 || x >= buffer->w || row >= buffer->h)
        return -1;
    return getpixel(buffer, x, row);
}
