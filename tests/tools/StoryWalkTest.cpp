/*
 * Runs the story walker over tiny episodes and compares what it reports with results worked out by
 * hand. The table-driven half parses one graph from a string and passes it straight to
 * walkEpisode, so nothing touches the disk. The novel half writes source files under a temporary
 * folder and goes through walkSources, which also finds novels and episodes, carries parameters
 * from one episode to the next and fills a list of findings. One of those tests then passes the
 * walks to describeWalk to check the text of a warning.
 */
#include "StoryWalk.h"

#include "support/TempDataDir.h"

#include "platform/FileIO.h"
#include "story/GraphJson.h"

#include <gtest/gtest.h>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

// One small episode and what a walk from no parameters must find in it.
struct WalkCase {
    // Describes the case in failure output, and goes to the parser as the name of the graph's
    // source.
    std::string name;
    std::string graph;
    // True both for a loop that cannot be left and for an out to a node that does not exist, such
    // as out 31 in a graph holding only node 0.
    bool deadEnd;
    // Compared as a list, so order counts. In the never_set case the unset parameter takes the
    // first out to node 1, which leaves {2}.
    std::vector<int32_t> unreached;
    // Holds only the nodes that go round. In the first case node 0 leads into the loop between 1
    // and 2 but is not part of it, so the list is {1, 2}.
    std::vector<int32_t> loopNodes;
    // Counts the nodes where an episode ends, not the ways of getting there: the case of the
    // dearest way has four routes, all ending at node 3, and expects 1.
    size_t endings;
    // The highest total over whole routes. With prices 30, 50 and 10, paying first gives 30 + 10 =
    // 40, while the free option leads to the 50, so the answer is 50; taking the dearer option at
    // every step would miss it.
    int64_t dearest;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WalkCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const WalkCase& walkCase, std::ostream* out) {
    *out << walkCase.name;
}

class EpisodeWalkCases : public ::testing::TestWithParam<WalkCase> {};

TEST_P(EpisodeWalkCases, FindsWhatAPlayerWouldMeet) {
    const WalkCase& expected = GetParam();
    auto graph = parseGraphJson(expected.graph, expected.name);
    // Must be fatal, because the graph is dereferenced on the next line.
    ASSERT_TRUE(graph.ok()) << graph.error();
    const EpisodeWalk walk = walkEpisode(*graph, {}, {StoryParameters{}}, parametersRead({&*graph}));
    EXPECT_EQ(walk.hasDeadEnd(), expected.deadEnd);
    EXPECT_EQ(walk.unreached, expected.unreached);
    std::vector<int32_t> loopNodes;
    // Joins the loops into one list in the order the walk gives them. The boundaries between loops
    // are lost, which is enough here as no case expects more than one.
    for (const auto& loop : walk.endlessLoops) loopNodes.insert(loopNodes.end(), loop.begin(), loop.end());
    EXPECT_EQ(loopNodes, expected.loopNodes);
    EXPECT_EQ(walk.endings.size(), expected.endings);
    EXPECT_EQ(walk.mostExpensivePath, expected.dearest);
}

