// libFuzzer target for the figure file: any input is written to "wizard.dat"
// and read; an accepted figure is then projected and its sticks walked as the
// frame drawing does, so that a figure that would index past the projection
// or overflow a conversion shows up under the sanitizers.

#include "run/run.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string scratchdir;

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_figures: %s\n", what);
    std::abort();
}

bool startswith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The target works in a directory of its own, so every path libFuzzer was
// given is made absolute first; crash files go where the run started unless
// the caller says otherwise.
void absolutepaths(int* argc, char*** argv)
{
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    char here[PATH_MAX];
    require(getcwd(here, sizeof here) != nullptr, "cannot read the working directory");
    const std::string base = std::string(here) + "/";
    const auto absolute
        = [&](const std::string& path) { return path.empty() || path[0] == '/' ? path : base + path; };

    bool prefixed = false;
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        if (i > 0 && !a.empty() && a[0] != '-')
            a = absolute(a);
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
            if (!startswith(a, flag))
                continue;
            const std::size_t n = std::strlen(flag);
            a = flag + absolute(a.substr(n));
        }
        prefixed = prefixed || startswith(a, "-artifact_prefix=");
        args.push_back(a);
    }
    if (!prefixed)
        args.push_back("-artifact_prefix=" + base);

    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

void enterscratch()
{
    char dir[] = "/tmp/wizfuzz-XXXXXX";
    require(mkdtemp(dir) != nullptr, "cannot make a scratch directory");
    scratchdir = dir;
    require(chdir(dir) == 0, "cannot enter the scratch directory");
    std::atexit([] { std::filesystem::remove_all(scratchdir); });
}

void writefile(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen("wizard.dat", "wb");
    require(f != nullptr, "cannot write wizard.dat");
    require(size == 0 || std::fwrite(data, 1, size, f) == size, "cannot write wizard.dat");
    std::fclose(f);
}

bool allzero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

// The play view of a new game, wizards spread over the board's squares.
void setview()
{
    players = 8;
    zoom = 100.0f;
    maxx = 639;
    maxy = 349;
    hmaxx = 319;
    hmaxy = 174;
    minor = 0.53333336f;
    for (int w = 0; w < MAXWIZ; ++w) {
        wizx[w] = 5 + 20 * w;
        wizy[w] = 145 - 10 * w;
    }
    re_calc();
    update();
    newang();
}

volatile int sink;

// What the frame drawing reads of figure w: the projected balls, their radii
// in both drawing styles, and both ends of every stick.
void drawfigure(int w)
{
    cwiz = w;
    wiz3d();
    int seen = 0;
    for (int j = 0; j < num[w]; ++j) {
        const float r = wiz[w][4 * j + 4];
        seen += cirx[j] + ciry[j] + static_cast<int>(zoom * r) + static_cast<int>(zoom * r / 48 * 35);
    }
    const int entries = static_cast<int>(std::size(cirx));
    for (int s = 1; s < 2 * ballz[w][0] + 2; s += 2) {
        for (const int b : {ballz[w][s], ballz[w][s + 1]}) {
            require(b >= 0 && b < entries, "a stick leaves the projection");
            require(num[w] > 0 ? b < num[w] : b == 0, "a stick joins a ball the figure lacks");
            seen += cirx[b] + ciry[b];
        }
    }
    sink = seen;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    absolutepaths(argc, argv);
    enterscratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writefile(data, size);
    loadstate();
    readfigures();
    if (figurefault) {
        require(allzero(wiz, sizeof wiz) && allzero(num, sizeof num) && allzero(ballz, sizeof ballz),
            "a refused file changed the figure rows");
        return 0;
    }

    for (int w = 0; w < MAXWIZ; ++w) {
        require(num[w] >= 0 && num[w] <= MAXBALLS, "ball count out of range");
        require(ballz[w][0] >= 0 && ballz[w][0] <= MAXSTICKS, "stick count out of range");
        require(std::memcmp(wiz[w], wiz[0], sizeof wiz[0]) == 0 && num[w] == num[0]
                && std::memcmp(ballz[w], ballz[0], sizeof ballz[0]) == 0,
            "the wizards' figures differ");
    }

    setview();
    for (int w = 0; w < MAXWIZ; ++w)
        drawfigure(w);
    viewchange();
    for (int w = 0; w < MAXWIZ; ++w)
        drawfigure(w);
    return 0;
}
