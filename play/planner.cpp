// The hard and expert levels' plan: one turn ahead, with the exact odds of every fight.
//
// For each square it could end its turn on, it works out the chance of being
// attacked there before its next turn, from a model of each other wizard
// that blends two ways of playing: purposeful, attacking whoever it has the
// best odds against when it can reach one, and a random walker's, whose
// chance of stepping onto each square is reckoned walk by walk. The blend is
// weighted by how often that wizard attacked when it could. It then takes
// the attack or the square worth most: a kill at the share of the game it
// brings, a wound dealt or taken at a fraction of that, being killed at the
// whole game, and among safe squares the one farthest from the others. With
// two left and the other purposeful, it keeps out of the other's reach while
// it can, so that the other must come into its own and be struck first.
// When nobody has been hurt for longer than a normal computer waits, it
// closes in, so that every game ends.
//
// The expert plans the same way with two changes: among random walkers it
// waits far longer, and among purposeful wizards it plays the round out to
// its next turn, each other wizard as the normal level would.

#include "play/play.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int MAXSTEPS = 16;     // steps a walk can have taken, as the model counts them
constexpr float PASSWALK = 0.1f; // a random walker's chance of passing at once
constexpr float WOUNDSHARE = 0.25f; // a wound dealt, against the kill it leads to
constexpr float WOUNDCOST = 0.1f;   // a wound taken, against being killed
constexpr float PURPOSEFUL = 0.5f;  // the weight from which a wizard counts as purposeful
constexpr float NOTAIMED = 0.15f;   // a purposeful wizard's chance of taking a lesser target
constexpr float FARNESS = 0.01f;    // a square's worth for each square away from the nearest wizard
constexpr float STEPCOST = 0.005f;  // a square's worth for each step of the walk there: no
                                    // walk for nothing, which would only cost keys
// Rounds without a wound before it closes in whatever the odds: more than
// any normal computer waits, so that those come to it, and the more, the
// less the others attack when they can, since then they fight each other.
// With two left, none of the more and half the wait of a weak attack: a wait
// between two hard wizards is only a stand-off, which costs keys.
constexpr float QUIETROUNDS = 7;
constexpr float QUIETMORE = 8;
// The expert's patience with random walkers: while more than two stand and
// every other one walks where its dice send it, they thin each other out and
// each walk that ends on the expert is a fight it defends, so it keeps away
// and a kill is worth little; the wait is bounded so that every game ends.
constexpr float WALKERS = 0.3f;  // the mean weight below which the others count as walkers
constexpr int WALKERWAIT = 150;  // rounds without a wound before it closes in on walkers
constexpr float WALKERKILL = 0.1f; // a kill among walkers, against its share of the game

// ---- The account of the others' play, kept at every hand-over --------------

int chances[MAXWIZ];             // turns a wizard began able to reach another
int attacks[MAXWIZ];             // of those, the turns it fought in
bool could[MAXWIZ];              // the turn that is on began with another in reach
int fightsat;                    // fights when the turn that is on began

// ---- The others as the plan sees them ---------------------------------------

float walked[MAXWIZ][SQUARES];   // a random walk's expected arrivals on each square
float weight[MAXWIZ];            // how purposeful each model is, 0..1
float aimed[MAXWIZ];             // a purposeful wizard's chance of taking this one, if in reach

bool anyplanner()
{
    for (int w = 0; w < players; w++)
        if (computer[w] == 1 && (level[w] == HARD || level[w] == EXPERT))
            return true;
    return false;
}

bool reachesanother(int w)
{
    reach(w, mine);
    for (int o = 0; o < players; o++)
        if (o != w && alive(o) && mine.steps[squareof(o)] != FAR)
            return true;
    return false;
}

