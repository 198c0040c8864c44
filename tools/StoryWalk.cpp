/*
 * Walks an episode's graph as a set of states, a node together with the parameter values held
 * there, and reports endings, endless loops, outs to nowhere, unreached nodes, text counts and the
 * dearest path. walkSources loads a novel's episodes in number order, and parametersRead works out
 * from the graphs which parameters matter and within what bounds. walkEpisode then runs an
 * EpisodeWalker from each parameter set the previous episode could end with, and the sets it ends
 * with start the next one. The bounds must be known before a walk, since setValue uses them to
 * merge states with the same future. noteFindings turns the results into findings with a place in
 * the source, and describeWalk prints them.
 */
#include "StoryWalk.h"

#include "ActionParameters.h"
#include "JsonPositions.h"

#include "platform/FileIO.h"
#include "story/ActionParameter.h"
#include "story/GraphJson.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

// A parameter never set is absent from the map and reads as 0, the same as one that setValue
// erased.
int32_t valueOf(const StoryParameters& parameters, const std::string& name) {
    const auto found = parameters.find(name);
    return found == parameters.end() ? 0 : found->second;
}

// A parameter left at 0 reads as one never set, so the two are one state.
void setValue(StoryParameters& parameters, const std::string& name, int32_t value,
              const ReadParameters& read) {
    // A parameter that nothing reads cannot change the way on, so it is left out of the state and
    // does not split it in two.
    const auto found = read.find(name);
    if (found == read.end()) return;
    // The bounds fold values with the same future together: with atMost 3, both 7 and 4 are stored
    // as 3. The order of the two clamps does not matter, as parametersRead gives an atMost of at
    // least 1 and an atLeast of at most -1, so 0 always lies between them.
    if (found->second.atMost) value = std::min(value, *found->second.atMost);
    if (found->second.atLeast) value = std::max(value, *found->second.atLeast);
    if (value == 0)
        parameters.erase(name);
    else
        parameters[name] = value;
}

// Words are whatever white space separates, so punctuation stays with its word and a dash standing
// alone counts as one.
size_t wordsIn(const std::string& text) {
    std::istringstream stream(text);
    size_t count = 0;
    for (std::string word; stream >> word;) ++count;
    return count;
}

// One step a playthrough can take from a state: where it leads and what it costs.
struct Step {
    // An out below 0 ends the episode; kMissing marks an out that names no node.
    int32_t out = -1;
    // The parameters after the step, already bounded by setValue; with the out they make up the
    // next state.
    StoryParameters parameters;
    int32_t crystals = 0;
};

// The steps from one node with one parameter set, as playback would take them.
std::vector<Step> stepsFrom(const BaseNodeInfo& node, const StoryParameters& parameters,
                            const ReadParameters& read) {
    // A node without outs ends the episode, so it gives -1 without asking for a key. Otherwise the
    // key picks the out: 0 for lines and actions, the option's index for choices, the parameter's
    // value for branches.
    auto along = [&](int32_t key, StoryParameters next, int32_t crystals = 0) {
        return Step{node.outNodesids.empty() ? -1 : node.getOutNodeForKey(key), std::move(next), crystals};
    };
    switch (node.kind()) {
    case NodeKind::Line:
        return {along(0, parameters)};
    case NodeKind::Choice: {
        // The casts here and below rely on kind() naming the node's real type.
        const auto& choice = static_cast<const DialogueCaseInfo&>(node);
        std::vector<Step> steps;
        // A dimmed option can still be picked, so every option is a way on.
        for (size_t i = 0; i < choice.caseVariants.size(); ++i) {
            const DialogueCaseVariant& option = choice.caseVariants[i];
            // Each option starts from its own copy, so the reaction of one option does not leak
            // into the next.
            StoryParameters next = parameters;
            if (option.isReaction)
                setValue(next, option.reactParName, valueOf(next, option.reactParName) + option.reactParDelta,
                         read);
            // The choice stores the picked index under its own key, after the reaction. If both
            // name the same parameter, the index is what stays.
            setValue(next, choice.key, static_cast<int32_t>(i), read);
            // A price counts only when the option is paid and the choice has payVariants set; a
            // negative price counts as 0, so no step lowers the cost of a path.
            const int32_t price = choice.isPayedVariant(static_cast<int32_t>(i)) && choice.payVariants
                                      ? std::max(option.price, 0)
                                      : 0;
            steps.push_back(along(static_cast<int32_t>(i), std::move(next), price));
        }
        return steps;
    }
    case NodeKind::Branch: {
        const auto& branch = static_cast<const DialogueKeyOutsInfo&>(node);
        // A branch changes nothing and costs nothing: the stored value alone picks the out, with 0
        // for a parameter never set.
        return {along(valueOf(parameters, branch.key), parameters)};
    }
    case NodeKind::Action: {
        const auto& action = static_cast<const DialogueActionInfo&>(node);
        StoryParameters next = parameters;
        // A change adds to the value held and a plain set replaces it: from 2, a change of 3 gives
        // 5 and a set to 3 gives 3, before the bounds. An action that sets no parameter passes the
        // state on as it is.
        if (const std::optional<ParameterSet> set = parameterSetBy(action.actionType, action.StringParametr))
            setValue(next, set->name, (set->change ? valueOf(next, set->name) : 0) + set->number, read);
        return {along(0, std::move(next))};
    }
    }
    return {};
}

