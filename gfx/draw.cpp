// Drawing and text on the page, every y scaled from the call set's 350 rows to
// the page's 480, in the font of "font.dat".

#include "gfx/private.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

DATAFILE* fontstore;
FONT* selfont;
int fgcolour;
int fillcolour;

namespace {

char what[600];                  // the font file as found, and what failed

// Allegro's loader reads a datafile only by name, and would open the name
// again: whatever was renamed over the file since it was checked would reach
// it unchecked. So it is given the checked bytes themselves, in a sealed
// memory file of the process's own, through the name /proc gives that.
DATAFILE* loadchecked(const std::vector<unsigned char>& bytes)
{
    const int fd = memfd_create("font.dat", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return nullptr;
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno != EINTR) {
            close(fd);
            return nullptr;
        }
        at += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    DATAFILE* loaded = load_datafile(path);
    const int cause = errno;
    close(fd);
    errno = cause;
    return loaded;
}

} // namespace

// Allegro's loader trusts the sizes inside a datafile and decodes all of it,
// so the bytes are read and checked first, and the loader gets those bytes.
bool loadfont()
{
    std::vector<unsigned char> bytes;
    const char* why = readdatafile("font.dat", FONTLIMIT, bytes);
    if (!why)
        why = datafilefault(bytes.data(), bytes.size());
    if (why) {
        fail(datafilename, why);
        return false;
    }
    errno = 0;
    fontstore = loadchecked(bytes);
    if (!fontstore) {
        fail(reason(what, "%s: cannot be loaded as an Allegro datafile", datafilename),
             errno ? std::strerror(errno) : nullptr);
        return false;
    }
    if (fontstore[0].type != DAT_FONT || !fontstore[0].dat) {
        fail(reason(what, "%s: does not begin with a font", datafilename), nullptr);
        unload_datafile(fontstore);
        fontstore = nullptr;
        return false;
    }
    selfont = static_cast<FONT*>(fontstore[0].dat);
    return true;
}

void setcolor(int colour) { fgcolour = colour; }
void setfillstyle(int, int colour) { fillcolour = colour; }
void setbkcolor(int) {}
void settextstyle(int, int, int) {}

void bgi_line(int x1, int y1, int x2, int y2)
{
    if (!buffer)
        return;
    touchpage();
    line(buffer, x1, scaley(y1), x2, scaley(y2), fgcolour);
}

// A ball shrunk past nothing (the death animation, a zoom below zero) is not
// drawn: Allegro's clipping assumes a radius of 0 or more, and a negative one
// near the page's edge writes outside the page.
void bgi_circle(int x, int y, int radius)
{
    if (!buffer || radius < 0)
        return;
    touchpage();
    circle(buffer, x, scaley(y), radius, fgcolour);
}

void fillellipse(int x, int y, int xradius, int)
{
    if (!buffer || xradius < 0)
        return;
    touchpage();
    circlefill(buffer, x, scaley(y), xradius, fgcolour);
}

void fillpoly(int count, const int* points)
{
    // Every caller passes four points; a longer list is drawn by its first seven.
    constexpr int ROOM = 7;
    if (!buffer || count < 1)
        return;
    if (count > ROOM)
        count = ROOM;
    touchpage();
    int copy[2 * ROOM];
    for (int k = count - 1, j = 0; k >= 0; k--, j++) {
        copy[2 * j] = points[2 * k];
        copy[2 * j + 1] = scaley(points[2 * k + 1]);
    }
    polygon(buffer, count, copy, fillcolour);
    for (int k = count - 2; k >= 0; k--)
        line(buffer, copy[2 * k], copy[2 * k + 1], copy[2 * k + 2], copy[2 * k + 3], fgcolour);
    line(buffer, copy[0], copy[1], copy[2 * count - 2], copy[2 * count - 1], fgcolour);
}

void drawpoly(int count, const int* points)
{
    if (!buffer)
        return;
    touchpage();
    for (int k = count - 2; k >= 0; k--)
        line(buffer, points[2 * k], scaley(points[2 * k + 1]),
             points[2 * k + 2], scaley(points[2 * k + 3]), fgcolour);
}

void outtextxy(int x, int y, const char* text)
{
    if (!buffer || !selfont)
        return;
    touchpage();
    textprintf_ex(buffer, selfont, x, scaley(y), fgcolour, -1, "%s", text);
}

int textwidth(const char* text) { return selfont ? text_length(selfont, text) : 0; }

int textheight() { return selfont ? text_height(selfont) : 0; }
