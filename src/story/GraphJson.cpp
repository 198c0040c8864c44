/*
 * Turns JSON text into a DialogueGraph with one reader function per kind of object, each wrapping
 * its value in a JsonFields that knows the path for error messages. readGraph fills the four node
 * lists, and nested replicas, variants and conditions are read the same way. A fault deep inside
 * is thrown as a JsonProblem, which parseGraphJson turns into an Error, so a caller gets a whole
 * graph or none.
 */
#include "story/GraphJson.h"

#include "platform/FileIO.h"
#include "platform/JsonFields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace amorelle {
namespace {

using nlohmann::json;

// A name's position is the number stored for it, so the order must match DialogueEmotion: "Sad" at
// position 2 becomes DialogueEmotion::Sad = 2. A name inserted in the middle would shift the ones
// after it.
constexpr std::array emotionNames{"Default", "Happy", "Sad", "Surprised", "Fear", "Angry", "Thinked"};
constexpr std::array conditionNames{"equal", "larger", "less"};

Condition readCondition(const json& value, const std::string& path) {
    JsonFields reader(value, path);
    Condition condition(reader.integer("key"));
    // The field may be left out, and a number without a name is kept rather than refused.
    condition.cond = static_cast<ConditionEnum>(reader.enumeration("cond", conditionNames, false, true));
    reader.finish();
    return condition;
}

// Outs keep their authored order because they are chosen by position: condition 1 of a keyable
// branch selects outNodesids[1].
void readBase(JsonFields& reader, BaseNodeInfo& node) {
    const json& outs = reader.array("outNodesids", true);
    for (size_t i = 0; i < outs.size(); ++i)
        node.outNodesids.push_back(jsonInt32(outs[i], reader.elementPath("outNodesids", i)));
}

DialogueInfo readLine(const json& value, const std::string& path) {
    JsonFields reader(value, path);
    // Person first, then id: both are int32_t, so swapped arguments would still compile.
    DialogueInfo node(reader.integer("personId", true), reader.integer("nodeId", true));
    readBase(reader, node);
    // The constructor puts in one default replica; left there, it would show as a "Replica..."
    // line before the authored ones.
    node.replicas.clear();
    const json& replicas = reader.array("replicas", true);
    for (size_t i = 0; i < replicas.size(); ++i) {
        JsonFields line(replicas[i], reader.elementPath("replicas", i));
        DialogueReplica replica;
        replica.replicaTex = line.text("replicaTex", true);
        // An emotion or action number this game does not know is kept: playback logs it and goes on
        // (the default face, the action skipped), and the content check names it.
        replica.emotion =
            static_cast<DialogueEmotion>(line.enumeration("emotion", emotionNames, false, true));
        line.finish();
        node.replicas.push_back(std::move(replica));
    }
    reader.finish();
    return node;
}

DialogueCaseVariant readVariant(const json& value, const std::string& path) {
    JsonFields reader(value, path);
    DialogueCaseVariant variant;
    variant.text = reader.text("text", true);
    variant.isPaid = reader.boolean("isPaid");
    variant.isReaction = reader.boolean("isReaction");
    variant.isCondition = reader.boolean("isCondition");
    variant.price = reader.integer("price");
    variant.reactParName = reader.text("reactParName");
    variant.reactParDelta = reader.integer("reactParDelta");
    variant.condParName = reader.text("condParName");
    if (const json* condition = reader.get("condition"))
        variant.condition = readCondition(*condition, reader.pathOf("condition"));
    reader.finish();
    return variant;
}

DialogueCaseInfo readChoice(const json& value, const std::string& path) {
    JsonFields reader(value, path);
    const int32_t id = reader.integer("nodeId", true);
    DialogueCaseInfo node(reader.text("key", true), reader.text("textInfo"), id);
    readBase(reader, node);
    node.payVariants = reader.boolean("payVariants");
    node.personId = reader.integer("personId");
    // Start from an empty list, so that a variant's position in the file is also its index here.
    node.caseVariants.clear();
    const json& variants = reader.array("caseVariants", true);
    for (size_t i = 0; i < variants.size(); ++i)
        node.caseVariants.push_back(readVariant(variants[i], reader.elementPath("caseVariants", i)));
    reader.finish();
    return node;
}

DialogueKeyOutsInfo readBranch(const json& value, const std::string& path) {
    JsonFields reader(value, path);
    const int32_t id = reader.integer("nodeId", true);
    DialogueKeyOutsInfo node(reader.text("key", true), id);
    readBase(reader, node);
    node.isKeyable = reader.boolean("isKeyable");
    const json& keys = reader.array("outNodesKeys");
    for (size_t i = 0; i < keys.size(); ++i)
        node.outNodesKeys.push_back(readCondition(keys[i], reader.elementPath("outNodesKeys", i)));
    reader.finish();
    return node;
}

DialogueActionInfo readAction(const json& value, const std::string& path) {
    JsonFields reader(value, path);
    DialogueActionInfo node(reader.integer("nodeId", true));
    readBase(reader, node);
    // Required, unlike emotion and cond.
    node.actionType = static_cast<ActionType>(reader.enumeration("actionType", actionTypeNames, true, true));
    node.StringParametr = reader.text("StringParametr");
    reader.finish();
    return node;
}

DialogueGraph readGraph(const json& value) {
    // The root has an empty path, so problems are named from the top-level field down.
    JsonFields reader(value, "");
    DialogueGraph graph;
    graph.startIndex = reader.integer("startIndex", true);
    // Each kind of node in its own list, read by its own reader.
    auto readAll = [&reader](const char* name, auto& into, auto read) {
        const json& nodes = reader.array(name);
        for (size_t i = 0; i < nodes.size(); ++i) into.push_back(read(nodes[i], reader.elementPath(name, i)));
    };
    readAll("dialogNodes", graph.dialogNodes, readLine);
    readAll("caseNodes", graph.caseNodes, readChoice);
    readAll("conditionNodes", graph.conditionNodes, readBranch);
    readAll("actionNodes", graph.actionNodes, readAction);
    // finish() comes after the last field has been asked for; a field added to the format has to
    // be read above it.
    reader.finish();
    return graph;
}

} // namespace

Result<DialogueGraph> parseGraphJson(std::string_view text, std::string_view sourceName) {
    const std::string source(sourceName);
    json document;
    // Syntax errors are caught apart from the content errors below, which have a field path to
    // report.
    try {
        document = json::parse(text);
    } catch (const json::exception& error) {
        return Error{"graph " + source + " is not JSON: " + error.what()};
    }
    try {
        return readGraph(document);
    } catch (const JsonProblem& problem) {
        return Error{"graph " + source + ": " + problem.where + ": " + problem.what};
    }
}

Result<DialogueGraph> loadGraphJson(const std::filesystem::path& path) {
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) return Error{"graph " + path.string() + " cannot be read: " + bytes.error()};
    // The path doubles as the source name, so a parse error names the file.
    return parseGraphJson(*bytes, path.string());
}

} // namespace amorelle
