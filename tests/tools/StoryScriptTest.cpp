/*
 * Compiles story scripts into dialogue graphs and checks the graph, texts, errors and lock that
 * come out. compileStoryScript takes the script, the lock of an earlier compile, empty when there
 * is none, and the known persons. Each compile gives a lock back, and handing it to the next one
 * is what keeps node ids and text keys in place across edits. Other tests go the opposite way,
 * from a graph to a script and back, and compile the example from the documentation.
 */
#include "CanonicalEpisode.h"
#include "StoryScript.h"

#include "platform/FileIO.h"
#include "story/GraphJson.h"

#include <gtest/gtest.h>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

const fs::path scripts = fs::path(AMORELLE_FIXTURES_DIR) / "tools" / "script";

ScriptPersons vera() {
    ScriptPersons persons;
    // The map goes from a person's id to the name scripts use, so a line spoken by vera gets the
    // personId 2.
    persons.names[2] = "vera";
    return persons;
}

std::string text(const TextTable& table, const std::string& key, size_t language) {
    const auto found = table.find(key);
    return found != table.end() && found->second.size() > language ? found->second[language] : "<none>";
}

// What each node of the every-construct fixture must become: its kind and outs.
struct NodeCase {
    int32_t id;
    NodeKind kind;
    // Node ids in the order of the node's ways out; -1 leads to no node, as at the end of the
    // episode.
    std::vector<int32_t> outs;
};

TEST(StoryScript, EveryConstructCompilesToTheGraphItDescribes) {
    const CompiledScript compiled =
        compileStoryScript(readWholeFile(scripts / "every_construct.story").value(), "", vera());
    // Each error is reported but does not stop the test, so a broken fixture shows all its
    // mistakes with their places.
    for (const ScriptError& error : compiled.errors)
        ADD_FAILURE() << error.line << ":" << error.column << ": " << error.message;
    DialogueGraph graph = compiled.graph;
    EXPECT_EQ(graph.startIndex, 0);
    for (const NodeCase& expected : std::vector<NodeCase>{{0, NodeKind::Action, {1}},
                                                          {1, NodeKind::Action, {2}},
                                                          {2, NodeKind::Line, {3}},
                                                          {3, NodeKind::Line, {4}},
                                                          {4, NodeKind::Line, {5}},
                                                          {5, NodeKind::Line, {6}},
                                                          {6, NodeKind::Choice, {8, 7, 12, -1}},
                                                          {7, NodeKind::Line, {8}},
                                                          {8, NodeKind::Branch, {11, 9, 12}},
                                                          {9, NodeKind::Action, {10}},
                                                          {10, NodeKind::Branch, {14, 14}},
                                                          {11, NodeKind::Line, {14}},
                                                          {12, NodeKind::Action, {13}},
                                                          {13, NodeKind::Line, {14}},
                                                          {14, NodeKind::Line, {-1}}}) {
        const BaseNodeInfo* node = graph.findNode(expected.id);
        // Fatal, because the next checks read through the pointer.
        ASSERT_NE(node, nullptr) << "node " << expected.id;
        EXPECT_EQ(node->kind(), expected.kind) << "node " << expected.id;
        EXPECT_EQ(node->outNodesids, expected.outs) << "node " << expected.id;
    }

    // The index here counts line nodes alone and is not a node id: node 0 is an action, so
    // people[0] is another node. The lists of choices, branches and actions below are indexed the
    // same way.
    const auto& people = graph.dialogNodes;
    EXPECT_EQ(people[1].personId, 0) << "thought is the heroine thinking";
    EXPECT_EQ(people[0].personId, -1);
    ASSERT_EQ(people[2].replicas.size(), 2u) << "two lines of one speaker without a blank line are one node";
    EXPECT_EQ(people[2].replicas[1].emotion, DialogueEmotion::Happy);
    EXPECT_EQ(people[1].replicas[0].emotion, DialogueEmotion::Fear);
    EXPECT_EQ(people[3].personId, 2);

    const DialogueCaseInfo& choice = graph.caseNodes.at(0);
    EXPECT_EQ(choice.key, "coffee");
    EXPECT_TRUE(choice.payVariants);
    // Four options, as many as the outs expected of node 6 above. They are counted from 0, so the
    // paid one at index 2 is the third.
    ASSERT_EQ(choice.caseVariants.size(), 4u);
    EXPECT_TRUE(choice.isPayedVariant(2));
    EXPECT_EQ(choice.caseVariants[2].price, 30);
    EXPECT_TRUE(choice.caseVariants[1].isReaction);
    EXPECT_EQ(choice.caseVariants[1].reactParName, "courage");
    EXPECT_EQ(choice.caseVariants[1].reactParDelta, 1);
    EXPECT_TRUE(choice.caseVariants[3].isCondition);
    EXPECT_EQ(choice.caseVariants[3].condition.cond, ConditionEnum::larger);
    // textInfo holds a key into the text table and not the words themselves, so the check goes
    // through text.
    EXPECT_EQ(text(compiled.texts, choice.textInfo, 1), "What to take?");
    EXPECT_EQ(text(compiled.texts, choice.caseVariants[1].text, 0), "Кофе");

    // A branch has two forms: cases numbered by value, which are not keyable, and cases with a
    // condition, which are. The first condition checked below reads as less than 1.
    const DialogueKeyOutsInfo& byValue = graph.conditionNodes.at(0);
    EXPECT_FALSE(byValue.isKeyable);
    const DialogueKeyOutsInfo& keyed = graph.conditionNodes.at(1);
    EXPECT_TRUE(keyed.isKeyable);
    ASSERT_EQ(keyed.outNodesKeys.size(), 2u);
    EXPECT_EQ(keyed.outNodesKeys[0].cond, ConditionEnum::less);
    EXPECT_EQ(keyed.outNodesKeys[0].key, 1);

    EXPECT_EQ(graph.actionNodes.at(0).StringParametr, "street,0.6");
    EXPECT_EQ(text(compiled.texts, "courage", 1), "Courage") << "a declared text is a caption";
    // A bar normally parts the two languages; this one belongs to the words and has to survive the
    // compile.
    EXPECT_EQ(text(compiled.texts, graph.dialogNodes.at(6).replicas[0].replicaTex, 1),
              "Breakfast | together?");
}

