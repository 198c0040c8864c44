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
        const std::vector<std::string> parts = splitActionParameter(action.StringParametr);
        switch (action.actionType) {
        case ActionType::ChangeBG:
            stage.background = parts[0];
            stage.pan = parts.size() > 1 ? parseActionNumber(parts[1]).value_or(0) : 0;
            break;
        case ActionType::PanoramaTo: {
            const char separator = action.StringParametr.find(';') != std::string::npos ? ';' : ',';
            const std::vector<std::string> positions = splitActionParameter(action.StringParametr, separator);
            if (!action.StringParametr.empty())
                if (const std::optional<float> last = parseActionNumber(positions.back())) stage.pan = *last;
            break;
        }
        case ActionType::ChangeBGMusic:
            stage.music = action.StringParametr;
            break;
        case ActionType::StartClothes:
            if (const std::optional<int32_t> clothes = parseActionInteger(action.StringParametr))
                stage.clothes = clothes;
            break;
        default:
            break;
        }
    }
    return stage;
}

} // namespace amorelle
