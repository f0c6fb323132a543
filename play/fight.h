#pragma once
// Fights: the rolls, the outcome, the death and the victory screen.

#include "view/view.h"

#include <functional>

// ---- Fights ----------------------------------------------------------------

inline int playhit;              // the wizard attacked
inline int deady;                // 1 when the attacked wizard dies
inline int fightadd1, fightadd2; // the attacker's and the defender's roll, 0..14
inline int nomore;               // wizards out of play, counted after each fight
inline int winnerbloke;          // highest index still in play

// What one fight does to the defender. The attacker's rating plus its roll
// against the defender's plus its roll: ahead by 3 or more kills; ahead by 1
// or 2 takes a defence point, which kills when it was the last; else nothing.
enum Blow { MISS, WOUND, KILL };

int meeting();                   // the living wizard the current one stands on, NOWIZ for none
void collision_detect();         // a fight when the current wizard stands on a living one
Blow blow(int attack, int defence, int attackroll, int defenceroll); // one fight's outcome
constexpr int ROLLS = 15;        // a fight's rolls are 0..ROLLS-1
// A fight's two rolls as `roll(ROLLS)` gives them one after another: the
// attacker's first, then the defender's.
struct FightRolls {
    int attacker, defender;
};
FightRolls fightrolls(const std::function<int(int)>& roll);
void collision();                // the fight with playhit: rolls, wound or death, victory
void death();                    // playhit's death animation with its climbing tones
void winner();                   // the victory screen until a key; ends the game
