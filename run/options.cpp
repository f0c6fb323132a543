// The command line: how many wizards, which of them the computer plays, the
// dice's seed and the window's size. Without options the game is the one it
// always was.

#include "run/run.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long long MAXSEED = 4294967295LL; // the generator takes an unsigned int

constexpr long long MAXGAMES = 100000000LL; // far more than anyone waits for

enum Option { PLAYERS = 1, COMPUTER, SEED, SCALE, PACING, HEADLESS, GAMES, HELP, VERSION };

const option LONGOPTIONS[] = {
    {"players", required_argument, nullptr, PLAYERS},
    {"computer", required_argument, nullptr, COMPUTER},
    {"seed", required_argument, nullptr, SEED},
    {"scale", required_argument, nullptr, SCALE},
    {"pace", required_argument, nullptr, PACING},
    {"headless", no_argument, nullptr, HEADLESS},
    {"games", required_argument, nullptr, GAMES},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

constexpr const char* USAGE =
    "Usage: wizboard [OPTION]...\n"
    "Wizards on a board take turns to walk and fight; the last one standing wins.\n"
    "\n"
    "  --players N      N wizards, 2 to 8 (8 without this option)\n"
    "  --computer LIST  the wizards the computer plays: numbers from 1 to N\n"
    "                   separated by commas (wizard 1 moves first), or all;\n"
    "                   each may end in :LEVEL, one of easy, normal, hard or\n"
    "                   random (a random walker), normal without one\n"
    "  --seed N         seed the dice with N, 0 to 4294967295, instead of the\n"
    "                   clock: the same seed and the same keys replay a game\n"
    "  --scale K        a window K times 640 by 480, K from 1 to 4\n"
    "  --pace K         K frames between two of the computer's keys, 1 to 60\n"
    "                   (12 without this option, four keys a second)\n"
    "  --headless       no window, no sound, no waiting: the computer plays\n"
    "                   every wizard as fast as it can and the winner is shown\n"
    "  --games N        with --headless: N games, each next one seeded with one\n"
    "                   more than the last, then each wizard's wins\n"
    "  --help           show this and exit\n"
    "  --version        show the version and exit\n";

[[gnu::format(printf, 1, 2)]] Asked refuse(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(optionfault, sizeof optionfault, format, args);
    va_end(args);
    return Asked::REFUSED;
}

enum Fault { NONE, NOTNUMBER, OUTSIDE };

// Whether text is a whole number from lo to hi; value holds it when it is.
Fault number(const char* text, long long lo, long long hi, long long& value)
{
    const char* digits = text[0] == '-' ? text + 1 : text;
    if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits))
        return NOTNUMBER;
    errno = 0;
    value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < lo || value > hi)
        return OUTSIDE;
    return NONE;
}

Asked numberoption(const char* name, const char* text, long long lo, long long hi, long long& value)
{
    switch (number(text, lo, hi, value)) {
    case NOTNUMBER: return refuse("--%s: '%s' is not a whole number", name, text);
    case OUTSIDE: return refuse("--%s: %s is out of range: it takes %lld to %lld", name, text, lo, hi);
    case NONE: break;
    }
    return Asked::PLAY;
}

// How many of the options a word such as --s may be short for.
int shortened(const char* word)
{
    if (std::strncmp(word, "--", 2) != 0)
        return 0;
    const std::size_t len = std::strcspn(word + 2, "=");
    int n = 0;
    for (const option* o = LONGOPTIONS; o->name; o++)
        n += std::strncmp(o->name, word + 2, len) == 0;
    return n;
}

// An entry's level after its ':', into level; false for a name of none.
bool levelnamed(const char* name, int& into)
{
    for (int l = 0; l < LEVELS; l++)
        if (std::strcmp(name, LEVELNAMES[l]) == 0) {
            into = l;
            return true;
        }
    return false;
}

// One entry of the --computer list, "N" or "N:LEVEL", or "all" and "all:LEVEL".
Asked holdentry(const char* entry, bool whole)
{
    char one[24];
    const int len = static_cast<int>(std::strcspn(entry, ":"));
    std::snprintf(one, sizeof one, "%.*s", len, entry);
    int chosen = NORMAL;
    if (entry[len] == ':' && !levelnamed(entry + len + 1, chosen))
        return refuse("--computer: '%s' is not a level: give easy, normal, hard or random",
                      entry + len + 1);
    if (whole && std::strcmp(one, "all") == 0) {
        std::fill(computer, computer + wantplayers, 1);
        std::fill(level, level + wantplayers, chosen);
        return Asked::PLAY;
    }
    long long w = 0;
    // A number too long for the room is no wizard's either.
    const Fault fault = len < static_cast<int>(sizeof one) ? number(one, 1, wantplayers, w) : OUTSIDE;
    if (fault == NOTNUMBER)
        return refuse("--computer: '%s' is not a wizard's number: give numbers separated by "
                      "commas, or all", one);
    if (fault == OUTSIDE)
        return refuse("--computer: there is no wizard %.*s in a game of %d wizards", len, entry,
                      wantplayers);
    if (computer[w - 1] == 1)
        return refuse("--computer: wizard %lld is named twice", w);
    computer[w - 1] = 1;
    level[w - 1] = chosen;
    return Asked::PLAY;
}

