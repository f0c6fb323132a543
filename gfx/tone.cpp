// The tone, and chance from the standard generator.
//
// Allegro's mixer reads a voice's pitch and volume only when it mixes, a
// fragment of 1024 samples (23 ms) at a time and whenever its background
// thread comes round, while the death changes the tone every 20 ms frame.
// Played by retuning a voice, some of those tones were never mixed at all
// and others lasted two fragments, at a sound card's pace as much as on a
// loaded machine. So the game thread writes the square wave itself into a
// looping ring that one voice plays a sample per output sample: a new tone
// starts in the ring where the last one's real length ends (tonestart), and
// the mixer can take it whenever it likes without losing a tone.

#include "gfx/gfx.h"
#include "gfx/private.h"

#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

SAMPLE SquareWave;

namespace {

using Clock = std::chrono::steady_clock;

// 1.5 s at 44100 Hz: the game thread comes back within a frame or a slice of
// a delay, long before the voice could play round to what it wrote last.
constexpr int RING = 1 << 16;
constexpr int SILENT = -1;       // the tone's frequency when nosound holds
constexpr unsigned char LOW = 0, HIGH = 255, MIDDLE = 128;
constexpr std::uint32_t HALF = 0x80000000u; // the phase where a cycle's high half begins

unsigned char ring[RING];
int voice = -1;                  // the ring's voice; -1 without a sound device
int rate;                        // the mixer's samples a second
long long played;                // samples the voice has taken from the ring so far
int lastposition;                // the voice's place in the ring when last read
long long writtenupto;           // the ring holds the current tone up to this sample

// The current tone: sound()'s frequency, or SILENT, from sample `start` on,
// with the wave's phase there (a whole cycle is 2^32), set at `since` on the
// game's clock.
int pitch = SILENT;
long long start;
std::uint32_t phase;
std::uint32_t step;              // phase gained a sample: frequency / 2 cycles a second
Clock::time_point since;

long clocknow() { return static_cast<long>(std::time(nullptr)); }

// The mixer does its work in the background thread's passes; while they are
// held off, the voice's place stands still and the ring can be written.
void holdmixer() { _unix_bg_man->disable_interrupts(); }
void releasemixer() { _unix_bg_man->enable_interrupts(); }

void readposition()
{
    const int position = voice_get_position(voice);
    if (position < 0)
        return;
    played += (position - lastposition + RING) % RING;
    lastposition = position;
}

std::uint32_t phaseat(long long sample)
{
    return phase + static_cast<std::uint32_t>(static_cast<unsigned long long>(sample - start) * step);
}

// A new pitch starts a whole half cycle at the level the wave does not stand
// at, so that each tone begins with an edge and sounds its own pitch from the
// first half period however short it is; sound(0) holds the level the wave
// stands at.
std::uint32_t phasefor(int tone, long long at)
{
    const std::uint32_t now = phaseat(at);
    if (tone == 0)
        return now;
    return pitch != SILENT && now < HALF ? HALF : 0;
}

// The current tone into the ring's samples from..to-1 (counted from the
// voice's start, each at its place modulo the ring).
void write(long long from, long long to)
{
    std::uint32_t p = phaseat(from);
    for (long long sample = from; sample < to; sample++, p += step)
        ring[sample % RING] = pitch == SILENT ? MIDDLE : p < HALF ? LOW : HIGH;
}

// The ring ahead of the voice filled with the current tone, all the way
// round, so that a game thread held up for a while leaves the tone going.
void fillahead()
{
    readposition();
    write(writtenupto, played + RING);
    writtenupto = played + RING;
}

void settone(int tone)
{
    if (voice < 0 || tone == pitch)
        return;
    const Clock::time_point now = Clock::now();
    holdmixer();
    fillahead();
    const long long held = std::chrono::duration_cast<std::chrono::microseconds>(now - since).count() * rate / 1'000'000;
    const long long at = tonestart(start, held, played, rate);
    const std::uint32_t p = phasefor(tone, at);
    pitch = tone;
    start = at;
    phase = p;
    step = tone > 0 ? static_cast<std::uint32_t>((static_cast<unsigned long long>(tone) << 31) / rate) : 0;
    since = now;
    write(start, writtenupto);
    releasemixer();
}

} // namespace

long (*clockseconds)() = clocknow;

void starttone()
{
    rate = get_mixer_frequency();
    if (rate <= 0)
        return;
    std::memset(ring, MIDDLE, sizeof ring);
    SquareWave = SAMPLE{};
    SquareWave.bits = 8;
    SquareWave.stereo = 0;
    SquareWave.freq = rate;
    SquareWave.priority = 255;
    SquareWave.len = RING;
    SquareWave.loop_start = 0;
    SquareWave.loop_end = RING;
    SquareWave.data = ring;
    pitch = SILENT;
    start = played = 0;
    phase = step = 0;
    lastposition = 0;
    writtenupto = RING;
    since = Clock::now();
    voice = play_sample(&SquareWave, 255, 128, 1000, 1);
}

void stoptone()
{
    if (voice < 0)
        return;
    stop_sample(&SquareWave);
    voice = -1;
    SquareWave.data = nullptr;
}

void feedtone()
{
    if (voice < 0)
        return;
    holdmixer();
    fillahead();
    releasemixer();
}

void sound(int frequency) { settone(frequency > 0 ? frequency : 0); }

void nosound() { settone(SILENT); }

void randomize() { std::srand(static_cast<unsigned>(clockseconds())); }

int bgi_random(int n) { return std::rand() % (n < 1 ? 1 : n); }