// A random walker's expected arrivals on each square in wizard w's next
// turn, with the others where they stand: a walk ends on meeting one of them.
void walkof(int w, float* arrivals)
{
    static float mass[MAXSTEPS][SQUARES];
    const int steps = std::min(moves, MAXSTEPS);
    for (int s = 0; s < steps; s++)
        std::fill(mass[s], mass[s] + SQUARES, 0.0f);
    std::fill(arrivals, arrivals + SQUARES, 0.0f);
    if (steps == 0)
        return;
    mass[0][squareof(w)] = 1 - PASSWALK;
    for (int s = 0; s < steps; s++)
        for (int sq = 0; sq < SQUARES; sq++) {
            const float m = mass[s][sq];
            if (m == 0)
                continue;
            int n = 0;
            for (const Way& k : WAYTABLE)
                n += onboard(column(sq) + k.dx, row(sq) + k.dy);
            const float each = m / static_cast<float>(n + 1); // and Tab
            for (const Way& k : WAYTABLE) {
                const int cx = column(sq) + k.dx, cy = row(sq) + k.dy;
                if (!onboard(cx, cy))
                    continue;
                const int to = cx + cy * SIDE;
                arrivals[to] += each;
                if (held[to] == NOWIZ && s + k.cost < steps)
                    mass[s + k.cost][to] += each;
            }
        }
}

// The models of the others, for this wizard standing anywhere but where it
// is, on the board survey() left.
void model()
{
    const int me = turn;
    held[squareof(me)] = NOWIZ;
    for (int o = 0; o < players; o++) {
        if (o == me || !alive(o))
            continue;
        const int from = squareof(o);
        held[from] = NOWIZ;
        walkof(o, walked[o]);
        held[from] = o;
        weight[o] = (attacks[o] + 1.0f) / (chances[o] + 2.0f);
        // Whom it would rather attack than this wizard, among those it reaches.
        float best = -1;
        for (int x = 0; x < players; x++)
            if (x != o && x != me && alive(x) && theirs[o].steps[squareof(x)] != FAR)
                best = std::max(best, killodds(wizatt[o], wizdef[x]));
        const float odds = killodds(wizatt[o], wizdef[me]);
        aimed[o] = odds > best ? 1.0f : odds == best ? 0.5f : NOTAIMED;
    }
    held[squareof(me)] = me;
}

// The chance that the others attack this wizard on square sq before its next
// turn and kill it, and the wounds they would deal it, leaving out wizard
// spared (killed in getting there).
struct Danger {
    float kill, wounds;
};

Danger danger(int sq, int spared)
{
    Danger d{0, 0};
    float safe = 1;
    for (int o = 0; o < players; o++) {
        if (o == turn || o == spared || !alive(o))
            continue;
        const float purposeful = theirs[o].steps[sq] != FAR ? aimed[o] : 0.0f;
        const float attacked = weight[o] * purposeful + (1 - weight[o]) * std::min(1.0f, walked[o][sq]);
        safe *= 1 - attacked * killodds(wizatt[o], wizdef[turn]);
        d.wounds += attacked * woundodds(wizatt[o], wizdef[turn]);
    }
    d.kill = 1 - safe;
    return d;
}

float cost(const Danger& d) { return d.kill + WOUNDCOST * d.wounds; }

// The best of the choices seen so far, by worth, then nearness to the
// middle, then fewest steps.
struct Choice {
    int end = -1;                // the square the walk ends on, or is sent back to
    int target = NOWIZ;          // the wizard attacked from there, or NOWIZ
    float worth = 0;

    void offer(int sq, int whom, float w)
    {
        if (end != -1) {
            if (w < worth)
                return;
            if (w == worth && (offmiddle(sq) > offmiddle(end) ||
                               (offmiddle(sq) == offmiddle(end) && mine.steps[sq] >= mine.steps[end])))
                return;
        }
        end = sq;
        target = whom;
        worth = w;
    }
};

// The squares next to wizard `target` this wizard can step in from within the turn.
template <typename Each> void approaches(int target, Each each)
{
    const int start = squareof(turn);
    for (int way : TRYORDER) {
        const int cx = column(squareof(target)) - WAYTABLE[way].dx, cy = row(squareof(target)) - WAYTABLE[way].dy;
        if (!onboard(cx, cy))
            continue;
        const int sq = cx + cy * SIDE;
        if (mine.steps[sq] < moves && (held[sq] == NOWIZ || sq == start))
            each(sq);
    }
}

// Whether a wizard on square from can strike one on sq within a turn, its walk
// free of others: it needs a square next to sq within all the steps but the last.
bool strikes(int from, int sq)
{
    const int dx = std::abs(column(from) - column(sq)), dy = std::abs(row(from) - row(sq));
    return dx + dy <= moves || (dx + dy == moves + 1 && dx > 0 && dy > 0);
}

// ---- The expert's round ahead ---------------------------------------------------

