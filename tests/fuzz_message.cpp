// libFuzzer target for the messages other machines send: any bytes go to the
// reader. What it takes must be one message exactly as the writer would have
// made it, with every field in its range, so that nothing the game then
// indexes by a field can reach past a table.

#include "play/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Message m;
    if (!decode(data, size, m))
        return 0;
    unsigned char again[MESSAGELIMIT];
    const std::size_t n = encode(m, again);
    require(n == size && std::memcmp(again, data, size) == 0, "a message read and written again differs");
    require(m.kind > 0 && m.kind < MESSAGEKINDS, "a message of no kind was read");
    if (m.kind == PROPOSED || m.kind == MOVED)
        require(m.move.kind >= BEGIN && m.move.kind <= PASS && m.move.way >= 0 && m.move.way < WAYS &&
                    (m.move.kind == STEP || m.move.way == 0),
                "a move of no kind was read");
    if (m.kind == LEFT || m.kind == BACK)
        require(m.wizard >= 0 && m.wizard < MAXWIZ, "a wizard past the table was read");
    if (m.kind == TAKEN)
        require(m.standins != 0 && (m.standins & m.remotes) == 0, "a refusal keeping no seat was read");
    if (m.kind == SETTINGS)
        require(m.players >= MINWIZ && m.players <= MAXWIZ && m.wizard >= 0 && m.wizard < m.players &&
                    (m.remotes >> m.players) == 0 && (m.computers >> m.players) == 0 &&
                    (m.standins & ~m.remotes) == 0 && !std::all_of(m.secret, m.secret + SECRETBYTES,
                                                                   [](unsigned char b) { return b == 0; }),
                "settings out of range were read");
    return 0;
}