// The counter case shows why a repeated node alone does not make an endless loop. Node 0 adds 1 to
// laps on every pass; at 1 and 2 the "less than 3" condition leads back to node 0, and at 3
// "larger than 2" leads out to node 2. The walk has to tell visits apart by parameter values to
// see this.
INSTANTIATE_TEST_SUITE_P(
    Episodes, EpisodeWalkCases,
    ::testing::Values(
        WalkCase{"a loop with no way out",
                 R"({"startIndex": 0, "dialogNodes": [
                       {"nodeId": 0, "outNodesids": [1], "personId": 1, "replicas": [{"replicaTex": "x"}]},
                       {"nodeId": 1, "outNodesids": [2], "personId": 2, "replicas": [{"replicaTex": "x"}]},
                       {"nodeId": 2, "outNodesids": [1], "personId": 1, "replicas": [{"replicaTex": "x"}]}]})",
                 true,
                 {},
                 {1, 2},
                 0,
                 0},
        WalkCase{"a loop that a choice leaves",
                 R"({"startIndex": 0,
                     "dialogNodes": [{"nodeId": 0, "outNodesids": [1], "personId": 1, "replicas": [{"replicaTex": "x"}]}],
                     "caseNodes": [{"nodeId": 1, "outNodesids": [0, -1], "key": "again",
                                    "caseVariants": [{"text": "a"}, {"text": "b"}]}]})",
                 false,
                 {},
                 {},
                 1,
                 0},
        WalkCase{"a loop that a growing counter leaves",
                 R"({"startIndex": 0,
                     "actionNodes": [{"nodeId": 0, "outNodesids": [1], "actionType": "DeltaParamVal",
                                      "StringParametr": "laps,1"}],
                     "conditionNodes": [{"nodeId": 1, "outNodesids": [0, 2], "key": "laps", "isKeyable": true,
                                         "outNodesKeys": [{"key": 3, "cond": "less"}, {"key": 2, "cond": "larger"}]}],
                     "dialogNodes": [{"nodeId": 2, "outNodesids": [-1], "personId": -1, "replicas": [{"replicaTex": "x"}]}]})",
                 false,
                 {},
                 {},
                 1,
                 0},
        WalkCase{
            "an out into nothing",
            R"({"startIndex": 0, "dialogNodes": [{"nodeId": 0, "outNodesids": [31], "personId": 1, "replicas": [{"replicaTex": "x"}]}]})",
            true,
            {},
            {},
            0,
            0},
        WalkCase{"a branch no parameter set can take",
                 R"({"startIndex": 0,
                     "conditionNodes": [{"nodeId": 0, "outNodesids": [1, 2], "key": "never_set"}],
                     "dialogNodes": [{"nodeId": 1, "outNodesids": [-1], "personId": 1, "replicas": [{"replicaTex": "x"}]},
                                     {"nodeId": 2, "outNodesids": [-1], "personId": 2, "replicas": [{"replicaTex": "x"}]}]})",
                 false,
                 {2},
                 {},
                 1,
                 0},
        WalkCase{"the dearest way adds the paid options along it",
                 R"({"startIndex": 0,
                     "caseNodes": [
                       {"nodeId": 0, "outNodesids": [1, 2], "key": "first", "payVariants": true,
                        "caseVariants": [{"text": "free"}, {"text": "paid", "isPaid": true, "price": 30}]},
                       {"nodeId": 1, "outNodesids": [3, 3], "key": "second", "payVariants": true,
                        "caseVariants": [{"text": "free"}, {"text": "paid", "isPaid": true, "price": 50}]},
                       {"nodeId": 2, "outNodesids": [3, 3], "key": "third", "payVariants": true,
                        "caseVariants": [{"text": "free"}, {"text": "paid", "isPaid": true, "price": 10}]}],
                     "dialogNodes": [{"nodeId": 3, "outNodesids": [-1], "personId": 1, "replicas": [{"replicaTex": "x"}]}]})",
                 false,
                 {},
                 {},
                 1,
                 50},
        WalkCase{"a price on a choice not marked paid costs nothing",
                 R"({"startIndex": 0,
                     "caseNodes": [{"nodeId": 0, "outNodesids": [-1], "key": "k",
                                    "caseVariants": [{"text": "a", "isPaid": true, "price": 30}]}]})",
                 false,
                 {},
                 {},
                 1,
                 0}));

// A two-episode novel whose second episode branches on what the first one's choice left.
class NovelWalkTest : public ::testing::Test {
protected:
    // A failed ASSERT here returns from this helper only; the calling test is marked as failed but
    // carries on.
    void write(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        ASSERT_TRUE(writeFileAtomically(root / file, text).ok());
    }

