// The yardsticks for the game's idle cost in a window. The bare loop: the
// barest Allegro program that shows a 640 by 480 page, copying all of it to
// the window every 20 ms under Allegro's own timer; it runs until a key is
// pressed or it is stopped. With --pacing, the floor: a program that wakes on
// a 20 ms deadline and does nothing else, without Allegro or a window, until
// it is stopped. tools/perf/perf.py measures both beside the game.

#include <allegro.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

[[noreturn]] void pacing()
{
    constexpr long FRAMENS = 20'000'000;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        next.tv_nsec += FRAMENS;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            next.tv_sec++;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--pacing") == 0)
        pacing();
    if (allegro_init() != 0 || install_keyboard() != 0 || install_timer() != 0) {
        std::fprintf(stderr, "bareloop: Allegro cannot start: %s\n", allegro_error);
        return 1;
    }
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "bareloop: no 640 by 480 window: %s\n", allegro_error);
        return 1;
    }
    BITMAP* page = create_bitmap(SCREEN_W, SCREEN_H);
    if (!page) {
        std::fputs("bareloop: no memory for the page\n", stderr);
        return 1;
    }
    // A picture of the game's colours, so that the copy converts real pixels.
    clear_to_color(page, 2);
    for (int colour = 0; colour < 16; colour++)
        rectfill(page, colour * 40, 0, colour * 40 + 39, 59, colour);
    while (!keypressed()) {
        blit(page, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        rest(20);
    }
    destroy_bitmap(page);
    return 0;
}
END_OF_MAIN()
