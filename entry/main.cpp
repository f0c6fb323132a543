// The process entry. Allegro on this platform is built without its renamed
// main, so a plain main serves and this layer needs no Allegro of its own.

#include "run/run.h"

int main(int argc, char** argv)
{
    return wizboard(argc, argv);
}
