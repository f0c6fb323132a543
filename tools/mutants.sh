#!/usr/bin/env bash
# Planted faults. Each entry of the table below is one small, realistic fault
# in one rule of the game: a wrong constant, a dropped call, a flipped
# comparison, a lost key, a skipped wizard, single precision for double. For
# each, a copy of the tree gets the fault by an exact text substitution, is
# rebuilt incrementally in its own build folder, and the in-process suite runs
# on it, with the window tests named in the entry where only a real window
# can see the rule. A fault the suite does not notice has survived: the rule
# it breaks is not tested. Several copies work side by side, each taking the
# next fault not yet taken.
#
# Usage: tools/mutants.sh [-j COPIES] [-t SECONDS] [--list | --check] [ID...]
#   -j COPIES   copies built and tested side by side (default: half the cores)
#   -t SECONDS  limit on one fault's tests (default 60); tests still running
#               then are stopped, and the fault counts as caught, since the
#               suite would hang on it
#   --list      print the faults and exit
#   --check     only check that every fault's text is found exactly once
#   ID...       plant only these faults
# Exit status: 0 when the suite caught every fault, 1 when one survived, 2
# when an entry is broken: its text is not found exactly once in its file
# (the code moved: mend the entry), or the compiler refuses the fault.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ids=() files=() windows=() froms=() tos=()
# fault ID FILE WINDOW-TESTS FROM TO: WINDOW-TESTS is a ctest regex of the
# window tests to run besides the in-process suite, or - for none.
fault() {
  ids+=("$1") files+=("$2") windows+=("$3") froms+=("$4") tos+=("$5")
}

# ---- The key map: each key, and only the last waiting one -------------------
fault key-escape play/keys.cpp - 'case keycode::ESC: leave = 1; break;' 'case keycode::ESC: break;'
fault key-q play/moves.h - '{"nw", keycode::Q, -1, 1, 2}' '{"nw", keycode::Q, 0, 1, 2}'
fault key-w play/moves.h - '{"n", keycode::W, 0, 1, 1}' '{"n", keycode::W, 0, 0, 1}'
fault key-e play/moves.h - '{"ne", keycode::E, 1, 1, 2}' '{"ne", keycode::E, 1, 0, 2}'
fault key-a play/moves.h - '{"w", keycode::A, -1, 0, 1}' '{"w", keycode::A, 1, 0, 1}'
fault key-d play/moves.h - '{"e", keycode::D, 1, 0, 1}' '{"e", keycode::D, 0, 0, 1}'
fault key-z play/moves.h - '{"sw", keycode::Z, -1, -1, 2}' '{"sw", keycode::Z, 1, -1, 2}'
fault key-x play/moves.h - '{"s", keycode::X, 0, -1, 1}' '{"s", keycode::X, 0, 0, 1}'
fault key-c play/moves.h - '{"se", keycode::C, 1, -1, 2}' '{"se", keycode::C, 0, -1, 2}'
fault key-f play/keys.cpp - 'case keycode::F: toggle(cmode); break;' 'case keycode::F: break;'
fault key-l play/keys.cpp - 'case keycode::L: toggle(grid); break;' 'case keycode::L: break;'
fault key-s play/moves.cpp - 'if (moving == 0 && crswiz == turn)' 'if (moving == 1 && crswiz == turn)'
fault key-tab-passes play/moves.cpp - 'case PASS: change_turn(); break;' 'case PASS: break;'
fault key-tab-ends-phase play/moves.cpp - 'case END: done = moves; break;' 'case END: break;'
fault key-i play/keys.cpp - 'case keycode::I: status(); break;' 'case keycode::I: break;'
fault key-f1 play/keys.cpp - $'actioncam = actioncam == 0 ? 1 : 0;\n        changeview();' 'changeview();'
fault key-f1-animation play/keys.cpp - $'actioncam = actioncam == 0 ? 1 : 0;\n        changeview();' 'actioncam = actioncam == 0 ? 1 : 0;'
fault key-f2 play/keys.cpp - 'case keycode::F2: viewchange(); break;' 'case keycode::F2: break;'
fault key-backspace play/keys.cpp - 'case keycode::BACKSPACE: {' 'case keycode::BACKSPACE - 1: {'
fault key-backspace-choice play/keys.cpp - 'filled = filledpeople = fillpeople = now;' 'filled = filledpeople = now;'
fault key-first-not-last play/keys.cpp - $'while (bioskey(1) != 0)\n        key = bioskey(0);' 'key = bioskey(0);'
fault key-old-square play/keys.cpp - $'    oldy = wizy[turn];\n' ''
# Taking the old square only when a key waits cannot be seen: the old square
# is used only by a fight, which follows a step, which follows a key.
#   $'oldx = wizx[turn];\n    oldy = wizy[turn];\n    if (bioskey(1) == 0)\n        return;'

# ---- The direction handlers in the three control modes ----------------------
fault zoom-top play/keys.cpp - 'if (cmode == 0 && zoom < MAXZOOM)' 'if (cmode == 0 && zoom <= MAXZOOM)'
fault zoom-bottom play/keys.cpp - 'if (cmode == 0 && zoom > MINZOOM)' 'if (cmode == 0 && zoom >= MINZOOM)'
fault zoom-step play/keys.cpp - 'zoom += static_cast<float>(sign * 2 * adder);' 'zoom += static_cast<float>(sign * adder);'
fault turn-way play/keys.cpp - $'if (cmode == 0)\n        turnby(+1);' $'if (cmode == 0)\n        turnby(-1);'
fault cursor-top play/keys.cpp - 'cury <= 135' 'cury < 135'
fault cursor-bottom play/keys.cpp - 'cury > 14' 'cury > 15'
fault cursor-right play/keys.cpp - 'curx <= 135' 'curx <= 125'
fault cursor-left play/keys.cpp - 'curx > 14' 'curx > 15'
fault cursor-drags-view play/keys.cpp - $'cury += 10;\n        changed = 1;' $'cury += 10;\n        changed = 1;\n        centre();'
fault step-top play/keys.cpp - 'wizy[turn] <= 139' 'wizy[turn] < 135'
fault step-bottom play/keys.cpp - 'wizy[turn] > 9' 'wizy[turn] > 15'
fault step-right play/keys.cpp - 'wizx[turn] <= 139' 'wizx[turn] <= 129'
fault step-left play/keys.cpp - 'wizx[turn] > 9' 'wizx[turn] >= 5'
fault step-count play/keys.cpp - 'done += 1;' 'done += 2;'
fault step-centre play/keys.cpp - $'coord += by;\n    centre();' 'coord += by;'
fault toggle-off play/keys.cpp - $'flag = 0;\n        changed = 1;' 'flag = 0;'
fault toggle-movement-mode play/keys.cpp - 'if (flag == 0 && changed != 1)' 'if (changed != 1)'
# Equivalent: the handlers' own "changed != 1" tests, and zoomby's re_calc. No
# branch of a handler changes cmode, so at most one branch can act anyway, and
# the sine table does not depend on the zoom.
#   'if (cmode == 1 && changed != 1 && cury <= 135)'  ->  'if (cmode == 1 && cury <= 135)'
#   $'changed = 1;\n    re_calc();\n    centre();'  ->  $'changed = 1;\n    centre();'

# ---- The turn hand-over ------------------------------------------------------
fault handover-skips-wizard-7 play/turn.cpp - 'if (i > players - 1)' 'if (i > players - 2)'
fault handover-wraps-to-1 play/turn.cpp - $'if (i > players - 1)\n            i = 0;' $'if (i > players - 1)\n            i = 1;'
fault handover-to-the-dead play/turn.cpp - \
  $'do {\n        i++;\n        if (i > players - 1)\n            i = 0;\n    } while (gone[i] != 0);' \
  $'i++;\n    if (i > players - 1)\n        i = 0;'
fault handover-cursor play/turn.cpp - $'    curx = wizx[i];\n' ''
fault handover-glides-in-place play/turn.cpp - $'if (i != before)\n        find();' 'find();'

# ---- The movement phase and the meeting --------------------------------------
fault move-off-own-square play/moves.cpp - 'if (moving == 0 && crswiz == turn)' 'if (moving == 0)'
fault move-mode play/move.cpp - 'cmode = 2;' 'cmode = 1;'
fault move-allowance play/move.cpp - '} while (done < moves && leave != 1);' '} while (done < moves - 1 && leave != 1);'
fault move-escape-frame play/move.cpp - $'        if (leave == 1)\n            break;\n        // The walker' '        // The walker'
fault move-depth-order play/move.cpp - $'zbufs();\n        display();' 'display();'
fault move-ends-in-cursor-mode play/move.cpp - $'cmode = 1;\n    moving = 0;' $'cmode = 0;\n    moving = 0;'
fault move-moving-stays play/move.cpp - $'moving = 0;\n    change_turn();' 'change_turn();'
fault move-no-handover play/move.cpp - $'moving = 0;\n    change_turn();' 'moving = 0;'
fault meet-the-dead play/move.cpp - ' && gone[i] != 1' ''
fault meet-itself play/move.cpp - ' && i != turn' ''
# Equivalent: the phase's closing collision_detect, and meeting the highest
# index first. Every key of the phase is followed by a meeting test already,
# and after a fight the mover stands alone; and no two living wizards ever
# share a square, so the scan's direction cannot matter.
#   $'    collision_detect();\n    cmode = 1;'  ->  '    cmode = 1;'
#   'for (int i = 0; i < players; i++) {'  ->  'for (int i = players - 1; i >= 0; i--) {'

