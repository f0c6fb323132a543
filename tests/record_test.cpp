// Kept games: the moves from every source, the state's hash, the record the
// game writes and the verdict of playing it back, and the reader's answer to
// every kind of bad record.

#include "run/playback.h"
#include "run/run.h"
#include "gfx/hooks.h"
#include "tests/newgame.h"
#include "tests/scratch.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a game logged: every entry, and the turns' hashes alone.
struct Log {
    std::vector<Played> entries;
    std::vector<std::uint64_t> turns;
};

Log logged()
{
    Log log;
    for (long n = 0; n < playedcount; n++) {
        log.entries.push_back(playedat(n));
        if (playedat(n).kind == PLAYEDTURN)
            log.turns.push_back(playedat(n).hash);
    }
    return log;
}

// Keys a person presses, one a frame in that wizard's turns; then Escape.
std::vector<int> personkeys;
std::size_t nextkey;
long stopafter;                  // hand-overs after which Escape stops the game

void feedperson()
{
    if (leave == 1 || handovers - 1 >= stopafter) {
        queuekey(keycode::ESC, 27);
        return;
    }
    if (computerturn() || outsideturn() || queuedkeys() > 0)
        return;
    queuekey(nextkey < personkeys.size() ? personkeys[nextkey++] : keycode::ESC, 0);
}

// A game without a window from these options, played to its end or to
// `turns` hand-overs: the persons press `keys`, the computer plays its own.
class Kept : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openblind()) << graphfault;
        clock = clockseconds;
        ASSERT_NO_FATAL_FAILURE(dir.enter("wizrecord"));
        std::filesystem::copy_file(dir.home + "/wizard.dat", "wizard.dat");
    }

    void TearDown() override
    {
        clockseconds = clock;
        onshow = nullptr;
        dir.leave();
        closeheadless();
    }

    static void play(std::initializer_list<const char*> options, std::vector<int> keys = {}, long turns = 1000)
    {
        ASSERT_EQ(parse(options), Asked::PLAY) << optionfault;
        if (keeping != Keep::NONE && keeping != Keep::RECORD) {
            ASSERT_EQ(loadrecord(), nullptr) << recordfault;
        }
        useoptions();
        readfigures();
        deftables();
        keepgame();
        pace = 1;
        // A game that ended at its victory screen leaves keys waiting.
        while (bioskey(1) != 0)
            bioskey(0);
        personkeys = std::move(keys);
        nextkey = 0;
        stopafter = turns;
        onshow = feedperson;
        program();
        onshow = nullptr;
    }

    // The entry itself, its standard output and its status.
    static int run(std::initializer_list<const char*> words, std::string& out)
    {
        std::vector<std::string> copies{"wizboard"};
        copies.insert(copies.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& w : copies)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        const int status = wizboard(static_cast<int>(copies.size()), argv.data());
        out = testing::internal::GetCapturedStdout();
        // The entry closes the layer; the fixture keeps it open for the next.
        EXPECT_TRUE(openblind());
        return status;
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // The names in a folder of the scratch one.
    static std::set<std::string> folder(const char* name = ".")
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(name))
            names.insert(entry.path().filename());
        return names;
    }

    Scratch dir;
    long (*clock)();
};

// Three wizards at (75, 125), (135, 25) and (15, 25): wizard 0 walks five
// squares down, wizard 1 ten steps up and left to stand beside it, wizard 2
// passes, and wizard 0 steps onto wizard 1. Then a short walk each, a pass.
const std::vector<int> WALKS = {
    keycode::S, keycode::X, keycode::X, keycode::X, keycode::X, keycode::X, keycode::TAB,
    keycode::S, keycode::Q, keycode::Q, keycode::Q, keycode::Q, keycode::Q,
    keycode::TAB,
    keycode::S, keycode::D,
    keycode::S, keycode::C, keycode::TAB,
    keycode::S, keycode::A, keycode::A, keycode::TAB,
    keycode::TAB,
};

