#pragma once
// The command line of one game of the simulations and benchmarks, given as
// words, read by the game's own parser: a word it refuses ends the tool.

#include "run/run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void useargs(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    if (parseoptions(static_cast<int>(argv.size()), argv.data()) != Asked::PLAY) {
        std::fprintf(stderr, "%s: %s\n", words[0].c_str(), optionfault);
        std::exit(2);
    }
    useoptions();
}
