// One resume-point update (a changed value) made durable (the update, then waiting for the record
// writer), against a bare write, fsync, rename and fsync of the folder of the same bytes with plain
// system calls, timed side by side in the same loop so both see the same disc. update_us is the main
// thread's share alone. The goal is a ratio of at most 1.5.
#include "persistence/EpisodeData.h"
#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace amorelle {
namespace {

void bareWriteFsyncRename(const std::filesystem::path& folder, const std::string& target,
                          const std::string& temporary, const std::string& bytes) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
        std::abort();
    // The rename is durable only once the folder is.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0) std::abort();
}

void PersistenceUpdateVersusBareWrite(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "amorelle-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path folder = pattern;
    DataDirectory::setPath(folder);

    EpisodeData progress("n1");
    progress.clearFastData();
    IntSaveData sameBytes;
    sameBytes.setData(1);
    const std::string bytes = nrbf::encode(sameBytes.toNrbf());
    const std::string bareTarget = (folder / "bare.dat").string();
    const std::string bareTemporary = (folder / "bare.dat.tmp").string();

    using Clock = std::chrono::steady_clock;
    Clock::duration update{}, durable{}, bare{};
    int32_t node = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        progress.updateLastNodeIndex(++node);
        const auto queued = Clock::now();
        DurableWriter::shared().flush();
        const auto middle = Clock::now();
        bareWriteFsyncRename(folder, bareTarget, bareTemporary, bytes);
        const auto end = Clock::now();
        update += queued - start;
        durable += middle - start;
        bare += end - middle;
    }
    const double iterations = static_cast<double>(state.iterations());
    const auto micros = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() / iterations;
    };
    state.counters["update_us"] = micros(update);
    state.counters["durable_us"] = micros(durable);
    state.counters["bare_us"] = micros(bare);
    state.counters["ratio"] = micros(durable) / micros(bare);
    std::filesystem::remove_all(folder);
}
BENCHMARK(PersistenceUpdateVersusBareWrite)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace amorelle
