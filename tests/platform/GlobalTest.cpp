/*
 * Checks a process-wide slot that either points at an object living elsewhere or owns one handed
 * to it. Attached objects are refused while another is current, whereas installing replaces and
 * frees what the slot owned. The tests share one slot, so it is emptied after each of them.
 */
#include "platform/Global.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace amorelle {
namespace {

// Counts the living objects, so a test sees when the slot frees one.
struct Counted {
    static inline int living = 0;
    Counted() { ++living; }
    ~Counted() { --living; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

constexpr Global<Counted> current{};

class GlobalSlot : public ::testing::Test {
protected:
    // Without this an object left current by one test would make the next test's attach fail.
    void TearDown() override { current.reset(); }
};

TEST_F(GlobalSlot, TheFirstLivingObjectStaysCurrentUntilItLeaves) {
    Counted first;
    Counted second;
    EXPECT_TRUE(current.attach(first));
    EXPECT_FALSE(current.attach(second));
    EXPECT_EQ(current.get(), &first);
    current.detach(second);
    EXPECT_EQ(current.get(), &first) << "another object's leaving takes nothing out";
    current.detach(first);
    EXPECT_EQ(current.get(), nullptr);
    EXPECT_TRUE(current.attach(second));
}

TEST_F(GlobalSlot, AnInstalledObjectIsOwnedAndFreedWhenReplacedOrReset) {
    current.install(std::make_unique<Counted>());
    auto replacement = std::make_unique<Counted>();
    // The raw pointer is kept because the move below empties the unique_ptr, and the identity
    // check still needs the address.
    Counted* second = replacement.get();
    current.install(std::move(replacement));
    EXPECT_EQ(Counted::living, 1);
    EXPECT_EQ(current.get(), second);
    current.install(nullptr);
    EXPECT_EQ(Counted::living, 0);
    EXPECT_EQ(current.get(), nullptr);
    current.install(std::make_unique<Counted>());
    current.reset();
    EXPECT_EQ(Counted::living, 0);
    EXPECT_EQ(current.get(), nullptr);
}

TEST_F(GlobalSlot, RequireNamesWhatIsMissing) {
    EXPECT_THROW(
        {
            try {
                current.require("no counted object");
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "no counted object");
                // Rethrown so that the outer EXPECT_THROW sees it; the inner catch is there to
                // compare the message.
                throw;
            }
        },
        std::logic_error);
    Counted living;
    current.attach(living);
    EXPECT_EQ(&current.require("no counted object"), &living);
}

} // namespace
} // namespace amorelle