// A script with one mistake, and where and how the compile must say so.
struct ScriptMistake {
    std::string name;
    std::string script;
    // Counted from 1, as an editor shows it.
    int line;
    // A part of the message is enough, so the rest of its wording can change freely.
    std::string words;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScriptMistake. The names hold spaces and cannot be test names, so the tests are numbered and
// this shows which mistake a number means.
void PrintTo(const ScriptMistake& mistake, std::ostream* out) {
    *out << mistake.name;
}

class ScriptMistakes : public ::testing::TestWithParam<ScriptMistake> {};

TEST_P(ScriptMistakes, AreReportedOnceAtTheirLine) {
    const ScriptMistake& mistake = GetParam();
    const CompiledScript compiled = compileStoryScript(mistake.script, "", vera());
    std::string all;
    for (const ScriptError& error : compiled.errors)
        all += std::to_string(error.line) + ": " + error.message + "\n";
    // Exactly one error: a mistake must not set off others further down. It is fatal because
    // errors[0] is read next, and all lists what was found instead.
    ASSERT_EQ(compiled.errors.size(), 1u) << all;
    EXPECT_EQ(compiled.errors[0].line, mistake.line);
    EXPECT_NE(compiled.errors[0].message.find(mistake.words), std::string::npos)
        << compiled.errors[0].message;
}

// The line is where an author has to look. For two nodes of one name it is 3, where the name comes
// back, and not 1, where it was first used; for a choice with no options it is the choice's own
// line.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptMistakes,
    ::testing::Values(
        ScriptMistake{"unknown speaker", "narrator: a\nsveta: Привет", 2,
                      "no person is named 'sveta'; the speakers here are"},
        ScriptMistake{"speakers are listed", "sveta: Привет", 1, "vera"},
        ScriptMistake{"unknown face", "vera thinking: a", 1, "the faces are happy, sad, surprised"},
        ScriptMistake{"unknown action", "* ChangeBackground street", 1, "the actions are GO_TO, ChangeBG"},
        ScriptMistake{"jump to no name", "narrator: a\n-> nowhere", 2, "no node is named 'nowhere'"},
        ScriptMistake{"two nodes of one name", "== a\nnarrator: x\n== a\nnarrator: y", 3,
                      "two nodes are named 'a'"},
        ScriptMistake{"an option with no choice", "narrator: a\n- Чай", 2,
                      "an option belongs under a choice"},
        ScriptMistake{"a choice with no options", "? drink: Что?", 1, "the choice has no options"},
        ScriptMistake{"a price of nothing", "? drink\n  - Чай {0 crystals}", 2, "a price is a whole number"},
        ScriptMistake{"an unknown mark", "? drink\n  - Чай {maybe}", 2, "unknown mark {maybe}"},
        ScriptMistake{"three texts", "narrator: а | b | c", 1, "two texts"},
        ScriptMistake{"branch cases out of order", "branch k\n  1 -> end", 2, "this should be 0"},
        ScriptMistake{"numbers and conditions mixed", "branch k\n  0 -> end\n  = 1 -> end", 3, "all numbers"},
        ScriptMistake{"a tab for indent", "? drink\n\t- Чай", 2, "indent with spaces"},
        ScriptMistake{"nothing to play", "# only a comment\n", 1, "the script has no lines"},
        ScriptMistake{"one key, two texts", "text a: x\ntext a: y\nnarrator: a", 2,
                      "given two different texts"},
        ScriptMistake{"indented for no reason", "narrator: a\n    narrator: b", 2, "indented more"},
        ScriptMistake{"a line without a colon", "narrator a", 1, "this has no ':'"}));

