// The computer's levels and the games without a window: the table --games
// prints, the levels' strength as orderings over enough seeded games that
// they cannot flake, and the random walker's turns.

#include "run/run.h"
#include "gfx/hooks.h"
#include "tests/newgame.h"
#include "tests/sim/command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    int number;
    std::string name, level;
    long wins;
    double share;
};

struct Played {
    int status;
    std::string header;          // the table's first line, with --games
    std::vector<std::string> lines; // every line as printed
    std::vector<Row> rows;       // one a wizard, with --games
    std::string last;            // the line after them, or the one line of a single game
};

// The game's own entry, with its standard output read back.
Played entry(std::vector<std::string> options)
{
    options.insert(options.begin(), "wizboard");
    std::vector<char*> argv;
    for (auto& o : options)
        argv.push_back(o.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    Played p{};
    p.status = wizboard(static_cast<int>(options.size()), argv.data());
    std::istringstream out(testing::internal::GetCapturedStdout());
    // A cell is padded with spaces for the terminal's tab stops.
    const auto trimmed = [](std::string cell) { return cell.erase(cell.find_last_not_of(' ') + 1); };
    for (std::string line; std::getline(out, line);) {
        p.lines.push_back(line);
        if (line.rfind("wizard\t", 0) == 0) {
            p.header = line;
            continue;
        }
        Row r{};
        std::istringstream fields(line);
        std::string number, wins, share;
        if (std::getline(fields, number, '\t') && std::getline(fields, r.name, '\t') &&
            std::getline(fields, r.level, '\t') && std::getline(fields, wins, '\t') &&
            std::getline(fields, share) && !std::getline(fields, share)) {
            r.number = std::stoi(number);
            r.name = trimmed(r.name);
            r.level = trimmed(r.level);
            r.wins = std::stol(wins);
            r.share = std::stod(share);
            p.rows.push_back(r);
        } else
            p.last = line;
    }
    return p;
}

Played headless(std::vector<std::string> options)
{
    options.insert(options.begin(), "--headless");
    return entry(options);
}

TEST(Headless, PrintsEachWizardsWinsAndTheGames)
{
    const Played p = headless({"--games", "40", "--players", "3", "--computer", "1:hard,2:random,3:easy",
                               "--seed", "7"});
    EXPECT_EQ(p.status, 0);
    ASSERT_EQ(p.rows.size(), 3u);
    const char* levels[] = {"hard", "random", "easy"};
    long all = 0;
    for (int w = 0; w < 3; w++) {
        SCOPED_TRACE(w);
        EXPECT_EQ(p.rows[w].number, w + 1);
        EXPECT_EQ(p.rows[w].name, WIZNAMES[w]);
        EXPECT_EQ(p.rows[w].level, levels[w]);
        EXPECT_NEAR(p.rows[w].share, 100.0 * p.rows[w].wins / 40, 0.05);
        all += p.rows[w].wins;
    }
    EXPECT_EQ(all, 40) << "every game has a winner";
    EXPECT_EQ(p.last.rfind("40 games from seed 7\t", 0), 0u) << p.last;
    EXPECT_EQ(p.lines.front(), p.header) << "the header comes first";

    // The same seed plays the same games.
    const Played again = headless({"--games", "40", "--players", "3", "--computer",
                                   "1:hard,2:random,3:easy", "--seed", "7"});
    for (int w = 0; w < 3; w++)
        EXPECT_EQ(again.rows[w].wins, p.rows[w].wins) << w;
}

// Where each tab of a line leads on a terminal with a stop every 8 columns.
std::vector<std::size_t> tabstops(const std::string& line)
{
    std::vector<std::size_t> stops;
    std::size_t column = 0;
    for (const char c : line)
        if (c == '\t') {
            column = (column / 8 + 1) * 8;
            stops.push_back(column);
        } else
            column++;
    return stops;
}

TEST(Headless, TheTableHasAHeaderAndItsColumnsLineUp)
{
    // Long names and levels of every length, and wins of more than one digit.
    const Played p = headless({"--games", "120", "--players", "8", "--computer",
                               "1:random,2:normal,3:random,4:hard,5:random,6:random,7:easy,8:random",
                               "--seed", "3"});
    EXPECT_EQ(p.status, 0);
    ASSERT_EQ(p.rows.size(), 8u);
    std::vector<std::string> header;
    std::istringstream cells(p.header);
    for (std::string cell; std::getline(cells, cell, '\t');)
        header.push_back(cell.erase(cell.find_last_not_of(' ') + 1));
    EXPECT_EQ(header, (std::vector<std::string>{"wizard", "name", "level", "wins", "share %"}));
    const std::vector<std::size_t> stops = tabstops(p.header);
    for (std::size_t l = 1; l <= 8; l++)
        EXPECT_EQ(tabstops(p.lines[l]), stops) << p.lines[l];
}

TEST(Headless, OneGameNamesItsWinnerAsTheFirstOfManyWould)
{
    for (const char* seed : {"3", "4", "5"}) {
        SCOPED_TRACE(seed);
        const Played many = headless({"--games", "1", "--players", "4", "--computer", "all:easy", "--seed", seed});
        const Played one = headless({"--players", "4", "--computer", "all:easy", "--seed", seed});
        EXPECT_EQ(one.status, 0);
        int winner = 0;
        for (const Row& r : many.rows)
            if (r.wins == 1)
                winner = r.number;
        ASSERT_NE(winner, 0);
        const std::string says = "Wizard " + std::to_string(winner) + ", " + WIZNAMES[winner - 1] + " (easy), wins after ";
        EXPECT_EQ(one.last.rfind(says, 0), 0u) << one.last;
    }
}

TEST(Headless, RecordsTheFirstGameAsItsPlaybackPlaysIt)
{
    // Every level's game recorded and played back: the random walks draw
    // from dice of their own, so the game's dice, which the record holds at
    // every hand-over, are those of the playback, where nobody walks.
    char dir[] = "/tmp/wizlevels-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const char* list : {"all:easy", "all:normal", "all:hard", "all:random", "1:hard,2:random,3:easy"}) {
        SCOPED_TRACE(list);
        const std::string file = std::string(dir) + "/game.rec";
        const Played made = headless({"--players", "3", "--computer", list, "--games", "3", "--seed", "11",
                                      "--record", file});
        EXPECT_EQ(made.status, 0);
        const Played first = headless({"--players", "3", "--computer", list, "--seed", "11"});
        const Played checked = entry({"--check", file});
        EXPECT_EQ(checked.status, 0) << checked.last;
        EXPECT_NE(checked.last.find("every state matches"), std::string::npos) << checked.last;
        // The record is of the first game: won by the one that won it alone.
        const std::string winner = first.last.substr(first.last.find(", ") + 2);
        const std::string name = winner.substr(0, winner.find(" ("));
        EXPECT_NE(checked.last.find("won by " + name + ";"), std::string::npos) << checked.last;
    }
    std::filesystem::remove_all(dir);
}