constexpr int LIKELIEST = 3;     // fights in a round after which only the likeliest outcome is played
// The chance that one in reach of the expert after the round strikes it: the
// normal level strikes whom it has the best odds of killing, so more when the
// expert is that one, less when another is.
constexpr float AIMEXPOSED = 0.8f; // the expert its best target; half this for one of two alike
constexpr float EXPOSED = 0.3f;    // another its best target

int seat;                        // the expert the round is played out for

void put(int w, int sq)
{
    wizx[w] = column(sq) * 10 + 5;
    wizy[w] = row(sq) * 10 + 5;
}

// The expert's hold on the game once the round is over: nothing if dead, else
// its strength's share of the living's, by the defence it has left and its
// attack, at the chance that none of those who can reach it kills it.
float standing()
{
    if (!alive(seat))
        return 0;
    auto strength = [](int w) { return static_cast<float>((wizdef[w] + 1) * (wizatt[w] + 3)); };
    float all = 0;
    for (int w = 0; w < players; w++)
        if (alive(w))
            all += strength(w);
    float safe = 1;
    for (int w = 0; w < players; w++) {
        if (w == seat || !alive(w) || !strikes(squareof(w), squareof(seat)))
            continue;
        float best = -1;
        for (int x = 0; x < players; x++)
            if (x != w && x != seat && alive(x) && strikes(squareof(w), squareof(x)))
                best = std::max(best, killodds(wizatt[w], wizdef[x]));
        const float odds = killodds(wizatt[w], wizdef[seat]);
        const float aim = odds > best ? AIMEXPOSED : odds == best ? AIMEXPOSED / 2 : EXPOSED;
        safe *= 1 - aim * odds;
    }
    return safe * strength(seat) / all;
}

float turnsfrom(int next, int fought);

// Wizard a's fight with d from square via, over its three outcomes, the round
// then played on from seat next; past LIKELIEST fights only the likeliest.
float fight(int a, int d, int via, int next, int fought)
{
    const float k = killodds(wizatt[a], wizdef[d]), w = woundodds(wizatt[a], wizdef[d]), m = 1 - k - w;
    const bool all = fought < LIKELIEST;
    const int likeliest = m >= k && m >= w ? MISS : w >= k ? WOUND : KILL;
    float v = 0;
    put(a, via);
    if (all || likeliest == MISS)
        v += (all ? m : 1) * turnsfrom(next, fought + 1);
    if (all || likeliest == WOUND) {
        wizdef[d]--;
        v += (all ? w : 1) * turnsfrom(next, fought + 1);
        wizdef[d]++;
    }
    if (all || likeliest == KILL) {
        const int x = wizx[d], y = wizy[d];
        wizx[a] = x;
        wizy[a] = y;
        wizx[d] = wizy[d] = DEADPOS;
        gone[d] = 1;
        v += (all ? k : 1) * turnsfrom(next, fought + 1);
        gone[d] = 0;
        wizx[d] = x;
        wizy[d] = y;
        put(a, via);
    }
    return v;
}

// The round from seat next on to the expert's next turn, each other wizard
// playing the normal level's plan.
float turnsfrom(int next, int fought)
{
    int o = next % players;
    while (o != seat && !alive(o))
        o = (o + 1) % players;
    if (o == seat || !alive(seat))
        return standing();
    const int x = wizx[o], y = wizy[o];
    turn = o;
    int end, target;
    normalchoice(end, target);
    turn = seat;
    float v;
    if (target == NOWIZ) {
        put(o, end);
        v = turnsfrom(o + 1, fought);
    } else
        v = fight(o, target, end, o + 1, fought);
    wizx[o] = x;
    wizy[o] = y;
    return v;
}

// The expert's share after walking to end, attacking target from there
// unless NOWIZ, and the others' turns up to its next.
float lookahead(int end, int target)
{
    seat = turn;
    const int x = wizx[seat], y = wizy[seat];
    float v;
    if (target == NOWIZ) {
        put(seat, end);
        v = turnsfrom(seat + 1, 0);
    } else
        v = fight(seat, target, end, seat + 1, 0);
    wizx[seat] = x;
    wizy[seat] = y;
    turn = seat;
    return v;
}

// ---- The expert's duel ------------------------------------------------------------
//
// With two left the expert weighs each square and each attack by what the
// other can answer, and values the position it is then left with, its turn
// again, from a small game solved over the two defences with the fights' exact
// odds: whether it can strike the other, or the two stand apart. A purposeful
// other answers with what is worst for the expert, or now and then as the
// normal level would; a walker with what its walk brings. The model's weight
// blends the two.

