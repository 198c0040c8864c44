/*
 * Checks which option indexes of a choice count as paid, including negative ones and ones past the
 * end.
 */
#include "story/DialogueCaseInfo.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

struct PaidCase {
    int32_t index;
    bool paid;
};

class PayedVariant : public ::testing::TestWithParam<PaidCase> {};

TEST_P(PayedVariant, OnlyAnExistingPaidOption) {
    DialogueCaseInfo choice("pick", 1);
    // Option 0 stays unpaid, so the three options cover both answers; indexes 3, 5 and -1 must
    // give false without touching the list.
    choice.caseVariants.resize(3);
    choice.caseVariants[1].isPaid = true;
    choice.caseVariants[2].isPaid = true;
    EXPECT_EQ(choice.isPayedVariant(GetParam().index), GetParam().paid);
}

INSTANTIATE_TEST_SUITE_P(Indexes, PayedVariant,
                         ::testing::Values(PaidCase{0, false}, PaidCase{1, true}, PaidCase{2, true},
                                           PaidCase{3, false}, PaidCase{5, false}, PaidCase{-1, false}));

} // namespace
} // namespace amorelle