// The wins of the level in `seat` over seeded games against `others`.
long wins(const char* level, const char* others, int players, int seat, int games)
{
    std::string list;
    for (int w = 0; w < players; w++)
        list += (w ? "," : "") + std::to_string(w + 1) + ":" + (w == seat ? level : others);
    const Played p = headless({"--games", std::to_string(games), "--players", std::to_string(players),
                               "--computer", list, "--seed", "1"});
    EXPECT_EQ(p.status, 0) << list;
    return p.rows.size() > static_cast<std::size_t>(seat) ? p.rows[seat].wins : 0;
}

// A level's share of the games over every seat. Each bound lies at least
// four standard deviations of its games' noise from the share measured, on
// either side, so that no reseeding or change of play that keeps the level's
// strength can cross it; a level playing as another does crosses it.
struct Ordering {
    const char* level;
    const char* against;
    int players, games;          // wizards, and games for each seat
    double least, most;          // the level's share, in percent
};

class Levels : public ::testing::TestWithParam<Ordering> {};

TEST_P(Levels, BeatAndLoseAsTheyShould)
{
    const Ordering& c = GetParam();
    long won = 0;
    for (int seat = 0; seat < c.players; seat++)
        won += wins(c.level, c.against, c.players, seat, c.games);
    const double share = 100.0 * static_cast<double>(won) / (c.games * c.players);
    EXPECT_GE(share, c.least);
    EXPECT_LE(share, c.most);
}

INSTANTIATE_TEST_SUITE_P(Orderings, Levels, ::testing::Values(
    Ordering{"hard", "random", 2, 1000, 80, 100},
    Ordering{"normal", "random", 2, 1000, 80, 100},
    Ordering{"easy", "random", 2, 1000, 75, 100},
    Ordering{"easy", "normal", 2, 1000, 0, 40},
    Ordering{"hard", "easy", 2, 1000, 60, 100},
    Ordering{"hard", "normal", 2, 1000, 52, 100},
    Ordering{"hard", "normal", 4, 500, 45, 100},
    Ordering{"hard", "random", 8, 250, 54, 100},
    // The expert keeps away from walkers where hard closes in: past hard's
    // 70 and 58 % at 4 and 8 wizards by more than four deviations.
    Ordering{"expert", "random", 4, 500, 76, 100},
    Ordering{"expert", "random", 8, 250, 71, 100},
    Ordering{"expert", "normal", 4, 500, 50, 100},
    // Two left, the expert weighs each blow against the answer where hard
    // keeps away: 66 % against hard, whose own play would win half.
    Ordering{"expert", "hard", 2, 1000, 61, 100}),
    // Named by what they pit, so that ctest -R can pick one: hard_random_2.
    [](const ::testing::TestParamInfo<Ordering>& named) {
        const Ordering& c = named.param;
        return std::string(c.level) + "_" + c.against + "_" + std::to_string(c.players);
    });

