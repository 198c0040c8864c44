#include "story/GraphJson.h"

#include "platform/FileIO.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace amorelle {
namespace {

using nlohmann::json;

// Thrown inside the reader only, so the first problem ends the load with its place in the file.
struct Problem {
    std::string where;
    std::string what;
};

constexpr std::array emotionNames{"Default", "Happy", "Sad", "Surprised", "Fear", "Angry", "Thinked"};
constexpr std::array actionNames{"GO_TO",        "ChangeBG",     "LoadScene",     "ChangeClothes_scene",
                                 "StartClothes", "MakeSound",    "ChangeBGMusic", "PanoramaTo",
                                 "UseItem",      "GetItem",      "FadeInOut",     "ShowAd",
                                 "SetParamVal",  "DeltaParamVal"};
constexpr std::array conditionNames{"equal", "larger", "less"};

std::string typeName(const json& value) {
    if (value.is_number_integer()) return "an integer";
    if (value.is_number()) return "a fractional number";
    if (value.is_array() || value.is_object()) return std::string("an ") + value.type_name();
    return std::string("a ") + value.type_name();
}

int32_t toInt(const json& value, const std::string& path) {
    if (!value.is_number_integer()) throw Problem{path, "expected an integer, found " + typeName(value)};
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw Problem{path, "number out of the 32-bit range"};
        return static_cast<int32_t>(value.get<uint64_t>());
    }
    const int64_t number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        throw Problem{path, "number out of the 32-bit range"};
    return static_cast<int32_t>(number);
}

// One JSON object being read: knows its path and which fields were taken, so leftovers are errors.
class ObjectReader {
public:
    ObjectReader(const json& value, std::string path) : value_(value), path_(std::move(path)) {
        if (!value_.is_object())
            throw Problem{path_.empty() ? "the file" : path_,
                          "expected an object, found " + typeName(value_)};
    }

    int32_t integer(const char* name, bool required = false) {
        const json* value = field(name, required);
        return value ? toInt(*value, pathOf(name)) : 0;
    }

    bool boolean(const char* name) {
        const json* value = field(name, false);
        if (!value) return false;
        if (!value->is_boolean())
            throw Problem{pathOf(name), "expected true or false, found " + typeName(*value)};
        return value->get<bool>();
    }

    std::string text(const char* name, bool required = false) {
        const json* value = field(name, required);
        if (!value) return {};
        if (!value->is_string()) throw Problem{pathOf(name), "expected a string, found " + typeName(*value)};
        return value->get<std::string>();
    }

    // Calls read(element, elementPath) for each element of an array field.
    template <typename Read> void array(const char* name, bool required, Read read) {
        const json* value = field(name, required);
        if (!value) return;
        const std::string path = pathOf(name);
        if (!value->is_array()) throw Problem{path, "expected an array, found " + typeName(*value)};
        for (size_t i = 0; i < value->size(); ++i) read((*value)[i], path + "[" + std::to_string(i) + "]");
    }

    // An enumeration by number or by name; anyNumber keeps numbers outside the named ones.
    template <size_t N>
    int32_t enumeration(const char* name, const std::array<const char*, N>& names, bool required,
                        bool anyNumber = false) {
        const json* value = field(name, required);
        if (!value) return 0;
        if (value->is_string()) {
            const auto& given = value->get_ref<const std::string&>();
            for (size_t i = 0; i < N; ++i)
                if (given == names[i]) return static_cast<int32_t>(i);
            throw Problem{pathOf(name), "unknown name \"" + given + "\""};
        }
        const int32_t number = toInt(*value, pathOf(name));
        if (!anyNumber && (number < 0 || static_cast<size_t>(number) >= N))
            throw Problem{pathOf(name), "unknown value " + std::to_string(number)};
        return number;
    }

    const json* object(const char* name) { return field(name, false); }
    std::string pathOf(const char* name) const { return path_.empty() ? name : path_ + "." + name; }

    // Call when every field is read: anything left is a field the graph does not have.
    void finish() const {
        for (const auto& item : value_.items())
            if (std::find(taken_.begin(), taken_.end(), item.key()) == taken_.end())
                throw Problem{path_.empty() ? "the file" : path_, "unknown field \"" + item.key() + "\""};
    }

private:
    const json* field(const char* name, bool required) {
        const auto found = value_.find(name);
        if (found == value_.end()) {
            if (required)
                throw Problem{path_.empty() ? "the file" : path_,
                              std::string("missing field \"") + name + "\""};
            return nullptr;
        }
        taken_.emplace_back(name);
        return &*found;
    }

    const json& value_;
    std::string path_;
    std::vector<std::string> taken_;
};

