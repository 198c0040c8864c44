#pragma once

#include "Finding.h"
#include "StoryScript.h"

#include "server/wire/Result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amorelle::tool {

struct SourceFile {
    std::filesystem::path path;
    // Relative to the source folder, with "/" between folders: how the author names it.
    std::string relative;
    // The file name without its extension: a sound's name, a background's name.
    std::string stem;
    // What the file holds when the tool made it rather than the author: the graph and table compiled from
    // a story script, named after the script so findings point the author to it.
    std::shared_ptr<const std::string> generated;
    // For a made file, where in the script each part of it was written: by JSON path ("dialogNodes[3]")
    // for a graph, by key for a text table.
    std::shared_ptr<const std::map<std::string, Position>> places;
};

// The bytes of a source: the file, or what the tool made for it.
Result<std::string> readSource(const SourceFile& file);

struct EpisodeSources {
    std::string name; // ep1
    std::string tag;  // n1_ep1
    std::optional<SourceFile> graph;
    std::optional<SourceFile> text;
    // A story script, when the episode is written as one; graph and text are then compiled from it.
    std::optional<SourceFile> script;
    std::vector<SourceFile> persons;
    std::vector<SourceFile> items;
    std::vector<SourceFile> sounds;
};

// A novel's folder: backgrounds and the persons, items and sounds that every episode shares,
// and its episodes.
struct NovelSources {
    std::string name; // n1
    std::map<std::string, SourceFile> backgrounds;
    std::vector<SourceFile> persons;
    std::vector<SourceFile> items;
    std::vector<SourceFile> sounds;
    std::vector<EpisodeSources> episodes;
};

struct ContentSources {
    std::filesystem::path root;
    // Lock files of story scripts as the compile left them, for the build to write back.
    std::vector<std::pair<std::filesystem::path, std::string>> locks;
    std::optional<SourceFile> catalogue;
    std::optional<SourceFile> novelDescriptions;
    std::map<std::string, SourceFile> pictures;
    std::vector<NovelSources> novels;
};

// Reads the folder layout of docs/content-format.md; files that fit nowhere are findings.
ContentSources scanSources(const std::filesystem::path& root, std::vector<Finding>& findings);

// Who a story script of the episode may name: each person document's file name, by its personId.
ScriptPersons scriptPersonsOf(const NovelSources& novel, const EpisodeSources& episode);

// A picture path named inside a document, relative to the document's folder; none when it leaves the
// source folder or names no file.
std::optional<SourceFile> resolveWithin(const std::filesystem::path& root, const SourceFile& document,
                                        const std::string& path);

} // namespace amorelle::tool
