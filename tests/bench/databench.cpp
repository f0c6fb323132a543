// What reading the data files costs at start-up: the game's own, and the
// costliest files the checks accept, for the time and the memory the loader
// may take. Each font.dat is checked and loaded as the game does it (the page
// without a window is opened and closed with it); "heap" is what stays
// allocated once it is open, the 300 KB page included.

#include "gfx/hooks.h"
#include "run/run.h"
#include "tests/datafiles.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string scratch;

Bytes readbytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writebytes(const char* name, const Bytes& bytes)
{
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 65536 glyphs, the most the check takes, each an empty mono glyph: the
// loader's allocations one by one.
Bytes mostglyphs()
{
    std::vector<Bytes> ranges;
    for (std::uint32_t r = 0; r < 256; r++)
        ranges.push_back(range(1, r * 256, r * 256 + 255, 0, 0));
    return datafile({fontobject(ranges)});
}

// Colour glyphs of one column and 256 rows: the most bitmaps and row tables
// for the bytes, up to the bound on what the loader allocates.
Bytes mostbitmaps() { return datafile({fontobject({range(8, 32, 32 + 6799, 1, 256)})}); }

// The largest file the check reads: 256 by 256 mono glyphs up to 4 MB.
Bytes largestfile() { return datafile({fontobject({range(1, 32, 32 + 510, 256, 256)})}); }

void loadfont(benchmark::State& state, const Bytes& file)
{
    writebytes("font.dat", file);
    if (const char* why = datafilefault(file.data(), file.size())) {
        state.SkipWithError(why);
        return;
    }
    std::size_t heap = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        if (!openheadless()) {
            state.SkipWithError(graphfault);
            return;
        }
        heap = mallinfo2().uordblks - before;
        closeheadless();
    }
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1024;
    state.counters["heap_MB"] = static_cast<double>(heap) / (1 << 20);
}

void checkonly(benchmark::State& state, const Bytes& file)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(datafilefault(file.data(), file.size()));
}

void readfigurefile(benchmark::State& state, const Bytes& file)
{
    writebytes("wizard.dat", file);
    for (auto _ : state) {
        loadstate();
        readfigures();
        if (figurefault) {
            state.SkipWithError(figurefault);
            return;
        }
    }
    state.counters["file_KB"] = static_cast<double>(file.size()) / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The build folder's data files, then a scratch folder to write the others in.
    static const Bytes gamefont = readbytes("font.dat");
    static const Bytes gamefigure = readbytes("wizard.dat");
    if (gamefont.empty() || gamefigure.empty()) {
        std::fprintf(stderr, "databench: run it in the build folder, beside font.dat and wizard.dat\n");
        return 1;
    }
    char dir[] = "/tmp/wizdatabench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        return 1;
    scratch = dir;

    static const Bytes glyphs = mostglyphs(), bitmaps = mostbitmaps(), largest = largestfile();
    static const Bytes figure = gamefigure + fill(64 * 1024 - gamefigure.size(), ' ');
    const auto add = [](const char* name, void (*run)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMicrosecond)->UseRealTime();
    };
    add("font.dat/game", [](benchmark::State& s) { loadfont(s, gamefont); });
    add("font.dat/65536 glyphs", [](benchmark::State& s) { loadfont(s, glyphs); });
    add("font.dat/6800 bitmaps", [](benchmark::State& s) { loadfont(s, bitmaps); });
    add("font.dat/4 MB", [](benchmark::State& s) { loadfont(s, largest); });
    add("font.dat/4 MB, check only", [](benchmark::State& s) { checkonly(s, largest); });
    add("wizard.dat/game", [](benchmark::State& s) { readfigurefile(s, gamefigure); });
    add("wizard.dat/64 KB", [](benchmark::State& s) { readfigurefile(s, figure); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}
