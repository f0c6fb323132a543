// The action camera: centring on the current wizard, the glide to it with its
// zoom dip, and the switch animation.

#include "play/play.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the current wizard's ground point lies from the screen centre.
void offcentre(float& dx, float& dy)
{
    wizpos();
    dx = static_cast<float>(hmaxx - placex[turn]);
    dy = static_cast<float>(hmaxy - placey[turn]);
}

} // namespace

void centre()
{
    if (actioncam != 0 && leave != 1) {
        float dx, dy;
        offcentre(dx, dy);
        acr += dx;
        dwn += dy;
        update();
    }
    newang();
}

void find()
{
    if (actioncam == 0 || leave == 1)
        return;
    update();
    oldmoving[0] = moving;
    moving = 1;

    float dx, dy;
    offcentre(dx, dy);
    const float dist = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const float step = static_cast<float>(8 * adder);
    // A wizard this near the centre is close enough: the view stays.
    if (dist < 150) {
        moving = oldmoving[0];
        return;
    }
    const float k = (step / dist) * 100;
    addy = k * (dy / 100);
    addx = k * (dx / 100);
    temped = 0;
    oldzoom = static_cast<int>(zoom);
    const float startzoom = zoom;

    do {
        acr += addx;
        dwn += addy;
        // Out for the first half of the way, back in for the second.
        if (temped > dist / 2 && zoom < oldzoom)
            zoom += step * 0.5f;
        else if (zoom > 10)
            zoom -= step * 0.5f;
        re_calc();
        update();
        newang();
        // Drawn from here, not the main loop: the figures' order as they stand.
        zbufs();
        display();
        if (leave == 1)
            break;
        temped += step;
    } while (temped < dist);

    // The dip comes back up to 8 short of where it began; a game's hand-overs
    // would add that up until the board all but vanished.
    zoom = startzoom;
    newang();
    moving = oldmoving[0];
}

void changeview()
{
    oldmoving[1] = moving;
    moving = 1;
    float zoomstep = 20;
    if (actioncam != 1) {
        acr = 0;
        dwn = 0;
        update();
        zoomstep = -20;
    }
    for (temp[3] = 0; temp[3] < 10; temp[3]++) {
        zoom += zoomstep;
        re_calc();
        newang();
        zbufs();
        display();
    }
    // The animation may pass the zoom keys' limits, but must not stay beyond
    // them: below 0 the board would turn over, the figures hanging under it.
    zoom = std::clamp(zoom, MINZOOM, MAXZOOM);
    newang();
    if (actioncam == 1)
        find();
    moving = oldmoving[1];
}
