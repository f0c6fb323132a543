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

// Turns a message into just the bytes encode() writes for it, so that tests can compare two
// messages, or cut and lengthen one, as plain vectors.
std::vector<unsigned char> bytes(const Message& m)
{
    std::vector<unsigned char> out(MESSAGELIMIT);
    // The buffer starts at the bound because the length is known only once encode() returns it;
    // the resize then drops the unused tail, which would otherwise count as extra bytes in
    // decode().
    out.resize(encode(m, out.data()));
    return out;
}

// Builds a message with its fields zeroed, then lets fill set the ones its kind carries. The
// zeroes matter: the read-back test compares fields a kind does not carry as well, and they have
// to be equal on both sides. Without fill the message is its kind alone, as for START.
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
    // The order is relied on: the refusal test takes SETTINGS from index 2 and WATCHING from index
    // 12. A new kind goes after those, or the two indices change with it.
    return {
        make(HELLO, [](Message& m) {
            // The largest value two bytes hold. The secret beside it counts down from 255, so
            // neighbouring bytes differ and a shifted or swapped one shows.
            m.version = 65535;
            for (std::size_t i = 0; i < SECRETBYTES; i++)
                m.secret[i] = static_cast<unsigned char>(255 - i);
        }),
        make(REFUSED, [](Message& m) { m.version = 1; }),
        make(SETTINGS, [](Message& m) {
            m.players = 8;
            // The sets of wizards are bit masks, bit w for the wizard of index w. 0x81 is bits 0
            // and 7, wizards 1 and 8; 0x42 is bits 1 and 6, wizards 2 and 7. The two must not
            // overlap, and each bit must lie below the number of players.
            m.computers = 0x81;
            m.remotes = 0x42;
            m.seed = 4294967295u;
            m.wizard = 6;
            m.seconds = MAXTURNSECONDS;
            m.standins = 0x40;
            // One byte other than zero is enough for a secret; a settings message that gives a
            // seat with all of them zero is refused.
            m.secret[SECRETBYTES - 1] = 1;
        }),
        make(AWAITED, [](Message& m) { m.remotes = 0x80; }),
        make(START),
        make(PROPOSED, [](Message& m) {
            // Above 2147483647, so a number read back through a signed 32-bit value would not
            // survive. The way and the count ahead are the last ones allowed; WAYS and QUEUED
            // themselves are refused below.
            m.number = 4000000000u;
            m.move = {STEP, WAYS - 1};
            m.ahead = QUEUED - 1;
        }),
        make(MOVED, [](Message& m) {
            m.number = 1;
            // A pass has no direction, so its way has to be 0; the refusal test sends a pass with
            // way 1.
            m.move = {PASS, 0};
        }),
        make(HASHED, [](Message& m) {
            m.number = 26;
            // Both 32-bit halves have their top bit set, so a half that is lost, swapped or
            // sign-extended on the way changes the value.
            m.hash = 0x8c01deadbeef77e4ull;
        }),
        make(LEFT, [](Message& m) { m.wizard = 7; }),
        make(DIFFERS, [](Message& m) { m.number = 12; }),
        make(FULL),
        make(WATCH, [](Message& m) { m.version = NETVERSION; }),
        make(WATCHING, [](Message& m) {
            m.players = 2;
            m.computers = 0x1;
            m.remotes = 0x2;
            m.seed = 7;
            // A watcher plays no wizard, so it is told NOWIZ, and no secret is set. The masks
            // still follow the rules of a player's settings: bit 0 and bit 1, apart and within two
            // players.
            m.wizard = NOWIZ;
            m.seconds = MINTURNSECONDS;
        }),
        make(WATCHFULL),
        make(BACK, [](Message& m) {
            m.wizard = 7;
            m.number = 4000000000u;
        }),
        make(TAKEN, [](Message& m) {
            // Here the masks must be disjoint, unlike in SETTINGS: a seat is either played (0x05,
            // wizards 1 and 3) or kept (0x82, wizards 2 and 8), and at least one must be kept.
            m.remotes = 0x05;
            m.standins = 0x82;
        }),
    };
}

// Compares both the bytes and the fields. Equal bytes alone would not do: a field that encode()
// leaves out is missing from both encodings, and only the field comparison against the original
// finds it.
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
        EXPECT_EQ(back.seconds, m.seconds);
        EXPECT_EQ(back.number, m.number);
        EXPECT_EQ(back.move.kind, m.move.kind);
        EXPECT_EQ(back.move.way, m.move.way);
        EXPECT_EQ(back.ahead, m.ahead);
        EXPECT_EQ(back.hash, m.hash);
        EXPECT_EQ(back.standins, m.standins);
        EXPECT_EQ(std::vector<unsigned char>(back.secret, back.secret + SECRETBYTES),
                  std::vector<unsigned char>(m.secret, m.secret + SECRETBYTES));
    }
}

