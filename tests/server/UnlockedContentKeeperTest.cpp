/*
 * Fixes how the lists of unlocked content are read and searched. InitWithJsonString splits one
 * comma-separated string for each kind into a list, unlockContent adds to such a list directly,
 * and isNeedPayFor reports false when the id is found in the list of its kind.
 */
#include "server/UnlockedContentKeeper.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

struct PayCase {
    const char* name;
    const char* id;
    ContentType kind;
    bool mustPay;
};

class ExampleAnswer : public ::testing::TestWithParam<PayCase> {};

TEST_P(ExampleAnswer, TellsWhatIsFree) {
    UnlockedContentKeeper keeper;
    keeper.InitWithJsonString(R"({"d":"12,15","c":"","a":"7","h":"3"})");
    EXPECT_EQ(keeper.isNeedPayFor(GetParam().id, GetParam().kind), GetParam().mustPay)
        << GetParam().id << " of kind " << static_cast<int>(GetParam().kind);
}

// The lists do not mix: "7" is free as an accessory but has to be paid for as a dialog choice, and
// "3" is free as hair but not as an accessory.
INSTANTIATE_TEST_SUITE_P(Items, ExampleAnswer,
                         ::testing::Values(PayCase{"choice12", "12", ContentType::DialogType, false},
                                           PayCase{"choice15", "15", ContentType::DialogType, false},
                                           PayCase{"choice7", "7", ContentType::DialogType, true},
                                           PayCase{"clothes1", "1", ContentType::ClothesType, true},
                                           PayCase{"clothesEmptyId", "", ContentType::ClothesType, false},
                                           PayCase{"accessory7", "7", ContentType::AccessType, false},
                                           PayCase{"hair3", "3", ContentType::HairType, false},
                                           PayCase{"accessory3", "3", ContentType::AccessType, true}),
                         [](const ::testing::TestParamInfo<PayCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(UnlockedContentKeeper, ListsAreSplitAtCommasWithoutTrimming) {
    EXPECT_EQ(UnlockedContentKeeper::listFromString("12, 15"), (std::vector<std::string>{"12", " 15"}));
    EXPECT_EQ(UnlockedContentKeeper::listFromString(""), std::vector<std::string>{""});
    // Three commas give four pieces: the gaps between neighbouring commas and after the last one
    // are kept as empty entries, not dropped.
    EXPECT_EQ(UnlockedContentKeeper::listFromString("a,,b,"), (std::vector<std::string>{"a", "", "b", ""}));

    UnlockedContentKeeper keeper;
    keeper.InitWithJsonString(R"({"d":"12, 15"})");
    // The space after the comma stays part of the id, so " 15" is on the list and "15" is not.
    EXPECT_TRUE(keeper.isNeedPayFor("15", ContentType::DialogType));
    EXPECT_FALSE(keeper.isNeedPayFor(" 15", ContentType::DialogType));
    EXPECT_TRUE(keeper.isNeedPayFor("Anything", ContentType::ClothesType));
}

// A field absent from the JSON is no error: its list stays empty and the others are still filled.
TEST(UnlockedContentKeeper, AMissingFieldGivesAnEmptyList) {
    UnlockedContentKeeper keeper;
    keeper.InitWithJsonString(R"({"d":"1"})");
    EXPECT_TRUE(keeper.clothes.empty());
    EXPECT_EQ(keeper.dials, std::vector<std::string>{"1"});
}

TEST(UnlockedContentKeeper, NoUsableAnswerEmptiesEveryList) {
    testing::LogCapture log;
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("err")}) {
        UnlockedContentKeeper keeper;
        // Filled first, so that the second call has something to empty. A failed answer must not
        // leave earlier items free.
        keeper.InitWithJsonString(R"({"d":"1","c":"2","a":"3","h":"4"})");
        keeper.InitWithJsonString(answer);
        EXPECT_TRUE(keeper.dials.empty() && keeper.clothes.empty() && keeper.access.empty() &&
                    keeper.hairs.empty())
            << answer.value_or("<null>");
    }
}

// Works on a keeper that has never loaded an answer. The id must match in letter case and the kind
// must be the same, so "dress" and hair named "Dress" still cost.
TEST(UnlockedContentKeeper, AnUnlockedItemIsFreeAtOnceAndComparedExactly) {
    UnlockedContentKeeper keeper;
    keeper.unlockContent("Dress", ContentType::ClothesType);
    EXPECT_FALSE(keeper.isNeedPayFor("Dress", ContentType::ClothesType));
    EXPECT_TRUE(keeper.isNeedPayFor("dress", ContentType::ClothesType));
    EXPECT_TRUE(keeper.isNeedPayFor("Dress", ContentType::HairType));
}

} // namespace
} // namespace amorelle
