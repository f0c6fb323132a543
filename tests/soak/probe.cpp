// wizsoak's probe: the invariants are checked after every page the game shows,
// from inside the process, so that a broken one is caught in the frame it
// first appears in and named, instead of being guessed at from the screen.

#include "run/run.h"
#include "gfx/hooks.h"
#include "tests/soak/invariants.h"

#include <cstdio>
#include <cstdlib>

namespace {

long frames;
int deaths;                     // wizards out of play in the last frame: how far the game got
Watch watch;

void report() { std::fprintf(stderr, "wizsoak: %ld frames checked, %d deaths\n", frames, deaths); }

void probe()
{
    frames++;
    deaths = 0;
    for (int w = 0; w < MAXWIZ; w++)
        deaths += gone[w] == 1;
    if (const char* fault = watch.check()) {
        std::fprintf(stderr, "wizsoak: invariant broken in frame %ld: %s\nwizsoak: %s\n", frames,
                     fault, Watch::state());
        std::abort();
    }
}

// Installed before main runs, so that the very first frame is checked too.
struct Install {
    Install()
    {
        onshow = probe;
        std::atexit(report);
    }
} install;

} // namespace
