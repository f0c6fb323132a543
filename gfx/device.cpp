// The device: a window holding one memory page, shown by copying the rows that
// changed and paced by 5 ms ticks of the clock; or, for tests, the page alone.

#include "gfx/private.h"

#include <xalleg.h>
#include <wizicon.xpm>

// The X window icon, as Allegro's manual declares it; no header does.
extern "C" void* allegro_icon;

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/auxv.h>
#include <unistd.h>

BITMAP* buffer;
std::atomic<int> TimingVar;
const char* graphfault = "the graphics layer has not been opened";
void (*onclosebutton)();
void (*onservice)();
void (*onshow)();

BITMAP* shown;
bool shownfull;
bool allegroup;
bool headless;
bool blind;
bool framesheld;

namespace {

BITMAP* heldpage;                // the page while frames are held

constexpr int PAGEW = 640, PAGEH = 480; // the page, whatever the window's size
constexpr int DELAYSLICEMS = 50;

int scale = 1;                   // window pixels per page pixel, each way

std::atomic<bool> closepressed;

char faultline[512];

void closebutton() { closepressed = true; }

// Why Allegro could not start. Most often the X display: Allegro then says
// nothing, and errno holds whatever Xlib's last call left there ("Resource
// temporarily unavailable" for a screen the server lacks), so the display is
// tried again here and named. Else Allegro's own text, else the C library's,
// as when short of memory.
const char* startfault()
{
    static char why[200];
    const int cause = errno;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "DISPLAY is not set";
    if (Display* display = XOpenDisplay(nullptr))
        XCloseDisplay(display);
    else
        return reason(why, "the X display \"%s\" cannot be opened", printable(name).c_str());
    if (*allegro_error)
        return allegro_error;
    return cause ? std::strerror(cause) : nullptr;
}

// allegro_init, with the game's stop handlers in place of Allegro's and the
// errno of its failure kept.
int startallegro()
{
    catchstops();
    // Allegro puts its own handlers in place of the game's while it starts; a
    // stop that comes meanwhile waits, and is answered once they are replaced.
    const sigset_t stops = stopset();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    const int started = allegro_init();
    const int cause = errno;
    catchstops();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = cause;
    return started;
}

// The rows blitted to the window wait in Xlib's queue until something flushes
// it, which Allegro's background thread does only every 10 ms or so; the frame
// goes now, under the screen's lock, as Allegro's own X calls are made.
void sendframe()
{
    if (!_xwin.display)
        return;
    acquire_screen();
    XFlush(_xwin.display);
    release_screen();
}

// Allegro titles the window after the binary's name, read from /proc; for a
// binary deeper than /proc can name, it takes the output of ps instead, line
// end and all. The name the binary was started by then serves.
void titlewindow()
{
    char self[PATH_MAX];
    if (readlink("/proc/self/exe", self, sizeof self) >= 0)
        return;
    if (const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN))) {
        const char* slash = std::strrchr(started, '/');
        set_window_title(slash ? slash + 1 : started);
    }
}

void releasepage()
{
    if (framesheld) {
        buffer = heldpage;
        heldpage = nullptr;
        framesheld = false;
    }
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
    const bool known = why && *why;
    graphfault = reason(faultline, "%s%s%s", what, known ? ": " : "", known ? why : "");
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
    // The game's own window icon and class, so that a desktop tells it from
    // other Allegro programs and matches it to its menu entry. Allegro makes
    // its window when it starts, and takes both then.
    allegro_icon = const_cast<char**>(wizicon_xpm);
    xwin_set_window_name("wizboard", "wizboard");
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
    titlewindow();
    three_finger_flag = FALSE; // Ctrl+Alt+End would kill the game without its closing line
    if (install_keyboard() != 0) {
        fail("no keyboard", allegro_error);
        return;
    }
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, PAGEW * scale, PAGEH * scale, 0, 0) != 0) {
        char what[60];
        fail(reason(what, "the %d by %d window cannot be opened", PAGEW * scale, PAGEH * scale),
             allegro_error);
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
    startticks();
    // The sound starts behind the window, and the game runs silent without
    // it: that is no failure.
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
    if (framesheld)
        return;
    if (!buffer && !blind)
        return;
    if (!headless && showpage())
        sendframe();
    feedtone();
    countticks();
    // The other machines are served on both sides of the rest: what this
    // frame played goes out before it, what came during it is read after.
    if (onservice)
        onservice();
    sleepms(pacingrest(TimingVar));
    resetticks();
    answerclose();
    if (onservice)
        onservice();
    if (onshow)
        onshow();
}

void cleardevice()
{
    if (buffer)
        clear_bitmap(buffer);
}

// The drawing calls all draw nothing without a page.
void holdframes(bool on)
{
    if (on == framesheld)
        return;
    if (on) {
        heldpage = buffer;
        buffer = nullptr;
    } else {
        buffer = heldpage;
        heldpage = nullptr;
    }
    framesheld = on;
}

int getmaxx() { return 639; }
int getmaxy() { return 349; }

// A long rest goes in slices, each keeping the tone's ring ahead of the mixer.
void delay(int ms)
{
    if (framesheld)
        return;
    for (int left = ms; left > 0; left -= DELAYSLICEMS) {
        sleepms(left < DELAYSLICEMS ? left : DELAYSLICEMS);
        feedtone();
        if (onservice)
            onservice();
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
