// The run: start-up, the main loop and shutdown, and the one reset of every
// layer's state.

#include "run/keptgames.h"
#include "run/seatfiles.h"
#include "run/playback.h"
#include "run/record.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace {

// The close button ends the run as Escape does; a stop signal too, with the
// shell's status for it, 128 and the signal's number.
void quitbyclose()
{
    const int signal = stopsignal;
    leave = 1;
    endrun();
    saywherekept();
    if (signal == 0)
        std::exit(0);
    std::fprintf(stderr, "wizboard: ended by signal %d (%s)\n", signal, strsignal(signal));
    std::exit(128 + signal);
}

// ---- Headless games ------------------------------------------------------------

// A game that has not ended by then never will: it is stopped and counted.
constexpr int MAXHANDOVERS = 100000;

bool stopped;                    // the game was stopped unfinished
void (*keptturn)();              // the record's own hook at each hand-over, if any

// At each hand-over: a game past the bound ends as Escape would end it.
void headlessturn()
{
    if (keptturn)
        keptturn();
    if (handovers > MAXHANDOVERS) {
        stopped = true;
        leave = 1;
    }
}

// Standard output's last lines sent. A write that fails, onto a full disc or
// a closed output, is said and fails the run, so that a script never takes a
// lost answer for one given.
int flushed(int status)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "wizboard: write error: %s\n", std::strerror(errno));
    return 1;
}

// The headless games played so far, for the table at the end or at a stop.
bool table;                      // --games: a table of wins, not a line a game
unsigned firstdice;
int played;
long wins[MAXWIZ];
long turns;
std::chrono::steady_clock::time_point began;

void printtable()
{
    const double shown = played == 0 ? 1.0 : played;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Each cell as wide as its column's widest, so that the terminal's tab
    // stops line the columns up; a tab still parts every two.
    int namew = 4, levelw = 5, winsw = std::max(4, std::snprintf(nullptr, 0, "%d", played));
    for (int w = 0; w < players; w++) {
        namew = std::max(namew, static_cast<int>(std::strlen(wizname(w))));
        levelw = std::max(levelw, static_cast<int>(std::strlen(LEVELNAMES[level[w]])));
    }
    std::printf("wizard\t%-*s\t%-*s\t%*s\tshare %%\n", namew, "name", levelw, "level", winsw, "wins");
    for (int w = 0; w < players; w++)
        std::printf("%d\t%-*s\t%-*s\t%*ld\t%.1f\n", w + 1, namew, wizname(w), levelw, LEVELNAMES[level[w]], winsw,
                    wins[w], 100.0 * static_cast<double>(wins[w]) / shown);
    std::printf("%d games from seed %u\t%.1f hand-overs a game\t%.2f s\n", played, firstdice,
                static_cast<double>(turns) / shown, took);
}

// A stop signal ends the games where they stand, with what they came to so
// far and the shell's status: the table of the games finished, or the one
// game's line.
void quitheadless()
{
    const int signal = stopsignal;
    closeheadless();
    if (table)
        printtable();
    else
        std::printf("No winner: the game was stopped after %d hand-overs\n", handovers);
    flushed(0);
    std::fprintf(stderr, "wizboard: ended by signal %d (%s)\n", signal, strsignal(signal));
    std::exit(128 + signal);
}

struct Outcome {
    int winner;                  // NOWIZ when the game was stopped
    int handovers;
};

// One game from the command line with the dice seeded from `dice`, the
// computer pressing a key every frame; with --record, kept when `kept`.
Outcome playheadless(int argc, char** argv, unsigned dice, bool kept)
{
    loadstate();
    parseoptions(argc, argv);
    seeded = 1;
    seed = dice;
    useoptions();
    pace = 1;
    deftables();
    stopped = false;
    if (kept)
        keepgame();
    keptturn = onturn;
    onturn = headlessturn;
    // Nobody watches: the victory screen waits for no key.
    watcherquiet = 1;
    program();
    const bool won = !stopped && nomore == players - 1;
    return {won ? winnerbloke : NOWIZ, handovers};
}