# ---- Fights: outcome by the margin -------------------------------------------
fault fight-kill-margin play/combat.cpp - 'if (a > d + 2)' 'if (a > d + 3)'
fault fight-hit-on-a-draw play/combat.cpp - 'if (a <= d)' 'if (a < d)'
fault fight-no-wound play/combat.cpp - $'        wizdef[playhit]--;\n' ''
fault fight-last-point play/combat.cpp - 'return defence - 1 == 0 ? KILL : WOUND;' 'return defence - 1 < 0 ? KILL : WOUND;'
fault fight-kill-not-dead play/combat.cpp - $'if (outcome == KILL)\n        deady = 1;' ''
# The computer's odds: a rule of its own beside the fight's, here a margin
# one wider, or a kill counted as a wound.
fault odds-own-margin play/computer.cpp - 'const Blow b = blow(a, d, r1, r2);' 'const Blow b = blow(a, d, r1, r2 + 1);'
fault odds-kill-as-wound play/computer.cpp - 'if (b == KILL)' 'if (b == MISS)'
fault fight-attacker-stays play/combat.cpp - $'    wizx[turn] = oldx;\n' ''
fault fight-square-not-taken play/combat.cpp - $'        wizx[turn] = wizx[playhit];\n' ''
fault fight-no-reseed play/combat.cpp - $'deady = 0;\n    reseed(FIGHTSEED);' 'deady = 0;'
fault fight-roll-range play/fight.h - 'constexpr int ROLLS = 15;' 'constexpr int ROLLS = 14;'
fault fight-defender-rolls-first play/combat.cpp - \
  'return {attacker, roll(ROLLS)};' \
  'return {roll(ROLLS), attacker};'
fault fight-phase-goes-on play/combat.cpp - $'    done = moves;\n' ''
fault fight-filled-death play/combat.cpp - $'filledpeople = 0;\n        death();' 'death();'
fault fight-choice-lost play/combat.cpp - $'        filledpeople = fillpeople;\n' ''
fault fight-loser-stays play/combat.cpp - $'        gone[playhit] = 1;\n' ''
fault fight-loser-on-board play/combat.cpp - $'        wizy[playhit] = DEADPOS;\n' ''
fault fight-count-skips-0 play/combat.cpp - 'for (int i = 0; i < players; i++) {' 'for (int i = 1; i < players; i++) {'
fault fight-victory-early play/combat.cpp - 'if (nomore == players - 1)' 'if (nomore == players - 2)'

# ---- The death ---------------------------------------------------------------
fault death-swell-single play/combat.cpp - 'static_cast<float>(row[temp[5]] + 0.09)' 'static_cast<float>(row[temp[5]] + 0.09f)'
fault death-shrink-single play/combat.cpp - 'static_cast<float>(row[temp[5]] - 0.18)' 'static_cast<float>(row[temp[5]] - 0.18f)'
fault death-swell-frames play/combat.cpp - 'for (temp[3] = 0; temp[3] < 6; temp[3]++) {' 'for (temp[3] = 0; temp[3] < 5; temp[3]++) {'
fault death-balls play/combat.cpp - \
  $'for (temp[5] = 4; temp[5] <= 32; temp[5] += 4)\n            row[temp[5]] = static_cast<float>(row[temp[5]] + 0.09);' \
  $'for (temp[5] = 4; temp[5] <= 28; temp[5] += 4)\n            row[temp[5]] = static_cast<float>(row[temp[5]] + 0.09);'
fault death-apart-entries play/combat.cpp - 'for (temp[5] = 3; temp[5] <= 24; temp[5] += 3)' 'for (temp[5] = 3; temp[5] <= 21; temp[5] += 3)'
fault death-apart-step play/combat.cpp - 'row[temp[5]] += 0.5f;' 'row[temp[5]] += 0.05f;'
fault death-tones play/combat.cpp window.play.death_tones \
  $'sound(temp[3] * 100);\n    }\n    for (temp[3] = 0; temp[3] < 4; temp[3]++) {' \
  $'sound(temp[3] * 50);\n    }\n    for (temp[3] = 0; temp[3] < 4; temp[3]++) {'

# ---- The victory screen ------------------------------------------------------
fault victory-board-frames play/combat.cpp - 'for (int frame = 0; frame < 2; frame++) {' 'for (int frame = 0; frame < 1; frame++) {'
fault victory-box play/combat.cpp - 'hmaxx - 69, hmaxy - 21, hmaxx - 69, hmaxy + 21,' 'hmaxx - 69, hmaxy - 21, hmaxx - 69, hmaxy + 31,'
fault victory-box-colour play/combat.cpp - 'setfillstyle(0, LIGHTCYAN);' 'setfillstyle(0, CYAN);'
fault victory-word play/combat.cpp - 'outtextxy(hmaxx - 64, hmaxy - 16, "WINNER");' 'outtextxy(hmaxx - 64, hmaxy - 6, "WINNER");'
fault victory-game-goes-on play/combat.cpp - $'leave = 1;\n    reseed(VICTORYSEED);' 'reseed(VICTORYSEED);'
fault victory-no-reseed play/combat.cpp - $'leave = 1;\n    reseed(VICTORYSEED);' 'leave = 1;'
fault victory-loser-named play/combat.cpp - 'wizname(winnerbloke)' 'wizname(playhit)'
fault victory-name-colour play/combat.cpp - 'setcolor(dicedraw() % WHITE);' 'setcolor(dicedraw() % 16);'
fault victory-y-before-x play/combat.cpp - \
  $'const int px = dicedraw() % maxx;\n            const int py = dicedraw() % maxy;' \
  $'const int py = dicedraw() % maxy;\n            const int px = dicedraw() % maxx;'
fault victory-until-key play/combat.cpp - '} while (bioskey(1) == 0 && watcherquiet == 0);' '} while (bioskey(1) != 0 && watcherquiet == 0);'
fault victory-old-keys-end-it play/combat.cpp - $'    while (bioskey(1) != 0)\n        bioskey(0);\n' ''
# Equivalent: naming the wizard whose turn it is. At the victory the attacker
# of the last fight is the one wizard alive, and so the highest index alive.
#   'wizname(winnerbloke)'  ->  'wizname(turn)'

# ---- The camera: centring, the glide and the switch ---------------------------
# Equivalent: centring's own stop on leave. Only a step, a zoom or a turn
# centres, and none follows Escape or the victory: a frame acts on one key,
# every loop that reads keys ends once leave is set, and playmove refuses
# every move after it.
#   'if (actioncam != 0 && leave != 1) {'  ->  'if (actioncam != 0) {'
fault centre-away play/camera.cpp - 'acr += dx;' 'acr -= dx;'
fault glide-after-escape play/camera.cpp - 'if (actioncam == 0 || leave == 1)' 'if (actioncam == 0)'
fault glide-at-150 play/camera.cpp - 'if (dist < 150) {' 'if (dist <= 150) {'
fault glide-step play/camera.cpp - 'const float step = static_cast<float>(8 * adder);' 'const float step = static_cast<float>(10 * adder);'
fault glide-aim play/camera.cpp - 'addx = k * (dx / 100);' 'addx = k * (dy / 100);'
fault glide-half-way play/camera.cpp - 'if (temped > dist / 2 && zoom < oldzoom)' 'if (temped >= dist / 2 && zoom < oldzoom)'
fault glide-floor play/camera.cpp - 'else if (zoom > 10)' 'else if (zoom > 14)'
fault glide-dip play/camera.cpp - 'zoom += step * 0.5f;' 'zoom += step;'
fault glide-back-too-far play/camera.cpp - 'oldzoom = static_cast<int>(zoom);' 'oldzoom = static_cast<int>(zoom) + 4;'
fault glide-shows-cursor play/camera.cpp - $'oldmoving[0] = moving;\n    moving = 1;' 'oldmoving[0] = moving;'
fault glide-moving-lost play/camera.cpp - $'newang();\n    moving = oldmoving[0];' $'newang();\n    moving = 0;'
fault glide-zoom-not-restored play/camera.cpp - $'    zoom = startzoom;\n' ''
fault glide-depth-order play/camera.cpp - $'zbufs();\n        display();\n        if (leave == 1)' $'display();\n        if (leave == 1)'
fault switch-zoom-in play/camera.cpp - 'float zoomstep = 20;' 'float zoomstep = 25;'
fault switch-zoom-out play/camera.cpp - 'zoomstep = -20;' 'zoomstep = -10;'
fault switch-home play/camera.cpp - $'        acr = 0;\n' ''
fault switch-frames play/camera.cpp - 'for (temp[3] = 0; temp[3] < 10; temp[3]++) {' 'for (temp[3] = 0; temp[3] < 9; temp[3]++) {'
fault switch-no-glide play/camera.cpp - $'if (actioncam == 1)\n        find();' ''
fault switch-moving-lost play/camera.cpp - 'moving = oldmoving[1];' 'moving = 0;'
fault switch-past-the-limits play/camera.cpp - $'    zoom = std::clamp(zoom, MINZOOM, MAXZOOM);\n' ''
fault switch-depth-order play/camera.cpp - $'zbufs();\n        display();\n    }' $'display();\n    }'
# Equivalent: the glide's own stop on leave. Nothing sets leave during a
# glide, whose frames read no keys; the close button ends the process at once.
#   $'if (leave == 1)\n            break;\n        temped += step;'  ->  'temped += step;'

