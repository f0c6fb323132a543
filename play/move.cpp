// The movement phase of the wizard whose turn it is, and the meeting test.

#include "play/play.h"

void move()
{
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
    for (int i = 0; i < players; i++) {
        if (wizx[i] == wizx[turn] && wizy[i] == wizy[turn] && i != turn && gone[i] != 1) {
            playhit = i;
            collision();
            return;
        }
    }
}
