// What one frame of play costs on the headless page, set beside the least any
// frame can cost: clearing the page and copying it once. The summary after the
// run gives each figure as a multiple of that floor and as a share of the
// 20 ms a frame may take.

#include "run/run.h"
#include "gfx/hooks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int PAGEBYTES = 640 * 480;   // the 8-bit page
constexpr double FRAMEBUDGET = 0.020;  // seconds: the frame pace of setvisualpage

constexpr const char* FLOOR = "floor";

// Headless there is no window to blit to, and a second page could only be made
// through Allegro; a copy between two plain arrays of the page's size moves the
// same bytes as a blit of the 8-bit page does.
unsigned char pagefrom[PAGEBYTES];
unsigned char pageto[PAGEBYTES];

bool setupplay()
{
    if (!openheadless()) {
        std::fprintf(stderr, "wizbench: %s\n", graphfault);
        return false;
    }
    loadstate();
    deftables();
    menu();
    start();
    if (figurefault) {
        std::fprintf(stderr, "wizbench: %s\n", figurefault);
        return false;
    }
    // Never-written static memory reads as the kernel's one zero page, which
    // would sit in the cache and flatter the copy.
    for (int i = 0; i < PAGEBYTES; i++)
        pagefrom[i] = static_cast<unsigned char>(i * 7);
    std::memset(pageto, 1, sizeof pageto);
    return true;
}

void floorframe(benchmark::State& state)
{
    for (auto _ : state) {
        cleardevice();
        std::memcpy(pageto, pagefrom, PAGEBYTES);
        benchmark::ClobberMemory();
    }
}

// A frame like the last is not drawn; one turned by a degree from it is.
void frame(benchmark::State& state, bool busy, bool turning)
{
    const int oldgrid = grid, oldcam = actioncam, oldangle = angle;
    if (busy)
        grid = actioncam = 1;
    for (auto _ : state) {
        if (turning) {
            angle = angle == oldangle ? oldangle + 1 : oldangle;
            newang();
        }
        display();
    }
    grid = oldgrid;
    actioncam = oldcam;
    angle = oldangle;
    newang();
}

// Headless no ticks are counted, so TimingVar stays 0 and every show asks for the
// full 20 ms rest; this shows whether that rest costs anything.
void show(benchmark::State& state)
{
    for (auto _ : state)
        setvisualpage(nexscr);
}

void perframe(benchmark::State& state)
{
    for (auto _ : state) {
        update();
        point_workout();
    }
}

void viewchanged(benchmark::State& state)
{
    for (auto _ : state)
        newang();
}

struct Entry {
    const char* name;
    const char* what;
    void (*run)(benchmark::State&);
};

const Entry ENTRIES[] = {
    {FLOOR, "cleardevice() + a 640x480-byte memcpy", floorframe},
    {"display/play", "display(), the frame as play starts, like the last", [](benchmark::State& s) { frame(s, false, false); }},
    {"display/grid+cam", "display() with the grid on and the blinking Action Cam caption, like the last",
     [](benchmark::State& s) { frame(s, true, false); }},
    {"display/turning", "newang() + display(), the board turned a degree each frame",
     [](benchmark::State& s) { frame(s, false, true); }},
    {"display/turning+grid+cam", "newang() + display() with the grid and the caption, turning",
     [](benchmark::State& s) { frame(s, true, true); }},
    {"setvisualpage", "setvisualpage() alone: headless, the pacing rest(20) without a timer", show},
    {"update+point_workout", "update() + point_workout(), once a frame", perframe},
    {"newang", "newang(), once a view change", viewchanged},
};

// The console table as usual, and each benchmark's wall time per iteration kept
// for the summary: the median of its repetitions, as reported or as found here.
class Summary : public benchmark::ConsoleReporter {
public:
    Summary() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const double s = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration)
                repetitions[name].push_back(s);
            else if (run.aggregate_name == "median")
                medians[name] = s;
        }
    }

    void print() const
    {
        const double floor = seconds(FLOOR);
        std::printf("\nPer call, wall time. The floor is cleardevice() and a memcpy of 640x480 bytes between\n"
                    "two arrays: headless there is no window, and that copy is what a blit of the 8-bit\n"
                    "page costs.\n");
        std::printf("%-22s %12s %10s %14s\n", "", "time", "x floor", "of 20 ms frame");
        for (const Entry& e : ENTRIES) {
            const double s = seconds(e.name);
            if (s < 0)
                continue;
            std::printf("%-22s %9.2f us", e.name, s * 1e6);
            if (floor > 0)
                std::printf(" %10.2f", s / floor);
            else
                std::printf(" %10s", "-");
            std::printf(" %13.3f%%  %s\n", 100 * s / FRAMEBUDGET, e.what);
        }
    }

private:
    std::map<std::string, std::vector<double>> repetitions;
    std::map<std::string, double> medians;

    double seconds(const std::string& name) const
    {
        if (const auto m = medians.find(name); m != medians.end())
            return m->second;
        const auto found = repetitions.find(name);
        if (found == repetitions.end() || found->second.empty())
            return -1;
        std::vector<double> v = found->second;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!setupplay())
        return 1;
    for (const Entry& e : ENTRIES)
        benchmark::RegisterBenchmark(e.name, e.run)->UseRealTime();
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.print();
    benchmark::Shutdown();
    closeheadless();
    return 0;
}
