// The yardstick for the game's idle cost in a window: the barest Allegro
// program that shows a 640 by 480 page, copying all of it to the window every
// 20 ms under Allegro's own timer. tools/perf/perf.py measures it beside the game.
// It runs until a key is pressed or it is stopped.

#include <allegro.h>

#include <cstdio>

int main()
{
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