// Keyed by the first-language text of each node's first replica, so the scripts passed in must not
// repeat a line: of two equal texts the later node would win. Each node needs at least one
// replica.
std::map<std::string, int32_t> idsByText(const CompiledScript& compiled) {
    std::map<std::string, int32_t> ids;
    for (const auto& line : compiled.graph.dialogNodes)
        ids[text(compiled.texts, line.replicas[0].replicaTex, 0)] = line.nodeId;
    return ids;
}

// A player's saved place is a node id: edits around a node, or to its own words, must not move it.
TEST(StoryScript, NodeIdsAndKeysSurviveEditsThroughTheLock) {
    // With an empty lock the three lines take the ids 0, 1 and 2.
    const CompiledScript first =
        compileStoryScript("narrator: один\n\nnarrator: два\n\nnarrator: три\n", "", {});
    ASSERT_TRUE(first.errors.empty());
    const auto before = idsByText(first);

    // Three cases in one edit: a new line in front, lines left alone, and one reworded between
    // neighbours that did not change.
    const CompiledScript edited = compileStoryScript(
        "narrator: ноль\n\nnarrator: один\n\nnarrator: два, исправлено\n\nnarrator: три\n", first.lock, {});
    ASSERT_TRUE(edited.errors.empty());
    const auto after = idsByText(edited);
    EXPECT_EQ(after.at("один"), before.at("один"));
    EXPECT_EQ(after.at("два, исправлено"), before.at("два")) << "a line reworded in place keeps its id";
    EXPECT_EQ(after.at("три"), before.at("три"));
    EXPECT_EQ(after.at("ноль"), 3) << "a new line takes a new id";
    // The story now opens with the new line, so the start is that line's id, 3, and not 0.
    EXPECT_EQ(edited.graph.startIndex, 3);
    DialogueGraph editedGraph = edited.graph;
    // The cast is sound because this script has nothing but line nodes.
    const auto* reworded = static_cast<const DialogueInfo*>(editedGraph.findNode(before.at("два")));
    ASSERT_NE(reworded, nullptr);
    EXPECT_EQ(reworded->replicas[0].replicaTex, first.graph.dialogNodes[1].replicas[0].replicaTex)
        << "and its text key";

    // This drops the nodes 1 and 2 and leaves 3 and 0. The lock must still remember the dropped
    // ids: the line added next gets 4, one above the highest ever given, where filling the gap
    // would give it 1 and send an old saved place to the wrong line.
    const CompiledScript removed = compileStoryScript("narrator: ноль\n\nnarrator: один\n", edited.lock, {});
    const CompiledScript added =
        compileStoryScript("narrator: ноль\n\nnarrator: один\n\nnarrator: пять\n", removed.lock, {});
    EXPECT_EQ(idsByText(added).at("пять"), 4) << "the ids of removed nodes are never given again";
}

