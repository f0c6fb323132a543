// The device: a window holding one memory page, shown by copying the rows that
// changed and paced by a 5 ms timer; or, for tests, the page alone.

#include "gfx/gfx.h"
#include "gfx/layer.h"

#include <xalleg.h>
#include <wizicon.xpm>

// The X window icon, as Allegro's manual declares it; no header does.
extern "C" void* allegro_icon;

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

BITMAP* buffer;
std::atomic<int> TimingVar;
const char* graphfault = "the graphics layer has not been opened";
void (*onclosebutton)();
void (*onshow)();

BITMAP* shown;
bool shownfull;
bool allegroup;
bool headless;

namespace {

constexpr int TICKMS = 5;        // the pacing timer's period

std::atomic<bool> closepressed;
char faultline[200];

void closebutton() { closepressed = true; }

// The sound libraries report every device they try on standard error, about
// eight lines of ALSA's on a machine without a sound card. Their search is
// kept off the terminal; the game says in one line of its own when it stays
// silent.
void installsound()
{
    std::fflush(stderr);
    const int terminal = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = terminal >= 0 && sink >= 0 && dup2(sink, STDERR_FILENO) >= 0;
    if (sink >= 0)
        close(sink);
    const bool installed = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0;
    if (quiet)
        dup2(terminal, STDERR_FILENO);
    if (terminal >= 0)
        close(terminal);
    // Without a device Allegro settles for its silent driver and calls that
    // success; the reason is what the last driver it tried left behind.
    if (!installed || !digi_driver || digi_driver->id == DIGI_NONE)
        std::fprintf(stderr, "wizboard: no sound (%s)\n", *allegro_error ? allegro_error : "no sound device found");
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

// Converting the 8-bit page for the window is most of a frame's cost, so only
// the rows that changed since the last show are sent.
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

void initgraph(int*, int*, const char*)
{
    graphfault = nullptr;
    // The game's own window icon and class, so that a desktop tells it from
    // other Allegro programs and matches it to its menu entry. Allegro makes
    // its window when it starts, and takes both then.
    allegro_icon = const_cast<char**>(wizicon_xpm);
    xwin_set_window_name("wizboard", "wizboard");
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
    installsound();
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
        installqueue();
    }
    headless = true;
    clearqueue();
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
    clearqueue();
    onshow = nullptr;
}

int pagepixel(int x, int row)
{
    if (!buffer || x < 0 || row < 0 || x >= buffer->w || row >= buffer->h)
        return -1;
    return getpixel(buffer, x, row);
}
