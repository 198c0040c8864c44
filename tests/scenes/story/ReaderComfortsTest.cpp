// Skip, auto, letter by letter and the history in the real story scene, on the virtual clock.
#include "StoryScene.h"

#include "platform/ReaderSettings.h"
#include "platform/Button.h"
#include "platform/Text.h"
#include "story/DialogVariantsUI.h"
#include "story/StoryPacer.h"
#include "story/TextPlaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amorelle::testing {
namespace {

// Fixture for the reader's comforts: settings go through the shared store and the pacer, and what
// came of them is read back from the scene. Helpers look objects up afresh on each call, because
// replay() opens the scene again and anything held from before would belong to the old one.
class ReaderComfortsTest : public StorySceneTest {
protected:
    // Loads, changes and stores, so the settings that `change` leaves alone keep their stored
    // values. It is a plain function pointer, so a lambda passed here cannot capture. Call it
    // before scene.open(), as the tests for typed lines do.
    void setReader(void (*change)(ReaderSettings&)) {
        ReaderSettings settings = ReaderSettings::load(SettingsStore::shared());
        change(settings);
        settings.store(SettingsStore::shared());
    }
    // The episode again from its start, as a replay does, in a new scene.
    void replay() {
        // Without this, open() would resume where the game stopped. The record of read lines
        // outlives the clearing, and the skip tests depend on that.
        scene.progress().clearFastData();
        scene.open();
    }
    StoryPacer& pacer() { return *scene.controller->pacer; }
    // Frames of game time until the shown line changes, at most `limit` seconds.
    double secondsUntilTheLineChanges(double limit) {
        // A copy, to compare against while the scene moves on. If nothing changes, the result is
        // about `limit` and no failure is raised, so callers check the shown line themselves.
        const std::string before = scene.shownLine();
        const double start = scene.engine.time();
        scene.engine.runUntil([&] { return scene.shownLine() != before; }, limit);
        return scene.engine.time() - start;
    }
    void press(const char* path) {
        // Neither the object nor its Button is checked for null, so the path must exist in the
        // active scene.
        scene.engine.scenes().activeScene().find(path)->getComponent<Button>()->click();
    }
    void openHistory() { press("Canvas/Reading/History"); }
    void closeHistory() { press("Canvas/History/Card/Close"); }
    // The rows of the history panel from top to bottom of the object tree, or an empty list when
    // the scene has no panel.
    std::vector<std::string> historyWords() {
        std::vector<std::string> words;
        GameObject* panel = scene.engine.scenes().activeScene().find("Canvas/History");
        if (!panel) return words;
        collectWords(*panel, words);
        return words;
    }

