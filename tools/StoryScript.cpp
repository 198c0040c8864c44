#include "StoryScript.h"

#include "story/ActionParameter.h"
#include "story/GraphJson.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <sstream>

namespace amorelle::tool {
namespace {

constexpr std::array scriptEmotionNames{"default", "happy", "sad", "surprised", "fear", "angry", "thinked"};
constexpr int32_t narratorId = -1, thoughtId = 0, heroineId = 1;
constexpr int32_t endOfEpisode = -1;

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isName(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    });
}

std::optional<int32_t> wholeNumber(std::string_view text) {
    return parseActionInteger(text);
}

// ---- Texts: two languages side by side, "Russian | English", with \ before a | { } or \ that is text.

std::string escaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '|' || c == '{' || c == '}') out += '\\';
        // "->" ends an option with a jump, so one inside a text is written "-\>".
        if (c == '>' && i > 0 && text[i - 1] == '-') out += '\\';
        out += c;
    }
    return out;
}

struct Texts {
    std::string russian;
    std::string english;
};

// Splits at the first " | " that is not written as text; none when a third text follows.
std::optional<Texts> splitTexts(std::string_view raw, std::string& problem) {
    Texts texts;
    std::string* current = &texts.russian;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            *current += raw[++i];
            continue;
        }
        if (c == ' ' && raw.substr(i, 3) == " | ") {
            if (current == &texts.english) {
                problem =
                    "a line has two texts, Russian and English; write a | that is part of a text as \\|";
                return std::nullopt;
            }
            current = &texts.english;
            i += 2;
            continue;
        }
        *current += c;
    }
    return texts;
}

// ---- What a node is, for finding it again in the next build when lines around it changed.

std::string cleanAnchor(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    // Enough to tell nodes apart; cut on a character boundary.
    constexpr size_t most = 80;
    if (text.size() > most) {
        size_t cut = most;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

std::string lineAnchor(int32_t person, const std::string& firstText) {
    return cleanAnchor("line|" + std::to_string(person) + "|" + firstText);
}
std::string choiceAnchor(const std::string& key, const std::string& question) {
    return cleanAnchor("choice|" + key + "|" + question);
}
std::string branchAnchor(const std::string& key) {
    return cleanAnchor("branch|" + key);
}
std::string actionAnchor(ActionType type, const std::string& parameter) {
    return cleanAnchor("action|" + std::to_string(static_cast<int32_t>(type)) + "|" + parameter);
}

// ---- The lock: one line per node in the order of the script, "id<TAB>kind<TAB>anchor<TAB>keys...".

struct LockEntry {
    int32_t id = 0;
    std::string kind;
    std::string anchor;
    std::vector<std::string> keys;
};

struct Lock {
    int32_t next = 0;
    std::vector<LockEntry> entries;
};

constexpr const char* lockHeader =
    "# Node ids and text keys of episode.story, kept by amorelle-content build so that saved games\n"
    "# find their place after the script changes. Commit it with the script; do not edit it.\n";

Lock readLock(std::string_view text) {
    Lock lock;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("next ", 0) == 0) {
            lock.next = std::max(lock.next, wholeNumber(line.substr(5)).value_or(0));
            continue;
        }
        std::vector<std::string> cells = splitActionParameter(line, '\t');
        if (cells.size() < 3) continue;
        const std::optional<int32_t> id = wholeNumber(cells[0]);
        if (!id) continue;
        LockEntry entry{*id, cells[1], cells[2], {cells.begin() + 3, cells.end()}};
        lock.next = std::max(lock.next, *id + 1);
        lock.entries.push_back(std::move(entry));
    }
    return lock;
}

std::string writeLock(const Lock& lock) {
    std::string out = lockHeader;
    out += "next " + std::to_string(lock.next) + "\n";
    for (const LockEntry& entry : lock.entries) {
        out += std::to_string(entry.id) + "\t" + entry.kind + "\t" + entry.anchor;
        for (const std::string& key : entry.keys) out += "\t" + key;
        out += "\n";
    }
    return out;
}

// For each new node the old node it is, or -1: equal anchors in order first (the longest common run),
// then, between two nodes so found, the remaining old and new nodes of one kind in order: a line reworded
// in place keeps its id.
std::vector<int> alignNodes(const std::vector<LockEntry>& old, const std::vector<LockEntry>& now) {
    std::vector<int> found(now.size(), -1);
    const size_t m = old.size(), n = now.size();
    size_t prefix = 0;
    while (prefix < m && prefix < n && old[prefix].anchor == now[prefix].anchor) {
        found[prefix] = static_cast<int>(prefix);
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < m - prefix && suffix < n - prefix &&
           old[m - 1 - suffix].anchor == now[n - 1 - suffix].anchor) {
        found[n - 1 - suffix] = static_cast<int>(m - 1 - suffix);
        ++suffix;
    }
    const size_t oldMiddle = m - prefix - suffix, newMiddle = n - prefix - suffix;
    if (oldMiddle > 0 && newMiddle > 0) {
        // A table of common run lengths is affordable for the edits of one sitting; past it, equal anchors
        // are taken in order.
        if (oldMiddle * newMiddle <= 16'000'000) {
            std::vector<std::vector<uint16_t>> runs(oldMiddle + 1, std::vector<uint16_t>(newMiddle + 1, 0));
            for (size_t i = oldMiddle; i-- > 0;)
                for (size_t j = newMiddle; j-- > 0;)
                    runs[i][j] = old[prefix + i].anchor == now[prefix + j].anchor
                                     ? static_cast<uint16_t>(runs[i + 1][j + 1] + 1)
                                     : std::max(runs[i + 1][j], runs[i][j + 1]);
            for (size_t i = 0, j = 0; i < oldMiddle && j < newMiddle;) {
                if (old[prefix + i].anchor == now[prefix + j].anchor) {
                    found[prefix + j] = static_cast<int>(prefix + i);
                    ++i;
                    ++j;
                } else if (runs[i + 1][j] >= runs[i][j + 1]) {
                    ++i;
                } else {
                    ++j;
                }
            }
        } else {
            size_t i = prefix;
            for (size_t j = prefix; j < n - suffix && i < m - suffix; ++j)
                for (size_t k = i; k < m - suffix; ++k)
                    if (old[k].anchor == now[j].anchor) {
                        found[j] = static_cast<int>(k);
                        i = k + 1;
                        break;
                    }
        }
    }
    // Pair what is left between two found nodes, kind by kind.
    int lastOld = -1;
    size_t j = 0;
    while (j < n) {
        size_t end = j;
        while (end < n && found[end] < 0) ++end;
        const int nextOld = end < n ? found[end] : static_cast<int>(m);
        int candidate = lastOld + 1;
        for (size_t k = j; k < end && candidate < nextOld; ++k) {
            while (candidate < nextOld && old[candidate].kind != now[k].kind) ++candidate;
            if (candidate < nextOld) found[k] = candidate++;
        }
        if (end < n) lastOld = found[end];
        j = end + 1;
    }
    return found;
}

