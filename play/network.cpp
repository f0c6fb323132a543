// Play across machines. Only moves travel: every machine runs the same game
// from the same seed, and plays the same moves in the same order. The host
// numbers them: its own and its computer's as they are made, a joiner's once
// it has checked that the joiner owns the wizard whose turn it is, that the
// move was made as the move of that number, and that it is legal now. It
// sends each to every machine it has let in, the joiner that proposed it
// included, which plays it only then: on a joiner every wizard is fed from
// outside, its own too. What the host sends and what a joiner reports is read
// off the moves played and the log: each move, and after every hand-over the
// state's hash, which the host compares with its own.
//
// The host decides. A joiner whose state differs from the host's, or that
// says its own differs, is the one out of step: it is cut off with the turn
// named on its own machine. A joiner that breaks the protocol is cut off
// too. Either way its wizard passes to the computer, as for one lost, and
// its player, back with its seat's secret, takes it back at a hand-over and
// catches up. A host that is
// lost, or that breaks the protocol, ends the joiner's game.
//
// A watcher joins as a joiner does but plays no wizard: it gets every move
// and reports its hashes, and its keys make no move. Nobody waits on one: a
// watcher whose backlog grows past a bound is dropped, as is one silent too
// long, as any machine is, and no player sees it go.

#include "play/play.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int HASHES = 64;       // hand-overs whose hashes the host keeps to compare
constexpr int FLOODLIMIT = 100;  // messages a machine may send in a second
// Moves a joiner holds from the host, not yet played: more than the longest
// record a host can go on from holds.
constexpr std::size_t INBOX = std::size_t{1} << 20;
constexpr auto HELLOWAIT = std::chrono::seconds(5); // a machine that says nothing is dropped
constexpr const char* UNREACHED =
    "the host cannot be reached: check the address, the port and that the host is running";

// ---- The host's view of each machine ------------------------------------------

constexpr Move NONE{NOMOVE, 0};

// A joiner's move, as the move of its number.
struct Proposal {
    unsigned number;
    Move move;
};

struct Machine {
    bool connected;              // heard from ENet
    bool greeted;                // its hello taken
    int wizard;                  // the wizard it plays, or NOWIZ
    bool watcher;                // let in to watch: it plays no wizard
    std::size_t fewest;          // a watcher: the fewest messages it has left unacknowledged
    Clock::time_point since;     // its connection, then the start of its second of messages
    int heard;                   // messages in that second
    Proposal proposals[QUEUED];  // its moves not yet played, numbered one after another
    int queued;
    unsigned foreign;            // the newest move played here that was not its own
};

Machine machines[NETMACHINES];
// The machines whose proposals the newest moves were, by number: until the
// host has sent them, it knows which machines' own they were.
struct Owned {
    unsigned number;
    int machine;
};
Owned owners[HASHES];
unsigned remoteset;              // the host's remote wizards, as the game was set
std::uint64_t hashes[HASHES];    // the host's own, by turns finished
long hashturns[HASHES];          // which count of turns each entry holds
long logread;                    // entries of the log of what was played already read
unsigned returning;              // wizards whose players are back, theirs again at the next hand-over

// ---- A person's time for a turn -------------------------------------------------

int turnseconds;                 // the bound on a person's turn, 0 for none
long timedfor = -1;              // the hand-over, and whether the game was on, the clock runs for
Clock::time_point turnfrom;      // when this machine saw that hand-over

// Seconds left of the turn of the wizard whose turn it is, as this machine
// counts them from the hand-over it saw; -1 with no bound, before the start,
// or in the computer's turn.
int secondsleft()
{
    if (turnseconds == 0 || started != 1 || computer[turn] == 1 || leave != 0)
        return -1;
    const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - turnfrom).count();
    const long long left = (static_cast<long long>(turnseconds) * 1000 - gone + 999) / 1000;
    return static_cast<int>(std::max(0LL, left));
}

// The clock starts again at every hand-over and at the start, and the last
// seconds show beside the caption.
void timeturn()
{
    if (turnseconds == 0)
        return;
    const long now = 2L * handovers + started;
    if (now != timedfor) {
        timedfor = now;
        turnfrom = Clock::now();
    }
    const int left = secondsleft();
    if (left >= 0 && left <= COUNTDOWN)
        std::snprintf(footer, sizeof footer, "Turn ends in %d", left);
    else
        footer[0] = '\0';
}

// The host decides when a turn is over: its own count, not a joiner's.
bool timedout() { return netrole == HOSTING && secondsleft() == 0; }