int runheadless(int argc, char** argv)
{
    if (!openblind()) {
        std::fprintf(stderr, "wizboard: %s\n", graphfault);
        return 1;
    }
    onclosebutton = quitheadless;
    firstdice = seeded == 1 ? seed : static_cast<unsigned>(std::time(nullptr));
    const int count = games == 0 ? 1 : games;
    table = games != 0;
    std::fill(wins, wins + MAXWIZ, 0);
    turns = 0;
    played = 0;
    int unfinished = 0;
    unsigned firststopped = 0;
    began = std::chrono::steady_clock::now();
    for (int g = 0; g < count; g++) {
        const unsigned dice = firstdice + static_cast<unsigned>(g);
        const Outcome o = playheadless(argc, argv, dice, g == 0 && keeping == Keep::RECORD);
        turns += o.handovers;
        played++;
        if (o.winner == NOWIZ) {
            if (unfinished++ == 0)
                firststopped = dice;
        } else
            wins[o.winner]++;
        if (!table) {
            if (o.winner == NOWIZ)
                std::printf("No winner: the game was stopped after %d hand-overs\n", o.handovers);
            else
                std::printf("Wizard %d, %s (%s), wins after %d hand-overs\n", o.winner + 1,
                            wizname(o.winner), LEVELNAMES[level[o.winner]], o.handovers);
        }
    }
    if (table)
        printtable();
    const int status = flushed(0);
    closeheadless();
    if (unfinished != 0) {
        std::fprintf(stderr, "wizboard: %d of %d games did not end, the first with seed %u\n",
                     unfinished, count, firststopped);
        return 1;
    }
    return status;
}

// Whether the record a game is written into can be: FILE, or the new one
// beside --resume --turn, which FILE's own is left as it is for.
bool writable()
{
    const char* file = keptfile;
    if (newfile)
        keptfile = newfile;
    const bool can = canrecord() == nullptr;
    keptfile = file;
    return can;
}

// --check: the record played back without a window, fast.
int check()
{
    if (!openblind()) {
        std::fprintf(stderr, "wizboard: %s\n", graphfault);
        return 1;
    }
    deftables();
    keepgame();
    program();
    const int status = flushed(keptend());
    closeheadless();
    return status;
}

// A replay gone back: every layer's game state as at load, with the options
// and the record as they are, and the game played from its start again.
void playagain()
{
    int computers[MAXWIZ], levels[MAXWIZ];
    std::copy(computer, computer + MAXWIZ, computers);
    std::copy(level, level + MAXWIZ, levels);
    const int paced = pace, hinted = hints;
    resetgame();
    resetview();
    resetplay();
    std::copy(computers, computers + MAXWIZ, computer);
    std::copy(levels, levels + MAXWIZ, level);
    pace = paced;
    hints = hinted;
    usehints();
    deftables();
    keepgame();
    program();
}

// The answer to --help or --version on standard output.
int answer(const char* text)
{
    std::fputs(text, stdout);
    return flushed(0);
}

// A refused command line: the reason and where the rest is told, as the usual
// tools do, so that the reason is not scrolled away by the whole usage.
int refused()
{
    std::fprintf(stderr, "wizboard: %s\nTry 'wizboard --help' for more.\n", optionfault);
    return 2;
}

} // namespace

// The build passes in project()'s version, the one the package and the
// manual page carry.
const char* const GAMEVERSION = WIZ_VERSION;

void loadstate()
{
    resetgame();
    resetview();
    resetplay();
    resetrun();
}

void resetrun()
{
    commandline = Options{};
    seeding = Seeding{};
    keepplan = Keeping{};
    resetrecord();
    resetwriting();
    resetplayback();
    resetseatfiles();
}

const char* opennetwork()
{
    if (hostport != 0) {
        if (const char* why = nethost(hostaddress[0] ? hostaddress : nullptr, hostport))
            return why;
        // Every machine plays with the host's seed: the host's own, else one
        // it chooses now.
        if (seeded == 0) {
            seeded = 1;
            seed = std::random_device{}();
            useoptions();
        }
        hostsettings.seed = seed;
        hostgame(remotes, turnlimit);
        strangersin = strangers;
        // A host that goes on with its record takes its players back.
        if (keeping == Keep::RESUME)
            readseats();
    }
    if (joinport != 0) {
        if (const char* why = netjoin(joinaddress, joinport))
            return why;
        joingame();
        readseats();
    }
    onseats = writeseats;
    return nullptr;
}

void takesettings()
{
    wantplayers = hostsettings.players;
    for (int w = 0; w < MAXWIZ; w++)
        computer[w] = static_cast<int>((hostsettings.computers >> w) & 1);
    seeded = 1;
    seed = hostsettings.seed;
    reseeds = 0;
    clockseconds = seededclock;
}

