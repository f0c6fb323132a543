// Allegro's X event pass without its round trip. The background thread runs
// the pass about a hundred times a second, and each pass begins by syncing
// with the X server, which answers every time although nothing happened: all
// of the server's work while the game waits. The pass is run only when
// events wait, so an idle game costs the server nothing. The game thread runs
// it too whenever it looks for a key, so that a key is seen at once however
// seldom the background thread wakes.

#include "gfx/private.h"

#include <poll.h>
#include <xalleg.h>

// Allegro's own pass: exported by the library, declared only in its internal
// headers.
extern "C" void _xwin_private_handle_input(void);

namespace {

// Under Allegro's X lock. Reading the connection for events that are not
// there takes Xlib two calls; a poll tells the same in one. Events the game
// thread's flush has read already wait in Xlib's queue. A connection that is
// gone reads as ready, and the read calls the game's handler from here, as
// the sync did before. What the pass queued for the server (a window redrawn
// after an exposure, say) goes at once, as the sync sent it.
void inputpass()
{
    Display* display = _xwin.display;
    if (!display)
        return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (XEventsQueued(display, QueuedAlready) == 0 && poll(&connection, 1, 0) == 0)
        return;
    if (XEventsQueued(display, QueuedAfterReading) > 0)
        _xwin_private_handle_input();
    XFlush(display);
}

// Allegro's background thread runs the pass from its own poll loop.
void backgroundpass()
{
    pacebackground();
    inputpass();
}

} // namespace

void quietinput() { _xwin_input_handler = backgroundpass; }

// The screen's lock is Allegro's X lock, which the background thread's pass
// runs under too.
void readinput()
{
    if (!_xwin.display)
        return;
    acquire_screen();
    inputpass();
    release_screen();
}