// ---- Reading the script.

struct SourceLine {
    int number = 0;
    int indent = 0;
    std::string text;
    bool blankBefore = false;
};

struct Target {
    enum class Kind { End, Node, Label } kind = Kind::End;
    size_t node = 0;
    std::string label;
    int line = 0;
    int column = 0;
};

Target nodeTarget(size_t node) {
    Target target;
    target.kind = Target::Kind::Node;
    target.node = node;
    return target;
}

struct Replica {
    Texts texts;
    DialogueEmotion emotion = DialogueEmotion::Default;
    int line = 0;
};

struct Statement;
using Block = std::vector<Statement>;

struct Arm {
    int line = 0;
    Texts texts;
    int32_t price = 0;
    std::optional<std::pair<std::string, int32_t>> reaction;
    std::optional<std::pair<std::string, Condition>> condition;
    std::optional<Condition> branchCondition;
    std::optional<Target> jump;
    Block body;
};

struct Statement {
    enum class Kind { Label, Jump, Line, Action, Choice, Branch } kind = Kind::Line;
    int line = 0;
    int column = 0;
    std::string name; // label, choice or branch key
    Target target;    // jump
    int32_t person = 0;
    std::vector<Replica> replicas;
    ActionType action = ActionType::GO_TO;
    std::string parameter;
    std::optional<Texts> question;
    bool keyed = false;
    std::vector<Arm> arms;
    size_t node = 0; // index among the nodes, for node statements
};

Statement statementAt(Statement::Kind kind, int line, int column) {
    Statement statement;
    statement.kind = kind;
    statement.line = line;
    statement.column = column;
    return statement;
}

class ScriptReader {
public:
    ScriptReader(std::string_view script, const ScriptPersons& persons, std::vector<ScriptError>& errors)
        : errors_(errors) {
        names_["narrator"] = narratorId;
        names_["thought"] = thoughtId;
        names_["heroine"] = heroineId;
        for (const auto& [id, name] : persons.names)
            if (id > heroineId) names_[lowered(name)] = id;
        splitLines(script);
    }

    Block readAll(std::vector<std::pair<std::string, Texts>>& declaredTexts,
                  std::vector<int>& declaredLines) {
        declaredTexts_ = &declaredTexts;
        declaredLines_ = &declaredLines;
        return readBlock(lines_.empty() ? 0 : lines_.front().indent);
    }

private:
    void error(int line, int column, std::string message) {
        errors_.push_back({line, column, std::move(message)});
    }

    void splitLines(std::string_view script) {
        if (script.substr(0, 3) == "\xEF\xBB\xBF") script.remove_prefix(3);
        int number = 0;
        bool blank = false;
        size_t start = 0;
        while (start <= script.size()) {
            size_t end = script.find('\n', start);
            if (end == std::string_view::npos) end = script.size();
            std::string text(script.substr(start, end - start));
            ++number;
            start = end + 1;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            size_t indent = 0;
            while (indent < text.size() && (text[indent] == ' ' || text[indent] == '\t')) {
                // Read on as if it were a space, so one tab makes one error rather than many.
                if (text[indent] == '\t')
                    error(number, static_cast<int>(indent) + 1, "indent with spaces, not tabs");
                ++indent;
            }
            std::string body = text.substr(indent);
            if (body.empty()) {
                blank = true;
                continue;
            }
            if (body[0] == '#') continue;
            lines_.push_back({number, static_cast<int>(indent), std::move(body), blank});
            blank = false;
        }
    }

    bool atEnd() const { return next_ >= lines_.size(); }
    const SourceLine& peek() const { return lines_[next_]; }

    // The statements at one indentation, up to the first line indented less.
    Block readBlock(int indent) {
        Block block;
        while (!atEnd() && peek().indent >= indent) {
            const SourceLine& line = peek();
            if (line.indent > indent) {
                error(line.number, line.indent + 1, "this line is indented more than the lines before it");
                ++next_;
                continue;
            }
            ++next_;
            readStatement(line, block);
        }
        return block;
    }

