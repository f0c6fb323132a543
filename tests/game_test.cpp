// Whole runs of the game inside the process: program() from the menu to the
// end, with the keys fed one a frame by a script that looks at the board.

#include "run/run.h"
#include "gfx/hooks.h"
#include "tests/dice.h"
#include "tests/newgame.h"
#include "tests/scene.h"
#include "tests/soak/invariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A game that has not ended by then is taken to be endless.
constexpr int FRAMELIMIT = 20000;

// The game's invariants, the soak probe's own, checked in every shown frame.
Watch watch;
int brokenframes;
std::string firstbroken;

void watchedframe()
{
    ++shown;
    if (const char* fault = watch.check()) {
        if (brokenframes++ == 0)
            firstbroken = "frame " + std::to_string(shown) + ": " + fault + "\n" + Watch::state();
    }
    if (!runningaway() && each)
        each();
}

class Game : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openheadless()) << graphfault;
        // The set-up's clock ticks a second at every reading, so each fight
        // draws rolls of its own.
        pinclock(SETUPSECOND, true);
        loadstate();
        deftables();
        countframes(FRAMELIMIT);
        watch = Watch{};
        brokenframes = 0;
        firstbroken.clear();
        onshow = watchedframe;
    }

    void TearDown() override
    {
        EXPECT_EQ(brokenframes, 0) << firstbroken;
        each = nullptr;
        unpinclock();
        closeheadless();
    }
};

int alive()
{
    int n = 0;
    for (int i = 0; i < MAXWIZ; i++)
        n += gone[i] == 0;
    return n;
}

// The first fight that broke the table, and how many did.
struct Tally {
    std::string first;
    int broken = 0;

    void check(bool ok, const std::string& what)
    {
        if (!ok && broken++ == 0)
            first = "frame " + std::to_string(shown) + ": " + what;
    }
};

// Whether the figures are ordered far to near as they stand now, ties to the
// lower index, and the cursor square is projected where the cursor is now.
bool orderedfartonear()
{
    wizpos();
    int want[MAXWIZ];
    for (int i = 0; i < MAXWIZ; i++)
        want[i] = i;
    std::stable_sort(want, want + MAXWIZ, [](int a, int b) { return placey[a] < placey[b]; });
    return std::equal(want, want + MAXWIZ, order);
}

bool cursorwhereitis()
{
    int drawn[8];
    std::copy(curs, curs + 8, drawn);
    cursor();
    return std::equal(drawn, drawn + 8, curs);
}

// Every wizard in turn walks to the nearest living wizard and fights it.
// Each fight's rolls are known before the step that starts it: the clock's
// next second, replayed.
class Brawl {
public:
    Tally tally;
    int fights = 0, kills = 0, victoryshows = 0;

    void frame()
    {
        // Each frame of the main loop orders and places what it draws afresh.
        if (moving == 0 && leave == 0) {
            tally.check(orderedfartonear(), "the figures are not drawn far to near");
            tally.check(cursorwhereitis(), "the cursor square is not drawn at the cursor");
        }
        if (leave == 1) {
            // The victory screen runs until a key waits.
            ++victoryshows;
            if (queuedkeys() == 0)
                queuekey(keycode::W, 'w');
            return;
        }
        if (pending.on && (deady == 0 || gone[pending.defender] == 1))
            settle();
        if (queuedkeys() != 0 || pending.on)
            return;
        if (moving == 0) {
            queuekey(curx == wizx[turn] && cury == wizy[turn] ? keycode::S : keycode::TAB, 0);
            return;
        }
        // Other loops with moving set are animations, and the phase's own
        // last frame needs no key.
        if (cmode != 2 || done >= moves)
            return;
        walk();
    }

private:
    struct Pending {
        bool on = false;
        int attacker, defender, defbefore, fromx, fromy, tox, toy;
        Rolls rolls;
    } pending;

