// The key dispatch and the direction handlers of the three control modes.

#include "play/play.h"

namespace {

// A two-state switch in the handlers' style: at most one branch acts. On the
// control mode it turns rotate/scale and cursor mode into each other, and
// leaves wizard movement as it is.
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
    if (cmode == 0 && zoom < MAXZOOM)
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
    if (cmode == 0 && zoom > MINZOOM)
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

namespace {

// The watcher's keys: the view, the switches, the status screen and Escape.
// A direction outside the walk turns, zooms or moves the cursor.
void viewkey(int key)
{
    for (int way = 0; way < WAYS; way++)
        if (WAYTABLE[way].key == key) {
            stepways(way);
            return;
        }
    switch (key) {
    case keycode::ESC: leave = 1; break;
    case keycode::F: toggle(cmode); break;
    case keycode::L: toggle(grid); break;
    case keycode::I: status(); break;
    case keycode::F2: viewchange(); break;
    case keycode::BACKSPACE: {
        const int now = filled == 1 ? 0 : 1;
        filled = filledpeople = fillpeople = now;
        break;
    }
    case keycode::F1:
        actioncam = actioncam == 0 ? 1 : 0;
        changeview();
        break;
    default: break;
    }
}

// Only the last of the keys that piled up acts.
int lastkey()
{
    int key = 0;
    while (bioskey(1) != 0)
        key = bioskey(0);
    return key;
}

} // namespace

void keypresses()
{
    oldx = wizx[turn];
    oldy = wizy[turn];
    // A screen over the board takes its key itself; the moves from the
    // computer and from outside go on under it.
    int key = 0;
    if (screenup == 1)
        screenkey();
    else
        key = hintkey(lastkey());
    if (heldkey)
        key = heldkey(key);
    if (outsideturn()) {
        // A computer's wizard fed from outside still plans its turn, as it
        // would live: easy and random plans draw the walkers' dice, and a
        // resumed game goes on with them as the unbroken game did.
        if (computerturn())
            planonce();
        // The watcher may look, but the moves come from outside.
        const Move made = keymove(key);
        if (watcherquiet == 0 && key != 0 && made.kind == NOMOVE) {
            if (!onwatcherkey || !onwatcherkey(key))
                viewkey(key);
            return;
        }
        if (made.kind != NOMOVE && onkeymove)
            onkeymove(made);
        if (outsidemove)
            playmove(outsidemove());
        rejoinwalk();
        return;
    }
    if (computerturn())
        key = computerkey(key);
    const Move m = keymove(key);
    if (m.kind != NOMOVE)
        playmove(m);
    else
        viewkey(key);
}

// A row of letter keys is capitals and spaces alone ("QWE AD ZXC", "S"); the
// other rows name keys no layout moves (Tab, F1, keypad 1-9).
const char* shownkeys(const char* keys)
{
    static char shown[KEYSW + 1];
    std::size_t n = 0;
    for (; keys[n]; n++)
        if (!(keys[n] == ' ' || (keys[n] >= 'A' && keys[n] <= 'Z')) || n >= KEYSW)
            return keys;
    for (std::size_t i = 0; i <= n; i++)
        shown[i] = keys[i] == ' ' || keys[i] == '\0' ? keys[i] : placedletter(keys[i]);
    return shown;
}
