#pragma once
// Hints for new players, with --hints: the fights told, the fall, the help screen.

#include <cstdint>

constexpr int HINTFRAMES = 100;  // frames a fight's line stays: about two seconds
constexpr int FALLFRAMES = 250;  // and a fall's, about five
constexpr int HINTW = 45;        // characters of a hint's row, the page's width in the font

constexpr int FIGHTSSHOWN = 2;   // fights' lines shown at once, the older above the newer
constexpr int FIGHTSHELD = 6;    // and held: those shown, then those waiting their turn

// A fight's line: its scores and outcome, in rows, and the frames it stays
// for once it is shown.
struct FightLine {
    char rows[2][HINTW + 1];
    int frames;
};

// Whether the hints are on, and the lines they tell.
struct Hints {
    int hints = 0;               // 1 with --hints
    FightLine fightlines[FIGHTSHELD] = {}; // the fights told, oldest first; the first
                                 // FIGHTSSHOWN of them shown, the rest waiting
    int fightsheld = 0;          // entries of fightlines in use
    char fallline[HINTW + 1] = {}; // who fell in the last fight, and to whom
    int fallfor = 0;             // frames that line stays for
};
inline Hints hinting;

inline constexpr auto& hints = hinting.hints;
inline constexpr auto& fightlines = hinting.fightlines;
inline constexpr auto& fightsheld = hinting.fightsheld;
inline constexpr auto& fallline = hinting.fallline;
inline constexpr auto& fallfor = hinting.fallfor;

inline int replaying;            // 1 in a replay: the help screen lists its keys

// ---- Operations ------------------------------------------------------------

void resethints();               // the hints off and their lines empty, as at load
void usehints();                 // with hints: the lines drawn over every frame
int hintkey(int key);            // with hints, the keypad as its letters, H and Home acted
                                 // on (0 after); without, the key as it came
void helpscreen();               // H: the keys, the rules and the mode, held until a key
void tellfight();                // with hints, the line of the fight just rolled, after those
                                 // still held; beyond FIGHTSHELD the oldest waiting gives way
std::uint64_t hintsfrom();       // what the hints over a frame draw from, folded
void hintlines();                // the hints over a frame: the fight, the fall, the
                                 // steps left and the name panel in the wizard's colour
