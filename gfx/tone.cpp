// The one looping tone voice, and chance from the standard generator.

#include "gfx/gfx.h"
#include "gfx/layer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

SAMPLE SquareWave;

namespace {

// One cycle of the square wave: TONELEN samples, half low and half high. Its
// own rate is half its length, so sound(f)'s relative frequency f * 1000 still
// plays f / 2 cycles a second, while the mixer, which steps through a sample in
// 1/256 of a point, can reach every pitch the game asks for to within 1.4%.
constexpr int TONELEN = 256;

bool toneplaying;

long clocknow() { return static_cast<long>(std::time(nullptr)); }

} // namespace

long (*clockseconds)() = clocknow;

void starttone()
{
    auto* wave = static_cast<unsigned char*>(std::malloc(TONELEN));
    if (!wave)
        return;
    std::memset(wave, 0, TONELEN / 2);
    std::memset(wave + TONELEN / 2, 255, TONELEN / 2);
    SquareWave = SAMPLE{};
    SquareWave.bits = 8;
    SquareWave.stereo = 0;
    SquareWave.freq = TONELEN / 2;
    SquareWave.priority = 0;
    SquareWave.len = TONELEN;
    SquareWave.loop_start = 0;
    SquareWave.loop_end = TONELEN;
    SquareWave.data = wave;
    // Silent until the first sound, as after nosound.
    play_sample(&SquareWave, 0, 128, 1000, 1);
    toneplaying = true;
}

void stoptone()
{
    if (!toneplaying)
        return;
    stop_sample(&SquareWave);
    toneplaying = false;
    std::free(SquareWave.data);
    SquareWave.data = nullptr;
}

void sound(int frequency)
{
    if (toneplaying)
        adjust_sample(&SquareWave, 255, 128, frequency * 1000, 1);
}

// Volume 0 rather than a slow rate: a voice that barely moves holds one level
// of the wave, a step at every change, while at volume 0 the mixer adds
// nothing. The next sound turns it up again.
void nosound()
{
    if (toneplaying)
        adjust_sample(&SquareWave, 0, 128, 1000, 1);
}

void randomize() { std::srand(static_cast<unsigned>(clockseconds())); }

int bgi_random(int n) { return std::rand() % (n < 1 ? 1 : n); }