// Gathers bad messages from three sources: bytes written by hand, good messages made a byte
// shorter or longer, and good messages with fields changed before encoding. All then go through
// the same loop, which expects decode() to refuse them and to clear the kind.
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
        {"a hello without its mark", {HELLO, 'w', 'i', 'z', 'c', 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                      15, 16}},
        {"a start with a byte more", {START, 0}},
        {"junk", std::vector<unsigned char>(40, 'x')},
        {"more than the bound", std::vector<unsigned char>(NETMESSAGELIMIT + 1, START)},
    };
    // Each kind a byte short and a byte long.
    for (const Message& m : everykind()) {
        // Every length must be exact for its kind. For START, which is a single byte, the
        // shortened form is the empty message.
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
        {"a turn's time below the least", [](Message& m) { m.seconds = MINTURNSECONDS - 1; }},
        {"a turn's time above the most", [](Message& m) { m.seconds = MAXTURNSECONDS + 1; }},
        {"a seat given without a secret", [](Message& m) { std::fill(m.secret, m.secret + SECRETBYTES, 0); }},
        {"a stand-in for a wizard not remote", [](Message& m) { m.standins = 0x41; }},
    };
    // Index 2 of everykind() is the SETTINGS message, the starting point for the changes above.
    const Message settings = everykind()[2];
    for (const auto& [what, change] : fields) {
        // A fresh copy for each case, so that one change does not carry over into the next.
        Message m = settings;
        change(m);
        cases.push_back({what, bytes(m)});
    }
    // Written byte by byte: the kind, four bytes of number, the move's kind, its way, and for
    // PROPOSED the count ahead. MOVED has the same layout without the last byte, so its cases are
    // seven bytes long and PROPOSED's eight. The lengths are right, which leaves the field's value
    // as the reason to refuse.
    cases.push_back({"no move", {PROPOSED, 1, 0, 0, 0, NOMOVE, 0, 0}});
    cases.push_back({"a move past the last", {PROPOSED, 1, 0, 0, 0, PASS + 1, 0, 0}});
    cases.push_back({"more moves ahead than the host queues", {PROPOSED, 1, 0, 0, 0, STEP, 0, QUEUED}});
    cases.push_back({"a way past the last", {MOVED, 1, 0, 0, 0, STEP, WAYS}});
    cases.push_back({"a way for a pass", {MOVED, 1, 0, 0, 0, PASS, 1}});
    cases.push_back({"a wizard past the table", {LEFT, MAXWIZ}});
    cases.push_back({"a watcher's hello without its mark", {WATCH, 'w', 'i', 'z', 'c', 4, 0}});
    // A watcher's settings are a player's without the wizard: each game's
    // bound holds there too.
    Message watched = everykind()[12];
    // Both masks become 0x2, so wizard 2 is claimed twice.
    watched.computers = watched.remotes;
    cases.push_back({"a watcher's wizard both the computer's and remote", bytes(watched)});
    // Taken anew, or the overlap from the case before would be refused in place of the nine
    // players.
    watched = everykind()[12];
    watched.players = 9;
    cases.push_back({"a watcher's game of nine wizards", bytes(watched)});
    cases.push_back({"a wizard back past the table", {BACK, MAXWIZ, 1, 0, 0, 0}});
    cases.push_back({"no seat kept", {TAKEN, 0x03, 0}});
    // 0x03 and 0x06 share bit 1, so wizard 2 would be both played and kept.
    cases.push_back({"a seat both played and kept", {TAKEN, 0x03, 0x06}});

    for (const Case& c : cases) {
        Message m;
        // A value decode() has to overwrite: had the kind started at 0, the check after the call
        // would pass even if decode() left the message alone.
        m.kind = 99;
        EXPECT_FALSE(decode(c.b.data(), c.b.size(), m)) << c.what;
        EXPECT_EQ(m.kind, 0) << c.what << ": a refused message leaves nothing behind";
    }
    Message none;
    // A null buffer is refused even when the length given with it is not zero.
    EXPECT_FALSE(decode(nullptr, 3, none));
}

// A chosen game in which the test takes the part of a host, a joiner or a watcher by setting the
// network's globals itself; no second machine connects.
class Machines : public ChosenGame {
protected:
    void TearDown() override
    {
        // Those globals outlive a test, so the network and the move log are reset before the base
        // fixture takes the game down, and the next test starts without a role.
        resetnetwork();
        resetmoves();
        ChosenGame::TearDown();
    }

    // One pass of the main loop with a key typed.
    static void press(int key)
    {
        queuekey(key, 0);
        frame();
    }
};

