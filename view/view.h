#pragma once
// The board view: the sine table, the projection of the board, the grid, the
// cursor square and the figures, their far-to-near order, and one frame.

#include "game/game.h"

#include <cstdint>

constexpr int NOTICEHELD = -1;   // noticeframes of a notice held until it is taken away
constexpr int NOTICEFRAMES = 200; // four seconds at 50 frames a second
constexpr int NOTICEX = 5, NOTICEY = 299; // where the notice is drawn, above the mode caption
constexpr int NOTICEROWS = 4;    // rows over the notice for how a host is reached
constexpr int NOTICEH = 21;      // logical rows from one of them to the next: the font's 28 and more
constexpr int OWNX = 5, OWNY = 32; // where the line of which wizard is played here is drawn

// ---- The view's state, grouped by owner, as the game's is ------------------

// The view and how the board is drawn.
struct View {
    float zoom = 300.0f;         // view scale of board, heights and radii; 100 in play
    int angle = 269;             // rotation in whole degrees, brought into 0..360 each frame
    float major = 3.2f;          // horizontal reach of a corner per unit of zoom
    float angchange = 6.0f;      // how many times flatter than wide the tilted view is
    float minor = 0.0f;          // vertical reach of a corner per unit of zoom
    int three_d = 1;             // 1 tilted, 0 flat from above
    float acr = 0.0f, dwn = 0.0f; // the camera's pan of the board centre, screen units
    float x = 0.0f, y = 0.0f;    // board centre on the screen
    int grid = 0;                // 1 draws the grid lines
    int filled = 1;              // 1 fills the board, 0 outlines it
    int fillpeople = 1;          // the player's choice of filled figures
    int filledpeople = 1;        // how figures are drawn now: 1 filled, 0 outlined
    int lcol = YELLOW;           // grid colour
    int bcol = GREEN;            // board colour
    int bkcol = BLACK;           // background colour
};

// The two pages, and whether a screen of play holds the one shown.
struct Pages {
    int actscr = 1, nexscr = 0;  // page shown and page drawn; exchanged after every frame
    int screenup = 0;            // 1 while play's status or help screen holds the page:
                                 // frames show it as it stands, the board unseen under it
};

// The lines drawn over the board: the other machines' news, a replay's
// footer, and the hints' overlay.
struct Notices {
    char notice[128] = {};       // a line about the other machines, drawn while noticeframes lasts,
                                 // broken at spaces into rows that fit the page, the last at NOTICEY
    int noticeframes = 0;        // frames the notice still shows; NOTICEHELD until it is taken away
    char hostlines[NOTICEROWS][64] = {}; // how others reach this host, over the notice while awaited;
                                 // each on a black strip of its own width, the lowest row last
    char ownline[32] = {};       // across machines, under the name panel at the turns of this
                                 // machine's own wizard: which one it plays; empty for none
    char footer[64] = {};        // a line at the bottom right, beside the mode caption: a replay's
                                 // turn, speed and pause; empty for none
    void (*overlay)() = nullptr; // drawn over every frame before its border, when set: the hints
    std::uint64_t (*overlayfrom)() = nullptr; // what the overlay draws from, folded, when set
    std::uint64_t overlaynow = 0; // overlayfrom's value for this frame: one that differs is drawn
};

// The projection, recomputed by newang when the view changes.
struct Projection {
    float psadangle[361] = {};   // sine of 0..360 degrees
    float points[8] = {};        // the four board corners on the screen
    float t[8] = {};             // screen step per board unit along the four edges
    int intpoints[10] = {};      // the corners truncated, corner 0 repeated to close
    int gridx1[16] = {}, gridy1[16] = {}, gridx2[16] = {}, gridy2[16] = {},
        gridx3[16] = {}, gridy3[16] = {}, gridx4[16] = {}, gridy4[16] = {};
};