    void readStatement(const SourceLine& line, Block& block) {
        const std::string& text = line.text;
        const int column = line.indent + 1;
        if (text.rfind("==", 0) == 0) {
            const std::string name = trimmed(text.substr(2));
            if (!isName(name))
                error(line.number, column, "a node's name is one word of letters, digits and _: == " + name);
            Statement label = statementAt(Statement::Kind::Label, line.number, column);
            label.name = name;
            block.push_back(std::move(label));
            return;
        }
        if (text.rfind("->", 0) == 0) {
            Statement jump = statementAt(Statement::Kind::Jump, line.number, column);
            jump.target = target(trimmed(text.substr(2)), line.number, column + 3);
            block.push_back(std::move(jump));
            return;
        }
        if (text[0] == '*') return readAction(line, block);
        if (text[0] == '?') return readChoice(line, block);
        if (text.rfind("branch ", 0) == 0 || text == "branch") return readBranch(line, block);
        if (text.rfind("text ", 0) == 0) return readTextDeclaration(line);
        if (text[0] == '-') {
            error(line.number, column, "an option belongs under a choice (a line starting with ?), indented");
            skipBody(line.indent);
            return;
        }
        readLine(line, block);
    }

    static std::string trimmed(const std::string& text) {
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return "";
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }

    Target target(const std::string& name, int line, int column) {
        if (name == "end") return {Target::Kind::End, 0, "", line, column};
        if (!isName(name))
            error(line, column, "'-> " + name + "' names no node: write -> end or -> a name given with ==");
        return {Target::Kind::Label, 0, name, line, column};
    }

    void skipBody(int indent) {
        while (!atEnd() && peek().indent > indent) ++next_;
    }

    void readAction(const SourceLine& line, Block& block) {
        std::string rest = line.text.substr(1);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        const size_t space = rest.find(' ');
        const std::string name = rest.substr(0, space);
        Statement action = statementAt(Statement::Kind::Action, line.number, line.indent + 1);
        action.parameter = space == std::string::npos ? "" : rest.substr(space + 1);
        std::optional<ActionType> type;
        for (const ActionTypeInfo& info : actionTypeTable)
            if (lowered(info.name) == lowered(name)) type = info.type;
        if (!type)
            if (std::optional<int32_t> number = wholeNumber(name); number && *number >= 0)
                type = static_cast<ActionType>(*number);
        if (!type) {
            std::string known;
            for (const ActionTypeInfo& info : actionTypeTable)
                known += std::string(known.empty() ? "" : ", ") + info.name;
            error(line.number, line.indent + 3, "unknown action '" + name + "'; the actions are " + known);
            return;
        }
        action.action = *type;
        block.push_back(std::move(action));
    }

    // "vera happy: text | text"
    void readLine(const SourceLine& line, Block& block) {
        const size_t colon = line.text.find(':');
        if (colon == std::string::npos) {
            error(line.number, line.indent + 1,
                  "a line is 'who: text' (narrator, heroine, thought or a person's name); this has no ':'");
            return;
        }
        std::istringstream head(line.text.substr(0, colon));
        std::string who, face, extra;
        head >> who >> face >> extra;
        if (!extra.empty() || who.empty()) {
            error(line.number, line.indent + 1,
                  "before ':' write who speaks and, if you like, the face: vera happy:");
            return;
        }
        const auto person = names_.find(lowered(who));
        int32_t personId = 0;
        if (person != names_.end()) {
            personId = person->second;
        } else if (std::optional<int32_t> number = wholeNumber(who)) {
            personId = *number;
        } else {
            std::string known;
            for (const auto& [name, id] : names_) known += (known.empty() ? "" : ", ") + name;
            error(line.number, line.indent + 1,
                  "no person is named '" + who + "'; the speakers here are " + known);
            return;
        }
        DialogueEmotion emotion = DialogueEmotion::Default;
        if (!face.empty()) {
            const auto found = std::find(scriptEmotionNames.begin(), scriptEmotionNames.end(), lowered(face));
            if (found == scriptEmotionNames.end()) {
                error(line.number, line.indent + 2 + static_cast<int>(who.size()),
                      "unknown face '" + face +
                          "'; the faces are happy, sad, surprised, fear, angry, thinked");
                return;
            }
            emotion = static_cast<DialogueEmotion>(found - scriptEmotionNames.begin());
        }
        std::string rest = line.text.substr(colon + 1);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        std::string problem;
        std::optional<Texts> texts = splitTexts(rest, problem);
        if (!texts) {
            error(line.number, line.indent + static_cast<int>(colon) + 2, problem);
            return;
        }
        // Lines of one speaker with no blank line between are shown one per tap from one node.
        if (!line.blankBefore && !block.empty() && block.back().kind == Statement::Kind::Line &&
            block.back().person == personId) {
            block.back().replicas.push_back({std::move(*texts), emotion, line.number});
            return;
        }
        Statement statement = statementAt(Statement::Kind::Line, line.number, line.indent + 1);
        statement.person = personId;
        statement.replicas.push_back({std::move(*texts), emotion, line.number});
        block.push_back(std::move(statement));
    }

    void readTextDeclaration(const SourceLine& line) {
        const size_t colon = line.text.find(':');
        const std::string key =
            trimmed(line.text.substr(5, colon == std::string::npos ? std::string::npos : colon - 5));
        if (colon == std::string::npos || key.empty() || key.find(' ') != std::string::npos) {
            error(line.number, line.indent + 1, "a text is 'text KEY: Russian | English'");
            return;
        }
        std::string rest = line.text.substr(colon + 1);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        std::string problem;
        std::optional<Texts> texts = splitTexts(rest, problem);
        if (!texts) {
            error(line.number, line.indent + static_cast<int>(colon) + 2, problem);
            return;
        }
        declaredTexts_->push_back({key, std::move(*texts)});
        declaredLines_->push_back(line.number);
    }

