// A machine whose dice go their own way unseen, for the scenario that proves
// a difference is caught by the hash: preloaded into one game, it draws one
// number more than asked just after the second roll that follows the second
// seeding of the generator (the first fight's, the first seeding being the
// set-up's). The fight's two rolls are the same as on every other machine,
// so the game plays on alike, but the generator's state, which the hash
// covers, parts from theirs until the next seeding: at that fight's turn and
// nowhere before.

#include <dlfcn.h>

namespace {

int seedings;
int rolls;                       // numbers drawn since the second seeding

} // namespace

extern "C" void srand(unsigned seed) noexcept
{
    static auto real = reinterpret_cast<void (*)(unsigned)>(dlsym(RTLD_NEXT, "srand"));
    seedings++;
    real(seed);
}

extern "C" int rand() noexcept
{
    static auto real = reinterpret_cast<int (*)()>(dlsym(RTLD_NEXT, "rand"));
    const int value = real();
    if (seedings >= 2 && ++rolls == 2)
        real();
    return value;
}
