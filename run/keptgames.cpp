// Games kept without planning: the state folder, its records by their names,
// which sort as the games began, and the few lines said about them.

#include "run/keptgames.h"
#include "run/record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* PREFIX = "game-"; // a kept record's name: game-YYYYMMDD-HHMMSS[-N].wzr
constexpr const char* SUFFIX = ".wzr";

char folder[PATH_MAX];
char path[PATH_MAX + 64];        // the record of this game, or the one --continue found

bool keptname(const std::string& name)
{
    const std::size_t p = std::strlen(PREFIX), s = std::strlen(SUFFIX);
    return name.size() > p + s && name.compare(0, p, PREFIX) == 0 &&
           name.compare(name.size() - s, s, SUFFIX) == 0;
}

// The records kept, oldest first.
std::vector<std::string> kept()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error))
        if (keptname(e.path().filename().string()))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder and those above it made where missing, for the owner alone;
// why not, or null.
const char* makefolder()
{
    static std::string why;
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(folder)) {
        made /= part;
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            why = std::strerror(errno);
            return why.c_str();
        }
    }
    struct stat st;
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return "it is not a folder";
    return nullptr;
}

} // namespace

const char* makekeptfolder() { return keptfolder() ? makefolder() : "neither XDG_STATE_HOME nor HOME is set"; }

namespace {

// Whether a record's last line says the game was won.
bool finished(const char* file)
{
    std::vector<unsigned char> bytes;
    if (readnamedfile(file, RECORDLIMIT, bytes) || bytes.empty())
        return false;
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::size_t line = text.rfind('\n');
    return text.compare(line == std::string::npos ? 0 : line + 1, 4, "won ") == 0;
}

// A word as a shell takes it: in single quotes unless it needs none.
std::string quoted(const char* word)
{
    if (*word && std::strspn(word, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./+:=@%")
                     == std::strlen(word))
        return word;
    std::string q = "'";
    for (const char* c = word; *c; c++)
        q += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
    return q + "'";
}

} // namespace

const char* keptfolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // XDG's folders count only when named by an absolute path.
    if (state && state[0] == '/')
        std::snprintf(folder, sizeof folder, "%s/wizboard", state);
    else if (home && home[0] == '/')
        std::snprintf(folder, sizeof folder, "%s/.local/state/wizboard", home);
    else
        return nullptr;
    return folder;
}

void keepunplanned()
{
    if (!keptfolder()) {
        std::fputs("wizboard: the game is not kept: neither XDG_STATE_HOME nor HOME names a folder\n", stderr);
        return;
    }
    if (const char* why = makefolder()) {
        std::fprintf(stderr, "wizboard: the game is not kept: %s cannot be made (%s)\n", folder, why);
        return;
    }
    std::vector<std::string> names = kept();
    for (std::size_t k = 0; k + KEPTGAMES <= names.size(); k++)
        unlink((std::string(folder) + "/" + names[k]).c_str());
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    freename(path, sizeof path, std::string(folder) + "/" + PREFIX + stamp, SUFFIX);
    keptfile = path;
    if (canrecord()) {
        std::fprintf(stderr, "wizboard: the game is not kept: %s\n", recordfault);
        keptfile = nullptr;
        return;
    }
    keeping = Keep::RECORD;
    tellkept = 1;
}

bool findunfinished()
{
    if (keptfolder()) {
        const std::vector<std::string> names = kept();
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            std::snprintf(path, sizeof path, "%s/%s", folder, name->c_str());
            if (!finished(path)) {
                keptfile = path;
                std::fprintf(stderr, "wizboard: going on with %s\n", path);
                return true;
            }
        }
    }
    std::fprintf(stderr, "wizboard: --continue: no unfinished game is kept in %s\n",
                 keptfolder() ? folder : "the state folder (neither XDG_STATE_HOME nor HOME is set)");
    return false;
}

void saywherekept()
{
    if (tellkept == 0 || gamewon() || !keptfile || access(keptfile, F_OK) != 0)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "wizboard: the game is kept in %s; go on with it: wizboard --resume %s\n", keptfile,
                 quoted(keptfile).c_str());
}
