// The computer's wizards. In their turns the computer presses keys, S, the
// eight directions and Tab, into the same dispatch the keyboard feeds, so
// every move, fight, death and hand-over takes the player's path.
//
// Its plan for a turn: it knows every rating, works out from the fight rules
// the odds of a kill against each wizard it can reach within the turn's
// steps, and goes for the best odds, unless standing elsewhere is safer than
// the attack is worth; then it walks out of reach of the strongest attackers,
// or passes when it is as safe where it is. When nobody has been hurt for a
// few rounds (the fewer, the stronger its attack) it attacks whatever it can
// reach, or walks toward the nearest wizard, so that a game between computers
// always ends.

#include "play/play.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <tuple>

namespace {

constexpr int MAXKEYS = 16;      // room for a walk: the allowance and one diagonal past it
constexpr int ROLLS = 15;        // each side of a fight rolls 0..14
constexpr int RATINGS = 6;       // ratings 1..5, by their own value
constexpr float KILLWORTH = 0.5f;  // a kill, against the loss of the game in being killed
constexpr float WOUNDWORTH = 0.15f; // a defence point taken
constexpr int QUIETROUNDS = 2;   // rounds without a wound before it closes in whatever the odds
constexpr int EASYWANDERS = 6;   // the easy level's turns in ten played as a random walker's

// A key's move on the board, in squares, and the steps it counts.
struct Direction {
    int key, dx, dy, cost;
};
constexpr Direction DIRECTIONS[] = {
    {keycode::W, 0, 1, 1},  {keycode::X, 0, -1, 1}, {keycode::A, -1, 0, 1}, {keycode::D, 1, 0, 1},
    {keycode::Q, -1, 1, 2}, {keycode::E, 1, 1, 2},  {keycode::Z, -1, -1, 2}, {keycode::C, 1, -1, 2},
};

// The chance that an attacker of rating a kills, or only wounds, a defender
// of defence d in one fight, over every pair of rolls the fight can draw.
struct Odds {
    float kill[RATINGS][RATINGS];
    float wound[RATINGS][RATINGS];
};

Odds reckon()
{
    Odds o{};
    for (int a = 1; a < RATINGS; a++)
        for (int d = 1; d < RATINGS; d++)
            for (int r1 = 0; r1 < ROLLS; r1++)
                for (int r2 = 0; r2 < ROLLS; r2++) {
                    const float p = 1.0f / (ROLLS * ROLLS);
                    const Blow b = blow(a, d, r1, r2);
                    if (b == KILL)
                        o.kill[a][d] += p;
                    if (b == WOUND)
                        o.wound[a][d] += p;
                }
    return o;
}

const Odds ODDS = reckon();

int rating(int v) { return std::clamp(v, 1, RATINGS - 1); }

// The odds of wizard attacker's fight against wizard defender.
float killing(int attacker, int defender) { return killodds(wizatt[attacker], wizdef[defender]); }
float wounding(int attacker, int defender) { return woundodds(wizatt[attacker], wizdef[defender]); }

int square(int bx, int by) { return squareat(bx, by); }
int column(int sq) { return sq % SIDE; }
int line(int sq) { return sq / SIDE; }
int apart(int a, int b) { return std::abs(column(a) - column(b)) + std::abs(line(a) - line(b)); }

bool alive(int w) { return w >= 0 && w < players && gone[w] == 0; }

int keybetween(int from, int to)
{
    for (const Direction& d : DIRECTIONS)
        if (column(from) + d.dx == column(to) && line(from) + d.dy == line(to))
            return d.key;
    return 0;
}

// ---- The turn's plan ---------------------------------------------------------

int planned = -1;                // the hand-over the plan is for
int keys[MAXKEYS];               // the walk, one key a square
int squares[MAXKEYS];            // the square each key should land on
int planfrom;                    // the square the walk starts from
int planlen, planat;
bool passing;                    // the plan is to pass without moving
bool pressed;                    // S has been pressed for this plan
int waited;                      // frames since the computer's last key
int lastworth = -1;              // every living wizard's defence, plus their number, at the last plan
int lastwound;                   // the hand-over when it last changed

int held[SQUARES];               // which wizard stands on each square
Reach mine;
Reach theirs[MAXWIZ];

// The chance of being killed on square sq in the others' next turns, by any
// who can reach it, leaving out wizard spared (killed in the attack).
float danger(int sq, int spared)
{
    float safe = 1.0f;
    for (int o = 0; o < players; o++)
        if (o != turn && o != spared && alive(o) && theirs[o].steps[sq] != FAR)
            safe *= 1.0f - killing(o, turn);
    return 1.0f - safe;
}

// Turns from now until wizard w moves, counting the current one as 0.
int movesafter(int w) { return (w - turn + players) % players; }

void walkto(int sq)
{
    int path[SQUARES];
    int n = 0;
    for (int at = sq; mine.from[at] != -1; at = mine.from[at])
        path[n++] = at;
    const int start = square(wizx[turn], wizy[turn]);
    planfrom = start;
    planlen = 0;
    for (int k = n - 1; k >= 0; k--) {
        const int from = k == n - 1 ? start : path[k + 1];
        squares[planlen] = path[k];
        keys[planlen++] = keybetween(from, path[k]);
    }
}

void attack(int target, int before)
{
    walkto(before);
    squares[planlen] = square(wizx[target], wizy[target]);
    keys[planlen] = keybetween(before, squares[planlen]);
    planlen++;
}

// How far a square lies from the board's middle, squared: a tie-break that
// favours no side of the board, so no seat by its side either.
int offmiddle(int sq)
{
    const int dx = column(sq) - SIDE / 2, dy = line(sq) - SIDE / 2;
    return dx * dx + dy * dy;
}

// The square next to the target to step in from: the safest to be sent back
// to if the fight is lost, then the nearest. -1 when none is in the turn.
int approachsquare(int target)
{
    const int at = square(wizx[target], wizy[target]);
    const int start = square(wizx[turn], wizy[turn]);
    int best = -1;
    std::tuple<float, int, int> bestrank;
    for (const Direction& d : DIRECTIONS) {
        const int cx = column(at) - d.dx, cy = line(at) - d.dy;
        if (cx < 0 || cx >= SIDE || cy < 0 || cy >= SIDE)
            continue;
        const int sq = cy * SIDE + cx;
        if (mine.steps[sq] >= moves || (held[sq] != NOWIZ && sq != start))
            continue;
        const auto rank = std::make_tuple(danger(sq, NOWIZ), mine.steps[sq], offmiddle(sq));
        if (best == -1 || rank < bestrank) {
            best = sq;
            bestrank = rank;
        }
    }
    return best;
}

int nearestapart(int sq)
{
    int near = FAR;
    for (int o = 0; o < players; o++)
        if (o != turn && alive(o))
            near = std::min(near, apart(sq, square(wizx[o], wizy[o])));
    return near;
}

int totalapart(int sq)
{
    int sum = 0;
    for (int o = 0; o < players; o++)
        if (o != turn && alive(o))
            sum += apart(sq, square(wizx[o], wizy[o]));
    return sum;
}

// Every level's plan starts here: no keys yet, the wizards on their squares
// in held[], and the hand-over when a defence point was last lost noted.
// Returns the number of living wizards.
int track()
{
    planlen = planat = 0;
    passing = false;
    pressed = false;
    std::fill(held, held + SQUARES, NOWIZ);
    int worth = 0, living = 0;
    for (int w = 0; w < players; w++)
        if (alive(w)) {
            held[square(wizx[w], wizy[w])] = w;
            worth += wizdef[w] + 1;
            living++;
        }
    if (worth != lastworth) {
        lastworth = worth;
        lastwound = handovers;
    }
    return living;
}

void plan()
{
    const int living = track();
    // The stronger its attack, the sooner a wizard tires of waiting.
    const bool quiet = handovers - lastwound >= (QUIETROUNDS + RATINGS - 1 - rating(wizatt[turn])) * living;

    const int start = square(wizx[turn], wizy[turn]);
    reach(turn, held, mine);
    // Where the others could be next turn: the square this wizard leaves is
    // free to them, the one it ends on is the one they come for.
    held[start] = NOWIZ;
    for (int o = 0; o < players; o++)
        if (o != turn && alive(o))
            reach(o, held, theirs[o]);
    held[start] = turn;

    // The target with the best odds of a kill, then of any wound; of those,
    // the most dangerous to this wizard, then the first to move after it.
    int target = -1, before = -1;
    for (int o = 0; o < players; o++) {
        if (o == turn || !alive(o))
            continue;
        const int via = approachsquare(o);
        if (via == -1)
            continue;
        if (target != -1) {
            const float dk = killing(turn, o) - killing(turn, target);
            const float dh = wounding(turn, o) - wounding(turn, target);
            const float dt = killing(o, turn) - killing(target, turn);
            const bool better = dk != 0   ? dk > 0
                                : dh != 0 ? dh > 0
                                : dt != 0 ? dt > 0
                                          : movesafter(o) < movesafter(target);
            if (!better)
                continue;
        }
        target = o;
        before = via;
    }

    // The best square to stand on instead: the safest, where it stands if
    // that is as safe, else the farthest from the others; closing in, the
    // nearest to another wizard, then the safest. Then the nearer the middle
    // and the fewer steps.
    auto rankof = [&](int sq) {
        if (quiet)
            return std::make_tuple(static_cast<float>(nearestapart(sq)), danger(sq, NOWIZ), 0,
                                   offmiddle(sq), mine.steps[sq]);
        return std::make_tuple(danger(sq, NOWIZ), sq == start ? 0.0f : 1.0f, -totalapart(sq),
                               offmiddle(sq), mine.steps[sq]);
    };
    int stand = start;
    auto standrank = rankof(start);
    for (int sq = 0; sq < SQUARES; sq++) {
        if (mine.steps[sq] == FAR || held[sq] != NOWIZ)
            continue;
        const auto rank = rankof(sq);
        if (rank < standrank) {
            stand = sq;
            standrank = rank;
        }
    }

    if (target != -1) {
        const float kill = killing(turn, target);
        const float worthit = kill * KILLWORTH + wounding(turn, target) * WOUNDWORTH -
                              kill * danger(square(wizx[target], wizy[target]), target) -
                              (1 - kill) * danger(before, NOWIZ);
        if (quiet || worthit >= -danger(stand, NOWIZ)) {
            attack(target, before);
            return;
        }
    }
    if (stand == start) {
        passing = true;
        return;
    }
    walkto(stand);
}

} // namespace

