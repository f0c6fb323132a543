#pragma once
// The game's invariants, checked against its live state whenever it shows a page.

class Watch {
public:
    // What is wrong with the state right now, or null when everything holds.
    // The text stays valid until the next call.
    const char* check();

    // One line of the state the invariants are about, to go with a failure.
    static const char* state();

private:
    // The cursor starts at (0, 0) and gets its first square with the first
    // turn; from then on it must stay on square centres.
    bool cursorplaced = false;
};
