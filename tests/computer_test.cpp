// The computer's wizards: its keys go through the dispatch at its pace, a
// person can still look and quit but not steer, and its plan attacks, flees,
// passes and, when nobody gets hurt, closes in.

#include "run/run.h"
#include "gfx/hooks.h"
#include "tests/newgame.h"
#include "tests/sim/walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Placed {
    int x, y, a, d;
};

// The victory screen waits for a key, which a person would press.
void personframe()
{
    onframe();
    if (leave == 1 && queuedkeys() == 0)
        queuekey(keycode::ESC, 27);
}

// Squares apart along the board's two axes.
int apart(int x0, int y0, int x1, int y1) { return (std::abs(x1 - x0) + std::abs(y1 - y0)) / 10; }

class Computer : public ChosenGame {
protected:
    void SetUp() override
    {
        ChosenGame::SetUp();
        onshow = personframe;
    }

    // Wizards at (x, y) with attack a and defence d, one for each in the
    // game, and the cursor on the one whose turn it is.
    static void place(const std::vector<Placed>& wizards)
    {
        for (int w = 0; w < players; w++) {
            const bool in = w < static_cast<int>(wizards.size());
            wizx[w] = in ? wizards[w].x : DEADPOS;
            wizy[w] = in ? wizards[w].y : DEADPOS;
            wizatt[w] = in ? wizards[w].a : 1;
            wizdef[w] = in ? wizards[w].d : 1;
            gone[w] = in ? 0 : 1;
        }
        fightadd1 = fightadd2 = -1;
        curx = wizx[turn];
        cury = wizy[turn];
    }

    // Main-loop frames until the turn has been handed over `turns` times
    // more, or the game ends; false if that took more than `limit` frames.
    static bool playturns(int turns, int limit = 5000)
    {
        const int until = handovers + turns;
        for (int f = 0; f < limit; f++) {
            if (handovers >= until || leave == 1)
                return true;
            frame();
        }
        return false;
    }
};

TEST_F(Computer, StepsComeOneAPaceApartThroughTheMovementPhase)
{
    // Wizard 2 is the computer's; wizard 1, weak and four squares off, is
    // worth the walk. At the pace it has without --pace, and at another.
    struct Paced {
        const char* given;           // --pace's value, or null for none
        int frames;
    };
    for (const Paced p : {Paced{nullptr, PACE}, Paced{"5", 5}, Paced{"60", 60}}) {
        SCOPED_TRACE(p.frames);
        if (p.given)
            begin({"--players", "2", "--computer", "2", "--seed", "5", "--pace", p.given});
        else
            begin({"--players", "2", "--computer", "2", "--seed", "5"});
        place({{75, 125, 1, 5}, {75, 85, 5, 5}});
        std::vector<int> stepped; // the frames in which wizard 2 stood on a new square
        int lastx = wizx[1], lasty = wizy[1];
        bool walking = true;
        each = [&] {
            if (wizx[1] != lastx || wizy[1] != lasty) {
                stepped.push_back(shown);
                walking = walking && cmode == 2 && moving == 1;
                lastx = wizx[1];
                lasty = wizy[1];
            }
        };
        queuekey(keycode::TAB, '\t');
        ASSERT_TRUE(playturns(2, 20000));
        each = nullptr;
        // Three steps to (75, 115), one a pace apart, all in its movement
        // phase; the fourth meets wizard 1, and the fight sends it back there
        // unless it kills.
        ASSERT_GE(stepped.size(), 3u);
        for (std::size_t k = 1; k < 3; k++)
            EXPECT_EQ(stepped[k] - stepped[k - 1], p.frames) << "step " << k;
        EXPECT_TRUE(walking) << "the wizard moved outside its movement phase";
        EXPECT_GE(fightadd1, 0) << "no fight";
        EXPECT_EQ(wizy[1], gone[0] == 1 ? 125 : 115);
    }
}

