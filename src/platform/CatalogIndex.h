#pragma once

#include "server/wire/Result.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// One asset of the content catalogue: what it is, under which key and labels it is found, and the
// file (named by its SHA-256) that holds it.
struct CatalogAsset {
    std::string key;
    std::string type;
    std::string name;
    std::vector<std::string> labels;
    std::string file;
    uint64_t size = 0;
};

// The index of the content catalogue (catalog.json): every file with its size, every asset, and for
// each key the files that must be in the cache before anything under that key can be loaded.
struct CatalogIndex {
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    std::map<std::string, uint64_t> files;
    std::vector<CatalogAsset> assets;
    std::map<std::string, std::vector<std::string>> dependencies;

    const CatalogAsset* find(std::string_view type, std::string_view key) const;
    std::vector<const CatalogAsset*> withLabel(std::string_view type, std::string_view label) const;
    uint64_t sizeOf(const std::string& file) const;
};

// Reads an index as it comes from a content server or a folder. Anything it cannot vouch for (a file
// name that is not a hash, an asset or dependency naming a file the index does not list, a newer
// version) makes the whole index unusable.
Result<CatalogIndex> parseCatalogIndex(std::string_view json);
std::string writeCatalogIndex(const CatalogIndex& index);

} // namespace amorelle
