/*
 * Checks how a dialogue graph moves its cursor from node to node and when it ends the episode. A
 * test fills the node lists, puts the cursor on a node, usually with restartGraph, and asks
 * getNextNode for the following one; the key passed in picks an out of a choice or is compared by
 * a branch. The result is judged by the returned node, by the cursor left behind and, for faulty
 * graphs, by the log. Since getNextNode moves the cursor, a second walk from the same node needs
 * another restart.
 */
#include "story/DialogueGraph.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace amorelle {
namespace {

// Three plain line nodes 10, 11 and 12 as the targets of every out under test.
DialogueGraph graphWithTargets() {
    DialogueGraph graph;
    for (int32_t id : {10, 11, 12}) {
        graph.dialogNodes.emplace_back(1, id);
        // An out of -1 ends the story, so the targets are complete nodes that lead nowhere
        // further.
        graph.dialogNodes.back().outNodesids = {-1};
    }
    return graph;
}

// The two branch kinds use the same node type and differ in isKeyable: a plain branch takes the
// value as an out index, a keyed one tests it against its conditions.
enum class Kind { Line, Choice, Action, PlainBranch, KeyedBranch };

struct OutCase {
    const char* name;
    Kind kind;
    std::vector<int32_t> outs;
    std::vector<Condition> conditions;
    int32_t key;
    std::optional<int32_t> expectedNode; // none: the episode ends
    // Checked apart from the node because endings differ: with no outs the cursor stays, while an
    // out of -1 or a dangling one leaves it at -1.
    int32_t expectedCursor;
};

Condition when(ConditionEnum cond, int32_t key) {
    Condition condition(key);
    condition.cond = cond;
    return condition;
}

class OutRules : public ::testing::TestWithParam<OutCase> {};

TEST_P(OutRules, ChooseTheNextNode) {
    const OutCase& c = GetParam();
    DialogueGraph graph = graphWithTargets();
    // Must differ from the target ids 10 to 12, since a repeated id would resolve to the first
    // node that has it.
    constexpr int32_t start = 1;
    switch (c.kind) {
    case Kind::Line:
        graph.dialogNodes.emplace_back(1, start);
        graph.dialogNodes.back().outNodesids = c.outs;
        break;
    case Kind::Choice:
        graph.caseNodes.emplace_back("pick", start);
        graph.caseNodes.back().outNodesids = c.outs;
        break;
    case Kind::Action:
        graph.actionNodes.emplace_back(start);
        graph.actionNodes.back().outNodesids = c.outs;
        break;
    case Kind::PlainBranch:
    case Kind::KeyedBranch:
        graph.conditionNodes.emplace_back("param", start);
        graph.conditionNodes.back().outNodesids = c.outs;
        graph.conditionNodes.back().outNodesKeys = c.conditions;
        graph.conditionNodes.back().isKeyable = c.kind == Kind::KeyedBranch;
        break;
    }
    testing::LogCapture log;
    // Puts the cursor on the node under test after it has been added; an id that is not in the
    // graph would send the cursor elsewhere.
    graph.restartGraph(start);
    const BaseNodeInfo* next = graph.getNextNode(c.key);
    if (c.expectedNode) {
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->nodeId, *c.expectedNode);
    } else {
        EXPECT_EQ(next, nullptr);
    }
    EXPECT_EQ(graph.currentNodeIndex, c.expectedCursor);
}

// The value passed in is the left side of each comparison. For 5, both "larger than 2" and "less
// than 10" hold, and the later one wins, giving out 2; for 12 just "larger than 2" holds, giving
// out 1.
const std::vector<Condition> zeroTwoTen{when(ConditionEnum::equal, 0), when(ConditionEnum::larger, 2),
                                        when(ConditionEnum::less, 10)};

