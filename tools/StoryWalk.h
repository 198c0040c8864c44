#pragma once

#include "ContentSources.h"

#include "platform/TextTable.h"
#include "story/DialogueGraph.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace amorelle::tool {

// The story parameters of one playthrough at one moment; a name never set reads 0.
using StoryParameters = std::map<std::string, int32_t>;

// How far a walk goes before it says the episode is too large to walk whole.
struct WalkLimits {
    // Distinct (node, parameters) states one episode may reach.
    size_t maxStates = 200000;
    // Parameter sets carried from one episode into the next; past this the rest are left out.
    size_t maxCarried = 512;
};

// Everything one episode's walk found, over every parameter set the earlier episodes can leave.
struct EpisodeWalk {
    std::string tag;  // n1_ep2
    std::string file; // n1/ep2/graph.json
    size_t starts = 0;
    size_t states = 0;
    bool stoppedAtLimit = false;
    // Nodes of the graph that no playthrough reaches.
    std::vector<int32_t> unreached;
    // Groups of nodes where a playthrough goes round and can never end the episode.
    std::vector<std::vector<int32_t>> endlessLoops;
    // Outs that name no node: (node, the missing id).
    std::vector<std::pair<int32_t, int32_t>> missingOuts;
    // Distinct nodes an episode ends at.
    std::set<int32_t> endings;
    size_t lines = 0;
    // Words shown in Russian and in English (the line, question and option texts).
    std::array<size_t, 2> words{};
    // The crystals of the dearest way through the episode.
    int64_t mostExpensivePath = 0;
    // Parameter sets the episode ends with, for the next episode.
    std::vector<StoryParameters> endParameters;
    // What a walk found wrong, in the tool's one form.
    std::vector<Finding> findings;
    // The episode as walked, for a drawing of it.
    std::shared_ptr<DialogueGraph> graph;
    std::shared_ptr<const TextTable> texts;

    // A playthrough that can get stuck: a loop without a way out, or an out into nothing.
    bool hasDeadEnd() const { return !endlessLoops.empty() || !missingOuts.empty(); }
};

// A parameter that some branch or condition reads, and how far its value matters. Past every number it is
// compared with, a value that only ever grows (or only ever falls) takes the same ways whatever it is,
// so it is held at one past that number: a counter raised in a loop then makes a bounded walk.
struct ReadParameter {
    std::optional<int32_t> atMost;
    std::optional<int32_t> atLeast;
};
using ReadParameters = std::map<std::string, ReadParameter>;

// The parameters the graphs read, with the bounds their comparisons and changes allow.
ReadParameters parametersRead(const std::vector<const DialogueGraph*>& graphs);

// Walks every way through one episode from each of the given parameter sets: every option of every
// choice, every branch as the parameters decide it, parameter changes applied. Only the parameters in
// `read` are kept (a value nothing reads cannot change the way), so two playthroughs that differ only
// in the others are one. Loops are walked once per distinct state, so a loop that leaves after a counter
// grows is followed until it leaves.
EpisodeWalk walkEpisode(DialogueGraph& graph, const TextTable& texts,
                        const std::vector<StoryParameters>& starts, const ReadParameters& read,
                        const WalkLimits& limits = {});

struct NovelWalk {
    std::string name; // n1
    std::vector<EpisodeWalk> episodes;
    int64_t mostExpensivePath = 0;
};

// Walks the novels of a source folder (or one novel, or one episode of it), carrying the parameters
// each episode ends with into the next. Sources that cannot be read are findings.
std::vector<NovelWalk> walkSources(const std::filesystem::path& root, const std::string& novel, int episode,
                                   std::vector<Finding>& findings, const WalkLimits& limits = {});

// The report as the tool prints it: a line per episode and per problem.
std::string describeWalk(const std::vector<NovelWalk>& novels);

} // namespace amorelle::tool
