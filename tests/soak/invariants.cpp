// The rules every shown frame has to obey, whatever the keys did before it:
// the wizards of the game on square centres with sound ratings, the dead off the board,
// the turn with a living wizard, and the control flags within their values.

#include "tests/soak/invariants.h"

#include "run/run.h"

#include <cstdarg>
#include <cstdio>

namespace {

char why[240];
char line[400];

[[gnu::format(printf, 1, 2)]] const char* say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, sizeof why, format, args);
    va_end(args);
    return why;
}

bool oncentre(int v) { return v >= 5 && v <= 145 && (v - 5) % 10 == 0; }
bool israting(int v) { return v >= 1 && v <= 5; }
bool isflag(int v) { return v == 0 || v == 1; }

const char* wizardfault(int w)
{
    // Attack never changes and defence only drops, in play or out of it.
    if (!israting(wizatt[w]))
        return say("wizard %d has attack %d", w, wizatt[w]);
    if (gone[w] == 1) {
        if (wizx[w] != DEADPOS || wizy[w] != DEADPOS)
            return say("wizard %d is dead but stands at (%d, %d)", w, wizx[w], wizy[w]);
        if (wizdef[w] > 5)
            return say("wizard %d is dead with defence %d", w, wizdef[w]);
        return nullptr;
    }
    if (gone[w] != 0)
        return say("wizard %d has gone %d", w, gone[w]);
    if (!oncentre(wizx[w]) || !oncentre(wizy[w]))
        return say("wizard %d is in play at (%d, %d), not on a square centre", w, wizx[w], wizy[w]);
    // A fatal hit can take the last defence point; the loser is shown dying
    // with 0 before it leaves the board.
    const bool dying = deady == 1 && w == playhit && wizdef[w] == 0;
    if (!israting(wizdef[w]) && !dying)
        return say("wizard %d is in play with defence %d", w, wizdef[w]);
    return nullptr;
}

} // namespace

const char* Watch::check()
{
    if (players < MINWIZ || players > MAXWIZ)
        return say("players is %d", players);
    for (int w = 0; w < players; w++)
        if (const char* fault = wizardfault(w))
            return fault;
    // Wizards beyond the game's number are never placed, rated or killed.
    for (int w = players; w < MAXWIZ; w++)
        if (wizx[w] != 0 || wizy[w] != 0 || gone[w] != 0 || wizatt[w] != 0 || wizdef[w] != 0)
            return say("wizard %d is not in a game of %d but has changed", w, players);
    for (int a = 0; a < players; a++)
        for (int b = a + 1; b < players; b++)
            if (gone[a] == 0 && gone[b] == 0 && wizx[a] == wizx[b] && wizy[a] == wizy[b])
                return say("wizards %d and %d share the square (%d, %d)", a, b, wizx[a], wizy[a]);

    if (turn != NOWIZ) {
        if (turn < 0 || turn >= players)
            return say("turn is %d", turn);
        if (gone[turn] != 0)
            return say("turn %d names a dead wizard", turn);
    }

    if (curx != 0 || cury != 0)
        cursorplaced = true;
    if (cursorplaced && (!oncentre(curx) || !oncentre(cury)))
        return say("the cursor is at (%d, %d), not on a square centre", curx, cury);
    if (crswiz != NOWIZ && (crswiz < 0 || crswiz >= players))
        return say("crswiz is %d", crswiz);

    if (cmode < 0 || cmode > 2)
        return say("cmode is %d", cmode);
    if (!isflag(leave))
        return say("leave is %d", leave);
    if (!isflag(moving))
        return say("moving is %d", moving);
    if (!isflag(actscr) || !isflag(nexscr) || actscr == nexscr)
        return say("actscr is %d and nexscr %d", actscr, nexscr);
    // update brings the angle into 0..360 each frame, but the movement phase
    // and the camera switch show frames without it after a key turned it by one.
    if (angle < -1 || angle > 361)
        return say("angle is %d", angle);
    return nullptr;
}

const char* Watch::state()
{
    int used = std::snprintf(line, sizeof line,
                             "turn %d cmode %d moving %d leave %d cursor (%d, %d) crswiz %d angle %d;",
                             turn, cmode, moving, leave, curx, cury, crswiz, angle);
    for (int w = 0; w < players && used > 0 && used < static_cast<int>(sizeof line); w++)
        used += std::snprintf(line + used, sizeof line - used, " %d:(%d,%d) a%d d%d g%d", w,
                              wizx[w], wizy[w], wizatt[w], wizdef[w], gone[w]);
    return line;
}
