// The soak is only as good as its probe: each broken invariant must be named,
// and the states the game legitimately passes through must not be.

#include "tests/soak/invariants.h"

#include "run/run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A game in its first turn: eight wizards on the eight-player squares.
void soundstate()
{
    // Each case starts from the load state, so nothing the previous case changed carries over into
    // the next one.
    loadstate();
    players = MAXWIZ;
    // Square centres lie at 5, 75 and 145 on each axis. Cases count on who stands where: giving
    // wizard 1 an x of 75 puts it on wizard 0's square (75, 145).
    const int squares[MAXWIZ][2] = {{75, 145}, {145, 145}, {145, 75}, {145, 5},
                                    {75, 5},   {5, 5},     {5, 75},   {5, 145}};
    for (int w = 0; w < MAXWIZ; w++) {
        wizx[w] = squares[w][0];
        wizy[w] = squares[w][1];
        // Between them the wizards cover both ends of each rating: wizard 0 has attack 1 and
        // defence 5, wizard 4 has 5 and 1, and wizard 5 starts the round again.
        wizatt[w] = 1 + w % 5;
        wizdef[w] = 5 - w % 5;
    }
    // The turn and the cursor agree: wizard 0 is on (75, 145). A case that changes only curx
    // therefore reads (70, 145) in the failure text.
    turn = 0;
    curx = 75;
    cury = 145;
}

// The flag and the position change together, since either one alone is a fault with its own row in
// CASES. The turn is left as it is, so kill(0) makes it name a dead wizard.
void kill(int w)
{
    gone[w] = 1;
    wizx[w] = wizy[w] = DEADPOS;
}

// Wizards from w on as a game of fewer leaves them: never placed or rated.
void unplace(int w)
{
    // Runs to the end of the arrays, so unplace(2) clears wizards 2 to 7.
    for (; w < MAXWIZ; w++)
        wizx[w] = wizy[w] = wizatt[w] = wizdef[w] = gone[w] = 0;
}

// One row of the table: a change made to the sound state and what check() has to say about it.
struct Case {
    const char* what;
    // Runs after soundstate() and edits the game's globals directly, so it needs to set only what
    // differs.
    std::function<void()> change;
    const char* named;           // part of the failure text, or null when it holds
};

