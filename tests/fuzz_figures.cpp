// libFuzzer target for the figure file: any input is written to "wizard.dat"
// and read; an accepted figure is then projected and its sticks walked as the
// frame drawing does, so that a figure that would index past the projection
// or overflow a conversion shows up under the sanitizers.

#include "run/run.h"
#include "tests/fuzzsetup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

bool allzero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

// The play view of a new game, wizards spread over the board's squares.
void setview()
{
    players = 8;
    zoom = 100.0f;
    maxx = 639;
    maxy = 349;
    hmaxx = 319;
    hmaxy = 174;
    minor = 0.53333336f;
    for (int w = 0; w < MAXWIZ; ++w) {
        wizx[w] = 5 + 20 * w;
        wizy[w] = 145 - 10 * w;
    }
    re_calc();
    update();
    newang();
}

volatile int sink;

// What the frame drawing reads of figure w: the projected balls, their radii
// in both drawing styles, and both ends of every stick.
void drawfigure(int w)
{
    cwiz = w;
    wiz3d();
    int seen = 0;
    for (int j = 0; j < num[w]; ++j) {
        const float r = wiz[w][4 * j + 4];
        seen += cirx[j] + ciry[j] + static_cast<int>(zoom * r) + static_cast<int>(zoom * r / 48 * 35);
    }
    const int entries = static_cast<int>(std::size(cirx));
    for (int s = 1; s < 2 * ballz[w][0] + 2; s += 2) {
        for (const int b : {ballz[w][s], ballz[w][s + 1]}) {
            require(b >= 0 && b < entries, "a stick leaves the projection");
            require(num[w] > 0 ? b < num[w] : b == 0, "a stick joins a ball the figure lacks");
            seen += cirx[b] + ciry[b];
        }
    }
    sink = seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writefile("wizard.dat", data, size);
    loadstate();
    readfigures();
    if (figurefault) {
        require(allzero(wiz, sizeof wiz) && allzero(num, sizeof num) && allzero(ballz, sizeof ballz),
            "a refused file changed the figure rows");
        return 0;
    }

    for (int w = 0; w < MAXWIZ; ++w) {
        require(num[w] >= 0 && num[w] <= MAXBALLS, "ball count out of range");
        require(ballz[w][0] >= 0 && ballz[w][0] <= MAXSTICKS, "stick count out of range");
        require(std::memcmp(wiz[w], wiz[0], sizeof wiz[0]) == 0 && num[w] == num[0]
                && std::memcmp(ballz[w], ballz[0], sizeof ballz[0]) == 0,
            "the wizards' figures differ");
    }

    setview();
    for (int w = 0; w < MAXWIZ; ++w)
        drawfigure(w);
    viewchange();
    for (int w = 0; w < MAXWIZ; ++w)
        drawfigure(w);
    return 0;
}