// Builds the state graph of one episode and draws the report from it. It keeps references to the
// graph, the bounds, the limits and the report, so these must outlive it, and it serves a single
// walk because its containers are not cleared.
class EpisodeWalker {
public:
    EpisodeWalker(DialogueGraph& graph, const ReadParameters& read, const WalkLimits& limits,
                  EpisodeWalk& report)
        : graph_(graph), read_(read), limits_(limits), report_(report) {}

    // All starts are explored into one shared state graph before the other passes run, since those
    // size their tables by the number of states and read the finished steps.
    void walk(const std::vector<StoryParameters>& starts) {
        for (const StoryParameters& start : starts) explore(graph_.startIndex, start);
        report_.states = states_.size();
        findEndlessLoops();
        findMostExpensive(starts);
        noteUnreached();
    }

private:
    // Indexes into states_ start at 0, so -1 cannot be mistaken for a state.
    static constexpr int32_t kEnd = -1;

    struct State {
        int32_t node;
        StoryParameters parameters;
        // Indexes of the states reached, with the crystals each step costs; kEnd for the episode's end.
        std::vector<std::pair<int64_t, int32_t>> next;
    };

    // Node 5 with a=1 and b=2 gives "5", "a=1" and "b=2" joined by the \x1f character. Two equal
    // sets must iterate in the same order to give the same key, or one state would be walked
    // twice.
    static std::string keyOf(int32_t node, const StoryParameters& parameters) {
        std::string key = std::to_string(node);
        for (const auto& [name, value] : parameters) key += '\x1f' + name + '=' + std::to_string(value);
        return key;
    }

    // The index of a state, walking it first when it is new; none when the node does not exist.
    std::optional<int64_t> explore(int32_t node, const StoryParameters& parameters) {
        const std::string key = keyOf(node, parameters);
        if (auto found = index_.find(key); found != index_.end()) return found->second;
        if (!graph_.findNode(node)) return std::nullopt;
        // A new state over the limit gives none as well; states already known are still found
        // above, even when the limit is reached.
        if (states_.size() >= limits_.maxStates) {
            report_.stoppedAtLimit = true;
            return std::nullopt;
        }
        // An explicit stack: a long episode is a long chain of states, deeper than the call stack.
        std::vector<int64_t> pending{add(key, node, parameters)};
        while (!pending.empty()) {
            const int64_t current = pending.back();
            pending.pop_back();
            // Copied rather than referenced: add() below can grow states_ and move its elements,
            // which is also why states_[current] is looked up anew at each use.
            const int32_t at = states_[current].node;
            const BaseNodeInfo& info = *graph_.findNode(at);
            for (Step& step : stepsFrom(info, states_[current].parameters, read_)) {
                if (step.out < 0) {
                    // The ending is the node the episode stops at, so several parameter sets that
                    // stop there count as one ending.
                    report_.endings.insert(at);
                    // The node is fixed at 0 here so that the key depends on the parameters alone:
                    // two endings that leave the same set pass on one start to the next episode.
                    if (ends_.insert(keyOf(0, step.parameters)).second)
                        endParameters_.push_back(step.parameters);
                    states_[current].next.emplace_back(kEnd, step.crystals);
                    continue;
                }
                if (!graph_.findNode(step.out)) {
                    // The pair goes into a set, so a missing out is reported once however many
                    // states run into it. The state is also kept in stops_, or findEndlessLoops
                    // could take it for a loop.
                    missing_.insert({at, step.out});
                    stops_.insert(current);
                    continue;
                }
                const std::string nextKey = keyOf(step.out, step.parameters);
                auto found = index_.find(nextKey);
                int64_t target;
                if (found != index_.end()) {
                    target = found->second;
                } else if (states_.size() >= limits_.maxStates) {
                    // Only this step is cut off. States still pending are walked on, and their
                    // steps to known states are recorded, so the graph stays whole among the
                    // states it has.
                    report_.stoppedAtLimit = true;
                    stops_.insert(current);
                    continue;
                } else {
                    // add() enters the state in the index before it is walked. A way that comes
                    // back to it then finds it there, so each state is pushed once and loops in
                    // the story do not keep the walk going.
                    target = add(nextKey, step.out, std::move(step.parameters));
                    pending.push_back(target);
                }
                states_[current].next.emplace_back(target, step.crystals);
            }
        }
        return index_.at(key);
    }

