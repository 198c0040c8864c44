#pragma once

// The demo novel built by the content tool into a folder of the benchmark's own, as ./scripts/play
// builds it, for the benchmarks that load its content.
#include "ContentBuild.h"
#include "ContentCheck.h"

#include "platform/Engine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace amorelle::bench {

class DemoEpisode {
public:
    DemoEpisode()
        : root_(std::filesystem::temp_directory_path() /
                ("amorelle-bench-demo-" + std::to_string(::getpid()))) {
        const tool::ContentCheck check = tool::checkContent(sources());
        if (!check.findings.empty())
            throw std::runtime_error("the demo novel does not pass the content check");
        if (Result<tool::BuildSummary> built = tool::buildContent(check, root_ / "built"); !built)
            throw std::runtime_error(built.error());
    }
    ~DemoEpisode() { std::filesystem::remove_all(root_); }
    DemoEpisode(const DemoEpisode&) = delete;
    DemoEpisode& operator=(const DemoEpisode&) = delete;

    static std::filesystem::path sources() { return std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels"; }
    std::filesystem::path built() const { return root_ / "built"; }
    std::filesystem::path cache() const { return root_ / "cache"; }

private:
    std::filesystem::path root_;
};

// Frames run one after another as the window runs them, each timed, until a flag is up or 20 s have
// passed; the longest frame is the stall a player would see.
class TimedFrames {
public:
    explicit TimedFrames(Engine& engine) : engine_(engine) {}

    void runUntil(const bool& flag) {
        runUntil([&flag] { return flag; });
    }
    template <typename Condition> void runUntil(const Condition& done) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!done() && Clock::now() < deadline) {
            const auto start = Clock::now();
            engine_.runFrame();
            longestMs =
                std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }

    double longestMs = 0;

private:
    Engine& engine_;
};

} // namespace amorelle::bench
