// A tap in the story that shows the next line: the controller's checks, the line look-up, the bubble
// put on its way, the presenters and the background told, and the line index written durably to its
// record file. Only the tap itself is timed; the frames that carry the bubble in are not.
// The goal is a median of at most 1 ms of main-thread time.
#include "StoryBench.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace amorelle {
namespace {

void BM_TapShowsNextLine(benchmark::State& state) {
    constexpr int lines = 100'000;
    bench::StoryBench story(lines);
    for (auto _ : state) {
        if (story.controller->currentIndexInfo >= lines) {
            state.SkipWithError("ran out of lines");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        story.controller->screen_taped();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        story.settle();
    }
    state.counters["line"] = story.controller->currentIndexInfo;
}
BENCHMARK(BM_TapShowsNextLine)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace amorelle