    // Only records the state, with no steps yet; the caller checks the limit and that the node
    // exists, and puts the state on the pending stack.
    int64_t add(const std::string& key, int32_t node, StoryParameters parameters) {
        const auto index = static_cast<int64_t>(states_.size());
        states_.push_back({node, std::move(parameters), {}});
        index_.emplace(key, index);
        reached_.insert(node);
        return index;
    }

    // States from which no way leads to the episode's end: the player is caught in a loop for good.
    // Ways that stop at a missing out or at the walk's limit are reported as that, not as a loop.
    void findEndlessLoops() {
        // The steps turned round: for each state, those that lead straight to it. Starting from
        // the states that end the episode and going backwards marks each state with a way out in
        // one pass, without a search from every state.
        std::vector<std::vector<int64_t>> before(states_.size());
        std::vector<bool> leaves(states_.size(), false);
        std::vector<int64_t> queue;
        auto leave = [&](int64_t state) {
            // A state enters the queue only when first marked, so the backward pass finishes even
            // where states form a circle.
            if (leaves[state]) return;
            leaves[state] = true;
            queue.push_back(state);
        };
        for (size_t i = 0; i < states_.size(); ++i)
            for (const auto& [target, crystals] : states_[i].next) {
                if (target == kEnd)
                    leave(static_cast<int64_t>(i));
                else
                    before[target].push_back(static_cast<int64_t>(i));
            }
        // What lies behind a cut-off step is unknown, so these states count as leaving, and so
        // does whatever leads to them.
        for (int64_t state : stops_) leave(state);
        while (!queue.empty()) {
            const int64_t state = queue.back();
            queue.pop_back();
            for (int64_t previous : before[state]) leave(previous);
        }
        // Of the stuck states, those that come back to themselves are the loop; the rest only lead into it.
        std::set<int32_t> loop;
        // With steps 4 to 5, 5 to 6 and 6 to 5 and no other out, all three are stuck, but only 5
        // and 6 come back to themselves, so the loop reads 5, 6. Separate loops in one episode
        // share a single entry, sorted by node id.
        for (size_t i = 0; i < states_.size(); ++i)
            if (!leaves[i] && comesBack(static_cast<int64_t>(i), leaves)) loop.insert(states_[i].node);
        if (!loop.empty()) report_.endlessLoops.emplace_back(loop.begin(), loop.end());
    }

    // True when a way from a stuck state returns to it; a stuck state only ever leads to stuck states.
    bool comesBack(int64_t from, const std::vector<bool>& leaves) const {
        // The starting state is not put in seen; reaching it again is tested first and ends the
        // search. The set keeps a smaller circle further along from being followed forever.
        std::vector<int64_t> pending{from};
        std::set<int64_t> seen;
        while (!pending.empty()) {
            const int64_t state = pending.back();
            pending.pop_back();
            for (const auto& [target, crystals] : states_[state].next) {
                if (target == kEnd || leaves[target]) continue;
                if (target == from) return true;
                if (seen.insert(target).second) pending.push_back(target);
            }
        }
        return false;
    }

