// The figure file reader. Every wizard gets its own copy of the one figure in
// "wizard.dat", because the opening and death animations change a copy in place.

#include "game/game.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* FIGUREFILE = "wizard.dat";
constexpr float BALLREACH = 100.0f; // keeps every projected ball well inside int range
constexpr int BALLROW = static_cast<int>(std::size(wiz[0]));
constexpr int STICKROW = static_cast<int>(std::size(ballz[0]));

char faultmessage[160];

// One slot as it will be stored, so that nothing reaches the real rows until
// all eight slots have been read and found sound.
struct Figure {
    float balls[BALLROW];
    int count;
    int sticks[STICKROW];
};

[[gnu::format(printf, 1, 2)]] const char* refuse(const char* format, ...)
{
    const int used = std::snprintf(faultmessage, sizeof faultmessage, "%s: ", FIGUREFILE);
    va_list args;
    va_start(args, format);
    std::vsnprintf(faultmessage + used, sizeof faultmessage - used, format, args);
    va_end(args);
    return faultmessage;
}

bool ballvalueok(float v) { return std::isfinite(v) && v >= -BALLREACH && v <= BALLREACH; }

// Reads one slot from an open file into f, which holds the slot's old values:
// an item that cannot be read leaves its element as it was. Returns why the
// slot is refused, or null.
const char* readslot(std::FILE* file, Figure& f)
{
    float n;
    if (std::fscanf(file, "%f,", &n) != 1)
        return refuse("holds no ball count");
    if (!std::isfinite(n) || n < 0.0f || std::trunc(n) > MAXBALLS)
        return refuse("ball count %g is outside 0..%d", n, MAXBALLS);
    f.balls[0] = n;

    // A count with a fraction above 12 asks for up to three values past the row;
    // they are read, so that the stick count comes from where it always did,
    // but not kept.
    const float end = n * 4.0f + 1.0f;
    for (int i = 1; static_cast<float>(i) < end; ++i) {
        float v;
        if (std::fscanf(file, "%f,", &v) != 1)
            continue;
        if (!ballvalueok(v))
            return refuse("ball %d has a value that is not a number between %g and %g", (i - 1) / 4,
                -BALLREACH, BALLREACH);
        if (i < BALLROW)
            f.balls[i] = v;
    }
    f.count = static_cast<int>(n);

    // A file that ends after the balls keeps the old stick count, 0 at load.
    std::fscanf(file, "%d,", &f.sticks[0]);
    bool read[STICKROW] = {};
    const int s = f.sticks[0];
    if (s < 0 || s > MAXSTICKS)
        return refuse("stick count %d is outside 0..%d", s, MAXSTICKS);
    for (int i = 1; i < 2 * s + 2; ++i)
        if (std::fscanf(file, "%d,", &f.sticks[i]) == 1)
            read[i] = true;

    // The drawing joins elements 1 .. 2s+2, the last never read from the file.
    // A ball 0 that was not read is harmless even in an empty figure: it only
    // names the first entry of the projection.
    for (int i = 1; i <= 2 * s + 2; ++i) {
        const int b = f.sticks[i];
        const bool harmless = b == 0 && !read[i];
        if (!harmless && (b < 0 || b >= f.count))
            return refuse("stick %d joins ball %d, but the figure has %d ball%s", (i - 1) / 2, b, f.count,
                f.count == 1 ? "" : "s");
    }
    return nullptr;
}

} // namespace

void readfigures()
{
    figurefault = nullptr;
    Figure slots[MAXWIZ];
    // Reopened for every slot, so every slot reads the file from its beginning.
    for (cwiz = 0; cwiz < MAXWIZ; ++cwiz) {
        Figure& f = slots[cwiz];
        std::memcpy(f.balls, wiz[cwiz], sizeof f.balls);
        f.count = num[cwiz];
        std::memcpy(f.sticks, ballz[cwiz], sizeof f.sticks);

        std::FILE* file = std::fopen(datapath(FIGUREFILE), "r");
        if (!file) {
            figurefault = refuse("cannot be opened (%s)", std::strerror(errno));
            return;
        }
        figurefault = readslot(file, f);
        std::fclose(file);
        if (figurefault)
            return;
    }
    for (int c = 0; c < MAXWIZ; ++c) {
        std::memcpy(wiz[c], slots[c].balls, sizeof wiz[c]);
        num[c] = slots[c].count;
        std::memcpy(ballz[c], slots[c].sticks, sizeof ballz[c]);
    }
}
