// The process entry under Allegro's start-up convention; the run itself is
// the game shell's.

#include <allegro.h>

#include "game/game.h"

int main(int, char**)
{
    return wizboard();
}
END_OF_MAIN()