// The host's person's turn, run out: its Tab.
int passkey(int key) { return timedout() && playedhere(turn) ? keycode::TAB : key; }

// ---- The joiner's moves from the host -------------------------------------------

std::vector<Move> inbox;
std::size_t inboxfrom;           // the first unplayed
bool proposing;                  // a move sent to the host and not yet back
// Keys typed while a move was on its way, oldest first: as many as the host
// queues moves, the rest dropped, as the host would drop the moves.
int heldkeys[QUEUED];
int keysheld;
// The host's word that a wizard's player is back, taken at that hand-over.
struct Back {
    int wizard;
    unsigned handover;
};
constexpr std::size_t BACKSHELD = 64; // more than a host can send before a joiner catches up a turn
std::vector<Back> backs;
bool cameback;                   // joiner: the host gave it the seat its kept secret names

unsigned char outbytes[MESSAGELIMIT];

void send(int machine, const Message& m) { netsend(machine, outbytes, encode(m, outbytes)); }

// To every machine the host has let in, and to none that has not said hello.
void sendall(const Message& m)
{
    for (int n = 0; n < NETMACHINES; n++)
        if (machines[n].greeted)
            send(n, m);
}

void say(const char* text, int frames)
{
    std::snprintf(notice, sizeof notice, "%s", text);
    noticeframes = frames;
}

// The game ends here at once with a line on standard error and status 1.
[[noreturn]] void fail(const char* line)
{
    netend();
    closegraph();
    std::fprintf(stderr, "wizboard: %s\n", line);
    std::exit(1);
}

// The game ends here as fail's does, the line said at once, but the window
// keeps it in a notice until a key, so that its player sees why.
[[noreturn]] void failheld(const char* line, const char* shown)
{
    netend();
    std::fprintf(stderr, "wizboard: %s\n", line);
    std::snprintf(notice, sizeof notice, "%s", shown);
    noticeframes = NOTICEHELD;
    ownline[0] = '\0';
    screenup = 0;
    while (bioskey(1) != 0)
        bioskey(0);
    netrole = ALONE; // nothing is left to serve
    if (settled == 0) {
        // No board yet: the joining page, the notice under its line.
        cleardevice();
        setcolor(WHITE);
        outtextxy(5, 5, "Joining the game . . .");
        drawnotices();
    }
    while (bioskey(1) == 0) {
        if (settled == 1)
            display();
        else
            setvisualpage(actscr);
    }
    closegraph();
    std::exit(1);
}

[[noreturn]] void fellout(unsigned handover)
{
    char line[80];
    std::snprintf(line, sizeof line, "this game differs from the host's at turn %u", handover);
    fail(line);
}

// A joiner that finds its own game differs tells the host, and stops.
[[noreturn]] void differs(unsigned handover)
{
    Message m{};
    m.kind = DIFFERS;
    m.number = handover;
    send(0, m);
    fellout(handover);
}

void announceawaited()
{
    Message m{};
    m.kind = AWAITED;
    m.remotes = awaited;
    sendall(m);
}

// ---- Host --------------------------------------------------------------------

// A machine cut off: its wizard goes back to the awaited, for the next
// machine to join, and every machine hears of it; once the game is on, the
// computer plays it meanwhile.
void lose(int n)
{
    Machine& mc = machines[n];
    const int w = mc.wizard;
    netdrop(n);
    mc = Machine{};
    mc.wizard = NOWIZ;
    if (w == NOWIZ)
        return;
    awaited |= 1u << w;
    returning &= ~(1u << w);
    if (started == 0) {
        // Before a new game's first move nothing is lost with the seat: it is
        // the next joiner's.
        if (movesmade() == 0)
            ownedseats &= ~(1u << w);
        announceawaited();
        return;
    }
    computer[w] = 1;
    outside[w] = 0;
    Message m{};
    m.kind = LEFT;
    m.wizard = w;
    sendall(m);
    char line[64];
    std::snprintf(line, sizeof line, "%s's player left: the computer plays %s", wizname(w), wizname(w));
    say(line, NOTICEFRAMES);
}

void refuse(int n, const char* why)
{
    std::fprintf(stderr, "wizboard: machine %d dropped: %s\n", n + 1, why);
    lose(n);
}