// Plays both roles in turn in one process. The host's part checks that a key on another's turn
// plays nothing; the joiner's part, that its own move is shown as a guess and kept apart from the
// moves that are sure.
TEST_F(Machines, EachPlaysOnlyItsOwnWizardsFromItsKeys)
{
    begin({"--players", "3", "--computer", "3"});
    // The host of a game where another machine plays wizard 2.
    hostgame(1u << 1, 0);
    // Set by hand, as no joiner arrives to start the game. Turns count from 0, so turn 1 below is
    // the remote wizard 2.
    started = 1;
    ASSERT_EQ(turn, 0);
    press(keycode::TAB);
    EXPECT_EQ(turn, 1) << "the host's own wizard passes";
    const long played = playedcount;
    press(keycode::TAB);
    EXPECT_EQ(turn, 1) << "the remote wizard's turn is not the host's to pass";
    EXPECT_EQ(playedcount, played);
    const int before = angle;
    press(keycode::A);
    EXPECT_NE(angle, before) << "but its view keys stay its own";
    // Only the first TAB was a move: the second fell on the remote wizard's turn and A turned the
    // view. So one is the count expected after the network's pass.
    netservice();
    EXPECT_EQ(movesplayed, 1u) << "the host numbered the one move played";

    // A joiner that plays wizard 1 proposes its moves and shows them at once,
    // but the game's log holds none of them until the host has played it.
    resetnetwork();
    // With the host's role reset, the same game goes on as a joiner's. Its wizard is written
    // straight into hostsettings, index 0 for wizard 1, and the turn is then brought round to it.
    joingame();
    hostsettings.wizard = 0;
    while (turn != 0)
        change_turn();
    // The log's length before the joiner's pass. Afterwards playedsure must still equal it, while
    // guesses() counts the one pass that awaits the host.
    const long now = playedcount;
    press(keycode::F);
    EXPECT_EQ(cmode, 1) << "its view keys act at once";
    press(keycode::F);
    press(keycode::TAB);
    EXPECT_EQ(turn, 1) << "its own pass is shown";
    EXPECT_EQ(guesses(), 1);
    EXPECT_EQ(playedsure, now) << "and is not the game's yet";
    press(keycode::TAB);
    EXPECT_EQ(guesses(), 1) << "another wizard's turn is not its to pass";
}

TEST_F(Machines, AWatcherLooksAndProposesNothing)
{
    begin({"--players", "2"});
    // Set before joingame(), so that the join is a watcher's; the two key hooks are then expected
    // to stay null.
    watching = 1;
    joingame();
    hostsettings.wizard = NOWIZ;
    started = 1;
    EXPECT_EQ(onkeymove, nullptr) << "no move of its keys goes to the host";
    EXPECT_EQ(heldkey, nullptr) << "nor waits to";
    const long now = playedcount;
    // S would start a walk and TAB would pass the turn if this machine played wizard 1, whose turn
    // it is.
    for (const int key : {keycode::S, keycode::TAB})
        press(key);
    EXPECT_EQ(playedcount, now) << "a move key plays nothing";
    EXPECT_EQ(turn, 0);
    for (int w = 0; w < players; w++)
        EXPECT_FALSE(playedhere(w)) << w;
    const int before = angle;
    press(keycode::A);
    EXPECT_NE(angle, before) << "its view keys are its own";
    callturn();
    EXPECT_STREQ(ownline, WATCHLINE) << "it says it watches where a player's names its wizard";
}