TEST_F(Computer, APersonCanLookAndQuitButNotSteer)
{
    // The same computer turn, alone and with a person's keys pressed at it,
    // over and over or once. The steering keys change nothing; the keys that
    // look act as always and leave the walk as it was.
    struct Run {
        std::vector<int> squares;    // where wizard 2 stood, square after square
        int grid, three, filledboard, cam;
    };
    auto run = [&](const std::vector<int>& person, bool once = false) {
        each = nullptr;
        begin({"--players", "2", "--computer", "2", "--seed", "9"});
        place({{45, 125, 1, 5}, {75, 65, 3, 3}});
        queuekey(keycode::TAB, '\t');
        frame();
        Run r{};
        std::size_t next = 0;
        int lastx = -1, lasty = -1;
        each = [&] {
            if (wizx[1] != lastx || wizy[1] != lasty) {
                r.squares.push_back(wizx[1] * 1000 + wizy[1]);
                lastx = wizx[1];
                lasty = wizy[1];
            }
            if (turn == 1 && !person.empty() && shown % 5 == 0 && next < (once ? person.size() : 1000))
                queuekey(person[next++ % person.size()], 0);
        };
        EXPECT_TRUE(playturns(1));
        each = nullptr;
        r.grid = grid;
        r.three = three_d;
        r.filledboard = filled;
        r.cam = actioncam;
        return r;
    };
    const Run alone = run({});
    const Run steered = run({keycode::W, keycode::S, keycode::TAB, keycode::I, keycode::F, keycode::Q,
                             keycode::X, keycode::C});
    EXPECT_EQ(steered.squares, alone.squares);
    EXPECT_GT(alone.squares.size(), 1u) << "the computer did not move";
    EXPECT_EQ(alone.grid, 0);

    const Run looked = run({keycode::L, keycode::F2, keycode::BACKSPACE, keycode::F1}, true);
    EXPECT_EQ(looked.squares, alone.squares);
    EXPECT_EQ(looked.grid, 1) << "L did not act";
    EXPECT_NE(looked.three, alone.three) << "F2 did not act";
    EXPECT_NE(looked.filledboard, alone.filledboard) << "Backspace did not act";
    EXPECT_EQ(looked.cam, 1) << "F1 did not act";

    // Escape ends the game in the middle of the computer's turn.
    each = nullptr;
    begin({"--players", "2", "--computer", "2", "--seed", "9"});
    place({{45, 125, 1, 5}, {75, 65, 3, 3}});
    queuekey(keycode::TAB, '\t');
    frame();
    ASSERT_EQ(turn, 1);
    const int from = shown;
    each = [from] {
        if (shown == from + 30)
            queuekey(keycode::ESC, 27);
    };
    EXPECT_TRUE(playturns(1));
    EXPECT_EQ(leave, 1);
    // Stopped on its way, one or two squares after (75, 65).
    const int walked = apart(75, 65, wizx[1], wizy[1]);
    EXPECT_GE(walked, 1);
    EXPECT_LT(walked, apart(75, 65, 135, 15));
}

TEST_F(Computer, ItsOwnKeysNeverChangeTheView)
{
    begin({"--players", "4", "--computer", "all", "--seed", "11"});
    pace = 1;
    bool same = true;
    each = [&] {
        same = same && grid == 0 && three_d == 1 && filled == 1 && fillpeople == 1 && actioncam == 0;
        if (leave == 1 && queuedkeys() == 0)
            queuekey(keycode::ESC, 27);
    };
    ASSERT_TRUE(playturns(2000, 200000));
    EXPECT_EQ(leave, 1);
    EXPECT_EQ(nomore, players - 1) << "the game did not end with a winner";
    EXPECT_TRUE(same);
}

enum Outcome { FIGHTS, FLEES, PASSES };

struct Decision {
    const char* what;
    std::vector<Placed> wizards; // the computer's wizard first
    Outcome outcome;
};

TEST_F(Computer, ItAttacksFleesAndPasses)
{
    const Decision cases[] = {
        {"a weak wizard next to it is attacked", {{75, 75, 5, 5}, {75, 85, 1, 1}}, FIGHTS},
        {"a strong attacker in reach of a weak defence is fled", {{75, 75, 1, 1}, {75, 95, 5, 5}}, FLEES},
        {"out of everyone's reach it passes", {{5, 5, 3, 3}, {145, 145, 3, 3}}, PASSES},
    };
    for (const Decision& c : cases) {
        SCOPED_TRACE(c.what);
        begin({"--players", "2", "--computer", "1", "--seed", "3"});
        place(c.wizards);
        ASSERT_TRUE(playturns(1));
        const bool fought = fightadd1 >= 0;
        EXPECT_EQ(fought, c.outcome == FIGHTS);
        const int from = apart(c.wizards[0].x, c.wizards[0].y, wizx[1], wizy[1]);
        const int now = apart(wizx[0], wizy[0], wizx[1], wizy[1]);
        if (c.outcome == FLEES) {
            EXPECT_GE(now, 11) << "still in reach at (" << wizx[0] << ", " << wizy[0] << ")";
        }
        if (c.outcome == PASSES) {
            EXPECT_EQ(wizx[0], c.wizards[0].x);
            EXPECT_EQ(wizy[0], c.wizards[0].y);
            EXPECT_EQ(now, from);
        }
    }
}

