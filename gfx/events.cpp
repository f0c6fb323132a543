// Allegro's X event pass without its round trip. The background thread runs
// the pass about a hundred times a second, and each pass begins by syncing
// with the X server, which answers every time although nothing happened: all
// of the server's work while the game waits. The pass is run only when
// events wait, so an idle game costs the server nothing.

#include "gfx/gfx.h"
#include "gfx/layer.h"

#include <xalleg.h>

// Allegro's own pass: exported by the library, declared only in its internal
// headers.
extern "C" void _xwin_private_handle_input(void);

namespace {

// On Allegro's background thread, under its X lock. Whatever was queued for
// the server goes first, as the pass's sync sent it (a window redrawn after an
// exposure, say), and the events the server has sent are read without
// waiting; a connection that is gone calls the game's handler from here, as
// from the sync before.
void inputpass()
{
    Display* display = _xwin.display;
    if (display && XEventsQueued(display, QueuedAfterFlush) > 0)
        _xwin_private_handle_input();
}

} // namespace

void quietinput() { _xwin_input_handler = inputpass; }
