#pragma once
// The graphics, sound and keyboard layer: the classic 640 by 350 call set,
// implemented on Allegro 4. Nothing above this folder sees Allegro itself.

#include <atomic>
#include <cstddef>
#include <vector>

struct BITMAP;
struct DATAFILE;
struct FONT;
struct SAMPLE;

// ---- Key codes: the keys the game answers, by the scancode the keyboard reports

namespace keycode {
constexpr int A = 1, C = 3, D = 4, E = 5, F = 6, I = 9, L = 12, Q = 17, S = 19, W = 23, X = 24, Z = 26;
constexpr int F1 = 47, F2 = 48, ESC = 59, BACKSPACE = 63, TAB = 64;
// Only a game with hints answers these: the help screen, the cursor home, and
// the numeric keypad's digits, whatever Num Lock says.
constexpr int H = 8, HOME = 78;
constexpr int PAD1 = 38, PAD2 = 39, PAD3 = 40, PAD4 = 41, PAD5 = 42, PAD6 = 43, PAD7 = 44, PAD8 = 45, PAD9 = 46;
} // namespace keycode

// ---- Colours: the first entries of the 8-bit default palette ----------------

enum Colour : int {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE,
    SHADOW,                      // the palette's entry 16, black again: the title's shadow
};

// ---- Layer state -----------------------------------------------------------

extern BITMAP* buffer;           // the one drawing page, 640 by 480, 8 bits a pixel
extern DATAFILE* fontstore;      // "font.dat" as loaded
extern FONT* selfont;            // the datafile's first object: the font of all text
extern SAMPLE SquareWave;        // the looping ring of the tone's voice, which the game writes the wave into
extern std::atomic<int> TimingVar; // 5 ms ticks since the page was last shown, as last counted
extern int fgcolour;             // drawing colour, set by setcolor
extern int fillcolour;           // fill colour, set by setfillstyle

// Why the layer is not ready: null once initgraph has succeeded.
extern const char* graphfault;

// Called on the game thread at the next frame or key wait after the window's
// close button was pressed, or a stop signal came; the game shell ends the run
// from there.
extern void (*onclosebutton)();

// SIGINT, SIGTERM, SIGQUIT and SIGHUP ask the run to end as the close button
// does, and one ignored when the process started stays ignored (nohup, or a
// script's background job). A lost X display ends the process at once with a
// line on standard error and status 1. Called first thing; initgraph renews it.
void catchstops();
// The stop signal that came, or 0.
extern std::atomic<int> stopsignal;

// ---- Device, pages and pacing ------------------------------------------------

constexpr int MAXSCALE = 4;      // the largest window: 4 times 640 by 480
constexpr int PAGEW = 640, PAGEH = 480; // the page, and the window at scale 1

// The largest scale, 1 to MAXSCALE, whose window fits an area of w by h
// pixels; 1 when none does, since the game has no smaller window.
constexpr int largestscale(int w, int h)
{
    int k = MAXSCALE;
    while (k > 1 && (PAGEW * k > w || PAGEH * k > h))
        k--;
    return k;
}
// The usable area of the X display's screen: the window manager's work area
// when it names one, else the whole screen. False without a display.
bool screenarea(int& w, int& h);
void setscale(int k);            // before initgraph: the window k times 640 by 480, each page pixel k by k
void initgraph(int* driver, int* mode, const char* path); // window, page, font, ticks, tone
int graphresult();               // 1 when the layer is ready
void closegraph();               // releases the page, the font and the tone
void setactivepage(int page);    // one page only: ignored
void setvisualpage(int page);    // shows the page, then paces to 20 ms a frame
void cleardevice();              // the page to colour 0
int getmaxx();                   // 639
int getmaxy();                   // 349
void delay(int ms);              // rests, answering the close button after

// Milliseconds setvisualpage rests for a count of 5 ms ticks since the last show.
constexpr int pacingrest(int ticks) { return ticks <= 3 ? (4 - ticks) * 5 : 0; }

// The ticks come from the monotonic clock, as a 5 ms timer started with it
// would give them: those that fall after `fromns` and up to `tons`, both
// nanoseconds since the clock started.
constexpr int TICKMS = 5;
constexpr long long TICKNS = TICKMS * 1'000'000LL;
constexpr long long tickscrossed(long long fromns, long long tons) { return tons / TICKNS - fromns / TICKNS; }

