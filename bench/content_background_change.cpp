// Changing the background while the story plays: the demo novel's backgrounds as built (2200 x 1792
// pictures), each asked for in turn as a ChangeBG action asks, with the frame loop running as the
// game's does until the picture is ready. The picture is decoded behind the fade, off the main thread.
// Goal: no frame over 16 ms during a change. Beside it, in the same run: the time to the picture, and
// its floor, reading the picture's file from the cache.
#include "DemoContent.h"
#include "content/ContentDocuments.h"
#include "content/ContentKeys.h"
#include "content/ContentTypes.h"
#include "content/ResourceManager.h"
#include "platform/CatalogIndex.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Sha256.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace amorelle;
using Clock = std::chrono::steady_clock;

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

class Host : public Component {};

void BM_BackgroundChange(benchmark::State& state) {
    Log::setEchoToStderr(false);
    bench::DemoEpisode episode;
    Engine engine;
    engine.setWorkWaitLimit(std::chrono::milliseconds(0));
    Host& host = engine.createObject("manager").addComponent<Host>();
    ContentCatalog catalog(engine.mainThread(), episode.built().string(), episode.cache());
    registerContentTypes(catalog);
    ResourceManager resources(catalog);

    bench::TimedFrames frames(engine);
    // The episode brings its backgrounds into the cache.
    bool prepared = false, preparedOk = false;
    resources.prepareForNovelEpisode(
        "n1", "ep1", [&](bool ok) { prepared = true, preparedOk = ok; }, host, nullptr);
    frames.runUntil(prepared);
    std::vector<std::string> backgrounds;
    for (const auto& entry : fs::directory_iterator(bench::DemoEpisode::sources() / "n1" / "backgrounds"))
        backgrounds.push_back(entry.path().stem().string());
    std::sort(backgrounds.begin(), backgrounds.end());
    if (!preparedOk || backgrounds.size() < 2) {
        state.SkipWithError("the demo episode did not prepare");
        return;
    }

    const Result<CatalogIndex> index =
        parseCatalogIndex(readWholeFile(episode.built() / "catalog.json").value());
    if (!index) {
        state.SkipWithError("the built catalogue is unreadable");
        return;
    }
    std::vector<double> changes, floors;
    frames.longestMs = 0;
    size_t next = 0;
    for (auto _ : state) {
        const std::string name = backgrounds[next++ % backgrounds.size()];
        bool ready = false;
        std::shared_ptr<Sprite> picture;
        const auto start = Clock::now();
        resources.getBackGroundForName(name, [&](std::shared_ptr<Sprite> loaded) {
            picture = std::move(loaded);
            ready = true;
        });
        frames.runUntil(ready);
        const auto readyAt = Clock::now();
        if (!picture) {
            state.SkipWithError("a background did not load");
            return;
        }
        // The same bytes read from the cache: what any change costs at least.
        const CatalogAsset* asset = index->find(contentType::picture, contentKey::backgroundKey("n1", name));
        const size_t bytes = asset ? readWholeFile(episode.cache() / asset->file).value().size() : 0;
        benchmark::DoNotOptimize(bytes);
        changes.push_back(millis(readyAt - start));
        floors.push_back(millis(Clock::now() - readyAt));
    }
    std::sort(changes.begin(), changes.end());
    std::sort(floors.begin(), floors.end());
    state.counters["change_median_ms"] = changes[changes.size() / 2];
    state.counters["floor_median_ms"] = floors[floors.size() / 2];
    state.counters["longest_frame_ms"] = frames.longestMs;
    state.counters["longest_frame_to_16ms"] = frames.longestMs / 16.0;
}
BENCHMARK(BM_BackgroundChange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
