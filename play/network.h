#pragma once
// Play across machines: the host relays every move, the joiners play them.

#include "play/messages.h"

enum Role { ALONE, HOSTING, JOINING };

// This machine's part in a game across machines.
struct Session {
    int netrole = ALONE;         // ALONE unless this machine hosts or joins
    unsigned awaited = 0;        // the remote wizards still without a player
    int started = 0;             // 1 once every machine plays
    int settled = 0;             // joiner: 1 once the host's settings came
    Message hostsettings = {};   // the settings the host sends: on a joiner, as they came
    unsigned movesplayed = 0;    // moves numbered by the host, or played from it
    int watching = 0;            // 1 with --watch: this joiner plays no wizard and proposes no move
};
inline Session session;

inline constexpr auto& netrole = session.netrole;
inline constexpr auto& awaited = session.awaited;
inline constexpr auto& started = session.started;
inline constexpr auto& settled = session.settled;
inline constexpr auto& hostsettings = session.hostsettings;
inline constexpr auto& movesplayed = session.movesplayed;
inline constexpr auto& watching = session.watching;
constexpr const char* WATCHLINE = "You watch"; // a watcher's line where a player's names its wizard
constexpr int WATCHERS = 8;      // the watchers a host lets in at once
// A watcher whose messages not yet acknowledged pass the fewest it has had
// since it joined by more than this is dropped: it has stopped, or its link
// cannot carry the game, and the host keeps no more for it.
constexpr int WATCHBACKLOG = 256;
constexpr int MINTURNSECONDS = 10, MAXTURNSECONDS = 3600; // the bounds of --turn-seconds
constexpr int COUNTDOWN = 10;    // the last seconds of a turn, counted down in the footer

void resetnetwork();             // this part's variables back to their values at load
// The remote wizards awaited and fed from their machines; with seconds, a
// person's turn not ended within that many passes as Tab would.
void hostgame(unsigned remotes, int seconds);
void joingame();                 // every wizard fed from the host, this one's keys proposed to it
void netservice();               // every machine's messages handled; once a frame and in waits
void awaitsettings();            // joiner: frames until the host's settings, or Escape
void awaitplayers();             // the opening board until every wizard has its player, or Escape
void netend();                   // the others told, the connections closed
// At every hand-over: on the host, each wizard whose player came back is that
// player's again, and every machine is told; a joiner takes that word at the
// same hand-over.
void seatsturn();
bool playedhere(int w);          // whether this machine's person plays wizard w
// In a game across machines once every machine plays: the window calls its
// player when the turn is theirs and takes the call back when it is not, and
// says under the name panel that the wizard is theirs.
void callturn();
