// The board's projection: corners, grid, ground points, depth order, cursor
// square and the lift of a ball, against numbers worked out by hand.

#include "run/run.h"
#include "tests/scene.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Drives the board's drawing code through its globals: a test sets a view, writes positions or
// angles, calls one or two steps and reads back the globals they fill. Each test calls openingview
// before it checks anything, because the expected numbers hold for one view only; without
// arguments it gives the tilted view at 269 degrees. The outline is copied into a vector, so a
// saved one stays as it was when a later step projects the board again.
std::vector<int> corners() { return {intpoints, intpoints + 10}; }

// The ten numbers are five x, y pairs; the fifth repeats the first and closes the outline.
struct CornerCase {
    int angle;
    bool flat;
    std::array<int, 10> want;
};

TEST(Projection, CornersForTheWorkedViews)
{
    // Angles 0 and 360 are separate cases: the first x is 319 at 0 but 318 at 360, as the sine
    // table differs between the two.
    const CornerCase cases[] = {
        {269, false, {638, 174, 324, 120, 0, 173, 313, 227, 638, 174}},
        {269, true, {638, 178, 324, -60, 0, 169, 313, 408, 638, 178}},
        {45, false, {92, 136, 92, 211, 545, 211, 545, 136, 92, 136}},
        {45, true, {92, 8, 92, 339, 545, 339, 545, 8, 92, 8}},
        {0, false, {319, 120, -1, 174, 319, 227, 639, 173, 319, 120}},
        {360, false, {318, 120, -1, 174, 319, 227, 639, 173, 318, 120}},
    };
    for (const auto& c : cases) {
        openingview(c.angle, c.flat);
        EXPECT_EQ(corners(), std::vector<int>(c.want.begin(), c.want.end()))
            << "angle " << c.angle << (c.flat ? " flat" : " tilted");
    }
}

TEST(Projection, MinusOneDegreeIsThreeHundredFiftyNine)
{
    openingview(359);
    const auto want = corners();
    loadstate();
    openingview(0);
    angle = -1;
    newang();
    EXPECT_EQ(corners(), want);
}

TEST(Projection, SineTableKeepsItsRoundingErrors)
{
    openingview();
    EXPECT_EQ(psadangle[0], 0.0f);
    EXPECT_EQ(psadangle[30], 0.5f);
    EXPECT_EQ(psadangle[90], 1.0f);
    EXPECT_EQ(psadangle[270], -1.0f);
    EXPECT_NE(psadangle[180], 0.0f);
    EXPECT_NE(psadangle[360], psadangle[0]);
    // Twice pi rounded to a float lies about 1.75e-7 above the true value, and the sine there is
    // about as large.
    EXPECT_NEAR(psadangle[360], 1.75e-7f, 1e-8f);
}

TEST(Projection, GridAlongTheFirstEdge)
{
    openingview();
    // Sixteen points bound fifteen squares: 638 down to 324 is 314 pixels, in steps of 20 or 21.
    const int want[16] = {638, 617, 597, 576, 555, 534, 513, 492,
                          471, 450, 429, 408, 387, 366, 345, 324};
    EXPECT_EQ(std::vector<int>(gridx1, gridx1 + 16), std::vector<int>(want, want + 16));
    // Each edge starts on its corner and ends on the next.
    EXPECT_EQ(gridx2[0], intpoints[2]);
    EXPECT_EQ(gridx3[15], intpoints[6]);
    // The fourth edge ends on the first corner, whose y is intpoints[1].
    EXPECT_EQ(gridy4[15], intpoints[1]);
}

TEST(Projection, ToggleTwiceRestoresTheTiltedView)
{
    openingview();
    viewchange();
    EXPECT_EQ(three_d, 0);
    EXPECT_NEAR(minor, 2.3413, 1e-4);
    viewchange();
    EXPECT_EQ(three_d, 1);
    // Compared exactly, so switching views may not let the value drift.
    EXPECT_EQ(minor, 0.53333336f);
}

TEST(Figures, GroundPoints)
{
    openingview();
    const int squares[3][4] = {{5, 5, 617, 174}, {15, 5, 596, 171}, {5, 15, 595, 178}};
    for (const auto& s : squares) {
        wizx[0] = s[0];
        wizy[0] = s[1];
        wizpos();
        EXPECT_EQ(placex[0], s[2]) << s[0] << "," << s[1];
        EXPECT_EQ(placey[0], s[3]) << s[0] << "," << s[1];
    }
    // wizpos leaves cwiz at players, so code that wants one figure must set cwiz again.
    EXPECT_EQ(cwiz, players);
}

