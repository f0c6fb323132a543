// Faults a player met in play, each shown on a freshly set-up game: the zoom
// creeping down over the hand-overs, the camera switch leaving a zoom past the
// keys' limits, a key from the last death ending the victory screen unseen,
// and figures drawn in a stale far-to-near order while they move.

#include "run/run.h"
#include "gfx/gfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

int shown;
std::function<void()> each;

// More frames than any test here draws: a loop that should have ended is
// stopped with Escape, so a fault shows as a failure rather than a hang.
constexpr int RUNAWAY = 20000;
bool ranaway;

void onframe()
{
    if (++shown > RUNAWAY) {
        ranaway = true;
        if (queuedkeys() == 0)
            queuekey(keycode::ESC, 27);
        return;
    }
    if (each)
        each();
}

void press(int scancode)
{
    queuekey(scancode, 0);
    keypresses();
}

// A game just set up: the opening has played and wizard 0 has the turn.
class Mends : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openheadless()) << graphfault;
        loadstate();
        deftables();
        menu();
        start();
        ASSERT_EQ(figurefault, nullptr) << figurefault;
        shown = 0;
        ranaway = false;
        each = nullptr;
        onshow = onframe;
    }

    void TearDown() override
    {
        EXPECT_FALSE(ranaway) << "a frame loop did not end";
        each = nullptr;
        closeheadless();
    }
};

// Whether the corner cache belongs to the zoom and pan as they stand, so that
// the next frame, which does not recompute it, shows them.
bool cachefresh()
{
    float was[8];
    std::copy(points, points + 8, was);
    newang();
    return std::equal(was, was + 8, points);
}

// ---- The zoom over many glides ---------------------------------------------

// Pans the view until wizard `turn`'s ground point lies exactly `across`
// units left of the screen centre and level with it.
void placeaway(int across)
{
    for (int tries = 0; tries < 8; tries++) {
        update();
        newang();
        wizpos();
        const int offx = hmaxx - placex[turn] - across;
        const int offy = hmaxy - placey[turn];
        if (offx == 0 && offy == 0)
            return;
        acr += static_cast<float>(offx);
        dwn += static_cast<float>(offy);
    }
    FAIL() << "the wizard cannot be placed " << across << " units from the centre";
}

struct GlideEndCase {
    int distance;
    float fromzoom;
    int frames;
};

TEST_F(Mends, GlideEndsAtTheZoomItBeganWith)
{
    // The dip itself is as it was (out for the first half, in for the second);
    // only its end is taken back to the start.
    const GlideEndCase cases[] = {{150, 100, 19}, {150, 30, 19}, {160, 100, 20}, {400, 300, 50}};
    actioncam = 1;
    for (const auto& c : cases) {
        zoom = c.fromzoom;
        acr = dwn = 0;
        placeaway(c.distance);
        shown = 0;
        find();
        EXPECT_EQ(shown, c.frames) << c.distance << " units from zoom " << c.fromzoom;
        EXPECT_EQ(zoom, c.fromzoom) << c.distance << " units from zoom " << c.fromzoom;
        EXPECT_TRUE(cachefresh()) << "the next frame would show the glide's last zoom";
    }
}

TEST_F(Mends, ZoomHoldsOverManyHandOversUnderTheActionCamera)
{
    press(keycode::F1);
    ASSERT_EQ(actioncam, 1);
    ASSERT_EQ(zoom, 300.0f);

    // 72 hand-overs with a glide each once brought the zoom from 300 to 160.
    int glides = 0;
    for (int k = 1; k <= 72; k++) {
        const int before = shown;
        press(keycode::TAB);
        glides += shown > before;
        ASSERT_EQ(zoom, 300.0f) << "after hand-over " << k;
    }
    EXPECT_EQ(glides, 72) << "a hand-over did not glide";

    // Switching off then zooms out by the switch's 200 alone.
    press(keycode::F1);
    EXPECT_EQ(zoom, 100.0f);
}

