#include "app/ContentWatch.h"

#include <optional>
#include <utility>

namespace amorelle {
namespace {

using Stamp = ContentWatch::Stamp;

std::optional<Stamp> stampOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    return Stamp{written, size};
}

} // namespace

ContentWatch::ContentWatch(MainThreadQueue& queue, std::filesystem::path folder,
                           std::function<void()> changed, std::chrono::milliseconds every)
    : queue_(queue), catalog_(folder / "catalog.json"), changed_(std::move(changed)), every_(every) {
    // The catalogue as it stands now is the one already played; one look, before the first frame.
    thread_ = std::thread([this, seen = stampOf(catalog_)] { watch(seen); });
}

ContentWatch::~ContentWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ContentWatch::watch(std::optional<Stamp> seen) {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, every_, [this] { return stopping_; })) {
        const std::optional<Stamp> now = stampOf(catalog_);
        // A catalogue that is not there is a build under way; the next one to appear counts.
        if (!now || now == seen) continue;
        seen = now;
        queue_.post(changed_);
    }
}

} // namespace amorelle