// The line of a record where `text` begins.
int lineof(const std::string& record, const std::string& text)
{
    const auto at = record.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return 1 + static_cast<int>(std::count(record.begin(), record.begin() + static_cast<long>(at), '\n'));
}

// The record with its first `from` replaced by `to`.
std::string swapped(const std::string& record, const std::string& from, const std::string& to)
{
    std::string s = record;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// The whole line that begins with `start`.
std::string lineofrecord(const std::string& record, const std::string& start)
{
    const auto at = record.find("\n" + start) + 1;
    return record.substr(at, record.find('\n', at) - at);
}

// A kept game's name and a replay played on take the first name no file has:
// the stem, then -2, -3 ... before the extension.
TEST_F(Kept, ANewRecordTakesTheFirstFreeName)
{
    char name[PATH_MAX];
    freename(name, sizeof name, "game", ".wzr");
    EXPECT_STREQ(name, "game.wzr");
    for (const char* taken : {"game.wzr", "game-2.wzr"})
        std::ofstream(taken) << "taken\n";
    freename(name, sizeof name, "game", ".wzr");
    EXPECT_STREQ(name, "game-3.wzr");
    freename(name, sizeof name, "game-from-4", "");
    EXPECT_STREQ(name, "game-from-4");
}

TEST_F(Kept, MovesFromEachSourceGiveTheSameStates)
{
    // Persons at the keyboard, then the computer, each played again from
    // outside with the moves and seeds it logged.
    struct Case {
        std::initializer_list<const char*> options;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {{"--players", "3", "--seed", "11"}, WALKS},
        {{"--players", "5", "--seed", "3", "--computer", "all"}, {}},
        {{"--players", "4", "--computer", "1,3"}, {keycode::S, keycode::X, keycode::X, keycode::TAB, keycode::TAB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*(c.options.begin() + 1));
        play(c.options, c.keys, 40);
        const Log first = logged();
        ASSERT_GT(first.turns.size(), 3u);

        static std::vector<Played> feed;
        static std::size_t fed;
        feed = first.entries;
        fed = 0;
        // The next entry of the kind asked for, which must be the next logged.
        ASSERT_EQ(parse(c.options), Asked::PLAY);
        useoptions();
        deftables();
        std::fill(outside, outside + MAXWIZ, 1);
        outsidemove = [] {
            while (fed < feed.size() && feed[fed].kind == PLAYEDTURN)
                fed++;
            if (fed == feed.size()) {
                leave = 1;
                return Move{NOMOVE, 0};
            }
            EXPECT_EQ(feed[fed].kind, PLAYEDMOVE);
            return feed[fed++].move;
        };
        outsideseed = [](SeedKind kind, long read) {
            while (fed < feed.size() && feed[fed].kind == PLAYEDTURN)
                fed++;
            EXPECT_LT(fed, feed.size());
            EXPECT_EQ(feed[fed].kind, PLAYEDSEED);
            EXPECT_EQ(feed[fed].seedkind, kind);
            return fed < feed.size() ? feed[fed++].value : read;
        };
        // The watcher presses keys all the while, moves among them: none may count.
        onshow = [] {
            static constexpr int WATCHER[] = {keycode::W, keycode::TAB, keycode::S, keycode::F, keycode::X,
                                              keycode::L, keycode::BACKSPACE, keycode::F2, keycode::Q};
            static std::size_t pressed;
            // A playback gone astray is stopped, as a failure rather than a hang.
            if (++pressed > 20000 && pressed % 1000 == 0)
                ADD_FAILURE() << "the playback runs on";
            if (leave == 1 || pressed > 20000)
                queuekey(keycode::ESC, 27);
            else if (queuedkeys() == 0)
                queuekey(WATCHER[pressed++ % std::size(WATCHER)], 0);
        };
        menu();
        start();
        while (leave == 0) {
            update();
            point_workout();
            display();
            keypresses();
        }
        onshow = nullptr;
        const Log again = logged();
        EXPECT_EQ(first.turns, again.turns);
    }
}

TEST_F(Kept, TheHashCoversEveryValueThatDecidesTheGame)
{
    play({"--players", "4", "--seed", "5"}, {}, 0);
    ASSERT_EQ(players, 4);

    // Reading it leaves the dice where they were.
    diceseed(77);
    statehash();
    const int drawn = dicedraw();
    diceseed(77);
    EXPECT_EQ(dicedraw(), drawn);
    const std::uint64_t base = statehash();
    EXPECT_EQ(statehash(), base) << "reading the hash changed the state";

    struct Value {
        const char* what;
        std::function<void()> change, undo;
    };
    const Value values[] = {
        {"players", [] { players = 3; }, [] { players = 4; }},
        {"a wizard's x", [] { wizx[3] += 10; }, [] { wizx[3] -= 10; }},
        {"a wizard's y", [] { wizy[0] -= 10; }, [] { wizy[0] += 10; }},
        {"an attack", [] { wizatt[1] ^= 7; }, [] { wizatt[1] ^= 7; }},
        {"a defence", [] { wizdef[2] ^= 7; }, [] { wizdef[2] ^= 7; }},
        {"the fallen", [] { gone[3] = 1; }, [] { gone[3] = 0; }},
        {"the turn", [] { turn = 2; }, [] { turn = 0; }},
        {"the steps taken", [] { done = 3; }, [] { done = 0; }},
        {"the allowance", [] { moves = 9; }, [] { moves = 10; }},
    };
    for (const Value& v : values) {
        v.change();
        EXPECT_NE(statehash(), base) << v.what;
        v.undo();
        EXPECT_EQ(statehash(), base) << v.what;
    }
    // One number drawn moves the generator on.
    diceseed(static_cast<unsigned>(playedat(0).value));
    for (int i = 0; i < 5 * 4; i++)
        dicedraw();
    const std::uint64_t seeded = statehash();
    dicedraw();
    EXPECT_NE(statehash(), seeded) << "the generator's state";

    // Once the game is won the generator decides nothing, and the hash leaves it out.
    nomore = players - 1;
    const std::uint64_t won = statehash();
    dicedraw();
    EXPECT_EQ(statehash(), won);
}

// Libraries in the process draw from the C library's generator on threads
// of their own (the sound's, reaching a server): the game's dice are not
// theirs, so a game plays the same with one drawing and reseeding beside it,
// here at every seeding and every draw of the game's own.
std::atomic<bool> librarywanted; // the library's thread is to draw once
std::atomic<long> librarydraws;

void librarydraw(bool)
{
    librarywanted = true;
    while (librarywanted)
        std::this_thread::yield();
}

TEST_F(Kept, ALibraryDrawingOnAnotherThreadChangesNoGame)
{
    play({"--players", "6", "--seed", "41", "--computer", "all"});
    const Log unbroken = logged();
    ASSERT_TRUE(gamewon());
    ASSERT_GT(unbroken.turns.size(), 20u);
    // The key that ended the victory screen may still wait: a fresh queue.
    closeheadless();
    ASSERT_TRUE(openblind());

    std::atomic<bool> done{false};
    librarydraws = 0;
    std::thread library([&done] {
        for (unsigned n = 0; !done;) {
            if (!librarywanted) {
                std::this_thread::yield();
                continue;
            }
            std::srand(n++);
            std::rand();
            librarydraws++;
            librarywanted = false;
        }
    });
    ondice = librarydraw;
    play({"--players", "6", "--seed", "41", "--computer", "all"});
    ondice = nullptr;
    done = true;
    library.join();
    EXPECT_GT(librarydraws, 30) << "the set-up's draws and more";
    EXPECT_EQ(logged().turns, unbroken.turns);
}

// A game without a seed takes the clock's second once and counts on from it:
// however many fights fall within one second, no two share their seed, so
// no fight's rolls tell the next one's.
TEST_F(Kept, NoTwoFightsOfAGameWithoutASeedShareTheirSeed)
{
    clockseconds = [] { return 1767225600L; };
    play({"--players", "8", "--computer", "all"});
    ASSERT_TRUE(gamewon());
    std::set<long> seeds;
    long fights = 0;
    for (const Played& p : logged().entries)
        if (p.kind == PLAYEDSEED) {
            fights += p.seedkind == FIGHTSEED;
            EXPECT_TRUE(seeds.insert(p.value).second) << "seed " << p.value << " again";
        }
    EXPECT_GE(fights, 7);
    EXPECT_EQ(*seeds.begin(), 1767225600L) << "the set-up's seed is the clock's second";
}

TEST_F(Kept, TheRecordChecksAndEveryChangeToItDiffers)
{
    play({"--players", "3", "--seed", "11", "--record", "game.wzr"}, WALKS, 12);
    const std::string record = read("game.wzr");
    ASSERT_NE(record.find("\nfight 12\n"), std::string::npos) << record;

    std::string out;
    EXPECT_EQ(run({"--check", "game.wzr"}, out), 0);
    EXPECT_EQ(out, "game.wzr: 7 turns, 1 fight, in play; every state matches\n");

    // A copy changed in one place: the first turn whose hash it changes is named.
    struct Change {
        const char* what;
        std::string from, to;
        const char* says;
    };
    const std::string ratings = lineofrecord(record, "ratings ");
    const std::string turn3 = lineofrecord(record, "turn 3 ");
    const Change changes[] = {
        {"a step", "step s\nstep s\n", "step s\nstep e\n", "game.wzr: turn 1 differs (the record has "},
        {"a walk ended early", "step nw\nturn 2 ", "end\nturn 2 ", "game.wzr: turn 2 differs"},
        {"a hash", turn3, "turn 3 0123456789abcdef", "game.wzr: turn 3 differs (the record has 0123456789abcdef, "},
        {"the fight's seed", "\nfight 12\n", "\nfight 13\n", "game.wzr: turn 4 differs"},
        {"a fight's seed left out", "\nfight 12\n", "\n",
         "game.wzr: turn 4 differs: this build reads a fight's seed where the record has the hand-over on line "},
        {"a fight's seed where a step was", "step s\n", "fight 12\n",
         "game.wzr: turn 1 differs: this build waits for a move where the record has a fight's seed on line 10"},
        {"the set-up's seed", "start 11", "start 12", "game.wzr: turn 0 differs"},
        {"the ratings", ratings, ratings.substr(0, 8) == "ratings 5" ? "ratings 4" + ratings.substr(9)
                                                                        : "ratings 5" + ratings.substr(9),
         "game.wzr: the starting ratings differ from this build's"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        write("changed.wzr", swapped(record, c.from, c.to));
        std::string said;
        EXPECT_EQ(run({"--check", "changed.wzr"}, said), 1);
        EXPECT_EQ(said.rfind(std::string(c.says).replace(0, 8, "changed.wzr"), 0), 0u) << said;
    }

    // Escape in a walk leaves the record of the turns before it.
    play({"--players", "3", "--seed", "11", "--record", "escaped.wzr"},
         {keycode::S, keycode::X, keycode::TAB, keycode::S, keycode::W, keycode::W});
    const std::string escaped = read("escaped.wzr");
    EXPECT_EQ(escaped.substr(escaped.rfind('\n', escaped.size() - 2) + 1, 7), "turn 1 ") << escaped;
    EXPECT_EQ(run({"--check", "escaped.wzr"}, out), 0);
    EXPECT_EQ(out, "escaped.wzr: 1 turn, 0 fights, in play; every state matches\n");

    // Cut after any hand-over it is a shorter game, still in play.
    write("cut.wzr", record.substr(0, record.find('\n', record.find("\nturn 2 ") + 1) + 1));
    EXPECT_EQ(run({"--check", "cut.wzr"}, out), 0);
    EXPECT_EQ(out, "cut.wzr: 2 turns, 0 fights, in play; every state matches\n");
}

TEST_F(Kept, AWonGameChecksToItsWinner)
{
    play({"--players", "2", "--seed", "89", "--computer", "all", "--record", "won.wzr"});
    ASSERT_TRUE(gamewon());
    const std::string record = read("won.wzr");
    EXPECT_NE(record.find("\nvictory "), std::string::npos);
    EXPECT_EQ(record.substr(record.size() - 6), "won 2\n");
    std::string out;
    EXPECT_EQ(run({"--check", "won.wzr"}, out), 0);
    EXPECT_EQ(out, "won.wzr: 8 turns, 8 fights, won by Kib; every state matches\n");

    // The same game resumed is not played on.
    EXPECT_EQ(run({"--resume", "won.wzr"}, out), 0);
    EXPECT_EQ(out, "won.wzr: won by Kib after 8 turns; a finished game is not resumed\n");

    // A record that goes on past the victory, or ends at it unwon, or won by
    // another, differs, and says which.
    const std::string unwon = record.substr(0, record.size() - 6);
    const std::pair<std::string, std::string> differ[] = {
        {unwon + "begin\nstep n\nturn 9 0123456789abcdef\n", "the record goes on"},
        {unwon, "the record ends there with no winner"},
        {unwon + "won 1\n", "the record by another"},
    };
    for (const auto& [text, says] : differ) {
        write("on.wzr", text);
        EXPECT_EQ(run({"--check", "on.wzr"}, out), 1);
        EXPECT_EQ(out, "on.wzr: turn 8 differs: this build has the game won there by Kib, " + says + "\n");
    }
}

TEST_F(Kept, AResumedGameGoesOnAsTheUnbrokenOne)
{
    // The unbroken game, then its record cut after a few hand-overs and
    // resumed: the computers must go on at their levels and choose as the
    // unbroken game's did, having kept through the turns played back what
    // they kept live: the hard level's account of the others, the rounds
    // without a wound that the planning levels wait out, the walkers' dice.
    struct Case {
        const char* players;
        const char* computers;
        const char* seed;
        const char* line;            // the record's computer line
    };
    const Case cases[] = {
        {"3", "1:hard,2:hard,3:hard", "7", "computer 1:hard 2:hard 3:hard"},
        {"3", "all:normal", "3", "computer 1 2 3"},
        {"3", "all:easy", "1", "computer 1:easy 2:easy 3:easy"},
        {"4", "1:normal,2:easy,3:random,4:hard", "5", "computer 1 2:easy 3:random 4:hard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.computers);
        play({"--players", c.players, "--seed", c.seed, "--computer", c.computers, "--record", "whole.wzr"}, {}, 40);
        const Log whole = logged();
        const std::string record = read("whole.wzr");
        EXPECT_EQ(lineofrecord(record, "computer "), c.line);
        ASSERT_GT(whole.turns.size(), 12u);

        write("cut.wzr", record.substr(0, record.find('\n', record.find("\nturn 4 ") + 1) + 1));
        play({"--resume", "cut.wzr"}, {}, 40);
        EXPECT_EQ(logged().turns, whole.turns);
        EXPECT_EQ(read("cut.wzr"), record);
    }
}

TEST_F(Kept, AFailedWriteLeavesTheOldRecordWhole)
{
    play({"--players", "3", "--seed", "11", "--record", "game.wzr"}, WALKS, 2);
    const std::string before = read("game.wzr");
    ASSERT_NE(before.find("\nturn 2 "), std::string::npos);

    // The same game again, where no file may grow past the old record: the
    // writes up to turn 2 fit, every later one fails halfway through.
    struct sigaction ignore {}, was {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &was), 0);
    struct rlimit limit {}, unlimited {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    limit = unlimited;
    limit.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    testing::internal::CaptureStderr();
    play({"--players", "3", "--seed", "11", "--record", "again.wzr"}, WALKS, 6);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    EXPECT_EQ(sigaction(SIGXFSZ, &was, nullptr), 0);
    EXPECT_EQ(read("again.wzr"), before);
    EXPECT_EQ(said, "wizboard: again.wzr cannot be written (File too large): it keeps the game as it last was\n");
    // Nothing of the failed writes is left beside it.
    EXPECT_EQ(folder(), (std::set<std::string>{"again.wzr", "game.wzr", "wizard.dat"}));
    std::string out;
    EXPECT_EQ(run({"--check", "again.wzr"}, out), 0) << out;
}

// Beside the record nothing is opened but a file of the game's own, made
// anew; a record that is a symbolic link is written through it, as an editor
// writes one, and the link stays.
TEST_F(Kept, TheRecordIsTheOnlyFileWritten)
{
    play({"--players", "2", "--seed", "89", "--computer", "all", "--record", "won.wzr"});
    const std::string won = read("won.wzr");
    ASSERT_EQ(won.substr(won.size() - 6), "won 2\n");
    std::filesystem::remove("won.wzr");

    // What the temporary files of old were named is left alone, a link
    // by that name and the file it names too.
    write("my.wzr.tmp", "mine\n");
    write("precious", "precious\n");
    std::filesystem::create_symlink("precious", "link.wzr.tmp");
    std::filesystem::create_directory("games");
    write("games/real.wzr", "an old game\n");
    std::filesystem::create_symlink("games/real.wzr", "link.wzr");
    std::filesystem::create_symlink("link.wzr", "chain.wzr");
    std::filesystem::create_symlink("new.wzr", "games/dangling.wzr");
    const std::string longest(NAME_MAX, 'w');
    for (const char* file : {"my.wzr", "chain.wzr", "games/dangling.wzr", longest.c_str()}) {
        SCOPED_TRACE(file);
        loadstate();
        keptfile = file;
        ASSERT_EQ(canrecord(), nullptr) << recordfault;
        // The key that ended the last victory screen may still wait.
        closeheadless();
        ASSERT_TRUE(openblind());
        play({"--players", "2", "--seed", "89", "--computer", "all", "--record", file});
    }
    EXPECT_EQ(read("my.wzr.tmp"), "mine\n");
    EXPECT_EQ(read("precious"), "precious\n");
    EXPECT_TRUE(std::filesystem::is_symlink("link.wzr.tmp"));
    for (const char* file : {"my.wzr", "games/real.wzr", "games/new.wzr", longest.c_str()})
        EXPECT_EQ(read(file), won) << file;
    for (const char* link : {"link.wzr", "chain.wzr", "games/dangling.wzr"})
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    EXPECT_EQ(folder(), (std::set<std::string>{"chain.wzr", "games", "link.wzr", "link.wzr.tmp", "my.wzr",
                                               "my.wzr.tmp", "precious", "wizard.dat", longest}));
    EXPECT_EQ(folder("games"), (std::set<std::string>{"dangling.wzr", "new.wzr", "real.wzr"}));

    // A game resumed through the link goes on in the file it names.
    const std::string cut = won.substr(0, won.find('\n', won.find("\nturn 4 ") + 1) + 1);
    write("games/real.wzr", cut);
    closeheadless();
    ASSERT_TRUE(openblind());
    play({"--resume", "link.wzr"});
    EXPECT_EQ(read("games/real.wzr"), won);
    EXPECT_TRUE(std::filesystem::is_symlink("link.wzr"));

    // The names that cannot be written say why: the player's own reason,
    // never one of the temporary file's.
    std::filesystem::create_symlink("loop.wzr", "loop.wzr");
    const std::string toolong(NAME_MAX + 1, 'w');
    const std::pair<std::string, std::string> refused[] = {
        {"loop.wzr", "loop.wzr cannot be written (Too many levels of symbolic links)"},
        {toolong, toolong + " cannot be written (File name too long)"},
        {"nowhere/game.wzr", "nowhere/game.wzr cannot be written (No such file or directory)"},
        {"games", "games cannot be written: it is a directory"},
    };
    for (const auto& [file, says] : refused) {
        loadstate();
        keptfile = file.c_str();
        EXPECT_STREQ(canrecord(), says.c_str());
    }
}

// Two games kept in one file: the one whose record was put over by the
// other's says so once and leaves the file to it.
TEST_F(Kept, ARecordReplacedFromOutsideIsLeftToIt)
{
    play({"--players", "3", "--seed", "11", "--record", "two.wzr"}, WALKS, 2);
    write("other", "another game\n");
    std::filesystem::rename("other", "two.wzr");
    testing::internal::CaptureStderr();
    for (int turn = 0; turn < 3; turn++)
        writerecord();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "wizboard: two.wzr was replaced by another program (another game kept in it?): "
              "this game writes it no more\n");
    EXPECT_EQ(read("two.wzr"), "another game\n");

    // A record removed is no other program's: it is written again.
    play({"--players", "3", "--seed", "11", "--record", "gone.wzr"}, WALKS, 2);
    const std::string whole = read("gone.wzr");
    std::filesystem::remove("gone.wzr");
    testing::internal::CaptureStderr();
    writerecord();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read("gone.wzr"), whole);
}

TEST_F(Kept, ABadRecordIsNamedByItsLine)
{
    play({"--players", "3", "--seed", "11", "--record", "good.wzr"}, WALKS, 4);
    const std::string good = read("good.wzr");
    const int lines = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    const int begin = lineof(good, "begin\n");
    const std::string turn1 = lineofrecord(good, "turn 1 ");
    struct BadRecord {
        std::string text;
        int line;
        const char* says;
    };
    const BadRecord bads[] = {
        {"", 1, "the record is empty"},
        {swapped(good, "wizboard-record 1", "wizboard-record 2"), 1, "a record of format version 2: this build reads version 1"},
        {swapped(good, "wizboard-record 1", "chess 1"), 1, "this is no wizboard record: it begins with 'chess'"},
        {std::string(4096, '\0'), 1, "the line is too long for a record"},
        {std::string(100, '\xff') + "\n", 1, "the line is not text"},
        {swapped(good, "game 1.0.0", "gme 1.0.0"), 2, "'gme' where the game line is due"},
        {swapped(good, "players 3", "players 9"), 3, "players 9 is out of range: 2 to 8"},
        {swapped(good, "players 3", "players three"), 3, "players: 'three' is not a whole number"},
        {swapped(good, "computer none", "computer 4"), 4, "a computer wizard 4 is out of range: 1 to 3"},
        {swapped(good, "computer none", "computer 2 2"), 4, "wizard 2 is named twice"},
        {swapped(good, "computer none", "computer 2:master"), 4, "'master' is not a level: easy, normal, hard, expert or random"},
        {swapped(good, "computer none", "computer 2:"), 4, "'' is not a level: easy, normal, hard, expert or random"},
        {swapped(good, "computer none", "computer :hard"), 4, "a computer wizard: '' is not a whole number"},
        {swapped(good, "computer none", "computer 1:hard 1"), 4, "wizard 1 is named twice"},
        {swapped(good, "seed 11", "seed 4294967296"), 5, "seed 4294967296 is out of range: 0 to 4294967295"},
        {swapped(good, "ratings ", "ratings 6/1 "), 7, "ratings takes 3 values"},
        {swapped(good, lineofrecord(good, "ratings "), "ratings 6/1 1/1 1/1"), 7, "an attack 6 is out of range: 1 to 5"},
        {swapped(good, lineofrecord(good, "ratings "), "ratings 1-1 1/1 1/1"), 7, "'1-1' is no rating: attack/defence, as 3/2"},
        {swapped(good, "\nturn 0 ", "\npass\nturn 0 "), 8, "the state after the set-up is due: turn 0 and its hash"},
        {good.substr(0, good.find("ratings")), 6, "the record ends before the game has begun"},
        {swapped(good, "\nbegin\n", "\njump\n"), begin, "unknown move 'jump'"},
        {swapped(good, "\nbegin\n", "\n\n"), begin, "an empty line"},
        {swapped(good, "\nbegin\n", "\nbe\x01gin\n"), begin, "the line is not text"},
        {swapped(good, "\nbegin\n", "\n" + std::string(200, 'x') + "\n"), begin, "the line is too long for a record"},
        {swapped(good, "step s", "step down"), begin + 1, "'down' is no way to step: n ne e se s sw w nw"},
        {swapped(good, "step s", "step"), begin + 1, "step takes one of the eight ways"},
        {swapped(good, "\nbegin\n", "\nbegin now\n"), begin, "begin takes no value"},
        {swapped(good, "fight 12", "fight 99999999999999999999"), lineof(good, "fight 12"), "fight 99999999999999999999 is out of range"},
        {swapped(good, "fight 12", "fight -1"), lineof(good, "fight 12"), "fight: '-1' is not a whole number"},
        {swapped(good, "turn 1 ", "turn 2 "), lineof(good, "turn 1 "), "turn 2 where turn 1 is due"},
        {swapped(good, "turn 0 ", "turn 0 zz "), 8, "turn takes its number and a hash"},
        {swapped(good, turn1, turn1.substr(0, 22) + "g"), lineof(good, "turn 1 "), "is not a hash: it takes 16 hex digits"},
        {swapped(good, turn1, turn1.substr(0, 21)), lineof(good, "turn 1 "), "is not a hash: it takes 16 hex digits"},
        {good + "won 1\nwon 1\n", lines + 2, "'won' after the game was won"},
        {good + "won 4\n", lines + 1, "won 4 is out of range: 1 to 3"},
        {good.substr(0, good.size() - 1), lines, "the line is cut short: the record ends without its line end"},
        {good + "begin\nstep n\n", lines + 2, "the record ends inside turn 5, before its hand-over"},
    };
    for (const BadRecord& b : bads) {
        SCOPED_TRACE(b.says);
        write("bad.wzr", b.text);
        loadstate();
        keptfile = "bad.wzr";
        const char* why = loadrecord();
        ASSERT_NE(why, nullptr);
        const std::string want = "bad.wzr line " + std::to_string(b.line) + ": ";
        EXPECT_EQ(std::string(why).rfind(want, 0), 0u) << why;
        EXPECT_NE(std::string(why).find(b.says), std::string::npos) << why;
    }

    // What the data files' rules refuse before a line is read.
    ASSERT_EQ(mkdir("folder.wzr", 0755), 0);
    ASSERT_EQ(mkfifo("fifo.wzr", 0644), 0);
    write("huge.wzr", std::string(RECORDLIMIT + 1, 'x'));
    const std::pair<const char*, const char*> files[] = {
        {"folder.wzr", "folder.wzr is a directory"},
        {"fifo.wzr", "fifo.wzr is a FIFO, not a regular file"},
        {"huge.wzr", "huge.wzr is larger than 4096 KB, more than the game reads"},
        {"missing.wzr", "missing.wzr cannot be opened (No such file or directory)"},
    };
    for (const auto& [file, says] : files) {
        loadstate();
        keptfile = file;
        const char* why = loadrecord();
        ASSERT_NE(why, nullptr) << file;
        EXPECT_STREQ(why, says);
    }

    // The entry says it in one line and opens nothing.
    std::string out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--check", "folder.wzr"}, out), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "wizboard: folder.wzr is a directory\n");
    EXPECT_EQ(out, "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--record", "folder.wzr"}, out), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "wizboard: folder.wzr cannot be written: it is a directory\n");
}

} // namespace