// A joiner whose hash differs from the host's: it hears at which turn, and goes.
void outofstep(int n, unsigned handover)
{
    Message m{};
    m.kind = DIFFERS;
    m.number = handover;
    send(n, m);
    char why[80];
    std::snprintf(why, sizeof why, "its game differs from the host's at turn %u", handover);
    refuse(n, why);
}

// The game as it was set, whoever plays each wizard now: SETTINGS, whose
// wizard the caller names, or WATCHING.
Message gameset(int kind)
{
    Message s{};
    s.kind = kind;
    s.players = players;
    for (int i = 0; i < players; i++)
        if (((remoteset >> i) & 1) == 0)
            s.computers |= static_cast<unsigned>(computer[i]) << i;
    s.remotes = remoteset;
    s.seed = hostsettings.seed;
    s.seconds = turnseconds;
    for (int i = 0; i < players; i++)
        if (((remoteset >> i) & 1) != 0)
            s.standins |= static_cast<unsigned>(computer[i]) << i;
    return s;
}

// Every move numbered so far, however long the game, in their order, then
// the start once the game is on: whether it is.
bool catchup(int n)
{
    Message moved{};
    moved.kind = MOVED;
    for (unsigned k = 0; k < movesplayed; k++) {
        moved.number = k + 1;
        moved.move = movemade(static_cast<long>(k));
        send(n, moved);
    }
    if (started == 0)
        return false;
    Message go{};
    go.kind = START;
    send(n, go);
    return true;
}

// ---- Watchers: let in beside the players, never waited on ---------------------

static_assert(NETMACHINES >= MAXWIZ - 1 + WATCHERS + 1, "a place for each joiner, each watcher and one more");

int watchers()
{
    int count = 0;
    for (const Machine& mc : machines)
        count += mc.greeted && mc.watcher;
    return count;
}

// A watcher gets the game as it was set and every move so far, as a joiner
// does, and then each move with the others; the ninth is told there is no
// room.
void greetwatcher(int n)
{
    Machine& mc = machines[n];
    if (watchers() == WATCHERS) {
        Message full{};
        full.kind = WATCHFULL;
        send(n, full);
        std::fprintf(stderr, "wizboard: machine %d refused: the game has %d watchers already\n", n + 1, WATCHERS);
        lose(n);
        return;
    }
    mc.greeted = true;
    mc.watcher = true;
    netwelcome(n);
    send(n, gameset(WATCHING));
    // Before the start it waits with the others for the players.
    if (!catchup(n))
        announceawaited();
    mc.fewest = netbacklog(n);
}

// A watcher whose backlog keeps growing is dropped; the players never wait.
void dropstalled()
{
    for (int n = 0; n < NETMACHINES; n++) {
        Machine& mc = machines[n];
        if (!mc.greeted || !mc.watcher)
            continue;
        const std::size_t backlog = netbacklog(n);
        mc.fewest = std::min(mc.fewest, backlog);
        if (backlog > mc.fewest + WATCHBACKLOG) {
            char why[80];
            std::snprintf(why, sizeof why, "a watcher more than %d messages behind", WATCHBACKLOG);
            refuse(n, why);
        }
    }
}

// At a hand-over, each wizard whose player is back is played from its machine
// again, and every machine hears from which hand-over.
void handback()
{
    for (int w = 0; w < players; w++) {
        if (((returning >> w) & 1) == 0)
            continue;
        returning &= ~(1u << w);
        computer[w] = 0;
        outside[w] = 1;
        Message m{};
        m.kind = BACK;
        m.wizard = w;
        m.number = static_cast<unsigned>(handovers);
        sendall(m);
        char line[64];
        std::snprintf(line, sizeof line, "%s's player is back", wizname(w));
        say(line, NOTICEFRAMES);
    }
}

// The seat a hello takes: the one its secret names, from the machine that
// holds it if one does (its player's last connection, not yet timed out);
// else a free one that a stranger may take, with a secret of its own. NOWIZ,
// with the machine told why and cut off, when there is none.
int seatfor(int n, const Message& m)
{
    int w = seatof(m.secret, remoteset);
    if (w != NOWIZ) {
        for (int k = 0; k < NETMACHINES; k++)
            if (k != n && machines[k].greeted && machines[k].wizard == w)
                refuse(k, "its player is back on another connection");
        ownedseats |= 1u << w;
        return w;
    }
    w = strangerseat(awaited);
    if (w != NOWIZ && newseat(w)) {
        if (onseats)
            onseats();
        return w;
    }
    Message no{};
    no.kind = awaited == 0 ? FULL : TAKEN;
    no.remotes = remoteset & ~awaited;
    no.standins = awaited;
    send(n, no);
    std::fprintf(stderr, "wizboard: machine %d refused: %s\n", n + 1,
                 awaited == 0  ? "every wizard has its player"
                 : w == NOWIZ ? "the free wizards are kept for their players"
                              : "the system gave no randomness for a seat's secret");
    lose(n);
    return NOWIZ;
}

