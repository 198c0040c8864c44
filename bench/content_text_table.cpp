// Parsing a 10,000-line episode text table: the goal is at most 5 ms.
#include "content/EpisodeLocal.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The text is built once, ahead of the timed loop, so an iteration covers only constructing an
// EpisodeLocal from it and destroying that table again; each row is a key, a Russian and an
// English text, split by tabs.
std::string tableOfLines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "line_" + std::to_string(i) + "\tЭто реплика номер " + std::to_string(i) +
                ", достаточно длинная для настоящей сцены.\tThis is line number " + std::to_string(i) +
                ", about as long as a real one.\n";
    return text;
}

void BM_ParseTextTable10000Lines(benchmark::State& state) {
    amorelle::Log::setEchoToStderr(false);
    const std::string text = tableOfLines(10000);
    for (auto _ : state) {
        amorelle::EpisodeLocal table(text);
        benchmark::DoNotOptimize(table);
    }
    // Counts UTF-8 bytes, so a Cyrillic letter weighs two.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseTextTable10000Lines)->Unit(benchmark::kMillisecond);

} // namespace
