/*
 * Turns episodes kept as a graph and a table into scripts, working on a copy so that the source
 * folder stays as it was. The source is scanned and copied whole; each such episode then gets its
 * script and lock in the copy and loses the two old files there. The first failure ends the work
 * and leaves the output as far as it got.
 */
#include "ContentConvert.h"

#include "ContentSources.h"
#include "StoryScript.h"

#include "platform/FileIO.h"
#include "platform/TextTable.h"
#include "story/GraphJson.h"

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

} // namespace

Result<size_t> convertSources(const fs::path& source, const fs::path& output) {
    std::error_code error;
    if (!fs::is_directory(source, error)) return Error{source.string() + " is not a folder of story sources"};
    if (fs::exists(output, error) && !fs::is_empty(output, error))
        return Error{output.string() + " is not empty; convert writes into a new folder"};
    // Canonical paths make the prefix test below compare like with like. Its added slash keeps
    // siblings apart: /a/stories2 is not inside /a/stories.
    const fs::path from = fs::weakly_canonical(source), to = fs::weakly_canonical(output);
    if (to.string().rfind(from.string() + "/", 0) == 0)
        return Error{"the new folder cannot be inside " + source.string()};

    std::vector<Finding> findings;
    const ContentSources sources = scanSources(from, findings);
    fs::create_directories(to, error);
    if (error) return Error{"cannot create " + output.string() + ": " + error.message()};
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (error)
        return Error{"cannot copy " + source.string() + " to " + output.string() + ": " + error.message()};

    size_t converted = 0;
    for (const NovelSources& novel : sources.novels)
        for (const EpisodeSources& episode : novel.episodes) {
            // An episode compiled from a script has a graph and a text as well, so the script test
            // is what leaves it as copied.
            if (!episode.graph || !episode.text || episode.script) continue;
            Result<DialogueGraph> graph = loadGraphJson(episode.graph->path);
            if (!graph) return Error{graph.error()};
            Result<std::string> table = readWholeFile(episode.text->path);
            if (!table) return Error{table.error()};
            const WrittenScript written =
                writeStoryScript(*graph, parseTextTable(*table), scriptPersonsOf(novel, episode));
            // The path is relative to the scanned root, so n1/ep2/graph.json leads to n1/ep2 in
            // the copy.
            const fs::path folder = to / fs::path(episode.graph->relative).parent_path();
            if (Result<void> saved = writeFileAtomically(folder / storyScriptName, written.script); !saved)
                return Error{saved.error()};
            if (Result<void> saved = writeFileAtomically(folder / storyLockName, written.lock); !saved)
                return Error{saved.error()};
            // The old files go only after both writes succeeded. A graph.json left beside the
            // script would make scanSources report the episode as written twice.
            fs::remove(folder / "graph.json", error);
            fs::remove(folder / "text.tsv", error);
            ++converted;
        }
    return converted;
}

} // namespace amorelle::tool
