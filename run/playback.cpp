// A record played back, fast and unseen to check it or to resume it, or in
// the window: its moves and seeds are every wizard's outside source, each
// hand-over is compared with the record's, and the first difference ends the
// game. A resumed game goes on live from the record's end, written on, and a
// host waits there for its players. The record of a game played is written
// from here too, at each hand-over.
//
// A replay is steered: paused, stepped, sped up or slowed, and sent to any
// turn. Forward it plays on unseen from where it is; back, the game is played
// again from its start unseen (a few milliseconds), so that every turn shows
// exactly the board the replay forward showed there. From a turn reached so,
// a replay or a resumed record may go on live into a new record.

#include "run/playback.h"
#include "run/seatfiles.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* SEEDNAMES[] = {"the set-up's seed", "a fight's seed", "the victory's seed"};

std::size_t at;                  // the next item to play or compare
long compared;                   // log entries compared with the record so far
bool fast;                       // a move every frame, unseen
char fault[300];                 // the first way the record and this build part

// A replay's speeds, in quarters of a move at the record's pace a frame: a
// quarter of the pace to 16 times it.
constexpr int SPEEDS[] = {1, 2, 4, 8, 16, 32, 64};
constexpr const char* SPEEDNAMES[] = {"x1/4", "x1/2", "x1", "x2", "x4", "x8", "x16"};
constexpr int ONEPACE = 2;       // the speed at load: the record's pace
constexpr int FASTEST = static_cast<int>(std::size(SPEEDS)) - 1;

int speed;                       // the replay's, an index of SPEEDS; kept when it goes back
int credit;                      // quarters toward the next move
int shown;                       // past a move a frame: quarters toward the next frame shown
bool paused;
bool stepping;                   // one move is due, paused
long long reached;               // the last hand-over compared, the turn shown; -1 before it
bool midturn;                    // a move has been played since it
long long goal;                  // the turn played to unseen, -1 for none; kept when it goes back
bool again;                      // the game is to be played again from its start, to goal
bool playon;                     // at goal the replay goes on live, into newname
char newname[PATH_MAX];          // the record a replay goes on in

// The record's next hand-over, or null.
const Item* nextturn()
{
    for (std::size_t k = at; k < recorditems.size(); k++)
        if (recorditems[k].kind == ITEMTURN)
            return &recorditems[k];
    return nullptr;
}

// What the record has next, for a turn where this build does something else.
const char* nextthing()
{
    static char what[60];
    if (at == recorditems.size())
        return "its end";
    const Item& it = recorditems[at];
    static const char* const KINDS[] = {"a move", "a seed", "the hand-over", "the game won"};
    std::snprintf(what, sizeof what, "%s on line %d", it.kind == ITEMSEED ? SEEDNAMES[it.seedkind]
                  : KINDS[it.kind], it.line);
    return what;
}

// This build reads a seed, or waits for a move, where the record has
// something else, or cannot play the record's move: the game ends there.
void partway(const char* build)
{
    std::snprintf(fault, sizeof fault, "turn %d differs: this build %s where the record has %s", handovers,
                  build, nextthing());
    leave = 1;
}

// The record and this build part in turn `turnno`, where this build's state
// hashes to `gives`: the game ends there.
void differ(long long turnno, std::uint64_t gives)
{
    const Item* due = nextturn();
    if (due && due->value == turnno)
        std::snprintf(fault, sizeof fault,
                      "turn %lld differs (the record has %016" PRIx64 ", this build gives %016" PRIx64 ")",
                      turnno, due->hash, gives);
    else
        std::snprintf(fault, sizeof fault,
                      "turn %lld differs (the record has no turn %lld there, this build gives %016" PRIx64 ")",
                      turnno, turnno, gives);
    leave = 1;
}

bool startingratings()
{
    for (int i = 0; i < players; i++)
        if (wizatt[i] != recordratings[i][0] || wizdef[i] != recordratings[i][1])
            return false;
    return true;
}

// The hand-overs logged since the last look, against the record's.
bool compare()
{
    for (; fault[0] == '\0' && compared < playedcount; compared++) {
        const Played& p = playedat(compared);
        if (p.kind != PLAYEDTURN)
            continue;
        if (at >= recorditems.size() || recorditems[at].kind != ITEMTURN ||
            recorditems[at].value != p.value || recorditems[at].hash != p.hash) {
            differ(p.value, p.hash);
            break;
        }
        at++;
        reached = p.value;
        midturn = false;
        if (p.value == 0 && !startingratings()) {
            std::snprintf(fault, sizeof fault, "the starting ratings differ from this build's");
            leave = 1;
            break;
        }
        const bool won = at < recorditems.size() && recorditems[at].kind == ITEMWON;
        if (won && !gamewon())
            std::snprintf(fault, sizeof fault, "turn %ld differs: the record has the game won there, "
                          "this build goes on", p.value);
        else if (gamewon() && (!won || recorditems[at].value != winnerbloke + 1))
            std::snprintf(fault, sizeof fault, "turn %ld differs: this build has the game won there by %s, "
                          "the record %s", p.value, WIZNAMES[winnerbloke], won ? "by another"
                          : at < recorditems.size() ? "goes on" : "ends there with no winner");
        if (fault[0] != '\0') {
            leave = 1;
            break;
        }
        at += won;
    }
    return fault[0] == '\0';
}

