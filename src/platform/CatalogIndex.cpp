/*
 * Turns catalogue JSON into a CatalogIndex and back, and answers lookups on the result. Parsing
 * takes the files before the assets and dependencies, because both are checked against the file
 * table. The first broken rule ends it with an error, so a caller does not get a partial index.
 * Lookups return pointers into the assets vector, which hold only while the index lives and that
 * vector is unchanged.
 */
#include "platform/CatalogIndex.h"

#include "platform/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace amorelle {
namespace {

using nlohmann::json;

Error invalid(const std::string& why) {
    return Error{"catalog.json: " + why};
}

// Gives null for a missing member and for one of the wrong type, so callers handle both alike.
const json* member(const json& object, const char* name, json::value_t type) {
    auto found = object.find(name);
    if (found == object.end()) return nullptr;
    // An integer held as signed still passes for unsigned if it is not negative: 1 passes, while
    // -1 and 1.0 do not.
    const bool matches = found->type() == type || (type == json::value_t::number_unsigned &&
                                                   found->is_number_integer() && *found >= 0);
    return matches ? &*found : nullptr;
}

std::string stringMember(const json& object, const char* name) {
    const json* value = member(object, name, json::value_t::string);
    return value ? value->get<std::string>() : std::string();
}

} // namespace

// Scans in catalogue order, so the first asset wins if two share a type and key.
const CatalogAsset* CatalogIndex::find(std::string_view type, std::string_view key) const {
    auto found = std::find_if(assets.begin(), assets.end(), [&](const CatalogAsset& asset) {
        return asset.type == type && asset.key == key;
    });
    return found == assets.end() ? nullptr : &*found;
}

std::vector<const CatalogAsset*> CatalogIndex::withLabel(std::string_view type,
                                                         std::string_view label) const {
    std::vector<const CatalogAsset*> found;
    for (const CatalogAsset& asset : assets)
        if (asset.type == type &&
            std::find(asset.labels.begin(), asset.labels.end(), label) != asset.labels.end())
            found.push_back(&asset);
    return found;
}

uint64_t CatalogIndex::sizeOf(const std::string& file) const {
    auto found = files.find(file);
    // An unlisted file gives 0, the same as a listed file of size 0.
    return found == files.end() ? 0 : found->second;
}

Result<CatalogIndex> parseCatalogIndex(std::string_view text) {
    // With exceptions turned off here, malformed text gives a discarded value instead of throwing.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return invalid("not a JSON object");

    CatalogIndex index;
    const json* version = member(document, "version", json::value_t::number_unsigned);
    if (!version) return invalid("no version");
    // The match must be exact: an older version is refused as well as a newer one.
    if (*version != CatalogIndex::currentVersion)
        return invalid("version " + version->dump() + " is not one this game reads");

    const json* files = member(document, "files", json::value_t::object);
    if (!files) return invalid("no files");
    for (const auto& [hash, size] : files->items()) {
        if (!isSha256Hex(hash) || !size.is_number_unsigned())
            return invalid("file entry '" + hash + "' is not a hash with a size");
        index.files.emplace(hash, size.get<uint64_t>());
    }

    const json* assets = member(document, "assets", json::value_t::array);
    if (!assets) return invalid("no assets");
    for (const json& entry : *assets) {
        if (!entry.is_object()) return invalid("an asset is not an object");
        CatalogAsset asset;
        asset.key = stringMember(entry, "key");
        asset.type = stringMember(entry, "type");
        asset.name = stringMember(entry, "name");
        asset.file = stringMember(entry, "file");
        if (asset.key.empty() || asset.type.empty()) return invalid("an asset has no key or type");
        if (!index.files.contains(asset.file))
            return invalid("asset '" + asset.key + "' names a file the index does not list");
        // The size comes from the file table; a "size" in the asset entry itself is not read.
        asset.size = index.files.at(asset.file);
        if (asset.name.empty()) asset.name = asset.key;
        // Labels are optional, and one that is not a string is skipped without failing the index,
        // unlike a bad dependency below.
        if (const json* labels = member(entry, "labels", json::value_t::array))
            for (const json& label : *labels)
                if (label.is_string()) asset.labels.push_back(label.get<std::string>());
        index.assets.push_back(std::move(asset));
    }

    const json* dependencies = member(document, "dependencies", json::value_t::object);
    if (!dependencies) return invalid("no dependencies");
    for (const auto& [key, list] : dependencies->items()) {
        if (!list.is_array()) return invalid("dependencies of '" + key + "' are not a list");
        // Indexing creates the entry at once, so a key with an empty list is still recorded as
        // needing no files.
        std::vector<std::string>& needed = index.dependencies[key];
        for (const json& file : list) {
            // The type test has to come first, because get throws on a value that is not a string.
            if (!file.is_string() || !index.files.contains(file.get<std::string>()))
                return invalid("key '" + key + "' depends on a file the index does not list");
            needed.push_back(file.get<std::string>());
        }
    }
    return index;
}

std::string writeCatalogIndex(const CatalogIndex& index) {
    json document;
    document["version"] = index.version;
    // Set even when there are no files: the loop would then add nothing, and parsing refuses an
    // index without this member. The assets and dependencies are set up front for the same reason.
    document["files"] = json::object();
    for (const auto& [hash, size] : index.files) document["files"][hash] = size;
    document["assets"] = json::array();
    for (const CatalogAsset& asset : index.assets)
        document["assets"].push_back({{"key", asset.key},
                                      {"type", asset.type},
                                      {"name", asset.name},
                                      {"labels", asset.labels},
                                      {"file", asset.file},
                                      {"size", asset.size}});
    document["dependencies"] = json::object();
    for (const auto& [key, files] : index.dependencies) document["dependencies"][key] = files;
    // Indents by one space; dump throws if a string is not valid UTF-8.
    return document.dump(1);
}

} // namespace amorelle