    static void collectWords(const GameObject& object, std::vector<std::string>& words) {
        // An inactive object hides its whole subtree, so its children are not visited either.
        if (!object.activeSelf()) return;
        // Only texts on objects named "Words" count; any other text in the panel is passed over.
        if (const Text* text = object.getComponent<Text>(); text && object.name() == "Words")
            words.push_back(text->text());
        for (const auto& child : object.children()) collectWords(*child, words);
    }
};

TEST_F(ReaderComfortsTest, SkipRunsOverReadLinesAndStopsAtTheFirstUnreadOne) {
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.open();
    // One tap goes from a0 to a1 and leaves a2 unread, which is the line the skip must stop at.
    tapAndSettle();
    ASSERT_EQ(scene.shownLine(), "A one") << "a0 and a1 have been read";

    replay();
    ASSERT_EQ(scene.shownLine(), "A zero");
    pacer().setSkip(true);
    scene.engine.runFor(2);
    EXPECT_EQ(scene.shownLine(), "A two") << "the first unread line is shown and skip waits there";
    EXPECT_FALSE(pacer().skipping());
    EXPECT_EQ(SettingsStore::shared().getInt("skip"), 0) << "the button's state is kept off";
    // More time passes to show that the skip has really ended and is not just between two taps.
    scene.engine.runFor(2);
    EXPECT_EQ(scene.shownLine(), "A two");
}

// Every question stops a skip, read or not; the player answers, and a new skip stops at the next one.
TEST_F(ReaderComfortsTest, SkipStopsAtEveryChoice) {
    // The path is a0, a1, first question, b0, b1, second question, a2. Both options of a question
    // lead to the same node, so any answer reaches the end.
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"a0", "a1"}, 2));
    graph.caseNodes.push_back(roadChoice(2, 3));
    graph.dialogNodes.push_back(lines(3, 2, {"b0", "b1"}, 4));
    DialogueCaseInfo second = roadChoice(4, 5);
    // The second question gets its own key and text, so the loop below can tell by the shown line
    // which of the two stopped the skip.
    second.key = "again";
    second.textInfo = "q2";
    graph.caseNodes.push_back(second);
    graph.dialogNodes.push_back(lines(5, -1, {"a2"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    // A lambda instead of a stored reference, because replay() below opens a new scene.
    auto options = [&]() -> DialogVariantsUI& { return *scene.bubble().dialogVariantsUI; };
    // Read everything once.
    tapAndSettle();
    tapAndSettle();
    scene.answer(0);
    tapAndSettle();
    tapAndSettle();
    scene.answer(1);
    ASSERT_EQ(scene.shownLine(), "A two");

    replay();
    for (const char* question : {"Where to?", "And now?"}) {
        SCOPED_TRACE(question);
        // Turned on again for each question, since the previous stop switched it off. The answer
        // at the end of the loop shows the next line, from which the new skip starts.
        pacer().setSkip(true);
        scene.engine.runFor(3);
        EXPECT_EQ(scene.shownLine(), question);
        EXPECT_FALSE(pacer().skipping());
        EXPECT_TRUE(options().gameObject().activeInHierarchy()) << "the options wait for the player";
        scene.answer(0);
    }
    EXPECT_EQ(scene.shownLine(), "A two");
}

// A fade between read lines is waited out: skip taps for the player, it does not cut the fade short.
TEST_F(ReaderComfortsTest, SkipWaitsForAFade) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"a0", "a1"}, 2));
    graph.actionNodes.push_back(action(2, ActionType::FadeInOut, "1.5", 3));
    graph.dialogNodes.push_back(lines(3, 2, {"b0", "b1"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    tapAndSettle();
    tapAndSettle();
    // Time for the fade to run out and "B zero" to appear; the tap after it then reads "B one", so
    // no unread line can stop the skip later.
    scene.engine.runFor(4);
    tapAndSettle();
    ASSERT_EQ(scene.shownLine(), "B one");

    replay();
    pacer().setSkip(true);
    // Enough for the skip to pass a0 and a1 and enter the fade, but not to leave it.
    scene.engine.runFor(1.6);
    EXPECT_NE(scene.shownLine(), "B zero") << "still in the fade's hold";
    EXPECT_TRUE(scene.controller->onPause);
    scene.engine.runFor(3);
    EXPECT_EQ(scene.shownLine(), "B one");
    EXPECT_TRUE(pacer().skipping()) << "nothing unread yet: the end of the episode is next";
}

TEST_F(ReaderComfortsTest, AutoWaitsLongerForALongerLine) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"short", "long", "a0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    pacer().setAuto(true);
    const double shortWait = secondsUntilTheLineChanges(20);
    ASSERT_EQ(scene.shownLine(),
              "This line is a good deal longer than the one before it and takes longer to read");
    // Settling comes before the second measurement, so its time is not part of longWait.
    scene.settle();
    const double longWait = secondsUntilTheLineChanges(20);
    EXPECT_EQ(scene.shownLine(), "A zero");
    // "short" is measured as five characters; the tolerance leaves room for time moving in whole
    // frames.
    EXPECT_NEAR(shortWait, StoryPacer::autoDelay(5), 0.1);
    EXPECT_GT(longWait, shortWait + 2);
    EXPECT_TRUE(pacer().autoReading());
}

// Auto taps only when a finger could: not under an overlay, not while the history is open.
TEST_F(ReaderComfortsTest, AutoWaitsUnderAnOverlayAndTheHistory) {
    // An empty scene stands in for the settings screen, so the menu button has something to open.
    scene.engine.scenes().registerScene("settings", [](Scene&) {});
    scene.useEpisode(threeLinesThenOne(), storyTexts);
    scene.open();
    pacer().setAuto(true);
    scene.controller->topMenuButtonTaped(0);
    scene.engine.runFor(10);
    EXPECT_EQ(scene.shownLine(), "A zero") << "the settings are open";
    scene.manager->closeAdditiveScene("settings");
    // "A zero" has six characters. A full delay plus a second is enough even if the wait starts
    // over on closing, but the spare second must stay below the next line's delay, or auto would
    // run past "A one".
    scene.engine.runFor(StoryPacer::autoDelay(6) + 1);
    EXPECT_EQ(scene.shownLine(), "A one");

    openHistory();
    scene.engine.runFor(10);
    EXPECT_EQ(scene.shownLine(), "A one") << "the history is open";
    closeHistory();
    scene.engine.runFor(StoryPacer::autoDelay(5) + 1);
    EXPECT_EQ(scene.shownLine(), "A two");
}

TEST_F(ReaderComfortsTest, ATapWhileTheLineIsTypedCompletesItWithoutGoingOn) {
    setReader([](ReaderSettings& s) { s.lettersPerSecond = 20; });
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"long", "a0"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    // shownLine() gives the whole line even while it is typed; the label holds only the letters
    // typed so far.
    const std::string whole = scene.shownLine();
    Text& label = *scene.bubble().text;
    ASSERT_TRUE(scene.bubble().revealing());
    ASSERT_LT(label.text().size(), whole.size()) << "half typed: " << label.text();
    EXPECT_EQ(label.text().substr(0, 4), "This");

    scene.tap();
    // A single frame, not a settle: at 20 letters a second the 79 characters need about four
    // seconds, so only the tap can have completed the line.
    scene.engine.runFrame();
    EXPECT_FALSE(scene.bubble().revealing());
    EXPECT_EQ(label.text(), whole);
    EXPECT_EQ(scene.controller->currentIndexInfo, 1) << "the tap did not go on";

    tapAndSettle();
    EXPECT_EQ(scene.shownLine(), "A zero");
}

// Each letter comes in along the lines the whole line is laid out in, so no word jumps as it is typed.
TEST_F(ReaderComfortsTest, TypedLettersKeepTheWholeLinesBreaks) {
    setReader([](ReaderSettings& s) { s.lettersPerSecond = 45; });
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"long"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    Text& label = *scene.bubble().text;
    std::vector<std::string> wholeLines;
    {
        // A separate Text laid out at the width of the line's place gives the expected breaks,
        // independent of the typing.
        Text probe;
        probe.setText(scene.shownLine());
        for (const auto& line : probe.layoutForWidth(textPlace::line.width).lines())
            wholeLines.push_back(line.text);
    }
    // A line that fits in one row has no breaks and would prove nothing.
    ASSERT_GT(wholeLines.size(), 1u);
    // Checks every frame of the typing: the label is cut at its line breaks and each piece must be
    // the beginning of the matching whole line. An empty piece passes, as a row not reached yet.
    while (scene.bubble().revealing()) {
        const std::string shown = label.text();
        size_t start = 0;
        for (size_t i = 0; i < wholeLines.size(); ++i) {
            const size_t end = shown.find('\n', start);
            const std::string line =
                shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
            EXPECT_EQ(wholeLines[i].compare(0, line.size(), line), 0) << line;
            if (end == std::string::npos) {
                // The last piece must fall on the last row, so all breaks are there from the first
                // letter. With three rows and one word typed the label is "This\n\n": pieces
                // "This", "" and "", the last at i = 2, and 2 + 1 equals 3.
                EXPECT_EQ(i + 1, wholeLines.size()) << "every line keeps its place";
                break;
            }
            start = end + 1;
        }
        scene.engine.runFrame();
    }
}

// The backlog holds the lines, the question and the answer as they were shown, and the same after the
// game is opened again where it stopped; the panel tells them in the language chosen now.
TEST_F(ReaderComfortsTest, HistoryListsWhatWasShownInOrderAlsoAfterAResume) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"a0", "a1"}, 2));
    graph.caseNodes.push_back(roadChoice(2, 3));
    graph.dialogNodes.push_back(lines(3, -1, {"b0", "b1", "a2"}, -1));
    scene.useEpisode(graph, storyTexts);
    scene.open();
    tapAndSettle();
    tapAndSettle();
    scene.answer(1);
    tapAndSettle();
    // An entry holds a kind, a node and an index, not words: {Answer, 2, 1} is option 1 of node 2.
    // That is why the panel can tell the same entries in another language.
    const std::vector<ShownLine> shown{{ShownLine::Kind::Line, 1, 0},     {ShownLine::Kind::Line, 1, 1},
                                       {ShownLine::Kind::Question, 2, 0}, {ShownLine::Kind::Answer, 2, 1},
                                       {ShownLine::Kind::Line, 3, 0},     {ShownLine::Kind::Line, 3, 1}};
    EXPECT_EQ(scene.bubble().history().entries(), shown);

    // Opened again: the game resumes on "B one".
    scene.open();
    // No progress is cleared here, unlike in replay(), so open() resumes.
    ASSERT_EQ(scene.shownLine(), "B one");
    EXPECT_EQ(scene.bubble().history().entries(), shown) << "the resumed line is not counted twice";
    tapAndSettle();
    std::vector<ShownLine> more = shown;
    more.push_back({ShownLine::Kind::Line, 3, 2});
    EXPECT_EQ(scene.bubble().history().entries(), more);

    openHistory();
    scene.engine.runFrame();
    EXPECT_EQ(historyWords(), (std::vector<std::string>{"A zero", "A one", "Where to?", "» Right", "B zero",
                                                        "B one", "A two"}));
    // Closed before the language changes and opened afterwards, so the second reading comes from a
    // newly opened panel.
    closeHistory();
    Localization::instance().setSelectedIndex(0);
    openHistory();
    scene.engine.runFrame();
    EXPECT_EQ(historyWords(),
              (std::vector<std::string>{"А ноль", "А один", "Куда?", "» Направо", "Бэ", "Бэ один", "А два"}));

    replay();
    EXPECT_EQ(scene.bubble().history().entries(), (std::vector<ShownLine>{{ShownLine::Kind::Line, 1, 0}}))
        << "a replay from the start begins a new history";
}

} // namespace
} // namespace amorelle::testing
