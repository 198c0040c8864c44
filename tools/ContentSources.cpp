/*
 * Walks a folder of story sources and sorts what it holds into novels, episodes and pictures by
 * name and place. An entry that does not fit becomes a finding and the walk goes on, so one pass
 * can report many mistakes. Episodes written as scripts are compiled once their novel has been
 * read, and their graph and table are then held in memory; readSource hides that difference from
 * its callers. Nothing is written to disk here: changed locks are only queued in the result.
 * resolveWithin turns a path written in a document into a file under the same root.
 */
#include "ContentSources.h"

#include "CanonicalEpisode.h"
#include "StoryScript.h"

#include "SourceText.h"

#include "platform/FileIO.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

// The relative path uses forward slashes on every platform, so reports read the same everywhere.
// The two null pointers mark a file whose content is on disk; compileScript fills them in for
// content it generates.
SourceFile sourceFile(const fs::path& root, const fs::path& path) {
    return {path, fs::relative(path, root).generic_string(), path.stem().string(), nullptr, nullptr};
}

// Only the file's own extension is lowered, so the wanted ones must be given in lower case and
// with their dot: "A.PNG" matches ".png".
bool hasExtension(const fs::path& path, std::initializer_list<const char*> extensions) {
    std::string extension = path.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* wanted) { return extension == wanted; });
}

