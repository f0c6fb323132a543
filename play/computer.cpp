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

constexpr int ROLLS = 15;        // each side of a fight rolls 0..14
constexpr int RATINGS = 6;       // ratings 1..5, by their own value
constexpr float KILLWORTH = 0.5f;  // a kill, against the loss of the game in being killed
constexpr float WOUNDWORTH = 0.15f; // a defence point taken
constexpr int QUIETROUNDS = 2;   // rounds without a wound before it closes in whatever the odds
constexpr int EASYWANDERS = 6;   // the easy level's turns in ten played as a random walker's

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

int keybetween(int from, int to)
{
    for (const Way& k : WAYTABLE)
        if (column(from) + k.dx == column(to) && row(from) + k.dy == row(to))
            return k.key;
    return 0;
}

// ---- The turn's plan ---------------------------------------------------------

int planned = -1;                // the hand-over the plan is for
int keys[MAXPATH];               // the walk, one key a square
int squares[MAXPATH];            // the square each key should land on
int planfrom;                    // the square the walk starts from
int planlen, planat;
bool passing;                    // the plan is to pass without moving
bool pressed;                    // S has been pressed for this plan
int waited;                      // frames since the computer's last key

// The others living when the plan began, in the order of play from wizard 0,
// each one's square and its chance of not killing this wizard in a fight:
// asked of every square the plan weighs.
int foes[MAXWIZ], foesat[MAXWIZ], nfoes;
float spares[MAXWIZ];

void foresee()
{
    nfoes = 0;
    for (int o = 0; o < players; o++)
        if (o != turn && alive(o)) {
            foes[nfoes] = o;
            foesat[nfoes] = squareof(o);
            spares[nfoes++] = 1.0f - killing(o, turn);
        }
}

// The chance of being killed on square sq in the others' next turns, by any
// who can reach it, leaving out wizard spared (killed in the attack).
float danger(int sq, int spared)
{
    float safe = 1.0f;
    for (int k = 0; k < nfoes; k++)
        if (foes[k] != spared && theirs[foes[k]].steps[sq] != FAR)
            safe *= spares[k];
    return 1.0f - safe;
}

// Turns from now until wizard w moves, counting the current one as 0.
int movesafter(int w) { return (w - turn + players) % players; }

// The walk over these squares in turn, from where the wizard stands, as keys.
void walkover(const int* path, int n)
{
    planfrom = squareof(turn);
    planlen = 0;
    for (int k = 0; k < n; k++) {
        squares[planlen] = path[k];
        keys[planlen++] = keybetween(k == 0 ? planfrom : path[k - 1], path[k]);
    }
}

void walkto(int sq)
{
    int path[MAXPATH];
    walkover(path, pathto(sq, path));
}

void attack(int target, int before)
{
    walkto(before);
    squares[planlen] = squareof(target);
    keys[planlen] = keybetween(before, squares[planlen]);
    planlen++;
}

// The square next to the target to step in from: the safest to be sent back
// to if the fight is lost, then the nearest. -1 when none is in the turn.
int approachsquare(int target)
{
    const int at = squareof(target);
    const int start = squareof(turn);
    int best = -1;
    std::tuple<float, int, int> bestrank;
    for (int way : TRYORDER) {
        const int cx = column(at) - WAYTABLE[way].dx, cy = row(at) - WAYTABLE[way].dy;
        if (!onboard(cx, cy))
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

int totalapart(int sq)
{
    int sum = 0;
    for (int k = 0; k < nfoes; k++)
        sum += apart(sq, foesat[k]);
    return sum;
}

// Every level's plan starts here: no keys yet, and the wizards on their
// squares in held[].
void track()
{
    planlen = planat = 0;
    passing = false;
    pressed = false;
    hold();
}

void plan()
{
    track();
    int living = 0;
    for (int w = 0; w < players; w++)
        living += alive(w);
    // The stronger its attack, the sooner a wizard tires of waiting.
    const bool quiet = unhurt() >= (QUIETROUNDS + RATINGS - 1 - rating(wizatt[turn])) * living;

    const int start = squareof(turn);
    survey();
    foresee();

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
            return std::make_tuple(static_cast<float>(nearest(sq)), danger(sq, NOWIZ), 0,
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
                              kill * danger(squareof(target), target) -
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

void normalchoice(int& end, int& target)
{
    plan();
    end = squareof(turn);
    target = NOWIZ;
    if (passing || planlen == 0)
        return;
    const int last = squares[planlen - 1];
    if (held[last] != NOWIZ && held[last] != turn) {
        target = held[last];
        end = planlen >= 2 ? squares[planlen - 2] : planfrom;
    } else
        end = last;
}

float killodds(int attack, int defence) { return ODDS.kill[rating(attack)][rating(defence)]; }
float woundodds(int attack, int defence) { return ODDS.wound[rating(attack)][rating(defence)]; }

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
    // Drawn by a rule of the game's own, not a standard library's
    // distribution, whose algorithm each library chooses: the numbers past the
    // last whole run of n are drawn again.
    const std::uint32_t span = walkdice.max() - walkdice.min() + 1;
    const std::uint32_t whole = span - span % static_cast<std::uint32_t>(n);
    std::uint32_t drawn;
    do
        drawn = walkdice() - walkdice.min();
    while (drawn >= whole);
    return static_cast<int>(drawn % static_cast<std::uint32_t>(n));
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
    int at = squareof(turn);
    planfrom = at;
    for (int steps = 0; steps < moves && planlen < MAXPATH;) {
        int legal[WAYS], n = 0;
        for (int way : TRYORDER)
            if (onboard(column(at) + WAYTABLE[way].dx, row(at) + WAYTABLE[way].dy))
                legal[n++] = way;
        const int pick = walkpick(n + 1);
        if (pick == n)
            return;
        const Way& d = WAYTABLE[legal[pick]];
        at += d.dx + d.dy * SIDE;
        squares[planlen] = at;
        keys[planlen++] = d.key;
        steps += d.cost;
        // Its own starting square is empty while it walks.
        if (held[at] != NOWIZ && held[at] != turn)
            return;
    }
}

// The hard and expert levels' walk, square by square, into keys.
void follow()
{
    int path[MAXPATH];
    const int n = planahead(path);
    // The expert's look ahead plays the others' plans, which leave their own.
    passing = n == 0;
    if (!passing)
        walkover(path, n);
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
    case HARD:
    case EXPERT: track(); follow(); break;
    default: plan(); break;
    }
}

void planonce()
{
    if (planned != handovers)
        planturn();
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

    planonce();
    if (moving == 0) {
        // S that started no walk would be pressed for ever: pass instead.
        if (passing || pressed)
            return keycode::TAB;
        pressed = true;
        return keycode::S;
    }
    // The walk goes on while the wizard stands where its last key put it.
    if (planat < planlen && squareof(turn) == (planat == 0 ? planfrom : squares[planat - 1]))
        return keys[planat++];
    return keycode::TAB;
}

void resetcomputer()
{
    planned = -1;
    planlen = planat = 0;
    passing = pressed = false;
    waited = 0;
    walkseeded = false;
}