    // The dearest way from a start to an end, each state counted once per way (a loop adds nothing).
    void findMostExpensive(const std::vector<StoryParameters>& starts) {
        // Marks a state from which no end has been found. It is tested before anything is added to
        // it, so it does not enter a sum.
        constexpr int64_t none = std::numeric_limits<int64_t>::min();
        std::vector<int64_t> best(states_.size(), none);
        std::vector<uint8_t> mark(states_.size(), 0); // 0 new, 1 on the way, 2 done
        struct Frame {
            int64_t state;
            size_t next;
        };
        // best and mark carry over from one start to the next, so a state finished under an
        // earlier start is read and not descended into again.
        for (const StoryParameters& start : starts) {
            const auto found = index_.find(keyOf(graph_.startIndex, start));
            // A start has no state when the start node does not exist or the state limit was
            // reached before it.
            if (found == index_.end()) continue;
            std::vector<Frame> stack{{found->second, 0}};
            mark[found->second] = 1;
            while (!stack.empty()) {
                Frame& frame = stack.back();
                const auto& next = states_[frame.state].next;
                if (frame.next < next.size()) {
                    // The position moves on before a push, because push_back can move the frames
                    // and leave the frame reference dangling. After a push the loop goes round and
                    // takes the top frame afresh.
                    const auto [target, crystals] = next[frame.next++];
                    if (target == kEnd) {
                        // A step to the end has its full cost at once; steps to other states must
                        // wait until those are done.
                        best[frame.state] = std::max(best[frame.state], static_cast<int64_t>(crystals));
                    } else if (mark[target] == 0) {
                        // A target already on the way is not pushed again, which is what stops the
                        // descent in a loop.
                        mark[target] = 1;
                        stack.push_back({target, 0});
                    }
                    continue;
                }
                // Every step is known now: take the dearest that reaches an end.
                for (const auto& [target, crystals] : next)
                    if (target != kEnd && mark[target] == 2 && best[target] != none)
                        best[frame.state] = std::max(best[frame.state], best[target] + crystals);
                // If A ends at a cost of 3 or goes to B for 5, and B ends at a cost of 0, then
                // best is 0 for B and the larger of 3 and 5, so 5, for A.
                mark[frame.state] = 2;
                stack.pop_back();
            }
            if (best[found->second] != none)
                report_.mostExpensivePath = std::max(report_.mostExpensivePath, best[found->second]);
        }
    }

    void noteUnreached() {
        auto note = [&](const BaseNodeInfo& node) {
            // A node counts as reached if it was entered with at least one parameter set.
            if (!reached_.contains(node.nodeId)) report_.unreached.push_back(node.nodeId);
        };
        for (const auto& node : graph_.dialogNodes) note(node);
        for (const auto& node : graph_.caseNodes) note(node);
        for (const auto& node : graph_.conditionNodes) note(node);
        for (const auto& node : graph_.actionNodes) note(node);
        // std::unique drops only neighbours that are equal, so the sort must come first; it also
        // makes the first id the lowest, where noteFindings places its warning.
        std::sort(report_.unreached.begin(), report_.unreached.end());
        report_.unreached.erase(std::unique(report_.unreached.begin(), report_.unreached.end()),
                                report_.unreached.end());
        report_.missingOuts.assign(missing_.begin(), missing_.end());
        report_.endParameters = endParameters_;
    }

    DialogueGraph& graph_;
    const ReadParameters& read_;
    const WalkLimits& limits_;
    EpisodeWalk& report_;
    // A state's position here is its identity in index_, stops_ and the steps, so states are only
    // ever appended.
    std::vector<State> states_;
    std::unordered_map<std::string, int64_t> index_;
    std::set<int32_t> reached_;
    std::set<std::pair<int32_t, int32_t>> missing_;
    // The keys of the sets in endParameters_, which itself keeps the order in which they were
    // found.
    std::set<std::string> ends_;
    std::vector<StoryParameters> endParameters_;
    // States with at least one step cut off by a missing out or by the limit.
    std::set<int64_t> stops_;
};

// Counts over the whole graph, reached or not. A key used in two places counts twice, and a
// replica whose key has no text is still a line but adds no words.
void countTexts(const DialogueGraph& graph, const TextTable& texts, EpisodeWalk& report) {
    auto words = [&](const std::string& key) {
        const auto found = texts.find(key);
        if (found == texts.end()) return;
        for (size_t language = 0; language < report.words.size() && language < found->second.size();
             ++language)
            report.words[language] += wordsIn(found->second[language]);
    };
    for (const auto& node : graph.dialogNodes)
        for (const auto& replica : node.replicas) {
            ++report.lines;
            words(replica.replicaTex);
        }
    for (const auto& node : graph.caseNodes) {
        if (!node.textInfo.empty()) words(node.textInfo);
        for (const auto& option : node.caseVariants) words(option.text);
    }
}

