/*
 * Turns a walked episode graph into Graphviz text and runs `dot` to make an SVG of such text.
 * episodeDotFromSources gets the graph, its texts and the walk from walkSources and hands them to
 * episodeDot. There a Drawing first sorts the walk's results into sets of node ids, then writes
 * nodes and edges to one stream, looking into those sets for the red marks. drawSvg stands apart:
 * it takes a finished document, puts it in a temporary file and waits for the child process.
 */
#include "EpisodeGraphDrawing.h"

#include "platform/FileIO.h"
#include "story/GraphJson.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

// POSIX leaves it to the program to declare this variable. It has to stay outside the namespace,
// or it would name another variable than the C library's.
extern char** environ;

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

constexpr const char* red = "#C0392B";
constexpr const char* gold = "#B8860B";

// Makes a DOT string. Quotes and backslashes are escaped so that a text cannot end its label
// early, and a line break becomes a backslash and an n, which Graphviz draws as a new line.
// Callers therefore join label lines with real line breaks and leave the escaping to this
// function.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// A shown text cut to fit a node, never inside a UTF-8 character.
std::string shortened(const std::string& text, size_t bytes = 48) {
    if (text.size() <= bytes) return text;
    // text[cut] is the first byte left out. While it is a continuation byte, the cut would split a
    // character, so it moves back: with a two-byte letter at offsets 47 and 48, the cut goes from
    // 48 to 47. The ellipsis comes on top of the limit.
    size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "…";
}

// The text of a key in the first language that has one; the key itself when the table has none.
std::string shown(const TextTable& texts, const std::string& key) {
    const auto found = texts.find(key);
    if (found != texts.end())
        for (const std::string& text : found->second)
            if (!text.empty()) return shortened(text);
    return "[" + key + "]";
}

std::string speaker(int32_t personId) {
    if (personId < 0) return "narrator";
    if (personId == 0) return "heroine thinks";
    if (personId == 1) return "heroine";
    return "person " + std::to_string(personId);
}

const char* conditionSign(ConditionEnum condition) {
    switch (condition) {
    case ConditionEnum::equal:
        return "=";
    case ConditionEnum::larger:
        return ">";
    case ConditionEnum::less:
        return "<";
    }
    // Reached only by a value outside the three enumerators, so that a label still gets a sign.
    return "?";
}

// Builds one document. The stream and ends_ are not reset, so an instance serves a single draw
// call. Edges may name nodes that are declared later, since DOT joins the two by id.
class Drawing {
public:
    Drawing(const TextTable& texts, const EpisodeWalk& walk) : texts_(texts) {
        unreached_.insert(walk.unreached.begin(), walk.unreached.end());
        // A node counts as stuck when it lies in an endless loop or has an out to a node that does
        // not exist. The id of that target is kept too, so that it can be drawn.
        for (const auto& loop : walk.endlessLoops) stuck_.insert(loop.begin(), loop.end());
        for (const auto& [node, missing] : walk.missingOuts) {
            stuck_.insert(node);
            missing_.insert(missing);
        }
    }

