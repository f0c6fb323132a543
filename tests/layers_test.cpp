// The game's folders are layers: each may include only its own folder and the
// ones below it, and only the platform may see Allegro, ENet, the router
// libraries or the system's headers beyond the few the game needs; none sees
// Allegro's internal headers. Each layer's reset sets every variable its
// headers declare, and loadstate()
// calls every reset.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom to top.
const std::vector<std::string> LAYERS = {"gfx", "game", "view", "play", "run", "entry"};

// The platform's headers that only it includes: its private one, the one of
// hooks for tests and tools, and the router's.
const std::set<std::string> PLATFORMONLY = {"gfx/private.h", "gfx/hooks.h", "gfx/router.h"};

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

// Allegro's own internal headers: allegro/internal/ and the platform's aint*.h.
bool allegrointernal(const std::string& header)
{
    return header.rfind("allegro/internal/", 0) == 0 || header.rfind("allegro/platform/aint", 0) == 0;
}

// Why an include breaks the layering, or an empty string.
std::string fault(const Include& inc, const std::string& layer)
{
    if (inc.system && allegrointernal(inc.target))
        return "Allegro's internals, which no layer may use";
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
    if (PLATFORMONLY.count(inc.target) && layer != "gfx")
        return "a header the platform keeps to itself";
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
        {"run", {"run/x.cpp", "natpmp.h", true}, true},
        {"play", {"play/x.cpp", "miniupnpc/upnpcommands.h", true}, true},
        {"run", {"run/x.cpp", "gfx/router.h", false}, true},
        {"gfx", {"gfx/x.cpp", "natpmp.h", true}, false},
        {"gfx", {"gfx/x.cpp", "miniupnpc/miniupnpc.h", true}, false},
        {"view", {"view/x.cpp", "tests/scene.h", false}, true},
        {"game", {"game/x.cpp", "gfx/private.h", false}, true},
        {"run", {"run/x.cpp", "gfx/hooks.h", false}, true},
        {"gfx", {"gfx/x.cpp", "gfx/private.h", false}, false},
        {"gfx", {"gfx/x.cpp", "allegro.h", true}, false},
        {"gfx", {"gfx/x.cpp", "xalleg.h", true}, false},
        {"gfx", {"gfx/x.cpp", "allegro/internal/aintern.h", true}, true},
        {"gfx", {"gfx/x.cpp", "allegro/platform/aintunix.h", true}, true},
        {"play", {"play/x.cpp", "view/view.h", false}, false},
        {"run", {"run/x.cpp", "getopt.h", true}, false},
        {"view", {"view/x.cpp", "cmath", true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!fault(c.inc, c.layer).empty(), c.refused) << c.inc.file << " -> " << c.inc.target;
}

// Tests and tools reach the platform through its call set and its hooks,
// never through what its own files share.
TEST(Layers, NothingOutsideThePlatformIncludesItsPrivateHeader)
{
    const std::regex line(R"(^\s*#\s*include\s*"gfx/private\.h")");
    int seen = 0;
    for (const char* folder : {"tests", "tools", "dist"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(WIZ_SOURCE_DIR) / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            seen++;
            std::ifstream in(entry.path());
            std::string text;
            while (std::getline(in, text))
                EXPECT_FALSE(std::regex_search(text, line)) << entry.path();
        }
    }
    EXPECT_GT(seen, 0) << "no sources found under " << WIZ_SOURCE_DIR;
}

// Which headers are those of the libraries the platform wraps.
bool platformlibrary(const std::string& header)
{
    return header.find("allegro") != std::string::npos || header == "xalleg.h" || header.rfind("enet/", 0) == 0 ||
           header == "natpmp.h" || header.rfind("miniupnpc/", 0) == 0;
}

TEST(Layers, OnlyThePlatformSeesItsLibraries)
{
    for (const auto& layer : LAYERS) {
        for (const auto& inc : includes(layer)) {
            if (platformlibrary(inc.target)) {
                EXPECT_EQ(layer, "gfx") << inc.file << " includes " << inc.target;
            }
        }
    }
    for (const char* header : {"allegro.h", "enet/enet.h", "natpmp.h", "miniupnpc/miniupnpc.h"})
        EXPECT_TRUE(platformlibrary(header)) << header;
    EXPECT_FALSE(platformlibrary("getopt.h"));
}

// ---- Each layer's reset and the variables of its header ---------------------

std::string readall(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string withoutcomments(const std::string& text)
{
    return std::regex_replace(text, std::regex("//[^\n]*"), "");
}

// ---- Allegro's names declared by hand ----------------------------------------

// The names Allegro keeps to itself begin with an underscore, and its public
// headers declare the few it exports for use; a declaration of one written
// by hand reaches past those headers as an include of the internal ones
// would. Only the pass that the input hook must run is so declared.
const std::set<std::pair<std::string, std::string>> HANDDECLARED = {
    {"gfx/events.cpp", "_xwin_private_handle_input"},
};

std::vector<std::string> handdeclared(const std::string& text)
{
    std::vector<std::string> names;
    const std::string code = withoutcomments(text);
    const std::regex declaration(R"(\bextern\s+(?:"C"\s+)?[^;{}()=]*?\b(_[A-Za-z]\w*)\s*[;(\[])");
    for (std::sregex_iterator m(code.begin(), code.end(), declaration), end; m != end; ++m)
        names.push_back((*m)[1]);
    return names;
}

TEST(Layers, AllegrosOwnNamesAreDeclaredByHandOnlyWhereAllowed)
{
    int seen = 0;
    for (const char* folder : {"gfx", "game", "view", "play", "run", "entry", "tests", "tools", "dist"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(WIZ_SOURCE_DIR) / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            seen++;
            const std::string file = fs::relative(entry.path(), WIZ_SOURCE_DIR).string();
            if (file == "tests/layers_test.cpp")
                continue;
            for (const std::string& name : handdeclared(readall(entry.path())))
                EXPECT_TRUE(HANDDECLARED.count({file, name})) << file << " declares " << name << " by hand";
        }
    EXPECT_GT(seen, 0);
    // What the rule takes for such a declaration, and what it leaves.
    EXPECT_EQ(handdeclared("extern \"C\" void _xwin_private_handle_input(void);\n"
                           "extern int _al_linker_mouse;\nextern \"C\" { }\n"
                           "extern BITMAP* _xwin_bitmap[4];"),
              (std::vector<std::string>{"_xwin_private_handle_input", "_al_linker_mouse", "_xwin_bitmap"}));
    EXPECT_TRUE(handdeclared("extern BITMAP* buffer;\n_xwin_input_handler = pass;\n// extern int _x;").empty());
}

// ---- The dice's one owner ------------------------------------------------------

// The C library's generator is the process's, drawn and reseeded by any
// library on any thread: the game's dice are gfx/dice.cpp's, and nothing else
// of the game's calls the library's.
const std::regex LIBRARYCHANCE(R"(\b(s?rand|s?random|initstate|setstate|[a-z]*rand48|s?rand_r|s?random_r|initstate_r|setstate_r)\s*\()");

std::vector<std::string> librarychance(const std::string& text)
{
    std::vector<std::string> calls;
    const std::string code = std::regex_replace(withoutcomments(text), std::regex(R"("(?:[^"\\\n]|\\.)*")"), "\"\"");
    for (std::sregex_iterator m(code.begin(), code.end(), LIBRARYCHANCE), end; m != end; ++m)
        calls.push_back((*m)[1]);
    return calls;
}

TEST(Layers, OnlyTheDiceCallTheCLibrarysGenerator)
{
    int seen = 0;
    for (const auto& layer : LAYERS)
        for (const auto& entry : fs::directory_iterator(fs::path(WIZ_SOURCE_DIR) / layer)) {
            const std::string file = layer + "/" + entry.path().filename().string();
            if (file == "gfx/dice.cpp")
                continue;
            seen++;
            for (const std::string& call : librarychance(readall(entry.path())))
                ADD_FAILURE() << file << " calls " << call << "()";
        }
    EXPECT_GT(seen, 0);
    // The rule sees the calls it is there for, and not words that merely hold them.
    EXPECT_EQ(librarychance("d = std::rand();\nstd::srand(7); setstate(s); x = initstate(1, b, 8);").size(), 4u);
    EXPECT_TRUE(librarychance("int operand(); brand(3); // rand()\nrandomize(); bgi_random(15); puts(\"a random (walk)\");").empty());
}

std::set<std::string> words(const std::string& text)
{
    std::set<std::string> found;
    const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
    for (std::sregex_iterator w(text.begin(), text.end(), word), end; w != end; ++w)
        found.insert(w->str());
    return found;
}

// The names of the variables a header declares inline, in order: each
// declarator of `inline int a, b[8];` and `inline long (*clock)(int);`, but no
// inline function.
std::vector<std::string> declared(const std::string& header)
{
    std::vector<std::string> names;
    const std::string text = withoutcomments(header);
    const std::regex statement(R"((?:^|\n)inline\s+([^;{]*);)");
    for (std::sregex_iterator m(text.begin(), text.end(), statement), end; m != end; ++m) {
        const std::string decl = (*m)[1];
        if (decl.find('(') != std::string::npos && decl.find("(*") == std::string::npos)
            continue;
        // A name bound to a struct's field is no state of its own: the
        // struct's reset sets it.
        if (std::regex_search(decl, std::regex(R"(^constexpr\s+auto\s*&)")))
            continue;
        std::vector<std::string> parts(1);
        int depth = 0;
        for (const char c : decl) {
            depth += (c == '[' || c == '<' || c == '{' || c == '(') - (c == ']' || c == '>' || c == '}' || c == ')');
            if (c == ',' && depth == 0)
                parts.emplace_back();
            else
                parts.back() += c;
        }
        // A bound, or a function pointer's parameters: `(*hook)(Move, long)`.
        const std::regex bound(R"(\[[^\]]*\]|\([^()]*\)$)");
        const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
        for (const std::string& part : parts) {
            const std::string bare = std::regex_replace(part.substr(0, part.find('=')), bound, "");
            std::string last;
            for (std::sregex_iterator w(bare.begin(), bare.end(), word), stop; w != stop; ++w)
                last = w->str();
            if (!last.empty())
                names.push_back(last);
        }
    }
    return names;
}

// The body of `void name()` in the sources, or an empty string.
std::string body(const std::string& sources, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(sources, m, std::regex("void\\s+" + name + "\\(\\)\\s*\\{")))
        return "";
    const std::size_t from = static_cast<std::size_t>(m.position(0) + m.length(0));
    int depth = 1;
    std::size_t at = from;
    for (; at < sources.size() && depth > 0; at++)
        depth += (sources[at] == '{') - (sources[at] == '}');
    return sources.substr(from, at - from);
}

// Every name that `reset` and the resets it calls among the sources set: the
// words of their bodies, with those of each table of the sources that a body
// walks (`for (char* n : NAMES)` sets what NAMES lists).
std::set<std::string> resetby(const std::string& sources, const std::string& reset)
{
    std::set<std::string> found, done;
    std::vector<std::string> todo = {reset};
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        if (!done.insert(name).second)
            continue;
        const std::string text = withoutcomments(body(sources, name));
        for (const std::string& w : words(text)) {
            found.insert(w);
            if (w.rfind("reset", 0) == 0 && !body(sources, w).empty())
                todo.push_back(w);
            std::smatch table;
            if (std::regex_search(sources, table, std::regex("\\b" + w + "\\b[^;=()]*=\\s*\\{([^}]*)\\}")))
                for (const std::string& listed : words(table[1]))
                    found.insert(listed);
        }
    }
    return found;
}

// The variables of a layer's header that its reset leaves alone.
std::vector<std::string> unreset(const std::string& header, const std::string& sources, const std::string& reset)
{
    const std::set<std::string> set = resetby(sources, reset);
    std::vector<std::string> missed;
    for (const std::string& name : declared(header))
        if (!set.count(name))
            missed.push_back(name);
    return missed;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& n : names)
        all += (all.empty() ? "" : " ") + n;
    return all;
}

// The platform's own state belongs to initgraph and closegraph, and the entry
// has none: the layers between them each have a header and reset<layer>().
const std::vector<std::string> RESETLAYERS = {"game", "view", "play", "run"};

TEST(Layers, EachResetSetsEveryVariableItsHeaderDeclares)
{
    std::string run;
    for (const auto& layer : RESETLAYERS) {
        const fs::path folder = fs::path(WIZ_SOURCE_DIR) / layer;
        // A layer's state may be spread over several headers, each for one
        // part of it (run/record.h beside run/run.h); the layer's reset sets all.
        std::string sources, header;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".cpp")
                sources += readall(entry.path()) + "\n";
            if (entry.path().extension() == ".h")
                header += readall(entry.path()) + "\n";
        }
        const std::string reset = "reset" + layer;
        ASSERT_FALSE(body(sources, reset).empty()) << layer << " has no " << reset << "()";
        EXPECT_GT(declared(header).size(), 0u) << layer << "'s headers declare no variable";
        EXPECT_EQ(joined(unreset(header, sources, reset)), "") << "left alone by " << reset << "()";
        if (layer == "run")
            run = sources;
    }
    const std::set<std::string> called = words(body(run, "loadstate"));
    for (const auto& layer : RESETLAYERS)
        EXPECT_TRUE(called.count("reset" + layer)) << "loadstate() does not call reset" << layer << "()";
}

