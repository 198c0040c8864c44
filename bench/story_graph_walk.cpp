// Walks a generated 10,000-node episode the way playback does: lines go on with out 0, choices store
// the picked option, branches read parameters, actions set and change parameters on the progress
// record. The goal is at least 1,000,000 steps a second.
#include "persistence/EpisodeData.h"
#include "story/DialogueGraph.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <string_view>

namespace amorelle {
namespace {

// Ids run from 0 to 9999, and 9999 % 8 is 7, so the last node is a parameter change whose only out
// is -1.
constexpr int32_t nodeCount = 10000;

// Returns exactly `count` outs, because an out's position is its number; a target past the last
// node becomes -1 instead of being dropped. Node 9997 with three outs gets 9998, 9999 and -1.
std::vector<int32_t> forwardOuts(int32_t id, int32_t count) {
    std::vector<int32_t> outs;
    for (int32_t i = 1; i <= count; ++i) outs.push_back(id + i < nodeCount ? id + i : -1);
    return outs;
}

// Eight kinds of step in turn: three lines, a choice, a plain branch on that choice, a keyed
// branch, a parameter set and a parameter change; outs lead one to three nodes on.
DialogueGraph generateGraph() {
    DialogueGraph graph;
    for (int32_t id = 0; id < nodeCount; ++id) {
        switch (id % 8) {
        case 0:
        case 1:
        case 2:
            graph.dialogNodes.emplace_back(id % 5 - 1, id);
            graph.dialogNodes.back().outNodesids = forwardOuts(id, 1);
            break;
        case 3:
            graph.caseNodes.emplace_back("choice_" + std::to_string(id), id);
            // Three variants match the three outs and the picks 0 to 2 made in the walk.
            graph.caseNodes.back().caseVariants.resize(3);
            graph.caseNodes.back().outNodesids = forwardOuts(id, 3);
            break;
        case 4:
            // Reads the key of the choice one id earlier: node 4 reads "choice_3". That choice
            // leads to nodes 4, 5 and 6, so only its out 0 comes through here.
            graph.conditionNodes.emplace_back("choice_" + std::to_string(id - 1), id);
            graph.conditionNodes.back().outNodesids = forwardOuts(id, 2);
            break;
        case 5: {
            DialogueKeyOutsInfo branch("trust", id);
            branch.isKeyable = true;
            // The conditions line up by position with the three outs: less than 0, the default
            // comparison with 0, and larger than 3.
            branch.outNodesKeys = {Condition(0), Condition(0), Condition(3)};
            branch.outNodesKeys[0].cond = ConditionEnum::less;
            branch.outNodesKeys[2].cond = ConditionEnum::larger;
            branch.outNodesids = forwardOuts(id, 3);
            graph.conditionNodes.push_back(std::move(branch));
            break;
        }
        case 6:
            graph.actionNodes.emplace_back(id);
            graph.actionNodes.back().actionType = ActionType::SetParamVal;
            // Node 6 gets "param_6,1". Since id % 8 is 6 here, id % 32 gives just four names: 6,
            // 14, 22 and 30.
            graph.actionNodes.back().StringParametr =
                "param_" + std::to_string(id % 32) + "," + std::to_string(id % 5);
            graph.actionNodes.back().outNodesids = forwardOuts(id, 1);
            break;
        default:
            graph.actionNodes.emplace_back(id);
            graph.actionNodes.back().actionType = ActionType::DeltaParamVal;
            // Nodes 7, 15 and 23 add 1, take 2 and add 1, so three such changes in turn cancel out
            // and trust does not grow with every pass.
            graph.actionNodes.back().StringParametr = id % 3 ? "trust,1" : "trust,-2";
            graph.actionNodes.back().outNodesids = forwardOuts(id, 1);
        }
    }
    return graph;
}

// Splits "name,number" at the first comma with views into the action's own string, so nothing is
// copied while timed. A number that does not parse, or a missing comma, leaves 0. from_chars
// accepts the minus sign in "trust,-2".
void applyParameterAction(const DialogueActionInfo& action, EpisodeData& progress) {
    const std::string_view parameter = action.StringParametr;
    const size_t comma = parameter.find(',');
    const std::string_view name = parameter.substr(0, comma);
    int32_t number = 0;
    const std::string_view digits = parameter.substr(comma + 1);
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (action.actionType == ActionType::SetParamVal)
        progress.setValueForKey(name, number);
    else
        progress.setValueForKey(name, progress.getValueForKey(name) + number);
}

// The graph is built before the timed loop, and the progress record is kept across restarts, so
// later passes overwrite keys that already exist. The graph must have a starting node, as the loop
// reads it at once.
void StoryGraphWalk(benchmark::State& state) {
    DialogueGraph graph = generateGraph();
    EpisodeData progress;
    graph.restartGraph(-1);
    const BaseNodeInfo* node = graph.getCurrentNode();
    int64_t steps = 0;
    for (auto _ : state) {
        const BaseNodeInfo* next = nullptr;
        switch (node->kind()) {
        case NodeKind::Line:
            next = graph.getNextNode(0);
            break;
        case NodeKind::Choice: {
            // Picks cycle with the step count, so a choice met again on a later pass can take
            // another way.
            const int32_t pick = static_cast<int32_t>(steps % 3);
            progress.setValueForKey(static_cast<const DialogueCaseInfo*>(node)->key, pick);
            next = graph.getNextNode(pick);
            break;
        }
        case NodeKind::Branch:
            // The stored value is handed over as it is; turning it into an out is left to the
            // graph.
            next = graph.getNextNode(
                progress.getValueForKey(static_cast<const DialogueKeyOutsInfo*>(node)->key));
            break;
        case NodeKind::Action:
            applyParameterAction(*static_cast<const DialogueActionInfo*>(node), progress);
            next = graph.getNextNode(0);
            break;
        }
        // The end of the walk restarts within the same iteration, so node is not null when the
        // next one reads its kind, and the restart's cost is part of the measured time.
        if (!next) {
            graph.restartGraph(-1);
            next = graph.getCurrentNode();
        }
        node = next;
        ++steps;
    }
    benchmark::DoNotOptimize(node);
    // Each iteration is one step, and kIsRate divides the total by the elapsed time.
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(StoryGraphWalk);

} // namespace
} // namespace amorelle