    std::string draw(DialogueGraph& graph) {
        out_ << "digraph episode {\n  rankdir=TB;\n  node [fontname=\"DejaVu Sans\", fontsize=11];\n"
             << "  edge [fontname=\"DejaVu Sans\", fontsize=10];\n"
             << "  start [shape=circle, label=\"start\", style=filled, fillcolor=\"#3FB68B\"];\n"
             << "  start -> " << id(graph.startIndex) << ";\n";
        for (const auto& node : graph.dialogNodes) {
            std::string label = std::to_string(node.nodeId) + ": " + speaker(node.personId);
            for (const auto& replica : node.replicas)
                label.append("\n").append(shown(texts_, replica.replicaTex));
            declare(node, "box", label);
            plainOuts(node);
        }
        for (const auto& node : graph.caseNodes) {
            std::string label = std::to_string(node.nodeId) + ": choice '" + node.key + "'";
            if (!node.textInfo.empty()) label.append("\n").append(shown(texts_, node.textInfo));
            declare(node, "hexagon", label);
            for (size_t i = 0; i < node.caseVariants.size(); ++i) {
                const DialogueCaseVariant& option = node.caseVariants[i];
                // Options are numbered from 1 for the reader, while price and out node are looked
                // up by the index from 0.
                std::string text = std::to_string(i + 1) + ". " + shown(texts_, option.text);
                const bool paid = node.payVariants && node.isPayedVariant(static_cast<int32_t>(i));
                if (paid) text.append("\n").append(std::to_string(option.price)).append(" crystals");
                // A minus already comes from std::to_string, so only the plus is added here: 3 is
                // shown as "+3", -2 as "-2".
                if (option.isReaction)
                    text += "\n" + option.reactParName + (option.reactParDelta < 0 ? " " : " +") +
                            std::to_string(option.reactParDelta);
                if (option.isCondition)
                    text += "\nbright when " + option.condParName + " " +
                            conditionSign(option.condition.cond) + " " + std::to_string(option.condition.key);
                // A choice without outs passes -1, which edge draws as the end of the episode.
                edge(node.nodeId,
                     node.outNodesids.empty() ? -1 : node.getOutNodeForKey(static_cast<int32_t>(i)), text,
                     paid ? gold : nullptr);
            }
        }
        for (const auto& node : graph.conditionNodes) {
            declare(node, "diamond", std::to_string(node.nodeId) + ": branch on '" + node.key + "'");
            for (size_t i = 0; i < node.outNodesids.size(); ++i) {
                // An out with a key of its own shows the comparison, such as "> 5"; otherwise its
                // index is shown as the value.
                std::string text = node.isKeyable && i < node.outNodesKeys.size()
                                       ? std::string(conditionSign(node.outNodesKeys[i].cond)) + " " +
                                             std::to_string(node.outNodesKeys[i].key)
                                       : "value " + std::to_string(i);
                edge(node.nodeId, node.outNodesids[i], text, nullptr);
            }
        }
        for (const auto& node : graph.actionNodes) {
            std::string label = std::to_string(node.nodeId) + ": " + actionTypeName(node.actionType);
            if (!node.StringParametr.empty()) label.append("\n").append(shortened(node.StringParametr));
            declare(node, "ellipse", label);
            plainOuts(node);
        }
        // The loops above declare only nodes that the graph holds, so the missing targets get
        // their boxes here.
        for (int32_t missing : missing_)
            out_ << "  " << id(missing) << " [shape=box, style=dashed, color=\"" << red << "\", fontcolor=\""
                 << red << "\", label=" << quoted("node " + std::to_string(missing) + " does not exist")
                 << "];\n";
        // Has to follow the loops above, because ends_ is set while their edges are written.
        if (ends_) out_ << "  end [shape=doublecircle, label=\"end\"];\n";
        out_ << "}\n";
        return out_.str();
    }

private:
    // Every negative id stands for the end: -1 gives "end", 12 gives "n12".
    static std::string id(int32_t node) {
        return node < 0 ? std::string("end") : std::string("n").append(std::to_string(node));
    }

    void declare(const BaseNodeInfo& node, const char* shape, const std::string& label) {
        out_ << "  " << id(node.nodeId) << " [shape=" << shape << ", label=" << quoted(label);
        // Being unreached goes before being stuck, so a node in both sets gets the dashed look.
        if (unreached_.contains(node.nodeId))
            out_ << ", style=\"filled,dashed\", fillcolor=\"#F5B7B1\", color=\"" << red << "\"";
        else if (stuck_.contains(node.nodeId))
            out_ << ", style=filled, fillcolor=\"#F5B7B1\", color=\"" << red << "\", penwidth=2";
        out_ << "];\n";
    }