    // "? key: question | question" and its options, indented below it.
    void readChoice(const SourceLine& line, Block& block) {
        std::string rest = trimmed(line.text.substr(1));
        Statement choice = statementAt(Statement::Kind::Choice, line.number, line.indent + 1);
        const size_t colon = rest.find(':');
        choice.name = trimmed(rest.substr(0, colon));
        if (!isName(choice.name)) {
            error(line.number, line.indent + 3,
                  "a choice starts with the parameter that remembers it: ? key: question");
            skipBody(line.indent);
            return;
        }
        if (colon != std::string::npos) {
            std::string question = rest.substr(colon + 1);
            if (!question.empty() && question[0] == ' ') question.erase(0, 1);
            std::string problem;
            choice.question = splitTexts(question, problem);
            if (!choice.question) error(line.number, line.indent + static_cast<int>(colon) + 3, problem);
        }
        readArms(line, choice, true);
        if (choice.arms.empty())
            error(line.number, line.indent + 1,
                  "the choice has no options; write each below it as '  - text'");
        block.push_back(std::move(choice));
    }

    // "branch key" and its cases, indented below it: 0 -> a, 1 -> b; or = 2 -> a, > 4 -> b, < 0 -> c.
    void readBranch(const SourceLine& line, Block& block) {
        Statement branch = statementAt(Statement::Kind::Branch, line.number, line.indent + 1);
        branch.name = trimmed(line.text.substr(6));
        if (!isName(branch.name)) {
            error(line.number, line.indent + 8, "a branch names the parameter it reads: branch trust");
            skipBody(line.indent);
            return;
        }
        readArms(line, branch, false);
        block.push_back(std::move(branch));
    }

    void readArms(const SourceLine& owner, Statement& statement, bool options) {
        if (atEnd() || peek().indent <= owner.indent) return;
        const int armIndent = peek().indent;
        while (!atEnd() && peek().indent > owner.indent) {
            const SourceLine& line = peek();
            ++next_;
            if (line.indent != armIndent) {
                error(line.number, line.indent + 1,
                      "the options or cases of one choice or branch line up under each other");
                continue;
            }
            Arm arm;
            arm.line = line.number;
            // A mistaken option still counts as one, so its mistake is the only one reported.
            if (options)
                readOption(line, arm);
            else
                readCase(line, statement, arm);
            if (!atEnd() && peek().indent > armIndent) {
                arm.body = readBlock(peek().indent);
                if (arm.jump)
                    error(line.number, line.indent + 1, "an option or case with '->' has nothing below it");
            }
            statement.arms.push_back(std::move(arm));
        }
    }

    // Takes "-> name" off the end of an option or case.
    std::string takeJump(std::string text, const SourceLine& line, Arm& arm) {
        const size_t arrow = text.rfind("->");
        if (arrow != std::string::npos && (arrow == 0 || text[arrow - 1] == ' ')) {
            arm.jump = target(trimmed(text.substr(arrow + 2)), line.number,
                              line.indent + static_cast<int>(arrow) + 1);
            text = trimmed(text.substr(0, arrow));
        }
        return text;
    }

    void readOption(const SourceLine& line, Arm& arm) {
        if (line.text.rfind("- ", 0) != 0 && line.text != "-") {
            error(line.number, line.indent + 1, "an option starts with '- '");
            return;
        }
        std::string text = takeJump(line.text.substr(std::min<size_t>(2, line.text.size())), line, arm);
        // Marks in braces at the end: {30 crystals}, {trust +1}, {if trust > 0}.
        while (!text.empty() && text.back() == '}' && (text.size() < 2 || text[text.size() - 2] != '\\')) {
            size_t open = text.rfind('{');
            while (open != std::string::npos && open > 0 && text[open - 1] == '\\')
                open = text.rfind('{', open - 1);
            if (open == std::string::npos) break;
            if (!readMark(trimmed(text.substr(open + 1, text.size() - open - 2)), line,
                          static_cast<int>(open), arm))
                return;
            text = trimmed(text.substr(0, open));
        }
        std::string problem;
        std::optional<Texts> texts = splitTexts(text, problem);
        if (!texts) {
            error(line.number, line.indent + 3, problem);
            return;
        }
        arm.texts = std::move(*texts);
        return;
    }

    bool readMark(const std::string& mark, const SourceLine& line, int at, Arm& arm) {
        std::istringstream words(mark);
        std::string first, second, third, fourth;
        words >> first >> second >> third >> fourth;
        const int column = line.indent + 3 + at;
        if ((second == "crystals" || second == "crystal") && third.empty()) {
            const std::optional<int32_t> price = wholeNumber(first);
            if (!price || *price <= 0) {
                error(line.number, column, "a price is a whole number of crystals above 0: {30 crystals}");
                return false;
            }
            arm.price = *price;
            return true;
        }
        if (first == "if" && !fourth.empty()) {
            const std::optional<int32_t> key = wholeNumber(fourth);
            const std::string signs = "=><";
            if (!key || second.empty() || third.size() != 1 || signs.find(third[0]) == std::string::npos) {
                error(line.number, column, "a condition is {if parameter = 3}, with =, > or <");
                return false;
            }
            Condition condition(*key);
            condition.cond = static_cast<ConditionEnum>(signs.find(third[0]));
            arm.condition = {{second, condition}};
            return true;
        }
        if (!first.empty() && third.empty() && (second.rfind('+', 0) == 0 || second.rfind('-', 0) == 0)) {
            const std::optional<int32_t> delta = wholeNumber(second[0] == '+' ? second.substr(1) : second);
            if (!delta) {
                error(line.number, column, "a change is {parameter +1} or {parameter -2}");
                return false;
            }
            arm.reaction = {{first, *delta}};
            return true;
        }
        error(line.number, column,
              "unknown mark {" + mark + "}; an option takes {30 crystals}, {trust +1} and {if trust > 0}");
        return false;
    }