float killodds(int attack, int defence) { return ODDS.kill[rating(attack)][rating(defence)]; }
float woundodds(int attack, int defence) { return ODDS.wound[rating(attack)][rating(defence)]; }

// Steps each square of the board takes from one wizard's square this turn,
// FAR where no walk gets there. A walk lands only on free squares on its way;
// a wizard's square can end it, and a key may still be pressed while fewer
// than the allowance of steps are done. from[] is the square a walk comes from.
void reach(int w, const int* on, Reach& r)
{
    std::fill(r.steps, r.steps + SQUARES, FAR);
    std::fill(r.from, r.from + SQUARES, -1);
    const int start = square(wizx[w], wizy[w]);
    r.steps[start] = 0;
    // Steps only grow along a walk, so taking the squares by their steps in
    // order settles each before it is walked on from.
    for (int s = 0; s < std::min(moves, MAXKEYS - 1); s++)
        for (int sq = 0; sq < SQUARES; sq++) {
            if (r.steps[sq] != s || (sq != start && on[sq] != NOWIZ))
                continue;
            for (const Direction& d : DIRECTIONS) {
                const int cx = column(sq) + d.dx, cy = line(sq) + d.dy;
                if (cx < 0 || cx >= SIDE || cy < 0 || cy >= SIDE)
                    continue;
                const int to = cy * SIDE + cx;
                if (s + d.cost < r.steps[to]) {
                    r.steps[to] = s + d.cost;
                    r.from[to] = sq;
                }
            }
        }
}

