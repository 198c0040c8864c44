// A tap in the story that shows the next line: the controller's checks, the line look-up, the bubble
// put on its way, the presenters and the background told, and the line index written durably to its
// record file. Only the tap itself is timed; the frames that carry the bubble in are not.
// The goal is a median of at most 1 ms of main-thread time. Beside the wall time of the tap (which waits
// for the disc to confirm the write), the counter tap_cpu_us is the main thread's own CPU time per tap.
#include "StoryBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace amorelle {
namespace {

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_TapShowsNextLine(benchmark::State& state) {
    constexpr int lines = 100'000;
    bench::StoryBench story(lines);
    double cpu = 0;
    for (auto _ : state) {
        if (story.controller->currentIndexInfo >= lines) {
            state.SkipWithError("ran out of lines");
            break;
        }
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        story.controller->screen_taped();
        const auto stop = std::chrono::steady_clock::now();
        cpu += threadCpuSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        story.settle();
    }
    state.counters["line"] = story.controller->currentIndexInfo;
    state.counters["tap_cpu_us"] = 1e6 * cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TapShowsNextLine)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace amorelle