    void readCase(const SourceLine& line, Statement& branch, Arm& arm) {
        std::string text = takeJump(line.text, line, arm);
        if (!text.empty() && text.back() == ':') text = trimmed(text.substr(0, text.size() - 1));
        const std::string signs = "=><";
        const bool keyed = !text.empty() && signs.find(text[0]) != std::string::npos;
        if (!branch.arms.empty() && keyed != branch.keyed) {
            error(line.number, line.indent + 1,
                  "a branch's cases are all numbers (0, 1, 2) or all conditions (= 1, > 2)");
            return;
        }
        branch.keyed = keyed;
        if (keyed) {
            const std::optional<int32_t> key = wholeNumber(trimmed(text.substr(1)));
            if (!key) {
                error(line.number, line.indent + 1, "a condition is '= 3', '> 3' or '< 3'");
                return;
            }
            Condition condition(*key);
            condition.cond = static_cast<ConditionEnum>(signs.find(text[0]));
            arm.branchCondition = condition;
            return;
        }
        const std::optional<int32_t> value = wholeNumber(text);
        if (!value || *value != static_cast<int32_t>(branch.arms.size())) {
            error(line.number, line.indent + 1,
                  "the cases of a branch by value are 0, 1, 2 and on, in order; this should be " +
                      std::to_string(branch.arms.size()));
            return;
        }
        return;
    }

    std::vector<ScriptError>& errors_;
    std::map<std::string, int32_t> names_;
    std::vector<SourceLine> lines_;
    size_t next_ = 0;
    std::vector<std::pair<std::string, Texts>>* declaredTexts_ = nullptr;
    std::vector<int>* declaredLines_ = nullptr;
};

// ---- From statements to nodes.

class Compiler {
public:
    Compiler(CompiledScript& result) : result_(result) {}

    void compile(Block& top, const Lock& lock, const std::vector<std::pair<std::string, Texts>>& declared,
                 const std::vector<int>& declaredLines) {
        collect(top);
        if (nodes_.empty()) {
            if (result_.errors.empty())
                result_.errors.push_back({1, 1, "the script has no lines, choices or actions"});
            return;
        }
        assignIds(lock);
        const Target start = link(top, Target{});
        resolveAll();
        if (!result_.errors.empty()) return;
        result_.graph.startIndex = idOf(start);
        for (Statement* statement : nodes_) build(*statement);
        for (size_t i = 0; i < declared.size(); ++i)
            addText(declared[i].first, declared[i].second, declaredLines[i]);
        notePlaces();
        result_.lock = writeLock(newLock_);
    }

private:
    void collect(Block& block) {
        for (Statement& statement : block) {
            if (statement.kind == Statement::Kind::Label || statement.kind == Statement::Kind::Jump) continue;
            statement.node = nodes_.size();
            nodes_.push_back(&statement);
            for (Arm& arm : statement.arms) collect(arm.body);
        }
    }

    static std::string anchorOf(const Statement& statement) {
        switch (statement.kind) {
        case Statement::Kind::Line:
            return lineAnchor(statement.person, statement.replicas.front().texts.russian);
        case Statement::Kind::Choice:
            return choiceAnchor(statement.name, statement.question ? statement.question->russian : "");
        case Statement::Kind::Branch:
            return branchAnchor(statement.name);
        default:
            return actionAnchor(statement.action, statement.parameter);
        }
    }

    static NodeKind kindOf(const Statement& statement) {
        switch (statement.kind) {
        case Statement::Kind::Line:
            return NodeKind::Line;
        case Statement::Kind::Choice:
            return NodeKind::Choice;
        case Statement::Kind::Branch:
            return NodeKind::Branch;
        default:
            return NodeKind::Action;
        }
    }

    void assignIds(const Lock& lock) {
        std::vector<LockEntry> now;
        for (const Statement* statement : nodes_)
            now.push_back({0, nodeKindName(kindOf(*statement)), anchorOf(*statement), {}});
        const std::vector<int> found = alignNodes(lock.entries, now);
        newLock_.next = lock.next;
        for (const LockEntry& entry : lock.entries) {
            newLock_.next = std::max(newLock_.next, entry.id + 1);
            for (const std::string& key : entry.keys) usedKeys_.insert(key);
        }
        for (size_t i = 0; i < nodes_.size(); ++i) {
            LockEntry entry = now[i];
            if (found[i] >= 0) {
                entry.id = lock.entries[found[i]].id;
                entry.keys = lock.entries[found[i]].keys;
            } else {
                entry.id = newLock_.next++;
            }
            ids_.push_back(entry.id);
            newLock_.entries.push_back(std::move(entry));
        }
    }

    // Where each node and its lines and options stand in the script, by their paths in the shipped graph,
    // whose lists go by id.
    void notePlaces() {
        std::map<int32_t, const Statement*> byId;
        for (const Statement* statement : nodes_) byId[ids_[statement->node]] = statement;
        std::map<Statement::Kind, std::pair<const char*, size_t>> lists{
            {Statement::Kind::Line, {"dialogNodes", 0}},
            {Statement::Kind::Choice, {"caseNodes", 0}},
            {Statement::Kind::Branch, {"conditionNodes", 0}},
            {Statement::Kind::Action, {"actionNodes", 0}}};
        for (const auto& [id, statement] : byId) {
            auto& [list, index] = lists.at(statement->kind);
            const std::string path = std::string(list) + "[" + std::to_string(index++) + "]";
            result_.graphPlaces[path] = {statement->line, statement->column};
            for (size_t i = 0; i < statement->replicas.size(); ++i)
                result_.graphPlaces[path + ".replicas[" + std::to_string(i) + "]"] = {
                    statement->replicas[i].line, 1};
            if (statement->kind == Statement::Kind::Choice)
                for (size_t i = 0; i < statement->arms.size(); ++i)
                    result_.graphPlaces[path + ".caseVariants[" + std::to_string(i) + "]"] = {
                        statement->arms[i].line, 1};
        }
    }

