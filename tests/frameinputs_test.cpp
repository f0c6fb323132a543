// A frame is drawn only when one of the values it is drawn from changed, so
// the list of those values in view/display.cpp must hold every shared value
// that the frame's code reads, itself or as a field of a struct listed: here
// the code is read as text, as the layer check reads the includes, and each
// shared name it uses must be listed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string source(const std::string& file)
{
    std::ifstream in(fs::path(WIZ_SOURCE_DIR) / file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Comments and string literals out, so that only code is read.
std::string code(std::string text)
{
    text = std::regex_replace(text, std::regex(R"(//[^\n]*)"), "");
    return std::regex_replace(text, std::regex(R"("([^"\\]|\\.)*")"), "\"\"");
}

// The shared values a header declares: every name of its inline variables.
std::set<std::string> sharedvalues(const std::string& header)
{
    std::set<std::string> names;
    const std::string text = code(source(header));
    const std::regex declaration(R"(\binline\s+([^;()]*);)");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), declaration); m != std::sregex_iterator(); ++m) {
        std::string list = std::regex_replace(m->str(1), std::regex(R"(\[[^\]]*\]|=[^,]*)"), "");
        std::stringstream pieces(list);
        std::string piece;
        while (std::getline(pieces, piece, ',')) {
            std::smatch last;
            if (std::regex_search(piece, last, std::regex(R"((\w+)\s*$)")))
                names.insert(last[1]);
        }
    }
    return names;
}

// The struct of state each name bound to a field belongs to:
// `inline constexpr auto& wizx = board.wizx;` gives wizx -> board.
std::map<std::string, std::string> owners(const std::string& header)
{
    std::map<std::string, std::string> owner;
    const std::string text = code(source(header));
    const std::regex binding(R"(\binline\s+constexpr\s+auto\s*&\s*(\w+)\s*=\s*(\w+)\.\w+\s*;)");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), binding); m != std::sregex_iterator(); ++m)
        owner[m->str(1)] = m->str(2);
    return owner;
}

// The operations a header declares.
std::set<std::string> operations(const std::string& header)
{
    std::set<std::string> names;
    const std::string text = code(source(header));
    const std::regex declaration(R"(\b(\w+)\s*\([^()]*\)\s*;)");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), declaration); m != std::sregex_iterator(); ++m)
        names.insert(m->str(1));
    return names;
}

// The body of a function defined in a file, braces and all, or "".
std::string body(const std::string& text, const std::string& function)
{
    static const std::set<std::string> statements = {"if", "for", "while", "switch", "catch"};
    if (statements.count(function))
        return "";
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("\\b" + function + R"(\s*\([^()]*\)\s*\{)")))
        return "";
    const std::size_t open = m.position(0) + m.length(0) - 1;
    int depth = 0;
    for (std::size_t i = open; i < text.size(); i++) {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth == 0)
            return text.substr(open, i - open + 1);
    }
    return "";
}

std::set<std::string> words(const std::string& text, const std::string& pattern = R"(\b[A-Za-z_]\w*\b)")
{
    std::set<std::string> found;
    const std::regex word(pattern);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), word); m != std::sregex_iterator(); ++m)
        found.insert(m->size() > 1 && (*m)[1].matched ? m->str(1) : m->str(0));
    return found;
}

// The code a function runs in its file, with the file's own functions it calls.
std::string reach(const std::string& text, const std::string& function)
{
    std::set<std::string> seen{function};
    std::string all, next = body(text, function);
    while (!next.empty()) {
        all += next;
        std::string more;
        for (const std::string& called : words(next, R"(\b(\w+)\s*\()"))
            if (seen.insert(called).second)
                more += body(text, called);
        next = more;
    }
    return all;
}

// Shared values the frame's code uses that cannot change its picture: the
// page number drawn on, which the one page ignores, the figures' scratch,
// which the frame writes before it reads it, and whether a screen holds the
// page, when no frame is drawn at all. The blink's two values are compared
// by themselves.
const std::set<std::string> NOTLISTED = {"nexscr", "cwiz", "cirx", "ciry", "actscr", "actioncam", "screenup"};

// Of those, the ones that change as each frame is drawn: a struct listed
// that held one would draw every frame, and the idle board would cost as
// much as a moving one.
const std::set<std::string> EVERYFRAME = {"nexscr", "actscr", "cwiz", "cirx", "ciry"};

TEST(FrameInputs, TheListHoldsEveryValueTheFrameReads)
{
    const std::string display = code(source("view/display.cpp"));
    const std::regex table(R"(FRAMEINPUTS\[\]\s*=\s*\{([^;]*)\};)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(display, m, table)) << "no FRAMEINPUTS table in view/display.cpp";
    const std::set<std::string> listed = words(m.str(1), R"(\binput\((\w+)\))");
    const std::string rest = m.prefix().str() + m.suffix().str();

    // The frame's code: all of view/display.cpp but its table, and the
    // operations of the layers below that it calls.
    const std::set<std::string> calls = words(rest, R"(\b(\w+)\s*\()");
    std::string frame = rest;
    const std::pair<std::string, std::string> below[] = {{"view/view.h", "view/figures.cpp"},
                                                         {"view/view.h", "view/board.cpp"},
                                                         {"game/game.h", "game/state.cpp"},
                                                         {"game/game.h", "game/figurefile.cpp"}};
    std::set<std::string> found;
    for (const auto& [header, file] : below) {
        const std::string text = code(source(file));
        for (const std::string& op : operations(header)) {
            if (!calls.count(op) || body(display, op) != "")
                continue;
            const std::string run = reach(text, op);
            if (run.empty())
                continue;
            frame += run;
            found.insert(op);
        }
    }
    EXPECT_TRUE(found.count("wiz3d") && found.count("wizname")) << "the figures and the name are drawn through them";

    std::set<std::string> shared = sharedvalues("game/game.h");
    shared.merge(sharedvalues("view/view.h"));
    std::map<std::string, std::string> owner = owners("game/game.h");
    owner.merge(owners("view/view.h"));
    ASSERT_EQ(owner["wizx"], "board") << "the names bound to the structs' fields were not all read";
    const auto covered = [&](const std::string& name) {
        return listed.count(name) || (owner.count(name) && listed.count(owner[name]));
    };
    ASSERT_TRUE(shared.count("wizx") && shared.count("actscr") && shared.count("gridy4") && shared.count("name8"))
        << "the headers' shared values were not all read";
    int read = 0;
    for (const std::string& name : words(frame)) {
        if (!shared.count(name) || NOTLISTED.count(name))
            continue;
        read++;
        EXPECT_TRUE(covered(name)) << name << " is read by the frame but not in FRAMEINPUTS";
    }
    EXPECT_GT(read, 30) << "the frame's code was not found";
    for (const std::string& name : listed)
        EXPECT_TRUE(shared.count(name)) << name << " in FRAMEINPUTS is no shared value";
    for (const std::string& name : EVERYFRAME)
        EXPECT_FALSE(covered(name)) << name << " changes with every frame, but FRAMEINPUTS compares it";
}

} // namespace