# ---- The opening -------------------------------------------------------------
fault opening-growth run/setup.cpp - '+= 1.0f;' '+= 0.9f;'
fault opening-single run/setup.cpp - 'r = static_cast<float>(r - 0.1);' 'r = static_cast<float>(r - 0.1f);'
fault opening-balls run/setup.cpp - 'for (temp[6] = 0; temp[6] < 5; temp[6]++)' 'for (temp[6] = 0; temp[6] < 4; temp[6]++)'
fault opening-frames run/setup.cpp - 'for (temp[4] = 0; temp[4] < 10; temp[4]++) {' 'for (temp[4] = 0; temp[4] < 9; temp[4]++) {'
fault opening-zoom run/setup.cpp - $'zoom = 100;\n        newang();' 'newang();'
fault opening-filled run/setup.cpp - $'filledpeople = 0;\n    start_thing();' 'start_thing();'

# ---- The depth order, and the frame's cursor square -------------------------
fault depth-near-to-far view/figures.cpp - 'if (keys[i] > keys[i + 1]) {' 'if (keys[i] < keys[i + 1]) {'
fault depth-ties view/figures.cpp - 'if (!placed[i] && groundy(i) == keys[k]) {' 'if (groundy(i) == keys[k]) {'
fault depth-drawn-backwards view/display.cpp - 'const int w = order[k];' 'const int w = order[players - 1 - k];'
fault depth-stale-in-play run/run.cpp - $'update();\n        point_workout();\n        display();' $'update();\n        display();'
fault cursor-square-hidden view/display.cpp - 'if (moving != 1) {' 'if (moving != 2) {'

# ---- The y scaling, 350 logical rows to 480 ---------------------------------
fault scale-rows gfx/video.h - 'return y * 480 / 350;' 'return y * 480 / 349;'
fault scale-line gfx/draw.cpp - 'line(buffer, x1, scaley(y1), x2, scaley(y2), fgcolour);' 'line(buffer, x1, scaley(y1), x2, y2, fgcolour);'
fault scale-circle gfx/draw.cpp - 'circle(buffer, x, scaley(y), radius, fgcolour);' 'circle(buffer, x, y, radius, fgcolour);'
fault scale-disc gfx/draw.cpp - 'circlefill(buffer, x, scaley(y), xradius, fgcolour);' 'circlefill(buffer, x, y, xradius, fgcolour);'
fault scale-polygon gfx/draw.cpp - 'copy[2 * j + 1] = scaley(points[2 * k + 1]);' 'copy[2 * j + 1] = points[2 * k + 1];'
fault scale-outline gfx/draw.cpp - 'points[2 * k + 2], scaley(points[2 * k + 3]), fgcolour);' 'points[2 * k + 2], points[2 * k + 3], fgcolour);'
fault scale-text gfx/draw.cpp - 'textprintf_ex(buffer, selfont, x, scaley(y), fgcolour, -1, "%s", text);' 'textprintf_ex(buffer, selfont, x, y, fgcolour, -1, "%s", text);'

# ---- The status screen's layout ----------------------------------------------
fault status-nobody play/status.cpp - $'    if (crswiz == NOWIZ)\n        return;\n' ''
fault status-rows play/status.cpp - 'const int row1 = maxy / 3;' 'const int row1 = maxy / 4;'
fault status-attack-digit play/status.cpp - 'rating(wizatt[crswiz], 250, row1);' 'rating(wizatt[crswiz], 260, row1);'
fault status-defence-of-attack play/status.cpp - 'rating(wizdef[crswiz], 270, row2);' 'rating(wizatt[crswiz], 270, row2);'
fault status-label play/status.cpp - 'outtextxy(150, row2, "Defense:");' 'outtextxy(160, row2, "Defense:");'
fault status-prompt play/status.cpp - 'outtextxy(maxx - 200, maxy - 40, "Press A Key");' 'outtextxy(maxx - 200, maxy - 30, "Press A Key");'
fault status-prompt-colour play/status.cpp - 'setcolor(YELLOW);' 'setcolor(WHITE);'
fault status-ground play/status.cpp - 'setfillstyle(0, BLUE);' 'setfillstyle(0, LIGHTBLUE);'
fault status-rating-5 play/status.cpp - 'if (value >= 1 && value <= 5)' 'if (value >= 1 && value < 5)'
fault status-key-not-taken play/status.cpp - $'getch();\n    endscreen();' 'endscreen();'
fault status-pages-kept play/status.cpp - $'screenup = 0;\n    swappages();' 'screenup = 0;'

# ---- A screen held over the game, which goes on under it ----------------------
fault screen-drawn-over view/display.cpp - $'    if (screenup == 1) {\n        setvisualpage(nexscr);\n        return;\n    }\n' ''
fault screen-takes-every-key play/status.cpp - $'getch();\n    endscreen();' $'while (bioskey(1) != 0)\n        getch();\n    endscreen();'
fault screen-stops-the-game play/keys.cpp - $'    if (screenup == 1)\n        screenkey();' $'    if (screenup == 1) {\n        screenkey();\n        return;\n    }'
fault screen-over-the-victory play/combat.cpp - $'    endscreen();\n    for (int frame' '    for (int frame'
# Equivalent: the status screen's cleardevice. Its rectangle covers every
# device row but the last, and no frame ever draws in that row.
#   $'cleardevice();\n    setfillstyle(0, BLUE);'  ->  'setfillstyle(0, BLUE);'

# ---- The values at load and at set-up ----------------------------------------
fault load-angle view/view.h - 'int angle = 269;' 'int angle = 270;'
fault load-major view/view.h - 'float major = 3.2f;' 'float major = 3.0f;'
fault load-tilt view/view.h - 'float angchange = 6.0f;' 'float angchange = 5.0f;'
fault load-grid view/view.h - 'int grid = 0;' 'int grid = 1;'
fault load-filled view/view.h - 'int filled = 1;' 'int filled = 0;'
fault load-fillpeople view/view.h - 'int fillpeople = 1;' 'int fillpeople = 0;'
fault load-grid-colour view/view.h - 'int lcol = YELLOW;' 'int lcol = WHITE;'
fault load-board-colour view/view.h - 'int bcol = GREEN;' 'int bcol = LIGHTGREEN;'
fault load-pages view/view.h - 'int actscr = 1, nexscr = 0;' 'int actscr = 0, nexscr = 1;'
fault load-camera game/game.h - 'int actioncam = 0;' 'int actioncam = 1;'
fault load-mode game/game.h - 'int cmode = 0;' 'int cmode = 1;'
fault load-allowance game/game.h - 'int moves = 10;' 'int moves = 12;'
fault load-players run/run.h - 'int wantplayers = MAXWIZ;' 'int wantplayers = MAXWIZ - 1;'
fault load-step-unit run/setup.cpp - 'adder = 1;' 'adder = 2;'
fault load-centre run/setup.cpp - 'hmaxy = maxy / 2;' 'hmaxy = maxy / 2 + 1;'
fault load-tilted-view run/setup.cpp - $'    minor = (1 / angchange) * major;\n' ''
fault load-panel run/setup.cpp - '{0, 0, 0, 30, 210, 30, 210, 0}' '{0, 0, 0, 30, 200, 30, 200, 0}'
fault load-ratings run/setup.cpp - 'att[i] = dice[DRAWATT] % TOPRATING + 1;' 'att[i] = dice[DRAWATT] % (TOPRATING - 1) + 1;'
fault load-reroll run/setup.cpp - $'if (same) {\n            i--;' $'if (false) {\n            i--;'
fault load-reseed run/setup.cpp - $'settextstyle(0, 0, 4);\n    reseed(SETUPSEED);' 'settextstyle(0, 0, 4);'
# A "PLEASE WAIT" that takes no number for its y: every later draw moves on.
fault load-please-wait run/setup.cpp - $'for (int& d : dice)\n            d = draw();' $'for (int& d : dice)\n            d = &d == &dice[DRAWY] ? 0 : draw();'
fault load-draw-order run/run.h - 'enum SetupDraw { DRAWATT, DRAWDEF,' 'enum SetupDraw { DRAWDEF, DRAWATT,'
fault load-top-rating run/run.h - 'constexpr int TOPRATING = 5;' 'constexpr int TOPRATING = 6;'
# Equivalent: the set-up's zoom before the opening. The opening sets zoom 100
# again before each of its frames, and nothing reads it in between.
#   'zoom = 100.0f;'  ->  'zoom = 120.0f;'
fault load-square game/game.h - '{5, 75}, {5, 145}},' '{5, 75}, {15, 145}},'
fault load-wizard-colour game/game.h - 'LIGHTBLUE, LIGHTGREEN};' 'LIGHTBLUE, GREEN};'
fault load-wizard-name game/game.h - '"Galvric"' '"Galric"'
# A variable a reset forgets, and a reset loadstate() forgets to call.
fault reset-forgets play/turn.cpp - $'    glide = Glide{};\n' ''
fault reset-uncalled run/run.cpp - $'    resetplay();\n    resetrun();' '    resetrun();'

# ---- The board view ------------------------------------------------------------
fault view-angle-wrap view/board.cpp - $'if (a > 360)\n            a -= 360;' $'if (a >= 360)\n            a -= 360;'
fault view-flat-scale view/board.cpp - 'const float f = static_cast<float>(maxx / 4 * 3);' 'const float f = static_cast<float>(maxx * 3 / 4);'
fault view-angle-below-0 view/figures.cpp - $'    if (angle < 0)\n        angle += 360;\n' ''
fault view-lift-down view/figures.cpp - '- zoom * ball[2]);' '+ zoom * ball[2]);'
fault view-caption-steady view/display.cpp - 'if (actscr == 1 && actioncam == 1) {' 'if (actioncam == 1) {'
fault view-closing-stick view/display.cpp - 's < 2 * ballz[w][0] + 2' 's < 2 * ballz[w][0] + 1'
fault view-pages-stay view/display.cpp - 'void swappages() { std::swap(actscr, nexscr); }' 'void swappages() {}'
fault view-blind-notice-stays view/display.cpp - $'        if (noticeframes > 0)\n            noticeframes--;\n        setvisualpage(nexscr);' $'        setvisualpage(nexscr);'
fault view-blind-pages-stay view/display.cpp - $'        setvisualpage(nexscr);\n        swappages();\n        return;' $'        setvisualpage(nexscr);\n        return;'
fault view-pacing gfx/hooks.h - 'return ticks <= 3 ? (4 - ticks) * 5 : 0;' 'return ticks < 3 ? (4 - ticks) * 5 : 0;'

