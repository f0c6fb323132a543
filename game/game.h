#pragma once
// The game shell: the wizards, their figures, the screen metrics and panels,
// the shared scratch, and the run from start-up to shutdown.

constexpr int MAXWIZ = 8;        // every per-wizard array has this many entries
constexpr int NOWIZ = 9;         // "no wizard" in crswiz, order and the first turn
constexpr int DEADPOS = 999;     // board position of a killed wizard, off the board
constexpr int MAXBALLS = 12;     // balls a figure row holds: 1 + 4 * 12 of 50 floats
constexpr int MAXSTICKS = 6;     // stick pairs a stick row holds: 2 * 6 + 2 of 15 ints

// ---- Wizards and turns -----------------------------------------------------

inline int players;              // wizards in the game; menu sets 8
inline int wizx[MAXWIZ];         // board position, a square centre 5..145; 999 once dead
inline int wizy[MAXWIZ];
inline int wizatt[MAXWIZ];       // attack rating 1..5, fixed for the game
inline int wizdef[MAXWIZ];       // defence rating 1..5, one lower per hit taken
inline int gone[MAXWIZ];         // 1 once killed
inline int col[MAXWIZ];          // figure colour; the cursor outline of the wizard's turn
inline char name1[20], name2[20], name3[20], name4[20],
            name5[20], name6[20], name7[20], name8[20];
inline int turn;                 // whose turn it is; 9 just before the first turn
inline int moves;                // steps allowed in one movement phase, 10

// ---- Figure model, read from "wizard.dat" ----------------------------------

inline float wiz[MAXWIZ][50];    // ball count, then x, y offset, height, radius per ball
inline int num[MAXWIZ];          // ball count, truncated
inline int ballz[MAXWIZ][15];    // stick count, then the ball indices of the sticks
inline int cwiz;                 // the figure being read, projected or drawn

// Why "wizard.dat" was refused by the last readfigures, or null.
inline const char* figurefault;

// ---- Screen metrics and panels ---------------------------------------------

inline int maxx, maxy;           // 639 and 349, the logical screen's last column and row
inline int hmaxx, hmaxy;         // 319 and 174, its centre
inline int polypoints[8];        // title panel behind the current wizard's name
inline int fullscr[8];           // the whole logical screen, for the status screen

// ---- Shared scratch --------------------------------------------------------

inline int temp[8];              // loop counters; each operation keeps to its own elements
inline int changed;              // set by the one branch of a key handler that acted

// ---- Operations ------------------------------------------------------------

void loadstate();                // every game variable back to its value at load; the
                                 // layer's own belong to initgraph and closegraph
void deftables();                // the wizards' default colours and names
void readfigures();              // the eight figure rows from "wizard.dat"
void menu();
void start();
void program();
void endrun();                   // the closing line and the layer closed
int wizboard();                  // the entry: the run and its exit status
const char* wizname(int w);      // name1 .. name8 for wizard 0 .. 7, name1 otherwise