    // Lines and actions go on with their first out; the others are drawn so the author sees them.
    void plainOuts(const BaseNodeInfo& node) {
        // A line or action without outs ends the episode.
        if (node.outNodesids.empty()) {
            edge(node.nodeId, -1, "", nullptr);
            return;
        }
        for (size_t i = 0; i < node.outNodesids.size(); ++i)
            edge(node.nodeId, node.outNodesids[i], i == 0 ? "" : "never taken", nullptr);
    }

    void edge(int32_t from, int32_t to, const std::string& label, const char* colour) {
        if (to < 0) ends_ = true;
        out_ << "  " << id(from) << " -> " << id(to);
        std::vector<std::string> attributes;
        if (!label.empty()) attributes.push_back("label=" + quoted(label));
        if (colour)
            attributes.push_back(std::string("color=\"") + colour + "\", fontcolor=\"" + colour + "\"");
        // Graphviz takes the last value of a repeated attribute, so this must stay behind the
        // given colour: a paid option to a missing node gets a red line and keeps its gold label.
        if (missing_.contains(to)) attributes.push_back(std::string("color=\"") + red + "\"");
        if (!attributes.empty()) {
            out_ << " [";
            for (size_t i = 0; i < attributes.size(); ++i) out_ << (i ? ", " : "") << attributes[i];
            out_ << "]";
        }
        out_ << ";\n";
    }

    // Only referenced, so the table must outlive the drawing; episodeDot uses both within one
    // expression.
    const TextTable& texts_;
    std::set<int32_t> unreached_;
    std::set<int32_t> stuck_;
    std::set<int32_t> missing_;
    bool ends_ = false;
    std::ostringstream out_;
};

} // namespace

std::string episodeDot(DialogueGraph& graph, const TextTable& texts, const EpisodeWalk& walk) {
    return Drawing(texts, walk).draw(graph);
}

std::string episodeDotFromSources(const fs::path& root, const std::string& novel, int episode,
                                  std::vector<Finding>& findings) {
    std::vector<NovelWalk> walks = walkSources(root, novel, episode, findings);
    // Any finding stops the drawing, even a warning or one that was in the list before the call.
    // The caller then gets an empty string.
    if (!findings.empty() || walks.empty() || walks.front().episodes.empty()) return {};
    const EpisodeWalk& walk = walks.front().episodes.front();
    return episodeDot(*walk.graph, *walk.texts, walk);
}

Result<void> drawSvg(const std::string& dot, const fs::path& output) {
    // dot reads the document from a file beside the drawing, so no shell ever sees a name.
    const fs::path source = output.string() + ".dot";
    {
        // The inner scope closes the file before dot opens it, and the flush brings write errors
        // to light while they can still be reported.
        std::ofstream file(source, std::ios::binary | std::ios::trunc);
        file << dot;
        if (!file.flush()) return Error{"cannot write " + source.string()};
    }
    const std::string sourceText = source.string();
    const std::string outputText = output.string();
    // posix_spawnp wants pointers to non-const char and a null pointer at the end of the list. The
    // two path strings are named variables so that their characters live until the call.
    std::vector<char*> argv{const_cast<char*>("dot"),
                            const_cast<char*>("-Tsvg"),
                            const_cast<char*>("-o"),
                            const_cast<char*>(outputText.c_str()),
                            const_cast<char*>(sourceText.c_str()),
                            nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "dot", nullptr, nullptr, argv.data(), environ);
    int status = 0;
    // Waiting fills status and keeps the document in place until dot has finished with it; only
    // then may it be removed.
    if (spawned == 0) waitpid(child, &status, 0);
    std::error_code ignored;
    // A failed removal is ignored, as it says nothing about the drawing.
    fs::remove(source, ignored);
    if (spawned != 0) return Error{"cannot run Graphviz's dot (scripts/install-deps installs graphviz)"};
    // A child ended by a signal has no exit code, so WIFEXITED is asked first and that case is an
    // error too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Error{"Graphviz's dot could not draw " + outputText};
    return {};
}

} // namespace amorelle::tool