TEST_F(Computer, WhenNobodyGetsHurtItClosesIn)
{
    // Two computers in opposite corners, out of each other's reach: each is
    // safest where it stands, until rounds without a wound make the stronger
    // close in first, and the game ends.
    begin({"--players", "2", "--computer", "all", "--seed", "3"});
    place({{5, 5, 5, 3}, {145, 145, 1, 3}});
    pace = 1;
    std::vector<int> gaps;       // squares apart after each hand-over
    int seen = handovers;
    each = [&] {
        if (handovers != seen) {
            seen = handovers;
            gaps.push_back(apart(wizx[0], wizy[0], wizx[1], wizy[1]));
        }
    };
    ASSERT_TRUE(playturns(200, 200000));
    EXPECT_EQ(nomore, 1) << "no winner";
    ASSERT_GE(gaps.size(), 4u);
    EXPECT_EQ(gaps[0], 28);
    EXPECT_EQ(gaps[1], 28);
    EXPECT_EQ(gaps[2], 28);
    EXPECT_LT(static_cast<int>(gaps.size()), 60) << "it took long to close in";
}

TEST_F(Computer, TheHardLevelKeepsOutOfAPurposefulLastOpponentsReach)
{
    // Two left, each in the other's reach, and the hard wizard's odds good.
    // Against a wizard that fought in every turn it could, it stands out of
    // that one's reach and lets it come; against one that never did, as a
    // random walker would not, it attacks.
    for (const bool purposeful : {true, false}) {
        SCOPED_TRACE(purposeful ? "purposeful" : "wandering");
        begin({"--players", "2", "--computer", "1:hard", "--seed", "3"});
        place({{75, 75, 5, 5}, {75, 95, 3, 3}});
        for (int t = 0; t < 10; t++) {
            turn = 1;
            watchturn(0);
            if (purposeful)
                fights++;
            turn = 0;
            watchturn(1);
        }
        ASSERT_TRUE(playturns(1));
        const bool fought = fightadd1 >= 0;
        EXPECT_EQ(fought, !purposeful);
        if (purposeful) {
            EXPECT_GE(apart(wizx[0], wizy[0], wizx[1], wizy[1]), 11)
                << "in reach at (" << wizx[0] << ", " << wizy[0] << ")";
        }
    }
}

// Every wizard counted purposeful, as after ten rounds in which each fought
// whenever it could reach another, and the first to move about to plan.
void purposeful()
{
    const int living = static_cast<int>(std::count(gone, gone + players, 0));
    for (int t = 0; t < 10; t++)
        for (int w = 0; w < living; w++) {
            turn = (w + 1) % living;
            watchturn(w);
            fights++;
        }
    turn = 0;
    watchturn(living - 1);
}

TEST_F(Computer, TheExpertStrikesFirstInADuelAndNeverStepsIntoReach)
{
    // Two left, the other purposeful. In each other's reach, the hard level
    // keeps away whatever the odds; the expert strikes, since a stand-off
    // would only hand it the same first blow later, or the other the first.
    // Out of reach, neither steps into the other's: the one that does is
    // struck first.
    struct Duel {
        const char* what;
        std::vector<Placed> wizards;
        bool inreach;
    };
    const Duel cases[] = {
        {"the stronger, in reach", {{75, 75, 5, 5}, {75, 95, 3, 3}}, true},
        {"the weaker, in reach", {{75, 75, 1, 1}, {75, 95, 5, 5}}, true},
        {"in reach at its edge, the last key diagonal", {{25, 25, 4, 4}, {75, 85, 2, 2}}, true},
        {"out of reach in the corners", {{5, 5, 5, 5}, {145, 145, 1, 1}}, false},
        {"out of reach in a line", {{5, 75, 3, 3}, {125, 75, 3, 3}}, false},
    };
    // Whether a wizard can strike one this far off in a turn of ten steps:
    // a square next to it within nine, the last step diagonal or not.
    auto reaches = [](int dx, int dy) { return dx + dy <= 10 || (dx + dy == 11 && dx > 0 && dy > 0); };
    for (const Duel& c : cases)
        for (const char* lvl : {"1:expert", "1:hard"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + lvl);
            begin({"--players", "2", "--computer", lvl, "--seed", "3"});
            place(c.wizards);
            purposeful();
            ASSERT_TRUE(playturns(1));
            const bool expert = std::string(lvl) == "1:expert";
            EXPECT_EQ(fightadd1 >= 0, c.inreach && expert);
            if (fightadd1 < 0) {
                EXPECT_FALSE(reaches(std::abs(wizx[0] - wizx[1]) / 10, std::abs(wizy[0] - wizy[1]) / 10))
                    << "in reach at (" << wizx[0] << ", " << wizy[0] << ")";
            }
        }
}