void greet(int n, const Message& m)
{
    Machine& mc = machines[n];
    if (m.kind != HELLO && m.kind != WATCH) {
        refuse(n, "it did not begin with a hello");
        return;
    }
    if (m.version != NETVERSION) {
        Message no{};
        no.kind = REFUSED;
        no.version = NETVERSION;
        send(n, no);
        std::fprintf(stderr, "wizboard: machine %d refused: it speaks protocol version %u, this game %u\n",
                     n + 1, m.version, NETVERSION);
        lose(n);
        return;
    }
    if (m.kind == WATCH) {
        greetwatcher(n);
        return;
    }
    const int w = seatfor(n, m);
    if (w == NOWIZ)
        return;
    mc.greeted = true;
    mc.wizard = w;
    awaited &= ~(1u << w);
    netwelcome(n);
    // A wizard whose player left: the computer hands it back at the next
    // hand-over, never within a walk or a fight.
    if (started == 1)
        returning |= 1u << w;
    Message s = gameset(SETTINGS);
    s.wizard = w;
    std::memcpy(s.secret, seatsecrets[w], SECRETBYTES);
    send(n, s);
    if (catchup(n))
        return;
    announceawaited();
    if (awaited == 0) {
        Message go{};
        go.kind = START;
        sendall(go);
        started = 1;
    }
}

// The number the next move played here takes.
unsigned nextmove() { return static_cast<unsigned>(movesmade()) + 1; }

// A move a joiner made on the board its own moves before it leave, when the
// host has played another's since its last from the host: made on a board
// that never was, it counts for nothing. One already queued is never played:
// the other's move ended the joiner's turn (it ran out), and the numbers
// have passed it by the joiner's next.
bool displaced(const Machine& mc, unsigned number, unsigned ahead)
{
    return ahead != 0 && ahead < number && number - 1 - ahead < mc.foreign;
}

// Moves a machine proposed for numbers already played go: made for a move
// that another took, they count for no later one.
void prune(Machine& mc)
{
    int stale = 0;
    while (stale < mc.queued && mc.proposals[stale].number < nextmove())
        stale++;
    mc.queued -= stale;
    std::memmove(mc.proposals, mc.proposals + stale, sizeof(Proposal) * static_cast<std::size_t>(mc.queued));
}

void hear(int n, const Message& m)
{
    Machine& mc = machines[n];
    if (mc.watcher && m.kind == PROPOSED) {
        refuse(n, "a move from a watcher");
        return;
    }
    switch (m.kind) {
    case PROPOSED: {
        prune(mc);
        const unsigned next = nextmove() + static_cast<unsigned>(mc.queued);
        // A move for a number already played, or already queued, was sent
        // before the joiner saw that move played, or came twice: the honest
        // joiner's only race, and harmless.
        if (started == 1 && (m.number < next || displaced(mc, m.number, m.ahead)))
            return;
        if (started == 0 || m.number > next || mc.wizard != turn || computer[mc.wizard] == 1)
            refuse(n, "a move out of turn");
        else if (mc.queued == QUEUED)
            refuse(n, "a flood of moves");
        else
            mc.proposals[mc.queued++] = {m.number, m.move};
        return;
    }
    case HASHED: {
        const int at = static_cast<int>(m.number % HASHES);
        if (hashturns[at] == static_cast<long>(m.number) && hashes[at] != m.hash)
            outofstep(n, m.number);
        return;
    }
    // Its own word, not the host's: the number it gives goes nowhere.
    case DIFFERS: refuse(n, "it says its game differs from the host's"); return;
    default: refuse(n, "a message out of its place");
    }
}

