// A joiner's own moves shown ahead of the host's word, inside the process:
// the host's moves and the joiner's guesses, confirmations and take-backs are
// fed in the order a link could bring them, and each game must end exactly as
// the game of the host's moves alone: every hashed value, the log, the moves
// made, the control state, the camera and the picture.

#include "run/playback.h"
#include "run/record.h"
#include "run/run.h"
#include "tests/newgame.h"
#include "tests/scene.h"
#include "tests/scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum What {
    HOST,                        // the host's move, played
    GUESS,                       // the joiner's own, shown ahead
    CONFIRM,                     // the host played the oldest shown
    TAKEBACK,                    // the host played another in its place
    UNSURE,                      // a look at the log while moves are shown ahead
};

struct Act {
    What what;
    Move move;
};

constexpr Move BEGINS{BEGIN, 0}, ENDS{END, 0}, PASSES{PASS, 0};
constexpr Move step(const char* way) { return {STEP, waynamed(way)}; }

std::vector<Act> acts;
std::size_t next;
int turnskept;                   // onturn's calls: the hand-overs a record would keep

Move scripted()
{
    if (next == acts.size())
        return {NOMOVE, 0};
    const Act a = acts[next++];
    switch (a.what) {
    case HOST: return a.move;
    case GUESS: EXPECT_TRUE(guess(a.move)) << "act " << next - 1; break;
    case CONFIRM:
        EXPECT_TRUE(guessed(a.move)) << "act " << next - 1;
        confirmguess();
        break;
    case TAKEBACK: takeback(); break;
    case UNSURE: {
        // What a record or the host would read stops before the first move
        // shown ahead, and nothing but those moves and their hand-over follows.
        EXPECT_LT(playedsure, playedcount);
        int shownmoves = 0;
        for (long k = playedsure; k < playedcount; k++)
            shownmoves += playedat(k).kind == PLAYEDMOVE;
        EXPECT_EQ(shownmoves, guesses());
        break;
    }
    }
    return {NOMOVE, 0};
}

// What the game is and shows once the acts are played.
struct Print {
    std::uint64_t hash;
    std::vector<std::string> log;
    std::vector<std::string> made;
    std::vector<int> state;
    std::vector<float> camera;
    std::vector<int> page;
};

std::string text(const Played& p)
{
    return std::to_string(p.kind) + " " + std::to_string(p.move.kind) + " " + std::to_string(p.move.way) + " " +
           std::to_string(p.seedkind) + " " + std::to_string(p.value) + " " + std::to_string(p.hash);
}

Print print()
{
    Print p;
    p.hash = statehash();
    for (long k = 0; k < playedcount; k++)
        p.log.push_back(text(playedat(k)));
    for (long k = 0; k < movesmade(); k++)
        p.made.push_back(std::to_string(movemade(k).kind) + " " + std::to_string(movemade(k).way));
    p.state = {turn, done, handovers, cmode, moving, curx, cury, crswiz, angle, static_cast<int>(playedsure),
               guessing, turnskept};
    for (int w = 0; w < players; w++)
        p.state.insert(p.state.end(), {wizx[w], wizy[w], wizatt[w], wizdef[w], gone[w]});
    p.camera = {acr, dwn, x, y, zoom};
    // One frame more, in the blink's phase that shows the camera's caption,
    // however many frames each game has drawn.
    if (actscr != 1)
        swappages();
    display();
    p.page = snapshot();
    return p;
}

void expectsame(const Print& got, const Print& want)
{
    EXPECT_EQ(got.hash, want.hash);
    EXPECT_EQ(got.log, want.log);
    EXPECT_EQ(got.made, want.made);
    EXPECT_EQ(got.state, want.state);
    EXPECT_EQ(got.camera, want.camera);
    EXPECT_TRUE(got.page == want.page) << "the picture differs";
}

class ShownAhead : public ChosenGame {
protected:
    void TearDown() override
    {
        resetmoves();
        resetnetwork();
        ChosenGame::TearDown();
    }

    // A new game of three, every wizard fed from outside as on a joiner,
    // the camera following, then the acts played a frame at a time.
    static void play(std::vector<Act> script)
    {
        begin({"--players", "3", "--seed", "7"});
        actioncam = 1;
        std::fill(outside, outside + MAXWIZ, 1);
        outsidemove = scripted;
        turnskept = 0;
        onturn = [] { turnskept++; };
        acts = std::move(script);
        next = 0;
        countframes(2000);
        while (next < acts.size() && !ranaway)
            frame();
        frame();
    }
};

// The host's moves alone, as the game of record plays them.
std::vector<Act> hostonly(const std::vector<Act>& script)
{
    std::vector<Act> host;
    for (const Act& a : script)
        if (a.what == HOST)
            host.push_back(a);
    return host;
}

