/*
 * Pins down what a raise does when the list of slots changes underneath it. Slots are lambdas that
 * write to locals captured by reference, so after each raise the test can read who was called and
 * how often. Some slots disconnect, connect or free the signal from inside the raise, and the
 * counts tell whether the change already holds for that raise or only for the next.
 */
#include "platform/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace amorelle {
namespace {

TEST(Signal, EverySlotHearsTheValueInConnectionOrder) {
    Signal<int> coinsUpdated;
    std::vector<int> heard;
    coinsUpdated.connect([&](int v) { heard.push_back(v); });
    coinsUpdated.connect([&](int v) { heard.push_back(v * 10); });
    coinsUpdated.emit(3);
    EXPECT_EQ(heard, (std::vector<int>{3, 30}));
}

TEST(Signal, SlotDisconnectingItselfWhileRaisedIsSafeAndOthersStillHear) {
    Signal<> changed;
    int first = 0, second = 0;
    Signal<>::Connection self;
    // The slot captures self by reference, so it finds the connection assigned here once connect
    // has returned, before the first raise.
    self = changed.connect([&] {
        ++first;
        self.disconnect();
    });
    changed.connect([&] { ++second; });
    changed.emit();
    changed.emit();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(changed.listenerCount(), 1u);
}

TEST(Signal, SlotDisconnectedByAnEarlierSlotInTheSameRaiseIsNotCalled) {
    Signal<> changed;
    int later = 0;
    Signal<>::Connection laterConnection;
    changed.connect([&] { laterConnection.disconnect(); });
    // The first slot was connected while this handle was still empty; it reads the handle only
    // when raised, and by then it names the second slot.
    laterConnection = changed.connect([&] { ++later; });
    changed.emit();
    EXPECT_EQ(later, 0);
}

TEST(Signal, SlotConnectedWhileRaisedWaitsForTheNextRaise) {
    Signal<> changed;
    int added = 0;
    bool connectedOnce = false;
    changed.connect([&] {
        // The flag limits the test to one added slot; without it the second raise would connect
        // another.
        if (!connectedOnce) {
            connectedOnce = true;
            changed.connect([&] { ++added; });
        }
    });
    changed.emit();
    EXPECT_EQ(added, 0);
    changed.emit();
    EXPECT_EQ(added, 1);
}

TEST(Signal, ScopedConnectionEndsWithItsListenerAndMayOutliveTheSignal) {
    auto signal = std::make_unique<Signal<int>>();
    int heard = 0;
    {
        Signal<int>::ScopedConnection scoped = signal->connect([&](int) { ++heard; });
        signal->emit(1);
    }
    signal->emit(2);
    EXPECT_EQ(heard, 1);

    Signal<int>::ScopedConnection outliving = signal->connect([&](int) { ++heard; });
    signal.reset(); // the connection's end must not touch the freed signal
}

TEST(Signal, SlotMayFreeTheSignalsOwnerWhileItIsRaised) {
    struct Owner {
        Signal<> closed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // The signal is destroyed while its own emit is still on the stack, so emit must not reach
    // back into the signal after calling this slot.
    owner->closed.connect([&] { owner.reset(); });
    owner->closed.connect([&] { ++after; });
    owner->closed.emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 1) << "the raise in progress finishes over the list it started with";
}

} // namespace
} // namespace amorelle