void hostnews(const NetNews& news)
{
    const int n = news.machine;
    if (news.what == NetEvent::TURNEDAWAY) {
        std::fprintf(stderr, "wizboard: a machine turned away: %s\n", news.why);
        return;
    }
    Machine& mc = machines[n];
    switch (news.what) {
    case NetEvent::CONNECTED:
        mc = Machine{};
        mc.connected = true;
        mc.wizard = NOWIZ;
        mc.since = Clock::now();
        return;
    case NetEvent::LOST:
        if (mc.connected && news.why)
            refuse(n, news.why);
        else if (mc.connected)
            lose(n);
        return;
    case NetEvent::MESSAGE: {
        if (!mc.connected)
            return;
        if (mc.greeted) {
            if (Clock::now() - mc.since >= std::chrono::seconds(1)) {
                mc.since = Clock::now();
                mc.heard = 0;
            }
            if (++mc.heard > FLOODLIMIT) {
                refuse(n, "a flood of messages");
                return;
            }
        }
        Message m;
        if (news.size > MESSAGELIMIT) {
            refuse(n, "a message over the size bound");
            return;
        }
        if (!decode(news.data, news.size, m)) {
            refuse(n, "something that is not the protocol");
            return;
        }
        if (!mc.greeted)
            greet(n, m);
        else
            hear(n, m);
        return;
    }
    case NetEvent::TURNEDAWAY:
    case NetEvent::NONE: return;
    }
}

// A joiner's move for the turn it owns, as the next move, once it is legal
// now; a joiner that proposes an illegal one is cut off.
Move proposal()
{
    // A joiner's turn run out passes as its Tab would, as the host's move.
    if (timedout())
        return keymove(keycode::TAB);
    for (int n = 0; n < NETMACHINES; n++) {
        Machine& mc = machines[n];
        if (!mc.greeted || mc.wizard != turn)
            continue;
        prune(mc);
        if (mc.queued == 0 || mc.proposals[0].number != nextmove())
            continue;
        const Move move = mc.proposals[0].move;
        mc.queued--;
        std::memmove(mc.proposals, mc.proposals + 1, sizeof(Proposal) * static_cast<std::size_t>(mc.queued));
        if (legalmove(move)) {
            owners[nextmove() % HASHES] = {nextmove(), n};
            return move;
        }
        refuse(n, "a move that is not legal now");
        return NONE;
    }
    return NONE;
}

// What was played since the last look goes on: on the host every move to
// every machine let in, numbered, and each hand-over's hash kept to compare;
// on a joiner the hash of its newest hand-over to the host. The log is read
// as far back as its ring holds: a joiner that caught up on many turns at
// once sends the last of them only, and the host keeps only the last few.
void sendplayed()
{
    if (netrole == HOSTING)
        while (movesplayed < static_cast<unsigned>(movesmade())) {
            Message m{};
            m.kind = MOVED;
            m.move = movemade(static_cast<long>(movesplayed));
            m.number = ++movesplayed;
            sendall(m);
            const Owned& by = owners[m.number % HASHES];
            for (int n = 0; n < NETMACHINES; n++)
                if (by.number != m.number || by.machine != n)
                    machines[n].foreign = m.number;
        }
    const Played* newest = nullptr;
    for (long k = std::max(logread, playedcount - PLAYEDRING); k < playedsure; k++) {
        const Played& p = playedat(k);
        if (p.kind != PLAYEDTURN)
            continue;
        if (netrole == HOSTING) {
            hashes[p.value % HASHES] = p.hash;
            hashturns[p.value % HASHES] = p.value;
        }
        newest = &p;
    }
    logread = playedsure;
    if (netrole == JOINING && newest) {
        Message m{};
        m.kind = HASHED;
        m.number = static_cast<unsigned>(newest->value);
        m.hash = newest->hash;
        send(0, m);
    }
}

// ---- Joiner -------------------------------------------------------------------

[[noreturn]] void broken(const char* what)
{
    char line[120];
    std::snprintf(line, sizeof line, "the host broke the protocol: %s", what);
    fail(line);
}

// No seat for this machine: the free ones are kept for the players who left
// them, and the host lets no other machine in.
[[noreturn]] void refusedseat(const Message& m)
{
    char kept[120], played[120], line[400], shown[400];
    namelist(m.standins, kept, sizeof kept);
    namelist(m.remotes, played, sizeof played);
    std::snprintf(line, sizeof line, "no seat is free: kept for their players: %s%s%s", kept,
                  m.remotes != 0 ? "; played: " : "", played);
    std::snprintf(shown, sizeof shown, "No seat is free: kept for their players: %s%s%s. A key closes the window.",
                  kept, m.remotes != 0 ? "; played: " : "", played);
    failheld(line, shown);
}

// Who plays a wizard given back, as this machine sees it.
void sayback(int w)
{
    char line[64];
    if (playedhere(w))
        std::snprintf(line, sizeof line, "You play %s%s", wizname(w), cameback ? " again" : "");
    else
        std::snprintf(line, sizeof line, "%s's player is back", wizname(w));
    say(line, NOTICEFRAMES);
}

