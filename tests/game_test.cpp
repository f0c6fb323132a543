// Whole runs of the game inside the process: program() from the menu to the
// end, with the keys fed one a frame by a script that looks at the board.

#include "run/run.h"
#include "gfx/gfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A game that has not ended by then is taken to be endless.
constexpr int FRAMELIMIT = 20000;

int shown;
bool overran;
std::function<void()> script;

void onframe()
{
    ++shown;
    if (shown > FRAMELIMIT) {
        overran = true;
        if (queuedkeys() == 0)
            queuekey(keycode::ESC, 27);
        return;
    }
    if (script)
        script();
}

class Game : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openheadless()) << graphfault;
        loadstate();
        deftables();
        shown = 0;
        overran = false;
        script = nullptr;
        onshow = onframe;
    }

    void TearDown() override
    {
        script = nullptr;
        closeheadless();
    }
};

bool onsquare(int c) { return c >= 5 && c <= 145 && c % 10 == 5; }

int alive()
{
    int n = 0;
    for (int i = 0; i < MAXWIZ; i++)
        n += gone[i] == 0;
    return n;
}

// The first broken rule seen in any frame, and how many frames broke one.
struct Watch {
    std::string first;
    int broken = 0;

    void check(bool ok, const std::string& what)
    {
        if (ok)
            return;
        if (broken++ == 0)
            first = "frame " + std::to_string(shown) + ": " + what;
    }

    void board()
    {
        // The loser of a fight still stands, with its defence maybe at 0,
        // while its death is shown.
        const bool dying = deady == 1 && playhit >= 0 && playhit < MAXWIZ && gone[playhit] == 0;
        for (int i = 0; i < MAXWIZ; i++) {
            const std::string w = "wizard " + std::to_string(i);
            if (gone[i] == 0) {
                check(onsquare(wizx[i]) && onsquare(wizy[i]),
                      w + " off the board at (" + std::to_string(wizx[i]) + ", " + std::to_string(wizy[i]) + ")");
                check(wizdef[i] >= 1 || (dying && i == playhit), w + " alive with defence " + std::to_string(wizdef[i]));
                for (int j = i + 1; j < MAXWIZ; j++)
                    check(gone[j] != 0 || wizx[j] != wizx[i] || wizy[j] != wizy[i],
                          w + " shares its square with wizard " + std::to_string(j));
            } else {
                check(gone[i] == 1 && wizx[i] == DEADPOS && wizy[i] == DEADPOS, w + " dead but not at (999, 999)");
            }
            check(wizatt[i] >= 1 && wizatt[i] <= 5, w + " attack " + std::to_string(wizatt[i]));
            check(wizdef[i] <= 5, w + " defence " + std::to_string(wizdef[i]));
        }
        check(turn >= 0 && turn < MAXWIZ && gone[turn] == 0, "turn " + std::to_string(turn) + " is not a living wizard");
        check(cmode >= 0 && cmode <= 2, "cmode " + std::to_string(cmode));
        check((actscr == 0 && nexscr == 1) || (actscr == 1 && nexscr == 0),
              "pages " + std::to_string(actscr) + ", " + std::to_string(nexscr));
    }
};

// Every wizard in turn walks to the nearest living wizard and fights it.
class Brawl {
public:
    Watch watch;
    int fights = 0, kills = 0, victoryshows = 0;

    void frame()
    {
        watch.board();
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
    } pending;
    // The second in which a pair last fought without a hit: fights reseed
    // from the clock, so within that second it would only repeat.
    std::time_t stalled[MAXWIZ][MAXWIZ] = {};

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
            if (stalled[turn][i] == std::time(nullptr)) {
                // Let the clock move on rather than fight the same fight.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                queuekey(keycode::TAB, '\t');
                return;
            }
            pending = {true, turn, i, wizdef[i], wizx[turn], wizy[turn], tox, toy};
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
        watch.check(playhit == p.defender, pair + ": the fight was with " + std::to_string(playhit));
        watch.check(done == moves, pair + ": the phase goes on after the fight");
        const int a = wizatt[p.attacker] + fightadd1;
        const int d = p.defbefore + fightadd2;
        const bool dies = a > d + 2 || (a > d && p.defbefore == 1);
        watch.check(wizdef[p.defender] == (a > d ? p.defbefore - 1 : p.defbefore), pair + ": defence after the fight");
        watch.check(gone[p.defender] == (dies ? 1 : 0), pair + ": death does not follow the rolls");
        if (dies) {
            ++kills;
            watch.check(wizx[p.attacker] == p.tox && wizy[p.attacker] == p.toy, pair + ": winner not on the loser's square");
        } else {
            watch.check(wizx[p.attacker] == p.fromx && wizy[p.attacker] == p.fromy, pair + ": attacker not put back");
            watch.check(wizx[p.defender] == p.tox && wizy[p.defender] == p.toy, pair + ": defender moved");
        }
        if (a <= d)
            stalled[p.attacker][p.defender] = std::time(nullptr);
    }
};

TEST_F(Game, PlaysToTheLastWizardStanding)
{
    Brawl brawl;
    script = [&brawl] { brawl.frame(); };
    program();

    EXPECT_FALSE(overran) << "no winner after " << FRAMELIMIT << " frames";
    EXPECT_EQ(brawl.watch.broken, 0) << brawl.watch.first;
    EXPECT_EQ(leave, 1);
    ASSERT_EQ(alive(), 1);
    EXPECT_EQ(nomore, 7);
    EXPECT_EQ(gone[winnerbloke], 0);
    EXPECT_EQ(turn, winnerbloke) << "the last attacker is the winner";
    EXPECT_EQ(brawl.kills, 7);
    EXPECT_GE(brawl.fights, 7);
    EXPECT_GE(brawl.victoryshows, 2) << "the victory screen's pass shows its page twice";
}

TEST_F(Game, EscapeInTheFirstFrameEndsTheRun)
{
    struct Opening {
        int frames = 0;
        bool outlined = true, atzoom100 = true, firstname = true, hidden = true;
    } opening;
    script = [&opening] {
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

    // The set-up as the first frame of play found it.
    const int squares[MAXWIZ][2] = {{75, 145}, {145, 145}, {145, 75}, {145, 5},
                                    {75, 5},   {5, 5},     {5, 75},   {5, 145}};
    for (int i = 0; i < MAXWIZ; i++) {
        EXPECT_EQ(wizx[i], squares[i][0]) << "wizard " << i;
        EXPECT_EQ(wizy[i], squares[i][1]) << "wizard " << i;
        EXPECT_GE(wizatt[i], 1);
        EXPECT_LE(wizatt[i], 5);
        EXPECT_GE(wizdef[i], 1);
        EXPECT_LE(wizdef[i], 5);
        if (i > 0) {
            EXPECT_FALSE(wizatt[i] == wizatt[i - 1] && wizdef[i] == wizdef[i - 1])
                << "wizards " << i - 1 << " and " << i << " share their ratings";
        }
        EXPECT_EQ(gone[i], 0);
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
    script = [&] {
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
