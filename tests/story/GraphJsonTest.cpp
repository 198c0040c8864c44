/*
 * Checks that episode JSON becomes a DialogueGraph with its fields and order intact, and that bad
 * input gives an error naming the source and the place of the problem. A fixture file feeds the
 * field checks and a playthrough, while short inline documents go through parseGraphJson with a
 * made-up file name. The last tests mark the border between what loading refuses and what it lets
 * through for a later content check.
 */
#include "story/GraphJson.h"

#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amorelle {
namespace {

// The macro supplies the fixtures folder and is wrapped in std::string so that the relative path
// can be appended to it.
const std::string fixture = std::string(AMORELLE_FIXTURES_DIR) + "/story/small_episode.json";

TEST(GraphJson, DeliversEveryFieldInAuthoredOrder) {
    Result<DialogueGraph> loaded = loadGraphJson(fixture);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // A reference into the result, so loaded has to outlive each use of graph.
    const DialogueGraph& graph = *loaded;
    EXPECT_EQ(graph.startIndex, 1);

    // The sizes are asserted, not just expected, because the indexing below would run past the end
    // of a shorter list.
    ASSERT_EQ(graph.dialogNodes.size(), 3u);
    EXPECT_EQ(graph.dialogNodes[0].personId, -1);
    ASSERT_EQ(graph.dialogNodes[0].replicas.size(), 2u);
    EXPECT_EQ(graph.dialogNodes[0].replicas[0].replicaTex, "ep1_intro_1");
    EXPECT_EQ(graph.dialogNodes[0].replicas[0].emotion, DialogueEmotion::Default);
    EXPECT_EQ(graph.dialogNodes[0].replicas[1].emotion, DialogueEmotion::Happy);
    EXPECT_EQ(graph.dialogNodes[1].replicas[0].emotion, DialogueEmotion::Angry);
    EXPECT_EQ(graph.dialogNodes[2].outNodesids, std::vector<int32_t>{-1});

    ASSERT_EQ(graph.caseNodes.size(), 1u);
    const DialogueCaseInfo& choice = graph.caseNodes[0];
    EXPECT_EQ(choice.key, "ep1_first_choice");
    EXPECT_EQ(choice.textInfo, "ep1_question");
    EXPECT_TRUE(choice.payVariants);
    // The outs run parallel to the two variants: the playthrough below answers with variant 1 and
    // arrives at node 4, the second entry here.
    EXPECT_EQ(choice.outNodesids, (std::vector<int32_t>{3, 4}));
    ASSERT_EQ(choice.caseVariants.size(), 2u);
    EXPECT_EQ(choice.caseVariants[0].text, "ep1_answer_free");
    EXPECT_TRUE(choice.caseVariants[0].isReaction);
    EXPECT_EQ(choice.caseVariants[0].reactParName, "trust");
    EXPECT_EQ(choice.caseVariants[0].reactParDelta, -2);
    EXPECT_FALSE(choice.caseVariants[0].isPaid);
    EXPECT_TRUE(choice.caseVariants[1].isPaid);
    EXPECT_EQ(choice.caseVariants[1].price, 25);
    EXPECT_TRUE(choice.caseVariants[1].isCondition);
    EXPECT_EQ(choice.caseVariants[1].condition.key, 3);
    EXPECT_EQ(choice.caseVariants[1].condition.cond, ConditionEnum::larger);

    ASSERT_EQ(graph.conditionNodes.size(), 1u);
    EXPECT_TRUE(graph.conditionNodes[0].isKeyable);
    ASSERT_EQ(graph.conditionNodes[0].outNodesKeys.size(), 2u);
    EXPECT_EQ(graph.conditionNodes[0].outNodesKeys[0].cond, ConditionEnum::less);
    EXPECT_EQ(graph.conditionNodes[0].outNodesKeys[1].cond, ConditionEnum::equal);

    ASSERT_EQ(graph.actionNodes.size(), 3u);
    EXPECT_EQ(graph.actionNodes[0].actionType, ActionType::SetParamVal);
    EXPECT_EQ(graph.actionNodes[1].actionType, ActionType::DeltaParamVal);
    EXPECT_EQ(graph.actionNodes[2].actionType, ActionType::ChangeBG);
    EXPECT_EQ(graph.actionNodes[2].StringParametr, "park,0.5");
}

TEST(GraphJson, LoadedGraphPlaysThrough) {
    Result<DialogueGraph> loaded = loadGraphJson(fixture);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    DialogueGraph& graph = *loaded;
    // Passing -1 starts at the graph's own startIndex, which is 1 in the fixture, so the first
    // visited node is 1.
    graph.restartGraph(-1);
    std::vector<int32_t> visited{graph.getCurrentNode()->nodeId};
    // The paid answer, then a trust value of 0 meets the equality branch.
    for (int32_t variant : {0, 1, 0, 0, 0, 0}) {
        // The number picks among the outs of a choice: at node 2, whose outs are 3 and 4, variant
        // 1 leads to 4. Five steps reach node 8, and the sixth call must return null, or the
        // visited list would be one entry too long.
        const BaseNodeInfo* next = graph.getNextNode(variant);
        if (!next) break;
        visited.push_back(next->nodeId);
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 4, 5, 6, 8}));
}

