/*
 * Checks how an action's parameter text is turned into arguments, and which texts are refused. One
 * parameterized test runs over a table of cases: each gives an action type and a text, says
 * whether it can be read, and lists the name, whole numbers and decimals expected. A new rule of
 * the grammar needs only a new row.
 */
#include "story/ActionParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amorelle {
namespace {

// The last three fields default to empty, so a refused row stops after plays, and a row that is
// read states only the arguments it expects. What it leaves out is still compared and must come
// back empty.
struct ReadingCase {
    ActionType type;
    const char* parameter;
    bool plays;
    std::string name = {};
    std::vector<int32_t> whole = {};
    std::vector<float> numbers = {};
};

class Reading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, GivesTheArgumentsOrRefuses) {
    const ReadingCase& c = GetParam();
    const Result<ActionArguments> read = readActionParameter(c.type, c.parameter);
    ASSERT_EQ(read.ok(), c.plays) << "\"" << c.parameter << "\"" << (read ? "" : ": " + read.error());
    // The assertion above has already matched the outcome with the row, so a refusal here is the
    // expected one and there are no arguments to compare.
    if (!read) return;
    EXPECT_EQ(read->name, c.name);
    EXPECT_EQ(read->whole, c.whole);
    EXPECT_EQ(read->numbers, c.numbers);
}

// Rows for one type stand together, readable texts beside near misses. PanoramaTo takes semicolons
// or commas between numbers, yet "0,5;1", which mixes them, is refused. Empty text is fine for
// PanoramaTo and FadeInOut but not for UseItem, and a lone space is no name for MakeSound. ShowAd
// accepts "anything" and hands none of it back. The last row is the first number past the table.
INSTANTIATE_TEST_SUITE_P(
    Grammar, Reading,
    ::testing::Values(
        // A name is read without the spaces around it, so a branch on "night" reads what was set.
        ReadingCase{ActionType::SetParamVal, "night ,1", true, "night", {1}},
        ReadingCase{ActionType::DeltaParamVal, " love , -2 ", true, "love", {-2}},
        ReadingCase{ActionType::SetParamVal, "night", false},
        ReadingCase{ActionType::SetParamVal, ",1", false},
        ReadingCase{ActionType::SetParamVal, "night,1,2", false},
        ReadingCase{ActionType::SetParamVal, "night,1.5", false},
        ReadingCase{ActionType::PanoramaTo, "1; -1; +0.4", true, "", {}, {1, -1, 0.4f}},
        ReadingCase{ActionType::PanoramaTo, "1,-1", true, "", {}, {1, -1}},
        ReadingCase{ActionType::PanoramaTo, "", true},
        ReadingCase{ActionType::PanoramaTo, "1;left;-1", false},
        ReadingCase{ActionType::PanoramaTo, "1;;-1", false},
        ReadingCase{ActionType::PanoramaTo, "+-1", false},
        ReadingCase{ActionType::PanoramaTo, "0,5;1", false},
        ReadingCase{ActionType::PanoramaTo, "nan", false},
        ReadingCase{ActionType::ChangeBG, "park, 0.5", true, "park", {}, {0.5f}},
        ReadingCase{ActionType::ChangeBG, "park.png", true, "park.png"},
        ReadingCase{ActionType::ChangeBG, "park,0,5", false},
        ReadingCase{ActionType::ChangeBG, " ,0.5", false},
        ReadingCase{ActionType::ChangeClothes_scene, "1, 2,3", true, "", {1, 2, 3}},
        ReadingCase{ActionType::ChangeClothes_scene, "", true},
        ReadingCase{ActionType::ChangeClothes_scene, "1,,3", false},
        ReadingCase{ActionType::StartClothes, "2", true, "", {2}},
        ReadingCase{ActionType::StartClothes, "two", false}, ReadingCase{ActionType::FadeInOut, "", true},
        ReadingCase{ActionType::FadeInOut, "0.5", true, "", {}, {0.5f}},
        ReadingCase{ActionType::FadeInOut, "-1", false},
        ReadingCase{ActionType::MakeSound, " door ", true, "door"},
        ReadingCase{ActionType::MakeSound, " ", false}, ReadingCase{ActionType::UseItem, "", false},
        ReadingCase{ActionType::ChangeBGMusic, "", true}, ReadingCase{ActionType::ShowAd, "anything", true},
        ReadingCase{static_cast<ActionType>(actionTypeTable.size()), "", false}));

} // namespace
} // namespace amorelle
