#pragma once
// A folder of a test's own for the data files it writes, made the working
// folder at the start and removed with all in it at the end.

#include "gfx/hooks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

struct Scratch {
    std::string home;    // the working folder before, the build's
    std::string dir;

    // A new folder /tmp/NAME-XXXXXX; under ASSERT_NO_FATAL_FAILURE, as it asserts.
    void enter(const char* name)
    {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home = here;
        std::string made = std::string("/tmp/") + name + "-XXXXXX";
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        dir = made;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void leave()
    {
        EXPECT_EQ(chdir(home.c_str()), 0);
        std::filesystem::remove_all(dir);
    }

    // The places a data file is looked for from here, as a refusal lists
    // them: this folder, the test binary's, and the installed folder beside
    // it, which the build has none of.
    std::string places() const
    {
        const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::string build = std::filesystem::path(bin).parent_path();
        return "the working directory (" + shownfolder(dir) + "), " + shownfolder(bin) + " and "
               + shownfolder(build + "/share/games/wizboard");
    }
};
