#pragma once
// The seats' secrets kept with this account's own state, in the state folder:
// a joiner's, one file for each host it joins (by the address and port it
// was given), and a host's, one file for each record it hosts, so that a host
// that goes on with its record takes its players back.

#include "run/run.h"

#include <string>

std::string seatfile();          // the file this machine's seats are kept in; empty when none
                                 // can be named (no state folder, or a host keeping no record)
void readseats();                // joiner: its secret for this host; a host going on with its
                                 // record: the secrets of its seats; a bad file is said and left
void writeseats();               // the secrets given so far into seatfile, whole or not at all,
                                 // private; a write that fails is said once, the game plays on
void resetseatfiles();           // nothing said yet