// The joiner takes the host's word that a player is back once it has played
// to that hand-over, as the host did; whether it took any.
bool takebacks()
{
    bool taken = false;
    while (!backs.empty() && backs.front().handover <= static_cast<unsigned>(handovers)) {
        const int w = backs.front().wizard;
        backs.erase(backs.begin());
        computer[w] = 0;
        sayback(w);
        taken = true;
    }
    return taken;
}

void joinnews(const NetNews& news)
{
    switch (news.what) {
    case NetEvent::CONNECTED: {
        Message m{};
        m.kind = watching ? WATCH : HELLO;
        m.version = NETVERSION;
        std::memcpy(m.secret, joinsecret, SECRETBYTES);
        send(0, m);
        return;
    }
    case NetEvent::LOST:
        // Once the game is over here, on the victory screen or by Escape, a
        // host that goes is no loss.
        if (leave == 1)
            return;
        // A watcher that stopped or fell behind may have been dropped.
        if (settled && watching)
            failheld("the host was lost or dropped this watcher",
                     "The host has ended the game, was lost or dropped this watcher. A key closes the window.");
        if (settled)
            failheld("the host was lost", "The host has ended the game or was lost. A key closes the window.");
        failheld(UNREACHED, "The host cannot be reached: check the address, the port and that the host is "
                            "running. A key closes the window.");
    case NetEvent::MESSAGE: break;
    case NetEvent::TURNEDAWAY:
    case NetEvent::NONE: return;
    }
    Message m;
    if (!decode(news.data, news.size, m))
        fail("the host sent something that is not the protocol");
    // Until the settings only a refusal may come instead.
    if (!settled && m.kind != SETTINGS && m.kind != REFUSED && m.kind != FULL && m.kind != TAKEN &&
        m.kind != WATCHING && m.kind != WATCHFULL)
        broken("a message before the game's settings");
    switch (m.kind) {
    case REFUSED: {
        char line[120];
        std::snprintf(line, sizeof line, "the host speaks protocol version %u, this game %u", m.version,
                      NETVERSION);
        fail(line);
    }
    case SETTINGS:
    case WATCHING:
        if ((m.kind == WATCHING) != (watching == 1))
            broken(watching ? "a wizard for a watcher" : "no wizard for a player");
        if (settled)
            fail("the host sent its settings twice");
        hostsettings = m;
        turnseconds = m.seconds;
        settled = 1;
        // A watcher has no seat to keep.
        if (m.kind == WATCHING)
            return;
        cameback = std::memcmp(joinsecret, m.secret, SECRETBYTES) == 0;
        std::memcpy(joinsecret, m.secret, SECRETBYTES);
        if (onseats)
            onseats();
        return;
    case FULL: fail("the game has a player for every wizard already");
    case WATCHFULL: {
        char line[80], shown[120];
        std::snprintf(line, sizeof line, "the game has %d watchers already", WATCHERS);
        std::snprintf(shown, sizeof shown, "The game has %d watchers already. A key closes the window.", WATCHERS);
        failheld(line, shown);
    }
    case TAKEN: refusedseat(m);
    case BACK:
        if (m.wizard >= players || ((hostsettings.remotes >> m.wizard) & 1) == 0 || backs.size() == BACKSHELD)
            fail("the host sent something that is not the protocol");
        backs.push_back({m.wizard, m.number});
        if (takebacks())
            callturn();
        return;
    case AWAITED: awaited = m.remotes; return;
    case START: started = 1; return;
    case MOVED:
        if (m.number != movesplayed + static_cast<unsigned>(inbox.size() - inboxfrom) + 1 ||
            inbox.size() - inboxfrom == INBOX)
            fail("the host's moves came out of order");
        inbox.push_back(m.move);
        return;
    case LEFT: {
        if (m.wizard >= players)
            fail("the host sent something that is not the protocol");
        computer[m.wizard] = 1;
        char line[64];
        std::snprintf(line, sizeof line, "%s's player left: the computer plays %s", wizname(m.wizard),
                      wizname(m.wizard));
        say(line, NOTICEFRAMES);
        return;
    }
    // The host found this machine out of step, at a turn it has passed.
    case DIFFERS:
        if (m.number > static_cast<unsigned>(handovers))
            broken("a difference at a turn not yet played");
        fellout(m.number);
    default: fail("the host sent something that is not the protocol");
    }
}