// What each frame projects before it draws.
struct Placement {
    int order[8] = {};           // wizards far to near; 9 past the last
    int placex[8] = {}, placey[8] = {}; // ground points, fresh only after wizpos
    int curs[8] = {};            // the cursor square's four corners
    int crswiz = NOWIZ;          // the wizard on the cursor square, 9 for none
};

// The balls of the figure projected last, which the frame writes before it reads.
struct Sketch {
    int cirx[15] = {}, ciry[15] = {};
};

inline View view;
inline Pages pages;
inline Notices notices;
inline Projection projection;
inline Placement placement;
inline Sketch sketch;

inline constexpr auto& zoom = view.zoom;
inline constexpr auto& angle = view.angle;
inline constexpr auto& major = view.major;
inline constexpr auto& angchange = view.angchange;
inline constexpr auto& minor = view.minor;
inline constexpr auto& three_d = view.three_d;
inline constexpr auto& acr = view.acr;
inline constexpr auto& dwn = view.dwn;
inline constexpr auto& x = view.x;
inline constexpr auto& y = view.y;
inline constexpr auto& grid = view.grid;
inline constexpr auto& filled = view.filled;
inline constexpr auto& fillpeople = view.fillpeople;
inline constexpr auto& filledpeople = view.filledpeople;
inline constexpr auto& lcol = view.lcol;
inline constexpr auto& bcol = view.bcol;
inline constexpr auto& bkcol = view.bkcol;

inline constexpr auto& actscr = pages.actscr;
inline constexpr auto& nexscr = pages.nexscr;
inline constexpr auto& screenup = pages.screenup;

inline constexpr auto& notice = notices.notice;
inline constexpr auto& noticeframes = notices.noticeframes;
inline constexpr auto& hostlines = notices.hostlines;
inline constexpr auto& ownline = notices.ownline;
inline constexpr auto& footer = notices.footer;
inline constexpr auto& overlay = notices.overlay;
inline constexpr auto& overlayfrom = notices.overlayfrom;
inline constexpr auto& overlaynow = notices.overlaynow;

inline constexpr auto& psadangle = projection.psadangle;
inline constexpr auto& points = projection.points;
inline constexpr auto& t = projection.t;
inline constexpr auto& intpoints = projection.intpoints;
inline constexpr auto& gridx1 = projection.gridx1;
inline constexpr auto& gridy1 = projection.gridy1;
inline constexpr auto& gridx2 = projection.gridx2;
inline constexpr auto& gridy2 = projection.gridy2;
inline constexpr auto& gridx3 = projection.gridx3;
inline constexpr auto& gridy3 = projection.gridy3;
inline constexpr auto& gridx4 = projection.gridx4;
inline constexpr auto& gridy4 = projection.gridy4;

inline constexpr auto& order = placement.order;
inline constexpr auto& placex = placement.placex;
inline constexpr auto& placey = placement.placey;
inline constexpr auto& curs = placement.curs;
inline constexpr auto& crswiz = placement.crswiz;

inline constexpr auto& cirx = sketch.cirx;
inline constexpr auto& ciry = sketch.ciry;

// ---- Operations ------------------------------------------------------------

void resetview();                // this layer's variables back to their values at load
void re_calc();                  // fills the sine table
void newang();                   // corners, step vectors and grid of the current view
void viewchange();               // tilted and flat view into each other
void update();                   // angle into range, board centre, crswiz
void wizpos();                   // every wizard's ground point into placex, placey
void zbufs();                    // the wizards far to near into order, ties to the lower index
void cursor();                   // the cursor square's corners into curs
void point_workout();            // zbufs, then cursor
void wiz3d();                    // balls of figure cwiz into cirx, ciry
void display();                  // one frame drawn and shown; not drawn when nothing it shows changed,
                                 // nor while a screen holds the page
void drawnotices();              // on the page drawn: the notice in its rows over the caption, how a
                                 // host is reached over it, and which wizard this machine plays
void forgetframe();              // the next frame is drawn whatever the last one was
void swappages();                // actscr and nexscr exchanged, after a page is shown
