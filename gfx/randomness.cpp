// Unforeseeable bytes from the kernel, for what another machine must not
// guess. The game's dice are no such source: they are seeded to be replayed.

#include "gfx/system.h"

#include <sys/random.h>

#include <cerrno>

bool systemrandom(unsigned char* out, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}
