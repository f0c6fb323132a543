// Play control on a freshly set-up game: keys in the three control modes, the
// camera's centring, glide and switch, the opening, fights with death and
// victory, the movement phase, the status screen and the turn hand-over.

#include "run/run.h"
#include "gfx/gfx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Every shown page is counted and handed to the running test.
int shown;
std::function<void()> each;

// More frames than any test here draws: a loop that should have ended is
// stopped with Escape, so a fault shows as a failure rather than a hang.
constexpr int RUNAWAY = 2000;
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
class Play : public ::testing::Test {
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

void setalive(const std::vector<int>& alive)
{
    for (int i = 0; i < MAXWIZ; i++)
        gone[i] = 1;
    for (int i : alive)
        gone[i] = 0;
}

// ---- Keys ------------------------------------------------------------------

struct CursorCase {
    int fromx, fromy, key, tox, toy;
};

TEST_F(Play, CursorModeMovesOneSquareAndStopsAtTheEdges)
{
    const CursorCase cases[] = {
        {145, 145, keycode::E, 145, 145}, {5, 145, keycode::E, 15, 145}, {5, 5, keycode::Z, 5, 5},
        {5, 5, keycode::C, 15, 5},        {5, 5, keycode::Q, 5, 15},     {145, 5, keycode::C, 145, 5},
        {15, 15, keycode::Z, 5, 5},       {75, 75, keycode::W, 75, 85},  {75, 75, keycode::X, 75, 65},
        {75, 75, keycode::A, 65, 75},     {75, 75, keycode::D, 85, 75},  {145, 75, keycode::D, 145, 75},
    };
    // The cursor never drags the view along, even under the action camera.
    actioncam = 1;
    for (const auto& c : cases) {
        cmode = 1;
        curx = c.fromx;
        cury = c.fromy;
        acr = dwn = 0;
        const float zoomwas = zoom;
        const int anglewas = angle;
        press(c.key);
        EXPECT_EQ(curx, c.tox) << "from (" << c.fromx << ", " << c.fromy << ") key " << c.key;
        EXPECT_EQ(cury, c.toy) << "from (" << c.fromx << ", " << c.fromy << ") key " << c.key;
        EXPECT_EQ(acr, 0.0f);
        EXPECT_EQ(dwn, 0.0f);
        EXPECT_EQ(zoom, zoomwas);
        EXPECT_EQ(angle, anglewas);
        EXPECT_EQ(wizx[0], 75);
        EXPECT_EQ(wizy[0], 145);
    }
}

struct StepCase {
    int fromx, fromy, key, tox, toy, steps;
};

TEST_F(Play, WizardModeStepsCountAndStopAtTheEdges)
{
    const StepCase cases[] = {
        {5, 75, keycode::Z, 5, 65, 1},      {75, 75, keycode::E, 85, 85, 2},    {75, 75, keycode::Z, 65, 65, 2},
        {75, 75, keycode::X, 75, 65, 1},    {145, 145, keycode::E, 145, 145, 0}, {5, 145, keycode::Q, 5, 145, 0},
        {5, 145, keycode::E, 15, 145, 1},   {145, 5, keycode::C, 145, 5, 0},    {145, 75, keycode::D, 145, 75, 0},
        {15, 5, keycode::A, 5, 5, 1},       {145, 135, keycode::W, 145, 145, 1},
    };
    for (const auto& c : cases) {
        cmode = 2;
        moving = 1;
        done = 0;
        wizx[0] = c.fromx;
        wizy[0] = c.fromy;
        curx = cury = 75;
        press(c.key);
        EXPECT_EQ(wizx[0], c.tox) << "from (" << c.fromx << ", " << c.fromy << ") key " << c.key;
        EXPECT_EQ(wizy[0], c.toy) << "from (" << c.fromx << ", " << c.fromy << ") key " << c.key;
        EXPECT_EQ(done, c.steps) << "from (" << c.fromx << ", " << c.fromy << ") key " << c.key;
        EXPECT_EQ(oldx, c.fromx);
        EXPECT_EQ(oldy, c.fromy);
        EXPECT_EQ(curx, 75);
        EXPECT_EQ(cury, 75);
        EXPECT_EQ(zoom, 100.0f);
        EXPECT_EQ(angle, 269);
    }
}

struct ViewCase {
    float fromzoom;
    std::vector<int> keys;
    std::vector<float> zooms;   // after each key
    int toangle;
};

TEST_F(Play, RotateScaleModeZoomLimitsAreTestedBeforeTheStep)
{
    const ViewCase cases[] = {
        {998, {keycode::W, keycode::W}, {1000, 1000}, 269},
        {999, {keycode::W, keycode::W}, {1001, 1001}, 269},
        {32, {keycode::X, keycode::X}, {30, 30}, 269},
        {31, {keycode::X, keycode::X}, {29, 29}, 269},
        {100, {keycode::A, keycode::A}, {100, 100}, 271},
        {100, {keycode::D}, {100}, 268},
        {100, {keycode::Q}, {102}, 270},
        {100, {keycode::C}, {98}, 268},
    };
    for (const auto& c : cases) {
        cmode = 0;
        zoom = c.fromzoom;
        angle = 269;
        for (std::size_t k = 0; k < c.keys.size(); k++) {
            press(c.keys[k]);
            EXPECT_EQ(zoom, c.zooms[k]) << "from zoom " << c.fromzoom << ", key " << k + 1;
        }
        EXPECT_EQ(angle, c.toangle) << "from zoom " << c.fromzoom;
        EXPECT_EQ(curx, 75);
        EXPECT_EQ(wizy[0], 145);
    }
}

TEST_F(Play, ToggleKeys)
{
    const int modes[][2] = {{0, 1}, {1, 0}, {2, 2}};
    for (const auto& m : modes) {
        cmode = m[0];
        press(keycode::F);
        EXPECT_EQ(cmode, m[1]) << "F from mode " << m[0];
    }

    grid = 0;
    press(keycode::L);
    EXPECT_EQ(grid, 1);
    press(keycode::L);
    EXPECT_EQ(grid, 0);

    // filled decides; the figure switches follow it whatever they held.
    const int fills[][4] = {{1, 1, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 1}};
    for (const auto& f : fills) {
        filled = f[0];
        filledpeople = f[1];
        fillpeople = f[2];
        press(keycode::BACKSPACE);
        EXPECT_EQ(filled, f[3]) << "filled " << f[0];
        EXPECT_EQ(filledpeople, f[3]) << "filled " << f[0];
        EXPECT_EQ(fillpeople, f[3]) << "filled " << f[0];
    }
}

TEST_F(Play, OnlyTheLastWaitingKeyActs)
{
    cmode = 1;
    curx = cury = 75;
    queuekey(keycode::W, 'w');
    queuekey(keycode::W, 'w');
    queuekey(keycode::D, 'd');
    keypresses();
    EXPECT_EQ(curx, 85);
    EXPECT_EQ(cury, 75);
    EXPECT_EQ(queuedkeys(), 0);
}

TEST_F(Play, OldSquareIsTakenEvenWithoutAKey)
{
    turn = 2;
    oldx = oldy = 0;
    cmode = 1;
    keypresses();
    EXPECT_EQ(oldx, 145);
    EXPECT_EQ(oldy, 75);
    EXPECT_EQ(turn, 2);
    EXPECT_EQ(cmode, 1);
    EXPECT_EQ(curx, 75);
    EXPECT_EQ(cury, 145);
    EXPECT_EQ(shown, 0);
}

TEST_F(Play, TabPassesTheTurnOutsideAPhaseAndEndsOneInside)
{
    done = 4;
    press(keycode::TAB);
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(curx, 145);
    EXPECT_EQ(cury, 145);
    EXPECT_EQ(done, 4);

    moving = 1;
    press(keycode::TAB);
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(done, moves);
}

TEST_F(Play, SIsIgnoredWhileMovingOrOffTheWizard)
{
    update();
    ASSERT_EQ(crswiz, 0);
    moving = 1;
    cmode = 1;
    press(keycode::S);
    EXPECT_EQ(cmode, 1);
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(shown, 0);

    moving = 0;
    curx = 85;
    update();
    press(keycode::S);
    EXPECT_EQ(cmode, 1);
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(moving, 0);
    EXPECT_EQ(shown, 0);

    // On another wizard's square S does nothing either.
    curx = 145;
    update();
    ASSERT_EQ(crswiz, 1);
    press(keycode::S);
    EXPECT_EQ(turn, 0);
    EXPECT_EQ(shown, 0);
}

// ---- Camera ----------------------------------------------------------------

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

TEST_F(Play, StepUnderTheActionCameraLandsOnTheCentre)
{
    actioncam = 1;
    cmode = 2;
    moving = 1;
    wizx[0] = 75;
    wizy[0] = 75;
    for (int key : {keycode::X, keycode::D, keycode::Q, keycode::C, keycode::W}) {
        press(key);
        wizpos();
        EXPECT_EQ(placex[0], hmaxx) << "key " << key;
        EXPECT_EQ(placey[0], hmaxy) << "key " << key;
    }
    EXPECT_EQ(shown, 0);

    // With the camera off, or on once the game is ending, a step leaves the pan alone.
    const int quiet[][2] = {{0, 0}, {1, 1}};
    for (const auto& q : quiet) {
        actioncam = q[0];
        leave = q[1];
        const float acrwas = acr, dwnwas = dwn;
        press(keycode::X);
        EXPECT_EQ(acr, acrwas);
        EXPECT_EQ(dwn, dwnwas);
    }
}

TEST_F(Play, NoGlideToAWizardCloserThan150)
{
    actioncam = 1;
    placeaway(149);
    const float acrwas = acr;
    for (int was : {0, 1}) {
        moving = was;
        find();
        EXPECT_EQ(moving, was);
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(acr, acrwas);
    EXPECT_EQ(zoom, 100.0f);

    actioncam = 0;
    placeaway(300);
    find();
    EXPECT_EQ(shown, 0);
}

struct GlideCase {
    int distance;
    float fromzoom;
    int moving;
    std::vector<float> zooms;   // at each frame
};

TEST_F(Play, GlideDipsTheZoomOnTheWay)
{
    const GlideCase cases[] = {
        {150, 100, 0, {96, 92, 88, 84, 80, 76, 72, 68, 64, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96}},
        {150, 30, 0, {26, 22, 18, 14, 10, 10, 10, 10, 10, 10, 14, 18, 22, 26, 30, 26, 30, 26, 30}},
        // Half way falls on a frame's start: that frame still zooms out.
        {160, 100, 1, {96, 92, 88, 84, 80, 76, 72, 68, 64, 60, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92}},
    };
    actioncam = 1;
    for (const auto& c : cases) {
        zoom = c.fromzoom;
        acr = dwn = 0;
        placeaway(c.distance);
        const float acrwas = acr, dwnwas = dwn;
        std::vector<float> zooms;
        bool hidden = true;
        each = [&] {
            zooms.push_back(zoom);
            hidden = hidden && moving == 1;
        };
        moving = c.moving;
        find();
        each = nullptr;
        EXPECT_EQ(zooms, c.zooms) << c.distance << " units from zoom " << c.fromzoom;
        EXPECT_TRUE(hidden) << "the cursor square showed during the glide";
        EXPECT_EQ(moving, c.moving);
        // Eight units a frame toward the wizard, level with the centre.
        EXPECT_NEAR(acr - acrwas, 8.0f * zooms.size(), 1e-2f);
        EXPECT_NEAR(dwn, dwnwas, 1e-3f);
    }
}

TEST_F(Play, ActionCameraSwitchIgnoresTheZoomLimits)
{
    std::vector<float> zooms;
    each = [&] { zooms.push_back(zoom); };

    actioncam = 1;
    acr = 40;
    dwn = -25;
    zoom = 150;
    press(keycode::F1);
    EXPECT_EQ(actioncam, 0);
    EXPECT_EQ(zooms, (std::vector<float>{130, 110, 90, 70, 50, 30, 10, -10, -30, -50}));
    EXPECT_EQ(acr, 0.0f);
    EXPECT_EQ(dwn, 0.0f);
    EXPECT_EQ(moving, 0);

    zooms.clear();
    zoom = 300;
    press(keycode::F1);
    EXPECT_EQ(actioncam, 1);
    ASSERT_GE(zooms.size(), 10u);
    EXPECT_EQ(std::vector<float>(zooms.begin(), zooms.begin() + 10),
              (std::vector<float>{320, 340, 360, 380, 400, 420, 440, 460, 480, 500}));
    // Whatever glide follows ends where it began.
    EXPECT_EQ(zoom, 500.0f);
    EXPECT_EQ(moving, 0);
}

TEST_F(Play, ActionCameraSwitchInsideAPhaseKeepsItGoing)
{
    cmode = 2;
    moving = 1;
    bool hidden = true;
    each = [&] { hidden = hidden && moving == 1; };
    press(keycode::F1);
    EXPECT_EQ(actioncam, 1);
    EXPECT_EQ(moving, 1);
    EXPECT_EQ(cmode, 2);
    EXPECT_GE(shown, 10);
    EXPECT_TRUE(hidden);
}

TEST_F(Play, OpeningShrinksTheFirstFiveBallsBack)
{
    readfigures();
    float before[MAXWIZ][50];
    for (int w = 0; w < MAXWIZ; w++)
        for (int e = 0; e < 50; e++)
            before[w][e] = wiz[w][e];

    zoom = 300;
    filledpeople = 0;
    std::vector<float> radius;
    bool atstart = true;
    each = [&] {
        radius.push_back(wiz[3][4]);
        atstart = atstart && moving == 1 && zoom == 100.0f;
    };
    start_thing();

    ASSERT_EQ(radius.size(), 10u);
    for (int k = 0; k < 10; k++)
        EXPECT_NEAR(radius[k], before[3][4] + 1.0f - 0.1f * (k + 1), 1e-5f) << "frame " << k;
    EXPECT_TRUE(atstart) << "an opening frame showed the cursor or another zoom";
    EXPECT_EQ(moving, 0);
    for (int w = 0; w < MAXWIZ; w++) {
        for (int e = 0; e < 50; e++) {
            const bool radiusofthefirstfive = e % 4 == 0 && e >= 4 && e <= 20;
            if (radiusofthefirstfive)
                EXPECT_NEAR(wiz[w][e], before[w][e], 1e-5f) << "wizard " << w << " entry " << e;
            else
                EXPECT_EQ(wiz[w][e], before[w][e]) << "wizard " << w << " entry " << e;
        }
    }
}

// ---- Fights ----------------------------------------------------------------

// Wizard 0 steps from (75, 145) onto wizard 1 at (85, 145) and they fight.
void meet(int att, int def)
{
    turn = 0;
    playhit = 1;
    gone[1] = 0;
    wizatt[0] = att;
    wizdef[1] = def;
    wizx[1] = 85;
    wizy[1] = 145;
    oldx = 75;
    oldy = 145;
    wizx[0] = 85;
    wizy[0] = 145;
    done = 3;
    collision();
}

// A fight whose A - D comes out as `margin`. Every fight reseeds from the
// clock, so the rolls are known in advance within the second; should the
// second turn over in between, the fight is simply fought again.
void fightwithmargin(int margin, int def)
{
    for (int tries = 0; tries < 3; tries++) {
        randomize();
        const int r1 = bgi_random(15);
        const int r2 = bgi_random(15);
        meet(def + r2 + margin - r1, def);
        if (fightadd1 == r1 && fightadd2 == r2)
            return;
    }
    FAIL() << "the rolls could not be foreseen";
}

struct OutcomeCase {
    int margin, def;
    int defafter;
    bool dies;
};

TEST_F(Play, FightOutcomeFollowsTheMargin)
{
    const OutcomeCase cases[] = {
        {-14, 5, 5, false}, {-3, 5, 5, false}, {0, 1, 1, false}, {0, 5, 5, false},
        {1, 5, 4, false},   {2, 3, 2, false},  {1, 1, 0, true},  {2, 1, 0, true},
        {3, 5, 4, true},    {3, 1, 0, true},   {14, 2, 1, true},
    };
    for (const auto& c : cases) {
        const int framesbefore = shown;
        fightwithmargin(c.margin, c.def);
        const int a = wizatt[0] + fightadd1;
        const int d = c.def + fightadd2;
        ASSERT_EQ(a - d, c.margin);
        EXPECT_EQ(wizdef[1], c.defafter) << "margin " << c.margin << " defence " << c.def;
        EXPECT_EQ(gone[1], c.dies ? 1 : 0) << "margin " << c.margin << " defence " << c.def;
        if (c.dies) {
            EXPECT_EQ(wizx[1], DEADPOS);
            EXPECT_EQ(wizy[1], DEADPOS);
            EXPECT_EQ(wizx[0], 85);
            EXPECT_EQ(wizy[0], 145);
            EXPECT_EQ(shown - framesbefore, 13) << "the death animation";
        } else {
            EXPECT_EQ(wizx[1], 85);
            EXPECT_EQ(wizy[1], 145);
            EXPECT_EQ(wizx[0], 75);
            EXPECT_EQ(wizy[0], 145);
            EXPECT_EQ(shown, framesbefore);
        }
        EXPECT_EQ(done, moves) << "margin " << c.margin;
        EXPECT_EQ(leave, 0);
    }
}

TEST_F(Play, EveryRatingPairFollowsTheTableForTheRollsDrawn)
{
    for (int att = 1; att <= 5; att++) {
        for (int def = 1; def <= 5; def++) {
            meet(att, def);
            ASSERT_GE(fightadd1, 0);
            ASSERT_LE(fightadd1, 14);
            ASSERT_GE(fightadd2, 0);
            ASSERT_LE(fightadd2, 14);
            const int a = att + fightadd1;
            const int d = def + fightadd2;
            const bool hit = a > d;
            const bool dies = a > d + 2 || (hit && def == 1);
            EXPECT_EQ(wizdef[1], hit ? def - 1 : def) << att << " vs " << def;
            EXPECT_EQ(gone[1], dies ? 1 : 0) << att << " vs " << def;
            EXPECT_EQ(wizx[0], dies ? 85 : 75) << att << " vs " << def;
            EXPECT_EQ(wizatt[0], att) << "the attacker is never harmed";
            EXPECT_EQ(done, moves);
        }
    }
}

TEST_F(Play, DeathDrawsOutlinesAndRestoresTheFigureChoice)
{
    for (int choice : {0, 1}) {
        fillpeople = filledpeople = choice;
        bool outlined = true;
        bool stillthere = true;
        each = [&] {
            outlined = outlined && filledpeople == 0;
            stillthere = stillthere && gone[1] == 0 && wizx[1] == 85 && wizx[0] == 75;
        };
        fightwithmargin(5, 3);
        EXPECT_EQ(gone[1], 1);
        EXPECT_TRUE(outlined) << "choice " << choice;
        EXPECT_TRUE(stillthere) << "the loser left before its death was shown";
        EXPECT_EQ(filledpeople, choice);
        each = nullptr;
    }
}

struct CountCase {
    std::vector<int> alive;
    int attacker, defender;
    int nomore, winnerbloke;
};

TEST_F(Play, FightsCountTheDeadAndTheHighestLiving)
{
    const CountCase cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, 0, 1, 0, 7},
        {{0, 1, 2, 3, 4, 5, 6}, 0, 1, 1, 6},
        {{0, 2, 4, 6, 7}, 2, 4, 3, 7},
        {{1, 3, 5}, 1, 3, 5, 5},
        {{0, 7}, 0, 7, 6, 7},
    };
    for (const auto& c : cases) {
        setalive(c.alive);
        turn = c.attacker;
        playhit = c.defender;
        wizatt[c.attacker] = -20;   // cannot hit: nobody dies
        wizdef[c.defender] = 3;
        oldx = wizx[c.attacker];
        oldy = wizy[c.attacker];
        collision();
        EXPECT_EQ(nomore, c.nomore) << "attacker " << c.attacker;
        EXPECT_EQ(winnerbloke, c.winnerbloke) << "attacker " << c.attacker;
        EXPECT_EQ(leave, 0);
    }
}