# ---- The tone ------------------------------------------------------------------
fault tone-pitch gfx/tone.cpp '^tone_pitch$' '(static_cast<unsigned long long>(tone) << 31) / rate' '(static_cast<unsigned long long>(tone) << 30) / rate'
fault tone-nosound-sounds gfx/tone.cpp '^tone_pitch$' 'void nosound() { settone(SILENT); }' 'void nosound() {}'
fault tone-rest-clicks gfx/tone.cpp '^tone_pitch$' 'held = level;' 'held = level == MIDDLE ? LOW : level;'
fault tone-blip-pitch play/combat.cpp '^tone_pitch$' 'sound(110);' 'sound(220);'
fault sound-start-never-given-up gfx/soundstart.cpp '^window\.sound\.stalled_server$' \
  'if (Clock::now() - startbegan < std::chrono::milliseconds(SOUNDSTARTMS))' 'if (true)'
fault sound-start-holds-the-game gfx/soundstart.cpp '^window\.sound\.stalled_server$' 'std::thread(starter).detach();' 'starter();'
fault sound-late-answer-kept gfx/soundstart.cpp '^window\.sound\.stalled_server_late_answer$' \
  $'remove_sound();\n        startstate = SETTLED;' 'startstate = SETTLED;'
fault sound-lost-unsaid gfx/tone.cpp '^window\.play\.sound_lines_failing_device$' 'if (soundinstalled() && !soundgone && soundwritefailure())' 'if (soundinstalled() && soundgone && soundwritefailure())'
fault sound-alsa-lines-shown gfx/sieve.cpp '^window\.play\.sound_lines_without_a_card$' \
  'return begins(ALSALINE, sizeof ALSALINE - 1) || begins(WRITEERROR, sizeof WRITEERROR - 1);' \
  'return begins(WRITEERROR, sizeof WRITEERROR - 1);'
fault tone-death-rung-lost play/combat.cpp '^tone_pitch$' \
  $'display();\n        sound(temp[3] * 100);\n    }\n    for (temp[3] = 0; temp[3] < 3; temp[3]++) {' \
  $'display();\n        sound(temp[3] * 100 + 100 * (temp[3] == 2));\n    }\n    for (temp[3] = 0; temp[3] < 3; temp[3]++) {'

# ---- The dice: glibc's generator, held by the game -----------------------------
fault dice-other-tap gfx/dice.cpp - 'constexpr int SEPARATION = 3;' 'constexpr int SEPARATION = 2;'
fault dice-short-warm-up gfx/dice.cpp - 'for (int round = 0; round < 10; round++)' 'for (int round = 0; round < 9; round++)'
fault dice-seed-zero-kept gfx/dice.cpp - $'if (seed == 0)\n        seed = 1;' 'seed += 0;'
fault dice-low-bit-kept gfx/dice.cpp - 'return static_cast<int>(sum >> 1);' 'return static_cast<int>(sum & 0x7fffffff);'
fault dice-state-position gfx/dice.cpp - 'TYPES * dice.rear + TYPE' 'TYPES * dice.front + TYPE'
fault dice-seed-unsigned gfx/dice.cpp - 'std::int32_t word = static_cast<std::int32_t>(seed);' 'std::int32_t word = static_cast<std::int32_t>(seed & 0x7fffffff);'
fault settings-line-ignored run/settings.cpp - $'            fault(number + 1, optionfault);\n            return;' $'            continue;'
fault settings-missing-refused run/settings.cpp - ' || std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found)' ')'
fault keys-place-unmapped gfx/device.cpp window.keys.compass_by_place '    mapplaces();' '    (void)0;'
fault table-unpadded run/run.cpp - '"%d\t%-*s\t%-*s\t%*ld\t%.1f\n", w + 1, namew,' '"%d\t%-*s\t%-*s\t%*ld\t%.1f\n", w + 1, 1,'
fault seed-clock-each-reseed run/options.cpp - $'    reseeds = 0;\n    clockseconds = seededclock;\n}' $'    reseeds = 0;\n    if (seeded == 1)\n        clockseconds = seededclock;\n}'

# ---- The figure file -------------------------------------------------------------
fault figure-12-balls game/figurefile.cpp - 'std::trunc(n) > MAXBALLS' 'std::trunc(n) >= MAXBALLS'
fault figure-6-sticks game/figurefile.cpp - 's < 0 || s > MAXSTICKS' 's < 0 || s >= MAXSTICKS'
fault figure-stick-past-balls game/figurefile.cpp - '(b < 0 || b >= f.count)' '(b < 0 || b > f.count)'
fault figure-value-reach game/figurefile.cpp - 'v >= -BALLREACH && v <= BALLREACH' 'v > -BALLREACH && v < BALLREACH'
fault figure-count-rounded game/figurefile.cpp - 'f.count = static_cast<int>(n);' 'f.count = static_cast<int>(n + 0.5f);'
fault figure-reused-for-other-rows game/figurefile.cpp - 'last.bytes == bytes && samerows(last.before, before)' 'last.bytes == bytes'
fault figure-reused-for-other-file game/figurefile.cpp - 'last.bytes == bytes && samerows(last.before, before)' 'samerows(last.before, before)'

# ---- The platform's files and stops -------------------------------------------
fault font-loaded-by-name gfx/draw.cpp - 'fontstore = loadchecked(bytes);' 'fontstore = load_datafile(datafilename);'
fault font-property-end-type gfx/datafile.cpp - 'if (word(pos + 4) == ENDOFPROPERTIES)' 'if (word(pos + 4) == ENDOFPROPERTIES - 1)'
fault stop-last-wins gfx/stops.cpp - 'stopsignal.compare_exchange_strong(none, sig);' 'stopsignal = sig;'
fault data-dangling-link-passed gfx/readfile.cpp - 'fstatat(place.fd, name, &st, AT_SYMLINK_NOFOLLOW)' 'fstatat(place.fd, name, &st, 0)'
fault data-not-beside-binary gfx/readfile.cpp window.data.found_from_anywhere 'for (Place* p : {&here, &bin, &installed})' 'for (Place* p : {&here, &installed})'
fault data-folder-unnamed gfx/readfile.cpp window.data.refusal_names_the_folder 'if (i > 0)' 'if (i < 0)'
fault display-unnamed gfx/device.cpp window.startup.bad_display $'    else\n        return reason(why, "the X display' $'    else if (false)\n        return reason(why, "the X display'
fault reason-cut-unmarked gfx/reason.cpp - 'std::memcpy(line + size - sizeof CUT, CUT, sizeof CUT);' ''
fault reason-backslash-shown gfx/reason.cpp - "b != '\\\\' && b != '\"'" "b != '\"'"
fault escape-cut-short gfx/reason.cpp - 'if (shown.size() + width > most)' 'if (shown.size() + width >= most)'

# ---- The frame ---------------------------------------------------------------------
fault frame-outline-open view/display.cpp - 'drawpoly(5, intpoints);' 'drawpoly(4, intpoints);'
fault frame-caption-place view/display.cpp - 'outtextxy(5, maxy - 30, caption);' 'outtextxy(5, maxy - 20, caption);'
fault frame-grid-ends view/display.cpp - 'gridx3[15 - i], gridy3[15 - i]' 'gridx3[i], gridy3[i]'

# ---- A frame drawn only when something it is drawn from changed ----------------
fault frame-input-left-out view/display.cpp - 'input(view),    ' ''
fault frame-stamp-ignored view/display.cpp - 'drawnonce && pagestamp() == drawnstamp && sameinputs()' 'drawnonce && sameinputs()'
fault frame-text-untouched gfx/draw.cpp - $'touchpage();\n    textprintf_ex' 'textprintf_ex'
fault frame-held-untouched gfx/device.cpp - $'frames drawn meanwhile would have left it.\n    touchpage();' 'frames drawn meanwhile would have left it.'
fault frame-notice-stays view/display.cpp - $'    if (noticeframes > 0)\n        noticeframes--;\n' ''
fault frame-clear-untouched gfx/device.cpp - $'touchpage();\n    clear_bitmap(buffer);\n}' $'clear_bitmap(buffer);\n}'
fault frame-colours-left view/display.cpp - $'        setcolor(WHITE);\n        setfillstyle(0, LIGHTRED);\n    } else {' '    } else {'
fault frame-scratch-left view/display.cpp - $'if (leftfigure)\n            cwiz = leftcwiz;' ''
fault frame-blink-other-phase view/display.cpp - '(phasekept[phase] && puttextarea(phase))' '(phasekept[phase] && puttextarea(1 - phase))'
fault frame-blink-kept-stale view/display.cpp - $'if (!samepicture)\n            std::fill' $'if (!drawnonce)\n            std::fill'
fault icon-red-for-blue gfx/screen.cpp '^window\.first_frames$' '(argb >> (16 - 8 * c)) & 0xff' '(argb >> (8 * c)) & 0xff'
fault icon-mask-covers-all gfx/screen.cpp '^window\.first_frames$' 'XPutPixel(shape, x, y, argb ? 1 : 0);' 'XPutPixel(shape, x, y, 1);'
fault window-stretch-holes gfx/device.cpp '^window\.options\.scale_two$' 'for (int k = 1; k < scale; k++)' 'for (int k = 2; k < scale; k++)'
fault window-events-unhandled gfx/events.cpp '^window\.quit\.close_button_in_play$' 'QueuedAlready) == 0 && !readable(' 'QueuedAlready) == 0 || !readable('
fault sound-fed-at-rest-pace gfx/pacing.cpp '^tone_pitch' 'soundfed() ? FEEDSLACKNS : RESTSLACKNS' 'RESTSLACKNS'