TEST_F(ShownAhead, ConfirmedOrTakenBackTheGameIsTheHosts)
{
    struct Case {
        const char* what;
        std::vector<Act> acts;   // the joiner's
        std::vector<Act> host;   // the host's game; the joiner's HOST acts when empty
    };
    const std::vector<Case> cases = {
        {"a walk shown and confirmed move by move",
         {{GUESS, BEGINS}, {GUESS, step("n")}, {CONFIRM, BEGINS}, {GUESS, step("e")}, {CONFIRM, step("n")},
          {CONFIRM, step("e")}, {GUESS, ENDS}, {UNSURE, {}}, {CONFIRM, ENDS}},
         {{HOST, BEGINS}, {HOST, step("n")}, {HOST, step("e")}, {HOST, ENDS}}},
        {"a walk's S taken back: the turn passed in its place",
         {{GUESS, BEGINS}, {GUESS, step("n")}, {GUESS, step("ne")}, {UNSURE, {}}, {TAKEBACK, {}},
          {HOST, PASSES}},
         {}},
        {"steps taken back in the walk, after one confirmed: it ends there",
         {{GUESS, BEGINS}, {GUESS, step("n")}, {CONFIRM, BEGINS}, {GUESS, step("n")}, {GUESS, step("e")},
          {CONFIRM, step("n")}, {TAKEBACK, {}}, {HOST, ENDS}},
         {{HOST, BEGINS}, {HOST, step("n")}, {HOST, ENDS}}},
        {"an end taken back after its hand-over: the walk goes on",
         {{GUESS, BEGINS}, {CONFIRM, BEGINS}, {GUESS, step("n")}, {GUESS, ENDS}, {UNSURE, {}}, {TAKEBACK, {}},
          {HOST, step("e")}, {HOST, ENDS}},
         {{HOST, BEGINS}, {HOST, step("e")}, {HOST, ENDS}}},
        {"the tenth step's hand-over taken back",
         {{HOST, BEGINS}, {HOST, step("e")}, {HOST, step("w")}, {HOST, step("e")}, {HOST, step("w")},
          {HOST, step("e")}, {HOST, step("w")}, {HOST, step("e")}, {HOST, step("w")}, {HOST, step("e")},
          {GUESS, step("w")}, {UNSURE, {}}, {TAKEBACK, {}}, {HOST, ENDS}},
         {}},
        {"a pass taken back: the host's walk played from the board before it",
         {{GUESS, PASSES}, {UNSURE, {}}, {TAKEBACK, {}}, {HOST, BEGINS}, {HOST, step("sw")}, {HOST, ENDS}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(c.host.empty() ? hostonly(c.acts) : c.host);
        ASSERT_FALSE(ranaway);
        ASSERT_EQ(turn, 1) << "the host's game hands over to Kib";
        const Print want = print();
        play(c.acts);
        ASSERT_FALSE(ranaway);
        EXPECT_EQ(guesses(), 0);
        expectsame(print(), want);
    }
}

TEST_F(ShownAhead, AStepIntoAFightWaitsForTheHost)
{
    // Kib stands just north of Orrin, whose walk has begun.
    begin({"--players", "3", "--seed", "7"});
    actioncam = 1;
    wizx[1] = wizx[0];
    wizy[1] = wizy[0] + 10;
    cmode = 2;
    moving = 1;
    done = 0;
    update();
    point_workout();
    const Print before = print();
    EXPECT_FALSE(guess(step("n"))) << "a step onto Kib is not shown";
    EXPECT_EQ(guesses(), 0);
    expectsame(print(), before);
    EXPECT_TRUE(guess(step("e"))) << "a step beside him is";
    EXPECT_EQ(wizx[0], wizx[1] + 10);
    takeback();
    expectsame(print(), before);
}

// A record written while moves are on their way holds none of them: the
// same record as the game's without them.
TEST_F(ShownAhead, ARecordHoldsOnlyWhatTheHostPlayed)
{
    Scratch dir;
    ASSERT_NO_FATAL_FAILURE(dir.enter("wizpredict"));
    std::filesystem::copy_file(dir.home + "/wizard.dat", "wizard.dat");
    std::vector<std::string> texts;
    for (const bool ahead : {false, true}) {
        begin({"--players", "3", "--seed", "7", "--record", "kept.wzr"});
        keepgame();
        std::fill(outside, outside + MAXWIZ, 1);
        outsidemove = scripted;
        acts = {{HOST, BEGINS}, {HOST, step("n")}, {HOST, ENDS}};
        if (ahead)
            acts.insert(acts.end(), {{GUESS, PASSES}, {GUESS, BEGINS}, {GUESS, step("e")}});
        next = 0;
        countframes(2000);
        while (next < acts.size() && !ranaway)
            frame();
        recordlines();
        writerecord();
        std::ifstream in("kept.wzr");
        std::stringstream text;
        text << in.rdbuf();
        texts.push_back(text.str());
        resetmoves();
        resetnetwork();
    }
    dir.leave();
    EXPECT_NE(texts[0].find("turn 1 "), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], texts[0]);
}

} // namespace