    void walk()
    {
        int target = -1, best = 1 << 30;
        for (int i = 0; i < MAXWIZ; i++) {
            if (i == turn || gone[i] != 0)
                continue;
            const int far = std::max(std::abs(wizx[i] - wizx[turn]), std::abs(wizy[i] - wizy[turn]));
            if (far < best) {
                best = far;
                target = i;
            }
        }
        if (target < 0)
            return;
        const int sx = (wizx[target] > wizx[turn]) - (wizx[target] < wizx[turn]);
        const int sy = (wizy[target] > wizy[turn]) - (wizy[target] < wizy[turn]);
        static const int KEYS[3][3] = {{keycode::Z, keycode::A, keycode::Q}, {keycode::X, 0, keycode::W}, {keycode::C, keycode::D, keycode::E}};
        const int key = KEYS[sx + 1][sy + 1];
        const int tox = wizx[turn] + 10 * sx, toy = wizy[turn] + 10 * sy;
        for (int i = 0; i < MAXWIZ; i++) {
            if (i == turn || gone[i] != 0 || wizx[i] != tox || wizy[i] != toy)
                continue;
            pending = {true, turn, i, wizdef[i], wizx[turn], wizy[turn], tox, toy, rollsat(pinnedsecond)};
        }
        queuekey(key, 0);
    }

    // The fight the last step began is over: it must have gone by the table.
    void settle()
    {
        const Pending p = pending;
        pending.on = false;
        ++fights;
        const std::string pair = "wizard " + std::to_string(p.attacker) + " against " + std::to_string(p.defender);
        tally.check(playhit == p.defender, pair + ": the fight was with " + std::to_string(playhit));
        tally.check(fightadd1 == p.rolls.attacker && fightadd2 == p.rolls.defender,
                    pair + ": rolled " + std::to_string(fightadd1) + " and " + std::to_string(fightadd2) +
                        ", not " + std::to_string(p.rolls.attacker) + " and " + std::to_string(p.rolls.defender));
        tally.check(done == moves, pair + ": the phase goes on after the fight");
        const int a = wizatt[p.attacker] + p.rolls.attacker;
        const int d = p.defbefore + p.rolls.defender;
        const bool dies = a > d + 2 || (a > d && p.defbefore == 1);
        tally.check(wizdef[p.defender] == (a > d ? p.defbefore - 1 : p.defbefore), pair + ": defence after the fight");
        tally.check(gone[p.defender] == (dies ? 1 : 0), pair + ": death does not follow the rolls");
        if (dies) {
            ++kills;
            tally.check(wizx[p.attacker] == p.tox && wizy[p.attacker] == p.toy, pair + ": winner not on the loser's square");
        } else {
            tally.check(wizx[p.attacker] == p.fromx && wizy[p.attacker] == p.fromy, pair + ": attacker not put back");
            tally.check(wizx[p.defender] == p.tox && wizy[p.defender] == p.toy, pair + ": defender moved");
        }
    }
};

TEST_F(Game, PlaysToTheLastWizardStanding)
{
    Brawl brawl;
    each = [&brawl] { brawl.frame(); };
    program();

    EXPECT_FALSE(ranaway) << "no winner after " << FRAMELIMIT << " frames";
    EXPECT_EQ(brawl.tally.broken, 0) << brawl.tally.first;
    EXPECT_EQ(leave, 1);
    ASSERT_EQ(alive(), 1);
    EXPECT_EQ(nomore, 7);
    EXPECT_EQ(gone[winnerbloke], 0);
    EXPECT_EQ(turn, winnerbloke) << "the last attacker is the winner";
    EXPECT_EQ(brawl.kills, 7);
    // The whole game follows from the clock: always this many fights, won by this wizard.
    EXPECT_EQ(brawl.fights, 26);
    EXPECT_EQ(winnerbloke, 7);
    EXPECT_GE(brawl.victoryshows, 2) << "the victory screen's pass shows its page twice";
}