# ---- Kept games: the moves' log, the state's hash and records ---------------------
fault hash-leaves-out-defence play/moves.cpp - $'        mix(h, board.wizdef[i]);\n' ''
fault hash-dice-after-victory play/moves.cpp - $'    if (!gamewon()) {\n        std::uint32_t words' $'    {\n        std::uint32_t words'
fault seed-from-outside-ignored play/moves.cpp - 'seed = outsideseed(kind, seed);' 'outsideseed(kind, seed);'
fault handover-logged-after-escape play/turn.cpp - $'if (leave == 0)\n        logturn(handovers - 1);' 'logturn(handovers - 1);'
fault victory-turn-lost play/combat.cpp window.records.stop_resume_replay $'    logturn(handovers);\n' ''
fault watcher-moves-in-replay play/keys.cpp - 'if (watcherquiet == 0 && key != 0 && made.kind == NOMOVE) {' 'if (watcherquiet == 0 && key != 0) {'
fault record-written-in-place run/recordwrite.cpp - 'const int fd = targetfault != 0 ? -1 : maketemp(tmp);' 'const int fd = targetfault != 0 ? -1 : open((tmp = target).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);'
fault record-temp-name-uncut run/recordwrite.cpp - '.substr(0, NAME_MAX - 8);' ';'
fault record-link-replaced run/recordwrite.cpp - 'for (int hops = 0; hops <= MAXLINKS; hops++) {' 'for (int hops = 0; hops < 0; hops++) {'
fault record-link-from-here run/recordwrite.cpp - "if (next[0] != '/' && slash != std::string::npos)" "if (next[0] == '\\0' && slash != std::string::npos)"
fault record-replaced-overwritten run/recordwrite.cpp - 'if (replaced()) {' 'if (replaced() && false) {'
fault record-name-unchecked run/recordwrite.cpp - '} else if (lost == 0 && errno != ENOENT) {' '} else if (lost == 0 && errno == EACCES) {'
fault record-not-rewritten run/playback.cpp - $'    if (!fast)\n        writerecord();\n' ''
fault record-hash-not-compared run/playback.cpp - ' || recorditems[at].hash != p.hash' ''
fault record-cut-won-goes-on run/playback.cpp - ': at < recorditems.size() ? "goes on" : "ends there with no winner");' ': "goes on");'
fault record-ratings-unchecked run/playback.cpp - 'if (p.value == 0 && !startingratings())' 'if (p.value < 0 && !startingratings())'
fault record-turn-order run/recordread.cpp - 'if (n != turns + 1)' 'if (n < turns + 1)'
fault record-format-version run/recordread.cpp - 'if (v != FORMATVERSION)' 'if (v > FORMATVERSION + 1)'
fault record-hash-length run/recordread.cpp - "if (word.size() != 16 ||" "if (word.size() > 16 ||"
fault record-ends-inside-turn run/recordread.cpp - 'if (recorditems.back().kind != ITEMTURN && recorditems.back().kind != ITEMWON)' 'if (recorditems.back().kind == ITEMSEED)'
fault record-level-not-read run/recordread.cpp - 'listwizard(w[k], wantplayers, computer, level, got)' 'listwizard(w[k], wantplayers, computer, nullptr, got)'
fault record-level-not-written run/recordwrite.cpp - 'if (level[i] != NORMAL)' 'if (level[i] == RANDOM)'
fault record-level-unchecked run/numbers.cpp - 'if (!levelnamed(got.levelname, got.level))' 'if (!levelnamed(got.levelname, got.level) && false)'
fault replay-parting-ends-quietly run/run.cpp window.records.replay_parts $'    if (status != 0)\n        leave = 0;\n' ''
fault resume-stays-unseen run/playback.cpp window.records.stop_resume_replay $'    holdframes(false);\n    if (newfile)' '    if (newfile)'

# ---- The command line ------------------------------------------------------------
fault options-codes-are-bytes run/options.cpp - 'PLAYERS = 256,' 'PLAYERS = 1,'
fault options-no-short-help run/options.cpp - 'if (o->val >= 256)' "if (o->val >= 'V')"
fault options-takes-no-value run/options.cpp - 'if (const char* name = named(optopt))' 'if (const char* name = optopt >= 256 ? named(optopt) : nullptr)'
fault options-zero-padding run/numbers.cpp - 'if (text.empty() || text.find_first_not_of' "if (text.empty() || (text.size() > 1 && text[0] == '0') || text.find_first_not_of"
fault options-computer-room run/numbers.cpp - 'wholenumber(got.number, 1, wizards, got.wizard)' 'got.number.size() < 24 ? wholenumber(got.number, 1, wizards, got.wizard) : Misread::OUTSIDE'
fault options-signed-number run/numbers.cpp - 'find_first_not_of("0123456789")' 'find_first_not_of("-0123456789")'
fault options-echo-controls gfx/reason.cpp - 'if (lead >= 0x20 && lead < 0x7f)' 'if (lead < 0x7f)'
fault options-echo-c1 gfx/reason.cpp - '{0, 0, 0xa0, 0x800, 0x10000}' '{0, 0, 0x80, 0x800, 0x10000}'
fault options-echo-uncut run/options.cpp - 'static constexpr std::size_t ROOM = 64;' 'static constexpr std::size_t ROOM = 160;'
fault options-answer-unflushed run/run.cpp window.options.refused 'if (std::fflush(stdout) == 0 && !std::ferror(stdout))' 'if (!std::ferror(stdout))'

# ---- The computer's levels and the games without a window -----------------------
fault level-hard-plays-normal play/computer.cpp - $'    case HARD:\n    case EXPERT: track(); follow(); break;' $'    case HARD: plan(); break;\n    case EXPERT: track(); follow(); break;'
fault level-expert-plays-hard-among-walkers play/planner.cpp - 'const bool walkers = level[me] == EXPERT && living > 2 && meanweight < WALKERS;' 'const bool walkers = false;'
fault level-expert-kills-among-walkers play/planner.cpp - 'constexpr float WALKERKILL = 0.1f;' 'constexpr float WALKERKILL = 1.0f;'
fault level-expert-no-wounds-ahead play/planner.cpp - $'        wizdef[d]--;\n        v += (all ? w : 1) * turnsfrom(next, fought + 1);' $'        v += (all ? w : 1) * turnsfrom(next, fought + 1);'
fault expert-aims-reversed play/planner.cpp - 'const float aim = odds > best ? AIMEXPOSED : odds == best ? AIMEXPOSED / 2 : EXPOSED;' 'const float aim = odds > best ? EXPOSED : odds == best ? AIMEXPOSED / 2 : AIMEXPOSED;'
fault expert-aims-counting-itself play/planner.cpp - 'if (x != w && x != seat && alive(x) && strikes(squareof(w), squareof(x)))' 'if (x != w && alive(x) && strikes(squareof(w), squareof(x)))'
fault expert-duels-as-hard play/planner.cpp - 'if (level[me] == EXPERT && !quiet && living == 2)' 'if (level[me] == EXPERT && !quiet && living == 0)'
fault expert-duel-no-blow play/planner.cpp - '    float purposeful = reaches ? blow(sure) : 1.0f;' '    float purposeful = 1.0f;'
fault expert-duel-no-wait play/planner.cpp - 'constexpr int DUELMORE = 5; ' 'constexpr int DUELMORE = -3;'
fault level-walk-passes-after-lookahead play/computer.cpp - 'passing = n == 0;' 'passing = passing || n == 0;'
fault level-easy-never-wanders play/computer.cpp - 'constexpr int EASYWANDERS = 6;' 'constexpr int EASYWANDERS = 0;'
fault walker-passes-more play/computer.cpp - 'if (walkpick(10) == 0) {' 'if (walkpick(5) == 0) {'
fault walker-draws-the-games-dice play/computer.cpp - 'walkdice.seed(from);' 'walkdice.seed(static_cast<unsigned>(dicedraw()));'
fault walker-never-tabs play/computer.cpp - 'const int pick = walkpick(n + 1);' 'const int pick = walkpick(n);'
fault hard-duel-attacks play/planner.cpp - 'quiet ? worth + 2 : duel ? worth - 1 : worth' 'quiet ? worth + 2 : worth'
fault hard-goes-near play/planner.cpp - '(duel ? 0.0f : FARNESS * static_cast<float>(nearest(sq)))' '(duel ? 0.0f : -FARNESS * static_cast<float>(nearest(sq)))'
fault hard-all-purposeful play/planner.cpp - 'weight[o] = (attacks[o] + 1.0f) / (chances[o] + 2.0f);' 'weight[o] = 1.0f;'
fault reach-last-count-unwalked play/board.cpp - 'if (far < walked)' 'if (far < walked - 1)'
fault reach-through-wizards play/board.cpp - 'if (r.steps[sq] != s || (sq != start && held[sq] != NOWIZ))' 'if (r.steps[sq] != s)'
fault hard-attacks-uncounted play/planner.cpp - 'attacks[before]++;' 'attacks[before] += 0;'
fault hard-walks-unseen play/planner.cpp - 'mass[0][squareof(w)] = 1 - PASSWALK;' 'mass[0][squareof(w)] = 0;'
fault hard-never-quiet play/planner.cpp levels_end.hard.2 'const bool quiet = unhurt() >= (rounds + outwait) * living;' 'const bool quiet = false;'
fault option-level-lost run/numbers.cpp - 'levels[got.wizard - 1] = got.level;' 'levels[got.wizard - 1] = NORMAL;'
fault option-headless-person run/options.cpp - 'if (computer[w] == 0)' 'if (computer[w] == 2)'
fault option-games-alone run/options.cpp - 'if (games != 0)' 'if (games < 0)'
fault option-pace-lost run/options.cpp - $'        pace = static_cast<int>(value);\n' ''
fault headless-victory-waits run/run.cpp - $'    watcherquiet = 1;\n' ''
fault headless-one-seed run/run.cpp - 'const unsigned dice = firstdice + static_cast<unsigned>(g);' 'const unsigned dice = firstdice;'
fault headless-write-unchecked run/run.cpp window.options.refused $'const int status = flushed(0);\n    closeheadless();' $'const int status = 0;\n    closeheadless();'
fault check-write-unchecked run/run.cpp window.options.refused 'const int status = flushed(keptend());' 'const int status = keptend();'
fault headless-stop-no-table run/run.cpp window.signal.headless_games_so_far $'    closeheadless();\n    if (table)\n        printtable();' $'    closeheadless();\n    if (false)\n        printtable();'

