#pragma once

#include "ContentSources.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace amorelle::tool {

// One asset the build will ship, as the check found it: its file, how the catalogue finds it, and the
// pictures it names (the path as written in the document, and the file it resolved to).
struct PlannedAsset {
    SourceFile file;
    std::string type;
    std::string key;
    std::string name;
    std::vector<std::string> labels;
    std::map<std::string, SourceFile> pictures;
};

struct ContentCheck {
    // The source folder, as checked.
    std::filesystem::path root;
    std::vector<Finding> findings;
    std::vector<PlannedAsset> assets;
    // Keys whose content needs the files of further assets: an episode needs the backgrounds its graph
    // changes to, so it plays without the network once downloaded.
    std::map<std::string, std::vector<std::string>> alsoNeeds;
    // Lock files of story scripts that the build writes back.
    std::vector<std::pair<std::filesystem::path, std::string>> locks;
};

// Reads every source and reports every content mistake it can find.
ContentCheck checkContent(const std::filesystem::path& root);

} // namespace amorelle::tool