// A fight's seed drawn from the operating system's entropy, which no level
// can foresee, in place of the one --seed gives.
long unforeseen(SeedKind kind, long read)
{
    static std::random_device entropy;
    return kind == FIGHTSEED ? static_cast<long>(entropy()) : read;
}

// The wins of the wizard in `seat` over seeded games played through the
// game's own loop without a page, the fights' seeds unforeseeable or not. A
// game starts with no seed source of its own, so the first frame sets it.
long blindwins(const char* lvl, const char* others, int players, int seat, int games, bool foreseen)
{
    std::string list;
    for (int w = 0; w < players; w++)
        list += (w ? "," : "") + std::to_string(w + 1) + ":" + (w == seat ? lvl : others);
    static bool unseen;
    unseen = !foreseen;
    long won = 0;
    for (int g = 0; g < games; g++) {
        loadstate();
        useargs({"wizboard", "--players", std::to_string(players), "--computer", list, "--seed",
                 std::to_string(g + 1)});
        pace = 1;
        deftables();
        onshow = [] {
            if (unseen)
                outsideseed = unforeseen;
            if ((leave == 1 || handovers > 100000) && queuedkeys() == 0)
                queuekey(keycode::ESC, 27);
        };
        program();
        while (bioskey(1) != 0)
            bioskey(0);
        won += winnerbloke == seat && gone[seat] == 0;
    }
    onshow = nullptr;
    outsideseed = nullptr;
    return won;
}

// A level that foresaw the fights' rolls, from the dice's state or the seed,
// would lose its edge once they come from where nobody can see: its share
// over every seat, seeded and then with unforeseeable fights, stays within
// four deviations of the two samples' noise.
TEST(Levels, PlayAsWellWhenNoFightCanBeForeseen)
{
    ASSERT_TRUE(openblind()) << graphfault;
    struct Table {
        const char* level;
        const char* against;
        int players, games;
    };
    const Table tables[] = {{"expert", "random", 4, 250}, {"expert", "normal", 2, 500},
                            {"hard", "normal", 4, 250}};
    for (const Table& t : tables) {
        double share[2];
        for (int foreseen = 0; foreseen < 2; foreseen++) {
            long won = 0;
            for (int seat = 0; seat < t.players; seat++)
                won += blindwins(t.level, t.against, t.players, seat, t.games, foreseen == 1);
            share[foreseen] = static_cast<double>(won) / (t.games * t.players);
        }
        const double n = t.games * t.players, p = (share[0] + share[1]) / 2;
        EXPECT_LE(std::abs(share[0] - share[1]), 4 * std::sqrt(2 * p * (1 - p) / n))
            << t.level << " against " << t.against << " at " << t.players << ": " << share[1] << " seeded, "
            << share[0] << " unforeseen";
    }
    closeheadless();
}

TEST(RandomLevel, TheRandomWalkerStartsNineTurnsInTenWithAWalkAndEndsSomeWithTab)
{
    // Tab one turn in ten, else S; then one key in about nine is Tab, which
    // ends about half the walks before their steps are done or a fight.
    ASSERT_TRUE(openblind()) << graphfault;
    int turns = 0, walks = 0, tabbed = 0;
    for (unsigned seed = 1; turns < 3000; seed++) {
        const std::string dice = std::to_string(seed);
        ASSERT_EQ(parse({"--players", "4", "--computer", "all:random", "--seed", dice.c_str()}), Asked::PLAY);
        useoptions();
        pace = 1;
        deftables();
        countframes(200000);
        int seen = 0, steps = 0, x = 0, y = 0, fought = 0;
        bool walked = false, tab = false;
        each = [&] {
            if (moving == 1 && cmode == 2) {
                // Tab ends the walk where the wizard stands, its steps not done.
                tab = tab || (walked && done == moves && steps < moves && wizx[turn] == x && wizy[turn] == y);
                walked = true;
                steps = done;
                x = wizx[turn];
                y = wizy[turn];
            }
            if (handovers != seen) {
                turns += seen != 0;
                walks += seen != 0 && walked;
                tabbed += seen != 0 && tab && fights == fought; // a fight sends it back too
                seen = handovers;
                fought = fights;
                walked = tab = false;
                steps = 0;
            }
            if (leave == 1 && queuedkeys() == 0)
                queuekey(keycode::ESC, 27);
        };
        program();
        ASSERT_FALSE(ranaway) << "seed " << seed;
    }
    const double share = double(walks) / turns;
    EXPECT_GT(share, 0.87);
    EXPECT_LT(share, 0.93);
    const double ended = double(tabbed) / walks;
    EXPECT_GT(ended, 0.3) << "walks ended by Tab";
    EXPECT_LT(ended, 0.8) << "walks ended by Tab";
    each = nullptr;
    closeheadless();
}

} // namespace