constexpr int DEFENCES = 6;         // defences 1..5, by their own value
constexpr int SOLVING = 500;        // rounds of the small game's values worked out
constexpr float WALKERHIT = 0.2f;   // a walker's chance of stepping onto a wizard in its reach
constexpr float WALKERFAR = 0.02f;  // and onto one out of it
constexpr float FIRSTSTRIKE = 0.9f; // the chance that a purposeful other ends a stand-off by
                                    // coming into reach: it tires first, as the levels do
constexpr float ASNORMAL = 0.3f;    // the weight of the normal level's answer against the worst
constexpr float DUELSTEP = 0.0005f; // a square's worth for each step of the walk there
constexpr int DUELMORE = 5;         // rounds more than hard's wait before the expert closes in

// The value to the wizard about to move, by its defence and the other's, of
// standing in reach of the other (so that it may strike first) or apart.
struct Duel {
    float strike[DEFENCES][DEFENCES], apart[DEFENCES][DEFENCES];
};

int defence(int d) { return std::clamp(d, 1, DEFENCES - 1); }

// What an attacker of rating att gets from a blow at defence def: a kill, or
// the values after a wound and after a miss.
float hit(int att, int def, float wounded, float missed)
{
    const float k = killodds(att, def), w = woundodds(att, def);
    return k + w * wounded + (1 - k - w) * missed;
}

// The small game between a purposeful wizard of attack a, to move, and one of
// attack b: each one's values as the mover, `mine` and `yours`. In reach it
// strikes, or steps apart; apart, the stand-off ends with the first strike
// to one of them, or the mover steps into reach.
void solve(int a, int b, Duel& mine, Duel& yours)
{
    for (Duel* d : {&mine, &yours})
        for (int i = 0; i < DEFENCES; i++)
            for (int j = 0; j < DEFENCES; j++)
                d->strike[i][j] = d->apart[i][j] = 0.5f;
    Duel* side[2] = {&mine, &yours};
    const int att[2] = {a, b};
    for (int round = 0; round < SOLVING; round++)
        for (int i = 1; i < DEFENCES; i++)
            for (int j = 1; j < DEFENCES; j++)
                for (int s = 0; s < 2; s++) {
                    Duel& me = *side[s];
                    const Duel& other = *side[1 - s];
                    const int dm = s == 0 ? i : j, dt = s == 0 ? j : i;
                    const float wounded = dt > 1 ? 1 - other.strike[dt - 1][dm] : 1.0f;
                    const float strike = hit(att[s], dt, wounded, 1 - other.strike[dt][dm]);
                    me.strike[dm][dt] = std::max(strike, 1 - other.apart[dt][dm]);
                    me.apart[dm][dt] =
                        std::max(FIRSTSTRIKE * me.strike[dm][dt] + (1 - FIRSTSTRIKE) * (1 - other.strike[dt][dm]),
                                 1 - other.strike[dt][dm]);
                }
}

// The same against a random walker of attack b, whose turn is a blow with
// some chance, after which it stands in reach, and else leaves the two as
// they were.
void solvewalker(int a, int b, Duel& mine)
{
    for (int i = 0; i < DEFENCES; i++)
        for (int j = 0; j < DEFENCES; j++)
            mine.strike[i][j] = mine.apart[i][j] = 0.5f;
    for (int round = 0; round < SOLVING; round++)
        for (int i = 1; i < DEFENCES; i++)
            for (int j = 1; j < DEFENCES; j++) {
                auto walks = [&](float chance, float same) {
                    const float k = killodds(b, i), w = woundodds(b, i);
                    return chance * (w * mine.strike[std::max(i - 1, 1)][j] + (1 - k - w) * mine.strike[i][j]) +
                           (1 - chance) * same;
                };
                const float wounded = j > 1 ? walks(WALKERHIT, mine.strike[i][j - 1]) : 1.0f;
                const float away = walks(WALKERFAR, mine.apart[i][j]);
                mine.strike[i][j] = std::max(hit(a, j, wounded, walks(WALKERHIT, mine.strike[i][j])), away);
                mine.apart[i][j] = std::max(away, walks(WALKERHIT, mine.strike[i][j]));
            }
}

