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

enum Option { PLAYERS = 1, COMPUTER, SEED, SCALE, HINTS, HELP, VERSION };

const option LONGOPTIONS[] = {
    {"players", required_argument, nullptr, PLAYERS},
    {"computer", required_argument, nullptr, COMPUTER},
    {"seed", required_argument, nullptr, SEED},
    {"scale", required_argument, nullptr, SCALE},
    {"hints", no_argument, nullptr, HINTS},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

constexpr const char* USAGE =
    "Usage: wizboard [OPTION]...\n"
    "Wizards on a board take turns to walk and fight; the last one standing wins.\n"
    "New to the game? Start it with --hints.\n"
    "\n"
    "  --players N      N wizards, 2 to 8 (8 without this option)\n"
    "  --computer LIST  the wizards the computer plays: numbers from 1 to N\n"
    "                   separated by commas (wizard 1 moves first), or all\n"
    "  --seed N         seed the dice with N, 0 to 4294967295, instead of the\n"
    "                   clock: the same seed and the same keys replay a game\n"
    "  --scale K        a window K times 640 by 480, K from 1 to 4, or max: the\n"
    "                   largest that fits the screen\n"
    "  --hints          for a new player: H shows the keys and the rules, and the\n"
    "                   game says what each fight did\n"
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

// The --computer list into play's set. It is read once every option has been,
// since --players may come after it.
Asked holdcomputer(const char* list)
{
    std::fill(computer, computer + MAXWIZ, 0);
    if (!list)
        return Asked::PLAY;
    if (std::strcmp(list, "all") == 0) {
        std::fill(computer, computer + wantplayers, 1);
        return Asked::PLAY;
    }
    for (const char* item = list;; item++) {
        const int len = static_cast<int>(std::strcspn(item, ","));
        char one[24];
        std::snprintf(one, sizeof one, "%.*s", len, item);
        long long w = 0;
        // A number too long for the room is no wizard's either.
        const Fault fault = len < static_cast<int>(sizeof one) ? number(one, 1, wantplayers, w) : OUTSIDE;
        if (fault == NOTNUMBER)
            return refuse("--computer: '%s' is not a wizard's number: give numbers separated by "
                          "commas, or all", one);
        if (fault == OUTSIDE)
            return refuse("--computer: there is no wizard %.*s in a game of %d wizards", len, item,
                          wantplayers);
        if (computer[w - 1] == 1)
            return refuse("--computer: wizard %lld is named twice", w);
        computer[w - 1] = 1;
        item += len;
        if (*item == '\0')
            return Asked::PLAY;
    }
}

} // namespace

// The options, then every key from the game's one table of them, then where
// the rest is told.
const char* usage()
{
    static char text[4096];
    if (text[0] != '\0')
        return text;
    std::size_t at = 0;
    const auto add = [&](const char* line, const char* keys = "", const char* action = "") {
        if (at < sizeof text)
            at += std::snprintf(text + at, sizeof text - at, line, keys, action);
    };
    add("%s", USAGE);
    for (const int hinted : {0, 1}) {
        add(hinted == 0 ? "\nKeys:\n" : "\nKeys with --hints:\n");
        for (const KeyUse& k : KEYUSES)
            if (k.hinted == hinted)
                add("  %-16s %s\n", k.keys, k.action);
    }
    add("\nThe rules, the keys and the options in full: man wizboard\n");
    return text;
}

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
            if (std::strcmp(optarg, "max") == 0) {
                winscale = FITSCALE;
                break;
            }
            asked = numberoption("scale", optarg, 1, MAXSCALE, value);
            winscale = static_cast<int>(value);
            break;
        case HINTS: hints = 1; break;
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
    return holdcomputer(list);
}

void useoptions()
{
    setscale(winscale);
    usehints();
    if (seeded == 1) {
        reseeds = 0;
        clockseconds = seededclock;
    }
}

long seededclock() { return static_cast<long>(seed + reseeds++); }
