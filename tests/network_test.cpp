// Play across machines, inside one process: the messages as bytes, which
// keys are moves, whose moves a machine plays, what the state's hash covers,
// and the options that host and join.

#include "run/run.h"
#include "tests/newgame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytes(const Message& m)
{
    std::vector<unsigned char> out(MESSAGELIMIT);
    out.resize(encode(m, out.data()));
    return out;
}

Message make(int kind, std::function<void(Message&)> fill = nullptr)
{
    Message m{};
    m.kind = kind;
    if (fill)
        fill(m);
    return m;
}

// One of each kind, with fields at the edges of their ranges.
std::vector<Message> everykind()
{
    return {
        make(HELLO, [](Message& m) { m.version = 65535; }),
        make(REFUSED, [](Message& m) { m.version = 1; }),
        make(SETTINGS, [](Message& m) {
            m.players = 8;
            m.computers = 0x81;
            m.remotes = 0x42;
            m.seed = 4294967295u;
            m.wizard = 6;
        }),
        make(AWAITED, [](Message& m) { m.remotes = 0x80; }),
        make(START),
        make(PROPOSED, [](Message& m) {
            m.number = 4000000000u;
            m.move = MOVEKINDS - 1;
        }),
        make(MOVED, [](Message& m) { m.number = 1; }),
        make(HASHED, [](Message& m) {
            m.number = 26;
            m.hash = 0x8c01deadbeef77e4ull;
        }),
        make(LEFT, [](Message& m) { m.wizard = 7; }),
        make(DIFFERS, [](Message& m) { m.number = 12; }),
    };
}

TEST(Messages, EveryKindReadsBackAsItWasWritten)
{
    for (const Message& m : everykind()) {
        SCOPED_TRACE(m.kind);
        const auto b = bytes(m);
        ASSERT_FALSE(b.empty());
        ASSERT_LE(b.size(), MESSAGELIMIT);
        Message back;
        ASSERT_TRUE(decode(b.data(), b.size(), back));
        EXPECT_EQ(bytes(back), b);
        EXPECT_EQ(back.kind, m.kind);
        EXPECT_EQ(back.version, m.version);
        EXPECT_EQ(back.players, m.players);
        EXPECT_EQ(back.computers, m.computers);
        EXPECT_EQ(back.remotes, m.remotes);
        EXPECT_EQ(back.seed, m.seed);
        EXPECT_EQ(back.wizard, m.wizard);
        EXPECT_EQ(back.number, m.number);
        EXPECT_EQ(back.move, m.move);
        EXPECT_EQ(back.hash, m.hash);
    }
}

TEST(Messages, AnythingButOneWholeMessageIsRefused)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> b;
    };
    std::vector<Case> cases = {
        {"nothing", {}},
        {"kind 0", {0}},
        {"a kind past the last", {MESSAGEKINDS}},
        {"kind 255", {255, 0, 0, 0, 0}},
        {"a hello without its mark", {HELLO, 'w', 'i', 'z', 'c', 1, 0}},
        {"a start with a byte more", {START, 0}},
        {"junk", std::vector<unsigned char>(40, 'x')},
        {"more than the bound", std::vector<unsigned char>(NETMESSAGELIMIT + 1, START)},
    };
    // Each kind a byte short and a byte long.
    for (const Message& m : everykind()) {
        auto b = bytes(m);
        b.pop_back();
        cases.push_back({"a byte short", b});
        b = bytes(m);
        b.push_back(0);
        cases.push_back({"a byte long", b});
    }
    // Fields out of range, each in an otherwise good message.
    const std::pair<const char*, std::function<void(Message&)>> fields[] = {
        {"one wizard", [](Message& m) { m.players = 1; }},
        {"nine wizards", [](Message& m) { m.players = 9; }},
        {"a computer's wizard past the game", [](Message& m) { m.players = 3, m.computers = 8, m.remotes = 2, m.wizard = 1; }},
        {"a remote wizard past the game", [](Message& m) { m.players = 3, m.remotes = 10, m.wizard = 1; }},
        {"a wizard both the computer's and remote", [](Message& m) { m.computers = 0x42; }},
        {"the joiner's wizard not a remote one", [](Message& m) { m.wizard = 0; }},
    };
    const Message settings = everykind()[2];
    for (const auto& [what, change] : fields) {
        Message m = settings;
        change(m);
        cases.push_back({what, bytes(m)});
    }
    cases.push_back({"a move past the last", {PROPOSED, 1, 0, 0, 0, MOVEKINDS}});
    cases.push_back({"a numbered move past the last", {MOVED, 1, 0, 0, 0, 200}});
    cases.push_back({"a wizard past the table", {LEFT, MAXWIZ}});

    for (const Case& c : cases) {
        Message m;
        m.kind = 99;
        EXPECT_FALSE(decode(c.b.data(), c.b.size(), m)) << c.what;
        EXPECT_EQ(m.kind, 0) << c.what << ": a refused message leaves nothing behind";
    }
    Message none;
    EXPECT_FALSE(decode(nullptr, 3, none));
}

