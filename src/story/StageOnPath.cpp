#include "story/StageOnPath.h"

#include "story/ActionParameter.h"

#include <deque>
#include <map>
#include <vector>

namespace amorelle {
namespace {

// What an action leaves on the stage, read as playback reads it: what playback skips leaves nothing.
std::optional<std::pair<StagePart, ActionArguments>> stagePartOf(const DialogueActionInfo& action) {
    const ActionTypeInfo* info = actionTypeInfo(action.actionType);
    Result<ActionArguments> read = readActionParameter(action.actionType, action.StringParametr);
    if (!info || !read) return std::nullopt;
    return std::pair{info->leaves, std::move(*read)};
}

} // namespace

std::optional<StageOnPath> stageOnPathTo(DialogueGraph& graph, int32_t node) {
    if (!graph.findNode(graph.startIndex) || !graph.findNode(node)) return std::nullopt;
    // Breadth first, so the path is one a player takes in the fewest steps.
    std::map<int32_t, int32_t> cameFrom{{graph.startIndex, graph.startIndex}};
    std::deque<int32_t> queue{graph.startIndex};
    while (!queue.empty() && !cameFrom.contains(node)) {
        const int32_t id = queue.front();
        queue.pop_front();
        for (const int32_t out : graph.findNode(id)->outNodesids)
            if (out >= 0 && graph.findNode(out) && cameFrom.emplace(out, id).second) queue.push_back(out);
    }
    if (!cameFrom.contains(node)) return std::nullopt;
    std::vector<int32_t> path;
    for (int32_t id = node; id != graph.startIndex;) path.insert(path.begin(), id = cameFrom.at(id));

    StageOnPath stage;
    for (const int32_t id : path) {
        const BaseNodeInfo* step = graph.findNode(id);
        if (step->kind() != NodeKind::Action) continue;
        const auto part = stagePartOf(static_cast<const DialogueActionInfo&>(*step));
        if (!part) continue;
        const ActionArguments* read = &part->second;
        switch (part->first) {
        case StagePart::Nothing:
            break;
        case StagePart::Background:
            stage.background = read->name;
            stage.pan = read->numbers.empty() ? 0 : read->numbers.front();
            break;
        case StagePart::Pan:
            if (!read->numbers.empty()) stage.pan = read->numbers.back();
            break;
        case StagePart::Music:
            stage.music = read->name;
            break;
        case StagePart::Clothes:
            if (!read->whole.empty()) stage.clothes = read->whole.front();
            break;
        }
    }
    return stage;
}

std::string backgroundAtFirstLine(DialogueGraph& graph, int32_t node, std::string shown) {
    // A loop of actions alone would never reach a line; the steps are counted.
    constexpr int mostSteps = 256;
    // A resume point no longer in the graph starts the episode over, as playback does.
    const BaseNodeInfo* step = node >= 0 ? graph.findNode(node) : nullptr;
    if (!step) step = graph.findNode(graph.startIndex);
    for (int i = 0; step && step->kind() == NodeKind::Action && i < mostSteps; ++i) {
        const auto& action = static_cast<const DialogueActionInfo&>(*step);
        // An action that lifts the black shows the stage as it stands.
        if (const ActionTypeInfo* info = actionTypeInfo(action.actionType);
            info && info->whileBlack == WhileBlack::LiftsTheBlack)
            break;
        if (const auto part = stagePartOf(action); part && part->first == StagePart::Background)
            shown = part->second.name;
        step = step->outNodesids.empty() ? nullptr : graph.findNode(step->outNodesids.front());
    }
    return shown;
}

} // namespace amorelle
