// The movement phase of the wizard whose turn it is, and the meeting test.

#include "play/play.h"

void move()
{
    if (crswiz != turn)
        return;
    done = 0;
    moving = 1;
    cmode = 2;
    do {
        keypresses();
        collision_detect();
        if (leave == 1)
            break;
        // The walker passes others: who stands in front changes on the way.
        zbufs();
        display();
    } while (done < moves && leave != 1);
    collision_detect();
    cmode = 1;
    moving = 0;
    change_turn();
}

void collision_detect()
{
    for (temp[0] = 0; temp[0] < players; temp[0]++) {
        if (wizx[temp[0]] == wizx[turn] && wizy[temp[0]] == wizy[turn] &&
            temp[0] != turn && gone[temp[0]] != 1) {
            playhit = temp[0];
            collision();
            return;
        }
    }
}
