// The board as the computer's levels plan on it: the squares, who stands
// where, the walks each wizard has this turn, and the rounds since anyone
// was hurt, which the planning levels wait out before they close in.

#include "play/play.h"

#include <algorithm>
#include <cstdint>

int nearest(int sq)
{
    int near = FAR;
    for (int o = 0; o < players; o++)
        if (o != turn && alive(o))
            near = std::min(near, apart(sq, squareof(o)));
    return near;
}

void hold()
{
    std::fill(held, held + SQUARES, NOWIZ);
    for (int w = 0; w < players; w++)
        if (alive(w))
            held[squareof(w)] = w;
}

namespace {

// Each square's neighbour in each of TRYORDER's ways, or -1 off the board.
struct Neighbours {
    int to[SQUARES][WAYS];
};

Neighbours neighbours()
{
    Neighbours n{};
    for (int sq = 0; sq < SQUARES; sq++)
        for (int t = 0; t < WAYS; t++) {
            const Way& k = WAYTABLE[TRYORDER[t]];
            const int cx = column(sq) + k.dx, cy = row(sq) + k.dy;
            n.to[sq][t] = onboard(cx, cy) ? cx + cy * SIDE : -1;
        }
    return n;
}

const Neighbours NEAR = neighbours();

constexpr int MARKWORDS = (SQUARES + 63) / 64; // a bit for each square

} // namespace

// A walk lands only on free squares on its way; a wizard's square can end it,
// and a key may still be pressed while fewer than the allowance of steps are
// done. The walks come from one key each, tried in TRYORDER, so of two as
// short the first found stands.
void reach(int w, Reach& r)
{
    std::fill(r.steps, r.steps + SQUARES, FAR);
    std::fill(r.from, r.from + SQUARES, -1);
    const int start = squareof(w);
    r.steps[start] = 0;
    // Steps only grow along a walk, so taking the squares by their steps in
    // order settles each before it is walked on from; within a count of
    // steps they are taken in board order, which settles the ties. Each
    // count marks the squares given it, so no walk scans the whole board.
    const int walked = std::min(moves, MAXPATH - 1);
    std::uint64_t given[MAXPATH][MARKWORDS] = {};
    given[0][start / 64] |= std::uint64_t{1} << (start % 64);
    for (int s = 0; s < walked; s++)
        for (int word = 0; word < MARKWORDS; word++)
            for (std::uint64_t marks = given[s][word]; marks != 0; marks &= marks - 1) {
                const int sq = word * 64 + __builtin_ctzll(marks);
                // A square given fewer steps later was walked on from then.
                if (r.steps[sq] != s || (sq != start && held[sq] != NOWIZ))
                    continue;
                for (int k = 0; k < WAYS; k++) {
                    const int to = NEAR.to[sq][k];
                    if (to < 0)
                        continue;
                    const int far = s + WAYTABLE[TRYORDER[k]].cost;
                    if (far < r.steps[to]) {
                        r.steps[to] = far;
                        r.from[to] = sq;
                        if (far < walked)
                            given[far][to / 64] |= std::uint64_t{1} << (to % 64);
                    }
                }
            }
}

void survey()
{
    hold();
    const int start = squareof(turn);
    reach(turn, mine);
    // Where the others could be next turn: the square this wizard leaves is
    // free to them, the one it ends on is the one they come for.
    held[start] = NOWIZ;
    for (int o = 0; o < players; o++)
        if (o != turn && alive(o))
            reach(o, theirs[o]);
    held[start] = turn;
}

int pathto(int sq, int* path)
{
    int n = 0;
    for (int at = sq; mine.from[at] != -1 && n < MAXPATH; at = mine.from[at])
        path[n++] = at;
    std::reverse(path, path + n);
    return n;
}

void countwounds()
{
    int worth = 0;
    for (int w = 0; w < players; w++)
        if (alive(w))
            worth += wizdef[w] + 1;
    if (worth != lastworth) {
        lastworth = worth;
        lastwound = handovers;
    }
}

int unhurt() { return handovers - lastwound; }

void resetboard()
{
    std::fill(held, held + SQUARES, NOWIZ);
    mine = Reach{};
    std::fill(theirs, theirs + MAXWIZ, Reach{});
    lastworth = -1;
    lastwound = 0;
}
