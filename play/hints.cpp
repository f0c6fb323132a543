// Hints for a new player, with --hints: a help screen on H, the numeric keypad
// as the compass letters, Home for the cursor, and lines over the frame that
// say what a fight did and how many steps are left. None of it changes a
// rule, a roll or a turn; without --hints none of it is there.

#include "play/play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int LINEX = 5;         // where the lines start, as the mode caption does
constexpr int LINEH = 21;        // logical rows of a line of the font, its 28 rows and more
constexpr int FALLY = 298;       // the fall's row, just over the mode caption; the fight's above
constexpr int HELPROW = 17;      // logical rows from one line of the help screen to the next

// The four lines of the rules, as the help screen shows them.
constexpr const char* RULES[] = {
    "Up to 10 steps a turn; step onto a wizard to",
    "fight: attack+roll 0-14 against defence+roll.",
    "Ahead by 1-2 takes a defence point, by 3 or",
    "more or the last point kills. Last one wins.",
};

// What the directions do in each control mode.
constexpr const char* MODEDOINGS[] = {
    "W X zoom, A D turn the board",
    "the directions move the cursor",
    "the directions walk the wizard",
};
constexpr const char* MODENAMES[] = {"Rotate /  Scale", "Cursor Movement", "Wizard Movement"};

// The keypad's digits as the letters in the same places: 7 8 9 over 4 5 6
// over 1 2 3 is Q W E over A S D over Z X C.
int padletter(int key)
{
    switch (key) {
    case keycode::PAD7: return keycode::Q;
    case keycode::PAD8: return keycode::W;
    case keycode::PAD9: return keycode::E;
    case keycode::PAD4: return keycode::A;
    case keycode::PAD5: return keycode::S;
    case keycode::PAD6: return keycode::D;
    case keycode::PAD1: return keycode::Z;
    case keycode::PAD2: return keycode::X;
    case keycode::PAD3: return keycode::C;
    default: return key;
    }
}

// Text broken into rows of at most HINTW characters: after a colon where one
// comes early enough, else at the last space that fits. What does not fit
// the rows is left out.
template <int ROWS>
void wrap(const char* text, char (&rows)[ROWS][HINTW + 1])
{
    for (auto& r : rows)
        r[0] = '\0';
    for (int r = 0; r < ROWS && *text; r++) {
        int len = static_cast<int>(std::strlen(text));
        if (len > HINTW) {
            len = HINTW;
            while (len > 0 && !(text[len] == ' ' && text[len - 1] == ':'))
                len--;
            if (len == 0) {
                len = HINTW;
                while (len > 0 && text[len] != ' ')
                    len--;
            }
            if (len == 0)
                len = HINTW;
        }
        std::snprintf(rows[r], HINTW + 1, "%.*s", len, text);
        text += len;
        while (*text == ' ')
            text++;
    }
}

// A line white on a black strip of its own width, readable over the board.
void line(int px, int py, const char* text)
{
    if (*text == '\0')
        return;
    const int right = px + textwidth(text);
    const int strip[8] = {px - 1, py, px - 1, py + LINEH - 1, right, py + LINEH - 1, right, py};
    setcolor(BLACK);
    setfillstyle(0, BLACK);
    fillpoly(4, strip);
    setcolor(WHITE);
    outtextxy(px, py, text);
}

} // namespace

void resethints()
{
    hinting = Hints{};
}

void usehints()
{
    if (hints == 1) {
        overlay = hintlines;
        overlayfrom = hintsfrom;
    }
}

// FNV-1a over the lines, their frames and the walk's steps; the rest the
// hints draw from (the turn, the mode, the colours) the frame reads anyway.
std::uint64_t hintsfrom()
{
    std::uint64_t h = FNVBASIS;
    const auto fold = [&h](const void* at, std::size_t size) {
        for (std::size_t i = 0; i < size; i++) {
            h ^= static_cast<const unsigned char*>(at)[i];
            h *= FNVPRIME;
        }
    };
    fold(fightlines, sizeof fightlines);
    fold(&fightsheld, sizeof fightsheld);
    fold(fallline, sizeof fallline);
    fold(&fallfor, sizeof fallfor);
    fold(&done, sizeof done);
    fold(&moves, sizeof moves);
    return h;
}

int hintkey(int key)
{
    // The computer's wizard is steered by none but the computer.
    if (hints != 1 || computerturn())
        return key;
    switch (key) {
    case keycode::H: helpscreen(); return 0;
    case keycode::HOME:
        if (moving == 0) {
            curx = wizx[turn];
            cury = wizy[turn];
        }
        return 0;
    default: return padletter(key);
    }
}

