/*
 * Builds the output folder from an already checked set of assets: files named by the SHA-256 of
 * their bytes, plus a catalog.json that maps keys to them. buildContent brings each asset to its
 * shipped form, stores it through Writer and records which files belong to its key and labels. The
 * order at the end matters: content files first, then the catalogue, then the lock files, and only
 * then the removal of files the new catalogue does not name. A failure before the catalogue is
 * written leaves the previous catalogue in place.
 */
#include "ContentBuild.h"

#include "CanonicalEpisode.h"
#include "PicturePreparation.h"
#include "SourceText.h"

#include "content/ContentDocuments.h"
#include "platform/TextTable.h"
#include "story/GraphJson.h"

#include "platform/CatalogIndex.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"

#include <nlohmann/json.hpp>

#include <set>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

// Stores bytes under their hash and notes them in the index. Holds a reference to the summary,
// which must outlive it.
class Writer {
public:
    Writer(const fs::path& output, BuildSummary& summary) : output_(output), summary_(summary) {}

    Result<std::string> add(std::string_view bytes) {
        const std::string hash = sha256Hex(bytes);
        // False when the same bytes were added before in this build, so two assets with equal
        // content share one file and count once.
        if (index.files.emplace(hash, bytes.size()).second) {
            ++summary_.files;
            std::error_code error;
            // The name is the hash of the content, so a file already there from an earlier build
            // is taken as it is; filesWritten counts only the new ones.
            if (!fs::exists(output_ / hash, error)) {
                if (Result<void> written = writeFileAtomically(output_ / hash, bytes); !written)
                    return Error{written.error()};
                ++summary_.filesWritten;
            }
        }
        return hash;
    }

    CatalogIndex index;

private:
    fs::path output_;
    BuildSummary& summary_;
};

// Creates the list on first use and keeps files in the order they were added, without duplicates.
void addDependency(CatalogIndex& index, const std::string& key, const std::string& file) {
    std::vector<std::string>& files = index.dependencies[key];
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
}

// The bytes an asset ships: a text source as the game reads it, anything else as it is.
Result<std::string> shippedBytes(const PlannedAsset& planned) {
    // Generated content takes precedence, and the path is then not read.
    if (planned.file.generated) return *planned.file.generated;
    // Pictures and sounds are binary and must not go through the text reader.
    if (planned.type == std::string(contentType::picture) || planned.type == std::string(contentType::sound))
        return readWholeFile(planned.file.path);
    Result<SourceText> text = readSourceText(planned.file.path);
    if (!text) return Error{planned.file.relative + ": " + text.error()};
    return std::move(text->text);
}

// The output folder may be emptied of what the build does not write only when it is empty or holds
// an earlier build, and when it is not (or does not hold) the sources.
Result<void> checkOutputFolder(const fs::path& sources, const fs::path& output) {
    std::error_code error;
    // Works on paths that do not exist yet, and resolves links and ".." so that the comparison
    // below sees real locations.
    const fs::path folder = fs::weakly_canonical(output, error);
    const fs::path root = fs::weakly_canonical(sources, error);
    // Compares path components, not characters: /a/b is within /a, /ab is not (its relative path
    // is ../ab), and a folder is within itself.
    auto within = [](const fs::path& inner, const fs::path& outer) {
        const fs::path relative = inner.lexically_relative(outer);
        return !relative.empty() && *relative.begin() != "..";
    };
    // Tested both ways round: output inside the sources would mix with them, and sources inside
    // the output would be removed as strays.
    if (!root.empty() && (within(root, folder) || within(folder, root)))
        return Error{"the output folder " + output.string() + " must be outside the story sources"};
    if (fs::is_directory(folder, error) && !fs::is_empty(folder, error) &&
        !fs::exists(folder / "catalog.json", error))
        return Error{"the output folder " + output.string() +
                     " holds files but no catalog.json; give an empty folder or an earlier build's"};
    return {};
}

} // namespace