// check() returns a single text, so a row lowering players to 1 or 2 also unplaces the rest;
// otherwise the leftover wizards would be a second fault. The row with players 7 leaves wizard 7
// placed on purpose. The angle rows come in pairs around each limit: -1 and 361 pass, -2 and 362
// do not.
const Case CASES[] = {
    {"a sound game", [] {}, nullptr},
    {"a dead wizard off the board", [] { kill(2); }, nullptr},
    {"the loser of a fatal fight, dying with defence 0",
     [] { deady = 1; playhit = 3; wizdef[3] = 0; }, nullptr},
    {"the turn before the first is handed out", [] { turn = NOWIZ; }, nullptr},
    {"an angle one step below 0", [] { angle = -1; }, nullptr},
    {"an angle one step past the top", [] { angle = 361; }, nullptr},
    {"the wizard under the cursor", [] { crswiz = 0; }, nullptr},

    {"a game of two, the other six never placed", [] { players = 2; unplace(2); }, nullptr},

    {"players below 2", [] { players = 1; unplace(1); }, "players is 1"},
    {"players past 8", [] { players = 9; }, "players is 9"},
    {"a wizard placed beyond the game's number", [] { players = 7; },
     "wizard 7 is not in a game of 7 but has changed"},
    {"a turn past the game's wizards", [] { players = 2; unplace(2); turn = 2; }, "turn is 2"},
    {"a wizard in play at the dead position", [] { wizx[4] = wizy[4] = DEADPOS; },
     "wizard 4 is in play at (999, 999)"},
    {"a wizard between squares", [] { wizx[1] = 140; }, "wizard 1 is in play at (140, 145)"},
    {"a wizard past the board's edge", [] { wizy[5] = -5; }, "wizard 5 is in play at (5, -5)"},
    {"a dead wizard left on its square", [] { gone[6] = 1; }, "wizard 6 is dead but stands"},
    {"gone neither 0 nor 1", [] { gone[0] = 2; }, "wizard 0 has gone 2"},
    {"attack 0", [] { wizatt[2] = 0; }, "wizard 2 has attack 0"},
    {"attack 6", [] { wizatt[2] = 6; }, "wizard 2 has attack 6"},
    {"a dead wizard's attack 0", [] { kill(2); wizatt[2] = 0; }, "wizard 2 has attack 0"},
    {"a dead wizard's defence 6", [] { kill(2); wizdef[2] = 6; }, "wizard 2 is dead with defence 6"},
    {"a dead wizard's defence 0", [] { kill(2); wizdef[2] = 0; }, nullptr},
    {"defence 0 in play", [] { wizdef[3] = 0; }, "wizard 3 is in play with defence 0"},
    {"defence 0 on a wizard other than the loser",
     [] { deady = 1; playhit = 4; wizdef[3] = 0; }, "wizard 3 is in play with defence 0"},
    {"defence 6", [] { wizdef[7] = 6; }, "wizard 7 is in play with defence 6"},
    {"two wizards on one square", [] { wizx[1] = 75; }, "wizards 0 and 1 share the square (75, 145)"},
    {"the turn with a dead wizard", [] { kill(0); }, "turn 0 names a dead wizard"},
    {"a turn past the last wizard", [] { turn = 8; }, "turn is 8"},
    {"the cursor between squares", [] { curx = 70; }, "the cursor is at (70, 145)"},
    {"crswiz past the last wizard", [] { crswiz = 8; }, "crswiz is 8"},
    {"cmode 3", [] { cmode = 3; }, "cmode is 3"},
    {"leave 2", [] { leave = 2; }, "leave is 2"},
    {"moving -1", [] { moving = -1; }, "moving is -1"},
    {"both pages the same", [] { nexscr = actscr; }, "actscr is 1 and nexscr 1"},
    {"a page number 2", [] { actscr = 2; }, "actscr is 2 and nexscr 0"},
    {"an angle two past the top", [] { angle = 362; }, "angle is 362"},
    {"an angle two below 0", [] { angle = -2; }, "angle is -2"},
};

TEST(Probe, NamesEachBrokenInvariantAndPassesSoundStates)
{
    for (const Case& c : CASES) {
        soundstate();
        c.change();
        // A new Watch for each case, because it remembers between checks whether the cursor has
        // been placed.
        Watch watch;
        const char* fault = watch.check();
        if (c.named == nullptr) {
            // The streamed text is evaluated only when the expectation fails, and then fault is
            // not null.
            EXPECT_EQ(fault, nullptr) << c.what << ": " << fault;
        } else {
            // Null is dealt with first, as a std::string cannot be built from it; the loop then
            // goes on to the remaining rows.
            if (fault == nullptr) {
                ADD_FAILURE() << c.what << " went unnoticed";
                continue;
            }
            // Only a part of the text has to match, so the wording around it may change without
            // breaking the row.
            EXPECT_NE(std::string(fault).find(c.named), std::string::npos)
                << c.what << ": " << fault;
        }
    }
}

// Before the first turn the cursor is at its load position (0, 0); once it
// has had a square, it may not go back there.
TEST(Probe, CursorMustStayOnSquaresOnceItHasOne)
{
    soundstate();
    curx = cury = 0;
    // One Watch serves all three checks, and their order is the point of the test.
    Watch watch;
    EXPECT_EQ(watch.check(), nullptr);
    curx = 75;
    cury = 145;
    EXPECT_EQ(watch.check(), nullptr);
    // The same position that passed in the first check must now fail; only the Watch's memory
    // tells the two apart.
    curx = cury = 0;
    const char* fault = watch.check();
    // ASSERT leaves the test here on null, before the next line builds a string from it.
    ASSERT_NE(fault, nullptr);
    EXPECT_NE(std::string(fault).find("the cursor is at (0, 0)"), std::string::npos) << fault;
}

} // namespace
