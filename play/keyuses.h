#pragma once
// The keys, as the help screen, --help, the manual page and the README list them.

#include <utility>

// Which games answer a key: every one, a played one only (the moves, which a
// replay takes from its record), one with --hints, or a replay.
enum KeyScope { EVERYGAME, PLAYEDONLY, HINTED, REPLAYED };

struct KeyUse {
    const char* keys;            // as the keyboard names them
    const char* action;          // what they do
    int scope;                   // the KeyScope of the games that answer them
};

constexpr int KEYSW = 12;        // the most characters of keys, so that a row of the
constexpr int ACTIONW = 32;      // help screen fits its 640 pixels, as of action

constexpr KeyUse KEYUSES[] = {
    {"Escape", "quit", EVERYGAME},
    {"QWE AD ZXC", "directions: a compass around S", EVERYGAME},
    {"F", "rotate/scale mode or cursor mode", EVERYGAME},
    {"S", "walk the wizard whose turn it is", PLAYEDONLY},
    {"Tab", "pass the turn, or end the walk", PLAYEDONLY},
    {"I", "the ratings under the cursor", EVERYGAME},
    {"L", "grid on or off", EVERYGAME},
    {"Backspace", "filled or outlined board", EVERYGAME},
    {"F1", "action camera on or off", EVERYGAME},
    {"F2", "flat or tilted view", EVERYGAME},
    {"H", "a help screen, until any key", HINTED},
    {"Home", "cursor onto the wizard to move", HINTED},
    {"keypad 1-9", "as the compass letters, 5 as S", HINTED},
    {"Space", "pause or go on", REPLAYED},
    {"Right", "one move on, while paused", REPLAYED},
    {"+ -", "faster or slower", REPLAYED},
    {"PgDn PgUp", "next or previous hand-over", REPLAYED},
    {"Up Down", "the first or the last turn", REPLAYED},
    {"R", "play on from here, while paused", REPLAYED},
};

// The headings the documents list each KeyScope's keys under: the played
// game's with every game's.
constexpr const char* KEYHEADINGS[] = {"Keys:", "Keys:", "Keys with --hints:", "Keys in --replay:"};

// Whether every row fits the help screen, and holds nothing that the JSON,
// the manual page or the README's table would have to escape.
constexpr bool keyusesfit()
{
    for (const KeyUse& k : KEYUSES) {
        for (const auto& [text, most] : {std::pair{k.keys, KEYSW}, std::pair{k.action, ACTIONW}}) {
            int len = 0;
            for (; text[len]; len++)
                if (text[len] == '"' || text[len] == '\\' || text[len] == '|')
                    return false;
            if (len > most)
                return false;
        }
    }
    return true;
}
static_assert(keyusesfit(), "a key's row is too wide for the help screen, or holds a quote, backslash or bar");

const char* shownkeys(const char* keys); // a row's keys as the player's layout prints them
                                 // where --keys position reads letters by their place
