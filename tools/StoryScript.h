#pragma once

#include "platform/TextTable.h"
#include "story/DialogueGraph.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace amorelle::tool {

// The file names of a scripted episode inside its folder: the script, and the lock that keeps its node ids
// and text keys from one build to the next.
inline constexpr const char* storyScriptName = "episode.story";
inline constexpr const char* storyLockName = "episode.lock";

// One mistake in a script, where the author wrote it.
struct ScriptError {
    int line = 0;
    int column = 0;
    std::string message;
};

// Who speaks a line: the names a script uses for persons, by their personId.
struct ScriptPersons {
    // The file name of each person's document without ".json" (vera), by personId.
    std::map<int32_t, std::string> names;
};

// A place in the script, counted from 1.
struct ScriptPlace {
    int line = 1;
    int column = 1;
};

struct CompiledScript {
    DialogueGraph graph;
    TextTable texts;
    // Where each part was written, so a problem found in the graph or table points into the script: by
    // the path of the part in the graph as the build ships it ("dialogNodes[3].replicas[1]"), and by key.
    std::map<std::string, ScriptPlace> graphPlaces;
    std::map<std::string, ScriptPlace> textPlaces;
    // The lock as it stands after this compile: ids of new nodes added, ids of removed ones never reused.
    std::string lock;
    std::vector<ScriptError> errors;
};

// Compiles a story script into the graph and text table the game reads. `lock` is the lock file's text
// (empty for a script never built): nodes it knows keep their ids and keys, even when lines around them
// were added, removed or reworded.
CompiledScript compileStoryScript(std::string_view script, std::string_view lock,
                                  const ScriptPersons& persons);

struct WrittenScript {
    std::string script;
    std::string lock;
};

// Writes an episode as a script and its lock, such that compiling them gives the same graph and table.
WrittenScript writeStoryScript(DialogueGraph& graph, const TextTable& texts, const ScriptPersons& persons);

} // namespace amorelle::tool
