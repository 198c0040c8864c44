// Encoding and decoding the progress record of a novel with 1,000 parameters; the goal is at most
// 50 microseconds each.
#include "persistence/EpisodeData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace amorelle {
namespace {

// Both directions start from the same in-memory record, built outside the timed loops. Encoding
// times toNrbf together with writing the bytes; decoding times parsing them together with
// fromNrbf.
EpisodeData thousandParameters() {
    EpisodeData progress("n1");
    // Forty keys share an episode prefix: i = 0 gives ep1_param_0 = -300, i = 999 gives
    // ep25_param_999 = 6693, so negative and positive values both occur.
    for (int32_t i = 0; i < 1000; ++i)
        progress.setValueForKey("ep" + std::to_string(i / 40 + 1) + "_param_" + std::to_string(i),
                                i * 7 - 300);
    return progress;
}

void PersistenceEncodeEpisodeData(benchmark::State& state) {
    const EpisodeData progress = thousandParameters();
    for (auto _ : state) {
        std::string bytes = nrbf::encode(progress.toNrbf());
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(PersistenceEncodeEpisodeData)->Unit(benchmark::kMicrosecond);

void PersistenceDecodeEpisodeData(benchmark::State& state) {
    const std::string bytes = nrbf::encode(thousandParameters().toNrbf());
    for (auto _ : state) {
        Result<nrbf::Document> document = nrbf::decode(bytes);
        // A failed decode ends the run, as its early exit would otherwise be timed as a fast
        // result.
        if (!document) std::abort();
        Result<EpisodeData> progress = EpisodeData::fromNrbf(*document);
        if (!progress) std::abort();
        benchmark::DoNotOptimize(progress);
    }
}
BENCHMARK(PersistenceDecodeEpisodeData)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace amorelle
