// The run: start-up, the main loop and shutdown, and the one reset of every
// layer's state.

#include "run/run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The close button ends the run as Escape does; a stop signal too, with the
// shell's status for it, 128 and the signal's number.
void quitbyclose()
{
    const int signal = stopsignal;
    leave = 1;
    endrun();
    if (signal == 0)
        std::exit(0);
    std::fprintf(stderr, "wizboard: ended by signal %d (%s)\n", signal, strsignal(signal));
    std::exit(128 + signal);
}

// ---- Headless games ------------------------------------------------------------

// A game that has not ended by then never will: it is stopped and counted.
constexpr int MAXHANDOVERS = 100000;
constexpr int MAXTURNFRAMES = 100000; // frames of one turn

int lastturn;                    // the hand-over the frames are counted for
int turnframes;                  // frames shown in that turn
bool stopped;                    // the game was stopped unfinished

// After each frame: any key ends the victory screen, and Escape a game that
// has run past every bound.
void headlessframe()
{
    if (handovers != lastturn) {
        lastturn = handovers;
        turnframes = 0;
    }
    if (++turnframes > MAXTURNFRAMES || handovers > MAXHANDOVERS)
        stopped = true;
    if ((leave == 1 || stopped) && queuedkeys() == 0)
        queuekey(keycode::ESC, 27);
}

// A stop signal ends the games where they stand, with the shell's status.
void quitheadless()
{
    const int signal = stopsignal;
    closeheadless();
    std::fprintf(stderr, "wizboard: ended by signal %d (%s)\n", signal, strsignal(signal));
    std::exit(128 + signal);
}

struct Outcome {
    int winner;                  // NOWIZ when the game was stopped
    int handovers;
};

// One game from the command line with the dice seeded from `dice`, the
// computer pressing a key every frame.
Outcome playheadless(int argc, char** argv, unsigned dice)
{
    loadstate();
    parseoptions(argc, argv);
    seeded = 1;
    seed = dice;
    useoptions();
    pace = 1;
    deftables();
    lastturn = -1;
    turnframes = 0;
    stopped = false;
    onshow = headlessframe;
    program();
    // The key that ended the victory screen is still waiting.
    while (bioskey(1) != 0)
        bioskey(0);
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
    const unsigned first = seeded == 1 ? seed : static_cast<unsigned>(std::time(nullptr));
    const int count = games == 0 ? 1 : games;
    const bool table = games != 0;
    long wins[MAXWIZ] = {};
    long turns = 0;
    int unfinished = 0;
    unsigned firststopped = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int g = 0; g < count; g++) {
        const unsigned dice = first + static_cast<unsigned>(g);
        const Outcome o = playheadless(argc, argv, dice);
        turns += o.handovers;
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
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (table) {
        for (int w = 0; w < players; w++)
            std::printf("%d\t%s\t%s\t%ld\t%.1f\n", w + 1, wizname(w), LEVELNAMES[level[w]], wins[w],
                        100.0 * static_cast<double>(wins[w]) / count);
        std::printf("%d games from seed %u\t%.1f hand-overs a game\t%.2f s\n", count, first,
                    static_cast<double>(turns) / count, took);
    }
    std::fflush(stdout);
    closeheadless();
    if (unfinished != 0) {
        std::fprintf(stderr, "wizboard: %d of %d games did not end, the first with seed %u\n",
                     unfinished, count, firststopped);
        return 1;
    }
    return 0;
}

// The answer to --help or --version on standard output. A write that fails,
// onto a full disc or a closed output, is said and fails the run, so that a
// script never takes a lost answer for one given.
int answer(const char* text)
{
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    std::fprintf(stderr, "wizboard: write error: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

void loadstate()
{
    resetgame();
    resetview();
    resetplay();
    resetrun();
}

void resetrun()
{
    wantplayers = MAXWIZ;
    winscale = 1;
    seeded = 0;
    seed = 0;
    reseeds = 0;
    nowindow = 0;
    games = 0;
    optionfault[0] = '\0';
}

void program()
{
    menu();
    start();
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
    closegraph();
}

int wizboard(int argc, char** argv)
{
    catchstops();
    loadstate();

    // The command line is settled before any file is read or window opened.
    switch (parseoptions(argc, argv)) {
    case Asked::HELP: return answer(usage());
    case Asked::VERSION: return answer("wizboard 1.0.0\n");
    case Asked::REFUSED:
        std::fprintf(stderr, "wizboard: %s\n", optionfault);
        std::fputs(usage(), stderr);
        return 2;
    case Asked::PLAY: break;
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

    deftables();
    program();
    endrun();
    return 0;
}
