#pragma once

#include <memory>
#include <stdexcept>

namespace amorelle {

// The one process-wide current object of a type, reached through the class's own `instance`
// member (`static constexpr Global<Engine> instance{};`). The handle is empty; the object lives in
// one slot per type. Either the object puts itself there while it lives (a scene's manager, the
// engine: attach and detach), or it is handed over and the slot owns it (an episode's progress:
// install). Tests end each case with reset(), so no case sees the object of the one before.
// Main thread only, like every object it holds.
template <class T> class Global {
public:
    T* get() const noexcept { return slot().current; }
    T* operator->() const noexcept { return get(); }
    operator T*() const noexcept { return get(); }

    // For code that cannot go on without one: throws std::logic_error naming what is missing.
    T& require(const char* missing) const {
        if (!get()) throw std::logic_error(missing);
        return *get();
    }

    // The slot owns the object from now on (none empties it); the object it held before, if it
    // owned one, is freed.
    void install(std::unique_ptr<T> owned) const {
        Slot& s = slot();
        s.current = owned.get();
        std::swap(s.owned, owned);
    }

    // A living object becomes the current one unless another already is; true when it is.
    bool attach(T& self) const noexcept {
        Slot& s = slot();
        if (s.current && s.current != &self) return false;
        s.current = &self;
        return true;
    }
    // Takes the object out when it is the current one; another object's place is left alone.
    void detach(T& self) const noexcept {
        Slot& s = slot();
        if (s.current == &self) s.current = nullptr;
    }

    // Empties the slot, freeing an object it owns.
    void reset() const noexcept {
        Slot& s = slot();
        s.current = nullptr;
        s.owned.reset();
    }

private:
    struct Slot {
        T* current = nullptr;
        std::unique_ptr<T> owned;
    };
    static Slot& slot() noexcept {
        static Slot s;
        return s;
    }
};

} // namespace amorelle