// The line of the opening board while wizards are awaited.
void sayawaited()
{
    for (int w = 0; w < players; w++)
        if ((awaited >> w) & 1) {
            char line[64];
            std::snprintf(line, sizeof line, "Waiting for %s's player", wizname(w));
            say(line, NOTICEHELD);
            return;
        }
    notice[0] = '\0';
    noticeframes = 0;
}

// How others reach this host, over the notice while its players are
// awaited: the router's line, then this host's own addresses, each broken
// into rows that fit the page in the game's font, after a colon where one
// fits, else at the last space that does.
void showinvitation()
{
    for (auto& row : hostlines)
        row[0] = '\0';
    const char* router = netinvitation();
    if (started == 1)
        return;
    const int room = maxx - 2 * NOTICEX;
    const auto fits = [room](const char* from, std::size_t n) {
        char part[sizeof hostlines[0]];
        std::snprintf(part, sizeof part, "%.*s", static_cast<int>(n), from);
        return n < sizeof part && textwidth(part) <= room;
    };
    std::size_t row = 0;
    for (const char* text : {router, netaddresses()})
        while (*text != '\0' && row < std::size(hostlines)) {
            while (*text == ' ')
                text++;
            std::size_t take = std::strlen(text);
            if (!fits(text, take)) {
                std::size_t colon = 0, space = 0;
                for (std::size_t i = 1; i < take && fits(text, i); i++)
                    if (text[i] == ' ') {
                        space = i;
                        colon = text[i - 1] == ':' ? i : colon;
                    }
                take = colon != 0 ? colon : space;
            }
            if (take == 0)
                break;
            std::snprintf(hostlines[row++], sizeof hostlines[0], "%.*s", static_cast<int>(take), text);
            text += take;
        }
}

// At the start, which wizards this machine's person plays, if any.
void sayown()
{
    char line[sizeof notice] = "You play";
    int named = 0;
    for (int w = 0; w < players; w++)
        if (playedhere(w)) {
            const std::size_t at = std::strlen(line);
            std::snprintf(line + at, sizeof line - at, "%s %s", named ? "," : "", wizname(w));
            named++;
        }
    if (named != 0 && started == 1)
        say(line, NOTICEFRAMES);
    // A joiner in a seat the computer plays for now plays its wizard once the
    // computer hands it over.
    else if (netrole == JOINING && !watching && started == 1 && computer[hostsettings.wizard] == 1) {
        std::snprintf(line, sizeof line, "You play %s%s from the next turn", wizname(hostsettings.wizard),
                      cameback ? " again" : "");
        say(line, NOTICEFRAMES);
    }
    if (watching && started == 1)
        say(WATCHLINE, NOTICEFRAMES);
}

// Escape ends a wait; every other key is dropped.
void waitkeys()
{
    while (bioskey(1) != 0)
        if (bioskey(0) == keycode::ESC)
            leave = 1;
}

// Whether this machine's keys wait to make a move: the host's word is
// awaited on one it did not show, as many as the host queues are on their
// way, or the host's moves are still to be played here.
bool waiting() { return proposing || guesses() == QUEUED || inboxfrom != inbox.size(); }

// The joiner's own wizard's legal moves, as its keys make them, go to the
// host, each as the move after those played and shown here, and are shown at
// once; a step into a fight is not shown but waits for the host's word.
void propose(Move move)
{
    if (waiting() || !playedhere(turn) || !legalmove(move))
        return;
    Message m{};
    m.kind = PROPOSED;
    m.number = movesplayed + static_cast<unsigned>(guesses()) + 1;
    m.ahead = static_cast<unsigned>(guesses());
    m.move = move;
    send(0, m);
    if (!guess(move))
        proposing = true;
}

// Whether a key can make a move in some state of a turn: S, Tab and the compass.
bool maymove(int key)
{
    if (key == keycode::S || key == keycode::TAB)
        return true;
    for (const Way& w : WAYTABLE)
        if (w.key == key)
            return true;
    return false;
}

