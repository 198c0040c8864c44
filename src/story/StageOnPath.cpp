#include "story/StageOnPath.h"

#include "story/ActionParameter.h"

#include <deque>
#include <map>
#include <vector>

namespace amorelle {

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
        const auto& action = static_cast<const DialogueActionInfo&>(*step);
        const ActionTypeInfo* info = actionTypeInfo(action.actionType);
        // Read as playback reads it: what playback skips leaves nothing on the stage.
        const Result<ActionArguments> read = readActionParameter(action.actionType, action.StringParametr);
        if (!info || !read) continue;
        switch (info->leaves) {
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

} // namespace amorelle
