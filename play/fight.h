#pragma once
// Fights: the rolls, the outcome, the death and the victory screen.

#include "view/view.h"

#include <functional>

// ---- Fights ----------------------------------------------------------------

// The fight last rolled and who is left.
struct Fight {
    int playhit = 0;             // the wizard attacked
    int deady = 0;               // 1 when the attacked wizard dies
    int fightadd1 = 0, fightadd2 = 0; // the attacker's and the defender's roll, 0..14
    int nomore = 0;              // wizards out of play, counted after each fight
    int winnerbloke = 0;         // highest index still in play
};
inline Fight combat;

inline constexpr auto& playhit = combat.playhit;
inline constexpr auto& deady = combat.deady;
inline constexpr auto& fightadd1 = combat.fightadd1;
inline constexpr auto& fightadd2 = combat.fightadd2;
inline constexpr auto& nomore = combat.nomore;
inline constexpr auto& winnerbloke = combat.winnerbloke;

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
