#pragma once
// The board by squares, as the computer's levels plan on it: who stands
// where, the walks each wizard can make, and the rounds without a wound.

#include "view/view.h"

#include <cstdlib>

// ---- The board by squares, as the computer's levels plan on it -------------
//
// Square c + r * SIDE is the one at column c and row r, counted from the
// board's corner at (0, 0).
constexpr int SIDE = 15;         // squares along each edge of the board
constexpr int SQUARES = SIDE * SIDE;
constexpr int FAR = 99;          // steps to a square no walk reaches this turn
constexpr int MAXPATH = 16;      // squares a walk lands on: the allowance, and one diagonal past it
constexpr int squareat(int bx, int by) { return (by - 5) / 10 * SIDE + (bx - 5) / 10; }
constexpr int column(int sq) { return sq % SIDE; }
constexpr int row(int sq) { return sq / SIDE; }
constexpr bool onboard(int c, int r) { return c >= 0 && c < SIDE && r >= 0 && r < SIDE; }

// Where a wizard's walk can end this turn: the steps to each square (FAR where
// none gets there) and the square each best walk comes from (-1 at the start).
struct Reach {
    int steps[SQUARES];
    int from[SQUARES];
};

inline int held[SQUARES];        // the wizard on each square as a plan sees it, NOWIZ for none
inline Reach mine;               // the walks of the wizard whose turn it is
inline Reach theirs[MAXWIZ];     // each other's walks in its next turn, the mover's square free
inline int lastworth;            // every living wizard's defence, plus their number
inline int lastwound;            // the hand-over at which lastworth last changed: a wound or a death

// The four below are asked for every square of every plan: defined here, so
// that each call costs no more than its sum.
inline bool alive(int w) { return w >= 0 && w < players && gone[w] == 0; } // wizard w is in the game and in play
inline int squareof(int w) { return squareat(wizx[w], wizy[w]); }          // the square wizard w stands on
inline int apart(int a, int b)   // squares between two, along the board's axes
{
    return std::abs(column(a) - column(b)) + std::abs(row(a) - row(b));
}
// How far sq lies from the board's middle, squared: a tie-break that favours
// no side of the board, so no seat by its side either.
inline int offmiddle(int sq)
{
    const int dx = column(sq) - SIDE / 2, dy = row(sq) - SIDE / 2;
    return dx * dx + dy * dy;
}
int nearest(int sq);             // squares from sq to the nearest other living wizard, FAR for none
void hold();                     // held[] from where the living wizards stand
void reach(int w, Reach& r);     // wizard w's walks this turn, on held[]
void survey();                   // held[], mine and theirs[] for the wizard whose turn it is
int pathto(int sq, int* path);   // mine's walk to sq: the squares it lands on in turn, their count
void countwounds();              // at every hand-over, played back or live: lastwound kept
int unhurt();                    // hand-overs since the last wound or death
void resetboard();               // the board and the count of wounds back to their values at load
