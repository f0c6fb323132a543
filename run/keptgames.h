#pragma once
// Games kept without planning: every game played in a window without
// --record is written, as a record is, into the state folder, where the last
// few are kept, and --continue goes on with the last unfinished one.

#include "run/run.h"

constexpr int KEPTGAMES = 20;    // the records the folder keeps, the newest

const char* keptfolder();        // $XDG_STATE_HOME/wizboard, else ~/.local/state/wizboard;
                                 // null when neither is set
const char* makekeptfolder();    // keptfolder made where missing, for its owner alone; null, or
                                 // why it cannot be
void keepunplanned();            // a new record in the folder for this game, the oldest past
                                 // KEPTGAMES removed; a folder that cannot be written is said
                                 // in one line, and the game is played unkept
bool findunfinished();           // --continue: keptfile the newest unfinished record kept;
                                 // false, said, when there is none
void saywherekept();             // after an unfinished game kept so ends: where it is, and the
                                 // command that goes on with it
