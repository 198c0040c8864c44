// A tap in the story that shows the next line: the controller's checks, the line look-up, the bubble
// put on its way, the presenters and the background told, and the line index handed to the record
// writer. Only the tap itself is timed as the main thread's time; the frames that carry the bubble in
// are not. After each tap the benchmark waits for the writer and counts how long the tap's write took
// to become durable, from the tap's start.
// Goals: main thread median at most 100 us and p99 at most 500 us; durable within 5 ms. The floor,
// timed in the same loop, is one bare durable write of the same size with plain system calls (write,
// fsync, rename, fsync of the folder), which is what the writer thread must do at least.
#include "StoryBench.h"

#include "platform/DurableWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <vector>

namespace amorelle {
namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void bareDurableWrite(const std::filesystem::path& folder, const std::string& bytes) {
    const std::string target = (folder / "bare.dat").string();
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
        std::abort();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0) std::abort();
}

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1,
                            static_cast<size_t>(fraction * static_cast<double>(samples.size())))];
}

void BM_TapShowsNextLine(benchmark::State& state) {
    constexpr int lines = 100'000;
    bench::StoryBench story(lines);
    const std::filesystem::path data = DataDirectory::path();
    IntSaveData sameSize;
    sameSize.setData(1);
    const std::string bytes = nrbf::encode(sameSize.toNrbf());
    std::vector<double> mainThread, durable, floor;
    for (auto _ : state) {
        if (story.controller->currentIndexInfo >= lines) {
            state.SkipWithError("ran out of lines");
            break;
        }
        const auto start = Clock::now();
        story.controller->screen_taped();
        const auto tapped = Clock::now();
        DurableWriter::shared().flush();
        const auto landed = Clock::now();
        bareDurableWrite(data, bytes);
        const auto bare = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(tapped - start).count());
        mainThread.push_back(micros(tapped - start));
        durable.push_back(micros(landed - start));
        floor.push_back(micros(bare - landed));
        story.settle();
    }
    state.counters["main_median_us"] = percentile(mainThread, 0.5);
    state.counters["main_p99_us"] = percentile(mainThread, 0.99);
    state.counters["durable_median_us"] = percentile(durable, 0.5);
    state.counters["durable_p99_us"] = percentile(durable, 0.99);
    state.counters["floor_median_us"] = percentile(floor, 0.5);
    state.counters["durable_to_floor"] = percentile(durable, 0.5) / percentile(floor, 0.5);
}
BENCHMARK(BM_TapShowsNextLine)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace amorelle