Condition readCondition(const json& value, const std::string& path) {
    ObjectReader reader(value, path);
    Condition condition(reader.integer("key"));
    condition.cond = static_cast<ConditionEnum>(reader.enumeration("cond", conditionNames, false, true));
    reader.finish();
    return condition;
}

void readBase(ObjectReader& reader, BaseNodeInfo& node) {
    reader.array("outNodesids", true, [&](const json& out, const std::string& path) {
        node.outNodesids.push_back(toInt(out, path));
    });
}

DialogueInfo readLine(const json& value, const std::string& path) {
    ObjectReader reader(value, path);
    DialogueInfo node(reader.integer("personId", true), reader.integer("nodeId", true));
    readBase(reader, node);
    node.replicas.clear();
    reader.array("replicas", true, [&](const json& element, const std::string& elementPath) {
        ObjectReader line(element, elementPath);
        DialogueReplica replica;
        replica.replicaTex = line.text("replicaTex", true);
        replica.emotion = static_cast<DialogueEmotion>(line.enumeration("emotion", emotionNames, false));
        line.finish();
        node.replicas.push_back(std::move(replica));
    });
    reader.finish();
    return node;
}

DialogueCaseVariant readVariant(const json& value, const std::string& path) {
    ObjectReader reader(value, path);
    DialogueCaseVariant variant;
    variant.text = reader.text("text", true);
    variant.isPaid = reader.boolean("isPaid");
    variant.isReaction = reader.boolean("isReaction");
    variant.isCondition = reader.boolean("isCondition");
    variant.price = reader.integer("price");
    variant.reactParName = reader.text("reactParName");
    variant.reactParDelta = reader.integer("reactParDelta");
    variant.condParName = reader.text("condParName");
    if (const json* condition = reader.object("condition"))
        variant.condition = readCondition(*condition, reader.pathOf("condition"));
    reader.finish();
    return variant;
}

DialogueCaseInfo readChoice(const json& value, const std::string& path) {
    ObjectReader reader(value, path);
    const int32_t id = reader.integer("nodeId", true);
    DialogueCaseInfo node(reader.text("key", true), reader.text("textInfo"), id);
    readBase(reader, node);
    node.payVariants = reader.boolean("payVariants");
    node.personId = reader.integer("personId");
    node.caseVariants.clear();
    reader.array("caseVariants", true, [&](const json& element, const std::string& elementPath) {
        node.caseVariants.push_back(readVariant(element, elementPath));
    });
    reader.finish();
    return node;
}

DialogueKeyOutsInfo readBranch(const json& value, const std::string& path) {
    ObjectReader reader(value, path);
    const int32_t id = reader.integer("nodeId", true);
    DialogueKeyOutsInfo node(reader.text("key", true), id);
    readBase(reader, node);
    node.isKeyable = reader.boolean("isKeyable");
    reader.array("outNodesKeys", false, [&](const json& element, const std::string& elementPath) {
        node.outNodesKeys.push_back(readCondition(element, elementPath));
    });
    reader.finish();
    return node;
}

DialogueActionInfo readAction(const json& value, const std::string& path) {
    ObjectReader reader(value, path);
    DialogueActionInfo node(reader.integer("nodeId", true));
    readBase(reader, node);
    node.actionType = static_cast<ActionType>(reader.enumeration("actionType", actionNames, true));
    node.StringParametr = reader.text("StringParametr");
    reader.finish();
    return node;
}

DialogueGraph readGraph(const json& value) {
    ObjectReader reader(value, "");
    DialogueGraph graph;
    graph.startIndex = reader.integer("startIndex", true);
    reader.array("dialogNodes", false, [&](const json& node, const std::string& path) {
        graph.dialogNodes.push_back(readLine(node, path));
    });
    reader.array("caseNodes", false, [&](const json& node, const std::string& path) {
        graph.caseNodes.push_back(readChoice(node, path));
    });
    reader.array("conditionNodes", false, [&](const json& node, const std::string& path) {
        graph.conditionNodes.push_back(readBranch(node, path));
    });
    reader.array("actionNodes", false, [&](const json& node, const std::string& path) {
        graph.actionNodes.push_back(readAction(node, path));
    });
    reader.finish();
    return graph;
}

} // namespace

Result<DialogueGraph> parseGraphJson(std::string_view text, std::string_view sourceName) {
    const std::string source(sourceName);
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& error) {
        return Error{"graph " + source + " is not JSON: " + error.what()};
    }
    try {
        return readGraph(document);
    } catch (const Problem& problem) {
        return Error{"graph " + source + ": " + problem.where + ": " + problem.what};
    }
}

Result<DialogueGraph> loadGraphJson(const std::filesystem::path& path) {
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) return Error{"graph " + path.string() + " cannot be read: " + bytes.error()};
    return parseGraphJson(*bytes, path.string());
}

} // namespace amorelle
