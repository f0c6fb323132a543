// The game's folders are layers: each may include only its own folder and the
// ones below it, and only the platform may see Allegro, ENet or the system's headers
// beyond the few the game needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top.
const std::vector<std::string> LAYERS = {"gfx", "game", "view", "play", "run", "entry"};

// System headers beyond the C++ library that a layer above the platform may use.
const std::set<std::string> SYSTEMHEADERS = {"getopt.h", "sys/stat.h", "fcntl.h", "unistd.h"};

struct Include {
    std::string file, target;
    bool system;
};

std::vector<Include> includes(const std::string& layer)
{
    std::vector<Include> found;
    const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    for (const auto& entry : fs::directory_iterator(fs::path(WIZ_SOURCE_DIR) / layer)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(entry.path());
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (std::regex_search(text, m, line))
                found.push_back({layer + "/" + entry.path().filename().string(), m[2], m[1] == "<"});
        }
    }
    return found;
}

int rank(const std::string& layer)
{
    for (std::size_t i = 0; i < LAYERS.size(); i++)
        if (LAYERS[i] == layer)
            return static_cast<int>(i);
    return -1;
}

bool standardcxx(const std::string& header)
{
    return header.find('/') == std::string::npos && header.find('.') == std::string::npos;
}

// Why an include breaks the layering, or an empty string.
std::string fault(const Include& inc, const std::string& layer)
{
    if (inc.system) {
        if (standardcxx(inc.target) || layer == "gfx" || SYSTEMHEADERS.count(inc.target))
            return "";
        return "a system header only the platform may use";
    }
    const auto slash = inc.target.find('/');
    const int to = slash == std::string::npos ? -1 : rank(inc.target.substr(0, slash));
    if (to < 0)
        return "outside the game's layers";
    if (to > rank(layer))
        return "a layer above it";
    if (!fs::exists(fs::path(WIZ_SOURCE_DIR) / inc.target))
        return "a file that does not exist";
    return "";
}

TEST(Layers, IncludesPointOnlyDownward)
{
    int seen = 0;
    for (const auto& layer : LAYERS) {
        for (const auto& inc : includes(layer)) {
            seen++;
            const std::string why = fault(inc, layer);
            EXPECT_EQ(why, "") << inc.file << " includes " << inc.target;
        }
    }
    EXPECT_GT(seen, 0) << "no sources found under " << WIZ_SOURCE_DIR;
}

TEST(Layers, TheRuleRefusesWhatItShould)
{
    struct Case {
        const char* layer;
        Include inc;
        bool refused;
    };
    const Case cases[] = {
        {"view", {"view/x.cpp", "play/play.h", false}, true},
        {"game", {"game/x.cpp", "run/run.h", false}, true},
        {"play", {"play/x.cpp", "allegro.h", true}, true},
        {"entry", {"entry/x.cpp", "xalleg.h", true}, true},
        {"play", {"play/x.cpp", "enet/enet.h", true}, true},
        {"view", {"view/x.cpp", "tests/scene.h", false}, true},
        {"gfx", {"gfx/x.cpp", "allegro.h", true}, false},
        {"play", {"play/x.cpp", "view/view.h", false}, false},
        {"run", {"run/x.cpp", "getopt.h", true}, false},
        {"view", {"view/x.cpp", "cmath", true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!fault(c.inc, c.layer).empty(), c.refused) << c.inc.file << " -> " << c.inc.target;
}

TEST(Layers, OnlyThePlatformSeesAllegroOrENet)
{
    for (const auto& layer : LAYERS) {
        for (const auto& inc : includes(layer)) {
            if (inc.target.find("allegro") != std::string::npos || inc.target == "xalleg.h" ||
                inc.target.rfind("enet/", 0) == 0) {
                EXPECT_EQ(layer, "gfx") << inc.file << " includes " << inc.target;
            }
        }
    }
}

} // namespace
