// What the window costs while the game waits: the frame pace without a timer
// thread, and Allegro's background thread woken less often.
//
// The 5 ms ticks are read off the monotonic clock when a page is shown, so no
// thread wakes 200 times a second to count them, and the game thread sleeps
// on its own. Allegro's background thread polls every millisecond, reads the
// X events and flushes what was drawn about every 10 ms, and feeds the sound
// device; it runs with a wide timer slack, so the kernel may gather its polls.
// The frame does not wait for its flush (the device sends each frame itself)
// nor a key for its read (the game thread reads the events whenever it looks
// for a key), so only the sound device sets how often it must wake.

#include "gfx/private.h"

#include <sys/prctl.h>

#include <chrono>
#include <thread>

namespace {

// The slack lent to Allegro's threads, and kept by the background thread
// while it may feed a sound device. Its 1 ms polls may then stretch a little
// past the 10 ms of its X event pass, so that nearly every poll does a pass,
// and well within the mixer's buffer of about 23 ms. Much more would starve
// the device; much less leaves several polls to a pass.
constexpr long FEEDSLACKNS = 12'000'000;

// The background thread's slack with no sound device to feed: it wakes about
// 20 times a second, for an exposed window or the close button, which wait
// for the game thread's next look at the events anyway.
constexpr long RESTSLACKNS = 48'000'000;

using Clock = std::chrono::steady_clock;

bool ticking;                    // the window's clock runs; headless it never does
Clock::time_point origin;        // where the first tick starts, as a timer's would
long long seen;                  // ticks since origin, as last counted

long gameslack = -1;             // the game thread's own, while Allegro's is lent
std::thread::id gamethread;      // the thread that lent it

long long ticksnow()
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin);
    return tickscrossed(0, since.count());
}

} // namespace

void lendslack()
{
    gamethread = std::this_thread::get_id();
    gameslack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (gameslack >= 0)
        prctl(PR_SET_TIMERSLACK, FEEDSLACKNS, 0, 0, 0);
}

// A thread sets only its own slack; this is called from the background
// thread's X event pass, which is the game's own code on that thread. Should
// Allegro ever run the pass on the game thread, its frames keep their pace.
void pacebackground()
{
    if (std::this_thread::get_id() == gamethread)
        return;
    static long slack = FEEDSLACKNS;
    const long wanted = soundfed() ? FEEDSLACKNS : RESTSLACKNS;
    if (wanted != slack && prctl(PR_SET_TIMERSLACK, wanted, 0, 0, 0) == 0)
        slack = wanted;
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
