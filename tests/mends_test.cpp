// Faults a player met in play, each shown on a freshly set-up game: the zoom
// creeping down over the hand-overs, the camera switch leaving a zoom past the
// keys' limits, a key from the last death ending the victory screen unseen,
// and figures drawn in a stale far-to-near order while they move.

#include "run/run.h"
#include "gfx/hooks.h"
#include "tests/dice.h"
#include "tests/newgame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

// More frames than any test here draws.
constexpr int RUNAWAY = 20000;
using Mends = NewGame<RUNAWAY>;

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
    lasttwo();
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

// ---- The far-to-near order of moving figures --------------------------------

// The order the frame should draw in: ascending screen y of the ground points,
// ties to the lower index, every wizard present, 9 past the last.
std::vector<int> fartonear()
{
    std::vector<int> keys(MAXWIZ), who(players);
    for (int i = 0; i < players; i++)
        keys[i] = static_cast<int>(points[1] - static_cast<float>(wizx[i]) * t[1] -
                                   static_cast<float>(wizy[i]) * t[3]);
    std::iota(who.begin(), who.end(), 0);
    std::stable_sort(who.begin(), who.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    who.resize(MAXWIZ, NOWIZ);
    return who;
}

// Compares every drawn frame's order with the positions it shows.
struct OrderWatch {
    int frames = 0, stale = 0;
    std::string first;

    void check(const char* loop)
    {
        ++frames;
        const std::vector<int> want = fartonear();
        if (std::equal(want.begin(), want.end(), order))
            return;
        if (stale++ == 0) {
            first = std::string(loop) + " frame " + std::to_string(frames) + ": drawn";
            for (int w : order)
                first += " " + std::to_string(w);
            first += ", standing";
            for (int w : want)
                first += " " + std::to_string(w);
        }
    }
};

int rank(int w)
{
    return static_cast<int>(std::find(order, order + MAXWIZ, w) - order);
}

TEST_F(Mends, DrawOrderFollowsAWalkPastAnotherWizard)
{
    // Wizard 0 walks down the board from (75, 145), passing wizard 1 at
    // (85, 115) and stopping on wizard 2 at (75, 75), whom it kills. Half way
    // it switches the action camera on, so the switch, its glide, the death
    // and the glide of the hand-over are drawn too.
    wizx[1] = 85;
    wizy[1] = 115;
    wizx[2] = 75;
    wizy[2] = 75;
    wizatt[0] = 100;
    const std::vector<int> keys = {keycode::X, keycode::X, keycode::F1, keycode::X, keycode::X,
                                   keycode::X, keycode::X, keycode::X};
    std::size_t next = 0;
    OrderWatch watch;
    bool behind = false, infront = false;
    int deathframes = 0;
    each = [&] {
        const char* loop = cmode != 2 ? "glide" : gone[2] == 0 && deady == 1 ? "death" : "walk";
        watch.check(loop);
        deathframes += std::string(loop) == "death";
        if (cmode == 2 && gone[2] == 0) {
            behind = behind || rank(0) < rank(1);
            infront = infront || rank(0) > rank(1);
        }
        if (cmode == 2 && next < keys.size() && queuedkeys() == 0)
            queuekey(keys[next++], 0);
    };
    update();
    point_workout();
    press(keycode::S);

    EXPECT_EQ(next, keys.size());
    EXPECT_EQ(gone[2], 1) << "the walk did not end in a kill";
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(deathframes, 13);
    EXPECT_GT(watch.frames, 13 + 10 + 7);
    EXPECT_EQ(watch.stale, 0) << watch.first;
    EXPECT_TRUE(infront && behind) << "wizard 0 never passed wizard 1 on the screen";
}

using Loop = void (*)();

void cameraon()
{
    actioncam = 1;
    changeview();
}

void cameraoff()
{
    actioncam = 0;
    changeview();
}

TEST_F(Mends, EveryAnimationDrawsInTheOrderOfWhatItShows)
{
    const std::pair<const char*, Loop> loops[] = {{"glide", find}, {"switch on", cameraon}, {"switch off", cameraoff}};
    for (const auto& [name, loop] : loops) {
        // The last frame's order, then wizard 0 walks in front of wizard 6 at
        // (5, 75) without a frame in between; the camera is far from it.
        wizx[0] = 75;
        wizy[0] = 145;
        update();
        newang();
        zbufs();
        wizx[0] = 5;
        wizy[0] = 85;
        actioncam = 1;
        acr = dwn = 0;
        zoom = 300;
        turn = 0;
        placeaway(300);
        OrderWatch watch;
        const std::vector<int> fresh = fartonear();
        ASSERT_FALSE(std::equal(fresh.begin(), fresh.end(), order)) << "the walk changed no order";
        each = [&watch, name = name] { watch.check(name); };
        loop();
        each = nullptr;
        EXPECT_GE(watch.frames, 10) << name;
        EXPECT_EQ(watch.stale, 0) << watch.first;
    }
}

} // namespace