// Parses one command line after another in the same process, so it also checks that nothing
// lingers: after a hosting line, a joining one must find hostport back at 0.
TEST(NetworkOptions, HostingAndJoining)
{
    ASSERT_EQ(parse({"--host", "7300", "--remote", "2,3", "--players", "4"}), Asked::PLAY) << optionfault;
    EXPECT_EQ(hostport, 7300);
    EXPECT_STREQ(hostaddress, "");
    // Wizards are numbered from 1 on the command line and from bit 0 in the mask: 2 and 3 give
    // bits 1 and 2, which is 0x6.
    EXPECT_EQ(remotes, 0x6u);
    ASSERT_EQ(parse({"--host", "192.168.1.5:7301", "--remote", "1", "--computer", "2"}), Asked::PLAY)
        << optionfault;
    EXPECT_STREQ(hostaddress, "192.168.1.5");
    EXPECT_EQ(hostport, 7301);
    EXPECT_EQ(norouter, 0) << "a host asks its router unless told not to";
    ASSERT_EQ(parse({"--no-router", "--host", "7300", "--remote", "2"}), Asked::PLAY) << optionfault;
    EXPECT_EQ(norouter, 1);
    EXPECT_EQ(turnlimit, 0) << "no bound on a turn unless asked";
    ASSERT_EQ(parse({"--host", "7300", "--remote", "2", "--turn-seconds", "90"}), Asked::PLAY) << optionfault;
    EXPECT_EQ(turnlimit, 90);
    EXPECT_EQ(strangers, 0) << "a seat kept for its player is kept unless asked";
    ASSERT_EQ(parse({"--host", "7300", "--remote", "2", "--let-strangers-in"}), Asked::PLAY) << optionfault;
    EXPECT_EQ(strangers, 1);
    ASSERT_EQ(parse({"--join", "board.example:65535", "--scale", "2", "--record", "mine.wzr"}), Asked::PLAY)
        << optionfault;
    EXPECT_STREQ(joinaddress, "board.example");
    EXPECT_EQ(joinport, 65535);
    EXPECT_EQ(hostport, 0);
    // A host goes on with its record; the record's wizards are checked
    // against --remote once it is read.
    ASSERT_EQ(parse({"--resume", "g.wzr", "--host", "7300", "--remote", "2,7"}), Asked::PLAY) << optionfault;
    EXPECT_EQ(remotes, 0x42u);
    // Stands for the number of wizards read from the record, which parsing alone does not know.
    // Bit 6 of 0x42 is wizard 7, past a game of 4, so the check that passed over it at parsing
    // refuses it now.
    wantplayers = 4;
    EXPECT_EQ(checkremotes(), Asked::REFUSED);
    EXPECT_NE(std::string(optionfault).find("there is no wizard 7 in a game of 4 wizards"), std::string::npos)
        << optionfault;
    EXPECT_EQ(watching, 0) << "a joiner plays unless it asks to watch";
    ASSERT_EQ(parse({"--join", "board.example:7300", "--watch", "--record", "seen.wzr"}), Asked::PLAY)
        << optionfault;
    EXPECT_EQ(watching, 1);
    ASSERT_EQ(parse({}), Asked::PLAY);
    // One sum checks all three, since none of them is negative: it is 0 only if each is.
    EXPECT_EQ(hostport + joinport + watching, 0) << "no option, no network";
}

TEST(NetworkOptions, RefusedInOneLine)
{
    // Each case pairs a command line with text its refusal must contain, sometimes only a piece of
    // the line. Ports are tried just outside their range, at 0 and 65536, and with a letter after
    // the digits. The host must keep a wizard for itself, so both all and 1,2 in a game of two are
    // refused.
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
        {{"--no-router"}, "--no-router is for a host: give --host PORT too"},
        {{"--join", "h:7300", "--no-router"}, "--no-router is for a host"},
        {{"--host", "7300", "--remote", "2", "--no-router=yes"}, "--no-router takes no value"},
        {{"--turn-seconds", "60"}, "--turn-seconds is for a host: give --host PORT too"},
        {{"--join", "h:7300", "--turn-seconds", "60"}, "--turn-seconds is for a host"},
        {{"--watch"}, "--watch is for a joiner: give --join HOST:PORT too"},
        {{"--host", "7300", "--remote", "2", "--watch"}, "--watch is for a joiner"},
        {{"--join", "h:7300", "--watch=yes"}, "--watch takes no value"},
        {{"--host", "7300", "--remote", "2", "--turn-seconds", "9"}, "--turn-seconds"},
        {{"--host", "7300", "--remote", "2", "--turn-seconds", "3601"}, "--turn-seconds"},
        {{"--let-strangers-in"}, "--let-strangers-in is for a host: give --host PORT too"},
        {{"--join", "h:7300", "--let-strangers-in"}, "--let-strangers-in is for a host"},
        {{"--host", "7300", "--remote", "all"}, "the host plays at least one wizard"},
        {{"--host", "7300", "--players", "2", "--remote", "1,2"}, "the host plays at least one wizard"},
        {{"--host", "7300", "--remote", "2", "--computer", "2"}, "wizard 2 is the computer's already"},
        {{"--host", "7300", "--players", "3", "--remote", "4"}, "--remote: there is no wizard 4"},
        {{"--host", "7300", "--remote", "2,2"}, "--remote: wizard 2 is named twice"},
        {{"--host", "-1", "--remote", "2"}, "'-1' is no port"},
        {{"--host", "7300x", "--remote", "2"}, "'7300x' is no port"},
        {{"--join", "h:7300", "--replay", "g.wzr"}, "--replay plays a record on this machine alone: it cannot be given with --join"},
        {{"--join", "h:7300", "--resume", "g.wzr"}, "--resume plays a record on this machine alone: it cannot be given with --join"},
        {{"--host", "7300", "--remote", "2", "--replay", "g.wzr"}, "--replay plays a record on this machine alone: it cannot be given with --host"},
        {{"--check", "g.wzr", "--join", "h:7300"}, "--check plays a record on this machine alone"},
    };
    for (const Bad& c : cases)
        refusedline(c);
}

} // namespace
