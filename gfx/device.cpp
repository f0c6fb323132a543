// The device: a window holding one memory page, shown by copying the rows that
// changed and paced by 5 ms ticks of the clock; or, for tests, the page alone.

#include "gfx/gfx.h"
#include "gfx/layer.h"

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
bool blind;

namespace {

constexpr int DELAYSLICEMS = 50;

int scale = 1;                   // window pixels per page pixel, each way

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

// Allegro's own text, else the C library's: without an X server, or short of
// memory, Allegro says nothing and only errno tells.
const char* startfault()
{
    if (*allegro_error)
        return allegro_error;
    if (errno)
        return std::strerror(errno);
    const char* display = std::getenv("DISPLAY");
    return display && *display ? nullptr : "DISPLAY is not set";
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
// the rows that changed since the last show are sent. Whether any were.
bool showpage()
{
    if (!shownfull) {
        sendrows(0, buffer->h);
        blit(buffer, shown, 0, 0, 0, 0, buffer->w, buffer->h);
        shownfull = true;
        return true;
    }
    bool sent = false;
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
        sent = true;
    }
    return sent;
}

} // namespace

void fail(const char* what, const char* why)
{
    std::snprintf(faultline, sizeof faultline, "%s%s%s", what, why && *why ? ": " : "", why ? why : "");
    graphfault = faultline;
}

// The close button's request, or a stop signal's, is carried out on the game
// thread, at a frame or a key wait, so that the shell ends the run as cleanly
// as on Escape.
void answerclose()
{
    if ((closepressed || stopsignal) && onclosebutton) {
        closepressed = false;
        onclosebutton();
    }
}

void setscale(int k) { scale = k >= 1 && k <= MAXSCALE ? k : 1; }

void initgraph(int*, int*, const char*)
{
    graphfault = nullptr;
    namewindow();
    // Allegro starts its background thread here; the game thread keeps its
    // own slack so that its frame pace stays as sharp as before.
    errno = 0;
    lendslack();
    const int started = startallegro();
    takebackslack();
    if (started != 0) {
        fail("Allegro cannot start", startfault());
        return;
    }
    allegroup = true;
    three_finger_flag = FALSE; // Ctrl+Alt+End would kill the game without its closing line
    if (install_keyboard() != 0) {
        fail("no keyboard", allegro_error);
        return;
    }
    // Without a sound device the game runs silent; that is no failure.
    installsound();
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, PAGEW * scale, PAGEH * scale, 0, 0) != 0) {
        char what[60];
        std::snprintf(what, sizeof what, "the %d by %d window cannot be opened", PAGEW * scale,
                      PAGEH * scale);
        fail(what, allegro_error);
        return;
    }
    seticon();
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
    startticks();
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
    if (!headless && showpage())
        sendframe();
    feedtone();
    countticks();
    sleepms(pacingrest(TimingVar));
    resetticks();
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

// A long rest goes in slices, each keeping the tone's ring ahead of the mixer.
void delay(int ms)
{
    for (int left = ms; left > 0; left -= DELAYSLICEMS) {
        sleepms(left < DELAYSLICEMS ? left : DELAYSLICEMS);
        feedtone();
    }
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