std::string joined(const std::vector<int32_t>& ids) {
    std::string text;
    for (int32_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
    return text;
}

} // namespace

// Collects, over all the graphs given, the values each parameter is compared with or set to and
// the directions it is changed in, then turns that into bounds. Only parameters that some branch
// or option condition reads get an entry.
ReadParameters parametersRead(const std::vector<const DialogueGraph*>& graphs) {
    struct Use {
        bool read = false;
        bool rises = false;
        bool falls = false;
        // 0 is the value of a parameter never set.
        int32_t lowest = 0;
        int32_t highest = 0;
        void value(int32_t number) {
            lowest = std::min(lowest, number);
            highest = std::max(highest, number);
        }
        // A delta of 0 sets neither flag, so it does not cost the parameter a bound.
        void change(int32_t delta) {
            rises |= delta > 0;
            falls |= delta < 0;
        }
    };
    std::map<std::string, Use> uses;
    for (const DialogueGraph* graph : graphs) {
        for (const auto& branch : graph->conditionNodes) {
            Use& use = uses[branch.key];
            use.read = true;
            // A keyable branch compares with the keys it lists. Otherwise the value is the out's
            // position, so four outs make 3 the highest value that matters.
            if (branch.isKeyable)
                for (const auto& condition : branch.outNodesKeys) use.value(condition.key);
            else
                use.value(static_cast<int32_t>(branch.outNodesids.size()) - 1);
        }
        for (const auto& choice : graph->caseNodes) {
            // A choice stores the picked index, so three options can store up to 2.
            uses[choice.key].value(static_cast<int32_t>(choice.caseVariants.size()) - 1);
            for (const auto& option : choice.caseVariants) {
                if (option.isCondition) {
                    // A condition counts as a read, so states that differ in this parameter stay
                    // apart.
                    uses[option.condParName].read = true;
                    uses[option.condParName].value(option.condition.key);
                }
                if (option.isReaction) uses[option.reactParName].change(option.reactParDelta);
            }
        }
        for (const auto& action : graph->actionNodes) {
            const std::optional<ParameterSet> set = parameterSetBy(action.actionType, action.StringParametr);
            if (!set) continue;
            if (set->change)
                uses[set->name].change(set->number);
            else
                uses[set->name].value(set->number);
        }
    }
    ReadParameters read;
    for (const auto& [name, use] : uses) {
        if (!use.read) continue;
        ReadParameter& bounds = read[name];
        // If the highest value used is 2 and nothing lowers the parameter, 3 and 7 act alike from
        // here on, so 3 is enough. If something lowers it by 5, 7 becomes 2 but 3 becomes -2, so
        // there is no upper bound. The lower bound mirrors this.
        if (!use.falls) bounds.atMost = use.highest + 1;
        if (!use.rises) bounds.atLeast = use.lowest - 1;
    }
    return read;
}

EpisodeWalk walkEpisode(DialogueGraph& graph, const TextTable& texts,
                        const std::vector<StoryParameters>& starts, const ReadParameters& read,
                        const WalkLimits& limits) {
    // What the earlier episodes left is held to this episode's bounds too, so equal futures are one start.
    std::set<std::string> seen;
    std::vector<StoryParameters> bounded;
    for (const StoryParameters& start : starts) {
        StoryParameters kept;
        // Rebuilding through setValue drops parameters no longer read and zeros, and clamps the
        // rest. With atMost 3, starts of 3 and 7 become one.
        for (const auto& [name, value] : start) setValue(kept, name, value, read);
        std::string key;
        for (const auto& [name, value] : kept) key += name + '=' + std::to_string(value) + '\x1f';
        if (seen.insert(key).second) bounded.push_back(std::move(kept));
    }
    EpisodeWalk report;
    report.starts = bounded.size();
    // The walker writes into report through a reference, so the report is complete only once
    // walk() has returned.
    EpisodeWalker walker(graph, read, limits, report);
    walker.walk(bounded);
    countTexts(graph, texts, report);
    return report;
}