namespace {

// ---- The levels' own plans ---------------------------------------------------

std::minstd_rand walkdice;       // the random walks' dice, apart from the fights'
bool walkseeded;

// 0..n-1, from dice seeded at the first draw of a game by the state of the
// game's own, which they leave as they are: a seeded game walks the same way
// every time, and a record of it holds the same dice as one played back.
int walkpick(int n)
{
    if (!walkseeded) {
        std::uint32_t words[DICEWORDS];
        dicestate(words);
        std::seed_seq from(std::begin(words), std::end(words));
        walkdice.seed(from);
        walkseeded = true;
    }
    return std::uniform_int_distribution<int>(0, n - 1)(walkdice);
}

// The random walker: at its turn Tab one time in ten, else S; on the walk a
// key drawn from the directions that stay on the board, and Tab, until the
// steps are done or it meets a wizard.
void wander()
{
    if (walkpick(10) == 0) {
        passing = true;
        return;
    }
    int at = square(wizx[turn], wizy[turn]);
    planfrom = at;
    for (int steps = 0; steps < moves && planlen < MAXKEYS;) {
        int legal[8], n = 0;
        for (int k = 0; k < 8; k++) {
            const int cx = column(at) + DIRECTIONS[k].dx, cy = line(at) + DIRECTIONS[k].dy;
            if (cx >= 0 && cx < SIDE && cy >= 0 && cy < SIDE)
                legal[n++] = k;
        }
        const int pick = walkpick(n + 1);
        if (pick == n)
            return;
        const Direction& d = DIRECTIONS[legal[pick]];
        at += d.dx + d.dy * SIDE;
        squares[planlen] = at;
        keys[planlen++] = d.key;
        steps += d.cost;
        if (held[at] != NOWIZ)
            return;
    }
}

// The hard level's walk, square by square, into keys.
void follow()
{
    int path[MAXKEYS];
    const int n = planahead(path);
    if (n == 0) {
        passing = true;
        return;
    }
    planfrom = square(wizx[turn], wizy[turn]);
    for (int k = 0; k < n; k++) {
        squares[k] = path[k];
        keys[k] = keybetween(k == 0 ? planfrom : path[k - 1], path[k]);
    }
    planlen = n;
}

} // namespace