TEST(Figures, DepthOrderBreaksTiesByIndex)
{
    openingview();
    players = 4;
    const int at[4][2] = {{25, 25}, {5, 5}, {15, 5}, {5, 15}};
    for (int i = 0; i < 4; i++) {
        wizx[i] = at[i][0];
        wizy[i] = at[i][1];
    }
    zbufs();
    // Smallest placey first: wizard 2 has 171 and wizard 3 has 178. Slots past the four players
    // hold 9.
    EXPECT_EQ(std::vector<int>(order, order + 8), (std::vector<int>{2, 0, 1, 3, 9, 9, 9, 9}));
}

TEST(Figures, DepthOrderOfTheStartingSquaresIsAPermutation)
{
    openingview();
    const int at[8][2] = {{75, 145}, {145, 145}, {145, 75}, {145, 5},
                          {75, 5},   {5, 5},     {5, 75},   {5, 145}};
    for (int i = 0; i < 8; i++) {
        wizx[i] = at[i][0];
        wizy[i] = at[i][1];
    }
    zbufs();
    wizpos();
    std::vector<bool> seen(8);
    for (int k = 0; k < 8; k++) {
        // These two must stop the test, since the value indexes seen, which has eight entries.
        ASSERT_GE(order[k], 0);
        ASSERT_LT(order[k], 8);
        EXPECT_FALSE(seen[order[k]]);
        seen[order[k]] = true;
        if (k > 0) {
            EXPECT_LE(placey[order[k - 1]], placey[order[k]]);
        }
    }
}

TEST(Figures, CursorSquareInBothViews)
{
    openingview();
    curx = cury = 75;
    cursor();
    EXPECT_EQ(std::vector<int>(curs, curs + 8), (std::vector<int>{318, 177, 297, 173, 319, 170, 340, 174}));
    curx = cury = 5;
    cursor();
    // This square lies in the board's first corner, so its last point is that corner, 638, 174.
    EXPECT_EQ(std::vector<int>(curs, curs + 8), (std::vector<int>{617, 178, 596, 174, 617, 171, 638, 174}));
    openingview(269, true);
    curx = cury = 75;
    cursor();
    // Against the tilted view only the first and third y change, 177 to 189 and 170 to 158.
    EXPECT_EQ(std::vector<int>(curs, curs + 8), (std::vector<int>{318, 189, 297, 173, 319, 158, 340, 174}));
}

TEST(Figures, BallLiftIsTakenFromTheTruncatedPlanePoint)
{
    const struct {
        float height;
        bool flat;
        int wantx, wanty;
    } cases[] = {
        {0.0f, false, 618, 173},
        {0.25f, false, 618, 148},
        {0.004f, false, 618, 172},
        {0.25f, true, 618, 172},
    };
    // A height of 0.25 lifts the ball 25 pixels, so 0.004 is under half a pixel. Taken from the
    // whole number 173 it still leaves 172 after truncation.
    for (const auto& c : cases) {
        openingview(269, c.flat);
        wizx[0] = wizy[0] = 5;
        num[0] = 1;
        wiz[0][1] = 1.5f;
        wiz[0][2] = -2.0f;
        wiz[0][3] = c.height;
        cwiz = 0;
        wiz3d();
        EXPECT_EQ(cirx[0], c.wantx) << "height " << c.height;
        EXPECT_EQ(ciry[0], c.wanty) << "height " << c.height;
    }
}

TEST(Figures, EmptyFigureLeavesTheBallsAlone)
{
    openingview();
    // A marker that survives only if wiz3d writes no ball for this figure.
    cirx[0] = 123;
    num[0] = -2;
    cwiz = 0;
    wiz3d();
    EXPECT_EQ(cirx[0], 123);
}

TEST(Figures, UpdateBringsTheAngleIntoRangeAndFindsTheCursorWizard)
{
    // 360 stays 360 and is not folded to 0.
    const int angles[][2] = {{-1, 359}, {361, 1}, {360, 360}, {0, 0}};
    for (const auto& a : angles) {
        openingview();
        angle = a[0];
        update();
        EXPECT_EQ(angle, a[1]);
    }
    openingview();
    // Two wizards share the cursor's square; the lower index is expected.
    wizx[2] = wizx[5] = 45;
    wizy[2] = wizy[5] = 65;
    wizx[1] = wizy[1] = DEADPOS;
    curx = 45;
    cury = 65;
    update();
    EXPECT_EQ(crswiz, 2);
    // Near wizard 1's DEADPOS, yet it must not be picked.
    curx = cury = DEADPOS - 4;
    update();
    EXPECT_EQ(crswiz, NOWIZ);
    acr = 10;
    dwn = -4;
    update();
    EXPECT_EQ(x, 329.0f);
    EXPECT_EQ(y, 170.0f);
}

} // namespace
