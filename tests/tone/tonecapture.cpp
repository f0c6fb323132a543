// Plays the layer's tone at each frequency given on the command line, with a
// stretch of nosound before, between and after, so that a capture of the
// audio output can be cut into tone and silence and measured. Then, after
// one more such stretch, a fight as the game plays it: the blip, then the
// loser's death with its climbing tones, and a last stretch of silence.

#include "run/run.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Wall-clock lengths. ALSA's file plugin consumes audio faster than real
// time, so there each stretch holds at least this much audio, usually more;
// a sound server plays it in real time.
constexpr int tonems = 800;
constexpr int silencems = 400;

// The upper bound keeps sound()'s frequency * 1000 well inside an int.
bool parsefrequency(const char* text, int& frequency) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 20000)
        return false;
    frequency = static_cast<int>(value);
    return true;
}

// Wizard 0 steps onto wizard 1 with an attack no roll can withstand, so the
// fight always ends in a death.
void fight() {
    loadstate();
    deftables();
    menu();
    start();
    turn = 0;
    playhit = 1;
    oldx = wizx[0];
    oldy = wizy[0];
    wizatt[0] = 100;
    collision();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> frequencies;
    for (int i = 1; i < argc; ++i) {
        int frequency = 0;
        if (!parsefrequency(argv[i], frequency)) {
            std::fprintf(stderr, "tonecapture: not a frequency from 1 to 20000: %s\n", argv[i]);
            return 2;
        }
        frequencies.push_back(frequency);
    }
    if (frequencies.empty()) {
        std::fprintf(stderr, "usage: tonecapture FREQUENCY...\n");
        return 2;
    }

    int driver = 0;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != 1) {
        std::fprintf(stderr, "tonecapture: the layer did not open: %s\n",
                     graphfault ? graphfault : "no reason given");
        return 1;
    }

    // The voice is already playing here; this stretch shows it is silent
    // before the first sound.
    delay(silencems);
    for (const int frequency : frequencies) {
        sound(frequency);
        delay(tonems);
        nosound();
        delay(silencems);
    }
    fight();
    delay(silencems);
    closegraph();
    return 0;
}