void planturn()
{
    planned = handovers;
    switch (level[turn]) {
    case RANDOM: track(); wander(); break;
    case EASY:
        // Now and then a random walker's turn, else the normal plan.
        if (walkpick(10) < EASYWANDERS) {
            track();
            wander();
        } else
            plan();
        break;
    case HARD: track(); follow(); break;
    default: plan(); break;
    }
}

bool computerturn() { return turn >= 0 && turn < MAXWIZ && computer[turn] == 1; }

int computerkey(int person)
{
    // A person may still look, quit or close, but not steer the computer's wizard.
    switch (person) {
    case keycode::ESC:
    case keycode::F1:
    case keycode::F2:
    case keycode::L:
    case keycode::BACKSPACE: waited++; return person;
    default: break;
    }
    if (++waited < pace)
        return 0;
    waited = 0;

    if (planned != handovers)
        planturn();
    if (moving == 0) {
        // S that started no walk would be pressed for ever: pass instead.
        if (passing || pressed)
            return keycode::TAB;
        pressed = true;
        return keycode::S;
    }
    // The walk goes on while the wizard stands where its last key put it.
    if (planat < planlen && square(wizx[turn], wizy[turn]) == (planat == 0 ? planfrom : squares[planat - 1]))
        return keys[planat++];
    return keycode::TAB;
}

void resetcomputer()
{
    planned = -1;
    planlen = planat = 0;
    passing = pressed = false;
    waited = 0;
    lastworth = -1;
    lastwound = 0;
    walkseeded = false;
}
