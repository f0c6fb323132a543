// The moves: what each means, when it may be played, the log of what was
// played, the dice's seeds and the hash of the state that decides the game.

#include "play/play.h"

#include <algorithm>
#include <vector>

namespace {

constexpr Move NONE{NOMOVE, 0};

std::vector<Move> made;          // every move of the game, however long, beside the log's ring

void log(const Played& p)
{
    played[playedcount++ % PLAYEDRING] = p;
    if (guessing == 0)
        playedsure = playedcount;
}

bool walking() { return cmode == 2 && moving == 1; }

// 64-bit FNV-1a, each value taken as its four bytes, lowest first.
void mix(std::uint64_t& h, std::uint32_t v)
{
    for (int b = 0; b < 4; b++) {
        h ^= (v >> (8 * b)) & 0xffu;
        h *= FNVPRIME;
    }
}

void mix(std::uint64_t& h, int v) { mix(h, static_cast<std::uint32_t>(v)); }

} // namespace

Move keymove(int key)
{
    switch (key) {
    case keycode::S:
        // S walks only from the wizard's own square, as the last frame found it.
        if (moving == 0 && crswiz == turn)
            return {BEGIN, 0};
        return NONE;
    case keycode::TAB: return moving == 0 ? Move{PASS, 0} : Move{END, 0};
    default: break;
    }
    if (cmode == 2)
        for (int w = 0; w < WAYS; w++)
            if (WAYTABLE[w].key == key)
                return {STEP, w};
    return NONE;
}

bool legalmove(Move m)
{
    if (leave != 0 || turn < 0 || turn >= players || gone[turn] != 0)
        return false;
    switch (m.kind) {
    case BEGIN:
    case PASS: return moving == 0 && cmode != 2;
    case STEP: return walking() && done < moves && m.way >= 0 && m.way < WAYS;
    // Tab ends whatever runs with moving set; only a walk reads keys then.
    case END: return moving == 1;
    case NOMOVE: break;
    }
    return false;
}

void playmove(Move m)
{
    if (!legalmove(m))
        return;
    Played p{};
    p.kind = PLAYEDMOVE;
    p.move = m;
    log(p);
    made.push_back(m);
    switch (m.kind) {
    case BEGIN: move(); break;
    case STEP: stepways(m.way); break;
    case END: done = moves; break;
    case PASS: change_turn(); break;
    case NOMOVE: break;
    }
}

void stepways(int way)
{
    const Way& w = WAYTABLE[way];
    if (w.dy > 0)
        up();
    if (w.dy < 0)
        down();
    if (w.dx < 0)
        left();
    if (w.dx > 0)
        right();
}

bool outsideturn() { return turn >= 0 && turn < MAXWIZ && outside[turn] == 1; }

void reseed(SeedKind kind)
{
    long seed = clockseconds();
    if (outsideseed)
        seed = outsideseed(kind, seed);
    Played p{};
    p.kind = PLAYEDSEED;
    p.seedkind = kind;
    p.value = seed;
    log(p);
    diceseed(static_cast<unsigned>(seed));
}

void logturn(int finished)
{
    Played p{};
    p.kind = PLAYEDTURN;
    p.value = finished;
    p.hash = statehash();
    log(p);
    if (onturn && guessing == 0)
        onturn();
}

const Played& playedat(long n) { return played[n % PLAYEDRING]; }

long movesmade() { return static_cast<long>(made.size()); }

Move movemade(long n) { return made[static_cast<std::size_t>(n)]; }

void forgetmoves(long n) { made.resize(static_cast<std::size_t>(n)); }

bool gamewon() { return nomore == players - 1; }

// Every field of the board, in its order, and the dice: docs/design.md says so.
std::uint64_t statehash()
{
    std::uint64_t h = FNVBASIS;
    mix(h, board.players);
    for (int i = 0; i < board.players; i++) {
        mix(h, board.wizx[i]);
        mix(h, board.wizy[i]);
        mix(h, board.wizatt[i]);
        mix(h, board.wizdef[i]);
        mix(h, board.gone[i]);
    }
    mix(h, board.turn);
    mix(h, board.moves);
    mix(h, board.done);
    // Once the game is won nothing drawn decides it, and the victory screen
    // draws for as long as it stands.
    if (!gamewon()) {
        std::uint32_t words[DICEWORDS];
        dicestate(words);
        for (std::uint32_t w : words)
            mix(h, w);
    }
    return h;
}

void resetmoves()
{
    // Only log() writes the ring, so past the entries logged it is clear
    // already; a short headless game logs a few hundred of its 4,096.
    std::fill(played, played + std::min(playedcount, PLAYEDRING), Played{});
    playedcount = 0;
    playedsure = 0;
    guessing = 0;
    made.clear();
    sources = Sources{};
}
