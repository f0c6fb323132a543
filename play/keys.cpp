// The key dispatch and the direction handlers of the three control modes.

#include "play/play.h"

#include "game/game.h"
#include "gfx/gfx.h"
#include "view/view.h"

namespace {

// Allegro scancodes of the keys the game answers.
enum Scancode {
    SC_A = 1, SC_C = 3, SC_D = 4, SC_E = 5, SC_F = 6, SC_I = 9, SC_L = 12,
    SC_Q = 17, SC_S = 19, SC_W = 23, SC_X = 24, SC_Z = 26,
    SC_F1 = 47, SC_F2 = 48, SC_ESC = 59, SC_BACKSPACE = 63, SC_TAB = 64,
};

// A two-state switch in the handlers' style: at most one branch acts.
void toggle(int& flag)
{
    changed = 0;
    if (flag == 1) {
        flag = 0;
        changed = 1;
    }
    if (flag == 0 && changed != 1)
        flag = 1;
}

// F: rotate/scale and cursor mode into each other; wizard movement stays.
void togglemode()
{
    changed = 0;
    if (cmode == 1) {
        cmode = 0;
        changed = 1;
    }
    if (cmode == 0 && changed != 1)
        cmode = 1;
}

void zoomby(int sign)
{
    zoom += static_cast<float>(sign * 2 * adder);
    changed = 1;
    re_calc();
    centre();
}

void turnby(int sign)
{
    angle += sign * adder;
    changed = 1;
    centre();
}

void step(int& coord, int by)
{
    coord += by;
    centre();
    done += 1;
}

} // namespace

void up()
{
    changed = 0;
    if (cmode == 0 && zoom < 1000)
        zoomby(+1);
    if (cmode == 1 && changed != 1 && cury <= 135) {
        cury += 10;
        changed = 1;
    }
    if (cmode == 2 && wizy[turn] <= 139 && changed != 1)
        step(wizy[turn], +10);
}

void down()
{
    changed = 0;
    if (cmode == 0 && zoom > 30)
        zoomby(-1);
    if (cmode == 1 && changed != 1 && cury > 14) {
        cury -= 10;
        changed = 1;
    }
    if (cmode == 2 && wizy[turn] > 9 && changed != 1)
        step(wizy[turn], -10);
}

void left()
{
    changed = 0;
    if (cmode == 0)
        turnby(+1);
    if (cmode == 1 && changed != 1 && curx > 14) {
        curx -= 10;
        changed = 1;
    }
    if (cmode == 2 && wizx[turn] > 9 && changed != 1)
        step(wizx[turn], -10);
}

void right()
{
    changed = 0;
    if (cmode == 0)
        turnby(-1);
    if (cmode == 1 && changed != 1 && curx <= 135) {
        curx += 10;
        changed = 1;
    }
    if (cmode == 2 && wizx[turn] <= 139 && changed != 1)
        step(wizx[turn], +10);
}

void keypresses()
{
    oldx = wizx[turn];
    oldy = wizy[turn];
    if (bioskey(1) == 0)
        return;
    // Only the last of the keys that piled up acts.
    int key = 0;
    while (bioskey(1) != 0)
        key = bioskey(0);

    switch (key) {
    case SC_ESC: leave = 1; break;
    case SC_Q: up(); left(); break;
    case SC_W: up(); break;
    case SC_E: up(); right(); break;
    case SC_A: left(); break;
    case SC_D: right(); break;
    case SC_Z: down(); left(); break;
    case SC_X: down(); break;
    case SC_C: down(); right(); break;
    case SC_F: togglemode(); break;
    case SC_L: toggle(grid); break;
    case SC_S:
        if (moving == 0)
            move();
        break;
    case SC_TAB:
        if (moving == 0)
            change_turn();
        if (moving == 1)
            done = moves;
        break;
    case SC_I: status(); break;
    case SC_F2: viewchange(); break;
    case SC_BACKSPACE: {
        const int now = filled == 1 ? 0 : 1;
        filled = filledpeople = fillpeople = now;
        break;
    }
    case SC_F1:
        actioncam = actioncam == 0 ? 1 : 0;
        changeview();
        break;
    default: break;
    }
}