// The normal level's answer, for wizard o, to the expert standing on sq with
// defences dm and dt: whether it attacks the expert, else the square it ends on.
int normalanswer(int sq, int o, int dm, int dt, bool& strikesit)
{
    const int me = turn, x = wizx[me], y = wizy[me], keptmine = wizdef[me], keptits = wizdef[o];
    const Reach mysteps = mine, itssteps = theirs[o];
    put(me, sq);
    wizdef[me] = dm;
    wizdef[o] = dt;
    turn = o;
    int end, target;
    normalchoice(end, target);
    turn = me;
    wizx[me] = x;
    wizy[me] = y;
    wizdef[me] = keptmine;
    wizdef[o] = keptits;
    hold();
    mine = mysteps;
    theirs[o] = itssteps;
    strikesit = target == me;
    return end;
}

// The expert's worth of standing on sq, the other (o) to answer, their
// defences then dm and dt, from the small games' values.
float answered(int sq, int o, int dm, int dt, const Duel& sure, const Duel& walk)
{
    dm = defence(dm);
    dt = defence(dt);
    const float k = killodds(wizatt[o], dm), w = woundodds(wizatt[o], dm);
    // The other's blow, after which it stands next to the expert.
    auto blow = [&](const Duel& v) { return w * v.strike[std::max(dm - 1, 1)][dt] + (1 - k - w) * v.strike[dm][dt]; };
    auto after = [&](const Duel& v, int end) { return strikes(end, sq) ? v.strike[dm][dt] : v.apart[dm][dt]; };
    const bool reaches = theirs[o].steps[sq] != FAR;
    // Purposeful: the worst of its blow, ending in reach and ending apart.
    bool near = false, away = false;
    for (int u = 0; u < SQUARES && !(near && away); u++)
        if (u != sq && theirs[o].steps[u] != FAR)
            (strikes(u, sq) ? near : away) = true;
    float purposeful = reaches ? blow(sure) : 1.0f;
    if (near)
        purposeful = std::min(purposeful, sure.strike[dm][dt]);
    if (away)
        purposeful = std::min(purposeful, sure.apart[dm][dt]);
    if (weight[o] > PURPOSEFUL) {
        bool strikesit;
        const int end = normalanswer(sq, o, dm, dt, strikesit);
        purposeful = ASNORMAL * (strikesit ? blow(sure) : after(sure, end)) + (1 - ASNORMAL) * purposeful;
    }
    // A walker: its walk's chance of ending on sq, else it stays about where it is.
    const float h = reaches ? std::min(1.0f, walked[o][sq]) : 0.0f;
    const float wander = h * blow(walk) + (1 - h) * after(walk, squareof(o));
    return weight[o] * purposeful + (1 - weight[o]) * wander;
}

// The expert's best square or attack against the one other left.
Choice duelchoice(int o)
{
    Duel sure, yours, walk;
    solve(wizatt[turn], wizatt[o], sure, yours);
    solvewalker(wizatt[turn], wizatt[o], walk);
    const int start = squareof(turn), dm = wizdef[turn], dt = wizdef[o];
    Choice best;
    approaches(o, [&](int via) {
        const float wounded = dt > 1 ? answered(via, o, dm, dt - 1, sure, walk) : 1.0f;
        best.offer(via, o, hit(wizatt[turn], dt, wounded, answered(via, o, dm, dt, sure, walk)));
    });
    for (int sq = 0; sq < SQUARES; sq++)
        if (mine.steps[sq] != FAR && (held[sq] == NOWIZ || sq == start))
            best.offer(sq, NOWIZ, answered(sq, o, dm, dt, sure, walk) - DUELSTEP * static_cast<float>(mine.steps[sq]));
    return best;
}

} // namespace

