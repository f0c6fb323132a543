// One frame of the play screen, drawn from scratch into the page and shown;
// or, when nothing it is drawn from has changed, the page shown as it stands.

#include "view/view.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// The caption that blinks while the action camera is on.
constexpr const char* ACTIONCAM = "Action Cam";

// One value a frame is drawn from.
struct Input {
    const void* at;
    std::size_t size;
};

template <typename T>
constexpr Input input(const T& value)
{
    return {&value, sizeof value};
}

// Every value the picture is drawn from, through every function it calls:
// whole structs of state, which may hold more. Left out are what changes
// with every frame drawn and so would draw every one: the pages (the blink's
// values are compared by themselves) and the figures' scratch, which the
// frame writes before it reads it. Two frames alike in all of these draw
// the same picture.
constexpr Input FRAMEINPUTS[] = {
    input(board),   input(cast),       input(control),   input(metrics),
    input(view),    input(projection), input(placement), input(notices),
};

constexpr std::size_t inputbytes()
{
    std::size_t n = 0;
    for (const Input& in : FRAMEINPUTS)
        n += in.size;
    return n;
}

// The last picture drawn: its values, the page's stamp after the view last
// drew on it, which blink phase it shows, and for each phase whether the
// caption's place is kept.
unsigned char drawnfrom[inputbytes()];
bool drawnonce;
unsigned long drawnstamp;
int drawnphase;
bool phasekept[TEXTAREAS];

// What a full drawing leaves in the figures' scratch, for a frame that is
// not drawn to leave the same.
bool leftfigure;                 // whether a figure was drawn, and so cwiz written
int leftcwiz;
int leftcirx[std::size(cirx)], leftciry[std::size(ciry)];
int leftballs;                   // entries of cirx and ciry written

bool sameinputs()
{
    const unsigned char* at = drawnfrom;
    for (const Input& in : FRAMEINPUTS) {
        if (std::memcmp(at, in.at, in.size) != 0)
            return false;
        at += in.size;
    }
    return true;
}

void keepinputs()
{
    unsigned char* at = drawnfrom;
    for (const Input& in : FRAMEINPUTS) {
        std::memcpy(at, in.at, in.size);
        at += in.size;
    }
}

int blinkphase() { return actscr == 1 && actioncam == 1 ? 1 : 0; }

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

// The notice's rows: as many words as fit the page on each, a word too
// long for a row of its own cut at the edge. Their count, at most NOTICELINES.
constexpr int NOTICELINES = 3;
int noticerows(char (&rows)[NOTICELINES][sizeof notice])
{
    // The page's own 640 pixels less a margin each side, as wide as the
    // longest line ever drawn there; on the joining page the board is not yet set up.
    const int room = getmaxx() + 1 - 2 * NOTICEX;
    const char* text = notice;
    int n = 0;
    while (*text != '\0' && n < NOTICELINES) {
        std::size_t take = std::strlen(text), space = 0, fit = 0;
        for (std::size_t i = 1; i <= take; i++) {
            std::snprintf(rows[n], sizeof rows[n], "%.*s", static_cast<int>(i), text);
            if (textwidth(rows[n]) > room)
                break;
            fit = i;
            if (text[i] == ' ' || text[i] == '\0')
                space = i;
        }
        take = space != 0 ? space : std::max<std::size_t>(fit, 1);
        std::snprintf(rows[n++], sizeof rows[0], "%.*s", static_cast<int>(take), text);
        text += take;
        while (*text == ' ')
            text++;
    }
    return n;
}

// A row on a black strip as wide as itself, so as to be read over the board.
void stripped(int px, int py, const char* row, int colour)
{
    const int right = px + textwidth(row);
    const int strip[8] = {px - 1, py, px - 1, py + NOTICEH - 1, right, py + NOTICEH - 1, right, py};
    setcolor(BLACK);
    setfillstyle(0, BLACK);
    fillpoly(4, strip);
    setcolor(colour);
    outtextxy(px, py, row);
}

} // namespace

