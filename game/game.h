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

// ---- The state, grouped by owner -----------------------------------------
//
// Each struct's initial values are its values at load, so a reset is one
// assignment. The code reads every value by its own short name, bound below
// to its field.

// What decides the game: the state hash reads these and the dice, no more.
struct Board {
    int players = 0;             // wizards in the game; menu sets 8
    int wizx[MAXWIZ] = {};       // board position, a square centre 5..145; 999 once dead
    int wizy[MAXWIZ] = {};
    int wizatt[MAXWIZ] = {};     // attack rating 1..5, fixed for the game
    int wizdef[MAXWIZ] = {};     // defence rating 1..5, one lower per hit taken
    int gone[MAXWIZ] = {};       // 1 once killed
    int turn = 0;                // whose turn it is; 9 just before the first turn
    int moves = 10;              // steps allowed in one movement phase
    int done = 0;                // steps taken in this movement phase
};

// Who the wizards are and how they look, as "wizard.dat" and deftables give them.
struct Cast {
    int col[MAXWIZ] = {};        // figure colour; the cursor outline of the wizard's turn
    char name1[20] = {}, name2[20] = {}, name3[20] = {}, name4[20] = {},
         name5[20] = {}, name6[20] = {}, name7[20] = {}, name8[20] = {};
    float wiz[MAXWIZ][50] = {};  // ball count, then x, y offset, height, radius per ball
    int num[MAXWIZ] = {};        // ball count, truncated
    int ballz[MAXWIZ][15] = {};  // stick count, then the ball indices of the sticks
    const char* figurefault = nullptr; // why "wizard.dat" was refused by the last readfigures, or null
};

// The control state, set by play control and shown by the view.
struct Control {
    int cmode = 0;               // 0 rotate/scale, 1 cursor, 2 wizard movement
    int moving = 0;              // 1 while a walk or an animation runs: no cursor square
    int actioncam = 0;           // 1 while the view follows the wizard whose turn it is
    int curx = 0, cury = 0;      // the cursor square's centre
    int leave = 0;               // 1 once the game is to end
    int adder = 0;               // step of the view keys and the camera; menu sets 1
    int oldx = 0, oldy = 0;      // the current wizard's square before this key acted
};

// The logical screen's metrics and panels, which the set-up fixes.
struct Metrics {
    int maxx = 0, maxy = 0;      // 639 and 349, the logical screen's last column and row
    int hmaxx = 0, hmaxy = 0;    // 319 and 174, its centre
    int polypoints[8] = {};      // title panel behind the current wizard's name
    int fullscr[8] = {};         // the whole logical screen, for the status screen
};

// Scratch that outlives the call that writes it.
struct Scratchpad {
    int cwiz = 0;                // the figure being read, projected or drawn
    int temp[8] = {};            // counters of the frame loops, which must survive the frames they draw
    int changed = 0;             // set by the one branch of a key handler that acted
};

inline Board board;
inline Cast cast;
inline Control control;
inline Metrics metrics;
inline Scratchpad scratchpad;

inline constexpr auto& players = board.players;
inline constexpr auto& wizx = board.wizx;
inline constexpr auto& wizy = board.wizy;
inline constexpr auto& wizatt = board.wizatt;
inline constexpr auto& wizdef = board.wizdef;
inline constexpr auto& gone = board.gone;
inline constexpr auto& turn = board.turn;
inline constexpr auto& moves = board.moves;
inline constexpr auto& done = board.done;

inline constexpr auto& col = cast.col;
inline constexpr auto& name1 = cast.name1;
inline constexpr auto& name2 = cast.name2;
inline constexpr auto& name3 = cast.name3;
inline constexpr auto& name4 = cast.name4;
inline constexpr auto& name5 = cast.name5;
inline constexpr auto& name6 = cast.name6;
inline constexpr auto& name7 = cast.name7;
inline constexpr auto& name8 = cast.name8;
inline constexpr auto& wiz = cast.wiz;
inline constexpr auto& num = cast.num;
inline constexpr auto& ballz = cast.ballz;
inline constexpr auto& figurefault = cast.figurefault;

inline constexpr auto& cmode = control.cmode;
inline constexpr auto& moving = control.moving;
inline constexpr auto& actioncam = control.actioncam;
inline constexpr auto& curx = control.curx;
inline constexpr auto& cury = control.cury;
inline constexpr auto& leave = control.leave;
inline constexpr auto& adder = control.adder;
inline constexpr auto& oldx = control.oldx;
inline constexpr auto& oldy = control.oldy;

inline constexpr auto& maxx = metrics.maxx;
inline constexpr auto& maxy = metrics.maxy;
inline constexpr auto& hmaxx = metrics.hmaxx;
inline constexpr auto& hmaxy = metrics.hmaxy;
inline constexpr auto& polypoints = metrics.polypoints;
inline constexpr auto& fullscr = metrics.fullscr;

inline constexpr auto& cwiz = scratchpad.cwiz;
inline constexpr auto& temp = scratchpad.temp;
inline constexpr auto& changed = scratchpad.changed;

// ---- Operations ------------------------------------------------------------

void resetgame();                // this layer's variables back to their values at load
void deftables();                // the wizards' default colours and names
void readfigures();              // the eight figure rows from "wizard.dat"
const char* wizname(int w);      // name1 .. name8 for wizard 0 .. 7, name1 otherwise