// One refused document. The name becomes part of the test's name, so it must be unique and hold
// only characters GoogleTest accepts there; expected is a fragment of the error, not its full
// text.
struct BadGraph {
    const char* name;
    const char* json;
    const char* expected;
};

class RejectsWithItsPlace : public ::testing::TestWithParam<BadGraph> {};

// Both checks look for substrings, so the wording around the file name and the fragment may change
// without breaking the cases. The path inside a fragment, such as
// dialogNodes[0].replicas[0].emotion, is part of what is checked.
TEST_P(RejectsWithItsPlace, NamesTheFileAndTheFirstProblem) {
    Result<DialogueGraph> loaded = parseGraphJson(GetParam().json, "n1_ep1.json");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("n1_ep1.json"), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find(GetParam().expected), std::string::npos) << loaded.error();
}

// Each document carries a single fault, so which problem counts as the first is never in question.
// OutOfRange uses 4294967296, which is 2 to the power of 32: cut down to 32 bits it would become
// 0, a valid node id, so the range has to be checked before the number is narrowed. The lambda at
// the end turns the case name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsWithItsPlace,
    ::testing::Values(
        BadGraph{"NotJson", "{\"startIndex\": 0,", "is not JSON"},
        BadGraph{"NotAnObject", "[1, 2]", "the document: expected an object, found an array"},
        BadGraph{"NoStart", "{\"dialogNodes\": []}", "missing field \"startIndex\""},
        BadGraph{"UnknownField", "{\"startIndex\": 0, \"startindex\": 1}", "unknown field \"startindex\""},
        BadGraph{"WrongType", "{\"startIndex\": \"0\"}", "startIndex: expected an integer, found a string"},
        BadGraph{"Fractional", "{\"startIndex\": 0.5}", "expected an integer, found a fractional number"},
        BadGraph{"OutOfRange",
                 "{\"startIndex\": 0, \"actionNodes\": [{\"nodeId\": 4294967296, \"outNodesids\": []"
                 ", \"actionType\": 0}]}",
                 "actionNodes[0].nodeId: number out of the 32-bit range"},
        BadGraph{"MissingOuts",
                 "{\"startIndex\": 0, \"dialogNodes\": [{\"nodeId\": 0, \"personId\": 1, "
                 "\"replicas\": []}]}",
                 "dialogNodes[0]: missing field \"outNodesids\""},
        BadGraph{"UnknownEmotion",
                 "{\"startIndex\": 0, \"dialogNodes\": [{\"nodeId\": 0, \"outNodesids\": [], "
                 "\"personId\": 1, \"replicas\": [{\"replicaTex\": \"a\", \"emotion\": \"Joy\"}]}]}",
                 "dialogNodes[0].replicas[0].emotion: unknown name \"Joy\""},
        BadGraph{"DeepField",
                 "{\"startIndex\": 0, \"caseNodes\": [{\"nodeId\": 0, \"outNodesids\": [], \"key\": "
                 "\"k\", \"caseVariants\": [{\"text\": \"t\", \"price\": true}]}]}",
                 "caseNodes[0].caseVariants[0].price: expected an integer, found a boolean"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that can't be opened comes back as an error result like a parsing fault does, and its
// message must still name the file.
TEST(GraphJson, MissingFileIsAnError) {
    testing::TempDataDir dir;
    Result<DialogueGraph> loaded = loadGraphJson(dir.path() / "absent.json");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("absent.json"), std::string::npos);
}

// Playback skips an action it does not know and shows the default face for an unknown emotion, so
// neither keeps the episode from loading; the numbers stay for the content check to name.
TEST(GraphJson, UnknownActionAndEmotionNumbersLoadAsTheyStand) {
    // Only numbers are let through this way: the emotion 9 loads here, while the unknown name
    // \"Joy\" is refused in the cases above.
    Result<DialogueGraph> loaded = parseGraphJson(
        "{\"startIndex\": 0, \"dialogNodes\": [{\"nodeId\": 0, \"outNodesids\": [1], \"personId\": 1, "
        "\"replicas\": [{\"replicaTex\": \"a\", \"emotion\": 9}]}], \"actionNodes\": [{\"nodeId\": 1, "
        "\"outNodesids\": [], \"actionType\": 99}]}",
        "n1_ep1.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // The casts compare the stored numbers themselves, since a value replaced by a default while
    // loading would lose what the content check has to name.
    EXPECT_EQ(static_cast<int32_t>(loaded->dialogNodes[0].replicas[0].emotion), 9);
    EXPECT_EQ(static_cast<int32_t>(loaded->actionNodes[0].actionType), 99);
}

// Repeated ids and outs naming no node are for the content check to report; the graph still loads.
TEST(GraphJson, ShapeFaultsLoad) {
    // Both nodes have id 0, and the first leads to 3, which no node has. The two actions also show
    // that actionType may be written as a number or as a name. The count of 2 proves that the
    // second node neither replaces the first nor is dropped.
    Result<DialogueGraph> loaded = parseGraphJson(
        "{\"startIndex\": 0, \"actionNodes\": [{\"nodeId\": 0, \"outNodesids\": [3], \"actionType\": 0}, "
        "{\"nodeId\": 0, \"outNodesids\": [], \"actionType\": \"ShowAd\"}]}",
        "faults.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->actionNodes.size(), 2u);
}

} // namespace
} // namespace amorelle