    // A key for a text that has none yet, unlike any other key of the episode.
    std::string keyFor(size_t node, size_t index, const std::string& prefix) {
        std::vector<std::string>& keys = newLock_.entries[node].keys;
        if (index < keys.size() && !keys[index].empty()) return keys[index];
        std::string key = prefix + std::to_string(ids_[node]) + "_" + std::to_string(index);
        while (usedKeys_.contains(key)) key += "x";
        usedKeys_.insert(key);
        if (keys.size() <= index) keys.resize(index + 1);
        keys[index] = key;
        return key;
    }

    // Links a block's nodes from the last to the first; gives what the block starts with.
    Target link(Block& block, Target follow) {
        for (size_t i = block.size(); i-- > 0;) {
            Statement& statement = block[i];
            switch (statement.kind) {
            case Statement::Kind::Jump:
                follow = statement.target;
                break;
            case Statement::Kind::Label:
                if (const auto [at, added] = labelLines_.emplace(statement.name, statement.line); !added) {
                    // Blocks are linked from the end, so the later of the two is the one already seen.
                    result_.errors.push_back(
                        {std::max(at->second, statement.line), statement.column,
                         "two nodes are named '" + statement.name + "'; give each its own name"});
                    break;
                }
                labels_.emplace(statement.name, follow);
                break;
            case Statement::Kind::Choice:
            case Statement::Kind::Branch:
                for (Arm& arm : statement.arms)
                    armTargets_[&arm] = arm.jump           ? *arm.jump
                                        : arm.body.empty() ? follow
                                                           : link(arm.body, follow);
                follow = nodeTarget(statement.node);
                break;
            default:
                next_[statement.node] = follow;
                follow = nodeTarget(statement.node);
                break;
            }
        }
        return follow;
    }

    void resolveAll() {
        for (auto& [node, target] : next_) resolve(target);
        for (auto& [arm, target] : armTargets_) resolve(target);
    }

    // A label names whatever follows it, which may be another label's target.
    void resolve(Target& target) {
        std::set<std::string> seen;
        while (target.kind == Target::Kind::Label) {
            const auto found = labels_.find(target.label);
            if (found == labels_.end()) {
                std::string names;
                for (const auto& [name, unused] : labels_) names += (names.empty() ? "" : ", ") + name;
                result_.errors.push_back(
                    {target.line, target.column,
                     "no node is named '" + target.label + "'" +
                         (names.empty() ? "; name one with == name" : "; the names are " + names)});
                target = {};
                return;
            }
            if (!seen.insert(target.label).second) {
                target = {};
                return;
            }
            const int line = target.line, column = target.column;
            target = found->second;
            target.line = line;
            target.column = column;
        }
    }

    int32_t idOf(const Target& target) const {
        return target.kind == Target::Kind::Node ? ids_[target.node] : endOfEpisode;
    }

    void addText(const std::string& key, const Texts& texts, int line) {
        result_.textPlaces.emplace(key, ScriptPlace{line, 1});
        std::vector<std::string> cells{texts.russian};
        if (!texts.english.empty()) cells.push_back(texts.english);
        const auto [at, added] = result_.texts.emplace(key, cells);
        if (!added && at->second != cells)
            result_.errors.push_back({line, 1, "the text key '" + key + "' is given two different texts"});
    }

    void build(Statement& statement) {
        const size_t node = statement.node;
        const int32_t id = ids_[node];
        switch (statement.kind) {
        case Statement::Kind::Line: {
            DialogueInfo line(statement.person, id);
            line.replicas.clear();
            for (size_t i = 0; i < statement.replicas.size(); ++i) {
                const std::string key = keyFor(node, i, "line_");
                addText(key, statement.replicas[i].texts, statement.replicas[i].line);
                line.replicas.push_back({key, statement.replicas[i].emotion});
            }
            line.outNodesids = {idOf(next_[node])};
            result_.graph.dialogNodes.push_back(std::move(line));
            break;
        }
        case Statement::Kind::Action: {
            DialogueActionInfo action(id);
            action.actionType = statement.action;
            action.StringParametr = statement.parameter;
            action.outNodesids = {idOf(next_[node])};
            result_.graph.actionNodes.push_back(std::move(action));
            break;
        }
        case Statement::Kind::Choice: {
            DialogueCaseInfo choice(statement.name, id);
            choice.caseVariants.clear();
            if (statement.question && !statement.question->russian.empty()) {
                choice.textInfo = keyFor(node, 0, "question_");
                addText(choice.textInfo, *statement.question, statement.line);
            }
            for (size_t i = 0; i < statement.arms.size(); ++i) {
                Arm& arm = statement.arms[i];
                DialogueCaseVariant option;
                option.text = keyFor(node, i + 1, "option_");
                addText(option.text, arm.texts, arm.line);
                if (arm.price > 0) {
                    option.isPaid = true;
                    option.price = arm.price;
                    choice.payVariants = true;
                }
                if (arm.reaction) {
                    option.isReaction = true;
                    option.reactParName = arm.reaction->first;
                    option.reactParDelta = arm.reaction->second;
                }
                if (arm.condition) {
                    option.isCondition = true;
                    option.condParName = arm.condition->first;
                    option.condition = arm.condition->second;
                }
                choice.caseVariants.push_back(std::move(option));
                choice.outNodesids.push_back(idOf(armTargets_.at(&arm)));
            }
            result_.graph.caseNodes.push_back(std::move(choice));
            break;
        }
        case Statement::Kind::Branch: {
            DialogueKeyOutsInfo branch(statement.name, id);
            branch.isKeyable = statement.keyed;
            for (Arm& arm : statement.arms) {
                if (arm.branchCondition) branch.outNodesKeys.push_back(*arm.branchCondition);
                branch.outNodesids.push_back(idOf(armTargets_.at(&arm)));
            }
            result_.graph.conditionNodes.push_back(std::move(branch));
            break;
        }
        default:
            break;
        }
    }

