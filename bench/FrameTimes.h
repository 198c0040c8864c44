#pragma once

// Every frame's main-thread CPU time and wall time, for the benchmarks' medians and 99th percentiles
// that a mean would hide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace amorelle::bench {

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

inline double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every frame's times, for the median and the 99th percentile the mean would hide.
class FrameTimes {
public:
    template <typename Frame> void time(Frame&& frame) {
        const double cpu = threadCpuMs(), wall = wallMs();
        frame();
        cpu_.push_back(threadCpuMs() - cpu);
        wall_.push_back(wallMs() - wall);
    }
    // Counters named cpu_median_ms and so on, after the prefix.
    void report(benchmark::State& state, const std::string& prefix = "") {
        state.counters[prefix + "cpu_median_ms"] = quantile(cpu_, 0.5);
        state.counters[prefix + "cpu_p99_ms"] = quantile(cpu_, 0.99);
        state.counters[prefix + "wall_median_ms"] = quantile(wall_, 0.5);
        state.counters[prefix + "wall_p99_ms"] = quantile(wall_, 0.99);
        state.counters[prefix + "cpu_max_ms"] =
            cpu_.empty() ? 0 : *std::max_element(cpu_.begin(), cpu_.end());
    }
    size_t frames() const { return cpu_.size(); }

private:
    static double quantile(std::vector<double> values, double q) {
        if (values.empty()) return 0;
        const auto at = static_cast<size_t>(q * static_cast<double>(values.size() - 1));
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
        return values[at];
    }
    std::vector<double> cpu_, wall_;
};

} // namespace amorelle::bench