// Writing a graph as a script and compiling it gives back the graph the game would ship.
TEST(StoryScript, AWrittenScriptCompilesBackToTheSameEpisode) {
    const fs::path episode = fs::path(AMORELLE_FIXTURES_DIR) / "content" / "novel" / "n1" / "ep1";
    auto graph = loadGraphJson(episode / "graph.json");
    ASSERT_TRUE(graph.ok()) << graph.error();
    const TextTable texts = parseTextTable(readWholeFile(episode / "text.tsv").value());
    ScriptPersons persons;
    // The person needs a name here, because a script names its speakers while the graph holds only
    // ids. The same table serves both directions.
    persons.names[2] = "masha";
    const WrittenScript written = writeStoryScript(*graph, texts, persons);
    // The written lock goes in with the script, so nodes and texts get back their original ids and
    // keys and are not numbered afresh.
    const CompiledScript compiled = compileStoryScript(written.script, written.lock, persons);
    for (const ScriptError& error : compiled.errors)
        ADD_FAILURE() << error.line << ": " << error.message << "\n" << written.script;
    // Both sides go through the same canonical writer, so they can be compared as plain strings.
    EXPECT_EQ(canonicalGraphJson(compiled.graph), canonicalGraphJson(*graph)) << written.script;
    EXPECT_EQ(canonicalTextTable(compiled.texts), canonicalTextTable(texts));
    EXPECT_EQ(compiled.lock, written.lock) << "a fresh conversion's lock needs no change";
}

// The whole episode that docs/script-format.md shows authors compiles as it stands.
TEST(StoryScript, TheDocumentedExampleCompiles) {
    const std::string doc =
        readWholeFile(fs::path(AMORELLE_SOURCE_DIR) / "docs" / "script-format.md").value();
    const size_t section = doc.find("## A whole episode");
    ASSERT_NE(section, std::string::npos);
    // Skips the four characters of the opening fence. The search wants a line break right after
    // the backticks, so a language tag on that fence would make it miss the example's start.
    const size_t open = doc.find("```\n", section) + 4;
    const std::string example = doc.substr(open, doc.find("```", open) - open);
    ScriptPersons persons = vera();
    // The example has a second speaker, and an unknown name would be a compile error.
    persons.names[3] = "mark";
    const CompiledScript compiled = compileStoryScript(example, "", persons);
    for (const ScriptError& error : compiled.errors) ADD_FAILURE() << error.line << ": " << error.message;
    // The example has one choice and one branch; a change to either in the document has to be
    // followed here.
    EXPECT_EQ(compiled.graph.caseNodes.size(), 1u);
    EXPECT_EQ(compiled.graph.conditionNodes.size(), 1u);
}

} // namespace
} // namespace amorelle::tool