// A key that may make a move waits while this machine's keys wait, to be
// read in the state the moves before it leave: a step typed after a step
// into a fight is read once the fight is over. Then the keys come out in
// order, one a frame, and a key typed meanwhile waits behind them.
int holdkey(int key)
{
    if (screenup == 1)
        return key;
    if (waiting() && playedhere(turn)) {
        if (key == 0 || !maymove(key))
            return key;
        if (keysheld < QUEUED)
            heldkeys[keysheld++] = key;
        return 0;
    }
    if (keysheld == 0)
        return key;
    const int first = heldkeys[0];
    keysheld--;
    std::memmove(heldkeys, heldkeys + 1, sizeof heldkeys[0] * static_cast<std::size_t>(keysheld));
    if (key != 0 && keysheld < QUEUED)
        heldkeys[keysheld++] = key;
    return first;
}

// The host's next move, as it numbered it. One this machine showed ahead is
// confirmed; another in its place takes back all it showed, and is played
// from the board put back, the next frame.
Move fromhost()
{
    if (inboxfrom == inbox.size())
        return NONE;
    if (guesses() != 0 && !guessed(inbox[inboxfrom])) {
        takeback();
        proposing = false;
        return NONE;
    }
    const Move move = inbox[inboxfrom++];
    if (inboxfrom == inbox.size()) {
        inbox.clear();
        inboxfrom = 0;
    }
    movesplayed++;
    // Moves that wait behind this one are played unseen, at once: a game that
    // goes on from the host's record, or a joiner that fell behind, catches up.
    holdframes(inboxfrom != inbox.size());
    if (guesses() != 0) {
        confirmguess();
        return NONE;
    }
    proposing = false;
    if (!legalmove(move))
        differs(static_cast<unsigned>(handovers - 1));
    return move;
}

} // namespace

void resetnetwork()
{
    session = Session{};
    for (Machine& mc : machines) {
        mc = Machine{};
        mc.wizard = NOWIZ;
    }
    remoteset = 0;
    std::fill(hashes, hashes + HASHES, 0ull);
    std::fill(hashturns, hashturns + HASHES, -1L);
    logread = 0;
    inbox.clear();
    inboxfrom = 0;
    proposing = false;
    keysheld = 0;
    resetpredict();
    std::fill(std::begin(owners), std::end(owners), Owned{0, -1});
    returning = 0;
    backs.clear();
    cameback = false;
    resetseats();
    turnseconds = 0;
    timedfor = -1;
}

void hostgame(unsigned remotes, int seconds)
{
    netrole = HOSTING;
    turnseconds = seconds;
    if (seconds != 0)
        heldkey = passkey;
    remoteset = remotes;
    awaited = remotes;
    for (int w = 0; w < MAXWIZ; w++)
        outside[w] = static_cast<int>((remotes >> w) & 1);
    outsidemove = proposal;
    started = awaited == 0 ? 1 : 0;
}

void joingame()
{
    netrole = JOINING;
    std::fill(outside, outside + MAXWIZ, 1);
    outsidemove = fromhost;
    // A watcher's keys make no move: they look, and nothing more.
    onkeymove = watching ? nullptr : propose;
    heldkey = watching ? nullptr : holdkey;
}

void netservice()
{
    timeturn();
    sendplayed();
    if (netrole == HOSTING)
        showinvitation();
    NetNews news;
    while (netpoll(news)) {
        if (netrole == HOSTING)
            hostnews(news);
        else
            joinnews(news);
    }
    if (netrole != HOSTING)
        return;
    for (int n = 0; n < NETMACHINES; n++)
        if (machines[n].connected && !machines[n].greeted && Clock::now() - machines[n].since > HELLOWAIT)
            refuse(n, "it sent no hello");
    dropstalled();
}

void awaitsettings()
{
    cleardevice();
    setcolor(WHITE);
    outtextxy(5, 5, "Joining the game . . .");
    while (settled == 0 && leave == 0) {
        setvisualpage(actscr);
        waitkeys();
    }
}

void awaitplayers()
{
    // The remote wizards the computer plays for now, after the set-up, so
    // that the record begins with the game as it was set, as the host's does.
    if (netrole == JOINING)
        for (int w = 0; w < players; w++)
            computer[w] |= static_cast<int>((hostsettings.standins >> w) & 1);
    while (started == 0 && leave == 0) {
        sayawaited();
        update();
        point_workout();
        display();
        waitkeys();
    }
    sayawaited();
    sayown();
    callturn();
}

void netend() { netclose(); }

void seatsturn()
{
    if (netrole == HOSTING)
        handback();
    else if (netrole == JOINING)
        takebacks();
}

bool playedhere(int w)
{
    if (w < 0 || w >= MAXWIZ || computer[w] == 1)
        return false;
    return netrole == JOINING ? w == hostsettings.wizard : outside[w] == 0;
}
