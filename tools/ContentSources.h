#pragma once

#include "Finding.h"

#include <filesystem>
#include <map>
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
};

struct EpisodeSources {
    std::string name; // ep1
    std::string tag;  // n1_ep1
    std::optional<SourceFile> graph;
    std::optional<SourceFile> text;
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
    std::optional<SourceFile> catalogue;
    std::optional<SourceFile> novelDescriptions;
    std::map<std::string, SourceFile> pictures;
    std::vector<NovelSources> novels;
};

// Reads the folder layout of docs/content-format.md; files that fit nowhere are findings.
ContentSources scanSources(const std::filesystem::path& root, std::vector<Finding>& findings);

// A picture path named inside a document, relative to the document's folder; none when it leaves the
// source folder or names no file.
std::optional<SourceFile> resolveWithin(const std::filesystem::path& root, const SourceFile& document,
                                        const std::string& path);

} // namespace amorelle::tool
