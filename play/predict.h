#pragma once
// A joiner's own moves shown at once, before the host's word: each is played
// here as it is sent, the board as it stood before each is kept, and the
// host's answer confirms them in order. When the host plays another
// in the place of one (the turn ran out), every move shown ahead is taken
// back, and the host's moves are played from the board as the host has it.

#include "play/messages.h"

int guesses();                   // moves shown ahead and not yet confirmed
// The legal m, with fewer than QUEUED shown, played now ahead of the host's
// word, unless it is a step that starts a fight, which waits for the host's
// word: whether it was shown. The first is played on the board as the host has it.
bool guess(Move m);
bool guessed(Move m);            // whether m is the oldest move shown ahead
void confirmguess();             // the host played the oldest: what it logged is the game's now
void takeback();                 // the host played another: every move shown ahead taken back, the
                                 // board, the log and the picture put back as they stood before
void resetpredict();             // no move shown ahead