// Indexes outside the outs are clamped: -3 takes out 0 and 7 takes the last one. A keyed branch
// where nothing holds takes out 0. In the unknown comparison case the key 3 equals the value 3, so
// treating it as "equal" would wrongly lead to node 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutRules,
    ::testing::Values(
        OutCase{"LineTakesOutZero", Kind::Line, {10}, {}, 0, 10, 10},
        OutCase{"ChoicePicksItsOption", Kind::Choice, {10, 11, 12}, {}, 1, 11, 11},
        OutCase{"OptionPastTheEndTakesTheLastOut", Kind::Choice, {10, 11, 12}, {}, 5, 12, 12},
        OutCase{"NegativeKeyTakesOutZero", Kind::PlainBranch, {10, 11, 12}, {}, -3, 10, 10},
        OutCase{"PlainBranchValuePastTheEnd", Kind::PlainBranch, {10, 11, 12}, {}, 7, 12, 12},
        OutCase{
            "KeyedBothLaterConditionsHoldLastWins", Kind::KeyedBranch, {10, 11, 12}, zeroTwoTen, 5, 12, 12},
        OutCase{"KeyedFirstAndThirdHoldLastWins", Kind::KeyedBranch, {10, 11, 12}, zeroTwoTen, 0, 12, 12},
        OutCase{"KeyedOnlyLargerHolds", Kind::KeyedBranch, {10, 11, 12}, zeroTwoTen, 12, 11, 11},
        OutCase{"KeyedNoConditionHoldsTakesOutZero",
                Kind::KeyedBranch,
                {10, 11},
                {when(ConditionEnum::equal, 1), when(ConditionEnum::equal, 2)},
                3,
                10,
                10},
        OutCase{"KeyedUnknownComparisonNeverHolds",
                Kind::KeyedBranch,
                {10, 11},
                {when(ConditionEnum::equal, 1), when(static_cast<ConditionEnum>(7), 3)},
                3,
                10,
                10},
        OutCase{"KeyedConditionWithoutOutTakesTheLastOut",
                Kind::KeyedBranch,
                {10, 11},
                {when(ConditionEnum::equal, 0), when(ConditionEnum::equal, 1), when(ConditionEnum::equal, 2)},
                2,
                11,
                11},
        OutCase{"NoOutsEndsAndTheCursorStays", Kind::Action, {}, {}, 0, std::nullopt, 1},
        OutCase{"OutMinusOneEndsWithTheCursorOnIt", Kind::Line, {-1}, {}, 0, std::nullopt, -1},
        OutCase{"OutNamingNoNodeEndsTheEpisode", Kind::Choice, {10, 99}, {}, 1, std::nullopt, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A dangling out returns null just like a real ending, so the log line and brokenOut are what tell
// the two apart.
TEST(DialogueGraph, OutNamingNoNodeIsLogged) {
    DialogueGraph graph = graphWithTargets();
    graph.dialogNodes[0].outNodesids = {99};
    testing::LogCapture log;
    graph.restartGraph(10);
    EXPECT_EQ(graph.getNextNode(), nullptr);
    EXPECT_TRUE(log.contains(
        "dialogue graph: line node 10 leads to node 99, which does not exist; the story stops here"));
    EXPECT_TRUE(graph.brokenOut()) << "a dangling out is not an ending";
}

// Separates a negative index, which means the start node, from no index at all, which means node
// 0.
struct RestartCase {
    const char* name;
    std::optional<int32_t> index; // none: restartGraph() without an index
    int32_t expectedCursor;
    bool warns;
};

class Restart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(Restart, PutsTheCursor) {
    DialogueGraph graph = graphWithTargets();
    // Node 0 exists here and the start index is 11, so going to zero and going to the start give
    // different cursors.
    graph.dialogNodes.emplace_back(1, 0);
    graph.startIndex = 11;
    testing::LogCapture log;
    if (GetParam().index)
        graph.restartGraph(*GetParam().index);
    else
        graph.restartGraph();
    EXPECT_EQ(graph.currentNodeIndex, GetParam().expectedCursor);
    // Exactly one line for a resume node that no longer exists, such as 57, and silence for the
    // ordinary restarts.
    EXPECT_EQ(log.lines().size(), GetParam().warns ? 1u : 0u);
    ASSERT_NE(graph.getCurrentNode(), nullptr);
    EXPECT_EQ(graph.getCurrentNode()->nodeId, GetParam().expectedCursor);
}

INSTANTIATE_TEST_SUITE_P(Cases, Restart,
                         ::testing::Values(RestartCase{"NegativeGoesToStart", -1, 11, false},
                                           RestartCase{"ZeroGoesToNodeZeroNotStart", 0, 0, false},
                                           RestartCase{"NoIndexGoesToNodeZero", std::nullopt, 0, false},
                                           RestartCase{"SavedNodeResumes", 12, 12, false},
                                           RestartCase{"VanishedResumeNodeStartsOver", 57, 11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogueGraph, NextWithoutVariantIsVariantZero) {
    DialogueGraph graph = graphWithTargets();
    graph.caseNodes.emplace_back("pick", 1);
    graph.caseNodes.back().outNodesids = {11, 12};
    graph.restartGraph(1);
    const BaseNodeInfo* plain = graph.getNextNode();
    // The first call moved the cursor to node 11, so it is put back before the second. Comparing
    // pointers works because the graph is not changed in between.
    graph.restartGraph(1);
    const BaseNodeInfo* zero = graph.getNextNode(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain, zero);
    EXPECT_EQ(plain->nodeId, 11);
}

TEST(DialogueGraph, RepeatedIdKeepsTheFirstNodeAndNamesBoth) {
    DialogueGraph graph = graphWithTargets();
    // A choice node reuses id 11 of a line node. Lookups must settle on the line node and report
    // the clash with both kinds named.
    graph.caseNodes.emplace_back("pick", 11);
    testing::LogCapture log;
    graph.restartGraph(11);
    ASSERT_NE(graph.getCurrentNode(), nullptr);
    EXPECT_EQ(graph.getCurrentNode()->kind(), NodeKind::Line);
    EXPECT_TRUE(
        log.contains("dialogue graph: choice node 11 repeats the id of line node 11; the line node is kept"));
}

TEST(DialogueGraph, CursorOnNoNodeEndsTheEpisode) {
    DialogueGraph graph = graphWithTargets();
    // Set directly, because restartGraph would replace an unknown index with the start node and
    // hide this case.
    graph.currentNodeIndex = 40;
    testing::LogCapture log;
    EXPECT_EQ(graph.getCurrentNode(), nullptr);
    EXPECT_EQ(graph.getNextNode(), nullptr);
    EXPECT_GE(log.errorCount(), 1);
}

TEST(DialogueGraph, CopyWalksOnItsOwnNodes) {
    DialogueGraph graph = graphWithTargets();
    graph.dialogNodes[0].outNodesids = {11};
    graph.restartGraph(10);
    DialogueGraph copy = graph;
    // Changed after copying: a copy that still pointed into the original's nodes would go to 11
    // here instead of 12. The original must then still go to 11 from its own cursor.
    copy.dialogNodes[0].outNodesids = {12};
    ASSERT_NE(copy.getNextNode(), nullptr);
    EXPECT_EQ(copy.currentNodeIndex, 12);
    EXPECT_EQ(graph.getNextNode()->nodeId, 11);
}

// Pins the values that a newly built record holds before any field is filled, so a changed default
// shows up here. The person id comes before the node id in a line's constructor.
TEST(DialogueGraph, FreshRecordsCarryTheirPlaceholders) {
    const DialogueInfo line(-1, 3);
    EXPECT_EQ(line.nodeId, 3);
    EXPECT_EQ(line.personId, -1);
    ASSERT_EQ(line.replicas.size(), 1u);
    EXPECT_EQ(line.replicas[0].replicaTex, "Replica...");
    EXPECT_EQ(line.replicas[0].emotion, DialogueEmotion::Default);
    EXPECT_TRUE(line.outNodesids.empty());

    const DialogueCaseInfo choice("choice_key", 4);
    EXPECT_EQ(choice.key, "choice_key");
    EXPECT_EQ(choice.textInfo, "");
    ASSERT_EQ(choice.caseVariants.size(), 1u);
    const DialogueCaseVariant& option = choice.caseVariants[0];
    EXPECT_EQ(option.text, "DefaultText");
    EXPECT_EQ(option.reactParName, "param_name");
    EXPECT_EQ(option.condParName, "param_name");
    EXPECT_EQ(option.condition.cond, ConditionEnum::equal);
    EXPECT_EQ(option.condition.key, 0);
    EXPECT_FALSE(option.isPaid || option.isReaction || option.isCondition);
    // With three arguments the question text goes second and the node id last.
    EXPECT_EQ(DialogueCaseInfo("k", "question", 5).textInfo, "question");

    DialogueKeyOutsInfo branch("param", 6);
    EXPECT_FALSE(branch.isKeyable);
    EXPECT_TRUE(branch.outNodesKeys.empty());
    // A key added this way starts with the "equal" comparison, and adding it does not make the
    // branch keyable by itself in this check's setup.
    branch.addKey(7);
    ASSERT_EQ(branch.outNodesKeys.size(), 1u);
    EXPECT_EQ(branch.outNodesKeys[0].key, 7);
    EXPECT_EQ(branch.outNodesKeys[0].cond, ConditionEnum::equal);

    const DialogueActionInfo action(8);
    EXPECT_EQ(action.actionType, ActionType::GO_TO);
    EXPECT_EQ(action.StringParametr, "");

    const DialogueGraph graph;
    EXPECT_TRUE(graph.dialogNodes.empty() && graph.caseNodes.empty() && graph.conditionNodes.empty() &&
                graph.actionNodes.empty());
}

} // namespace
} // namespace amorelle
