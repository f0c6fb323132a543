#pragma once
// The shared state every layer above the platform reads: the wizards, their
// figures, the screen metrics and panels, the control state that the view
// shows, and the scratch of the loops.

#include "gfx/gfx.h"

constexpr int MAXWIZ = 8;        // every per-wizard array has this many entries
constexpr int MINWIZ = 2;        // the fewest wizards a game can have
constexpr int NOWIZ = 9;         // "no wizard" in crswiz, order and the first turn
constexpr int DEADPOS = 999;     // board position of a killed wizard, off the board
constexpr int MAXBALLS = 12;     // balls a figure row holds: 1 + 4 * 12 of 50 floats
constexpr int MAXSTICKS = 6;     // stick pairs a stick row holds: 2 * 6 + 2 of 15 ints

// A board square's centre, in board units.
struct Square {
    int x, y;
};

// Starting squares by number of wizards: row n - MINWIZ for n wizards.
constexpr Square STARTS[MAXWIZ - MINWIZ + 1][MAXWIZ] = {
    {{75, 125}, {75, 25}},
    {{75, 125}, {135, 25}, {15, 25}},
    {{15, 135}, {135, 135}, {135, 15}, {15, 15}},
    {{75, 135}, {135, 95}, {105, 25}, {45, 25}, {15, 95}},
    {{75, 145}, {145, 125}, {145, 25}, {75, 5}, {5, 25}, {5, 125}},
    {{75, 145}, {135, 135}, {145, 45}, {105, 5}, {45, 5}, {5, 45}, {15, 135}},
    {{75, 145}, {145, 145}, {145, 75}, {145, 5}, {75, 5}, {5, 5}, {5, 75}, {5, 145}},
};

// The wizards' colours and names as deftables sets them.
constexpr int WIZCOLOURS[MAXWIZ] = {CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY, LIGHTBLUE, LIGHTGREEN};
constexpr const char* WIZNAMES[MAXWIZ] = {"Orrin", "Kib",    "Quill",      "Odo Fustwick",
                                          "Zarno", "Wimble", "Ulmo Prask", "Galvric"};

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

// ---- Control state, set by play control and shown by the view --------------

inline int cmode;                // 0 rotate/scale, 1 cursor, 2 wizard movement
inline int moving;               // 1 while a walk or an animation runs: no cursor square
inline int actioncam;            // 1 while the view follows the wizard whose turn it is
inline int curx, cury;           // the cursor square's centre

// ---- Screen metrics and panels ---------------------------------------------

inline int maxx, maxy;           // 639 and 349, the logical screen's last column and row
inline int hmaxx, hmaxy;         // 319 and 174, its centre
inline int polypoints[8];        // title panel behind the current wizard's name
inline int fullscr[8];           // the whole logical screen, for the status screen

// ---- Shared scratch --------------------------------------------------------

inline int temp[8];              // counters of the frame loops, which must survive the frames they draw
inline int changed;              // set by the one branch of a key handler that acted

// ---- Operations ------------------------------------------------------------

void resetgame();                // this layer's variables back to their values at load
void deftables();                // the wizards' default colours and names
void readfigures();              // the eight figure rows from "wizard.dat"
const char* wizname(int w);      // name1 .. name8 for wizard 0 .. 7, name1 otherwise