class Moves : public ChosenGame {};

TEST_F(Moves, KeysThatMoveAWizardAndWhenTheyAreLegal)
{
    begin({"--players", "3"});
    update();
    ASSERT_EQ(turn, 0);
    ASSERT_EQ(crswiz, 0);
    // Outside a walk: S on the wizard's square begins one, Tab passes, the
    // directions only look.
    EXPECT_EQ(movekind(keycode::S), 0);
    EXPECT_EQ(movekind(keycode::TAB), MOVEKINDS - 1);
    for (const int k : {keycode::W, keycode::Q, keycode::C, keycode::F, keycode::I, keycode::F1, keycode::ESC})
        EXPECT_EQ(movekind(k), -1) << k;
    EXPECT_TRUE(legalmove(0));
    EXPECT_FALSE(legalmove(2));
    EXPECT_TRUE(legalmove(MOVEKINDS - 1));
    // S off the wizard's square begins nothing.
    crswiz = NOWIZ;
    EXPECT_EQ(movekind(keycode::S), -1);

    // In a walk the eight directions step, S is no move.
    moving = 1;
    cmode = 2;
    for (int k = 1; k < MOVEKINDS - 1; k++) {
        EXPECT_EQ(movekind(MOVEKEYS[k]), k);
        EXPECT_TRUE(legalmove(k));
    }
    crswiz = turn;
    EXPECT_EQ(movekind(keycode::S), -1);
    EXPECT_FALSE(legalmove(0));
    EXPECT_FALSE(legalmove(MOVEKINDS));
    EXPECT_FALSE(legalmove(-1));
}

TEST_F(Moves, EveryMachinePlaysOnlyItsOwnWizardsFromItsKeys)
{
    begin({"--players", "3", "--computer", "3"});
    // The host of a game where another machine plays wizard 2.
    hostgame(1u << 1);
    started = 1;
    update();
    ASSERT_EQ(turn, 0);
    EXPECT_EQ(networkkey(keycode::TAB), keycode::TAB) << "the host's own wizard passes";
    EXPECT_EQ(movesplayed, 1u) << "and the move is numbered";
    EXPECT_EQ(networkkey(keycode::F), keycode::F) << "view keys are no moves";
    EXPECT_EQ(movesplayed, 1u);

    change_turn();
    ASSERT_EQ(turn, 1);
    EXPECT_EQ(networkkey(keycode::TAB), 0) << "the remote wizard's turn is not the host's to pass";
    update();
    EXPECT_EQ(networkkey(keycode::S), 0);
    EXPECT_EQ(networkkey(keycode::A), keycode::A) << "but its view keys stay its own";
    EXPECT_EQ(movesplayed, 1u);

    // The computer's wizard is the host's to play, by the computer alone.
    change_turn();
    ASSERT_EQ(turn, 2);
    pace = 1;
    const int key = networkkey(keycode::W);
    EXPECT_TRUE(key == keycode::S || key == keycode::TAB) << "the computer's move, not the person's key";
    EXPECT_EQ(movesplayed, 2u);

    // A joiner playing wizard 2 proposes its moves and plays none itself.
    resetnetwork();
    joingame();
    elsewhere[0] = elsewhere[2] = 1;
    while (turn != 1)
        change_turn();
    EXPECT_EQ(networkkey(keycode::TAB), 0);
    EXPECT_EQ(movesplayed, 0u);
    change_turn();
    EXPECT_EQ(networkkey(keycode::TAB), 0) << "the computer's wizard moves on the host";
    EXPECT_EQ(networkkey(keycode::L), keycode::L);
    resetnetwork();
}

