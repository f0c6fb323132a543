// The command line: how many wizards, which of them the computer plays, the
// dice's seed, the window's size and the record kept of the game. Without
// options the game is the one it always was.

#include "run/run.h"

#include <getopt.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr long long MAXSEED = 4294967295LL; // the generator takes an unsigned int
constexpr long long MAXGAMES = 100000000LL; // far more than anyone waits for

// The options. One with a short form has its letter as its code; the others
// count from 256, past every byte, so that a byte the parser refuses as a
// short option is never taken for one of these.
enum Option {
    PLAYERS = 256, COMPUTER, SEED, SCALE, PACING, HEADLESS, GAMES, HINTS, KEYS, RECORD, REPLAY, RESUME,
    CHECK, TURN, CONTINUE, HOST, REMOTE, JOIN, NOROUTER, TURNSECONDS, WATCHGAME, STRANGERS, HELP = 'h',
    VERSION = 'V'
};
constexpr int LONGONLY = STRANGERS - PLAYERS + 1; // the options without a short form

const option LONGOPTIONS[] = {
    {"players", required_argument, nullptr, PLAYERS},
    {"computer", required_argument, nullptr, COMPUTER},
    {"seed", required_argument, nullptr, SEED},
    {"scale", required_argument, nullptr, SCALE},
    {"pace", required_argument, nullptr, PACING},
    {"headless", no_argument, nullptr, HEADLESS},
    {"games", required_argument, nullptr, GAMES},
    {"hints", no_argument, nullptr, HINTS},
    {"keys", required_argument, nullptr, KEYS},
    {"record", required_argument, nullptr, RECORD},
    {"replay", required_argument, nullptr, REPLAY},
    {"resume", required_argument, nullptr, RESUME},
    {"check", required_argument, nullptr, CHECK},
    {"turn", required_argument, nullptr, TURN},
    {"continue", no_argument, nullptr, CONTINUE},
    {"host", required_argument, nullptr, HOST},
    {"remote", required_argument, nullptr, REMOTE},
    {"join", required_argument, nullptr, JOIN},
    {"no-router", no_argument, nullptr, NOROUTER},
    {"turn-seconds", required_argument, nullptr, TURNSECONDS},
    {"watch", no_argument, nullptr, WATCHGAME},
    {"let-strangers-in", no_argument, nullptr, STRANGERS},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

constexpr int OPTIONS = sizeof LONGOPTIONS / sizeof LONGOPTIONS[0] - 1;

// What each option asks of a record.
constexpr struct {
    Option option;
    Keep keep;
} KEEPS[] = {{RECORD, Keep::RECORD}, {REPLAY, Keep::REPLAY}, {RESUME, Keep::RESUME}, {CHECK, Keep::CHECK},
             {CONTINUE, Keep::RESUME}};

// The options a record played back brings itself.
constexpr Option FROMRECORD[] = {PLAYERS, COMPUTER, SEED};

constexpr const char* USAGE =
    "Usage: wizboard [OPTION]...\n"
    "Wizards on a board take turns to walk and fight; the last one standing wins.\n"
    "New to the game? Start it with --hints.\n"
    "\n"
    "  --players N      N wizards, 2 to 8 (8 without this option)\n"
    "  --computer LIST  the wizards the computer plays: numbers from 1 to N\n"
    "                   separated by commas (wizard 1 moves first), or all;\n"
    "                   each may end in :LEVEL, one of easy, normal, hard,\n"
    "                   expert or random (a random walker), normal without one\n"
    "  --seed N         seed the dice with N, 0 to 4294967295, instead of the\n"
    "                   clock: the same seed and the same keys replay a game\n"
    "  --scale K        a window K times 640 by 480, K from 1 to 4, or max: the\n"
    "                   largest that fits the screen\n"
    "  --hints          for a new player: H shows the keys and the rules, and the\n"
    "                   game says what each fight did\n"
    "  --keys position  the letter keys by their place on the keyboard, where\n"
    "                   they sit on a US one, whatever the layout; --keys\n"
    "                   letters (without this option): by the letter they print\n"
    "  --pace K         K frames between two of the computer's keys, 1 to 60\n"
    "                   (12 without this option, four keys a second)\n"
    "  --headless       no window, no sound, no waiting: the computer plays\n"
    "                   every wizard as fast as it can and the winner is shown\n"
    "  --games N        with --headless: N games, each next one seeded with one\n"
    "                   more than the last, then each wizard's wins\n"
    "  --record FILE    write the game to FILE as it is played, after every turn\n"
    "  --replay FILE    play the game in FILE back in the window; Escape ends\n"
    "  --resume FILE    go on with the game in FILE from where it stopped,\n"
    "                   still writing it to FILE\n"
    "  --turn N         with --replay: start paused at turn N; with --resume and\n"
    "                   --record NEW: go on from turn N of FILE, written to NEW,\n"
    "                   FILE left as it is\n"
    "  --continue       go on with the last unfinished game kept without --record\n"
    "                   (a window's games are kept in $XDG_STATE_HOME/wizboard,\n"
    "                   or ~/.local/state/wizboard, the last 20)\n"
    "  --check FILE     without a window, play FILE back and say whether this\n"
    "                   build reaches every state it holds\n"
    "                   (--replay, --resume and --check take the players, the\n"
    "                   computer wizards and the seed from FILE)\n"
    "  --host PORT      host a game on UDP port PORT, 1 to 65535, or on ADDR:PORT\n"
    "                   for one address only; the other machines join it\n"
    "  --remote LIST    with --host: the wizards played from other machines,\n"
    "                   numbers as for --computer; each joiner takes the next\n"
    "  --no-router      with --host: ask no router to open the port; forward it\n"
    "                   by hand\n"
    "  --turn-seconds N with --host: a player's turn not ended within N seconds,\n"
    "                   10 to 3600, passes as Tab would, on every machine\n"
    "  --let-strangers-in\n"
    "                   with --host: a wizard whose player left may be taken by\n"
    "                   any machine that joins; without it, only by its player\n"
    "  --join HOST:PORT join the game hosted there, which gives every setting\n"
    "  --watch          with --join: watch the game, playing no wizard\n"
    "  -h, --help       show this and exit\n"
    "  -V, --version    show the version and exit\n";

// The short options, from the table's letter codes, after the ':' that has
// the parser tell a missing value from an unknown option.
const char* shortoptions()
{
    static char letters[2 * OPTIONS + 2];
    char* at = letters;
    *at++ = ':';
    for (const option* o = LONGOPTIONS; o->name; o++) {
        if (o->val >= 256)
            continue;
        *at++ = static_cast<char>(o->val);
        if (o->has_arg == required_argument)
            *at++ = ':';
    }
    *at = '\0';
    return letters;
}

// The long name of an option's code, or null for a code of none.
const char* named(int code)
{
    for (const option* o = LONGOPTIONS; o->name; o++)
        if (o->val == code)
            return o->name;
    return nullptr;
}

// A word of the command line as a refusal echoes it: control bytes and bytes
// that are no part of a well-formed UTF-8 character shown as \xHH, so that
// nothing reaches the terminal that it would act on, and a long word cut
// short with "...", so that the reason after it still fits.
struct Echo {
    static constexpr std::size_t ROOM = 64; // characters of the word shown
    char text[ROOM + 8];
};

Echo echo(std::string_view word)
{
    Echo e{};
    escaped(word, Echo::ROOM, utf8printed).copy(e.text, sizeof e.text - 1);
    return e;
}

// Every refusal is one line made here; any word of the command line in it
// goes through echo().
[[gnu::format(printf, 1, 2)]] Asked refuse(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vreason(optionfault, sizeof optionfault, format, args);
    va_end(args);
    return Asked::REFUSED;
}

Asked numberoption(int code, const char* text, long long lo, long long hi, long long& value)
{
    switch (wholenumber(text, lo, hi, value)) {
    case Misread::NONE: return Asked::PLAY;
    case Misread::NOTNUMBER: return refuse("--%s: '%s' is not a whole number", named(code), echo(text).text);
    default:
        return refuse("--%s: %s is out of range: it takes %lld to %lld", named(code), echo(text).text,
                      lo, hi);
    }
}

// The options a settings file may give a default for, and the words of a
// switch there.
constexpr Option SETTABLE[] = {SCALE, HINTS, KEYS, PACING};
constexpr const char* KEYWAYS[] = {"letters", "position"}; // --keys, by keyplaces

// One of the settable options given its value, from the command line or the
// settings file; HINTS takes one only from the file.
Asked setoption(int code, const char* text)
{
    long long value = 0;
    Asked asked = Asked::PLAY;
    switch (code) {
    case SCALE:
        if (std::strcmp(text, "max") == 0) {
            winscale = FITSCALE;
            break;
        }
        asked = numberoption(code, text, 1, MAXSCALE, value);
        winscale = static_cast<int>(value);
        break;
    case PACING:
        asked = numberoption(code, text, 1, MAXPACE, value);
        pace = static_cast<int>(value);
        break;
    case KEYS:
        for (int k = 0; k < 2; k++)
            if (std::strcmp(text, KEYWAYS[k]) == 0) {
                keyplaces = k;
                return Asked::PLAY;
            }
        return refuse("--keys: '%s' is neither letters nor position", echo(text).text);
    case HINTS:
        if (std::strcmp(text, "yes") != 0 && std::strcmp(text, "no") != 0)
            return refuse("hints: '%s' is neither yes nor no", echo(text).text);
        hints = text[0] == 'y' ? 1 : 0;
        break;
    default: break;
    }
    return asked;
}

// The option that asks a record for keep.
const char* keepname(Keep keep)
{
    for (const auto& k : KEEPS)
        if (k.keep == keep)
            return named(k.option);
    return "";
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
// flags: numbers, or all as the whole list. With levels, an entry may end in
// ":LEVEL", which goes there (normal without one). It is read once every
// option has been, since --players may come after it.
Asked holdwizards(const char* name, const char* list, int* set, int* levels = nullptr)
{
    std::fill(set, set + MAXWIZ, 0);
    if (levels)
        std::fill(levels, levels + MAXWIZ, NORMAL);
    if (!list)
        return Asked::PLAY;
    const bool whole = std::strchr(list, ',') == nullptr;
    for (std::string_view rest = list;;) {
        const std::string_view item = rest.substr(0, rest.find(','));
        Listed got;
        const Misread fault = listwizard(item, wantplayers, set, levels, got);
        if (fault == Misread::NOTLEVEL)
            return refuse("--%s: '%s' is not a level: give %s", name, echo(got.levelname).text, levelchoice());
        if (whole && got.number == "all") {
            std::fill(set, set + wantplayers, 1);
            if (levels)
                std::fill(levels, levels + wantplayers, got.level);
            return Asked::PLAY;
        }
        if (fault == Misread::NOTNUMBER)
            return refuse("--%s: '%s' is not a wizard's number: give numbers separated by "
                          "commas, or all", name, echo(got.number).text);
        if (fault == Misread::OUTSIDE)
            return refuse("--%s: there is no wizard %s in a game of %d wizards", name,
                          echo(got.number).text, wantplayers);
        if (fault == Misread::TWICE)
            return refuse("--%s: wizard %lld is named twice", name, got.wizard);
        if (item.size() == rest.size())
            return Asked::PLAY;
        rest.remove_prefix(item.size() + 1);
    }
}

// What the options ask of each other, once all are read.
Asked together()
{
    if (nowindow == 1 && keeping != Keep::NONE && keeping != Keep::RECORD)
        return refuse("--headless plays new games: --%s cannot be given with it", keepname(keeping));
    if (nowindow == 1 && (hostport != 0 || joinport != 0))
        return refuse("--headless plays on this machine alone: --%s cannot be given with it",
                      hostport != 0 ? "host" : "join");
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

// [ADDR:]PORT into the address and port; the address may be left out only
// where empty is true.
Asked holdaddress(const char* name, const char* text, bool empty, char* address, std::size_t room,
                  int& port)
{
    const char* colon = std::strrchr(text, ':');
    const char* digits = colon ? colon + 1 : text;
    const std::size_t len = colon ? static_cast<std::size_t>(colon - text) : 0;
    long long value = 0;
    // A machine's name alone lacks the port; a number alone, the machine.
    if (!colon && !empty && wholenumber(text, 0, MAXSEED, value) == Misread::NOTNUMBER)
        return refuse("--%s: '%s' gives no port: give HOST:PORT", name, echo(text).text);
    if ((!colon && !empty) || (colon && len == 0))
        return refuse("--%s: '%s' names no machine: give %s", name, echo(text).text,
                      empty ? "PORT or ADDR:PORT" : "HOST:PORT");
    if (len >= room)
        return refuse("--%s: the machine's name in '%s' is too long", name, echo(text).text);
    if (wholenumber(digits, 1, 65535, value) != Misread::NONE)
        return refuse("--%s: '%s' is no port: it takes 1 to 65535", name, echo(digits).text);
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
    const auto was = [given](Option o) { return given[o - PLAYERS]; };
    // A host may go on with its record of a game; the joiners then get its
    // moves so far from the host.
    const bool alone = keeping == Keep::REPLAY || keeping == Keep::CHECK || (keeping == Keep::RESUME && was(JOIN));
    if (was(NOROUTER) && !was(HOST))
        return refuse("--no-router is for a host: give --host PORT too");
    if (was(TURNSECONDS) && !was(HOST))
        return refuse("--turn-seconds is for a host: give --host PORT too");
    if (was(WATCHGAME) && !was(JOIN))
        return refuse("--watch is for a joiner: give --join HOST:PORT too");
    watching = was(WATCHGAME) ? 1 : 0;
    if (was(STRANGERS) && !was(HOST))
        return refuse("--let-strangers-in is for a host: give --host PORT too");
    if ((was(JOIN) || was(HOST)) && alone)
        return refuse("--%s plays a record on this machine alone: it cannot be given with --%s",
                      keepname(keeping), was(JOIN) ? "join" : "host");
    if (was(JOIN)) {
        for (const Option o : {HOST, PLAYERS, COMPUTER, SEED, REMOTE})
            if (was(o))
                return refuse("--join takes every setting from the host: --%s is refused beside it",
                              named(o));
        return Asked::PLAY;
    }
    if (was(REMOTE) && !was(HOST))
        return refuse("--remote is for a host: give --host PORT too");
    if (was(HOST) && !was(REMOTE))
        return refuse("--host wants --remote LIST: the wizards played from other machines");
    if (!was(HOST))
        return Asked::PLAY;
    if (std::strcmp(remotelist, "all") == 0)
        return refuse("--remote: the host plays at least one wizard, by a person or the computer");
    // A resumed record's wizards are known only once it is read.
    return keeping == Keep::RESUME ? Asked::PLAY : checkremotes();
}

} // namespace

// The options, then every key from the game's one table of them, then where
// the rest is told.
const char* usage()
{
    static char text[8192];
    if (text[0] != '\0')
        return text;
    std::size_t at = 0;
    const auto add = [&](const char* line, const char* keys = "", const char* action = "") {
        if (at < sizeof text)
            at += std::snprintf(text + at, sizeof text - at, line, keys, action);
    };
    add("%s", USAGE);
    // With --keys position, the letters as this keyboard prints them at
    // their places, where the X server tells.
    placekeys(keyplaces);
    for (const int scope : {PLAYEDONLY, HINTED, REPLAYED}) {
        if (scope == PLAYEDONLY && keyplaces == 1)
            add("\nKeys, by their place (as this keyboard prints them):\n");
        else
            add("\n%s\n", KEYHEADINGS[scope]);
        for (const KeyUse& k : KEYUSES)
            if (KEYHEADINGS[k.scope] == KEYHEADINGS[scope])
                add("  %-16s %s\n", shownkeys(k.keys), k.action);
    }
    add("\nSettings: the defaults of --scale, --hints (yes or no), --keys and --pace,\n"
        "one 'option = value' a line, such as 'scale = max', from\n"
        "$XDG_CONFIG_HOME/wizboard/wizboard.conf, else ~/.config/wizboard/wizboard.conf\n");
    if (const char* path = settingspath(); path[0] != '\0')
        add("(here %s); the command line overrides them.\n", path);
    add("\nThe rules, the keys and the options in full: man wizboard\n"
        "(until it is installed, in the source folder: man -l build/man/wizboard.6)\n");
    return text;
}

Asked setting(std::string_view name, const char* value)
{
    for (const Option o : SETTABLE)
        if (name == named(o))
            return setoption(o, value);
    return refuse("'%s' is no setting: the file sets scale, hints, keys and pace",
                  echo(name).text);
}

Asked checkremotes()
{
    int top = MAXWIZ;
    while (top > 0 && ((remotes >> (top - 1)) & 1) == 0)
        top--;
    if (top > wantplayers)
        return refuse("--remote: there is no wizard %d in a game of %d wizards", top, wantplayers);
    if (remotes == (1u << wantplayers) - 1)
        return refuse("--remote: the host plays at least one wizard, by a person or the computer");
    for (int w = 0; w < wantplayers; w++)
        if (((remotes >> w) & 1) == 1 && computer[w] == 1)
            return refuse("--remote: wizard %d is the computer's already", w + 1);
    return Asked::PLAY;
}

Asked parseoptions(int argc, char** argv)
{
    optionfault[0] = '\0';
    const char* list = nullptr;
    const char* remotelist = nullptr;
    bool given[LONGONLY] = {};
    // The parser keeps its place between calls; 0 starts it afresh. Its own
    // messages are left out for the one line of ours.
    optind = 0;
    opterr = 0;
    while (true) {
        const int c = getopt_long(argc, argv, shortoptions(), LONGOPTIONS, nullptr);
        if (c == -1)
            break;
        long long value = 0;
        Asked asked = Asked::PLAY;
        if (c >= PLAYERS && c < PLAYERS + LONGONLY)
            given[c - PLAYERS] = true;
        switch (c) {
        case PLAYERS:
            asked = numberoption(c, optarg, MINWIZ, MAXWIZ, value);
            wantplayers = static_cast<int>(value);
            break;
        case COMPUTER: list = optarg; break;
        case SEED:
            asked = numberoption(c, optarg, 0, MAXSEED, value);
            seeded = 1;
            seed = static_cast<unsigned>(value);
            break;
        case SCALE:
        case PACING:
        case KEYS: asked = setoption(c, optarg); break;
        case HEADLESS: nowindow = 1; break;
        case GAMES:
            asked = numberoption(c, optarg, 1, MAXGAMES, value);
            games = static_cast<int>(value);
            break;
        case HINTS: hints = 1; break;
        case HOST:
            asked = holdaddress("host", optarg, true, hostaddress, sizeof hostaddress, hostport);
            break;
        case REMOTE: remotelist = optarg; break;
        case NOROUTER: norouter = 1; break;
        case WATCHGAME: break; // read with the other network options
        case STRANGERS: strangers = 1; break;
        case TURNSECONDS:
            asked = numberoption(c, optarg, MINTURNSECONDS, MAXTURNSECONDS, value);
            turnlimit = static_cast<int>(value);
            break;
        case JOIN:
            asked = holdaddress("join", optarg, false, joinaddress, sizeof joinaddress, joinport);
            break;
        case TURN: {
            // Below 0 is read too, to be refused with the record's turns.
            const bool below = optarg[0] == '-';
            asked = numberoption(c, optarg + below, 0, INT_MAX, value);
            turnasked = below ? -value : value;
            break;
        }
        case RECORD:
        case RESUME:
            // --resume FILE --turn N --record NEW goes on from a turn into NEW.
            if (keeping == (c == RECORD ? Keep::RESUME : Keep::RECORD) && !newfile && !given[CONTINUE - PLAYERS]) {
                newfile = c == RECORD ? optarg : keptfile;
                keptfile = c == RECORD ? keptfile : optarg;
                keeping = Keep::RESUME;
                break;
            }
            [[fallthrough]];
        case REPLAY:
        case CHECK:
        case CONTINUE:
            if (c == CONTINUE && keeping != Keep::NONE)
                return refuse("--%s and --continue do not go together", keepname(keeping));
            for (const auto& k : KEEPS)
                if (k.option == c && keeping != Keep::NONE && keeping != k.keep)
                    return refuse("--%s and --%s do not go together", keepname(keeping), named(c));
            for (const auto& k : KEEPS)
                if (k.option == c)
                    keeping = k.keep;
            keptfile = optarg;
            continuing = c == CONTINUE;
            break;
        case HELP: return Asked::HELP;
        case VERSION: return Asked::VERSION;
        case ':': return refuse("%s wants a value", echo(argv[optind - 1]).text);
        default:
            // The parser names what it refused in optopt: one of ours given a
            // value, by its code; a short option, by its byte; or, as 0, an
            // unknown long one.
            if (const char* name = named(optopt))
                return refuse("--%s takes no value", name);
            if (optopt != 0) {
                const char dash[] = {'-', static_cast<char>(optopt), '\0'};
                return refuse("unknown option '%s'", echo(dash).text);
            }
            if (shortened(argv[optind - 1]) > 1)
                return refuse("'%s' is short for more than one option", echo(argv[optind - 1]).text);
            return refuse("unknown option '%s'", echo(argv[optind - 1]).text);
        }
        if (asked != Asked::PLAY)
            return asked;
    }
    if (optind < argc)
        return refuse("'%s' is not an option: options begin with --", echo(argv[optind]).text);
    if (turnasked != NOTURN && keeping != Keep::REPLAY && keeping != Keep::RESUME)
        return refuse("--turn is for --replay, or --resume with --record");
    if (keeping == Keep::RESUME && given[CONTINUE - PLAYERS] && (turnasked != NOTURN || newfile))
        return refuse("--continue goes on from where the game stopped: --%s cannot be given with it",
                      newfile ? "record" : "turn");
    // Going on from an earlier turn in FILE itself would lose the turns after it.
    if (keeping == Keep::RESUME && turnasked != NOTURN && !newfile)
        return refuse("--resume with --turn goes on into a new record, FILE left as it is: give --record NEW");
    if (keeping == Keep::RESUME && newfile && turnasked == NOTURN)
        return refuse("--resume and --record go together only with --turn N, the turn to go on from");
    if (keeping != Keep::NONE && keeping != Keep::RECORD) {
        for (Option o : FROMRECORD)
            if (given[o - PLAYERS])
                return refuse("--%s takes the players, the computer wizards and the seed from its "
                              "record: --%s cannot be given with it", keepname(keeping), named(o));
        for (const Option o : {SCALE, HINTS, KEYS})
            if (keeping == Keep::CHECK && given[o - PLAYERS])
                return refuse("--check opens no window: --%s cannot be given with it", named(o));
    }
    if (const Asked a = holdwizards("computer", list, computer, level); a != Asked::PLAY)
        return a;
    if (const Asked a = holdnetwork(given, remotelist); a != Asked::PLAY)
        return a;
    return together();
}

void useoptions()
{
    setscale(winscale);
    placekeys(keyplaces);
    usehints();
    // Without --seed the game takes the clock's second once, as its seed, and
    // counts on from it as a seeded game does: reseeded from the clock itself,
    // two fights within one second drew the same rolls.
    if (seeded != 1)
        seed = static_cast<unsigned>(clockseconds());
    reseeds = 0;
    clockseconds = seededclock;
}

long seededclock() { return static_cast<long>(seed + reseeds++); }