// The record's part is over: the game goes on live from here, written on
// into its record, or into the new one asked for, and a host waits here for
// its players, who get the moves so far.
void golive()
{
    fast = false;
    playon = false;
    goal = -1;
    std::fill(outside, outside + MAXWIZ, 0);
    outsidemove = nullptr;
    outsideseed = nullptr;
    onwatcherkey = nullptr;
    watcherquiet = 0;
    replaying = 0;
    footer[0] = '\0';
    holdframes(false);
    if (newfile)
        keptfile = newfile;
    keeping = Keep::RESUME;
    writerecord();
    if (netrole == HOSTING) {
        hostgame(remotes, turnlimit);
        // The seats go on with the record, into the new one too.
        if (ownedseats != 0)
            writeseats();
        awaitplayers();
    }
}

// The record has been played to its end: a check stops, a resumed game goes on
// live, and a replay stands for the watcher.
void ended()
{
    if (keeping == Keep::CHECK) {
        leave = 1;
        return;
    }
    if (keeping == Keep::RESUME && fast)
        golive();
}

// A replay's line at the bottom: the turn shown of the record's turns, the
// speed, and whether it is paused or at the record's end.
void showstate()
{
    if (replaying == 0)
        return;
    const char* state = at == recorditems.size() ? " the record ends" : paused ? " paused" : "";
    std::snprintf(footer, sizeof footer, "turn %lld/%lld %s%s", std::max(reached, 0LL), recordturns(),
                  SPEEDNAMES[speed], state);
}

// Whether a replay plays its next move this frame: paused, only the step
// asked for; else when the speed's quarters make up a move. Past a move a
// frame, a move comes every frame and only some frames are shown.
bool due()
{
    if (fast)
        return true;
    if (paused) {
        holdframes(false);
        const bool step = stepping;
        stepping = false;
        return step;
    }
    const int cost = 4 * pace;
    credit += SPEEDS[speed];
    if (credit < cost) {
        holdframes(false);
        return false;
    }
    credit = std::min(credit - cost, cost);
    if (SPEEDS[speed] > cost) {
        shown += cost;
        holdframes(shown < SPEEDS[speed]);
        if (shown >= SPEEDS[speed])
            shown -= SPEEDS[speed];
    }
    return true;
}

// At goal: a replay stands paused there, shown.
void arrive()
{
    goal = -1;
    fast = false;
    paused = true;
    watcherquiet = 0;
    holdframes(false);
    forgetframe();
    showstate();
}

Move playback()
{
    if (!compare())
        return {NOMOVE, 0};
    // The turn asked for is reached: from here the game is played.
    if (goal >= 0 && reached == goal && (playon || keeping == Keep::RESUME)) {
        golive();
        return {NOMOVE, 0};
    }
    const bool play = due();
    showstate();
    if (!play)
        return {NOMOVE, 0};
    if (at == recorditems.size()) {
        ended();
        return {NOMOVE, 0};
    }
    const Item& it = recorditems[at];
    if (it.kind != ITEMMOVE) {
        partway("waits for a move");
        return {NOMOVE, 0};
    }
    if (!legalmove(it.move)) {
        partway("cannot play the move");
        return {NOMOVE, 0};
    }
    at++;
    midturn = true;
    return it.move;
}

long playbackseed(SeedKind kind, long read)
{
    if (!compare())
        return read;
    if (at < recorditems.size() && recorditems[at].kind == ITEMSEED && recorditems[at].seedkind == kind)
        return static_cast<long>(recorditems[at++].value);
    char reads[40];
    std::snprintf(reads, sizeof reads, "reads %s", SEEDNAMES[kind]);
    partway(reads);
    return read;
}

// At each hand-over of a game kept: its new lines, and the file written
// unless the record is still being played back unseen.
void recordturn()
{
    recordlines();
    if (!fast)
        writerecord();
}

// At each hand-over of a record played back: compared, its lines kept for a
// game that goes on from here, and a replay that reaches the turn asked for
// stands there. Once live, a resumed game is written on.
void playedturn()
{
    if (keeping == Keep::RESUME && !fast) {
        recordturn();
        return;
    }
    if (!compare())
        return;
    recordlines();
    // The victory screen waits for its key: a high speed leaves it seen.
    if (!fast && gamewon())
        holdframes(false);
    if (goal >= 0 && reached == goal && !playon && keeping == Keep::REPLAY)
        arrive();
}

// Turn n of the record (held to 0 and its last), paused there: forward it is
// played to unseen, back the game is played again from its start.
void jumpto(long long n)
{
    n = std::clamp(n, 0LL, recordturns());
    paused = true;
    stepping = false;
    if (n == reached && !midturn && !playon)
        return;
    goal = n;
    holdframes(true);
    if (n > reached) {
        fast = true;
        watcherquiet = 1;
        return;
    }
    again = true;
    leave = 1;
}

