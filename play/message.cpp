// The messages machines send each other, as bytes: a kind, then its fields in
// a fixed order, little-endian. Every kind has one length; the reader takes
// nothing that is not exactly one whole message with every field in range.

#include "play/play.h"

#include <cstring>

namespace {

// Bytes of each kind's message, its kind included; 0 for no such kind.
constexpr std::size_t LENGTHS[MESSAGEKINDS] = {
    0,      // none
    1 + 4 + 2 + SECRETBYTES, // HELLO: the mark, the joiner's version, its seat's secret
    1 + 2,  // REFUSED: the host's version
    1 + 1 + 1 + 1 + 4 + 1 + 2 + 1 + SECRETBYTES, // SETTINGS: wizards, computer's, remote, seed,
                               // the joiner's wizard, the seconds of a person's turn, the remote
                               // wizards the computer stands in for, the joiner's seat's secret
    1 + 1,  // AWAITED: the remote wizards still without a player
    1,      // START
    1 + 4 + 2 + 1, // PROPOSED: the number of the move it is for, its kind and way, and how
                   // many of the joiner's own it follows
    1 + 4 + 2, // MOVED: its number, the move's kind and way
    1 + 4 + 8, // HASHED: the hand-over, the state's hash after it
    1 + 1,  // LEFT: the wizard the computer now plays
    1 + 4,  // DIFFERS: the hand-over where a state differs
    1,      // FULL
    1 + 4 + 2, // WATCH: the mark, the watcher's version
    1 + 1 + 1 + 1 + 4 + 2 + 1, // WATCHING: wizards, computer's, remote, seed, the seconds of a
                               // person's turn, the remote wizards the computer stands in for
    1,      // WATCHFULL
    1 + 1 + 4, // BACK: the wizard, the hand-over from which its player plays it
    1 + 1 + 1, // TAKEN: the wizards played, the free ones kept for their players
};

constexpr bool withinlimit()
{
    for (const std::size_t n : LENGTHS)
        if (n > MESSAGELIMIT)
            return false;
    return true;
}
static_assert(withinlimit(), "every message fits the protocol's bound");

// The first bytes of a hello, so that a stray packet is told from a joiner.
constexpr unsigned char MARK[4] = {'w', 'i', 'z', 'b'};

struct Writer {
    unsigned char* at;
    void put(unsigned long long v, int bytes)
    {
        for (int i = 0; i < bytes; i++)
            *at++ = static_cast<unsigned char>(v >> (8 * i));
    }
};

struct Reader {
    const unsigned char* at;
    unsigned long long get(int bytes)
    {
        unsigned long long v = 0;
        for (int i = 0; i < bytes; i++)
            v |= static_cast<unsigned long long>(*at++) << (8 * i);
        return v;
    }
};

// Whether a set of wizards names only wizards of a game of n.
bool within(unsigned set, int n) { return (set >> n) == 0; }

void putsecret(Writer& w, const unsigned char* secret)
{
    std::memcpy(w.at, secret, SECRETBYTES);
    w.at += SECRETBYTES;
}

// The secret read into `secret`; whether any byte of it is set.
bool getsecret(Reader& r, unsigned char* secret)
{
    std::memcpy(secret, r.at, SECRETBYTES);
    r.at += SECRETBYTES;
    unsigned char any = 0;
    for (std::size_t i = 0; i < SECRETBYTES; i++)
        any |= secret[i];
    return any != 0;
}

} // namespace

std::size_t encode(const Message& m, unsigned char* out)
{
    if (m.kind <= 0 || m.kind >= MESSAGEKINDS)
        return 0;
    Writer w{out};
    w.put(static_cast<unsigned>(m.kind), 1);
    switch (m.kind) {
    case HELLO:
    case WATCH:
        std::memcpy(w.at, MARK, sizeof MARK);
        w.at += sizeof MARK;
        w.put(m.version, 2);
        if (m.kind == HELLO)
            putsecret(w, m.secret);
        break;
    case REFUSED: w.put(m.version, 2); break;
    case SETTINGS:
    case WATCHING:
        w.put(static_cast<unsigned>(m.players), 1);
        w.put(m.computers, 1);
        w.put(m.remotes, 1);
        w.put(m.seed, 4);
        if (m.kind == SETTINGS)
            w.put(static_cast<unsigned>(m.wizard), 1);
        w.put(static_cast<unsigned>(m.seconds), 2);
        w.put(m.standins, 1);
        if (m.kind == SETTINGS)
            putsecret(w, m.secret);
        break;
    case AWAITED: w.put(m.remotes, 1); break;
    case START:
    case FULL:
    case WATCHFULL: break;
    case PROPOSED:
    case MOVED:
        w.put(m.number, 4);
        w.put(static_cast<unsigned>(m.move.kind), 1);
        w.put(static_cast<unsigned>(m.move.way), 1);
        if (m.kind == PROPOSED)
            w.put(m.ahead, 1);
        break;
    case HASHED:
        w.put(m.number, 4);
        w.put(m.hash, 8);
        break;
    case LEFT: w.put(static_cast<unsigned>(m.wizard), 1); break;
    case DIFFERS: w.put(m.number, 4); break;
    case BACK:
        w.put(static_cast<unsigned>(m.wizard), 1);
        w.put(m.number, 4);
        break;
    case TAKEN:
        w.put(m.remotes, 1);
        w.put(m.standins, 1);
        break;
    default: return 0;
    }
    return static_cast<std::size_t>(w.at - out);
}

