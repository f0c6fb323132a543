// Drawing and text on the page, every y scaled from the call set's 350 rows to
// the page's 480, in the font of "font.dat".

#include "gfx/gfx.h"
#include "gfx/layer.h"

#include <cerrno>
#include <cstring>
#include <vector>

DATAFILE* fontstore;
FONT* selfont;
int fgcolour;
int fillcolour;

// Allegro's loader trusts the sizes inside a datafile and decodes all of it,
// so the bytes are read and checked before Allegro opens the file.
bool loadfont()
{
    std::vector<unsigned char> bytes;
    const char* why = readdatafile("font.dat", FONTLIMIT, bytes);
    if (!why)
        why = datafilefault(bytes.data(), bytes.size());
    if (why) {
        fail("font.dat", why);
        return false;
    }
    errno = 0;
    fontstore = load_datafile(datapath("font.dat"));
    if (!fontstore) {
        fail("font.dat: cannot be loaded as an Allegro datafile", errno ? std::strerror(errno) : nullptr);
        return false;
    }
    if (fontstore[0].type != DAT_FONT || !fontstore[0].dat) {
        fail("font.dat: does not begin with a font", nullptr);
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
    if (buffer)
        line(buffer, x1, scaley(y1), x2, scaley(y2), fgcolour);
}

// A ball shrunk past nothing (the death animation, a zoom below zero) is not
// drawn: Allegro's clipping assumes a radius of 0 or more, and a negative one
// near the page's edge writes outside the page.
void bgi_circle(int x, int y, int radius)
{
    if (buffer && radius >= 0)
        circle(buffer, x, scaley(y), radius, fgcolour);
}

void fillellipse(int x, int y, int xradius, int)
{
    if (buffer && xradius >= 0)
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
    for (int k = count - 2; k >= 0; k--)
        line(buffer, points[2 * k], scaley(points[2 * k + 1]),
             points[2 * k + 2], scaley(points[2 * k + 3]), fgcolour);
}

void outtextxy(int x, int y, const char* text)
{
    if (buffer && selfont)
        textprintf_ex(buffer, selfont, x, scaley(y), fgcolour, -1, "%s", text);
}

int textwidth(const char* text) { return selfont ? text_length(selfont, text) : 0; }

int textheight() { return selfont ? text_height(selfont) : 0; }