// The record a replay goes on in, beside its own: FILE-from-N, before its
// extension, with a count after it where that is taken.
void namenew(long long turnno)
{
    const char* slash = std::strrchr(keptfile, '/');
    const char* dot = std::strrchr(slash ? slash + 1 : keptfile, '.');
    const int stem = static_cast<int>(dot ? dot - keptfile : static_cast<long>(std::strlen(keptfile)));
    const char* ext = dot ? dot : "";
    freename(newname, sizeof newname,
             std::string(keptfile, static_cast<std::size_t>(stem)) + "-from-" + std::to_string(turnno), ext);
}

// R, paused: the game goes on live from the turn shown, into a new record,
// whose name is said.
void playonhere()
{
    namenew(reached);
    const char* file = keptfile;
    keptfile = newname;
    const char* why = canrecord();
    keptfile = file;
    if (why) {
        std::fprintf(stderr, "wizboard: %s\n", why);
        std::snprintf(notice, sizeof notice, "Cannot write a new record here");
        noticeframes = NOTICEFRAMES;
        return;
    }
    std::fprintf(stderr, "wizboard: %s: playing on from turn %lld into %s\n", keptfile, reached, newname);
    const char* base = std::strrchr(newname, '/');
    std::snprintf(notice, sizeof notice, "Playing on into %.40s", base ? base + 1 : newname);
    noticeframes = NOTICEFRAMES;
    newfile = newname;
    tellkept = 1;
    playon = true;
    // Mid-turn, the game goes back to the turn's start first.
    if (midturn)
        jumpto(reached);
    else
        golive();
}

// A replay's own keys; the view's act as ever.
bool steer(int key)
{
    switch (key) {
    case keycode::SPACE:
        paused = !paused;
        credit = 0;
        break;
    case keycode::RIGHT: stepping = paused; break;
    case keycode::EQUALS:
    case keycode::PADPLUS: speed = std::min(speed + 1, FASTEST); break;
    case keycode::MINUS:
    case keycode::PADMINUS: speed = std::max(speed - 1, 0); break;
    case keycode::PGDN: jumpto(reached + 1); break;
    case keycode::PGUP: jumpto(midturn ? reached : reached - 1); break;
    case keycode::UP: jumpto(0); break;
    case keycode::DOWN: jumpto(recordturns()); break;
    case keycode::R:
        if (paused)
            playonhere();
        break;
    default: return false;
    }
    showstate();
    return true;
}

} // namespace

void keepgame()
{
    at = 0;
    compared = 0;
    credit = 0;
    shown = 0;
    reached = -1;
    midturn = false;
    fault[0] = '\0';
    resetwriting();
    if (turnasked != NOTURN) {
        goal = turnasked;
        turnasked = NOTURN;
    }
    fast = keeping == Keep::CHECK || keeping == Keep::RESUME || goal >= 0;
    if (keeping == Keep::RECORD)
        onturn = recordturn;
    if (keeping == Keep::REPLAY || keeping == Keep::RESUME)
        onturn = playedturn;
    if (keeping == Keep::REPLAY || keeping == Keep::RESUME || keeping == Keep::CHECK) {
        std::fill(outside, outside + MAXWIZ, 1);
        outsidemove = playback;
        outsideseed = playbackseed;
    }
    if (keeping == Keep::REPLAY) {
        replaying = 1;
        onwatcherkey = steer;
        showstate();
    }
    if (fast)
        watcherquiet = 1;
    if (fast && keeping != Keep::CHECK)
        holdframes(true);
}

bool replayagain()
{
    const bool back = again;
    again = false;
    return back;
}

int keptend()
{
    // A resumed game that has gone on live has nothing left to compare.
    if (keeping == Keep::NONE || keeping == Keep::RECORD || (keeping == Keep::RESUME && !fast))
        return 0;
    compare();
    // The build ended a game that the record goes on with.
    if (fault[0] == '\0' && at < recorditems.size() && (gamewon() || keeping == Keep::CHECK))
        differ(handovers, statehash());
    if (fault[0] != '\0') {
        if (keeping == Keep::CHECK)
            std::printf("%s: %s\n", keptfile, fault);
        else
            std::fprintf(stderr, "wizboard: %s: %s\n", keptfile, fault);
        return 1;
    }
    if (keeping == Keep::CHECK) {
        int fought = 0;
        for (const Item& it : recorditems)
            fought += it.kind == ITEMSEED && it.seedkind == FIGHTSEED;
        const long long turns = recordturns();
        std::printf("%s: %lld turn%s, %d fight%s, ", keptfile, turns, turns == 1 ? "" : "s", fought,
                    fought == 1 ? "" : "s");
        if (gamewon())
            std::printf("won by %s; every state matches\n", WIZNAMES[winnerbloke]);
        else
            std::printf("in play; every state matches\n");
    }
    return 0;
}

void resetplayback()
{
    at = 0;
    compared = 0;
    fast = false;
    fault[0] = '\0';
    speed = ONEPACE;
    credit = shown = 0;
    paused = stepping = false;
    reached = -1;
    midturn = false;
    goal = -1;
    again = playon = false;
    newname[0] = '\0';
}
