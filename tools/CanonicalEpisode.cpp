/*
 * Turns a parsed graph or text table into a single fixed spelling, so that sources which play
 * alike give equal bytes. canonicalGraphJson writes four lists in a set order; list sorts the
 * nodes of one list by id and passes them to a writer for that kind of node. The writers build
 * ordered JSON objects, whose fields keep the order of insertion, and share base for the id and
 * the outs. Changing the order or the presence of a field here changes the bytes, and so the hash,
 * of shipped graphs.
 */
#include "CanonicalEpisode.h"

#include "story/GraphJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace amorelle::tool {
namespace {

using nlohmann::ordered_json;

// Indexed by the number of the emotion, so the order must follow the enumeration. The same holds
// for the condition names below.
constexpr std::array canonicalEmotionNames{"Default", "Happy", "Sad",    "Surprised",
                                           "Fear",    "Angry", "Thinked"};
constexpr std::array conditionNames{"equal", "larger", "less"};

// A name where the value has one, else the number, which the graph reader takes too.
template <size_t N> ordered_json named(const std::array<const char*, N>& names, int32_t value) {
    // A number outside the table is written as it is: with seven names, 6 gives the last one and 7
    // gives the number 7.
    if (value >= 0 && static_cast<size_t>(value) < N) return names[static_cast<size_t>(value)];
    return value;
}

ordered_json condition(const Condition& condition) {
    return {{"key", condition.key}, {"cond", named(conditionNames, static_cast<int32_t>(condition.cond))}};
}

// Takes outs by value because it rewrites them: an empty list becomes [-1], and [4, -7] becomes
// [4, -1].
ordered_json base(const BaseNodeInfo& node, std::vector<int32_t> outs) {
    // Every way of ending an episode reads the same to the game.
    if (outs.empty()) outs.push_back(-1);
    for (int32_t& out : outs) out = std::max(out, -1);
    return {{"nodeId", node.nodeId}, {"outNodesids", outs}};
}

// Lines and actions only ever take their first out.
std::vector<int32_t> firstOut(const BaseNodeInfo& node) {
    return {node.outNodesids.empty() ? -1 : node.outNodesids.front()};
}

template <typename Node> std::vector<const Node*> byId(const std::vector<Node>& nodes) {
    std::vector<const Node*> sorted;
    sorted.reserve(nodes.size());
    for (const Node& node : nodes) sorted.push_back(&node);
    // Stable, so nodes sharing an id keep their source order and the output does not vary between
    // runs. The pointers refer into the caller's vector, which must outlive them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Node* a, const Node* b) { return a->nodeId < b->nodeId; });
    return sorted;
}

ordered_json line(const DialogueInfo& node) {
    ordered_json json = base(node, firstOut(node));
    // Negative ids are all written as -1.
    json["personId"] = std::max(node.personId, -1);
    ordered_json replicas = ordered_json::array();
    for (const DialogueReplica& replica : node.replicas) {
        ordered_json one{{"replicaTex", replica.replicaTex}};
        if (replica.emotion != DialogueEmotion::Default)
            one["emotion"] = named(canonicalEmotionNames, static_cast<int32_t>(replica.emotion));
        replicas.push_back(std::move(one));
    }
    json["replicas"] = std::move(replicas);
    return json;
}

ordered_json choice(const DialogueCaseInfo& node) {
    // Option i takes out i; writing each option's out makes two lists of outs that play alike read alike.
    std::vector<int32_t> outs;
    // An empty list of outs is handled here, before the lookup, and gives -1 for the option.
    for (size_t i = 0; i < node.caseVariants.size(); ++i)
        outs.push_back(node.outNodesids.empty() ? -1 : node.getOutNodeForKey(static_cast<int32_t>(i)));
    // Without options there is nothing to pair outs with, so the node's own list is kept.
    ordered_json json = base(node, node.caseVariants.empty() ? node.outNodesids : outs);
    json["key"] = node.key;
    if (!node.textInfo.empty()) json["textInfo"] = node.textInfo;
    bool anyPaid = false;
    ordered_json options = ordered_json::array();
    for (size_t i = 0; i < node.caseVariants.size(); ++i) {
        const DialogueCaseVariant& option = node.caseVariants[i];
        ordered_json one{{"text", option.text}};
        // Both the node's flag and the option's must allow payment. Otherwise isPaid and price are
        // dropped, so a price that is never charged does not alter the bytes.
        if (node.payVariants && node.isPayedVariant(static_cast<int32_t>(i))) {
            anyPaid = true;
            one["isPaid"] = true;
            one["price"] = option.price;
        }
        if (option.isReaction) {
            one["isReaction"] = true;
            one["reactParName"] = option.reactParName;
            one["reactParDelta"] = option.reactParDelta;
        }
        if (option.isCondition) {
            one["isCondition"] = true;
            one["condParName"] = option.condParName;
            one["condition"] = condition(option.condition);
        }
        options.push_back(std::move(one));
    }
    // Written only if some option really costs something; a flag on a node with free options alone
    // leaves no trace.
    if (anyPaid) json["payVariants"] = true;
    json["caseVariants"] = std::move(options);
    return json;
}

ordered_json branch(const DialogueKeyOutsInfo& node) {
    // Without keyed conditions there is no list to trim the outs by, so all of them are kept.
    if (!node.isKeyable) {
        ordered_json json = base(node, node.outNodesids);
        json["key"] = node.key;
        return json;
    }
    // Condition i selects out i; an out past the conditions is never taken.
    std::vector<int32_t> outs;
    // The qualified call picks the base class's lookup by position, even if the node type has its
    // own meaning for a key.
    for (size_t i = 0; i < node.outNodesKeys.size(); ++i)
        outs.push_back(
            node.outNodesids.empty() ? -1 : node.BaseNodeInfo::getOutNodeForKey(static_cast<int32_t>(i)));
    // A keyed node with no conditions is reduced to its first out.
    ordered_json json = base(node, node.outNodesKeys.empty() ? firstOut(node) : outs);
    json["key"] = node.key;
    json["isKeyable"] = true;
    ordered_json conditions = ordered_json::array();
    for (const Condition& one : node.outNodesKeys) conditions.push_back(condition(one));
    json["outNodesKeys"] = std::move(conditions);
    return json;
}

ordered_json action(const DialogueActionInfo& node) {
    ordered_json json = base(node, firstOut(node));
    const char* name = actionTypeName(node.actionType);
    // The lookup signals a missing name with this exact text, so the two must stay in step; such a
    // type is written as its number.
    json["actionType"] = std::string(name) == "unknown action"
                             ? ordered_json(static_cast<int32_t>(node.actionType))
                             : ordered_json(name);
    if (!node.StringParametr.empty()) json["StringParametr"] = node.StringParametr;
    return json;
}

// Starts with a comma, so something must already stand before it in the object. dump() without an
// indent keeps a node on one line, which puts one node on each line of the file. An empty list is
// still written, as [].
template <typename Node, typename Write>
void list(std::string& out, const char* name, const std::vector<Node>& nodes, Write write) {
    out += ",\n\"";
    out += name;
    out += "\": [";
    bool first = true;
    for (const Node* node : byId(nodes)) {
        out += first ? "\n" : ",\n";
        out += write(*node).dump();
        first = false;
    }
    out += "]";
}

} // namespace

