#pragma once

#include <functional>
#include <utility>

namespace amorelle {

// A slot for one pending completion taking a value: holding a new one replaces the old, and answering
// empties the slot before the call, so a completion never fires twice, even when it holds the next.
template <class T> class OneShot {
public:
    void hold(std::function<void(T)> completion) { completion_ = std::move(completion); }
    // Calls the held completion with the value; false when nothing was waiting.
    bool answer(T value) {
        auto completion = std::exchange(completion_, nullptr);
        if (!completion) return false;
        completion(std::move(value));
        return true;
    }
    // Forgets the held completion without calling it.
    void drop() { completion_ = nullptr; }
    bool waiting() const { return static_cast<bool>(completion_); }

private:
    std::function<void(T)> completion_;
};

} // namespace amorelle