// ---- Keyboard ----------------------------------------------------------------

int bioskey(int cmd);            // 0: wait and return the scancode; else: is a key waiting
int getch();                     // wait and return the whole key value

// ---- Drawing and text ------------------------------------------------------

// Logical row y of the 350-row call set to its row on the 480-row page.
constexpr int scaley(int y) { return y * 480 / 350; }

void setcolor(int colour);       // colour of lines, outlines and text
void setfillstyle(int pattern, int colour); // solid fill of fillpoly and fillellipse
void setbkcolor(int colour);     // ignored: the page clears to 0
void settextstyle(int font, int direction, int size); // ignored: one font
void bgi_line(int x1, int y1, int x2, int y2);
void bgi_circle(int x, int y, int radius);           // outline; none below radius 0
void fillellipse(int x, int y, int xradius, int yradius); // a filled circle of xradius
void fillpoly(int count, const int* points);         // filled, outlined and closed
void drawpoly(int count, const int* points);         // outline, not closed
void outtextxy(int x, int y, const char* text);      // text as it stands, no format
int textwidth(const char* text); // page pixels the text takes across in the font; 0 without one
int textheight();                // page rows of a line of the font; 0 without one

// ---- Tone and chance -------------------------------------------------------

void sound(int frequency);       // a tone of frequency / 2 Hz
void nosound();                  // the tone silenced

// Where a new tone starts among the samples of the tone's voice: where the
// last one, begun at `laststart` and held for `held` samples of real time,
// ends. Never before `mixerat`, the first sample the mixer has still to take,
// nor more than TONELAGMS after it, where a stalled mixer would leave the
// sound trailing the picture. A tone held TONECATCHUPMS or longer ends where
// the mixer stands if that is sooner, though not before it has sounded that
// long, so that a lag gathered over a run of short tones goes in the next
// long tone or silence. All at `rate` samples a second.
constexpr int TONELAGMS = 250;
constexpr int TONECATCHUPMS = 100;
constexpr long long tonestart(long long laststart, long long held, long long mixerat, int rate)
{
    const long long catchup = static_cast<long long>(rate) * TONECATCHUPMS / 1000;
    const long long lag = static_cast<long long>(rate) * TONELAGMS / 1000;
    const long long toend = mixerat - laststart;
    const long long kept = held < catchup ? held : toend < catchup ? catchup : toend < held ? toend : held;
    const long long at = laststart + kept;
    return at < mixerat ? mixerat : at > mixerat + lag ? mixerat + lag : at;
}
void randomize();                // seeds the generator from the clock
int bgi_random(int n);           // 0..n-1; n below 1 is taken as 1

// ---- Data files ----------------------------------------------------------

// The file to open for a data file's name: the working directory's when it has
// one, else the installed game's data folder's, else the name as it is.
const char* datapath(const char* name);

// The whole of a data file, found by datapath, at most limit bytes of it.
// Returns why it cannot be used, or null: anything but a regular file is
// refused unread (a FIFO or a terminal would block), and so is a larger file.
const char* readdatafile(const char* name, std::size_t limit, std::vector<unsigned char>& bytes);

// Why a datafile's bytes would be unsafe for Allegro's loader or unfit for the
// game, or null when they begin with a font and hold nothing that the loader
// would decode unchecked.
const char* datafilefault(const unsigned char* bytes, std::size_t size);
constexpr std::size_t FONTLIMIT = 4u << 20; // the most of font.dat the game reads

// ---- Without a window, for tests and tools ---------------------------------

// Allegro without a system driver: a memory page, "font.dat" from the working
// directory, no timer (so pacing never sleeps) and a key queue instead of a
// keyboard. False, with graphfault set, when the page or the font fails.
bool openheadless();
void closeheadless();            // page and font released, queue emptied
// Headless without a page or a font, for long runs of whole games: every
// drawing call returns at once and a shown page only calls onshow.
bool openblind();
int pagepixel(int x, int row);   // palette index at a pixel of the page, -1 outside
void queuekey(int scancode, int ascii); // a key into the headless queue
int queuedkeys();                // keys waiting in the headless queue
// Called after every shown page; a headless test feeds its keys from here.
extern void (*onshow)();
// The seconds randomize seeds from: the clock's, unless a test pins them.
extern long (*clockseconds)();
