// One frame of the play screen, drawn from scratch into the page and shown.

#include "view/view.h"

#include <utility>

namespace {

void drawfigure(int w)
{
    cwiz = w;
    wiz3d();
    setcolor(col[w]);
    setfillstyle(0, col[w]);
    for (int j = 0; j < num[w]; j++) {
        const float r = wiz[w][4 * (j + 1)];
        if (filledpeople == 1)
            fillellipse(cirx[j], ciry[j], static_cast<int>(zoom * r),
                        static_cast<int>(zoom * r / 48 * 35));
        else
            bgi_circle(cirx[j], ciry[j], static_cast<int>(r * zoom));
    }
    // One stick more than the count: the last joins the final index to ball 0.
    for (int s = 1; s < 2 * ballz[w][0] + 2; s += 2) {
        const int a = ballz[w][s];
        const int b = ballz[w][s + 1];
        bgi_line(cirx[a], ciry[a], cirx[b], ciry[b]);
    }
}

const char* modecaption()
{
    switch (cmode) {
    case 0: return "Rotate /  Scale";
    case 1: return "Cursor Movement";
    case 2: return "Wizard Movement";
    default: return nullptr;
    }
}

} // namespace

void display()
{
    setactivepage(nexscr);
    cleardevice();
    setcolor(WHITE);
    setbkcolor(bkcol);

    setfillstyle(0, bcol);
    if (filled == 1)
        fillpoly(4, intpoints);
    else
        drawpoly(5, intpoints);

    if (moving != 1) {
        setfillstyle(0, WHITE);
        setcolor(col[turn]);
        fillpoly(4, curs);
    }

    setcolor(lcol);
    if (grid == 1) {
        for (int i = 0; i < 16; i++) {
            bgi_line(gridx1[i], gridy1[i], gridx3[15 - i], gridy3[15 - i]);
            bgi_line(gridx2[i], gridy2[i], gridx4[15 - i], gridy4[15 - i]);
        }
    }

    for (int k = 0; k < players; k++) {
        const int w = order[k];
        if (gone[w] != 1)
            drawfigure(w);
    }

    setcolor(WHITE);
    setfillstyle(0, LIGHTRED);
    fillpoly(4, polypoints);

    settextstyle(0, 0, 3);
    const char* name = wizname(turn);
    setcolor(SHADOW);
    outtextxy(6, 1, name);
    setcolor(WHITE);
    outtextxy(5, 0, name);

    settextstyle(0, 0, 4);
    if (const char* caption = modecaption())
        outtextxy(5, maxy - 30, caption);

    if (actscr == 1 && actioncam == 1) {
        setcolor(LIGHTRED);
        outtextxy(maxx - 160, 1, "Action Cam");
    }

    if (noticeframes != 0) {
        setcolor(YELLOW);
        outtextxy(NOTICEX, NOTICEY, notice);
        if (noticeframes > 0)
            noticeframes--;
    }

    setcolor(WHITE);
    bgi_line(0, 0, 0, maxy);
    bgi_line(0, maxy, maxx, maxy);
    bgi_line(maxx, maxy, maxx, 0);
    bgi_line(maxx, 0, 0, 0);

    setvisualpage(nexscr);
    swappages();
}

void swappages() { std::swap(actscr, nexscr); }
