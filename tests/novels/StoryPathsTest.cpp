// Every path through every demo episode: each choice option and each branch value is followed, and every
// path must end the episode with every text it shows present in each language the novel is offered in.

#include "support/LogCapture.h"
#include "support/NovelFolders.h"

#include "content/ContentDocuments.h"
#include "platform/FileIO.h"
#include "platform/TextTable.h"
#include "story/GraphJson.h"

#include "ContentSources.h"
#include "StoryWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace amorelle {
namespace {

namespace fs = std::filesystem;

using testing::novelsDir;

// Far more than the demo episodes have; a graph past these bounds is one nobody can test by hand either.
constexpr size_t maxPaths = 20000;
constexpr size_t maxSteps = 1000;

struct Episode {
    std::string tag;   // n1_ep2
    int number = 0;    // 2
    int languages = 1; // 1: Russian only, 2: Russian and English
};

// Languages per episode from the catalogue: English only for the episodes the novel has out in English.
std::vector<Episode> demoEpisodes() {
    const std::string document = readWholeFile(novelsDir / "catalogue.json").value();
    const PictureResolver noPictures = [](const PictureReference&) -> Result<std::shared_ptr<Sprite>> {
        return std::shared_ptr<Sprite>();
    };
    auto catalogue = readCatalogueDocument(document, noPictures);
    EXPECT_TRUE(catalogue.ok()) << catalogue.error();
    std::vector<Episode> episodes;
    if (!catalogue) return episodes;
    for (const auto& list : (*catalogue)->AllListsNovels())
        for (const auto& novel : list.InfoList())
            for (int number = 1; number <= novel->episodesAvailable(0); ++number) {
                const std::string novelName = "n" + novel->Id();
                const std::string episodeName = "ep" + std::to_string(number);
                episodes.push_back(
                    {novelName + "_" + episodeName, number, number <= novel->LocalizedNovel() ? 2 : 1});
            }
    return episodes;
}

// An episode's graph and texts as the build ships them, whether it is written as a script or as JSON.
struct EpisodeContent {
    DialogueGraph graph;
    TextTable texts;
};

Result<EpisodeContent> contentOf(const Episode& episode) {
    static std::vector<tool::Finding> layout;
    static const tool::ContentSources sources = tool::scanSources(novelsDir, layout);
    for (const auto& novel : sources.novels)
        for (const auto& written : novel.episodes) {
            if (written.tag != episode.tag || !written.graph || !written.text) continue;
            Result<std::string> graphText = tool::readSource(*written.graph);
            Result<std::string> table = tool::readSource(*written.text);
            if (!graphText || !table) return Error{episode.tag + " cannot be read"};
            Result<DialogueGraph> graph = parseGraphJson(*graphText, written.graph->relative);
            if (!graph) return Error{graph.error()};
            return EpisodeContent{std::move(*graph), parseTextTable(*table)};
        }
    return Error{"no sources for " + episode.tag};
}

class EpisodeWalk {
public:
    EpisodeWalk(const Episode& episode, DialogueGraph& graph, const TextTable& texts)
        : episode_(episode), graph_(graph), texts_(texts) {}

    void walkFrom(int32_t nodeId) {
        trail_.clear();
        step(nodeId);
    }

    size_t paths() const { return paths_; }
    const std::set<std::string>& problems() const { return problems_; }

private:
    void step(int32_t nodeId) {
        if (paths_ >= maxPaths) return problem("more than " + std::to_string(maxPaths) + " paths");
        if (trail_.size() >= maxSteps)
            return problem("a path runs past " + std::to_string(maxSteps) + " nodes: " + trailText());
        const BaseNodeInfo* node = graph_.findNode(nodeId);
        if (!node) return problem("node " + std::to_string(nodeId) + " does not exist: " + trailText());
        if (std::count(trail_.begin(), trail_.end(), nodeId) > 0)
            return problem("a path goes round without ending: " + trailText() + " " + std::to_string(nodeId));
        trail_.push_back(nodeId);
        for (int32_t key : keysToFollow(*node)) follow(*node, key);
        trail_.pop_back();
    }

    // The out playback takes for this key (the graph's own rule); no out, or one below 0, ends the path.
    void follow(const BaseNodeInfo& node, int32_t key) {
        const int32_t out = node.outNodesids.empty() ? -1 : node.getOutNodeForKey(key);
        if (out < 0) {
            ++paths_;
            return;
        }
        step(out);
    }

    // What the player (or the stored parameters) can pass to getNextNode at this node, and the texts it
    // shows.
    std::vector<int32_t> keysToFollow(const BaseNodeInfo& node) {
        switch (node.kind()) {
        case NodeKind::Line: {
            const auto& line = static_cast<const DialogueInfo&>(node);
            for (const auto& replica : line.replicas) text(replica.replicaTex, node.nodeId);
            return {0};
        }
        case NodeKind::Choice: {
            const auto& choice = static_cast<const DialogueCaseInfo&>(node);
            text(choice.textInfo, node.nodeId);
            std::vector<int32_t> options;
            for (size_t i = 0; i < choice.caseVariants.size(); ++i) {
                const auto& option = choice.caseVariants[i];
                text(option.text, node.nodeId);
                if (option.isReaction) text(option.reactParName, node.nodeId);
                options.push_back(static_cast<int32_t>(i));
            }
            return options;
        }
        case NodeKind::Branch: {
            const auto& branch = static_cast<const DialogueKeyOutsInfo&>(node);
            // Every value that can select a different out: each out index, and each condition's key
            // with its neighbours; 0 stands for a parameter never set.
            std::set<int32_t> values{0};
            for (size_t i = 0; i < branch.outNodesids.size(); ++i) values.insert(static_cast<int32_t>(i));
            for (const auto& condition : branch.outNodesKeys)
                for (int32_t delta : {-1, 0, 1}) values.insert(condition.key + delta);
            return {values.begin(), values.end()};
        }
        case NodeKind::Action: {
            const auto& action = static_cast<const DialogueActionInfo&>(node);
            // A parameter change is shown with the parameter's caption from the text table.
            if (action.actionType == ActionType::DeltaParamVal)
                text(action.StringParametr.substr(0, action.StringParametr.find(',')), node.nodeId);
            return {0};
        }
        }
        return {0};
    }

