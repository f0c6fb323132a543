#pragma once
// The platform's own services to the game: stop signals and the close
// button, the wait's service hook, data files and the reasons the game gives.

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// ---- Stops and waits -----------------------------------------------------------

// Called on the game thread at the next frame or key wait after the window's
// close button was pressed, or a stop signal came; the game shell ends the run
// from there.
extern void (*onclosebutton)();

// Called on the game thread on both sides of each frame's rest and in every
// wait, so that the game's other machines are heard even while it waits for
// a key.
extern void (*onservice)();

// SIGINT, SIGTERM, SIGQUIT and SIGHUP ask the run to end as the close button
// does, and one ignored when the process started stays ignored (nohup, or a
// script's background job). A lost X display ends the process at once with a
// line on standard error and status 1. Called first thing; initgraph renews it.
void catchstops();
// The first stop signal that came, or 0: a later one does not replace it.
extern std::atomic<int> stopsignal;

// ---- Data files ------------------------------------------------------------


// The whole of a data file, at most limit bytes of it, from the first of these
// places that holds the name: the working directory, the running binary's own
// folder, then the installed data folder beside it. Returns why it cannot be
// used, or null. The first entry found is the one read, even a broken one or a
// dangling symbolic link, which is then refused rather than passed over for
// another; anything but a regular file is refused unread (a FIFO or a terminal
// would block), and so is a larger file. A name found nowhere is refused with
// every place that was looked in.
const char* readdatafile(const char* name, std::size_t limit, std::vector<unsigned char>& bytes);
// The same rules for a file the player names, taken as the path it is.
const char* readnamedfile(const char* path, std::size_t limit, std::vector<unsigned char>& bytes);
// The file the last readdatafile read or refused, as its messages name it: the
// bare name in the working directory, else the folder it was found in and the
// name; the bare name when it was found nowhere.
extern const char* datafilename;

// ---- Randomness ------------------------------------------------------------

// size bytes from the kernel's source of randomness into out, for what no
// other machine may guess; false when the kernel gave none.
bool systemrandom(unsigned char* out, std::size_t size);

// ---- Reasons ---------------------------------------------------------------

// The one formatter of the reasons the game gives: printf's format written
// into `line` of `size` bytes and returned, cut with "..." when it does not
// fit, so that a reader sees that it was cut.
[[gnu::format(printf, 3, 0)]] const char* vreason(char* line, std::size_t size, const char* format,
                                                  std::va_list args);
// The length of the character at the start of `bytes` when a terminal shows
// it as itself: 1 for printable ASCII, 2 to 4 for a well-formed UTF-8
// character that is no C1 control, 0 for a byte to escape.
std::size_t utf8printed(std::string_view bytes);
// `text` made fit to show in a line: each byte where `kept` gives 0 escaped
// as \xNN, the characters it keeps as they are, and the whole cut with "..."
// before it would pass `most` bytes.
std::string escaped(std::string_view text, std::size_t most, std::size_t (*kept)(std::string_view));
// Text from outside the game (a variable, a link's target) as a reason may
// show it: a byte that is not printable ASCII, a backslash or a double quote
// escaped as \xNN, and cut with "..." past 80 characters.
std::string printable(const char* text);
template <std::size_t N>
[[gnu::format(printf, 2, 3)]] const char* reason(char (&line)[N], const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    vreason(line, N, format, args);
    va_end(args);
    return line;
}