TEST_F(Game, EscapeInTheFirstFrameEndsTheRun)
{
    struct Opening {
        int frames = 0;
        bool outlined = true, atzoom100 = true, firstname = true, hidden = true;
    } opening;
    each = [&opening] {
        if (shown == 1)
            queuekey(keycode::ESC, 27);
        if (shown <= 10) {
            ++opening.frames;
            opening.outlined = opening.outlined && filledpeople == 0;
            opening.atzoom100 = opening.atzoom100 && zoom == 100.0f;
            opening.firstname = opening.firstname && turn == 0;
            opening.hidden = opening.hidden && moving == 1;
        }
    };
    program();

    EXPECT_EQ(leave, 1);
    EXPECT_EQ(shown, 11) << "the opening's ten frames and one of the main loop";
    EXPECT_TRUE(opening.outlined);
    EXPECT_TRUE(opening.atzoom100);
    EXPECT_TRUE(opening.firstname);
    EXPECT_TRUE(opening.hidden);
    // The title panel of the last frame: (0, 0) to (210, 30), outlined in white.
    EXPECT_EQ(count(210, 0, 210, scaley(30), WHITE), scaley(30) + 1) << "the panel's right side";
    EXPECT_EQ(count(0, scaley(30), 210, scaley(30), WHITE), 211) << "the panel's bottom side";
    EXPECT_EQ(count(200, 1, 209, scaley(30) - 1, LIGHTRED), 10 * (scaley(30) - 1)) << "the panel's fill";

    // The set-up as the first frame of play found it: the ratings rolled from
    // the set-up's second, one pair rolled again for matching its predecessor's.
    // glibc's numbers of that second, taken attack, defence, colour, x, y in
    // each pass, give these ratings: the draw order itself is pinned here.
    const Ratings want = ratingsat(SETUPSECOND);
    ASSERT_EQ(want.rerolls, 1) << "the set-up's second should roll a pair twice";
    const int atts[MAXWIZ] = {3, 4, 1, 3, 3, 2, 3, 2};
    const int defs[MAXWIZ] = {5, 4, 3, 1, 4, 5, 1, 5};
    EXPECT_TRUE(std::equal(std::begin(atts), std::end(atts), want.att));
    EXPECT_TRUE(std::equal(std::begin(defs), std::end(defs), want.def));
    const int squares[MAXWIZ][2] = {{75, 145}, {145, 145}, {145, 75}, {145, 5},
                                    {75, 5},   {5, 5},     {5, 75},   {5, 145}};
    const int colours[MAXWIZ] = {CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY, LIGHTBLUE, LIGHTGREEN};
    const char* const names[MAXWIZ] = {"Orrin", "Kib", "Quill", "Odo Fustwick",
                                       "Zarno", "Wimble", "Ulmo Prask", "Galvric"};
    for (int i = 0; i < MAXWIZ; i++) {
        EXPECT_EQ(wizx[i], squares[i][0]) << "wizard " << i;
        EXPECT_EQ(wizy[i], squares[i][1]) << "wizard " << i;
        EXPECT_EQ(wizatt[i], want.att[i]) << "wizard " << i;
        EXPECT_EQ(wizdef[i], want.def[i]) << "wizard " << i;
        EXPECT_EQ(gone[i], 0);
        EXPECT_EQ(col[i], colours[i]) << "wizard " << i;
        EXPECT_STREQ(wizname(i), names[i]);
    }
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(curx, 75);
    EXPECT_EQ(cury, 145);
    EXPECT_EQ(zoom, 100.0f);
    EXPECT_EQ(angle, 269);
    EXPECT_EQ(three_d, 1);
    EXPECT_EQ(cmode, 0);
    EXPECT_EQ(moving, 0);
    EXPECT_EQ(filledpeople, 1);
    EXPECT_EQ(nomore, 0);
}

TEST_F(Game, KeysPressedDuringTheOpeningActAsOne)
{
    // Each of these would show; only the last, turning the board, may act.
    const std::vector<int> keys = {keycode::W, keycode::F, keycode::L, keycode::BACKSPACE, keycode::W, keycode::D};
    int waitingafteropening = -1;
    struct After {
        float zoom;
        int angle, cmode, grid, filled;
    } after{};
    each = [&] {
        if (shown <= static_cast<int>(keys.size()))
            queuekey(keys[shown - 1], 0);
        if (shown == 11)
            waitingafteropening = queuedkeys();
        if (shown == 12) {
            after = {zoom, angle, cmode, grid, filled};
            queuekey(keycode::ESC, 27);
        }
    };
    program();

    EXPECT_EQ(waitingafteropening, static_cast<int>(keys.size())) << "the opening read keys";
    EXPECT_EQ(after.angle, 268);
    EXPECT_EQ(after.zoom, 100.0f);
    EXPECT_EQ(after.cmode, 0);
    EXPECT_EQ(after.grid, 0);
    EXPECT_EQ(after.filled, 1);
    EXPECT_EQ(leave, 1);
    EXPECT_EQ(shown, 12);
}

} // namespace
