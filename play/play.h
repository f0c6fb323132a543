#pragma once
// Play control: keys and control modes, the camera, the movement phase,
// fights with death and victory, the status screen and the turn hand-over.

// ---- Control ---------------------------------------------------------------

inline int cmode;                // 0 rotate/scale, 1 cursor, 2 wizard movement
inline int moving;               // 1 while a walk or an animation runs: no cursor square
inline int leave;                // 1 once the game is to end
inline int adder;                // step of the view keys and the camera; menu sets 1
inline int actioncam;            // 1 while the view follows the wizard whose turn it is
inline int curx, cury;           // the cursor square's centre
inline int done;                 // steps taken in this movement phase
inline int oldx, oldy;           // the current wizard's square before this key acted

// ---- Fights ----------------------------------------------------------------

inline int playhit;              // the wizard attacked
inline int deady;                // 1 when the attacked wizard dies
inline int fightadd1, fightadd2; // the attacker's and the defender's roll, 0..14
inline int nomore;               // wizards out of play, counted after each fight
inline int winnerbloke;          // highest index still in play

// ---- Camera glides ---------------------------------------------------------

inline float addx, addy;         // pan added in each frame of a glide
inline float temped;             // distance a glide has covered
inline int oldzoom;              // zoom where the glide began, truncated
inline int oldmoving[2];         // moving saved by the glide [0] and the camera switch [1]

// ---- Operations ------------------------------------------------------------

void keypresses();               // acts on the last waiting key, if any
void up();
void down();
void left();
void right();
void centre();
void find();
void changeview();
void start_thing();
void move();
void collision_detect();
void collision();
void death();
void winner();
void status();
void change_turn();
