// The window's scale against the screen it opens on: --scale max takes the
// largest that fits, and a fixed scale the screen cannot show is refused
// before any window opens.

#include "run/run.h"

#include <cstdio>

bool fitscale()
{
    // The plain window is never refused: the game has none smaller.
    if (winscale == 1)
        return true;
    int w = 0, h = 0;
    if (!screenarea(w, h)) {
        // Without a display the window fails to open anyway, and says why.
        if (winscale == FITSCALE)
            winscale = 1;
        return true;
    }
    const int largest = largestscale(w, h);
    if (winscale == FITSCALE) {
        winscale = largest;
        return true;
    }
    if (winscale <= largest)
        return true;
    std::snprintf(optionfault, sizeof optionfault,
                  "--scale %d: a %d by %d window does not fit the screen's usable area of %d by %d; the largest "
                  "that fits is --scale %d",
                  winscale, PAGEW * winscale, PAGEH * winscale, w, h, largest);
    return false;
}