TEST_F(Computer, TheExpertsRoundAheadCountsTheWoundsItDeals)
{
    // Three at full defence, the others normal. One turn ahead, the hard
    // level weighs a blow's kill against the others' answers and keeps away;
    // the expert plays the round out, where a wound it deals is a share of
    // the game taken from the one it strikes, and strikes.
    struct Round {
        const char* what;
        std::vector<Placed> wizards; // the computer's wizard first; it strikes wizard 1
    };
    const Round cases[] = {
        {"the target weak, a walk away", {{95, 45, 4, 5}, {145, 105, 1, 5}, {115, 105, 3, 5}}},
        {"the target near it", {{55, 145, 4, 5}, {45, 115, 2, 5}, {35, 115, 3, 5}}},
    };
    for (const Round& c : cases)
        for (const char* lvl : {"1:expert,2:normal,3:normal", "1:hard,2:normal,3:normal"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + lvl);
            begin({"--players", "3", "--computer", lvl, "--seed", "3"});
            place(c.wizards);
            purposeful();
            ASSERT_TRUE(playturns(1));
            if (lvl[2] == 'e') {
                EXPECT_GE(fightadd1, 0);
                EXPECT_EQ(playhit, 1);
            } else {
                EXPECT_LT(fightadd1, 0);
            }
        }
}

TEST_F(Computer, TheExpertsRoundAheadFearsThoseWhoWouldStrikeItNext)
{
    // Four, the others normal. After the round the expert counts one who
    // can reach it as the likelier to strike it when it is that one's best
    // odds of a kill, as the normal level chooses, and the less likely when
    // another is.
    struct Round {
        const char* what;
        std::vector<Placed> wizards; // the computer's wizard first; it may strike wizard 1
        bool strikes;
    };
    const Round cases[] = {
        {"the kill leaves it the only one the other two can reach",
         {{65, 55, 4, 5}, {125, 55, 2, 2}, {135, 95, 3, 4}, {35, 75, 3, 3}}, false},
        {"each of the other two would rather strike the other",
         {{55, 45, 1, 5}, {55, 65, 5, 1}, {75, 65, 2, 4}, {95, 125, 5, 1}}, true},
    };
    for (const Round& c : cases) {
        SCOPED_TRACE(c.what);
        begin({"--players", "4", "--computer", "1:expert,2:normal,3:normal,4:normal", "--seed", "3"});
        place(c.wizards);
        purposeful();
        ASSERT_TRUE(playturns(1));
        EXPECT_EQ(fightadd1 >= 0, c.strikes);
    }
}

TEST(ComputerOdds, AreTheFightsOwnOverEveryRollAndRating)
{
    // The real fight, played on every pair of rolls for every pair of
    // ratings: its kills and wounds, counted, are the computer's odds.
    ASSERT_TRUE(openblind()) << graphfault;
    long second[15][15] = {};
    for (long s = 1, found = 0; found < 15 * 15; s++) {
        const Rolls r = rollsat(s);
        if (second[r.attacker][r.defender] == 0) {
            second[r.attacker][r.defender] = s;
            found++;
        }
    }
    ChosenGame::begin({"--players", "3"});
    for (int a = 1; a <= 5; a++)
        for (int d = 1; d <= 5; d++) {
            int kills = 0, wounds = 0;
            for (int r1 = 0; r1 < 15; r1++)
                for (int r2 = 0; r2 < 15; r2++) {
                    for (int w = 0; w < 3; w++) {
                        gone[w] = 0;
                        wizx[w] = 55 + 10 * w;
                        wizy[w] = 75;
                    }
                    turn = 0;
                    playhit = 1;
                    oldx = 45;
                    oldy = 75;
                    wizatt[0] = a;
                    wizdef[1] = d;
                    pinclock(second[r1][r2]);
                    collision();
                    ASSERT_EQ(fightadd1, r1);
                    ASSERT_EQ(fightadd2, r2);
                    kills += gone[1];
                    wounds += gone[1] == 0 && wizdef[1] == d - 1;
                }
            EXPECT_NEAR(killodds(a, d), kills / 225.0, 1e-5) << "attack " << a << ", defence " << d;
            EXPECT_NEAR(woundodds(a, d), wounds / 225.0, 1e-5) << "attack " << a << ", defence " << d;
        }
    unpinclock();
    closeheadless();
}