// The --computer list into play's set. It is read once every option has been,
// since --players may come after it.
Asked holdcomputer(const char* list)
{
    std::fill(computer, computer + MAXWIZ, 0);
    std::fill(level, level + MAXWIZ, NORMAL);
    if (!list)
        return Asked::PLAY;
    const bool whole = std::strchr(list, ',') == nullptr;
    for (const char* item = list;; item++) {
        const std::size_t len = std::strcspn(item, ",");
        char entry[64];
        // An entry too long for the room is refused by its first part.
        std::snprintf(entry, sizeof entry, "%.*s", static_cast<int>(len), item);
        const Asked asked = holdentry(entry, whole);
        if (asked != Asked::PLAY)
            return asked;
        item += len;
        if (*item == '\0')
            return Asked::PLAY;
    }
}

// What the options ask of each other, once all are read.
Asked together()
{
    if (nowindow == 0) {
        if (games != 0)
            return refuse("--games: only with --headless, which plays games without a window");
        return Asked::PLAY;
    }
    for (int w = 0; w < wantplayers; w++)
        if (computer[w] == 0)
            return refuse("--headless: wizard %d is a person's, and nobody can play without a "
                          "window: give --computer all", w + 1);
    return Asked::PLAY;
}

} // namespace

const char* usage() { return USAGE; }

Asked parseoptions(int argc, char** argv)
{
    optionfault[0] = '\0';
    const char* list = nullptr;
    // The parser keeps its place between calls; 0 starts it afresh. Its own
    // messages are left out for the one line of ours.
    optind = 0;
    opterr = 0;
    while (true) {
        const int c = getopt_long(argc, argv, ":", LONGOPTIONS, nullptr);
        if (c == -1)
            break;
        long long value = 0;
        Asked asked = Asked::PLAY;
        switch (c) {
        case PLAYERS:
            asked = numberoption("players", optarg, MINWIZ, MAXWIZ, value);
            wantplayers = static_cast<int>(value);
            break;
        case COMPUTER: list = optarg; break;
        case SEED:
            asked = numberoption("seed", optarg, 0, MAXSEED, value);
            seeded = 1;
            seed = static_cast<unsigned>(value);
            break;
        case SCALE:
            asked = numberoption("scale", optarg, 1, MAXSCALE, value);
            winscale = static_cast<int>(value);
            break;
        case PACING:
            asked = numberoption("pace", optarg, 1, MAXPACE, value);
            pace = static_cast<int>(value);
            break;
        case HEADLESS: nowindow = 1; break;
        case GAMES:
            asked = numberoption("games", optarg, 1, MAXGAMES, value);
            games = static_cast<int>(value);
            break;
        case HELP: return Asked::HELP;
        case VERSION: return Asked::VERSION;
        case ':': return refuse("%s wants a value", argv[optind - 1]);
        default:
            // The parser names what it refused in optopt: one of ours given a
            // value, a short option, or, as 0, an unknown long one.
            if (optopt >= PLAYERS && optopt <= VERSION)
                return refuse("--%s takes no value", LONGOPTIONS[optopt - 1].name);
            if (optopt != 0)
                return refuse("unknown option '-%c'", optopt);
            if (shortened(argv[optind - 1]) > 1)
                return refuse("'%s' is short for more than one option", argv[optind - 1]);
            return refuse("unknown option '%s'", argv[optind - 1]);
        }
        if (asked != Asked::PLAY)
            return asked;
    }
    if (optind < argc)
        return refuse("'%s' is not an option: options begin with --", argv[optind]);
    const Asked asked = holdcomputer(list);
    return asked == Asked::PLAY ? together() : asked;
}

void useoptions()
{
    setscale(winscale);
    if (seeded == 1) {
        reseeds = 0;
        clockseconds = seededclock;
    }
}

long seededclock() { return static_cast<long>(seed + reseeds++); }
