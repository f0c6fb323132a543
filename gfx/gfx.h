#pragma once
// The graphics, sound and keyboard layer: the classic 640 by 350 call set,
// implemented on Allegro 4. Nothing above this folder sees Allegro itself.

#include <atomic>

struct BITMAP;
struct DATAFILE;
struct FONT;
struct SAMPLE;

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

// ---- Device, pages, pacing and keyboard ------------------------------------

void initgraph(int* driver, int* mode, const char* path);
int graphresult();               // 1 when the layer is ready
void closegraph();
void setactivepage(int page);
void setvisualpage(int page);    // shows the page, then paces to 20 ms a frame
void cleardevice();
int getmaxx();                   // 639
int getmaxy();                   // 349
void delay(int ms);
int bioskey(int cmd);            // 0: wait and return the scancode; else: is a key waiting
int getch();                     // wait and return the whole key value
void TimingProc();

// Milliseconds setvisualpage rests for a count of timer ticks since the last show.
constexpr int pacingrest(int ticks) { return ticks <= 3 ? (4 - ticks) * 5 : 0; }

// ---- Drawing and text ------------------------------------------------------

// Logical row y of the 350-row call set to its row on the 480-row page.
constexpr int scaley(int y) { return y * 480 / 350; }

void setcolor(int colour);
void setfillstyle(int pattern, int colour);
void setbkcolor(int colour);
void settextstyle(int font, int direction, int size);
void bgi_line(int x1, int y1, int x2, int y2);
void bgi_circle(int x, int y, int radius);
void fillellipse(int x, int y, int xradius, int yradius);
void fillpoly(int count, const int* points);
void drawpoly(int count, const int* points);
void outtextxy(int x, int y, const char* text);

// ---- Tone and chance -------------------------------------------------------

void sound(int frequency);       // a tone of frequency / 2 Hz
void nosound();
void randomize();
int bgi_random(int n);

// ---- Without a window, for tests and tools ---------------------------------

// Allegro without a system driver: a memory page, "font.dat" from the working
// directory, no timer (so pacing never sleeps) and a key queue instead of a
// keyboard. False, with graphfault set, when the page or the font fails.
bool openheadless();
void closeheadless();
int pagepixel(int x, int row);   // palette index at a pixel of the page, -1 outside
void queuekey(int scancode, int ascii);
int queuedkeys();
// Called after every shown page; a headless test feeds its keys from here.
extern void (*onshow)();