// "n" and a catalogue id (n1, n12), "ep" and an episode number from 1 (ep1, ep10).
bool isNumbered(const std::string& name, std::string_view prefix, bool fromOne) {
    // A bare prefix is refused here, which also makes sure that digits.front() below has a
    // character to read.
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    // Nine digits at most, so the largest number, 999999999, fits an int and the std::stoi calls
    // in scanSources cannot overflow. With fromOne a leading zero is refused, so ep0 and ep01 fail
    // and two folders cannot stand for the same episode number; n0 and n01 pass.
    if (digits.size() > 9 || (fromOne && digits.front() == '0')) return false;
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isPicture(const fs::path& path) {
    return hasExtension(path, {".png", ".jpg", ".jpeg"});
}
bool isSound(const fs::path& path) {
    return hasExtension(path, {".ogg", ".wav"});
}
bool isDocument(const fs::path& path) {
    return hasExtension(path, {".json"});
}

// Directory entries in name order, so builds and reports come out the same on every machine.
std::vector<fs::directory_entry> entriesOf(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    // With the error code, a folder that cannot be opened gives an iterator already at its end,
    // and so an empty list instead of an exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

// Files of one kind from a sub-folder; anything else in it is reported.
std::vector<SourceFile> filesIn(const fs::path& root, const fs::path& folder, bool (*wanted)(const fs::path&),
                                const char* kind, std::vector<Finding>& findings) {
    std::vector<SourceFile> files;
    for (const auto& entry : entriesOf(folder)) {
        // The test is for a regular file first, so a sub-folder is reported even when its name
        // ends in a wanted extension.
        if (entry.is_regular_file() && wanted(entry.path()))
            files.push_back(sourceFile(root, entry.path()));
        else
            findings.push_back({sourceFile(root, entry.path()).relative,
                                {},
                                Severity::Error,
                                std::string("the file is not ") + kind + " but stands in " +
                                    folder.filename().string() + "/",
                                "move it elsewhere (an art/ folder takes anything) or remove it"});
    }
    return files;
}

// Compiles an episode's script into the graph and table the rest of the tool reads.
void compileScript(const NovelSources& novel, EpisodeSources& episode,
                   std::vector<std::pair<fs::path, std::string>>& locks, std::vector<Finding>& findings) {
    // Read as every text source is: a byte-order mark and CR LF line ends taken off, UTF-16 refused.
    Result<SourceText> script = readSourceText(episode.script->path);
    // An unreadable script gives one finding without a position, and the episode is left without
    // graph and text. The message is cut at its first "; ": what stands before is the mistake,
    // what follows is the advice, and without a separator the advice is empty.
    if (!script) {
        const std::string& sentence = script.error();
        const size_t cut = sentence.find("; ");
        findings.push_back({episode.script->relative,
                            {},
                            Severity::Error,
                            sentence.substr(0, cut),
                            cut == std::string::npos ? std::string() : sentence.substr(cut + 2)});
        return;
    }
    const fs::path lockPath = episode.script->path.parent_path() / storyLockName;
    // A lock that cannot be read counts as empty text, so a script that has no lock yet is still
    // compiled.
    Result<std::string> lockText = readWholeFile(lockPath);
    const std::string lock = lockText ? *lockText : std::string();
    CompiledScript compiled = compileStoryScript(script->text, lock, scriptPersonsOf(novel, episode));
    for (const ScriptError& error : compiled.errors) {
        // A script's messages say what is wrong, then how to mend it, after "; ".
        const size_t cut = error.message.find("; ");
        // The compiler's line and column go along with the finding, so each mistake points to its
        // place in the script.
        findings.push_back({episode.script->relative,
                            {static_cast<size_t>(error.line), static_cast<size_t>(error.column)},
                            Severity::Error,
                            error.message.substr(0, cut),
                            cut == std::string::npos ? std::string() : error.message.substr(cut + 2)});
    }
    // One error is enough to drop the whole result: graph and text stay unset, and no new lock is
    // queued, so the lock on disk is kept as it is.
    if (!compiled.errors.empty()) return;
    // Turns the compiler's places into the shared map a SourceFile carries: the key is the path
    // inside the generated document, the value the line and column in the script it came from.
    auto placesOf = [](const std::map<std::string, ScriptPlace>& places) {
        auto positions = std::make_shared<std::map<std::string, Position>>();
        for (const auto& [path, place] : places)
            (*positions)[path] = {static_cast<size_t>(place.line), static_cast<size_t>(place.column)};
        return positions;
    };
    // Graph and text both start as copies of the script's own entry, so their path and relative
    // name still lead to the file the author edits. Only the content and the places differ.
    SourceFile graph = *episode.script;
    graph.generated = std::make_shared<const std::string>(canonicalGraphJson(compiled.graph));
    graph.places = placesOf(compiled.graphPlaces);
    SourceFile text = *episode.script;
    text.generated = std::make_shared<const std::string>(canonicalTextTable(compiled.texts));
    text.places = placesOf(compiled.textPlaces);
    episode.graph = std::move(graph);
    episode.text = std::move(text);
    // The lock is queued only if compiling changed it, so an unchanged script causes no write. An
    // episode without a lock file is compared with empty text.
    if (compiled.lock != lock) locks.emplace_back(lockPath, std::move(compiled.lock));
}

} // namespace

// Builds the table from person number to name that scripts are compiled and written with. The name
// is the file's stem: persons/anna.json with personId 7 gives 7 the name "anna".
ScriptPersons scriptPersonsOf(const NovelSources& novel, const EpisodeSources& episode) {
    ScriptPersons persons;
    // The novel's persons come first and the episode's second, so an episode's person replaces one
    // of the novel with the same number.
    for (const std::vector<SourceFile>* files : {&novel.persons, &episode.persons})
        for (const SourceFile& file : *files) {
            Result<std::string> text = readWholeFile(file.path);
            // Unreadable files are passed over without a finding, as this function has nowhere to
            // report them.
            if (!text) continue;
            // With exceptions turned off, malformed JSON gives a discarded value, which fails the
            // is_object test below and is skipped like any other unfit document.
            const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
            if (document.is_object() && document.contains("personId") &&
                document["personId"].is_number_integer())
                persons.names[document["personId"].get<int32_t>()] = file.stem;
        }
    return persons;
}

// Generated content must be tried first: the path of a compiled graph or table is that of the
// script, so reading it from disk would give the script's text instead.
Result<std::string> readSource(const SourceFile& file) {
    if (file.generated) return *file.generated;
    return readWholeFile(file.path);
}

ContentSources scanSources(const fs::path& rootPath, std::vector<Finding>& findings) {
    ContentSources sources;
    // The root is made canonical once, and every path below is built from it. The relative names,
    // and the test in resolveWithin, depend on both sides having the same form.
    sources.root = fs::weakly_canonical(rootPath);
    const fs::path& root = sources.root;
    if (!fs::is_directory(root)) {
        findings.push_back({rootPath.string(),
                            {},
                            Severity::Error,
                            "is not a folder of story sources",
                            "name the folder that holds catalogue.json"});
        // The result then holds nothing but the root, and the finding tells the caller why.
        return sources;
    }

    for (const auto& entry : entriesOf(root)) {
        const std::string name = entry.path().filename().string();
        const SourceFile file = sourceFile(root, entry.path());
        if (entry.is_regular_file() && name == "catalogue.json") {
            sources.catalogue = file;
        } else if (entry.is_regular_file() && name == "loc_nov_desc.tsv") {
            sources.novelDescriptions = file;
        } else if (entry.is_directory() && name == "pictures") {
            // Pictures are filed under their stem, so pictures/hero.png is found as "hero".
            for (const SourceFile& picture : filesIn(root, entry.path(), isPicture, "a picture", findings))
                sources.pictures.emplace(picture.stem, picture);
        } else if (entry.is_directory() && isNumbered(name, "n", false)) {
            NovelSources novel;
            novel.name = name;
            for (const auto& part : entriesOf(entry.path())) {
                const std::string partName = part.path().filename().string();
                if (part.is_directory() && partName == "backgrounds") {
                    for (const SourceFile& picture :
                         filesIn(root, part.path(), isPicture, "a picture", findings))
                        novel.backgrounds.emplace(picture.stem, picture);
                } else if (part.is_directory() && partName == "persons") {
                    novel.persons = filesIn(root, part.path(), isDocument, "a person (.json)", findings);
                } else if (part.is_directory() && partName == "items") {
                    novel.items = filesIn(root, part.path(), isDocument, "an item (.json)", findings);
                } else if (part.is_directory() && partName == "sounds") {
                    novel.sounds = filesIn(root, part.path(), isSound, "a sound (.ogg or .wav)", findings);
                } else if (part.is_directory() && isNumbered(partName, "ep", true)) {
                    EpisodeSources episode;
                    episode.name = partName;
                    // The tag joins both folder names, so ep2 of n3 becomes n3_ep2 and differs
                    // from the ep2 of another novel.
                    episode.tag = novel.name + "_" + partName;
                    for (const auto& piece : entriesOf(part.path())) {
                        const std::string pieceName = piece.path().filename().string();
                        const SourceFile pieceFile = sourceFile(root, piece.path());
                        // The script's lock is read beside the script, and the art is the authors' own.
                        if ((piece.is_regular_file() && pieceName == storyLockName) ||
                            (piece.is_directory() && pieceName == "art"))
                            continue;
                        if (piece.is_regular_file() && pieceName == "graph.json")
                            episode.graph = pieceFile;
                        else if (piece.is_regular_file() && pieceName == storyScriptName)
                            episode.script = pieceFile;
                        else if (piece.is_regular_file() && pieceName == "text.tsv")
                            episode.text = pieceFile;
                        else if (piece.is_directory() && pieceName == "persons")
                            episode.persons =
                                filesIn(root, piece.path(), isDocument, "a person (.json)", findings);
                        else if (piece.is_directory() && pieceName == "items")
                            episode.items =
                                filesIn(root, piece.path(), isDocument, "an item (.json)", findings);
                        else if (piece.is_directory() && pieceName == "sounds")
                            episode.sounds =
                                filesIn(root, piece.path(), isSound, "a sound (.ogg or .wav)", findings);
                        else
                            findings.push_back(
                                {pieceFile.relative,
                                 {},
                                 Severity::Error,
                                 "is not a part of an episode",
                                 "an episode holds graph.json and text.tsv (or episode.story and "
                                 "episode.lock), persons/, items/, sounds/ and art/: move or "
                                 "rename it"});
                    }
                    // A script beside either of the other two files is a conflict, even if only
                    // text.tsv is there. Such an episode is not compiled later on, so the files on
                    // disk are not replaced by generated ones.
                    if (episode.script && (episode.graph || episode.text))
                        findings.push_back(
                            {episode.script->relative,
                             {},
                             Severity::Error,
                             "the episode is written both as a script and as graph.json and text.tsv",
                             "keep one of the two"});
                    else if (!episode.graph && !episode.script)
                        findings.push_back({fs::relative(part.path(), root).generic_string(),
                                            {},
                                            Severity::Error,
                                            "the episode has no graph.json",
                                            "write the episode's dialogue graph in graph.json, or the whole "
                                            "episode as a story script in episode.story"});
                    // The episode is kept even when a finding was made about it, so code that
                    // reads the result must expect graph, text or script to be unset.
                    novel.episodes.push_back(std::move(episode));
                } else if (!(part.is_directory() && partName == "art")) {
                    // A folder named art is passed over in silence, while a plain file of that
                    // name is reported.
                    findings.push_back({sourceFile(root, part.path()).relative,
                                        {},
                                        Severity::Error,
                                        "is not a part of a novel",
                                        "a novel holds backgrounds/, persons/, items/, sounds/, art/ and "
                                        "episodes ep1, ep2, ...: move or rename it"});
                }
            }
            // Name order puts ep10 before ep2, so the episodes are sorted again by the number
            // after "ep". isNumbered has already made sure that only digits follow, so std::stoi
            // has a number to read.
            std::sort(novel.episodes.begin(), novel.episodes.end(), [](const auto& a, const auto& b) {
                return std::stoi(a.name.substr(2)) < std::stoi(b.name.substr(2));
            });
            // Compiling has to wait until the whole novel is read: "ep1" sorts before "persons",
            // so the novel's persons are not yet known while its episodes are being collected.
            for (EpisodeSources& episode : novel.episodes)
                if (episode.script && !episode.graph && !episode.text)
                    compileScript(novel, episode, sources.locks, findings);
            // Novels, unlike episodes, stay in name order, with n10 before n2.
            sources.novels.push_back(std::move(novel));
        } else if (!(entry.is_directory() && name == "art")) {
            findings.push_back({file.relative,
                                {},
                                Severity::Error,
                                "is not a part of the story sources",
                                "the sources hold catalogue.json, loc_nov_desc.tsv, pictures/, art/ and "
                                "novels n1, n2, ...: move or rename it"});
        }
    }
    return sources;
}

// Gives the file a document's path leads to, or nothing if it is absolute, leaves the root or
// names no regular file. The root has to be the one the document was scanned under.
std::optional<SourceFile> resolveWithin(const fs::path& root, const SourceFile& document,
                                        const std::string& path) {
    // Paths count from the document's own folder: in n1/persons/anna.json,
    // "../backgrounds/hall.png" becomes n1/backgrounds/hall.png. The ".." parts are folded before
    // the test below, so going up is allowed as long as the end lies within the root.
    const fs::path candidate = (document.path.parent_path() / path).lexically_normal();
    const fs::path relative = candidate.lexically_relative(root);
    // Seen from the root, a path that leaves it begins with "..". An absolute path is refused even
    // when it points inside the root, since it would hold on one machine only.
    if (relative.empty() || *relative.begin() == ".." || fs::path(path).is_absolute()) return std::nullopt;
    std::error_code error;
    if (!fs::is_regular_file(candidate, error)) return std::nullopt;
    return sourceFile(root, candidate);
}

} // namespace amorelle::tool
