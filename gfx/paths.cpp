// Where the data files are found: the working directory first, as the game
// has always read them, then the data folder of the installed game.

#include "gfx/gfx.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The installed data folder, found from the binary's own folder so that an
// installed tree still works after a move. A binary that was never installed
// (the build folder's) has none there, and so never reads an installed copy.
std::string datafolder()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string bin(self, static_cast<std::size_t>(n));
    return bin.substr(0, bin.rfind('/') + 1) + WIZ_DATADIR_FROM_BINDIR;
}

} // namespace

const char* datapath(const char* name)
{
    static std::string found;
    if (exists(name))
        return name;
    const std::string folder = datafolder();
    if (folder.empty() || !exists(folder + "/" + name))
        return name;
    found = folder + "/" + name;
    return found.c_str();
}