namespace {

bool read(const unsigned char* data, std::size_t size, Message& m)
{
    if (!data || size == 0 || size > MESSAGELIMIT)
        return false;
    const int kind = data[0];
    if (kind >= MESSAGEKINDS || LENGTHS[kind] == 0 || size != LENGTHS[kind])
        return false;
    m.kind = kind;
    Reader r{data + 1};
    switch (kind) {
    case HELLO:
    case WATCH:
        if (std::memcmp(r.at, MARK, sizeof MARK) != 0)
            return false;
        r.at += sizeof MARK;
        m.version = static_cast<unsigned>(r.get(2));
        if (kind == HELLO)
            getsecret(r, m.secret);
        return true;
    case REFUSED: m.version = static_cast<unsigned>(r.get(2)); return true;
    case SETTINGS:
    case WATCHING:
        m.players = static_cast<int>(r.get(1));
        m.computers = static_cast<unsigned>(r.get(1));
        m.remotes = static_cast<unsigned>(r.get(1));
        m.seed = static_cast<unsigned>(r.get(4));
        // A watcher plays no wizard.
        m.wizard = kind == SETTINGS ? static_cast<int>(r.get(1)) : NOWIZ;
        m.seconds = static_cast<int>(r.get(2));
        m.standins = static_cast<unsigned>(r.get(1));
        // The joiner's wizard is one of the remote ones, and no wizard is
        // both the computer's and another machine's; the computer stands in
        // only for remote ones; every seat given has a secret. A watcher
        // plays no wizard and is given none.
        {
            const bool seated = kind == WATCHING || getsecret(r, m.secret);
            return m.players >= MINWIZ && m.players <= MAXWIZ && within(m.computers, m.players) &&
                   within(m.remotes, m.players) && (m.computers & m.remotes) == 0 &&
                   (kind == WATCHING || (m.wizard < m.players && ((m.remotes >> m.wizard) & 1) == 1)) &&
                   (m.seconds == 0 || (m.seconds >= MINTURNSECONDS && m.seconds <= MAXTURNSECONDS)) &&
                   (m.standins & ~m.remotes) == 0 && seated;
        }
    case AWAITED: m.remotes = static_cast<unsigned>(r.get(1)); return true;
    case START:
    case FULL:
    case WATCHFULL: return true;
    case PROPOSED:
    case MOVED:
    {
        m.number = static_cast<unsigned>(r.get(4));
        const unsigned movekind = static_cast<unsigned>(r.get(1));
        const unsigned way = static_cast<unsigned>(r.get(1));
        // A move is one of the four, and only a step has a way.
        if (movekind < BEGIN || movekind > PASS || way >= WAYS || (movekind != STEP && way != 0))
            return false;
        m.move = {static_cast<MoveKind>(movekind), static_cast<int>(way)};
        if (kind == PROPOSED)
            m.ahead = static_cast<unsigned>(r.get(1));
        return m.ahead < static_cast<unsigned>(QUEUED);
    }
    case HASHED:
        m.number = static_cast<unsigned>(r.get(4));
        m.hash = r.get(8);
        return true;
    case LEFT:
        m.wizard = static_cast<int>(r.get(1));
        return m.wizard < MAXWIZ;
    case DIFFERS: m.number = static_cast<unsigned>(r.get(4)); return true;
    case BACK:
        m.wizard = static_cast<int>(r.get(1));
        m.number = static_cast<unsigned>(r.get(4));
        return m.wizard < MAXWIZ;
    case TAKEN:
        // Some wizard is kept, and none is both played and kept.
        m.remotes = static_cast<unsigned>(r.get(1));
        m.standins = static_cast<unsigned>(r.get(1));
        return m.standins != 0 && (m.remotes & m.standins) == 0;
    default: return false;
    }
}

} // namespace

// A refused message leaves nothing of itself behind.
bool decode(const unsigned char* data, std::size_t size, Message& m)
{
    Message got{};
    const bool whole = read(data, size, got);
    m = whole ? got : Message{};
    return whole;
}