std::string canonicalGraphJson(const DialogueGraph& graph) {
    std::string out = "{\"startIndex\": " + std::to_string(graph.startIndex);
    list(out, "dialogNodes", graph.dialogNodes, line);
    list(out, "caseNodes", graph.caseNodes, choice);
    list(out, "conditionNodes", graph.conditionNodes, branch);
    list(out, "actionNodes", graph.actionNodes, action);
    out += "}\n";
    return out;
}

std::string canonicalTextTable(const TextTable& table) {
    std::vector<const TextTable::value_type*> rows;
    size_t cells = 0;
    // Empty cells at the end of a line count for nothing: "key<TAB>text<TAB>" is "key<TAB>text".
    for (const auto& row : table) {
        rows.push_back(&row);
        // Counts the cells up to the last filled one but stops at 1, so a row of three empty cells
        // counts as one.
        size_t used = row.second.size();
        while (used > 1 && row.second[used - 1].empty()) --used;
        cells = std::max(cells, used);
    }
    // Settles the order of the lines, which then does not depend on how the table iterates.
    std::sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string out;
    for (const auto* row : rows) {
        out += row->first;
        // Pads short rows and cuts surplus empty cells. With a width of 2, a row holding only "a"
        // becomes key, tab, a, tab.
        for (size_t i = 0; i < cells; ++i) {
            out += '\t';
            if (i < row->second.size()) out += row->second[i];
        }
        out += '\n';
    }
    return out;
}

} // namespace amorelle::tool