    CompiledScript& result_;
    std::vector<Statement*> nodes_;
    std::vector<int32_t> ids_;
    Lock newLock_;
    std::set<std::string> usedKeys_;
    std::map<std::string, Target> labels_;
    std::map<std::string, int> labelLines_;
    std::map<size_t, Target> next_;
    std::map<const Arm*, Target> armTargets_;
};

// ---- Writing a graph as a script.

class ScriptWriter {
public:
    ScriptWriter(DialogueGraph& graph, const TextTable& texts, const ScriptPersons& persons)
        : graph_(graph), texts_(texts), persons_(persons) {}

    WrittenScript write() {
        placeAll();
        markLabels();
        std::string out;
        writeDeclaredTexts(out);
        for (size_t i = 0; i < order_.size(); ++i) writeNode(out, i);
        Lock lock;
        lock.next = 0;
        for (int32_t id : order_) {
            const BaseNodeInfo& node = *graph_.findNode(id);
            lock.entries.push_back(lockEntry(node));
            lock.next = std::max(lock.next, id + 1);
        }
        return {out, writeLock(lock)};
    }

private:
    const std::string& russian(const std::string& key) const {
        static const std::string none;
        const auto found = texts_.find(key);
        return found == texts_.end() || found->second.empty() ? none : found->second[0];
    }

    std::string bothTexts(const std::string& key) const {
        const auto found = texts_.find(key);
        if (found == texts_.end() || found->second.empty()) return "";
        std::string out = escaped(found->second[0]);
        if (found->second.size() > 1 && !found->second[1].empty()) out += " | " + escaped(found->second[1]);
        return out;
    }

    static int32_t out(const BaseNodeInfo& node, int32_t key = 0) {
        return node.outNodesids.empty() ? endOfEpisode : std::max(node.getOutNodeForKey(key), endOfEpisode);
    }

    // The start first; each line and action followed by the node it goes on to, while that is not yet
    // placed; the ways out of choices and branches after them, first option first.
    void placeAll() {
        std::vector<int32_t> pending{graph_.startIndex};
        auto place = [&](int32_t id) {
            while (id >= 0 && !placed_.contains(id) && graph_.findNode(id)) {
                const BaseNodeInfo& node = *graph_.findNode(id);
                placed_.insert(id);
                order_.push_back(id);
                if (node.kind() == NodeKind::Line || node.kind() == NodeKind::Action) {
                    id = out(node);
                    continue;
                }
                std::vector<int32_t> ways;
                if (node.kind() == NodeKind::Choice) {
                    const auto& choice = static_cast<const DialogueCaseInfo&>(node);
                    for (size_t i = 0; i < choice.caseVariants.size(); ++i)
                        ways.push_back(out(node, static_cast<int32_t>(i)));
                } else {
                    ways = node.outNodesids;
                }
                for (size_t i = ways.size(); i-- > 0;) pending.push_back(ways[i]);
                break;
            }
        };
        while (!pending.empty()) {
            const int32_t id = pending.back();
            pending.pop_back();
            place(id);
        }
        std::vector<int32_t> rest;
        auto note = [&](const BaseNodeInfo& node) {
            if (!placed_.contains(node.nodeId)) rest.push_back(node.nodeId);
        };
        for (const auto& node : graph_.dialogNodes) note(node);
        for (const auto& node : graph_.caseNodes) note(node);
        for (const auto& node : graph_.conditionNodes) note(node);
        for (const auto& node : graph_.actionNodes) note(node);
        std::sort(rest.begin(), rest.end());
        for (int32_t id : rest) {
            pending.push_back(id);
            while (!pending.empty()) {
                const int32_t next = pending.back();
                pending.pop_back();
                place(next);
            }
        }
        for (size_t i = 0; i < order_.size(); ++i) position_[order_[i]] = i;
    }

    bool fallsInto(size_t position, int32_t target) const {
        return target >= 0 && position + 1 < order_.size() && order_[position + 1] == target;
    }

    void markLabels() {
        for (size_t i = 0; i < order_.size(); ++i) {
            const BaseNodeInfo& node = *graph_.findNode(order_[i]);
            if (node.kind() == NodeKind::Line || node.kind() == NodeKind::Action) {
                const int32_t next = out(node);
                if (next >= 0 && !fallsInto(i, next)) labelled_.insert(next);
            } else {
                for (int32_t way : node.outNodesids)
                    if (way >= 0) labelled_.insert(way);
            }
        }
    }

    static std::string label(int32_t id) {
        return id < 0 ? "end" : std::string("node").append(std::to_string(id));
    }

    std::string speaker(int32_t person) const {
        if (person < 0) return "narrator";
        if (person == thoughtId) return "thought";
        if (person == heroineId) return "heroine";
        const auto found = persons_.names.find(person);
        return found != persons_.names.end() ? lowered(found->second) : std::to_string(person);
    }

    void writeDeclaredTexts(std::string& out) {
        std::set<std::string> shown;
        for (const auto& node : graph_.dialogNodes)
            for (const auto& replica : node.replicas) shown.insert(replica.replicaTex);
        for (const auto& node : graph_.caseNodes) {
            if (!node.textInfo.empty()) shown.insert(node.textInfo);
            for (const auto& option : node.caseVariants) shown.insert(option.text);
        }
        std::vector<std::string> keys;
        for (const auto& [key, cells] : texts_)
            if (!shown.contains(key)) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        for (const std::string& key : keys) out += "text " + key + ": " + bothTexts(key) + "\n";
        if (!keys.empty()) out += "\n";
    }

