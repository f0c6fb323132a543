#pragma once
// Play control: keys and control modes, the camera, the movement phase,
// fights with death and victory, the status screen and the turn hand-over.

#include "view/view.h"

// ---- Control ---------------------------------------------------------------

constexpr float MINZOOM = 30;    // the zoom keys stop here; below 0 the board turns over
constexpr float MAXZOOM = 1000;

inline int leave;                // 1 once the game is to end
inline int adder;                // step of the view keys and the camera; menu sets 1
inline int done;                 // steps taken in this movement phase
inline int oldx, oldy;           // the current wizard's square before this key acted

// ---- Fights ----------------------------------------------------------------

inline int playhit;              // the wizard attacked
inline int deady;                // 1 when the attacked wizard dies
inline int fightadd1, fightadd2; // the attacker's and the defender's roll, 0..14
inline int nomore;               // wizards out of play, counted after each fight
inline int winnerbloke;          // highest index still in play

// ---- Turns and the computer's wizards ---------------------------------------

constexpr int PACE = 12;         // frames between the computer's keys: four steps a second at 50

inline int handovers;            // turns handed over so far, the first included
inline int computer[MAXWIZ];     // 1 for each wizard the computer plays
inline int pace;                 // frames from one of the computer's keys to the next

// ---- Moves: what travels between machines ------------------------------------

// The moves, by number: begin the walk, a step in each of the eight
// directions, and Tab, which ends a walk or passes the turn. Each is played
// as the key that makes it.
constexpr int MOVEKINDS = 10;
constexpr int MOVEKEYS[MOVEKINDS] = {keycode::S, keycode::Q, keycode::W, keycode::E, keycode::A,
                                     keycode::D, keycode::Z, keycode::X, keycode::C, keycode::TAB};
int movekind(int key);           // the move a key makes in this state, or -1 for a view key
bool legalmove(int move);        // whether the move may be played in this state
unsigned long long statehash();  // FNV-1a over every value that decides the game

// ---- Messages between machines ---------------------------------------------

constexpr unsigned NETVERSION = 1; // the protocol's version, in the hello
constexpr std::size_t MESSAGELIMIT = 16; // the longest message of the protocol

enum MessageKind {
    HELLO = 1,                   // joiner: the protocol version it speaks
    REFUSED,                     // host: not that version; the host's own
    SETTINGS,                    // host: the game, and which wizard the joiner plays
    AWAITED,                     // host: the remote wizards still without a player
    START,                       // host: every wizard has its player
    PROPOSED,                    // joiner: a move for its wizard, at a hand-over
    MOVED,                       // host: a move every machine plays, by its number
    HASHED,                      // joiner: its state's hash after a hand-over
    LEFT,                        // host: a joiner was lost, the computer plays its wizard
    DIFFERS,                     // either: the states differ after a hand-over
    MESSAGEKINDS
};

struct Message {
    int kind;
    unsigned version;            // HELLO, REFUSED
    int players;                 // SETTINGS
    unsigned computers, remotes; // SETTINGS, AWAITED: sets of wizards, bit w for wizard w
    unsigned seed;               // SETTINGS
    int wizard;                  // SETTINGS, LEFT
    unsigned number;             // PROPOSED, HASHED, DIFFERS: a hand-over; MOVED: the move's number
    int move;                    // PROPOSED, MOVED
    unsigned long long hash;     // HASHED
};

// The message's bytes into out, which has room for MESSAGELIMIT; their count,
// 0 for no such kind.
std::size_t encode(const Message& m, unsigned char* out);
// Whether the bytes are one whole message of the protocol, every field in range.
bool decode(const unsigned char* data, std::size_t size, Message& m);

// ---- Play across machines ----------------------------------------------------

enum Role { ALONE, HOSTING, JOINING };

inline int netrole;              // ALONE unless this machine hosts or joins
inline int elsewhere[MAXWIZ];    // 1 for each wizard whose moves come from another machine
inline unsigned awaited;         // the remote wizards still without a player
inline int started;              // 1 once every machine plays
inline int settled;              // joiner: 1 once the host's settings came
inline Message hostsettings;     // the settings the host sends: on a joiner, as they came
inline unsigned movesplayed;     // moves numbered by the host, or played from it

void resetnetwork();             // this part's variables back to their values at load
void hostgame(unsigned remotes); // the remote wizards awaited, the machines heard
void joingame();                 // the host heard, the hello sent at connect
void netservice();               // every machine's messages handled; once a frame and in waits
int networkkey(int person);      // the key that acts: the person's, a computer's or another
                                 // machine's move, each sent on as the host numbers it
void awaitsettings();            // joiner: frames until the host's settings, or Escape
void awaitplayers();             // the opening board until every wizard has its player, or Escape
void handedover();               // after a hand-over: its hash sent or kept for comparing
void netend();                   // the others told, the connections closed

// ---- Camera glides ---------------------------------------------------------

inline float addx, addy;         // pan added in each frame of a glide
inline float temped;             // distance a glide has covered
inline int oldzoom;              // zoom where the glide began, truncated
inline int oldmoving[2];         // moving saved by the glide [0] and the camera switch [1]

// ---- Operations ------------------------------------------------------------

void resetplay();                // this layer's variables back to their values at load
void keypresses();               // acts on the last waiting key, if any
void up();                       // W: zoom in, cursor or wizard one square up the board
void down();                     // X: zoom out, cursor or wizard one square down
void left();                     // A: turn left, cursor or wizard one square left
void right();                    // D: turn right, cursor or wizard one square right
void centre();                   // with the action camera, the view pans onto the current wizard
void find();                     // with the action camera, a glide to the current wizard
void changeview();               // F1's animation: the action camera switched on or off
void move();                     // S: the current wizard's movement phase, from its square
void walk();                     // the movement phase itself, wherever the cursor stands
void collision_detect();         // a fight when the current wizard stands on a living one
void collision();                // the fight with playhit: rolls, wound or death, victory
void death();                    // playhit's death animation with its climbing tones
void winner();                   // the victory screen until a key; ends the game
void status();                   // I: the ratings of the wizard under the cursor until a key
void change_turn();              // the turn to the next living wizard, the cursor onto it
bool computerturn();             // whether the wizard whose turn it is is the computer's
int computerkey(int person);     // the key that acts in the computer's turn, given the
                                 // person's last (0 for none): the person's if it only looks
                                 // or quits, else the computer's when due, else 0
void resetcomputer();            // the computer's plan and pace back to their values at load
