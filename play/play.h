#pragma once
// Play control: keys and control modes, the camera, the movement phase,
// fights with death and victory, the status screen and the turn hand-over.

#include "play/board.h"
#include "play/camera.h"
#include "play/computer.h"
#include "play/fight.h"
#include "play/hints.h"
#include "play/keyuses.h"
#include "play/messages.h"
#include "play/moves.h"
#include "play/network.h"
#include "play/predict.h"
#include "play/seats.h"
#include "view/view.h"

// ---- Control ---------------------------------------------------------------

constexpr float MINZOOM = 30;    // the zoom keys stop here; below 0 the board turns over
constexpr float MAXZOOM = 1000;


// ---- Operations ------------------------------------------------------------

void resetplay();                // this layer's variables back to their values at load
void keypresses();               // acts on the last waiting key, if any
void up();                       // W: zoom in, cursor or wizard one square up the board
void down();                     // X: zoom out, cursor or wizard one square down
void left();                     // A: turn left, cursor or wizard one square left
void right();                    // D: turn right, cursor or wizard one square right
void move();                     // the BEGIN move: the current wizard's movement phase
void walk();                     // the movement phase from where it stands to its hand-over
void rejoinwalk();               // a walk the board was put back into, with no walk running,
                                 // runs on from here
void status();                   // I: the ratings of the wizard under the cursor, held until a key
void holdscreen();               // the screen drawn on the page prompted for a key, shown and held
void screenkey();                // a waiting key taken by the screen held, which it ends
void endscreen();                // a screen held taken away: the next frame draws the board
void change_turn();              // the turn to the next living wizard, the cursor onto it

