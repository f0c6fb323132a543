#pragma once
// The moves of the game, whoever makes them, and the log of what was played.

#include "game/game.h"

#include <cstdint>
#include <string_view>

//
// Every change to the game goes through playmove: the keyboard's keys through
// the key map (keymove), the computer's keys the same way, and the moves of an
// outside source (a record played back, a remote player) as they come. The
// view keys are the watcher's own and never moves.

enum MoveKind : int {
    NOMOVE,                      // nothing this frame
    BEGIN,                       // the wizard whose turn it is begins its walk
    STEP,                        // one step of the walk, in one of the eight ways
    END,                         // the walk ends before its allowance
    PASS,                        // the turn passes without a walk
};

struct Move {
    MoveKind kind;
    int way;                     // for STEP: an index of WAYTABLE
};

// The eight ways a step goes on the board, each with the key that takes it:
// north is up the board (y grows), east to the right (x grows). A diagonal
// moves along y first, then x, each half on its own, and counts a step for
// each. A message names a way by its index here, a record by its name.
struct Way {
    const char* name;            // as a record writes it
    int key;
    int dx, dy;                  // -1, 0 or 1
    int cost;                    // the steps it counts when neither half is blocked
};
constexpr int WAYS = 8;
constexpr Way WAYTABLE[WAYS] = {
    {"n", keycode::W, 0, 1, 1},   {"ne", keycode::E, 1, 1, 2},  {"e", keycode::D, 1, 0, 1},
    {"se", keycode::C, 1, -1, 2}, {"s", keycode::X, 0, -1, 1},  {"sw", keycode::Z, -1, -1, 2},
    {"w", keycode::A, -1, 0, 1},  {"nw", keycode::Q, -1, 1, 2},
};

constexpr int waynamed(std::string_view name)
{
    for (int w = 0; w < WAYS; w++)
        if (name == WAYTABLE[w].name)
            return w;
    return -1;
}

// The order in which the computer and the simulation's walkers try the ways:
// the straight ones first. Of two walks as good the first found is taken,
// and a walker draws its key by its place here, so this order settles which.
constexpr int TRYORDER[WAYS] = {waynamed("n"),  waynamed("s"),  waynamed("w"),  waynamed("e"),
                                waynamed("nw"), waynamed("ne"), waynamed("sw"), waynamed("se")};

// What reads the dice's seed: the set-up, a fight, the victory screen.
enum SeedKind : int { SETUPSEED, FIGHTSEED, VICTORYSEED };

// The log of what was played, oldest first: moves, seeds read and hand-overs,
// each hand-over with the state's hash. A ring: readers keep their own count
// and must read within PLAYEDRING entries of the newest.
enum PlayedKind : int { PLAYEDMOVE, PLAYEDSEED, PLAYEDTURN };
struct Played {
    PlayedKind kind;
    Move move;                   // PLAYEDMOVE
    SeedKind seedkind;           // PLAYEDSEED
    long value;                  // PLAYEDSEED: the seed; PLAYEDTURN: turns finished
    std::uint64_t hash;          // PLAYEDTURN: statehash() once the turn has passed
};
constexpr long PLAYEDRING = 4096;
inline Played played[PLAYEDRING];
inline long playedcount;         // entries logged since the game began
// Entries of the log that are the game's for certain, which those who keep or
// send the log read up to: all of them, but on a joiner that shows its own
// moves before the host's word (play/predict.h), those from the first not yet
// confirmed on.
inline long playedsure;
inline int guessing;             // 1 while such moves stand in the log: a hand-over logged
                                 // then calls no onturn, which comes once it is confirmed

// The seed a reseed takes, given the one the clock (or --seed) read; when
// set, it may put another in its place, as a record played back does.
using SeedSource = long (*)(SeedKind kind, long read);

// Where the moves of the wizards played from outside come from, and the
// hooks that the record, the replay and the network hang on the play.
struct Sources {
    int outside[MAXWIZ] = {};    // 1 for each wizard whose moves come from outside
    int watcherquiet = 0;        // 1 while outside moves are fast-forwarded unseen: keys are
                                 // dropped, and the victory screen waits for none
    // The next move of an outside wizard, NOMOVE while none has come; asked
    // once a frame in that wizard's turn when the watcher's key did not act.
    Move (*outsidemove)() = nullptr;
    SeedSource outsideseed = nullptr;
    void (*onturn)() = nullptr;  // called after every hand-over has been logged
    // Given a key the watcher pressed in an outside wizard's turn that makes
    // no move: true when it took the key, which then acts no further (a
    // replay's own).
    bool (*onwatcherkey)(int key) = nullptr;
    // Given a move the watcher's keys made in an outside wizard's turn, which
    // is not played here: a joiner sends its own wizard's to the host.
    void (*onkeymove)(Move) = nullptr;
    // Given the frame's key, or 0: the key to act on this frame. A joiner
    // holds the keys that may make a move while they may not go to the host
    // yet, and gives them back one a frame, in order.
    int (*heldkey)(int key) = nullptr;
};
inline Sources sources;

inline constexpr auto& outside = sources.outside;
inline constexpr auto& watcherquiet = sources.watcherquiet;
inline constexpr auto& outsidemove = sources.outsidemove;
inline constexpr auto& outsideseed = sources.outsideseed;
inline constexpr auto& onturn = sources.onturn;
inline constexpr auto& onwatcherkey = sources.onwatcherkey;
inline constexpr auto& onkeymove = sources.onkeymove;
inline constexpr auto& heldkey = sources.heldkey;

// 64-bit FNV-1a's offset basis and prime: the state's hash, and every other hash of the game.
constexpr std::uint64_t FNVBASIS = 14695981039346656037ull;
constexpr std::uint64_t FNVPRIME = 1099511628211ull;

// ---- Operations ------------------------------------------------------------

Move keymove(int key);           // the move a key makes now, NOMOVE for a view key or none
bool legalmove(Move m);          // whether m can be played now by the wizard whose turn it is
void playmove(Move m);           // m logged and played, if it is legal
void stepways(int way);          // the direction handlers of one way, in its order
bool outsideturn();              // whether the wizard whose turn it is is fed from outside
void reseed(SeedKind kind);      // the dice seeded from the clock, or from outside, and logged
void logturn(int finished);      // turn `finished` logged as passed with the hash, then onturn
const Played& playedat(long n);  // log entry n, 0 the first of the game
long movesmade();                // the moves played since the game began, however many
Move movemade(long n);           // move n of them, 0 the first
void forgetmoves(long n);        // the moves made past the first n forgotten: a joiner's own,
                                 // shown ahead of the host and taken back
std::uint64_t statehash();       // 64-bit FNV-1a over every value that decides the game
bool gamewon();                  // one wizard is left
void resetmoves();               // the log, the outside sources and the hooks back to none