# ---- Hints, with --hints -----------------------------------------------------------
fault hints-keys-without-hints play/hints.cpp - 'if (hints != 1 || computerturn())' 'if (computerturn())'
fault hints-not-hooked play/keys.cpp - 'key = hintkey(lastkey());' 'key = lastkey();'
fault hints-pad-up play/hints.cpp - 'case keycode::PAD8: return keycode::W;' 'case keycode::PAD8: return keycode::X;'
fault hints-pad-diagonal play/hints.cpp - 'case keycode::PAD1: return keycode::Z;' 'case keycode::PAD1: return keycode::C;'
fault hints-pad-walks play/hints.cpp - 'case keycode::PAD5: return keycode::S;' 'case keycode::PAD5: return keycode::D;'
fault hints-home-axis play/hints.cpp - 'cury = wizy[turn];' 'cury = wizx[turn];'
fault hints-help-not-held play/hints.cpp - $'    holdscreen();\n}' $'    setcolor(YELLOW);\n    outtextxy(maxx - 200, maxy - 40, "Press A Key");\n    setvisualpage(nexscr);\n}'
fault hints-help-mode play/hints.cpp - 'MODENAMES[cmode]);' 'MODENAMES[0]);'
fault hints-fight-untold play/combat.cpp - '    tellfight();' ''
fault hints-fight-wound-falls play/hints.cpp - 'const bool falls = blown == KILL;' 'const bool falls = blown != MISS;'
fault hints-fight-wound-unhit play/hints.cpp - 'const bool hit = blown != MISS;' 'const bool hit = blown == KILL;'
fault hints-fight-rolls-swapped play/hints.cpp - 'fightadd1, a, defender, defence, fightadd2, d' 'fightadd2, a, defender, defence, fightadd1, d'
fault hints-fight-row-break play/hints.cpp - "!(text[len] == ' ' && text[len - 1] == ':')" "text[len] != ' '"
fault hints-fight-frames play/hints.cpp - 'told.frames = HINTFRAMES;' 'told.frames = FALLFRAMES;'
fault hints-fights-replaced play/hints.cpp - 'FightLine& told = fightlines[fightsheld++];' 'FightLine& told = fightlines[(fightsheld = 1) - 1];'
fault hints-fights-one-shown play/hints.h - 'constexpr int FIGHTSSHOWN = 2;' 'constexpr int FIGHTSSHOWN = 1;'
fault hints-fights-waiting-count play/hints.cpp - $'        FightLine& shown = fightlines[f];\n        shown.frames--;' $'        FightLine& shown = fightlines[f];\n        for (FightLine& each : fightlines)\n            each.frames--;'
fault hints-fights-give-way-newest play/hints.cpp - 'std::copy(fightlines + FIGHTSSHOWN + 1, fightlines + FIGHTSHELD, fightlines + FIGHTSSHOWN);' ''
fault hints-fall-frames play/hints.cpp - 'fallfor = FALLFRAMES;' 'fallfor = HINTFRAMES;'
fault hints-over-the-notice play/hints.cpp - 'const int fally = noticeframes != 0 ? FALLY - LINEH : FALLY;' 'const int fally = FALLY;'
fault hints-drawn-from-unseen view/display.cpp - 'overlaynow = overlayfrom ? overlayfrom() : 0;' 'overlaynow = 0;'
fault hints-fight-frames-unseen play/hints.cpp - '    fold(fightlines, sizeof fightlines);' ''
fault hints-fall-frames-unseen play/hints.cpp - '    fold(&fallfor, sizeof fallfor);' ''
# Equivalent: the steps left in the hints' fold. A step that counts moves the
# wizard, which the frame reads anyway.
#   '    fold(&done, sizeof done);'
fault hints-fall-who play/hints.cpp - '"%s was felled by %s", defender, attacker' '"%s was felled by %s", attacker, defender'
fault hints-steps-left play/hints.cpp - 'const int steps = moves - done;' 'const int steps = moves - done + 1;'
fault hints-one-step play/hints.cpp - 'steps == 1 ? "" : "s"' '"s"'
fault hints-panel-colour play/hints.cpp - 'setfillstyle(0, col[turn]);' 'setfillstyle(0, LIGHTRED);'
fault hints-status-name play/status.cpp - 'outtextxy(150, row1 / 2, wizname(crswiz));' 'outtextxy(150, row1 / 2, wizname(turn));'
fault hints-usage-keys run/options.cpp window.readme.help 'if (KEYHEADINGS[k.scope] == KEYHEADINGS[scope])' 'if (k.scope == EVERYGAME)'
fault hints-man-keys dist/mankeys.cpp package.deb 'if (KEYHEADINGS[k.scope] != KEYHEADINGS[scope])' 'if (k.scope != EVERYGAME)'

# ---- A replay steered, and games kept without asking ----------------------------
fault replay-back-midturn run/playback.cpp - 'jumpto(midturn ? reached : reached - 1)' 'jumpto(reached - 1)'
fault replay-step-paused run/playback.cpp - 'case keycode::RIGHT: stepping = paused; break;' 'case keycode::RIGHT: break;'
fault replay-fastest run/playback.cpp - 'speed = std::min(speed + 1, FASTEST)' 'speed = std::min(speed + 1, FASTEST - 1)'
fault replay-turn-range run/run.cpp - 'turnasked > recordturns()' 'turnasked > recordturns() + 1'
fault replay-playon-file run/playback.cpp - '    if (newfile)
        keptfile = newfile;' ''
fault kept-oldest run/keptgames.cpp window.records.kept_and_continued 'k + KEPTGAMES <= names.size()' 'k + KEPTGAMES < names.size()'
fault kept-continue-finished run/keptgames.cpp window.records.kept_and_continued 'if (!finished(path)) {' 'if (true) {'
fault record-name-taken run/recordwrite.cpp - 'if (access(out, F_OK) != 0)' 'if (true)'

# ---- The window that fits the screen ---------------------------------------------
fault scale-height gfx/video.h - 'PAGEW * k > w || PAGEH * k > h' 'PAGEW * k > w'
fault scale-fixed-unchecked run/fit.cpp window.options.scale_fits_the_screen 'if (winscale <= largest)' 'if (winscale <= MAXSCALE)'
fault scale-no-work-area gfx/screen.cpp window.options.scale_fits_the_screen $'        w = static_cast<int>(area[at + 2]);\n        h = static_cast<int>(area[at + 3]);' ''
fault icon-on-the-inner-window gfx/screen.cpp window.icon.net_wm_icon 'XChangeProperty(_xwin.display, _xwin.wm_window,' 'XChangeProperty(_xwin.display, _xwin.window,'

