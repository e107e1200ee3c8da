// The graphics services' hot paths against a memset of a screenful of
// bytes: cleardevice, within 1.5 times the memset; the title's fan, drawn
// once before its pause, and a ten-character triplex string at size 8, a
// number as the game writes it, as figures.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics.h"
#include "host/headless/headless.h"

namespace {

void entergraphics(void)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
}

void memsetvram(benchmark::State &state)
{
    static uint8_t vram[VIDWIDTH * VIDHEIGHT];
    int colour = 0;
    for (auto _ : state) {
        memset(vram, colour++ & 15, sizeof vram);
        benchmark::DoNotOptimize(vram);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(memsetvram);

void cleardevicebench(benchmark::State &state)
{
    entergraphics();
    for (auto _ : state) {
        cleardevice();
        benchmark::ClobberMemory();
    }
    closegraph();
}
BENCHMARK(cleardevicebench)->Name("cleardevice");

void fan(benchmark::State &state)
{
    entergraphics();
    int mx = getmaxx(), my = getmaxy();
    for (auto _ : state) {
        for (int x = 0; x <= mx; x++) {
            setcolor(x % 16);
            line(mx / 2, my / 2, x, my - 1);
        }
        benchmark::ClobberMemory();
    }
    closegraph();
}
BENCHMARK(fan);

void triplexstring(benchmark::State &state)
{
    entergraphics();
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    if (graphresult() != grOk)
        state.SkipWithError("no triplex font");
    for (auto _ : state) {
        outtextxy(600, 300, "-123456789");
        benchmark::ClobberMemory();
    }
    closegraph();
}
BENCHMARK(triplexstring);

// Prints the figures as usual and keeps each benchmark's median time for
// the ratios: with repetitions, the median that comes after them; without,
// the single run's time. On a shared machine a neighbour's burst can slow
// one repetition of the memset by half; with the repetitions interleaved,
// the median sees through it.
struct ratioreporter : benchmark::ConsoleReporter {
    ratioreporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    double time(const std::string &name) { return medians.count(name) ? medians[name] : 0; }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ratioreporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double reference = reporter.time("memsetvram");
    const struct {
        const char *name;
        double goal; // 0: a figure alone
    } ratios[] = {{"cleardevice", 1.5}, {"fan", 0}, {"triplexstring", 0}};
    for (const auto &r : ratios) {
        if (reference <= 0 || reporter.time(r.name) <= 0)
            continue;
        printf("%-14s %6.2f x memset", r.name, reporter.time(r.name) / reference);
        if (r.goal > 0)
            printf(" (goal %g)", r.goal);
        printf("\n");
    }
    return 0;
}
