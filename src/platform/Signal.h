#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace amorelle {

// An event with any number of listeners. Connecting or disconnecting from inside a slot is safe:
// a slot disconnected while the signal is being raised is not called afterwards, and a slot connected
// meanwhile waits for the next raise. A connection may outlive its signal.
template <typename... Args> class Signal {
    struct Entry {
        std::uint64_t id;
        std::function<void(Args...)> slot;
        bool connected;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> slots;
        std::uint64_t lastId = 0;
        int raising = 0;

        void compact() {
            std::erase_if(slots, [](const std::shared_ptr<Entry>& entry) { return !entry->connected; });
        }
    };

public:
    using Slot = std::function<void(Args...)>;

    class Connection {
    public:
        Connection() = default;
        bool connected() const {
            auto entry = entry_.lock();
            return entry && entry->connected && !state_.expired();
        }
        void disconnect() {
            if (auto entry = entry_.lock()) entry->connected = false;
            if (auto state = state_.lock(); state && state->raising == 0) state->compact();
            entry_.reset();
            state_.reset();
        }

    private:
        friend class Signal;
        Connection(std::weak_ptr<State> state, std::weak_ptr<Entry> entry)
            : state_(std::move(state)), entry_(std::move(entry)) {}
        std::weak_ptr<State> state_;
        std::weak_ptr<Entry> entry_;
    };

    // Disconnects when it goes out of scope, so a listener that dies cannot be called.
    class ScopedConnection {
    public:
        ScopedConnection() = default;
        ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
        ~ScopedConnection() { connection_.disconnect(); }
        ScopedConnection(ScopedConnection&& other) noexcept
            : connection_(std::exchange(other.connection_, {})) {}
        ScopedConnection& operator=(ScopedConnection&& other) noexcept {
            if (this != &other) {
                connection_.disconnect();
                connection_ = std::exchange(other.connection_, {});
            }
            return *this;
        }
        ScopedConnection(const ScopedConnection&) = delete;
        ScopedConnection& operator=(const ScopedConnection&) = delete;

    private:
        Connection connection_;
    };

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Connection connect(Slot slot) {
        auto entry = std::make_shared<Entry>(Entry{++state_->lastId, std::move(slot), true});
        state_->slots.push_back(entry);
        return Connection(state_, entry);
    }

    void disconnectAll() {
        for (auto& entry : state_->slots) entry->connected = false;
        if (state_->raising == 0) state_->compact();
    }

    size_t listenerCount() const {
        size_t count = 0;
        for (const auto& entry : state_->slots) count += entry->connected ? 1 : 0;
        return count;
    }

    void emit(Args... args) {
        // Held so that a slot destroying the signal's owner does not free the list under this loop.
        std::shared_ptr<State> state = state_;
        ++state->raising;
        const size_t count = state->slots.size();
        for (size_t i = 0; i < count; ++i) {
            std::shared_ptr<Entry> entry = state->slots[i];
            if (entry->connected) entry->slot(args...);
        }
        if (--state->raising == 0) state->compact();
    }

    void operator()(Args... args) { emit(args...); }

private:
    std::shared_ptr<State> state_;
};

} // namespace amorelle