    void writeNode(std::string& out, size_t position) {
        const int32_t id = order_[position];
        const BaseNodeInfo& node = *graph_.findNode(id);
        if (labelled_.contains(id)) out += "== " + label(id) + "\n";
        switch (node.kind()) {
        case NodeKind::Line: {
            const auto& line = static_cast<const DialogueInfo&>(node);
            for (const DialogueReplica& replica : line.replicas) {
                out += speaker(line.personId);
                const auto face = static_cast<size_t>(replica.emotion);
                if (replica.emotion != DialogueEmotion::Default && face < scriptEmotionNames.size())
                    out += std::string(" ") + scriptEmotionNames[face];
                out += ": " + bothTexts(replica.replicaTex) + "\n";
            }
            break;
        }
        case NodeKind::Action: {
            const auto& action = static_cast<const DialogueActionInfo&>(node);
            const std::string name = actionTypeName(action.actionType);
            out += "* " + (name == "unknown action" ? std::to_string(static_cast<int32_t>(action.actionType))
                                                    : name);
            if (!action.StringParametr.empty()) out += " " + action.StringParametr;
            out += "\n";
            break;
        }
        case NodeKind::Choice: {
            const auto& choice = static_cast<const DialogueCaseInfo&>(node);
            out += "? " + choice.key;
            if (!choice.textInfo.empty()) out += ": " + bothTexts(choice.textInfo);
            out += "\n";
            for (size_t i = 0; i < choice.caseVariants.size(); ++i) {
                const DialogueCaseVariant& option = choice.caseVariants[i];
                out += "  - " + bothTexts(option.text);
                if (choice.payVariants && choice.isPayedVariant(static_cast<int32_t>(i)))
                    out += " {" + std::to_string(option.price) + " crystals}";
                if (option.isReaction)
                    out += " {" + option.reactParName + (option.reactParDelta < 0 ? " " : " +") +
                           std::to_string(option.reactParDelta) + "}";
                if (option.isCondition)
                    out += " {if " + option.condParName + " " +
                           "=><"[static_cast<size_t>(option.condition.cond) % 3] + " " +
                           std::to_string(option.condition.key) + "}";
                out += " -> " + label(out_(node, static_cast<int32_t>(i))) + "\n";
            }
            out += "\n";
            return;
        }
        case NodeKind::Branch: {
            const auto& branch = static_cast<const DialogueKeyOutsInfo&>(node);
            out += "branch " + branch.key + "\n";
            if (branch.isKeyable) {
                for (size_t i = 0; i < branch.outNodesKeys.size(); ++i) {
                    const Condition& condition = branch.outNodesKeys[i];
                    const int32_t way = branch.outNodesids.empty()
                                            ? endOfEpisode
                                            : branch.BaseNodeInfo::getOutNodeForKey(static_cast<int32_t>(i));
                    out += std::string("  ") + "=><"[static_cast<size_t>(condition.cond) % 3] + " " +
                           std::to_string(condition.key) + " -> " + label(std::max(way, endOfEpisode)) + "\n";
                }
            } else {
                for (size_t i = 0; i < branch.outNodesids.size(); ++i)
                    out += "  " + std::to_string(i) + " -> " +
                           label(std::max(branch.outNodesids[i], endOfEpisode)) + "\n";
            }
            out += "\n";
            return;
        }
        }
        const int32_t next = out_(node, 0);
        if (!fallsInto(position, next) && !(next < 0 && position + 1 == order_.size()))
            out += "-> " + label(next) + "\n";
        // A blank line ends a line node, so the next one of the same speaker stays a node of its own.
        if (node.kind() == NodeKind::Line) out += "\n";
    }

    static int32_t out_(const BaseNodeInfo& node, int32_t key) { return out(node, key); }

    LockEntry lockEntry(const BaseNodeInfo& node) const {
        LockEntry entry{node.nodeId, nodeKindName(node.kind()), "", {}};
        switch (node.kind()) {
        case NodeKind::Line: {
            const auto& line = static_cast<const DialogueInfo&>(node);
            entry.anchor = lineAnchor(std::max(line.personId, -1),
                                      line.replicas.empty() ? "" : russian(line.replicas.front().replicaTex));
            for (const auto& replica : line.replicas) entry.keys.push_back(replica.replicaTex);
            break;
        }
        case NodeKind::Choice: {
            const auto& choice = static_cast<const DialogueCaseInfo&>(node);
            entry.anchor = choiceAnchor(choice.key, choice.textInfo.empty() ? "" : russian(choice.textInfo));
            entry.keys.push_back(choice.textInfo);
            for (const auto& option : choice.caseVariants) entry.keys.push_back(option.text);
            break;
        }
        case NodeKind::Branch:
            entry.anchor = branchAnchor(static_cast<const DialogueKeyOutsInfo&>(node).key);
            break;
        case NodeKind::Action: {
            const auto& action = static_cast<const DialogueActionInfo&>(node);
            entry.anchor = actionAnchor(action.actionType, action.StringParametr);
            break;
        }
        }
        return entry;
    }

    DialogueGraph& graph_;
    const TextTable& texts_;
    const ScriptPersons& persons_;
    std::vector<int32_t> order_;
    std::set<int32_t> placed_;
    std::map<int32_t, size_t> position_;
    std::set<int32_t> labelled_;
};

} // namespace

CompiledScript compileStoryScript(std::string_view script, std::string_view lock,
                                  const ScriptPersons& persons) {
    CompiledScript result;
    std::vector<std::pair<std::string, Texts>> declared;
    std::vector<int> declaredLines;
    ScriptReader reader(script, persons, result.errors);
    Block top = reader.readAll(declared, declaredLines);
    Compiler(result).compile(top, readLock(lock), declared, declaredLines);
    std::sort(result.errors.begin(), result.errors.end(), [](const ScriptError& a, const ScriptError& b) {
        return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return result;
}

WrittenScript writeStoryScript(DialogueGraph& graph, const TextTable& texts, const ScriptPersons& persons) {
    return ScriptWriter(graph, texts, persons).write();
}

} // namespace amorelle::tool
