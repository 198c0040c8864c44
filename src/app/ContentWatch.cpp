#include "app/ContentWatch.h"

#include "platform/Engine.h"
#include "platform/Lifetime.h"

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

ContentWatch::ContentWatch(const std::filesystem::path& folder, std::function<void()> changed,
                           double everySeconds)
    : catalog_(folder / "catalog.json"), changed_(std::move(changed)), every_(everySeconds),
      nextLook_(everySeconds) {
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

void ContentWatch::update(float) {
    const double now = engine().time();
    if (looking_ || now < nextLook_) return;
    nextLook_ = now + every_;
    looking_ = true;
    Look look{&engine().mainThread(), engine().mainThread().beginWork(),
              guarded(lifetime(), [this](bool changed) {
                  looking_ = false;
                  if (changed && changed_) changed_();
              })};
    {
        std::lock_guard lock(mutex_);
        look_ = std::move(look);
    }
    wake_.notify_all();
}

void ContentWatch::watch(std::optional<Stamp> seen) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || look_.has_value(); });
        if (stopping_) return;
        Look look = std::move(*look_);
        look_.reset();
        lock.unlock();
        const std::optional<Stamp> now = stampOf(catalog_);
        // A catalogue that is not there is a build under way; the next one to appear counts.
        const bool changed = now && now != seen;
        if (changed) seen = now;
        // The answer is posted before the ticket goes, so a waiting frame finds it.
        look.queue->post([answer = std::move(look.answer), changed] { answer(changed); });
        look.ticket.release();
        lock.lock();
    }
}

} // namespace amorelle
