// A machine whose dice go their own way, for the scenario that proves a
// difference is caught: preloaded into one game, it draws one number more
// than asked at the first roll after the second seeding of the generator
// (the first fight's, the first seeding being the set-up's), so that the
// generator's state, and with it the state's hash, parts from the other
// machines' at that fight's turn and nowhere before.

#include <dlfcn.h>

namespace {

int seedings;
bool skewed;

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
    if (seedings >= 2 && !skewed) {
        skewed = true;
        real();
    }
    return real();
}
