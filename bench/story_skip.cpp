// Skip through an episode of 5,000 lines that were all read before, headless: the story scene's frames
// on the virtual clock, skip tapping for the player as soon as each line has been up for its moment.
//
// Goals: at least 10 lines a second of game time, and every frame under 2 ms of the main thread's CPU.
// The floor, timed in the same run, is a frame of the same scene at rest (a line up, nothing moving,
// skip off). The counters give lines_per_game_second, the skipping frames' cpu_* and wall_* (median,
// 99th percentile, max) and the resting frames' the same after floor_, in ms.
#include "FrameTimes.h"
#include "StoryBench.h"

#include "story/StoryPacer.h"

#include <benchmark/benchmark.h>

namespace amorelle {
namespace {

constexpr int lines = 5'000;

void BM_SkipThroughAReadEpisode(benchmark::State& state) {
    bench::StoryBench story(lines);
    NovelSceneController& controller = *story.controller;
    if (!controller.reading || !controller.pacer) {
        state.SkipWithError("the story has no read-line record or no skip");
        return;
    }
    for (int line = 0; line < lines; ++line)
        controller.reading->markRead(controller.readingEpisode, line, lines);

    bench::FrameTimes floor;
    for (int frame = 0; frame < 300; ++frame) floor.time([&] { story.engine.runFrame(); });

    bench::FrameTimes skipping;
    double gameSeconds = 0;
    int skipped = 0;
    for (auto _ : state) {
        const int from = controller.currentIndexInfo;
        const double start = story.engine.time();
        controller.pacer->setSkip(true);
        // The last line ends the episode; the run stops on it.
        while (controller.currentIndexInfo < lines && controller.pacer->skipping())
            skipping.time([&] { story.engine.runFrame(); });
        gameSeconds += story.engine.time() - start;
        skipped += controller.currentIndexInfo - from;
    }
    if (!controller.pacer->skipping() && controller.currentIndexInfo < lines)
        state.SkipWithError("skip stopped before the last line");
    skipping.report(state);
    state.counters["lines_per_game_second"] = gameSeconds > 0 ? skipped / gameSeconds : 0;
    state.counters["lines"] = skipped;
    state.counters["frames"] = static_cast<double>(skipping.frames());
    floor.report(state, "floor_");
}
BENCHMARK(BM_SkipThroughAReadEpisode)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace amorelle