// Where each node was written: its place in the graph's JSON, or in the story script it was compiled from.
std::map<int32_t, Position> placesOfNodes(const DialogueGraph& graph, const std::string& text,
                                          const SourceFile& file) {
    // The JSON is searched for positions only when the file brings no places of its own, as a
    // compiled script does.
    std::optional<JsonPositions> positions;
    if (!file.places) positions.emplace(text);
    std::map<int32_t, Position> places;
    auto note = [&](const char* list, const auto& nodes) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            const std::string path = std::string(list) + "[" + std::to_string(i) + "]";
            Position at;
            if (positions) {
                at = positions->of(path);
            } else if (const auto found = file.places->find(path); found != file.places->end()) {
                at = found->second;
            }
            // If two nodes share an id, emplace keeps the place of the first, in the order of the
            // lists below.
            places.emplace(nodes[i].nodeId, at);
        }
    };
    note("dialogNodes", graph.dialogNodes);
    note("caseNodes", graph.caseNodes);
    note("conditionNodes", graph.conditionNodes);
    note("actionNodes", graph.actionNodes);
    return places;
}

// The walk's problems in the tool's one form, each at the first node it names.
void noteFindings(EpisodeWalk& walk, const std::map<int32_t, Position>& places) {
    // A node without a known place gets a default Position, so the finding is still made.
    auto at = [&](int32_t node) {
        const auto found = places.find(node);
        return found == places.end() ? Position{} : found->second;
    };
    // A loop is stored only when it has nodes, so front() has an id to give, and it is the lowest
    // one.
    for (const auto& loop : walk.endlessLoops)
        walk.findings.push_back({walk.file, at(loop.front()), Severity::Error,
                                 "nodes " + joined(loop) + " go round without a way to the end",
                                 "give the loop an out that leaves it"});
    for (const auto& [node, missing] : walk.missingOuts)
        walk.findings.push_back({walk.file, at(node), Severity::Error,
                                 "node " + std::to_string(node) + " leads to node " +
                                     std::to_string(missing) + ", which does not exist",
                                 "name an existing node, or -1 to end the episode"});
    if (!walk.unreached.empty())
        walk.findings.push_back({walk.file, at(walk.unreached.front()), Severity::Warning,
                                 "no playthrough reaches nodes " + joined(walk.unreached),
                                 "check the branches and choices that lead there"});
    if (walk.stoppedAtLimit)
        walk.findings.push_back({walk.file,
                                 {},
                                 Severity::Warning,
                                 "the walk stopped after " + std::to_string(walk.states) + " states",
                                 "the episode has more ways through than are walked"});
}

