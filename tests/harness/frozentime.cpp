// The frozen clock of the played-game scenarios: preloaded into the game,
// this time() returns the second named by WIZ_FROZEN_TIME, so that every seed
// the game takes from the clock is the same and tests/harness/rolls.py can
// replay its dice. Only time() is replaced: Allegro's timer and its X event
// thread go on reading the real clocks. Without the variable it tells the
// real time, so that nothing else that inherits the preload is thrown off.

#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* CLOCK_VARIABLE = "WIZ_FROZEN_TIME";

} // namespace

extern "C" std::time_t time(std::time_t* out) noexcept
{
    std::time_t now;
    if (const char* frozen = std::getenv(CLOCK_VARIABLE)) {
        now = static_cast<std::time_t>(std::strtoll(frozen, nullptr, 10));
    } else {
        timespec real{};
        clock_gettime(CLOCK_REALTIME, &real);
        now = real.tv_sec;
    }
    if (out)
        *out = now;
    return now;
}
