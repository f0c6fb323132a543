#pragma once
// The run: start-up, the new game's set-up and opening, the main loop and
// shutdown, and the one reset of every layer's state.

#include "play/play.h"

void loadstate();                // every layer's variables back to their values at load;
                                 // the platform's own belong to initgraph and closegraph
void menu();                     // eight wizards, a step of 1 for the view keys
void start();                    // figures, metrics, ratings, squares, first view, opening
void start_thing();              // the opening: ten frames of the figures shrinking into place
void program();                  // menu, start, then frames and keys until the game ends
void endrun();                   // the closing line and the layer closed
int wizboard();                  // the entry: the run and its exit status