    void text(const std::string& key, int32_t nodeId) {
        if (key.empty()) return;
        const auto found = texts_.find(key);
        for (int language = 0; language < episode_.languages; ++language) {
            const bool present = found != texts_.end() && static_cast<int>(found->second.size()) > language &&
                                 !found->second[language].empty();
            if (!present)
                problem("node " + std::to_string(nodeId) + ": no " + (language == 0 ? "Russian" : "English") +
                        " text for '" + key + "'");
        }
    }

    void problem(const std::string& sentence) { problems_.insert(episode_.tag + ": " + sentence); }

    std::string trailText() const {
        std::ostringstream out;
        for (int32_t id : trail_) out << id << " ";
        return out.str();
    }

    const Episode& episode_;
    DialogueGraph& graph_;
    const TextTable& texts_;
    std::vector<int32_t> trail_;
    size_t paths_ = 0;
    std::set<std::string> problems_;
};

TEST(StoryPathsTest, EveryPathOfEveryEpisodeEndsWithAllItsTexts) {
    testing::LogCapture log;
    const std::vector<Episode> episodes = demoEpisodes();
    ASSERT_EQ(episodes.size(), 6u) << "three episodes of novel 1, two of novel 2, one of novel 3";
    for (const Episode& episode : episodes) {
        SCOPED_TRACE(episode.tag);
        auto content = contentOf(episode);
        ASSERT_TRUE(content.ok()) << content.error();

        EpisodeWalk walk(episode, content->graph, content->texts);
        walk.walkFrom(content->graph.startIndex);
        for (const std::string& problem : walk.problems()) ADD_FAILURE() << problem;
        EXPECT_GT(walk.paths(), 0u);
    }
}

// With the parameters each episode leaves carried into the next, every node of every demo episode is met
// by some playthrough, and none can get stuck.
TEST(StoryPathsTest, EveryNodeIsReachedWithTheParametersEarlierEpisodesLeave) {
    std::vector<tool::Finding> findings;
    const auto novels = tool::walkSources(novelsDir, "", 0, findings);
    EXPECT_TRUE(findings.empty()) << tool::formatFinding(findings.front());
    size_t episodes = 0;
    for (const auto& novel : novels)
        for (const auto& episode : novel.episodes) {
            SCOPED_TRACE(episode.tag);
            ++episodes;
            EXPECT_FALSE(episode.hasDeadEnd());
            EXPECT_FALSE(episode.stoppedAtLimit);
            EXPECT_TRUE(episode.unreached.empty()) << tool::describeWalk(novels);
        }
    EXPECT_EQ(episodes, 6u);
}

// The first novel is the game's showcase: together its episodes use everything a story can do.
TEST(StoryPathsTest, FirstNovelShowsEveryKindOfNode) {
    std::set<ActionType> actions;
    std::map<int32_t, std::set<DialogueEmotion>> emotionsOf;
    bool paid = false, reaction = false, conditioned = false, keyed = false, plain = false;
    for (const Episode& episode : demoEpisodes()) {
        if (episode.tag.rfind("n1_", 0) != 0) continue;
        auto content = contentOf(episode);
        ASSERT_TRUE(content.ok()) << content.error();
        const DialogueGraph* graph = &content->graph;
        for (const auto& action : graph->actionNodes) actions.insert(action.actionType);
        for (const auto& line : graph->dialogNodes)
            for (const auto& replica : line.replicas) emotionsOf[line.personId].insert(replica.emotion);
        for (const auto& choice : graph->caseNodes)
            for (const auto& option : choice.caseVariants) {
                paid |= option.isPaid && option.price > 0 && choice.payVariants;
                reaction |= option.isReaction;
                conditioned |= option.isCondition;
            }
        for (const auto& branch : graph->conditionNodes) (branch.isKeyable ? keyed : plain) = true;
    }
    for (int32_t type = 0; type <= static_cast<int32_t>(ActionType::DeltaParamVal); ++type)
        EXPECT_TRUE(actions.contains(static_cast<ActionType>(type))) << "action type " << type;
    EXPECT_TRUE(paid && reaction && conditioned) << "a paid, a reacting and a conditioned option";
    EXPECT_TRUE(keyed && plain) << "a keyed and a non-keyed parameter branch";
    EXPECT_TRUE(emotionsOf.contains(-1)) << "the narrator";
    EXPECT_TRUE(emotionsOf.contains(0) && emotionsOf.contains(1)) << "the heroine thinking and speaking";
    for (int32_t person : {2, 3})
        for (auto emotion : {DialogueEmotion::Happy, DialogueEmotion::Sad, DialogueEmotion::Surprised,
                             DialogueEmotion::Fear, DialogueEmotion::Angry, DialogueEmotion::Thinked})
            EXPECT_TRUE(emotionsOf[person].contains(emotion))
                << "person " << person << " emotion " << static_cast<int>(emotion);
}

} // namespace
} // namespace amorelle