Result<BuildSummary> buildContent(const ContentCheck& check, const fs::path& output) {
    if (Result<void> usable = checkOutputFolder(check.root, output); !usable) return Error{usable.error()};
    std::error_code error;
    fs::create_directories(output, error);
    if (error) return Error{"cannot create " + output.string() + ": " + error.message()};

    BuildSummary summary;
    Writer writer(output, summary);
    for (const PlannedAsset& planned : check.assets) {
        Result<std::string> source = shippedBytes(planned);
        if (!source) return Error{source.error()};
        std::string shipped = std::move(*source);
        // Graphs and tables ship in one form whatever they were written in, so a script and the JSON it
        // was converted from build the same catalogue.
        if (planned.type == contentType::graph) {
            Result<DialogueGraph> graph = parseGraphJson(shipped, planned.file.relative);
            if (!graph) return Error{graph.error()};
            shipped = canonicalGraphJson(*graph);
        } else if (planned.type == contentType::text) {
            shipped = canonicalTextTable(parseTextTable(shipped));
        } else if (planned.type == contentType::picture) {
            Result<std::string> prepared = preparePicture(shipped, planned.key);
            if (!prepared) return Error{prepared.error()};
            shipped = std::move(*prepared);
        }
        std::vector<std::string> files;
        if (!planned.pictures.empty()) {
            // The document goes out as written, with the table from each picture path to its file.
            nlohmann::json document = nlohmann::json::parse(shipped);
            nlohmann::json table = nlohmann::json::object();
            for (const auto& [path, picture] : planned.pictures) {
                Result<std::string> bytes = readWholeFile(picture.path);
                if (!bytes) return Error{bytes.error()};
                bytes = preparePicture(*bytes, path);
                if (!bytes) return Error{bytes.error()};
                Result<std::string> hash = writer.add(*bytes);
                if (!hash) return Error{hash.error()};
                table[path] = *hash;
                files.push_back(*hash);
            }
            // The table goes in before the document is hashed, so a changed picture gives the
            // document a new hash as well.
            document["pictures"] = table;
            shipped = document.dump(1);
        }
        Result<std::string> hash = writer.add(shipped);
        if (!hash) return Error{hash.error()};
        // The size is that of the shipped form, after any conversion, and not of the source file.
        writer.index.assets.push_back({planned.key, planned.type, planned.name, planned.labels, *hash,
                                       static_cast<uint64_t>(shipped.size())});
        ++summary.assets;

        // Everything under a key or a label comes down with it.
        for (const std::string& owner : [&] {
                 std::vector<std::string> owners{planned.key};
                 owners.insert(owners.end(), planned.labels.begin(), planned.labels.end());
                 return owners;
             }()) {
            addDependency(writer.index, owner, *hash);
            for (const std::string& file : files) addDependency(writer.index, owner, file);
        }
    }
    for (const auto& [key, needed] : check.alsoNeeds)
        for (const std::string& other : needed)
            if (auto files = writer.index.dependencies.find(other);
                files != writer.index.dependencies.end()) {
                // Copied because addDependency may grow this very list, when a key needs itself,
                // and that would invalidate the iteration.
                const std::vector<std::string> copy = files->second;
                for (const std::string& file : copy) addDependency(writer.index, key, file);
            }

    // By now the files it names are all in the folder, so a reader of the new catalogue finds
    // them.
    if (Result<void> written = writeFileAtomically(output / "catalog.json", writeCatalogIndex(writer.index));
        !written)
        return Error{written.error()};
    // The ids of a script's new nodes are kept only once the catalogue that uses them is written.
    for (const auto& [path, lock] : check.locks)
        if (Result<void> written = writeFileAtomically(path, lock); !written) return Error{written.error()};

    // Collected first and removed afterwards, as deleting entries during a directory iteration
    // leaves it unspecified whether they still turn up.
    std::vector<fs::path> strays;
    for (const auto& entry : fs::directory_iterator(output, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "catalog.json" && !writer.index.files.contains(name)) strays.push_back(entry.path());
    }
    if (error) return Error{"cannot list " + output.string() + ": " + error.message()};
    for (const fs::path& stray : strays) {
        fs::remove_all(stray, error);
        if (error) return Error{"cannot remove " + stray.string() + ": " + error.message()};
        // Counts entries of the output folder, so a stray subfolder adds one however much it held.
        ++summary.filesRemoved;
    }
    return summary;
}

} // namespace amorelle::tool