    // Has to be declared before root, which is initialised from its path; members are built in
    // order of declaration.
    testing::TempDataDir dir;
    fs::path root = dir.path() / "novels";
};

// The options left and right give side two different values, which select the first two outs of
// the condition in episode 2. No option leads to the third out, so node 3 must be reported.
TEST_F(NovelWalkTest, ParametersOfAnEarlierEpisodeReachTheBranchesOfTheNext) {
    write("n1/ep1/graph.json", R"({"startIndex": 0, "caseNodes": [{"nodeId": 0, "outNodesids": [-1, -1],
        "key": "side", "caseVariants": [{"text": "left"}, {"text": "right"}]}]})");
    write("n1/ep1/text.tsv", "left\tналево\tleft\nright\tнаправо\tright\n");
    write("n1/ep2/graph.json", R"({"startIndex": 0,
        "conditionNodes": [{"nodeId": 0, "outNodesids": [1, 2, 3], "key": "side"}],
        "dialogNodes": [{"nodeId": 1, "outNodesids": [-1], "personId": 1, "replicas": [{"replicaTex": "l"}]},
                        {"nodeId": 2, "outNodesids": [-1], "personId": 1, "replicas": [{"replicaTex": "r"}]},
                        {"nodeId": 3, "outNodesids": [-1], "personId": 1, "replicas": [{"replicaTex": "x"}]}]})");
    write("n1/ep2/text.tsv", "l\tты пошла налево\tyou went left\nr\tнаправо\tright\n");

    std::vector<Finding> findings;
    // Asks for episode 2 alone, yet episode 1 still has to be walked, since its choice supplies
    // the starting parameters.
    const auto walks = walkSources(root, "n1", 2, findings);
    ASSERT_EQ(walks.size(), 1u);
    ASSERT_EQ(walks[0].episodes.size(), 1u) << "only the episode asked for is reported";
    const EpisodeWalk& second = walks[0].episodes[0];
    EXPECT_EQ(second.tag, "n1_ep2");
    EXPECT_EQ(second.starts, 2u) << "one parameter set for each option of the first episode";
    EXPECT_EQ(second.unreached, std::vector<int32_t>{3});
    EXPECT_EQ(second.endings, (std::set<int32_t>{1, 2}));
    // Three nodes with one replica apiece; node 3 counts although no playthrough reaches it.
    EXPECT_EQ(second.lines, 3u);
    // Words are counted per language column: 3 + 1 in the first and 3 + 1 in the second. The
    // replica "x" has no row in the table and adds nothing.
    EXPECT_EQ(second.words[0], 4u);
    EXPECT_EQ(second.words[1], 4u);
    EXPECT_FALSE(second.hasDeadEnd());

    const std::string report = describeWalk(walks);
    // 5:25 is the opening brace of node 3, on the fifth line of the JSON string above. Indenting
    // that string differently changes the expected column.
    EXPECT_NE(report.find("n1/ep2/graph.json:5:25: warning: no playthrough reaches nodes 3"),
              std::string::npos)
        << report;
}

TEST_F(NovelWalkTest, AMissingNovelOrEpisodeIsOneFinding) {
    write(
        "n1/ep1/graph.json",
        R"({"startIndex": 0, "dialogNodes": [{"nodeId": 0, "outNodesids": [-1], "personId": 1, "replicas": [{"replicaTex": "x"}]}]})");
    // Only n1/ep1 exists, so the first pair fails on the novel and the second on the episode of a
    // novel that is there.
    for (const auto& [novel, episode, words] : {std::tuple{std::string("n7"), 1, "no such novel"},
                                                std::tuple{std::string("n1"), 3, "no episode 3"}}) {
        std::vector<Finding> findings;
        walkSources(root, novel, episode, findings);
        ASSERT_EQ(findings.size(), 1u) << novel << ": " << formatFinding(findings.front());
        EXPECT_NE(findings[0].what.find(words), std::string::npos) << findings[0].what;
    }
}

} // namespace
} // namespace amorelle::tool