# ---- Play across machines ---------------------------------------------------------
fault net-message-length play/message.cpp - '|| size != LENGTHS[kind])' ')'
fault net-message-overlap play/message.cpp - ' && (m.computers & m.remotes) == 0' ''
fault net-message-way play/message.cpp - ' || (movekind != STEP && way != 0))' ')'
fault net-version play/network.cpp window.net.bad_machines 'if (m.version != NETVERSION) {' 'if (m.version != NETVERSION && false) {'
fault net-owner play/network.cpp window.net.bad_moves 'm.number > next || mc.wizard != turn ||' 'm.number > next ||'
fault net-legal play/network.cpp window.net.bad_moves 'if (legalmove(move)) {' 'if (true) {'
fault net-flood play/network.cpp window.net.bad_machines 'if (++mc.heard > FLOODLIMIT) {' 'if (++mc.heard > 100 * FLOODLIMIT) {'
fault net-hello-wait play/network.cpp window.net.bad_machines 'Clock::now() - machines[n].since > HELLOWAIT)' 'false)'
fault net-hash play/network.cpp window.net.a_difference '&& hashes[at] != m.hash)' '&& false)'
fault net-lost-to-computer play/network.cpp window.net.a_killed $'    computer[w] = 1;\n    outside[w] = 0;' '    outside[w] = 1;'
fault net-own-turn play/network.cpp window.net.a_key 'if (waiting() || !playedhere(turn) || !legalmove(move))' 'if (waiting() || !legalmove(move))'
# The call for a player whose turn comes to a window without the focus.
fault call-on-one-machine play/turn.cpp window.net.no_call_on_one_machine 'if (netrole == ALONE || started != 1)' 'if (netrole != ALONE && started != 1)'
fault call-not-at-hand-over play/turn.cpp window.net.a_call_when $'find();\n    callturn();' 'find();'
fault call-kept-with-focus gfx/screen.cpp window.net.a_call_when $'    if (calling)\n        urgency(false);' ''
fault call-despite-focus gfx/screen.cpp window.net.a_call_when 'const bool want = on && !focused();' 'const bool want = on;'
# Who plays where, how a host is reached, and why a joiner's game ended.
fault net-own-line-everywhere play/turn.cpp window.net.who_plays_here $'if (playedhere(turn))\n        std::snprintf(ownline' $'if (true)\n        std::snprintf(ownline'
fault net-loopback-only gfx/net.cpp window.net.every_address_shown '((i->ifa_flags & IFF_LOOPBACK) != 0) == (loop == 1)' '(i->ifa_flags & IFF_LOOPBACK) != 0'
fault net-end-not-held play/network.cpp window.net.no_host_answers $'    while (bioskey(1) == 0) {\n        if (settled == 1)' $'    while (false) {\n        if (settled == 1)'
fault net-notice-one-row view/display.cpp window.net.no_host_answers 'take = space != 0 ? space : std::max<std::size_t>(fit, 1);' 'take = std::strlen(text);'
# A joiner's own moves shown at once, confirmed or taken back.
fault predict-moves-not-put-back play/predict.cpp - $'    each(false, k);\n    forgetmoves(k.made);' '    each(false, k);'
fault predict-camera-not-put-back play/predict.cpp - $'    one(keeping, ::view, k.view);\n' ''
fault predict-fight-shown play/predict.cpp - 'if (m.kind == STEP && startsfight(m))' 'if (false)'
fault predict-taken-back-to-the-first play/predict.cpp - $'    for (int k = 0; k < count; k++)\n        shown[k] = shown[k + 1];' ''
fault predict-turn-kept-unconfirmed play/moves.cpp - 'if (onturn && guessing == 0)' 'if (onturn)'
fault predict-log-sure-at-once play/moves.cpp - $'    if (guessing == 0)\n        playedsure = playedcount;' '    playedsure = playedcount;'
fault predict-walk-runs-on-taken-back play/move.cpp - $'        if (cmode != 2)\n            break;\n' ''
fault predict-walk-not-rejoined play/keys.cpp - $'            playmove(outsidemove());\n        rejoinwalk();' '            playmove(outsidemove());'
fault predict-host-keeps-displaced play/network.cpp window.net.own_walk_taken_back '(m.number < next || displaced(mc, m.number, m.ahead)))' '(m.number < next))'
fault predict-no-take-back play/network.cpp window.net.own_walk_taken_back $'    if (guesses() != 0 && !guessed(inbox[inboxfrom])) {\n        takeback();' $'    if (guesses() != 0 && !guessed(inbox[inboxfrom])) {\n        confirmguess();'
fault predict-record-unsure run/recordwrite.cpp - 'for (; written < playedsure; written++) {' 'for (; written < playedcount; written++) {'
fault predict-hash-unsure play/network.cpp window.net.own_walk_taken_back 'k < playedsure; k++) {' 'k < playedcount; k++) {'
fault net-keys-dropped-in-flight play/network.cpp 'window.net.(quick_keys|own_moves)' 'heldkey = watching ? nullptr : holdkey;' 'heldkey = nullptr;'
fault net-turn-joiner-not-timed play/network.cpp window.net.a_turn_times_out $'    if (timedout())\n        return keymove(keycode::TAB);' ''
fault net-turn-no-countdown play/network.cpp window.net.a_turn_times_out 'if (left >= 0 && left <= COUNTDOWN)' 'if (false)'
fault net-turn-seconds-unsent play/network.cpp window.net.a_turn_times_out 's.seconds = turnseconds;' ''
fault net-notice-held view/display.cpp window.net.a_key 'if (noticeframes != 0) {' 'if (noticeframes > 0) {'
fault net-join-alone run/options.cpp - '{HOST, PLAYERS, COMPUTER, SEED, REMOTE}' '{HOST, PLAYERS, COMPUTER, REMOTE}'
fault net-host-plays-one run/options.cpp - 'if (remotes == (1u << wantplayers) - 1)' 'if (false)'
fault net-resume-waits run/playback.cpp window.net.a_lost_host_resumes $'            writeseats();\n        awaitplayers();' '            writeseats();'
fault net-joiner-history play/network.cpp window.net.a_lost_host_resumes $'        moved.move = movemade(static_cast<long>(k));\n        send(n, moved);' $'        moved.move = movemade(static_cast<long>(k));'
fault net-history-in-the-ring play/network.cpp window.net.a_long_resumed $'    mc.greeted = true;\n    mc.wizard = w;' $'    if (playedcount > PLAYEDRING) {\n        refuse(n, "the game is too long to send");\n        return;\n    }\n    mc.greeted = true;\n    mc.wizard = w;'
fault net-claim-believed play/network.cpp window.net.a_claimed_difference 'case DIFFERS: refuse(n, "it says its game differs from the host'"'"'s"); return;' 'case DIFFERS: return;'
fault net-moves-to-strangers play/network.cpp window.net.a_late_joiner 'if (machines[n].greeted)' 'if (machines[n].connected)'
fault net-before-settings play/network.cpp window.net.a_host_out_of_order $'if (!settled && m.kind != SETTINGS && m.kind != REFUSED && m.kind != FULL && m.kind != TAKEN &&\n        m.kind != WATCHING && m.kind != WATCHFULL)' 'if (false)'
# Seats: a secret takes its own seat only, a kept seat no stranger, a wizard
# given back at a hand-over that every machine hears of, and the secrets kept.
fault seat-secret-ignored play/seats.cpp - 'if (((among & ownedseats) >> w & 1) != 0 && differ == 0)' 'if (false)'
fault seat-kept-for-none play/seats.cpp - '((ownedseats >> w & 1) == 0 || strangersin == 1)' 'true'
fault seat-given-without-secret play/message.cpp - 'const bool seated = kind == WATCHING || getsecret(r, m.secret);' 'const bool seated = (kind == WATCHING || getsecret(r, m.secret)) || true;'
fault seat-back-mid-walk play/network.cpp window.net.a_killed_joiner_comes_back$ $'    if (started == 1)\n        returning |= 1u << w;' $'    if (started == 1)\n        returning |= 1u << w, computer[w] = 0, outside[w] = 1;'
fault seat-back-unheard play/network.cpp window.net.a_killed_joiner_comes_back$ $'        m.number = static_cast<unsigned>(handovers);\n        sendall(m);' $'        m.number = static_cast<unsigned>(handovers);'
fault seat-move-for-a-stand-in play/network.cpp window.net.a_move_before_the_hand_back ' || mc.wizard != turn || computer[mc.wizard] == 1)' ' || mc.wizard != turn)'
fault seat-file-left-beside run/seatfiles.cpp - '|| rename(name.data(), file.c_str()) != 0)' ')'
fault seat-resume-forgets run/run.cpp window.net.a_lost_host_resumes $'        if (keeping == Keep::RESUME)\n            readseats();' ''
fault net-heard-by-messages-only gfx/net.cpp window.net.three_machines $'        return 0;\n    heard[n] = enet_time_get();' '        return 0;'
fault net-oversize-unseen gfx/net.cpp window.net.a_message_over_enets_bound 'oversized[n] = total;' ';'
fault net-no-room-made gfx/net.cpp window.net.silent_machines 'made = oldeststranger(peer->address.host);' 'made = -1;'
fault net-watcher-proposes play/network.cpp - 'onkeymove = watching ? nullptr : propose;' 'onkeymove = propose;'
fault net-watcher-no-line play/turn.cpp - $'else if (watching == 1)\n        std::snprintf(ownline' $'else if (false)\n        std::snprintf(ownline'
fault net-watchers-unbounded play/network.cpp window.net.the_ninth_watcher 'if (watchers() == WATCHERS) {' 'if (watchers() > WATCHERS) {'
fault net-watcher-moves play/network.cpp window.net.a_watcher_that_moves 'if (mc.watcher && m.kind == PROPOSED) {' 'if (false) {'
fault net-watcher-backlog play/network.cpp window.net.a_watcher_left_behind 'if (backlog > mc.fewest + WATCHBACKLOG) {' 'if (backlog > mc.fewest + 100 * WATCHBACKLOG) {'
fault net-watcher-catchup-counted play/network.cpp window.net.a_long_resumed $'        announceawaited();\n    mc.fewest = netbacklog(n);' '        announceawaited();'

# ---- A host's router ------------------------------------------------------------
fault router-renew-at-the-end gfx/router.cpp window.router.closed_at_escape 'monotonicin(lease / 2 == 0 ? 1000LL : lease / 2 * 1000LL)' 'monotonicin(lease * 1000LL)'
fault router-left-open gfx/router.cpp window.router.closed_at_escape 'natpmpagain(0);' 'natpmpagain(ROUTERLEASE);'
fault router-left-open-display-lost gfx/stops.cpp window.router.closed_at_a_lost_display $'    routerend();\n    _exit(1);' '    _exit(1);'
fault router-waited-for gfx/router.cpp window.router.slow 'Clock::now() - began >= milliseconds(ROUTERASKMS)' 'false'
fault router-another-machines-description gfx/router.cpp - 'std::strncmp(value + 7, from, host) != 0)' 'false)'
fault router-asked-anyway run/run.cpp window.router.not_asked 'if (hostport != 0 && norouter == 0)' 'if (hostport != 0)'