TEST_F(Play, LastKillShowsTheVictoryUntilTheWaitingKey)
{
    for (int i = 0; i < MAXWIZ; i++) {
        gone[i] = i == 2 || i == 6 ? 0 : 1;
        if (gone[i]) {
            wizx[i] = wizy[i] = DEADPOS;
        }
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
    // Pressed during the fight: dropped as the victory screen starts. The key
    // pressed while its first pass shows ends it after that pass.
    queuekey(keycode::W, 'w');
    int victoryshows = 0;
    each = [&] {
        victoryshows += leave == 1;
        if (victoryshows == 1)
            queuekey(keycode::W, 'w');
    };
    collision();

    EXPECT_EQ(gone[6], 1);
    EXPECT_EQ(wizx[2], 5);
    EXPECT_EQ(wizy[2], 75);
    EXPECT_EQ(nomore, 7);
    EXPECT_EQ(winnerbloke, 2);
    EXPECT_EQ(leave, 1);
    EXPECT_EQ(shown, 13 + 2 + 2) << "death, two board frames, one pass of two shows";
    EXPECT_EQ(victoryshows, 2);
    EXPECT_EQ(queuedkeys(), 1) << "the victory screen only looks for a key";
    // The box is drawn last in each pass, over the names.
    EXPECT_EQ(pagepixel(380, scaley(190)), 11);
    EXPECT_EQ(pagepixel(252, scaley(155)), 11);
}

TEST_F(Play, DeathChangesTheLosersRowOnly)
{
    readfigures();
    playhit = 2;
    float before[MAXWIZ][50];
    for (int w = 0; w < MAXWIZ; w++)
        for (int e = 0; e < 50; e++)
            before[w][e] = wiz[w][e];
    std::vector<float> radius;
    each = [&] { radius.push_back(wiz[2][8]); };
    death();

    ASSERT_EQ(radius.size(), 13u);
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(radius[k], before[2][8] + 0.09 * (k + 1), 1e-5) << "swelling frame " << k;
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(radius[6 + k], before[2][8] + 0.54 - 0.18 * (k + 1), 1e-5) << "shrinking frame " << k;
    for (int w = 0; w < MAXWIZ; w++) {
        for (int e = 0; e < 50; e++) {
            double change = 0;
            if (w == 2 && e >= 4 && e <= 32 && e % 4 == 0)
                change += 0.54 - 0.72;
            if (w == 2 && e >= 3 && e <= 24 && e % 3 == 0)
                change += 1.5;
            EXPECT_NEAR(wiz[w][e], before[w][e] + change, 1e-5) << "wizard " << w << " entry " << e;
        }
    }
}

// The dying figure's balls shrink below a zero radius before they come
// apart. Panned across every row near the top and bottom edges, its death
// must still draw inside the page; it runs in a child so that a stray write
// fails this test alone.
TEST_F(Play, DeathNearThePageEdgesStaysOnThePage)
{
    playhit = 0;
    turn = 1;
    float row[50];
    for (int e = 0; e < 50; e++)
        row[e] = wiz[0][e];
    const auto sweep = [&row] {
        for (int pan = -300; pan <= 300; pan++) {
            for (int e = 0; e < 50; e++)
                wiz[0][e] = row[e];
            dwn = static_cast<float>(pan);
            update();
            newang();
            point_workout();
            shown = 0;
            death();
        }
        std::exit(0);
    };
    EXPECT_EXIT(sweep(), ::testing::ExitedWithCode(0), "");
}

// ---- Movement phase ---------------------------------------------------------

struct WalkCase {
    std::vector<int> keys;   // one a frame, then nothing
    int tox, toy, steps;
};

TEST_F(Play, PhaseEndsAtTheAllowanceAndPassesTheTurn)
{
    const std::vector<int> nine(9, keycode::X);
    std::vector<int> ten = nine;
    ten.push_back(keycode::X);
    std::vector<int> ninediagonal = nine;
    ninediagonal.push_back(keycode::C);
    std::vector<int> bumping = {keycode::W, keycode::W, keycode::A};   // blocked at the top edge, then a step
    bumping.insert(bumping.end(), nine.begin(), nine.end());
    const WalkCase cases[] = {
        {ten, 75, 45, 10},
        {ninediagonal, 85, 45, 11},
        {bumping, 65, 55, 10},
    };
    for (const auto& c : cases) {
        loadstate();
        deftables();
        menu();
        onshow = nullptr;
        start();
        onshow = onframe;
        std::size_t next = 0;
        int lastturn = -1, lasty = -1;
        each = [&] {
            lastturn = turn;
            lasty = wizy[0];
            if (next < c.keys.size())
                queuekey(c.keys[next++], 0);
        };
        update();
        press(keycode::S);
        EXPECT_EQ(wizx[0], c.tox);
        EXPECT_EQ(wizy[0], c.toy);
        EXPECT_EQ(done, c.steps);
        EXPECT_EQ(lastturn, 0) << "the last step's frame was not drawn";
        EXPECT_EQ(lasty, c.toy);
        EXPECT_EQ(turn, 1);
        EXPECT_EQ(curx, 145);
        EXPECT_EQ(cury, 145);
        EXPECT_EQ(cmode, 1);
        EXPECT_EQ(moving, 0);
    }
}

TEST_F(Play, SThenTabPassesWithoutAStep)
{
    cmode = 0;
    each = [] {
        if (shown == 1)
            queuekey(keycode::TAB, '\t');
    };
    update();
    press(keycode::S);
    EXPECT_EQ(wizx[0], 75);
    EXPECT_EQ(wizy[0], 145);
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(cmode, 1);
    EXPECT_EQ(moving, 0);
}

TEST_F(Play, MeetingAWizardFightsOnceAndEndsThePhase)
{
    each = [] {
        if (done < moves)
            queuekey(keycode::X, 'x');
    };
    // Wizard 1 stands one step below, and the foreseen rolls make the fight a
    // hit that cannot kill, so a second fight would show in its defence.
    bool foreseen = false;
    for (int tries = 0; tries < 3 && !foreseen; tries++) {
        turn = 0;
        wizx[0] = curx = 75;
        wizy[0] = cury = 145;
        wizx[1] = 75;
        wizy[1] = 135;
        wizdef[1] = 5;
        randomize();
        const int r1 = bgi_random(15);
        const int r2 = bgi_random(15);
        wizatt[0] = 5 + r2 + 1 - r1;
        update();
        press(keycode::S);
        foreseen = fightadd1 == r1 && fightadd2 == r2;
    }
    ASSERT_TRUE(foreseen) << "the rolls could not be foreseen";
    EXPECT_EQ(wizdef[1], 4);
    EXPECT_EQ(gone[1], 0);
    EXPECT_EQ(wizx[0], 75);
    EXPECT_EQ(wizy[0], 145);
    EXPECT_EQ(done, moves);
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(moving, 0);
}

TEST_F(Play, DeadWizardIsNotMet)
{
    gone[1] = 1;
    wizx[1] = 75;
    wizy[1] = 135;
    each = [] { queuekey(shown == 1 ? keycode::X : keycode::TAB, 0); };
    update();
    press(keycode::S);
    EXPECT_EQ(wizx[0], 75);
    EXPECT_EQ(wizy[0], 135);
    EXPECT_EQ(done, moves) << "ended by Tab, not by a fight";
    EXPECT_EQ(turn, 2);
}

TEST_F(Play, EscapeEndsThePhaseAndTheGameWithoutAGlide)
{
    actioncam = 1;
    turn = 1;
    update();
    wizpos();
    const int dx = hmaxx - placex[1], dy = hmaxy - placey[1];
    ASSERT_GE(dx * dx + dy * dy, 150 * 150) << "wizard 1 must be far enough to glide to";
    turn = 0;
    each = [] {
        if (shown == 1)
            queuekey(keycode::ESC, 27);
    };
    update();
    press(keycode::S);
    EXPECT_EQ(leave, 1);
    EXPECT_EQ(shown, 1) << "no frame after Escape, no glide";
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(moving, 0);
    EXPECT_EQ(cmode, 1);
}

// ---- Status screen ---------------------------------------------------------

// White pixels of a one-character cell at a logical point.
int whitein(int lx, int ly)
{
    int n = 0;
    for (int row = scaley(ly); row < scaley(ly) + 32; row++)
        for (int col = lx; col < lx + 16; col++)
            n += pagepixel(col, row) == 15;
    return n;
}

TEST_F(Play, StatusWithNoWizardUnderTheCursorDoesNothing)
{
    curx = cury = 75;
    update();
    ASSERT_EQ(crswiz, NOWIZ);
    press(keycode::I);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(actscr, 1);
    EXPECT_EQ(queuedkeys(), 0);
}

TEST_F(Play, StatusShowsTheRatingsUntilAKeyAndEatsIt)
{
    curx = 145;
    cury = 5;
    update();
    ASSERT_EQ(crswiz, 3);
    struct Seen {
        int attack, defence, background, prompt;
        bool swapped;
    };
    // The labels reach into the digits' cells, so a digit shows as more white
    // there than the label alone leaves.
    const auto show = [](int att, int def) {
        wizatt[3] = att;
        wizdef[3] = def;
        // A board frame first, as in play: it leaves the drawing colour white.
        display();
        Seen seen{};
        each = [&seen] {
            seen.attack = whitein(250, 116);
            seen.defence = whitein(270, 232);
            seen.background = pagepixel(600, 20);
            for (int col = 439; col < 439 + 14 * 11; col++)
                for (int row = scaley(309); row < scaley(309) + 28; row++)
                    seen.prompt += pagepixel(col, row) == 14;
            queuekey(keycode::W, 'w');
        };
        const int pagewas = actscr;
        press(keycode::I);
        seen.swapped = actscr == 1 - pagewas && nexscr == pagewas;
        each = nullptr;
        return seen;
    };
    cmode = 0;
    const Seen none = show(0, 6);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(queuedkeys(), 0);
    EXPECT_EQ(zoom, 100.0f) << "the closing key acted in the game";
    EXPECT_TRUE(none.swapped);
    EXPECT_EQ(none.background, 1);
    EXPECT_GT(none.prompt, 0);

    const Seen both = show(3, 5);
    EXPECT_GT(both.attack, none.attack);
    EXPECT_GT(both.defence, none.defence);
    const Seen attackonly = show(5, 0);
    EXPECT_GT(attackonly.attack, none.attack);
    EXPECT_EQ(attackonly.defence, none.defence);
}

// ---- Turn hand-over --------------------------------------------------------

struct HandoverCase {
    std::vector<int> alive;
    int from, to;
};

TEST_F(Play, TurnGoesToTheNextLivingWizard)
{
    const HandoverCase cases[] = {
        {{0, 3, 5}, 5, 0},
        {{3}, 3, 3},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 9, 0},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 7, 0},
        {{0, 1, 6}, 1, 6},
        {{2, 4}, 4, 2},
    };
    // With the action camera off the view stays where it is.
    acr = 13;
    dwn = -7;
    for (const auto& c : cases) {
        setalive(c.alive);
        turn = c.from;
        curx = cury = 75;
        change_turn();
        EXPECT_EQ(turn, c.to) << "from " << c.from;
        EXPECT_EQ(curx, wizx[c.to]) << "from " << c.from;
        EXPECT_EQ(cury, wizy[c.to]) << "from " << c.from;
    }
    EXPECT_EQ(acr, 13.0f);
    EXPECT_EQ(dwn, -7.0f);
    EXPECT_EQ(shown, 0);
}

TEST_F(Play, ActionCameraGlidesOnlyWhenTheTurnMoves)
{
    actioncam = 1;
    for (int w : {1, 5}) {
        turn = w;
        update();
        wizpos();
        const int dx = hmaxx - placex[w], dy = hmaxy - placey[w];
        ASSERT_GE(dx * dx + dy * dy, 150 * 150) << "wizard " << w << " is too near to glide to";
    }
    setalive({1});
    turn = 1;
    change_turn();
    EXPECT_EQ(turn, 1);
    EXPECT_EQ(curx, 145);
    EXPECT_EQ(cury, 145);
    EXPECT_EQ(shown, 0) << "a glide ran though the turn stayed";

    gone[5] = 0;
    change_turn();
    EXPECT_EQ(turn, 5);
    EXPECT_GT(shown, 0) << "no glide to the new wizard";
}

} // namespace
