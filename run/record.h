#pragma once
// A kept game's record: its format, the record read (recordread.cpp) and the
// record written as the game is played (recordwrite.cpp). Playing one back is
// playback.h's.
//
// A record is text, one line a record: the format and its version, the game's
// version, the settings, the set-up's seed, the starting ratings and the
// state after the set-up, then the moves, the seeds read and, after every
// hand-over, the turn's number and the state's hash (docs/design.md).

#include "run/run.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* RECORDFORMAT = "wizboard-record";
constexpr int FORMATVERSION = 1;
constexpr std::size_t LINEROOM = 120;  // the longest line a record has, with room to spare
constexpr std::size_t RECORDLIMIT = 4u << 20; // the most of a record the game reads
// The words of the seeds a game reads, by SeedKind, and of the moves, by MoveKind.
constexpr const char* SEEDWORDS[] = {"start", "fight", "victory"};
constexpr const char* MOVEWORDS[] = {"", "begin", "step", "end", "pass"};

// ---- The record as read ----------------------------------------------------

enum ItemKind { ITEMMOVE, ITEMSEED, ITEMTURN, ITEMWON };

// A line of the record after its settings.
struct Item {
    ItemKind kind;
    Move move;
    SeedKind seedkind;
    long long value;             // the seed, the turn's number or the winner's
    std::uint64_t hash;
    int line;                    // where the record has it
};

inline std::vector<Item> recorditems; // the set-up's seed, then every line after the ratings
inline int recordratings[MAXWIZ][2]; // the starting attack and defence
inline char recordfault[400];    // why the record cannot be read or written

const char* loadrecord();        // keptfile read, its settings taken; null, or why it is bad
bool recordwon();                // the record loaded ends with the game won
const char* recordwinner();      // the winner it names
long long recordturns();         // the turns it holds
void resetrecord();              // the record read and its fault back to their values at load

// ---- The record as written -------------------------------------------------

const char* canrecord();         // null when keptfile can be written, else why not
void recordlines();              // the log's new entries as lines, after the settings on the
                                 // first call and with the winner once the game is won
void writerecord();              // every line so far into keptfile (the file its links name),
                                 // whole or not at all; a write that fails is said once, and
                                 // a record another program put there is said and left to it
void resetwriting();             // nothing written yet: the next lines begin a record
// Into out, stem and ext joined, or with -2, -3 ... between them where that
// file is there already: the first name no file has.
void freename(char* out, std::size_t size, const std::string& stem, const char* ext);