# ---- Running the table ---------------------------------------------------------

copies=$(( $(nproc) / 2 ))
limit=60
checkonly=0
only=()
while (($#)); do
  case "$1" in
    -j) copies="$2"; shift 2 ;;
    -t) limit="$2"; shift 2 ;;
    --list)
      for k in "${!ids[@]}"; do printf '%-28s %s\n' "${ids[k]}" "${files[k]}"; done
      exit 0 ;;
    --check) checkonly=1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "mutants: unknown option $1" >&2; exit 2 ;;
    *) only+=("$1"); shift ;;
  esac
done
((copies >= 1)) || copies=1

# An exact, unique substitution: FILE FROM TO [check]. Fails, saying how often
# the text was found, unless it is found exactly once.
substitute() {
  python3 - "$@" <<'EOF'
import sys
path, old, new = sys.argv[1:4]
try:
    with open(path) as f:
        text = f.read()
except OSError as e:
    print("its file cannot be read: %s" % e)
    sys.exit(1)
found = text.count(old)
if found != 1:
    print("its text is found %d times in %s" % (found, path))
    sys.exit(1)
if len(sys.argv) == 4:
    with open(path, "w") as f:
        f.write(text.replace(old, new))
EOF
}

# Each fault is claimed and reported by its name, so no two may share one.
mapfile -t twice < <(printf '%s\n' "${ids[@]}" | sort | uniq -d)
if ((${#twice[@]})); then
  echo "mutants: faults named twice in the table: ${twice[*]}" >&2
  exit 2
fi

picked=()
for k in "${!ids[@]}"; do
  if ((${#only[@]})); then
    for want in "${only[@]}"; do [[ "${ids[k]}" == "$want" ]] && picked+=("$k"); done
  else
    picked+=("$k")
  fi
done
if ((${#only[@]} && ${#picked[@]} != ${#only[@]})); then
  echo "mutants: no such fault among: ${only[*]} (see --list)" >&2
  exit 2
fi

# The check reads the tree in place, so that it needs neither git nor a copy,
# and checks every entry in one pass, so that CTest can run it at each build.
if ((checkonly)); then
  for k in "${picked[@]}"; do
    printf '%s\0%s\0%s\0' "${ids[k]}" "${files[k]}" "${froms[k]}"
  done | python3 -c '
import sys
root = sys.argv[1]
fields = sys.stdin.buffer.read().decode().split("\0")[:-1]
entries = [fields[i:i + 3] for i in range(0, len(fields), 3)]
texts, broken = {}, 0
for id, name, old in entries:
    if name not in texts:
        try:
            with open(root + "/" + name) as f:
                texts[name] = f.read()
        except OSError as e:
            texts[name] = e
    text = texts[name]
    if isinstance(text, OSError):
        why = "its file cannot be read: %s" % text.strerror
    elif text.count(old) != 1:
        why = "its text is found %d times in %s" % (text.count(old), name)
    else:
        continue
    print("mutants: ERROR %s: %s" % (id, why), file=sys.stderr)
    broken += 1
print("mutants: %d of %d faults found exactly once" % (len(entries) - broken, len(entries)))
sys.exit(2 if broken else 0)
' "$root"
  exit
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/wizmutants.XXXXXX")"
workers=()
cleanup() {
  for pid in "${workers[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -p "$work/pristine" "$work/claims" "$work/results" "$work/logs"

# The tree as it stands, committed or not, without build folders.
(cd "$root" && git ls-files -z -co --exclude-standard) |
  tar -C "$root" --null -T - -cf - | tar -C "$work/pristine" -xf -

broken=0
valid=()
for k in "${picked[@]}"; do
  if why=$(substitute "$work/pristine/${files[k]}" "${froms[k]}" "${tos[k]}" check 2>&1); then
    valid+=("$k")
  else
    why="${why//"$work/pristine/"/}"
    echo "mutants: ERROR ${ids[k]}: $why" >&2
    echo "error: $why" >"$work/results/${ids[k]}"
    broken=1
  fi
done
((${#valid[@]})) || exit 2
((copies <= ${#valid[@]})) || copies=${#valid[@]}
jobs=$(( $(nproc) / (copies > 0 ? copies : 1) ))
((jobs >= 1)) || jobs=1

started=$SECONDS
echo "mutants: ${#valid[@]} faults, $copies copies of the tree in $work"

# Each copy is built whole once and must pass the suite unchanged.
prepare() {
  local n=$1 copy="$work/copy$1"
  cp -a "$work/pristine" "$copy"
  cmake -S "$copy" -B "$copy/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/logs/copy$n.log" 2>&1 &&
    cmake --build "$copy/build" -j"$jobs" >>"$work/logs/copy$n.log" 2>&1 &&
    unitsuite "$copy" >>"$work/logs/copy$n.log" 2>&1
}

# The in-process suite on a copy, stopping at its first failure.
unitsuite() {
  (cd "$1/build" &&
    timeout -k 10 "$limit" tests/wiztests --gtest_brief=1 --gtest_fail_fast &&
    timeout -k 10 "$limit" tests/wizprobetests --gtest_brief=1 --gtest_fail_fast &&
    for record in ../tests/records/*.wzr; do timeout -k 10 "$limit" ./wizboard --check "$record" || exit 1; done)
}

# Plants fault k in copy n, rebuilds, tests, and takes the fault out again.
plant() {
  local n=$1 k=$2 copy="$work/copy$1" id=${ids[$2]} file=${files[$2]} window=${windows[$2]}
  local log="$work/logs/$id.log" verdict status=0
  substitute "$copy/$file" "${froms[k]}" "${tos[k]}" >"$log" 2>&1 || verdict="error: $(tail -1 "$log")"
  if [[ -z "${verdict:-}" ]]; then
    local targets=(wiztests wizprobetests)
    [[ "$window" == - ]] || targets=(all)
    if ! cmake --build "$copy/build" -j"$jobs" --target "${targets[@]}" >>"$log" 2>&1; then
      # A fault the compiler refuses is a broken entry; one that a build step
      # running the game's code refuses (the icons are drawn from the game's
      # own figure by its reader) is caught.
      if grep -qE ': (fatal )?error: |undefined reference' "$log"; then
        verdict="error: it does not build: $(grep -m1 -E ': (fatal )?error: |undefined reference' "$log")"
      else
        verdict="caught by the build: $(grep -m1 -E 'Error [0-9]' "$log" || true)"
      fi
    else
      unitsuite "$copy" >>"$log" 2>&1 || status=$?
      if ((status == 0)) && [[ "$window" != - ]]; then
        ctest --test-dir "$copy/build" -R "$window" --timeout "$limit" --output-on-failure \
          >>"$log" 2>&1 || status=$?
      fi
      if ((status == 0)); then
        verdict="survived"
      elif ((status == 124 || status == 137)); then
        verdict="caught: the tests ran out of time"
      else
        local by
        by=$(grep -m1 -oE '^\[  FAILED  \] [A-Za-z0-9_./]+|^\s*[0-9]+ - [A-Za-z0-9_.]+ \(' "$log" |
          sed -E 's/^\[  FAILED  \] //; s/^\s*[0-9]+ - //; s/ \($//' || true)
        [[ -n "$by" ]] || by="a stop (status $status): $(grep -v -e '^\s*$' -e 'mutants.sh: line' "$log" | tail -1)"
        verdict="caught by $by"
      fi
    fi
  fi
  # A fresh time stamp, so the next build compiles the file again.
  cp "$work/pristine/$file" "$copy/$file"
  touch "$copy/$file"
  echo "$verdict" >"$work/results/$id"
  printf 'mutants: %-30s %s\n' "$id" "$verdict"
}

worker() {
  local n=$1
  if ! prepare "$n"; then
    echo "mutants: copy $n does not build or fails its suite unchanged; see below" >&2
    tail -30 "$work/logs/copy$n.log" >&2
    return 1
  fi
  for k in "${valid[@]}"; do
    mkdir "$work/claims/${ids[k]}" 2>/dev/null || continue
    plant "$n" "$k"
  done
}

# Own process groups, so that cleanup can stop a copy with all it started.
set -m
for ((n = 0; n < copies; n++)); do
  worker "$n" &
  workers+=("$!")
done
set +m
failed=0
for pid in "${workers[@]}"; do wait "$pid" || failed=1; done
workers=()

caught=0 survived=() errors=()
for k in "${picked[@]}"; do
  verdict="$(cat "$work/results/${ids[k]}" 2>/dev/null || echo "error: not planted")"
  case "$verdict" in
    caught*) caught=$((caught + 1)) ;;
    survived) survived+=("${ids[k]}") ;;
    *) errors+=("${ids[k]}: $verdict") ;;
  esac
done

echo
echo "mutants: ${#picked[@]} faults in $((SECONDS - started)) s: $caught caught, ${#survived[@]} survived, ${#errors[@]} broken"
for id in "${survived[@]}"; do echo "  survived: $id"; done
for e in "${errors[@]}"; do echo "  broken:   $e"; done
((failed == 0)) || exit 2
((${#errors[@]} == 0 && broken == 0)) || exit 2
((${#survived[@]} == 0)) || exit 1
exit 0
