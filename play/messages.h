#pragma once
// The messages between machines and their bytes on the wire.

#include "play/moves.h"

#include <cstddef>

constexpr unsigned NETVERSION = 4; // the protocol's version, in the hello
constexpr std::size_t MESSAGELIMIT = 32; // the longest message of the protocol
constexpr std::size_t SECRETBYTES = 16; // a seat's secret: unguessable, and all 0 for none
constexpr int QUEUED = 4;        // moves a joiner may have on their way to the host at once,
                                 // which the host queues

enum MessageKind {
    HELLO = 1,                   // joiner: the protocol version it speaks
    REFUSED,                     // host: not that version; the host's own
    SETTINGS,                    // host: the game, and which wizard the joiner plays
    AWAITED,                     // host: the remote wizards still without a player
    START,                       // host: every wizard has its player
    PROPOSED,                    // joiner: a move for its wizard, as the move of that number
    MOVED,                       // host: a move every machine plays, by its number
    HASHED,                      // joiner: its state's hash after a hand-over
    LEFT,                        // host: a joiner was lost, the computer plays its wizard
    DIFFERS,                     // host: this joiner's state differs after a hand-over;
                                 // joiner: it found its own differ
    FULL,                        // host: every wizard has its player; no room for the joiner
    WATCH,                       // watcher: its hello, the protocol version it speaks
    WATCHING,                    // host: the game, to a watcher, which plays no wizard
    WATCHFULL,                   // host: every watcher's place is taken
    BACK,                        // host: a wizard's player is back, from this hand-over on
    TAKEN,                       // host: the free wizards are kept for their players; no room
    MESSAGEKINDS
};

struct Message {
    int kind;
    unsigned version;            // HELLO, REFUSED, WATCH
    int players;                 // SETTINGS, WATCHING
    int seconds;                 // SETTINGS, WATCHING: a person's time for a turn, 0 for no bound
    unsigned computers, remotes; // SETTINGS, WATCHING, AWAITED, TAKEN (played): sets of wizards,
                                 // bit w for wizard w
    unsigned seed;               // SETTINGS, WATCHING
    int wizard;                  // SETTINGS, LEFT, BACK
    unsigned standins;           // SETTINGS, WATCHING: remote wizards the computer plays for now;
                                 // TAKEN: the free ones, kept for their players
    unsigned char secret[SECRETBYTES]; // HELLO: the seat's secret the joiner kept, if any;
                                 // SETTINGS: the joiner's seat's, for it to keep
    unsigned number;             // HASHED, DIFFERS, BACK: a hand-over; PROPOSED, MOVED: the move's number
    Move move;                   // PROPOSED, MOVED
    unsigned ahead;              // PROPOSED: the joiner's own moves before it, sent and not yet
                                 // back, below QUEUED; it was made on the board they leave
    unsigned long long hash;     // HASHED
};

// The message's bytes into out, which has room for MESSAGELIMIT; their count,
// 0 for no such kind.
std::size_t encode(const Message& m, unsigned char* out);
// Whether the bytes are one whole message of the protocol, every field in range.
bool decode(const unsigned char* data, std::size_t size, Message& m);