void drawnotices()
{
    int top = NOTICEY;
    if (noticeframes != 0) {
        char rows[NOTICELINES][sizeof notice];
        const int n = noticerows(rows);
        top = NOTICEY - (n - 1) * NOTICEH;
        setcolor(YELLOW);
        if (n == 1)
            outtextxy(NOTICEX, NOTICEY, rows[0]);
        else
            for (int r = 0; r < n; r++)
                stripped(NOTICEX, top + r * NOTICEH, rows[r], YELLOW);
    }
    int rows = 0;
    for (const auto& row : hostlines)
        rows += row[0] != '\0';
    int py = top - rows * NOTICEH;
    for (const auto& row : hostlines)
        if (row[0] != '\0') {
            stripped(NOTICEX, py, row, YELLOW);
            py += NOTICEH;
        }
    if (ownline[0] != '\0')
        stripped(OWNX, OWNY, ownline, YELLOW);
    // The fill as the rest of the frame leaves it, drawn or stood.
    if (rows != 0 || ownline[0] != '\0' || (noticeframes != 0 && top != NOTICEY))
        setfillstyle(0, LIGHTRED);
}

namespace {

// The whole picture, from scratch.
void drawframe()
{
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

    leftfigure = false;
    leftballs = 0;
    for (int k = 0; k < players; k++) {
        const int w = order[k];
        if (gone[w] != 1) {
            drawfigure(w);
            leftfigure = true;
            leftballs = std::clamp(num[w], leftballs, static_cast<int>(std::size(cirx)));
        }
    }
    leftcwiz = cwiz;
    std::copy(std::begin(cirx), std::end(cirx), std::begin(leftcirx));
    std::copy(std::begin(ciry), std::end(ciry), std::begin(leftciry));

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

    // Beside the caption, right of it, where the opening view has no board.
    if (footer[0] != '\0') {
        setcolor(LIGHTCYAN);
        outtextxy(maxx - 5 - textwidth(footer), maxy - 30, footer);
    }

    if (actscr == 1 && actioncam == 1) {
        setcolor(LIGHTRED);
        outtextxy(maxx - 160, 1, ACTIONCAM);
    }

    if (overlay)
        overlay();

    drawnotices();

    setcolor(WHITE);
    bgi_line(0, 0, 0, maxy);
    bgi_line(0, maxy, maxx, maxy);
    bgi_line(maxx, maxy, maxx, 0);
    bgi_line(maxx, 0, 0, 0);
}

// The page already holds the picture of these values, or, after a blink,
// the picture of the other phase, whose caption's place is kept: put back,
// it is this frame's picture. False when the whole picture must be drawn.
bool pagestands(bool samepicture, int phase)
{
    return samepicture && (phase == drawnphase || (phasekept[phase] && puttextarea(phase)));
}

} // namespace

void display()
{
    // A screen holds the page while the game goes on under it: the page is
    // shown as it stands, so the frame still paces and serves the other
    // machines, but nothing is drawn, blinked or counted down.
    if (screenup == 1) {
        setvisualpage(nexscr);
        return;
    }
    setactivepage(nexscr);
    // A blind layer draws nothing: the frame is only counted, shown and
    // paced, with the figure and the colours as a drawing would leave them.
    if (blindlayer()) {
        for (int k = 0; k < players; k++)
            if (gone[order[k]] != 1)
                cwiz = order[k];
        setcolor(WHITE);
        setfillstyle(0, LIGHTRED);
        if (noticeframes > 0)
            noticeframes--;
        setvisualpage(nexscr);
        swappages();
        return;
    }
    overlaynow = overlayfrom ? overlayfrom() : 0;
    const int phase = blinkphase();
    // Nothing else has drawn on the page since this view did, from the same values.
    const bool samepicture = drawnonce && pagestamp() == drawnstamp && sameinputs();
    if (pagestands(samepicture, phase)) {
        // The figures' scratch and the colours as the drawing would have left them.
        if (leftfigure)
            cwiz = leftcwiz;
        std::copy(leftcirx, leftcirx + leftballs, cirx);
        std::copy(leftciry, leftciry + leftballs, ciry);
        setcolor(WHITE);
        setfillstyle(0, LIGHTRED);
    } else {
        if (!samepicture)
            std::fill(std::begin(phasekept), std::end(phasekept), false);
        keepinputs();
        drawframe();
        keeptextarea(phase, maxx - 160, 1, ACTIONCAM);
        phasekept[phase] = true;
        drawnonce = true;
    }
    // A frame shown counts down the notice, whether it was drawn or not.
    if (noticeframes > 0)
        noticeframes--;
    drawnphase = phase;
    drawnstamp = pagestamp();
    setvisualpage(nexscr);
    swappages();
}

void forgetframe()
{
    drawnonce = false;
    std::fill(std::begin(phasekept), std::end(phasekept), false);
}

void swappages() { std::swap(actscr, nexscr); }
