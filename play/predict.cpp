// A joiner's own moves shown ahead of the host's word. Before each of them
// everything it may change is kept: what the state's hash covers, the log of
// what was played, the control state and the view the picture is drawn from.
// None of them fights, so none reads the dice. Taken back, it all stands
// again exactly, and the next frame is drawn from it afresh. Each copy holds
// the whole log's ring, 160 KB, made up to three times a key: some tens of
// microseconds, nothing beside a frame's 20 ms.

#include "play/play.h"

#include <cstring>

namespace {

// Everything a move shown ahead may change. Of the control state only what
// a move changes: a quit or the camera's switch asked for meanwhile stays.
struct Kept {
    Board board;
    int handovers;
    int cmode, moving, curx, cury, oldx, oldy;
    Played played[PLAYEDRING];
    long playedcount, made;
    View view;
    Projection projection;
    Placement placement;
};

template <typename T>
void one(bool keeping, T& live, T& kept)
{
    if (keeping)
        std::memcpy(&kept, &live, sizeof live);
    else
        std::memcpy(&live, &kept, sizeof live);
}

// Each value between the game and k, one way or the other: one list for both.
void each(bool keeping, Kept& k)
{
    one(keeping, ::board, k.board);
    one(keeping, ::handovers, k.handovers);
    one(keeping, ::cmode, k.cmode);
    one(keeping, ::moving, k.moving);
    one(keeping, ::curx, k.curx);
    one(keeping, ::cury, k.cury);
    one(keeping, ::oldx, k.oldx);
    one(keeping, ::oldy, k.oldy);
    one(keeping, ::played, k.played);
    one(keeping, ::playedcount, k.playedcount);
    one(keeping, ::view, k.view);
    one(keeping, ::projection, k.projection);
    one(keeping, ::placement, k.placement);
}

void keep(Kept& k)
{
    k.made = movesmade();
    each(true, k);
}

void put(Kept& k)
{
    each(false, k);
    forgetmoves(k.made);
}

Kept trial;                      // the board before a step tried for a fight

// A move shown ahead, and the board before it: the first one's is the board
// as the host has it, and each confirmed hands that on to the next.
struct Shown {
    Move move;
    Kept before;
};
Shown shown[QUEUED];
int count;

// Whether a step would end on a living wizard: tried, and put back.
bool startsfight(Move m)
{
    keep(trial);
    stepways(m.way);
    const bool met = meeting() != NOWIZ;
    put(trial);
    return met;
}

} // namespace

int guesses() { return count; }

bool guess(Move m)
{
    if (m.kind == STEP && startsfight(m))
        return false;
    Shown& now = shown[count++];
    now.move = m;
    keep(now.before);
    guessing = 1;
    // A walk's S walks here and now: later moves are shown, confirmed or
    // taken back inside it.
    playmove(m);
    return true;
}

bool guessed(Move m) { return count != 0 && shown[0].move.kind == m.kind && shown[0].move.way == m.way; }

void confirmguess()
{
    const long from = playedsure;
    count--;
    for (int k = 0; k < count; k++)
        shown[k] = shown[k + 1];
    playedsure = count != 0 ? shown[0].before.playedcount : playedcount;
    guessing = count != 0 ? 1 : 0;
    // The hand-overs it made are the game's now: kept, as those played are.
    for (long k = from; k < playedsure; k++)
        if (playedat(k).kind == PLAYEDTURN && onturn)
            onturn();
}

void takeback()
{
    if (count == 0)
        return;
    put(shown[0].before);
    count = 0;
    guessing = 0;
    playedsure = playedcount;
    forgetframe();
    callturn();
}

void resetpredict()
{
    count = 0;
    guessing = 0;
}