void helpscreen()
{
    setactivepage(nexscr);
    cleardevice();
    setcolor(WHITE);
    setfillstyle(0, BLUE);
    fillpoly(4, fullscr);
    const int actionx = LINEX + textwidth(" ") * (KEYSW + 1);
    // A replay's keys take the place of the moves' and, for want of room,
    // of the rules, which its game was played by already.
    const int leftout = replaying == 1 ? PLAYEDONLY : REPLAYED;
    int py = 4;
    for (const KeyUse& k : KEYUSES) {
        if (k.scope == leftout)
            continue;
        outtextxy(LINEX, py, shownkeys(k.keys));
        outtextxy(actionx, py, k.action);
        py += HELPROW;
    }
    py += 5;
    for (const char* rule : RULES) {
        if (replaying == 1)
            break;
        outtextxy(LINEX, py, rule);
        py += HELPROW;
    }
    if (cmode >= 0 && cmode <= 2) {
        char now[40];
        std::snprintf(now, sizeof now, "Now: %s", MODENAMES[cmode]);
        outtextxy(LINEX, py + 4, now);
        outtextxy(LINEX, py + 4 + HELPROW, MODEDOINGS[cmode]);
    }
    holdscreen();
}

void tellfight()
{
    if (hints != 1)
        return;
    const int defence = wizdef[playhit];
    const int a = wizatt[turn] + fightadd1;
    const int d = defence + fightadd2;
    const char* const attacker = wizname(turn);
    const char* const defender = wizname(playhit);
    const Blow blown = blow(wizatt[turn], defence, fightadd1, fightadd2);
    const bool hit = blown != MISS;
    const bool falls = blown == KILL;
    char outcome[40];
    if (falls)
        std::snprintf(outcome, sizeof outcome, "%s falls", defender);
    else if (hit)
        std::snprintf(outcome, sizeof outcome, "%s loses a defence point", defender);
    else
        std::snprintf(outcome, sizeof outcome, "no harm");
    char text[2 * HINTW + 1];
    std::snprintf(text, sizeof text, "%s %d+%d=%d against %s %d+%d=%d: %s", attacker, wizatt[turn],
                  fightadd1, a, defender, defence, fightadd2, d, outcome);
    // A fight waits for a place while two are shown; when too many wait,
    // the oldest waiting gives way.
    if (fightsheld == FIGHTSHELD) {
        std::copy(fightlines + FIGHTSSHOWN + 1, fightlines + FIGHTSHELD, fightlines + FIGHTSSHOWN);
        fightsheld--;
    }
    FightLine& told = fightlines[fightsheld++];
    wrap(text, told.rows);
    told.frames = HINTFRAMES;
    if (falls) {
        std::snprintf(fallline, sizeof fallline, "%s was felled by %s", defender, attacker);
        fallfor = FALLFRAMES;
    }
}

void hintlines()
{
    // The name panel in the colour of the wizard whose turn it is.
    setcolor(WHITE);
    setfillstyle(0, col[turn]);
    fillpoly(4, polypoints);
    const char* name = wizname(turn);
    setcolor(SHADOW);
    outtextxy(6, 1, name);
    setcolor(WHITE);
    outtextxy(5, 0, name);

    // The fall's row, and the fights' above it, the newest nearest, rise
    // above a notice about the other machines, which has the row over the
    // caption. A fight's line goes once its frames are over, and the next
    // waiting takes its place.
    const int fally = noticeframes != 0 ? FALLY - LINEH : FALLY;
    int top = fally;
    for (int f = std::min(fightsheld, FIGHTSSHOWN) - 1; f >= 0; f--) {
        FightLine& shown = fightlines[f];
        shown.frames--;
        const int rows = shown.rows[1][0] ? 2 : 1;
        top -= rows * LINEH;
        for (int r = 0; r < rows; r++)
            line(LINEX, top + r * LINEH, shown.rows[r]);
    }
    for (int f = std::min(fightsheld, FIGHTSSHOWN) - 1; f >= 0; f--)
        if (fightlines[f].frames <= 0) {
            std::copy(fightlines + f + 1, fightlines + fightsheld, fightlines + f);
            fightlines[--fightsheld] = FightLine{};
        }
    if (fallfor > 0) {
        fallfor--;
        line(LINEX, fally, fallline);
    }
    if (cmode == 2 && moving == 1) {
        char left[24];
        const int steps = moves - done;
        std::snprintf(left, sizeof left, "%d step%s left", steps, steps == 1 ? "" : "s");
        line(LINEX + textwidth("Wizard Movement "), maxy - 30, left);
    }
}
