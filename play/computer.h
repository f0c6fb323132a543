#pragma once
// The computer's wizards: the levels, their pace and their plans.

#include "play/board.h"

// ---- Turns and the computer's wizards ---------------------------------------

constexpr int PACE = 12;         // frames between the computer's keys: four steps a second at 50
constexpr int MAXPACE = 60;      // the slowest pace asked for: a key a second at 50 frames

// How the computer plays a wizard, by the names the command line gives them.
enum Level { EASY, NORMAL, HARD, EXPERT, RANDOM, LEVELS };
constexpr const char* LEVELNAMES[LEVELS] = {"easy", "normal", "hard", "expert", "random"};

// The turns and fights so far, and which wizards the computer plays, how.
struct Roster {
    int handovers = 0;           // turns handed over so far, the first included
    int computer[MAXWIZ] = {};   // 1 for each wizard the computer plays
    int level[MAXWIZ] = {NORMAL, NORMAL, NORMAL, NORMAL, NORMAL, NORMAL, NORMAL, NORMAL};
                                 // the Level of each wizard the computer plays
    int pace = PACE;             // frames from one of the computer's keys to the next
    int fights = 0;              // fights so far in this game
};
static_assert(MAXWIZ == 8, "a level for each wizard");
inline Roster roster;

inline constexpr auto& handovers = roster.handovers;
inline constexpr auto& computer = roster.computer;
inline constexpr auto& level = roster.level;
inline constexpr auto& pace = roster.pace;
inline constexpr auto& fights = roster.fights;

bool computerturn();             // whether the wizard whose turn it is is the computer's
int computerkey(int person);     // the key that acts in the computer's turn, given the
                                 // person's last (0 for none): the person's if it only looks
                                 // or quits, else the computer's when due, else 0
void resetcomputer();            // the computer's plan and pace back to their values at load
void planturn();                 // the computer's plan for the turn that is on, by its level
void planonce();                 // the turn that is on planned, unless it has been: at the
                                 // computer's first key, or its first move from outside
int planahead(int* path);        // the hard and expert levels' walk: the squares it lands on in turn,
                                 // the last one a wizard's to attack; 0 for a pass
void watchturn(int before);      // the planning levels' account of what the wizard whose turn
                                 // ended, before, did with it, at each hand-over
void resetplanner();             // the planning levels' account back to its values at load
void normalchoice(int& end, int& target); // the normal level's plan for the wizard whose turn
                                 // it is: the square its walk ends on, and the wizard it
                                 // attacks from there, NOWIZ for none
float killodds(int attack, int defence);  // the computer's chance that one fight kills, or
float woundodds(int attack, int defence); // only wounds, between these ratings (1..5)