void program()
{
    if (netrole == JOINING) {
        awaitsettings();
        if (leave != 0)
            return;
        takesettings();
    }
    menu();
    start();
    // A resumed host waits for its players once its record is played through.
    if (netrole != ALONE && keeping != Keep::RESUME) {
        awaitplayers();
        if (leave != 0)
            return;
    }
    do {
        update();
        point_workout();
        display();
        keypresses();
    } while (leave == 0);
}

void endrun()
{
    if (leave == 1)
        std::puts("ESC pressed . . .");
    std::fflush(stdout);
    if (netrole != ALONE)
        netend();
    closegraph();
}

int wizboard(int argc, char** argv)
{
    catchstops();
    loadstate();
    // The settings are the defaults the command line then overrides; a bad
    // one stops the game, but not the answer to --help or --version.
    readsettings();

    // The command line is settled before any file is read or window opened.
    switch (parseoptions(argc, argv)) {
    case Asked::HELP: return answer(usage());
    case Asked::VERSION: {
        char line[40];
        std::snprintf(line, sizeof line, "wizboard %s\n", GAMEVERSION);
        return answer(line);
    }
    case Asked::REFUSED: return refused();
    case Asked::PLAY: break;
    }
    if (settingsfault[0] != '\0') {
        std::fprintf(stderr, "wizboard: %s\n", settingsfault);
        return 2;
    }
    if (!fitscale())
        return refused();
    if (continuing == 1 && !findunfinished())
        return 1;
    // A record played back brings its own settings.
    if (keeping != Keep::NONE && keeping != Keep::RECORD && loadrecord()) {
        std::fprintf(stderr, "wizboard: %s\n", recordfault);
        return 1;
    }
    // A turn to start at, or go on from, is one the record has.
    if (turnasked != NOTURN && (turnasked < 0 || turnasked > recordturns())) {
        std::fprintf(stderr, "wizboard: --turn %lld: %s has %lld turn%s: give 0 to %lld\n", turnasked, keptfile,
                     recordturns(), recordturns() == 1 ? "" : "s", recordturns());
        return 2;
    }
    if (keeping == Keep::RESUME && hostport != 0 && (checkremotes() != Asked::PLAY || seeded == 0)) {
        std::fprintf(stderr, "wizboard: %s\n",
                     seeded == 0 ? "--resume with --host: the record has no seed, which every machine needs"
                                 : optionfault);
        return 2;
    }
    if (keeping == Keep::RESUME && recordwon() && (turnasked == NOTURN || turnasked == recordturns())) {
        std::printf("%s: won by %s after %lld turns; a finished game is not resumed\n", keptfile,
                    recordwinner(), recordturns());
        return flushed(0);
    }
    // A game in a window is kept without being asked to be.
    if (keeping == Keep::NONE && nowindow == 0)
        keepunplanned();
    if ((keeping == Keep::RECORD || keeping == Keep::RESUME) && !writable()) {
        std::fprintf(stderr, "wizboard: %s\n", recordfault);
        return 1;
    }
    if (nowindow == 1)
        return runheadless(argc, argv);
    useoptions();

    // A figure file that cannot be used is reported before any window opens.
    readfigures();
    if (figurefault) {
        std::fprintf(stderr, "wizboard: %s\n", figurefault);
        return 1;
    }
    // So is a port that cannot be had, or a host that has no address.
    if (const char* why = opennetwork()) {
        std::fprintf(stderr, "wizboard: %s\n", why);
        return 1;
    }

    if (keeping == Keep::CHECK)
        return check();

    int driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != 1) {
        std::puts("Either:-\n\n  1) You do not have a 64k or above EGA card, or");
        std::puts("  2) There are important files missing. Please re-install in this instance.");
        std::fflush(stdout);
        std::fprintf(stderr, "wizboard: %s\n", graphfault);
        std::exit(1);
    }
    onclosebutton = quitbyclose;
    if (netrole != ALONE)
        onservice = netservice;
    // Only now that the window shows: the router is asked behind the game.
    if (hostport != 0 && norouter == 0)
        netaskrouter(hostport);

    deftables();
    keepgame();
    program();
    while (replayagain())
        playagain();
    // A playback that parted from its record ended the game, not the player:
    // no closing line then.
    const int status = keptend();
    if (status != 0)
        leave = 0;
    const bool escaped = leave == 1;
    endrun();
    if (escaped)
        saywherekept();
    return status;
}