TEST(RandomWalkers, StartTheirTurnsAsTheyMean)
{
    // Seeded games of four walkers: each turn begins with no key left over
    // from the last, and about nine in ten begin a walk, as S is meant to.
    ASSERT_TRUE(openblind()) << graphfault;
    int turns = 0, walks = 0, leftover = 0;
    for (unsigned seed = 1; turns < 3000; seed++) {
        const std::string dice = std::to_string(seed);
        ASSERT_EQ(parse({"--players", "4", "--seed", dice.c_str()}), Asked::PLAY);
        useoptions();
        deftables();
        walker::dice.seed(seed);
        countframes(200000);
        int seen = 0;
        bool walked = false;
        each = [&] {
            walked = walked || (moving == 1 && cmode == 2);
            if (handovers != seen) {
                if (seen != 0) {
                    turns++;
                    walks += walked;
                    leftover += queuedkeys() != 0;
                }
                seen = handovers;
                walked = false;
            }
            walker::type();
            if (leave == 1 && queuedkeys() == 0)
                queuekey(keycode::ESC, 27);
        };
        program();
        ASSERT_FALSE(ranaway) << "seed " << seed;
    }
    EXPECT_EQ(leftover, 0) << "turns that began with the last turn's key waiting, of " << turns;
    const double share = double(walks) / turns;
    EXPECT_GT(share, 0.87);
    EXPECT_LT(share, 0.93);
    each = nullptr;
    unpinclock();
    closeheadless();
}

// A walker's own starting square is empty while it walks: one that steps
// back onto it walks on, as on any free square, rather than stopping there as
// if it had met a wizard. Read from the moves of seeded games of walkers: a
// walk whose steps add up to nothing has come back to where it began.
TEST(RandomWalkers, WalkOnOverTheirOwnStartingSquare)
{
    ASSERT_TRUE(openblind()) << graphfault;
    int walks = 0, back = 0, walkedon = 0;
    for (unsigned seed = 1; walks < 4000; seed++) {
        const std::string dice = std::to_string(seed);
        ASSERT_EQ(parse({"--players", "4", "--computer", "all:random", "--seed", dice.c_str()}), Asked::PLAY);
        useoptions();
        deftables();
        countframes(200000);
        each = [] {
            if (leave == 1 && queuedkeys() == 0)
                queuekey(keycode::ESC, 27);
        };
        program();
        ASSERT_FALSE(ranaway) << "seed " << seed;
        int dx = 0, dy = 0;
        bool walking = false, home = false;
        for (long n = 0; n < std::min(playedcount, PLAYEDRING); n++) {
            const Played& p = playedat(n);
            if (p.kind == PLAYEDTURN || (p.kind == PLAYEDMOVE && p.move.kind == END)) {
                walking = false;
                continue;
            }
            if (p.kind != PLAYEDMOVE)
                continue;
            if (p.move.kind == BEGIN) {
                walks++;
                walking = true;
                home = false;
                dx = dy = 0;
            } else if (p.move.kind == STEP && walking) {
                walkedon += home;
                dx += WAYTABLE[p.move.way].dx;
                dy += WAYTABLE[p.move.way].dy;
                home = dx == 0 && dy == 0;
                back += home;
            }
        }
    }
    each = nullptr;
    closeheadless();
    ASSERT_GT(back, 100) << "walks that came back to their starting square, of " << walks;
    // A walker that comes back ends its walk there only by its own Tab, one
    // time in about nine; otherwise it walks on.
    EXPECT_GT(walkedon, back / 2) << walkedon << " of " << back << " walked on";
}

} // namespace