// An empty novel name means all novels, and episode 0 means all episodes. For a single episode the
// earlier ones are walked too, as its starts are what they leave.
std::vector<NovelWalk> walkSources(const fs::path& root, const std::string& novel, int episode,
                                   std::vector<Finding>& findings, const WalkLimits& limits) {
    // Files out of place are lint's to report; the walk only needs the graphs.
    std::vector<Finding> layout;
    const ContentSources sources = scanSources(root, layout);
    std::vector<NovelWalk> walks;
    bool novelFound = novel.empty();
    for (const NovelSources& novelSources : sources.novels) {
        if (!novel.empty() && novelSources.name != novel) continue;
        novelFound = true;
        NovelWalk walk{novelSources.name, {}, 0};
        // The first episode starts from one empty set, a player for whom nothing has been set.
        std::vector<StoryParameters> carried{StoryParameters{}};
        std::vector<EpisodeSources> episodes = novelSources.episodes;
        // ep10 comes after ep9, not after ep1.
        std::sort(episodes.begin(), episodes.end(), [](const EpisodeSources& a, const EpisodeSources& b) {
            // The number follows the first two characters of the name and is compared as a number;
            // std::stoi throws if none is there.
            return std::stoi(a.name.substr(2)) < std::stoi(b.name.substr(2));
        });
        struct Loaded {
            const EpisodeSources* sources;
            int number;
            DialogueGraph graph;
            std::map<int32_t, Position> places;
        };
        std::vector<Loaded> loaded;
        for (const EpisodeSources& episodeSources : episodes) {
            const int number = std::stoi(episodeSources.name.substr(2));
            // The list is sorted, so nothing after this one is wanted either. Parameters that only
            // those later episodes read then drop out of the states.
            if (episode != 0 && number > episode) break;
            if (!episodeSources.graph) continue;
            Result<std::string> graphText = readSource(*episodeSources.graph);
            Result<DialogueGraph> graph = graphText
                                              ? parseGraphJson(*graphText, episodeSources.graph->relative)
                                              : Result<DialogueGraph>(Error{graphText.error()});
            if (!graph) {
                findings.push_back({episodeSources.graph->relative,
                                    {},
                                    Severity::Error,
                                    graph.error(),
                                    "run amorelle-content lint for the whole story"});
                // Later episodes start from what this one leaves, which is unknown now, so loading
                // stops here while the ones before it are still walked.
                break;
            }
            // The places are taken while the graph is still here; the next line moves it away.
            std::map<int32_t, Position> places = placesOfNodes(*graph, *graphText, *episodeSources.graph);
            loaded.push_back({&episodeSources, number, std::move(*graph), std::move(places)});
        }
        // What an episode sets matters only if it or a later one reads it.
        std::vector<ReadParameters> readFromHere(loaded.size());
        std::vector<const DialogueGraph*> fromHere;
        // Runs from the last episode back, testing before it subtracts so that the unsigned index
        // does not wrap. With three episodes the last gets bounds from its own graph and the first
        // from all three. The pointers into loaded hold because it no longer grows.
        for (size_t i = loaded.size(); i-- > 0;) {
            fromHere.push_back(&loaded[i].graph);
            readFromHere[i] = parametersRead(fromHere);
        }
        bool episodeFound = episode == 0;
        for (size_t i = 0; i < loaded.size(); ++i) {
            const EpisodeSources& episodeSources = *loaded[i].sources;
            TextTable texts;
            // Without a readable text file the table stays empty: the walk runs the same and the
            // word counts are 0.
            if (episodeSources.text)
                if (Result<std::string> table = readSource(*episodeSources.text))
                    texts = parseTextTable(*table);
            EpisodeWalk result = walkEpisode(loaded[i].graph, texts, carried, readFromHere[i], limits);
            // The graph can be moved out only now, as the walk needed it in place and the bounds
            // for all episodes were read before this loop.
            result.graph = std::make_shared<DialogueGraph>(std::move(loaded[i].graph));
            result.texts = std::make_shared<const TextTable>(std::move(texts));
            result.tag = episodeSources.tag;
            result.file = episodeSources.graph->relative;
            // Needs result.file, set just above, as each finding copies it.
            noteFindings(result, loaded[i].places);
            carried = result.endParameters;
            // Caps the starts of the next episode, keeping the sets that were found first.
            if (carried.size() > limits.maxCarried) carried.resize(limits.maxCarried);
            // When no ending was found, the next episode is walked from an empty set rather than
            // not at all.
            if (carried.empty()) carried.emplace_back();
            // Earlier episodes are walked for the parameters they leave; only the asked one is reported.
            if (episode == 0 || loaded[i].number == episode) {
                episodeFound = true;
                // Each episode's dearest path is worked out on its own and added up: 30 and 45
                // give 75. It must be read before the result is moved into the list.
                walk.mostExpensivePath += result.mostExpensivePath;
                walk.episodes.push_back(std::move(result));
            }
        }
        if (!episodeFound)
            findings.push_back({novelSources.name,
                                {},
                                Severity::Error,
                                "the novel has no episode " + std::to_string(episode),
                                "name an episode it has"});
        walks.push_back(std::move(walk));
    }
    if (!novelFound)
        findings.push_back({novel,
                            {},
                            Severity::Error,
                            "no such novel in " + root.string(),
                            "name a novel by its folder, as n1"});
    return walks;
}

std::string describeWalk(const std::vector<NovelWalk>& novels) {
    std::ostringstream out;
    for (const NovelWalk& novel : novels) {
        for (const EpisodeWalk& episode : novel.episodes) {
            // Reads the first two languages of the word counts, so there must be at least two.
            out << episode.tag << ": " << episode.states << " states from " << episode.starts
                << " parameter set" << (episode.starts == 1 ? "" : "s") << ", " << episode.endings.size()
                << " ending" << (episode.endings.size() == 1 ? "" : "s") << ", " << episode.lines
                << " lines, " << episode.words[0] << " words in Russian, " << episode.words[1]
                << " in English, "
                << "the dearest path " << episode.mostExpensivePath << " crystals\n";
            for (const Finding& finding : episode.findings) out << formatFinding(finding) << "\n";
        }
        // With a single episode the total would only repeat the line above.
        if (novel.episodes.size() > 1)
            out << novel.name << ": the dearest path through the novel costs " << novel.mostExpensivePath
                << " crystals\n";
    }
    return out.str();
}

} // namespace amorelle::tool
