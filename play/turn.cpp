// The hand-over of the turn, and play control's values at load.

#include "play/play.h"

#include <algorithm>
#include <cstdio>

void change_turn()
{
    const int before = turn;
    int i = turn;
    do {
        i++;
        if (i > players - 1)
            i = 0;
    } while (gone[i] != 0);
    turn = i;
    handovers++;
    countwounds();
    watchturn(before);
    curx = wizx[i];
    cury = wizy[i];
    // A walk cut short by Escape is no finished turn, and the last turn of a
    // won game was kept as the victory screen came.
    if (leave == 0)
        logturn(handovers - 1);
    if (i != before)
        find();
    callturn();
}

void callturn()
{
    seatsturn();
    ownline[0] = '\0';
    if (netrole == ALONE || started != 1)
        return;
    callplayer(playedhere(turn));
    if (playedhere(turn))
        std::snprintf(ownline, sizeof ownline, "You play %s", wizname(turn));
    else if (watching == 1)
        std::snprintf(ownline, sizeof ownline, "%s", WATCHLINE);
}

void resetplay()
{
    combat = Fight{};
    glide = Glide{};
    roster = Roster{};
    replaying = 0;
    resetcomputer();
    resetboard();
    resetplanner();
    resethints();
    resetmoves();
    resetnetwork();
}
