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

enum Option { PLAYERS = 1, COMPUTER, SEED, SCALE, HOST, REMOTE, JOIN, HELP, VERSION };

const option LONGOPTIONS[] = {
    {"players", required_argument, nullptr, PLAYERS},
    {"computer", required_argument, nullptr, COMPUTER},
    {"seed", required_argument, nullptr, SEED},
    {"scale", required_argument, nullptr, SCALE},
    {"host", required_argument, nullptr, HOST},
    {"remote", required_argument, nullptr, REMOTE},
    {"join", required_argument, nullptr, JOIN},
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
    "                   separated by commas (wizard 1 moves first), or all\n"
    "  --seed N         seed the dice with N, 0 to 4294967295, instead of the\n"
    "                   clock: the same seed and the same keys replay a game\n"
    "  --scale K        a window K times 640 by 480, K from 1 to 4\n"
    "  --host PORT      host a game on UDP port PORT, 1 to 65535, or on ADDR:PORT\n"
    "                   for one address only; the other machines join it\n"
    "  --remote LIST    with --host: the wizards played from other machines,\n"
    "                   numbers as for --computer; each joiner takes the next\n"
    "  --join HOST:PORT join the game hosted there, which gives every setting\n"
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

// A list of wizards, as --computer and --remote take it, into a set of
// flags. It is read once every option has been, since --players may come
// after it.
Asked holdwizards(const char* name, const char* list, int* set)
{
    std::fill(set, set + MAXWIZ, 0);
    if (!list)
        return Asked::PLAY;
    if (std::strcmp(list, "all") == 0) {
        std::fill(set, set + wantplayers, 1);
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
            return refuse("--%s: '%s' is not a wizard's number: give numbers separated by "
                          "commas, or all", name, one);
        if (fault == OUTSIDE)
            return refuse("--%s: there is no wizard %.*s in a game of %d wizards", name, len, item,
                          wantplayers);
        if (set[w - 1] == 1)
            return refuse("--%s: wizard %lld is named twice", name, w);
        set[w - 1] = 1;
        item += len;
        if (*item == '\0')
            return Asked::PLAY;
    }
}

// [ADDR:]PORT into the address and port; the address may be left out only
// where empty is true.
Asked holdaddress(const char* name, const char* text, bool empty, char* address, std::size_t room,
                  int& port)
{
    const char* colon = std::strrchr(text, ':');
    const char* digits = colon ? colon + 1 : text;
    const std::size_t len = colon ? static_cast<std::size_t>(colon - text) : 0;
    if ((!colon && !empty) || (colon && len == 0))
        return refuse("--%s: '%s' names no machine: give %s", name, text, empty ? "PORT or ADDR:PORT" : "HOST:PORT");
    if (len >= room)
        return refuse("--%s: the machine's name in '%s' is too long", name, text);
    long long value = 0;
    if (number(digits, 1, 65535, value) != NONE)
        return refuse("--%s: '%s' is no port: it takes 1 to 65535", name, digits);
    std::snprintf(address, room, "%.*s", static_cast<int>(len), text);
    port = static_cast<int>(value);
    return Asked::PLAY;
}

// The network options beside the others: a joiner takes every setting from
// its host, and a host plays at least one wizard itself.
Asked holdnetwork(const bool* given, const char* remotelist)
{
    int remote[MAXWIZ];
    if (const Asked a = holdwizards("remote", remotelist, remote); a != Asked::PLAY)
        return a;
    remotes = 0;
    for (int w = 0; w < MAXWIZ; w++)
        remotes |= static_cast<unsigned>(remote[w]) << w;
    if (given[JOIN]) {
        for (const Option o : {HOST, PLAYERS, COMPUTER, SEED, REMOTE})
            if (given[o])
                return refuse("--join takes every setting from the host: --%s is refused beside it",
                              LONGOPTIONS[o - 1].name);
        return Asked::PLAY;
    }
    if (given[REMOTE] && !given[HOST])
        return refuse("--remote is for a host: give --host PORT too");
    if (given[HOST] && !given[REMOTE])
        return refuse("--host wants --remote LIST: the wizards played from other machines");
    if (!given[HOST])
        return Asked::PLAY;
    if (std::strcmp(remotelist, "all") == 0 || remotes == (1u << wantplayers) - 1)
        return refuse("--remote: the host plays at least one wizard, by a person or the computer");
    for (int w = 0; w < wantplayers; w++)
        if (remote[w] == 1 && computer[w] == 1)
            return refuse("--remote: wizard %d is the computer's already", w + 1);
    return Asked::PLAY;
}

} // namespace

const char* usage() { return USAGE; }

Asked parseoptions(int argc, char** argv)
{
    optionfault[0] = '\0';
    const char* list = nullptr;
    const char* remotelist = nullptr;
    bool given[VERSION + 1] = {};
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
        if (c >= PLAYERS && c <= VERSION)
            given[c] = true;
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
        case HOST:
            asked = holdaddress("host", optarg, true, hostaddress, sizeof hostaddress, hostport);
            break;
        case REMOTE: remotelist = optarg; break;
        case JOIN:
            asked = holdaddress("join", optarg, false, joinaddress, sizeof joinaddress, joinport);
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
    if (const Asked a = holdwizards("computer", list, computer); a != Asked::PLAY)
        return a;
    return holdnetwork(given, remotelist);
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