TEST(Layers, TheResetRuleFindsWhatIsLeftAlone)
{
    const std::string header = "inline int a, b[8];       // two, one an array\n"
                               "inline char n1[4], n2[4];\n"
                               "inline long (*clock)();\n"
                               "inline int twice(int v) { return 2 * v; }\n"
                               "inline std::atomic<int> ticks;\n";
    struct Case {
        const char* sources;
        const char* missed;
    };
    const Case cases[] = {
        {"void resetx() { a = 0; std::fill(b, b + 8, 0); n1[0] = n2[0] = 0; clock = now; ticks = 0; }", ""},
        {"void resetx() { a = 0; n1[0] = n2[0] = 0; clock = now; ticks = 0; }", "b"},
        // A table the reset walks sets what it lists; a call that is no
        // reset is not followed.
        {"char* const NAMES[2] = {n1, n2};\n"
         "void resetx() { a = 0; b[0] = 0; for (char* n : NAMES) *n = 0; more(); clock = now; }\n"
         "void more() { ticks = 0; }",
         "ticks"},
        {"void resetx() { a = b[0] = 0; resetmore(); }\nvoid resetmore() { n1[0] = n2[0] = 0; }", "clock ticks"},
        {"void resetx() { a = b[0] = 0; n1[0] = 0; } // n2, clock and ticks stay\n", "n2 clock ticks"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(unreset(header, c.sources, "resetx")), c.missed) << c.sources;

    // A struct of state is set by its assignment; the names bound to its
    // fields are set with it, and one left alone shows as its struct.
    const std::string grouped = "struct Pair { int a = 0; int b[8] = {}; };\n"
                                "inline Pair pair;\n"
                                "inline constexpr auto& a = pair.a;\n"
                                "inline constexpr auto &b = pair.b;\n"
                                "inline int c;\n";
    EXPECT_EQ(joined(unreset(grouped, "void resetx() { pair = Pair{}; c = 0; }", "resetx")), "");
    EXPECT_EQ(joined(unreset(grouped, "void resetx() { a = 0; b[0] = 0; c = 0; }", "resetx")), "pair");
}

} // namespace
