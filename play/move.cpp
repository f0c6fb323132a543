// The movement phase of the wizard whose turn it is, and the meeting test.

#include "play/play.h"

namespace {

int walks;                       // walks running: one, or none

} // namespace

void move()
{
    done = 0;
    moving = 1;
    cmode = 2;
    walk();
}

void walk()
{
    walks++;
    do {
        keypresses();
        // A joiner's walk shown before the host's word and taken back: the
        // board stands as before its S, and this walk never was.
        if (cmode != 2)
            break;
        collision_detect();
        if (leave == 1)
            break;
        // The walker passes others: who stands in front changes on the way.
        zbufs();
        display();
    } while (done < moves && leave != 1);
    walks--;
    if (cmode != 2)
        return;
    collision_detect();
    cmode = 1;
    moving = 0;
    change_turn();
}

void rejoinwalk()
{
    if (walks == 0 && cmode == 2)
        walk();
}

int meeting()
{
    for (int i = 0; i < players; i++)
        if (wizx[i] == wizx[turn] && wizy[i] == wizy[turn] && i != turn && gone[i] != 1)
            return i;
    return NOWIZ;
}

void collision_detect()
{
    const int met = meeting();
    if (met != NOWIZ) {
        playhit = met;
        collision();
    }
}
