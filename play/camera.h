#pragma once
// The camera's glides and the action camera's switch.

#include "view/view.h"

// ---- Camera glides ---------------------------------------------------------

struct Glide {
    float addx = 0, addy = 0;    // pan added in each frame of a glide
    float temped = 0;            // distance a glide has covered
    int oldzoom = 0;             // zoom where the glide began, truncated
    int oldmoving[2] = {};       // moving saved by the glide [0] and the camera switch [1]
};
inline Glide glide;

inline constexpr auto& addx = glide.addx;
inline constexpr auto& addy = glide.addy;
inline constexpr auto& temped = glide.temped;
inline constexpr auto& oldzoom = glide.oldzoom;
inline constexpr auto& oldmoving = glide.oldmoving;

void centre();                   // with the action camera, the view pans onto the current wizard
void find();                     // with the action camera, a glide to the current wizard
void changeview();               // F1's animation: the action camera switched on or off
