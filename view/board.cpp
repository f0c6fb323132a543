// The board's corners, step vectors and grid for the current view. They change
// only when the view does, so they are computed here once per change and the
// per-frame projections read them.

#include "view/view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

using Sines = std::array<float, std::size(psadangle)>;

Sines sines()
{
    Sines s{};
    for (int i = 0; i <= 360; i++) {
        const float r = static_cast<float>(i * 3.141592654 / 180);
        s[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(static_cast<double>(r)));
    }
    return s;
}

// Worked out once a run: every game's set-up asks for the table again.
const Sines SINES = sines();

} // namespace

void re_calc() { std::copy(SINES.begin(), SINES.end(), psadangle); }

// Puts the corners a quarter turn apart on an ellipse with half-axes R and r, then derives the
// edge steps and grid points from them.
void newang()
{
    const float R = zoom * major;
    const float r = zoom * minor;
    for (int k = 0; k < 4; k++) {
        // With angle 269 the corners fall at 269, 359, 89 and 179 degrees.
        int a = angle + 90 * k;
        if (a > 360)
            a -= 360;
        else if (a < 0)
            a += 360;
        // The sine of a + 90 is the cosine of a, so one table serves both axes.
        int c = a + 90;
        if (c > 360)
            c -= 360;
        points[2 * k] = x - R * psadangle[a];
        points[2 * k + 1] = y - r * psadangle[c];
        intpoints[2 * k] = static_cast<int>(points[2 * k]);
        intpoints[2 * k + 1] = static_cast<int>(points[2 * k + 1]);
    }
    // The first corner again as a fifth point, which closes the outline drawpoly() draws.
    intpoints[8] = intpoints[0];
    intpoints[9] = intpoints[1];

    for (int e = 0; e < 4; e++) {
        const int n = (e + 1) % 4;
        // The step for one board unit along an edge 150 units long, pointing from the next corner
        // back to this one, hence the subtraction below.
        t[2 * e] = (points[2 * e] - points[2 * n]) / 150;
        t[2 * e + 1] = (points[2 * e + 1] - points[2 * n + 1]) / 150;
    }

    int* const gx[4] = {gridx1, gridx2, gridx3, gridx4};
    int* const gy[4] = {gridy1, gridy2, gridy3, gridy4};
    for (int i = 0; i < 16; i++) {
        // d runs from 0 to 150, so point 0 is the edge's own corner and point 15 the next one.
        const float d = static_cast<float>(10 * i);
        for (int e = 0; e < 4; e++) {
            gx[e][i] = static_cast<int>(points[2 * e] - d * t[2 * e]);
            gy[e][i] = static_cast<int>(points[2 * e + 1] - d * t[2 * e + 1]);
        }
    }
}

void viewchange()
{
    // Marks that the first branch has run; without it the second would see three_d at 0 and switch
    // straight back.
    changed = 0;
    if (three_d == 1) {
        changed = 1;
        three_d = 0;
        // Flat from above: the vertical reach shrinks by 349/477, undoing the
        // layer's stretch of 350 rows to 480, so the board looks square.
        const float f = static_cast<float>(maxx / 4 * 3);
        minor = (major / f) * maxy;
    }
    if (three_d == 0 && changed != 1) {
        three_d = 1;
        // With the reset values this is 3.2 / 6, about 0.53, which flattens the ellipse.
        minor = (1 / angchange) * major;
    }
    newang();
}

void resetview()
{
    view = View{};
    pages = Pages{};
    notices = Notices{};
    projection = Projection{};
    placement = Placement{};
    sketch = Sketch{};
    forgetframe();
}
