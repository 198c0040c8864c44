// One frame of the story scene without drawing it: every component, routine and tween of the stage while
// lines keep coming (a tap whenever the story takes one, so the bubble, the presenters and the
// background are moving as in play). The goal is at most 2 ms of CPU per frame.
#include "StoryBench.h"

#include <benchmark/benchmark.h>

namespace amorelle {
namespace {

void BM_StorySceneFrame(benchmark::State& state) {
    bench::StoryBench story(100'000);
    for (auto _ : state) {
        if (story.controller->CanITouchThis()) story.controller->screen_taped();
        story.engine.runFrame();
    }
    state.counters["lines"] = story.controller->currentIndexInfo;
}
BENCHMARK(BM_StorySceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace amorelle
