// What moves with the wizards and the cursor rather than with the view: the
// board centre and the wizard under the cursor, the far-to-near order, the
// cursor square and the balls of one figure.

#include "view/view.h"

#include <utility>

namespace {

// A board position on the screen, through the cached corner and step vectors.
float screenx(float u, float v) { return points[0] - u * t[0] - v * t[2]; }
float screeny(float u, float v) { return points[1] - u * t[1] - v * t[3]; }

int groundy(int w)
{
    return static_cast<int>(screeny(static_cast<float>(wizx[w]), static_cast<float>(wizy[w])));
}

} // namespace

void update()
{
    if (angle < 0)
        angle += 360;
    if (angle > 360)
        angle -= 360;
    x = static_cast<float>(hmaxx) + acr;
    y = static_cast<float>(hmaxy) + dwn;
    crswiz = NOWIZ;
    for (int i = 0; i < players; i++) {
        if (wizx[i] == curx && wizy[i] == cury) {
            crswiz = i;
            break;
        }
    }
}

void wizpos()
{
    for (cwiz = 0; cwiz < players; cwiz++) {
        const float u = static_cast<float>(wizx[cwiz]);
        const float v = static_cast<float>(wizy[cwiz]);
        placex[cwiz] = static_cast<int>(screenx(u, v));
        placey[cwiz] = static_cast<int>(screeny(u, v));
    }
}

void zbufs()
{
    int keys[MAXWIZ];
    const int n = players < 0 ? 0 : players > MAXWIZ ? MAXWIZ : players;
    for (int i = 0; i < n; i++)
        keys[i] = groundy(i);

    // Exchange sort, stopping after a pass without a swap.
    for (int pass = 0; pass < n - 1; pass++) {
        bool swapped = false;
        for (int i = 0; i < n - 1 - pass; i++) {
            if (keys[i] > keys[i + 1]) {
                std::swap(keys[i], keys[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }

    for (int& o : order)
        o = NOWIZ;
    bool placed[MAXWIZ] = {};
    for (int k = 0; k < n; k++) {
        for (int i = 0; i < n; i++) {
            if (!placed[i] && groundy(i) == keys[k]) {
                order[k] = i;
                placed[i] = true;
                break;
            }
        }
    }
}

void cursor()
{
    const int corners[4][2] = {{curx - 5, cury + 5}, {curx + 5, cury + 5},
                               {curx + 5, cury - 5}, {curx - 5, cury - 5}};
    for (int k = 0; k < 4; k++) {
        const float u = static_cast<float>(corners[k][0]);
        const float v = static_cast<float>(corners[k][1]);
        curs[2 * k] = static_cast<int>(screenx(u, v));
        curs[2 * k + 1] = static_cast<int>(screeny(u, v));
    }
}

void point_workout()
{
    zbufs();
    cursor();
}

void wiz3d()
{
    const int w = cwiz;
    for (int j = 0; j < num[w]; j++) {
        const float* ball = &wiz[w][4 * j + 1];
        const float bx = static_cast<float>(wizx[w]) + ball[0];
        const float by = static_cast<float>(wizy[w]) + ball[1];
        cirx[j] = static_cast<int>(screenx(bx, by));
        ciry[j] = static_cast<int>(screeny(bx, by));
        if (three_d == 1)
            ciry[j] = static_cast<int>(static_cast<float>(ciry[j]) - zoom * ball[2]);
    }
}
