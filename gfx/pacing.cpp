// What the window costs while the game waits: the frame pace without a timer
// thread, and Allegro's background thread woken less often.
//
// The 5 ms ticks are read off the monotonic clock when a page is shown, so no
// thread wakes 200 times a second to count them, and the game thread sleeps
// on its own. Allegro's background thread polls every millisecond and reads
// the X events and flushes what was drawn about every 10 ms; it is started
// with a wide timer slack, so the kernel may gather its polls, and the frame
// does not wait for its flush (the device sends each frame itself).

#include "gfx/private.h"

#include <sys/prctl.h>

#include <chrono>
#include <thread>

namespace {

// The slack lent to Allegro's threads. Its 1 ms polls may then stretch a
// little past the 10 ms of its X event pass, so that nearly every poll does a
// pass: a key waits for it up to about 13 ms instead of 10, and a frame no
// longer waits for it at all (sendframe), so a key still shows within two
// frames. Much more would delay keys; much less leaves several polls to a pass.
constexpr long ALLEGROSLACKNS = 12'000'000;

using Clock = std::chrono::steady_clock;

bool ticking;                    // the window's clock runs; headless it never does
Clock::time_point origin;        // where the first tick starts, as a timer's would
long long seen;                  // ticks since origin, as last counted

long gameslack = -1;             // the game thread's own, while Allegro's is lent

long long ticksnow()
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin);
    return tickscrossed(0, since.count());
}

} // namespace

void lendslack()
{
    gameslack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (gameslack >= 0)
        prctl(PR_SET_TIMERSLACK, ALLEGROSLACKNS, 0, 0, 0);
}

void takebackslack()
{
    if (gameslack >= 0)
        prctl(PR_SET_TIMERSLACK, gameslack, 0, 0, 0);
    gameslack = -1;
}

void startticks()
{
    origin = Clock::now();
    seen = 0;
    ticking = true;
    TimingVar = 0;
}

void countticks()
{
    if (!ticking)
        return;
    const long long now = ticksnow();
    TimingVar += static_cast<int>(now - seen);
    seen = now;
}

void resetticks()
{
    if (ticking)
        seen = ticksnow();
    TimingVar = 0;
}

void sleepms(int ms)
{
    if (!headless && ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