TEST_F(Moves, TheHashCoversEveryValueThatDecidesTheGame)
{
    begin({"--players", "8"});
    const unsigned long long before = statehash();
    EXPECT_EQ(statehash(), before) << "hashing changes nothing";
    const std::pair<const char*, int*> decides[] = {
        {"players", &players},   {"a square across", &wizx[3]}, {"a square up", &wizy[7]},
        {"an attack", &wizatt[0]}, {"a defence", &wizdef[5]},   {"the fallen", &gone[2]},
        {"the turn", &turn},     {"the steps", &done},          {"a walk", &moving},
        {"hand-overs", &handovers}, {"a roll", &fightadd1},     {"the other roll", &fightadd2},
    };
    for (const auto& [what, value] : decides) {
        ++*value;
        EXPECT_NE(statehash(), before) << what;
        --*value;
        EXPECT_EQ(statehash(), before) << what;
    }
    // Each machine's own view is not the game.
    const std::pair<const char*, int*> looks[] = {
        {"the cursor", &curx}, {"the angle", &angle}, {"the grid", &grid}, {"the camera", &actioncam},
        {"the control mode", &cmode},
    };
    for (const auto& [what, value] : looks) {
        ++*value;
        EXPECT_EQ(statehash(), before) << what;
        --*value;
    }
}

TEST(NetworkOptions, HostingAndJoining)
{
    ASSERT_EQ(parse({"--host", "7300", "--remote", "2,3", "--players", "4"}), Asked::PLAY) << optionfault;
    EXPECT_EQ(hostport, 7300);
    EXPECT_STREQ(hostaddress, "");
    EXPECT_EQ(remotes, 0x6u);
    ASSERT_EQ(parse({"--host", "192.168.1.5:7301", "--remote", "1", "--computer", "2"}), Asked::PLAY)
        << optionfault;
    EXPECT_STREQ(hostaddress, "192.168.1.5");
    EXPECT_EQ(hostport, 7301);
    ASSERT_EQ(parse({"--join", "board.example:65535", "--scale", "2"}), Asked::PLAY) << optionfault;
    EXPECT_STREQ(joinaddress, "board.example");
    EXPECT_EQ(joinport, 65535);
    EXPECT_EQ(hostport, 0);
    ASSERT_EQ(parse({}), Asked::PLAY);
    EXPECT_EQ(hostport + joinport, 0) << "no option, no network";
}

TEST(NetworkOptions, RefusedInOneLine)
{
    struct Bad {
        std::initializer_list<const char*> options;
        const char* says;
    };
    const Bad cases[] = {
        {{"--join", "h:7300", "--players", "3"}, "--players is refused beside it"},
        {{"--join", "h:7300", "--computer", "1"}, "--computer is refused beside it"},
        {{"--join", "h:7300", "--seed", "1"}, "--seed is refused beside it"},
        {{"--join", "h:7300", "--remote", "1"}, "--remote is refused beside it"},
        {{"--join", "h:7300", "--host", "7301"}, "--host is refused beside it"},
        {{"--join", "7300"}, "--join: '7300' names no machine: give HOST:PORT"},
        {{"--join", ":7300"}, "names no machine"},
        {{"--join", "h:"}, "--join: '' is no port: it takes 1 to 65535"},
        {{"--join", "h:0"}, "'0' is no port"},
        {{"--join", "h:65536"}, "'65536' is no port"},
        {{"--join", "h:7x"}, "'7x' is no port"},
        {{"--host", "7300"}, "--host wants --remote LIST"},
        {{"--remote", "2"}, "--remote is for a host"},
        {{"--host", "7300", "--remote", "all"}, "the host plays at least one wizard"},
        {{"--host", "7300", "--players", "2", "--remote", "1,2"}, "the host plays at least one wizard"},
        {{"--host", "7300", "--remote", "2", "--computer", "2"}, "wizard 2 is the computer's already"},
        {{"--host", "7300", "--players", "3", "--remote", "4"}, "--remote: there is no wizard 4"},
        {{"--host", "7300", "--remote", "2,2"}, "--remote: wizard 2 is named twice"},
        {{"--host", "-1", "--remote", "2"}, "'-1' is no port"},
        {{"--host", "7300x", "--remote", "2"}, "'7300x' is no port"},
    };
    for (const Bad& c : cases) {
        std::string text;
        for (const char* o : c.options)
            text += std::string(o) + " ";
        SCOPED_TRACE(text);
        EXPECT_EQ(parse(c.options), Asked::REFUSED);
        const std::string said = optionfault;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

} // namespace