// ---- The camera switch and the zoom limits ----------------------------------

TEST_F(Mends, ActionCameraOffAtTheZoomFloorKeepsTheBoardUpright)
{
    press(keycode::F1);
    cmode = 0;
    int presses = 0;
    while (zoom > 30 && presses++ < 1000)
        press(keycode::X);
    ASSERT_EQ(zoom, 30.0f) << "X did not reach the floor";

    std::vector<float> zooms;
    each = [&] { zooms.push_back(zoom); };
    press(keycode::F1);
    // The animation still runs its ten steps of 20, past the floor; what it
    // leaves is held to the floor, in the cache the next frame draws from.
    EXPECT_EQ(zooms.size(), 10u);
    EXPECT_EQ(zooms.back(), -170.0f);
    EXPECT_EQ(zoom, 30.0f);
    EXPECT_TRUE(cachefresh());
    EXPECT_EQ(acr, 0.0f);
    EXPECT_EQ(dwn, 0.0f);
    // Upright: the board's near corner is drawn below its far one.
    EXPECT_GT(points[7], points[3]) << "the board is upside down";
}

struct SwitchCase {
    int camerabefore;
    float from, to;
};

TEST_F(Mends, ActionCameraSwitchLeavesTheZoomWithinTheKeysLimits)
{
    const SwitchCase cases[] = {
        // Switching off zooms out by 200, switching on in by 200 (and the
        // glide that follows ends where it began).
        {1, 500, 300}, {1, 230, 30}, {1, 229, 30}, {1, 150, 30}, {1, 30, 30},
        {0, 100, 300}, {0, 800, 1000}, {0, 801, 1000}, {0, 1000, 1000},
    };
    for (const auto& c : cases) {
        actioncam = c.camerabefore;
        acr = dwn = 0;
        zoom = c.from;
        update();
        newang();
        press(keycode::F1);
        EXPECT_EQ(actioncam, 1 - c.camerabefore);
        EXPECT_EQ(zoom, c.to) << "camera " << (c.camerabefore ? "off" : "on") << " from zoom " << c.from;
        EXPECT_TRUE(cachefresh()) << "from zoom " << c.from;
        EXPECT_EQ(moving, 0);
    }
}

// ---- The victory screen ------------------------------------------------------

// Passes of the victory screen in about a second: each shows the page twice.
constexpr int PASSESASECOND = 25;

TEST_F(Mends, VictoryScreenStandsUntilAKeyPressedAfterItAppears)
{
    for (int i = 0; i < MAXWIZ; i++) {
        gone[i] = i == 2 || i == 6 ? 0 : 1;
        if (gone[i])
            wizx[i] = wizy[i] = DEADPOS;
    }
    turn = 2;
    playhit = 6;
    wizx[2] = 15;
    wizy[2] = 75;
    wizx[6] = 5;
    wizy[6] = 75;
    oldx = 15;
    oldy = 75;
    wizatt[2] = 100;
    wizdef[6] = 5;

    // Keys pressed in the fight, in its death and in the board frames before
    // the victory screen; then one a second after the screen appears.
    constexpr int DEATHFRAMES = 13;
    int victoryshows = 0;
    queuekey(keycode::W, 'w');
    each = [&] {
        if (leave != 1) {
            if (shown == 4 || shown == DEATHFRAMES + 1)
                queuekey(keycode::X, 'x');
            return;
        }
        if (++victoryshows == 2 * PASSESASECOND)
            queuekey(keycode::W, 'w');
    };
    collision();

    EXPECT_EQ(nomore, 7);
    EXPECT_EQ(winnerbloke, 2);
    EXPECT_EQ(leave, 1);
    EXPECT_EQ(victoryshows, 2 * PASSESASECOND) << "the victory screen did not wait for the later key";
    EXPECT_EQ(queuedkeys(), 1) << "the earlier keys were not dropped, or the later one was read";
    EXPECT_EQ(pagepixel(380, scaley(190)), LIGHTCYAN);
}

} // namespace
