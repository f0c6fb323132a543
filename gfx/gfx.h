#pragma once
// The graphics, sound and keyboard layer: the classic 640 by 350 call set,
// implemented on Allegro 4. Nothing above this folder sees Allegro itself.

#include <atomic>
#include <cstddef>

struct BITMAP;
struct DATAFILE;
struct FONT;
struct SAMPLE;

// ---- Key codes: the keys the game answers, by the scancode the keyboard reports

namespace keycode {
constexpr int A = 1, C = 3, D = 4, E = 5, F = 6, I = 9, L = 12, Q = 17, S = 19, W = 23, X = 24, Z = 26;
constexpr int F1 = 47, F2 = 48, ESC = 59, BACKSPACE = 63, TAB = 64;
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
extern SAMPLE SquareWave;        // the looping square wave of the tone voice
extern std::atomic<int> TimingVar; // 5 ms ticks since the page was last shown
extern int fgcolour;             // drawing colour, set by setcolor
extern int fillcolour;           // fill colour, set by setfillstyle

// Why the layer is not ready: null once initgraph has succeeded.
extern const char* graphfault;

// Called on the game thread at the next frame or key wait after the window's
// close button was pressed; the game shell ends the run from there.
extern void (*onclosebutton)();

// ---- Device, pages and pacing ------------------------------------------------

void initgraph(int* driver, int* mode, const char* path); // window, page, font, timer, tone
int graphresult();               // 1 when the layer is ready
void closegraph();               // releases the page, the font and the tone
void setactivepage(int page);    // one page only: ignored
void setvisualpage(int page);    // shows the page, then paces to 20 ms a frame
void cleardevice();              // the page to colour 0
int getmaxx();                   // 639
int getmaxy();                   // 349
void delay(int ms);              // rests, answering the close button after
void TimingProc();               // the 5 ms timer's tick

// Milliseconds setvisualpage rests for a count of timer ticks since the last show.
constexpr int pacingrest(int ticks) { return ticks <= 3 ? (4 - ticks) * 5 : 0; }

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

// ---- Tone and chance -------------------------------------------------------

void sound(int frequency);       // a tone of frequency / 2 Hz
void nosound();                  // the tone silenced
void randomize();                // seeds the generator from the clock
int bgi_random(int n);           // 0..n-1; n below 1 is taken as 1

// ---- Data files ----------------------------------------------------------

// The file to open for a data file's name: the working directory's when it has
// one, else the installed game's data folder's, else the name as it is.
const char* datapath(const char* name);

// Why a datafile's bytes would be unsafe for Allegro's loader, or null when its
// structure holds and its first object is a font.
const char* datafilefault(const unsigned char* bytes, std::size_t size);

// ---- Without a window, for tests and tools ---------------------------------

// Allegro without a system driver: a memory page, "font.dat" from the working
// directory, no timer (so pacing never sleeps) and a key queue instead of a
// keyboard. False, with graphfault set, when the page or the font fails.
bool openheadless();
void closeheadless();            // page and font released, queue emptied
int pagepixel(int x, int row);   // palette index at a pixel of the page, -1 outside
void queuekey(int scancode, int ascii); // a key into the headless queue
int queuedkeys();                // keys waiting in the headless queue
// Called after every shown page; a headless test feeds its keys from here.
extern void (*onshow)();
// The seconds randomize seeds from: the clock's, unless a test pins them.
extern long (*clockseconds)();