int planahead(int* path)
{
    survey();
    const int me = turn, start = squareof(me);
    model();

    int living = 0, other = NOWIZ;
    for (int w = 0; w < players; w++)
        if (alive(w)) {
            living++;
            if (w != me)
                other = w;
        }
    // A kill takes the wizard from 1 / n of the game to 1 / (n - 1): as a
    // share of the 1 / n it stands to lose, 1 / (n - 1).
    float kill = living > 1 ? 1.0f / static_cast<float>(living - 1) : 1.0f;
    float meanweight = 0;
    for (int o = 0; o < players; o++)
        if (o != me && alive(o))
            meanweight += weight[o] / static_cast<float>(living - 1);
    const bool walkers = level[me] == EXPERT && living > 2 && meanweight < WALKERS;
    if (walkers)
        kill *= WALKERKILL;
    // With two left only the stand-off of the duel is waited out.
    const float more = living > 2 ? QUIETMORE * (1 - meanweight) : 0.0f;
    // The weaker its attack, the longer it waits, as the normal level does:
    // who closes in first is then a matter of ratings, not of the order of play.
    const int weaker = (5 - std::clamp(wizatt[me], 1, 5)) / (living > 2 ? 1 : 2);
    const int rounds = walkers ? WALKERWAIT : static_cast<int>(QUIETROUNDS + more) + weaker;
    // Two left, the expert outwaits the others, so that they come into its reach.
    const int outwait = level[me] == EXPERT && living == 2 ? DUELMORE : 0;
    const bool quiet = unhurt() >= (rounds + outwait) * living;
    const bool duel = living == 2 && weight[other] >= PURPOSEFUL;

    Choice best, each[MAXWIZ], standing;
    for (int target = 0; target < players; target++) {
        if (target == me || !alive(target))
            continue;
        const float k = killodds(wizatt[me], wizdef[target]);
        const float w = woundodds(wizatt[me], wizdef[target]);
        approaches(target, [&](int via) {
            const float worth = k * (kill - cost(danger(squareof(target), target))) + w * WOUNDSHARE * kill -
                                (1 - k) * cost(danger(via, NOWIZ));
            // Once it is quiet any attack beats standing; in a duel one
            // is made only where no square out of the other's reach is left.
            best.offer(via, target, quiet ? worth + 2 : duel ? worth - 1 : worth);
            each[target].offer(via, target, worth);
        });
    }
    for (int sq = 0; sq < SQUARES; sq++) {
        if (mine.steps[sq] == FAR || (held[sq] != NOWIZ && sq != start))
            continue;
        // Away from the others, unless in a duel, where only its reach counts.
        float worth = -cost(danger(sq, NOWIZ)) + (duel ? 0.0f : FARNESS * static_cast<float>(nearest(sq)));
        if (duel && theirs[other].steps[sq] != FAR)
            worth -= 1;
        worth -= STEPCOST * static_cast<float>(mine.steps[sq]);
        if (quiet)
            worth = -static_cast<float>(nearest(sq)) - cost(danger(sq, NOWIZ));
        best.offer(sq, NOWIZ, worth);
        standing.offer(sq, NOWIZ, worth);
    }

    if (level[me] == EXPERT && !quiet && living == 2)
        best = duelchoice(other);

    // Among purposeful wizards, more than two, the expert plays the round out
    // instead: its attacks, its safest square and staying put, each through
    // the others' turns as the normal level plans them and the outcomes of
    // every fight. Two left, the hard level's duel does as well.
    if (level[me] == EXPERT && !quiet && meanweight >= PURPOSEFUL && living > 2) {
        int ends[MAXWIZ + 2], targets[MAXWIZ + 2], n = 0;
        for (const Choice& c : each)
            if (c.end != -1) {
                ends[n] = c.end;
                targets[n++] = c.target;
            }
        if (standing.end != -1) {
            ends[n] = standing.end;
            targets[n++] = NOWIZ;
        }
        ends[n] = start;
        targets[n++] = NOWIZ;
        float top = -1;
        for (int c = 0; c < n; c++) {
            const float v = lookahead(ends[c], targets[c]);
            if (v > top) {
                top = v;
                best.end = ends[c];
                best.target = targets[c];
            }
        }
        survey();
    }

    if (best.end == -1 || (best.end == start && best.target == NOWIZ))
        return 0;
    int n = pathto(best.end, path);
    if (best.target != NOWIZ && n < MAXPATH)
        path[n++] = squareof(best.target);
    return n;
}

void watchturn(int before)
{
    if (!anyplanner())
        return;
    if (before >= 0 && before < MAXWIZ && could[before]) {
        chances[before]++;
        if (fights != fightsat)
            attacks[before]++;
    }
    hold();
    if (turn >= 0 && turn < MAXWIZ) {
        could[turn] = reachesanother(turn);
        fightsat = fights;
    }
}

void resetplanner()
{
    std::fill(chances, chances + MAXWIZ, 0);
    std::fill(attacks, attacks + MAXWIZ, 0);
    std::fill(could, could + MAXWIZ, false);
    fightsat = 0;
}
