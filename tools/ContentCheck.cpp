/*
 * Turns a folder of story sources into a list of findings and a plan of the assets to ship.
 * checkContent scans the folder and gives the sources to one Checker, which reads each document
 * strictly and appends what it learns to the shared ContentCheck. The description table comes
 * first because the catalogue's keys are looked up in it, and the catalogue comes before the
 * novels because it says how many episodes are offered in English. Each novel then goes episode by
 * episode, with GraphCheck judging ids and paths; parameters read are compared with parameters set
 * only after the last episode.
 */
#include "ContentCheck.h"

#include "ActionParameters.h"
#include "JsonPositions.h"
#include "PictureFile.h"

#include "content/ContentDocuments.h"
#include "content/ContentKeys.h"
#include "story/HeroPerson.h"
#include "content/PictureSizes.h"

#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/TextTable.h"
#include "story/ActionParameter.h"
#include "story/GraphJson.h"
#include "story/TextPlaces.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <set>
#include <tuple>

namespace amorelle::tool {
namespace {

namespace fs = std::filesystem;

// The languages of every text table, in column order.
constexpr std::array languageNames{"Russian", "English"};

// The parameters the appearance editor sets: the heroine's look, which a branch may well read.
constexpr std::array lookParameters{"bodyNum", "hairNum", "clothesNum", "accessNum"};

// The fields only the heroine's record has: written without "heroine": true they are unknown fields.
constexpr std::array heroineFields{"bodies", "clothes", "hair", "accessories", "blockedClothes"};

// Keeps a finding readable when there are many names: the first "most" are written and the rest
// become ", ...". With 13 names and the default of 12, twelve are listed and the marker follows;
// exactly 12 names get no marker, and no names give an empty string.
std::string joined(const std::vector<std::string>& names, size_t most = 12) {
    std::string all;
    for (size_t i = 0; i < names.size() && i < most; ++i) all += (i ? ", " : "") + names[i];
    if (names.size() > most) all += ", ...";
    return all;
}

// The ids are written in the order given, and the limit is 20 rather than joined's default.
// Callers pass ids taken from a std::set, which is why the lists in messages run from low to high.
std::string nodeList(const std::vector<int32_t>& ids) {
    std::vector<std::string> names;
    for (int32_t id : ids) names.push_back(std::to_string(id));
    return joined(names, 20);
}

// What the chip shows after a parameter's caption (the change, as TextDisplay::showDelta writes it).
std::string signedChange(int32_t change) {
    // to_string already writes the minus of a negative number, so only a positive one needs its
    // sign added: 3 gives " +3", -2 gives " -2" and 0 gives " 0". The leading space parts it from
    // the caption and counts towards the measured width.
    return (change > 0 ? " +" : " ") + std::to_string(change);
}

// A problem of a strict reader, "path: what", as its path and its sentence.
std::pair<std::string, std::string> splitProblem(const std::string& error) {
    // The cut is at the first ": ", so a later colon stays in the sentence: "caseNodes[2].price:
    // expected a number: x" splits after "price". A problem without the separator has no path and
    // is returned whole as the sentence.
    const size_t colon = error.find(": ");
    if (colon == std::string::npos) return {"", error};
    return {error.substr(0, colon), error.substr(colon + 2)};
}

// What a picture is for, which gives the size it must have.
enum class PictureUse { Background, Person, Item, Poster, WidePoster };

// The allowance is a share of the expected size and applies both ways. With a tolerance of 0.02,
// for example, an expected 1000 would accept 980 to 1020. The order of the arguments matters,
// since only the second one scales the allowance.
bool near(int actual, float expected) {
    return std::abs(static_cast<float>(actual) - expected) <= expected * pictureSize::tolerance;
}

// The casts drop any fraction instead of rounding it. This is for messages alone; the comparisons
// in sizeProblem use the float values themselves.
std::string pixels(float width, float height) {
    return std::to_string(static_cast<int>(width)) + "×" + std::to_string(static_cast<int>(height));
}

// The sentence for a picture of the wrong size and its mend, or none when it fits its use.
std::optional<std::pair<std::string, std::string>> sizeProblem(PixelSize size, PictureUse use) {
    using namespace pictureSize;
    // Built before the use is known because each failing case starts its sentence with it. The
    // caller puts the picture's name in front, so the text has to begin with the verb.
    const std::string is =
        "is " + pixels(static_cast<float>(size.width), static_cast<float>(size.height)) + " pixels";
    switch (use) {
    case PictureUse::Background:
        // Height must match within the tolerance, but width has only a lower limit, so a very wide
        // background passes. The half pixel keeps a picture whose width was rounded down in
        // scaling from failing right at the limit.
        if (near(size.height, backgroundHeight) && size.width + 0.5f >= backgroundMinWidth * (1 - tolerance))
            return std::nullopt;
        return std::pair{
            is + "; a background is " + std::to_string(static_cast<int>(backgroundHeight)) +
                " pixels high and at least " + std::to_string(static_cast<int>(backgroundMinWidth)) +
                " wide, or it is letterboxed",
            "scale it to " + std::to_string(static_cast<int>(backgroundHeight)) + " pixels high"};
    case PictureUse::Person:
        // Both sides are compared on their own, so a picture with the right proportions at another
        // scale is still refused. The same holds for the two posters below.
        if (near(size.width, personWidth) && near(size.height, personHeight)) return std::nullopt;
        return std::pair{is + "; every picture of a person is " + pixels(personWidth, personHeight) +
                             ", or it is drawn at another size and its layers miss each other",
                         "draw or scale it to " + pixels(personWidth, personHeight)};
    case PictureUse::Item:
        // Squareness is judged by taking the height as the expected width, so no fixed side is
        // demanded. The second test sets the lower limit, with the same half pixel for rounding as
        // a background; there is no upper limit.
        if (near(size.width, static_cast<float>(size.height)) &&
            size.width + 0.5f >= itemMinSide * (1 - tolerance))
            return std::nullopt;
        return std::pair{is + "; a story item is square and at least " +
                             std::to_string(static_cast<int>(itemMinSide)) +
                             " pixels a side, or it is shown tiny or squeezed",
                         "draw or scale it to " + pixels(itemMinSide, itemMinSide)};
    case PictureUse::Poster:
        if (near(size.width, posterWidth) && near(size.height, posterHeight)) return std::nullopt;
        return std::pair{is + "; the poster is " + pixels(posterWidth, posterHeight) + ", or it is squeezed",
                         "draw or scale it to " + pixels(posterWidth, posterHeight)};
    case PictureUse::WidePoster:
        if (near(size.width, widePosterWidth) && near(size.height, widePosterHeight)) return std::nullopt;
        return std::pair{is + "; the wide poster is " + pixels(widePosterWidth, widePosterHeight) +
                             ", or it is squeezed",
                         "draw or scale it to " + pixels(widePosterWidth, widePosterHeight)};
    }
    // Reached only by a value outside the enum, since every case above returns. It counts as a
    // fit.
    return std::nullopt;
}

// The id of the node a reader's path lies in ("caseNodes[2].caseVariants[0].price"), when it has one.
std::optional<int32_t> nodeIdAt(const std::string& text, const std::string& path) {
    // Takes the first pair of brackets, which belongs to the outer list. In
    // "caseNodes[2].caseVariants[0].price" that gives the list "caseNodes" and the index 2,
    // whatever is nested deeper. A path without brackets, such as "startIndex", lies in no node.
    const size_t close = path.find(']');
    const size_t open = path.find('[');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    const std::string list = path.substr(0, open);
    const auto document = nlohmann::json::parse(text, nullptr, false);
    // Parsing without exceptions yields a discarded value on failure, and is_object is false for
    // that. The contains test must come before the lookup, because reading a missing key of a
    // const json object by operator[] is undefined.
    if (!document.is_object() || !document.contains(list) || !document[list].is_array()) return std::nullopt;
    size_t index = 0;
    // from_chars reads just the characters between the brackets and reports failure instead of
    // throwing. The index is then compared with the list's length, as the list here is the raw
    // JSON and not the parsed graph.
    const auto [end, fault] = std::from_chars(path.data() + open + 1, path.data() + close, index);
    if (fault != std::errc() || index >= document[list].size()) return std::nullopt;
    const auto& node = document[list][index];
    // The graph was refused by its reader when this runs, so nothing about the node may be
    // assumed: it may not be an object, and its id may be absent or of another type. Then the
    // message simply goes without a node number.
    if (!node.is_object() || !node.contains("nodeId") || !node["nodeId"].is_number_integer())
        return std::nullopt;
    return node["nodeId"].get<int32_t>();
}

// The place in a story script of a part of the graph compiled from it, or of the part around it.
Position placeInScript(const std::map<std::string, Position>& places, std::string path) {
    // Shortens the path step by step until a recorded place turns up.
    // "caseNodes[2].caseVariants[0].price" is followed by "caseNodes[2].caseVariants[0]",
    // "caseNodes[2].caseVariants", "caseNodes[2]" and "caseNodes". When none is known the result
    // is an empty Position. The path is taken by value because it is cut down here.
    while (true) {
        if (const auto found = places.find(path); found != places.end()) return found->second;
        const size_t cut = path.find_last_of(".[");
        if (cut == std::string::npos || cut == 0) return {};
        path.resize(cut);
    }
}

// A text source read and normalised, with the places of its JSON fields when it is a document.
struct ReadSource {
    // A copy of the source's record, so a ReadSource can be kept after the list it came from is
    // out of reach, as personSources_ does.
    SourceFile file;
    std::string text;
    std::optional<JsonPositions> positions;

    // A compiled source is placed by its script's map first, because the author edits the script
    // and not the generated JSON. Otherwise the JSON's own positions answer. A plain text source
    // has neither and gives an empty Position.
    Position at(const std::string& path) const {
        if (file.places) return placeInScript(*file.places, path);
        return positions ? positions->of(path) : Position{};
    }
};

// A text table with the line of every key.
struct ReadTable {
    SourceFile file;
    TextTable texts;
    // Holds the first line on which a key is written, and for a compiled table the script's line
    // where one is known. Every key of texts needs an entry, since the checks fetch it with at(),
    // which throws on a missing key.
    std::map<std::string, size_t> lineOf;
    // The largest number of languages any row has, never above the two known ones. It tells a
    // table with one language throughout from a table where a single line lacks its second text.
    size_t columns = 0;
};

// A parameter the story reads, and where.
struct ParameterRead {
    // Collected while episodes are checked and judged at the end of the novel, so it carries its
    // own file, place and node for the message.
    std::string name;
    std::string file;
    Position at;
    int32_t node;
};

// Works through sources in the order checkContent calls it and keeps state between the calls: the
// sets that stop a finding from being repeated, the English episode counts, and the parameters of
// the novel in hand. One instance serves one run and is not meant to be reused for another root.
class Checker {
public:
    // Both arguments are held by reference, so they must outlive the Checker, and findings and
    // assets appear in the caller's result as they are made.
    explicit Checker(ContentCheck& result, const ContentSources& sources)
        : result_(result), sources_(sources) {}

    // Recording an error stops nothing by itself. Each check decides whether to return or carry
    // on, so that one run reports as much as can still be judged.
    void error(const std::string& file, Position at, std::string what, std::string mend) {
        result_.findings.push_back({file, at, Severity::Error, std::move(what), std::move(mend)});
    }
    void warning(const std::string& file, Position at, std::string what, std::string mend) {
        result_.findings.push_back({file, at, Severity::Warning, std::move(what), std::move(mend)});
    }

    // Reads a text source the way the build ships it, saying what the normalisation took off.
    std::optional<ReadSource> read(const SourceFile& file, bool json) {
        // A generated source has no file to open, so its text in memory is normalised instead.
        // Both ways give the same kind of result, and everything after this treats them alike.
        Result<SourceText> source =
            file.generated ? normaliseSourceText(*file.generated) : readSourceText(file.path);
        if (!source) {
            // The reader says what is wrong and how to mend it, joined by "; ".
            const std::string& sentence = source.error();
            // Only the first "; " divides the two halves, so further ones stay in the mend. A
            // sentence without one becomes the whole problem and leaves the mend empty.
            const size_t cut = sentence.find("; ");
            error(file.relative, {}, sentence.substr(0, cut),
                  cut == std::string::npos ? std::string() : sentence.substr(cut + 2));
            return std::nullopt;
        }
        // Only a warning, as this and the line ends below are put right in the text that ships.
        // The source is still read and checked.
        if (source->hadByteOrderMark)
            warning(file.relative, {}, "the file starts with a byte-order mark",
                    "the build takes it off; save as UTF-8 without a mark to silence this");
        if (source->hadCrLf)
            warning(file.relative, {}, "the file has CR LF (Windows) line ends",
                    "the build ships it with LF; save with LF line ends to silence this");
        ReadSource read{file, std::move(source->text), std::nullopt};
        if (json) {
            // Syntax is tested before any document reader sees the text, which gives the exact
            // place of the fault and keeps the strict readers to questions of fields and values.
            // Text tables skip this step.
            if (std::optional<JsonSyntaxError> syntax = findJsonSyntaxError(read.text)) {
                error(file.relative, syntax->at, "the file is not JSON: " + syntax->what,
                      "mend the JSON at this place (a missing comma, quote or bracket)");
                return std::nullopt;
            }
            // The positions are built from the normalised text and not from the bytes on disk, the
            // same text that the readers parse.
            read.positions.emplace(read.text);
        }
        return read;
    }

    // A strict reader's problem at its place in the document.
    void documentProblem(const ReadSource& source, const std::string& problem) {
        // Problems come as one string from the reader. The path half finds the line through
        // ReadSource::at, and the sentence half both forms the message and picks the mend.
        const auto [path, what] = splitProblem(problem);
        error(source.file.relative, source.at(path), what, mendFor(what));
    }

    // Chooses advice by how the reader's sentence begins, so it depends on the wording of those
    // readers: a changed opening falls through to the general pointer at the end without any
    // failure to show it.
    static std::string mendFor(const std::string& what) {
        if (what.starts_with("unknown field"))
            return "remove the field or correct its name (docs/content-format.md lists every field)";
        if (what.starts_with("missing field")) return "add the field";
        if (what.starts_with("unknown name") || what.starts_with("unknown value"))
            return "write one of the names listed";
        if (what.starts_with("expected")) return "write a value of that type";
        return "see docs/content-format.md";
    }

    // A picture of the wrong size for its use, reported once per picture and use.
    void checkPictureSize(const SourceFile& picture, PictureUse use, const std::string& file, Position at,
                          const std::string& name) {
        // The set is filled before the picture is opened, so an unreadable one is also reported
        // once per use. The use is part of the key because one picture may fit as a person and
        // fail as an item. The newline keeps path and number apart.
        if (!sizedPictures_.insert(picture.relative + '\n' + std::to_string(static_cast<int>(use))).second)
            return;
        const std::optional<PixelSize> size = readPictureSize(picture.path);
        if (!size) {
            error(file, at, name + " is not a PNG or JPEG picture", "save it as PNG or JPEG");
            return;
        }
        if (auto problem = sizeProblem(*size, use))
            error(file, at, name + " " + problem->first, problem->second);
    }

    // Checks that every picture a document names is there and of the size its use needs, and notes
    // them for the build.
    PictureResolver picturesOf(const ReadSource& document, std::map<std::string, SourceFile>& found,
                               std::function<PictureUse(const PictureReference&)> use) {
        // The returned function keeps references to the document and to the map, so it may be
        // called only while both live. Callers pass it straight to a reader and let it go when the
        // reader returns. The use is a function because the catalogue has two kinds of picture,
        // told apart by the field that names them.
        return [this, &document, &found,
                use = std::move(use)](const PictureReference& reference) -> Result<std::shared_ptr<Sprite>> {
            if (std::optional<SourceFile> file =
                    resolveWithin(sources_.root, document.file, reference.path)) {
                // Keyed by the path as the document writes it, so the build can match the name in
                // the document to the file. A picture named twice by the same path is entered
                // once.
                found.emplace(reference.path, *file);
                checkPictureSize(*file, use(reference), document.file.relative, document.at(reference.where),
                                 "the picture '" + reference.path + "'");
            } else
                error(document.file.relative, document.at(reference.where),
                      "the picture '" + reference.path + "' does not exist in the story sources",
                      "correct the path (relative to this file's folder, inside the source folder) or add "
                      "the picture");
            // Yields an empty sprite as a success in both cases. A missing picture is already a
            // finding, and an error here would make the reader give up before the document's other
            // problems are seen.
            return std::shared_ptr<Sprite>();
        };
    }

    // Reads the table in two ways: parseTextTable gives the texts by key, and the rows give what
    // that lookup loses, namely line numbers, repeated keys and surplus cells. Nothing returns
    // only when the source itself cannot be read; faulty rows are reported and the table is still
    // used.
    std::optional<ReadTable> readTable(const SourceFile& file) {
        std::optional<ReadSource> source = read(file, false);
        if (!source) return std::nullopt;
        ReadTable table{file, parseTextTable(source->text), {}, 0};
        for (const TextTableRow& row : readTextTableRows(source->text)) {
            // A row may hold more cells than there are languages when a text contains a tab. Since
            // there are at least three texts here, indexing the first two is in range.
            if (row.texts.size() > languageNames.size()) {
                // The column of the tab that opens the cell past the last language.
                const std::string cells = row.key + '\t' + row.texts[0] + '\t' + row.texts[1];
                error(file.relative, {row.line, positionAt(cells, cells.size()).column},
                      "the line of '" + row.key + "' has " + std::to_string(row.texts.size()) +
                          " texts after its key where there are two (Russian, English)",
                      "a text cannot hold a tab, quoted or not: take the tab out of the text");
            }
            if (auto [earlier, added] = table.lineOf.emplace(row.key, row.line); !added)
                error(file.relative, {row.line, 1},
                      "the key '" + row.key + "' is written again here (first at line " +
                          std::to_string(earlier->second) + "), and the later line would win",
                      "keep one of the two lines, or give one of them another key");
            // Capped at the number of languages, so a row with a stray tab cannot make every other
            // key look as if it lacked a third language.
            table.columns = std::max(table.columns, std::min(row.texts.size(), languageNames.size()));
        }
        // A table compiled from a script names the script's lines.
        if (file.places)
            for (auto& [key, line] : table.lineOf)
                if (const auto place = file.places->find(key); place != file.places->end())
                    line = place->second.line;
        return table;
    }

    // A key a graph or the catalogue names: missing from its table, or missing a language there.
    void checkTextKey(const ReadTable& table, const std::string& key, const std::string& kind,
                      const std::string& file, Position at) {
        // The pair of table and key is entered even when nothing is wrong, so a key used in many
        // places is looked at once. A missing key is therefore reported at the first place that
        // names it, with the kind given there.
        if (!reportedKeys_.insert(table.file.relative + '\n' + key).second) return;
        auto found = table.texts.find(key);
        if (found == table.texts.end()) {
            error(file, at, "the " + kind + " key '" + key + "' is not in " + table.file.relative,
                  "add the line '" + key + "<TAB>Russian text<TAB>English text' to " + table.file.relative);
            return;
        }
        // Starts at the first absent column. In a table of two columns a key with one text is
        // reported for English; in a table that is Russian throughout, columns is 1 and nothing is
        // said per key, as checkEpisode has one message for the whole table.
        for (size_t column = found->second.size(); column < table.columns; ++column)
            error(table.file.relative, {table.lineOf.at(key), 1},
                  "the key '" + key + "' has no " + languageNames[column] + " text",
                  std::string("add a tab and the ") + languageNames[column] + " text to the line");
    }

    // Every language's text of a key, laid out as the story lays it out in its place.
    void checkFits(const ReadTable& table, const std::string& key, const TextPlace& place,
                   const char* placeName, const std::string& shownAfter = "") {
        // A key that is absent was reported by checkTextKey, so it is passed over here without a
        // second finding.
        auto found = table.texts.find(key);
        if (found == table.texts.end()) return;
        // The place belongs to the key of this set because one text may appear both in a bubble
        // and on a pill, which differ in width, height and font.
        if (!measuredKeys_.insert(table.file.relative + '\n' + key + '\n' + placeName).second) return;
        Result<std::shared_ptr<Font>> font = Font::get(place.style, place.fontSize);
        // Without the font no text can be measured, so the error is given once for the whole run
        // instead of once per text. The other checks go on as usual.
        if (!font) {
            if (!fontMissingReported_)
                error(table.file.relative, {}, "the texts cannot be measured: " + font.error(),
                      "install the game's fonts (scripts/install-deps) and lint again");
            fontMissingReported_ = true;
            return;
        }
        for (size_t column = 0; column < found->second.size() && column < languageNames.size(); ++column) {
            // The suffix is laid out together with the text, because a caption that fits alone may
            // need another line once " +3" follows it.
            const TextLayout layout =
                TextLayout::wrap(**font, found->second[column] + shownAfter, place.width);
            if (layout.height() <= place.height) continue;
            // The cast rounds down to whole lines: a place 100 high with lines of 30 holds 3. The
            // test above compares heights and not counts, so this number is used for the message
            // alone.
            const int fits = static_cast<int>(place.height / layout.lineHeight());
            error(table.file.relative, {table.lineOf.at(key), 1},
                  std::string("the ") + languageNames[column] + " text of '" + key + "' takes " +
                      std::to_string(layout.lineCount()) + " lines where " + placeName + " holds " +
                      std::to_string(fits),
                  "shorten it, or split it over two nodes");
        }
    }

    std::optional<ReadTable> checkDescriptions() {
        if (!sources_.novelDescriptions) {
            error("loc_nov_desc.tsv", {}, "the novel description table is missing",
                  "write the title and description of every novel in loc_nov_desc.tsv");
            return std::nullopt;
        }
        // The table is planned for shipping once it can be read, and returned so that
        // checkCatalogue can look its keys up. If it cannot be read the result is empty, and the
        // catalogue's text keys go unchecked.
        std::optional<ReadTable> table = readTable(*sources_.novelDescriptions);
        if (table)
            result_.assets.push_back({*sources_.novelDescriptions,
                                      contentType::text,
                                      contentKey::novelDescriptions,
                                      contentKey::novelDescriptions,
                                      {},
                                      {}});
        return table;
    }

    // An empty description table only turns the key checks off; pictures, folders and episode
    // counts are still checked. The catalogue is added to the assets at the end, after its
    // pictures were gathered, and not at all if it cannot be read.
    void checkCatalogue(const std::optional<ReadTable>& descriptions) {
        if (!sources_.catalogue) {
            error("catalogue.json", {}, "the novel catalogue is missing",
                  "write catalogue.json (docs/content-format.md shows one)");
            return;
        }
        PlannedAsset asset{*sources_.catalogue,
                           contentType::catalogue,
                           contentKey::novelCatalogue,
                           contentKey::novelCatalogue,
                           {},
                           {}};
        std::optional<ReadSource> source = read(asset.file, true);
        if (!source) return;
        Result<std::shared_ptr<AllListsNovelInfo>> catalogue = readCatalogueDocument(
            source->text, picturesOf(*source, asset.pictures, [](const PictureReference& r) {
                // The field's name at the end of the path decides: one ending in "horizPoster"
                // must have the wide size, and any other picture the catalogue names is held to
                // the ordinary poster's.
                return r.where.ends_with("horizPoster") ? PictureUse::WidePoster : PictureUse::Poster;
            }));
        if (!catalogue) {
            documentProblem(*source, catalogue.error());
            return;
        }
        const std::vector<SpritedDescriptionList>& lists = (*catalogue)->AllListsNovels();
        for (size_t l = 0; l < lists.size(); ++l) {
            const auto& novels = lists[l].InfoList();
            for (size_t n = 0; n < novels.size(); ++n) {
                const auto& novel = novels[n];
                const std::string path = "lists[" + std::to_string(l) + "].novels[" + std::to_string(n) + "]";
                const std::string file = asset.file.relative;
                // Folder and catalogue are tied by name alone: id 3 belongs to folder n3. The
                // search runs from the catalogue to the folders, so a folder the catalogue does
                // not list brings no finding here.
                auto folder =
                    std::find_if(sources_.novels.begin(), sources_.novels.end(),
                                 [&](const NovelSources& s) { return s.name == "n" + novel->Id(); });
                if (folder == sources_.novels.end()) {
                    error(file, source->at(path + ".id"),
                          "novel " + novel->Id() + " has no folder n" + novel->Id(),
                          "add the folder n" + novel->Id() + " or correct the id");
                } else {
                    checkEpisodeCounts(*source, path, *novel, *folder);
                    // Kept under the folder's name for checkEpisode, which has no access to the
                    // catalogue. A novel missing from this map is not asked for English texts.
                    englishEpisodes_[folder->name] = novel->LocalizedNovel();
                }
                if (descriptions)
                    for (const auto& [key, field] :
                         {std::pair{novel->Title(), "title"}, std::pair{novel->Description(), "description"}})
                        checkTextKey(*descriptions, key, "novel text", file, source->at(path + "." + field));
            }
        }
        result_.assets.push_back(std::move(asset));
    }

    // These pictures ship whether or not a document names them, each under its stem, and without
    // labels or a size check, since nothing here says what they are used for.
    void checkPictures() {
        for (const auto& [stem, file] : sources_.pictures)
            result_.assets.push_back({file, contentType::picture, stem, stem, {}, {}});
    }

    // The state of one novel is reset here and filled while its episodes are read: unreadPersons_
    // at the top, the two parameter collections before the episode loop. What was read for one
    // novel must not excuse a missing heroine or an unset parameter in the next.
    void checkNovel(const NovelSources& novel) {
        unreadPersons_ = 0;
        std::vector<std::string> tags;
        for (const EpisodeSources& episode : novel.episodes) tags.push_back(episode.tag);
        for (const auto& [stem, file] : novel.backgrounds) {
            // Every background in the folder is measured, including those no episode shows. Its
            // asset carries no episode label; an episode that uses one names it in alsoNeeds
            // instead.
            checkPictureSize(file, PictureUse::Background, file.relative, {}, "the background");
            result_.assets.push_back(
                {file, contentType::picture, contentKey::backgroundKey(novel.name, stem), stem, {}, {}});
        }

        // What the whole novel shares is read once and labelled with every episode's tag.
        const auto sharedPersons = readPersons(novel.persons, novel.name, tags);
        const auto sharedItems = readItems(novel.items, novel.name, tags);
        planSounds(novel.sounds, novel.name, tags);
        // The appearance parameters count as set from the start, as no node has to set them before
        // a branch may read them. Assigning the set anew also drops the names of the novel before.
        parametersSet_ = {lookParameters.begin(), lookParameters.end()};
        parametersRead_.clear();
        for (const EpisodeSources& episode : novel.episodes) {
            // A copy, because each episode adds its own persons behind the shared ones. The order
            // matters: when two have the same personId, checkEpisode keeps the one that comes
            // first, which is the shared one.
            auto persons = sharedPersons;
            auto own = readPersons(episode.persons, episode.tag, {episode.tag});
            persons.insert(persons.end(), own.begin(), own.end());
            auto items = sharedItems;
            auto ownItems = readItems(episode.items, episode.tag, {episode.tag});
            items.insert(items.end(), ownItems.begin(), ownItems.end());
            planSounds(episode.sounds, episode.tag, {episode.tag});
            // Stems of the novel's and the episode's sounds together, since a node names a sound
            // by stem without saying which folder it is in. The set is rebuilt for each episode,
            // so one episode cannot lean on another's sounds.
            std::set<std::string> sounds;
            for (const auto* list : {&novel.sounds, &episode.sounds})
                for (const SourceFile& file : *list) sounds.insert(file.stem);
            checkEpisode(novel, episode, persons, items, sounds);
        }
        // A branch on a parameter nothing sets always reads 0: most often a typo of its name.
        std::vector<std::string> set;
        // Leaves the appearance parameters out of the suggested names: they are valid to read, but
        // the sentence speaks of what the novel itself sets.
        for (const std::string& name : parametersSet_)
            if (std::find(lookParameters.begin(), lookParameters.end(), name) == lookParameters.end())
                set.push_back(name);
        // Runs after all episodes, so it does not ask about order: a parameter read in ep1 and set
        // only in ep2 passes. Each reading is a finding of its own, which leads to every place a
        // misspelt name is used.
        for (const ParameterRead& read : parametersRead_)
            if (!parametersSet_.contains(read.name))
                error(read.file, read.at,
                      "node " + std::to_string(read.node) + " reads the parameter '" + read.name +
                          "', which no episode of " + novel.name + " sets, so it is always 0",
                      set.empty() ? std::string("set it with SetParamVal, DeltaParamVal or an option first")
                                  : "correct the name; the parameters this novel sets are " + joined(set));
    }

private:
    // Pairs the parsed record with its source, so that a clash found later can still name the
    // file. ReadItem does the same for items.
    struct ReadPerson {
        SourceFile file;
        std::shared_ptr<Person> person;
    };
    struct ReadItem {
        SourceFile file;
        std::shared_ptr<SpritedDecription> item;
    };

    void checkEpisodeCounts(const ReadSource& source, const std::string& path,
                            const SpritedDescriptionNovel& novel, const NovelSources& folder) {
        // Episodes play by number, so only ep1, ep2, ... without a gap count.
        int32_t present = 0;
        // Counts upwards until a number is missing. With ep1, ep2 and ep4 the result is 2, because
        // ep4 cannot be reached by playing in order. The order of the folder list does not matter.
        while (std::any_of(folder.episodes.begin(), folder.episodes.end(), [&](const EpisodeSources& e) {
            return e.name == "ep" + std::to_string(present + 1);
        }))
            ++present;
        const std::string have = folder.name + " has " + std::to_string(present) + " episode" +
                                 (present == 1 ? "" : "s") + " (ep1 to ep" + std::to_string(present) + ")";
        // The same limit applies to both counts, and each has its own finding at its own field.
        // Promising fewer episodes than the folder holds is accepted.
        for (const auto& [field, count] :
             {std::pair{"episodes", novel.Intfield()}, std::pair{"localizedNovel", novel.LocalizedNovel()}})
            if (count > present)
                error(source.file.relative, source.at(path + "." + field),
                      std::string("novel ") + novel.Id() + " promises " + std::to_string(count) +
                          " episodes in \"" + field + "\" but " + have,
                      "lower the count to " + std::to_string(present) + " or add the missing episodes");
    }

    // Only records that parse are returned and planned. One that fails is reported, counted and
    // skipped, and the others are still read. An empty list of files gives an empty result.
    std::vector<ReadPerson> readPersons(const std::vector<SourceFile>& files, const std::string& owner,
                                        const std::vector<std::string>& labels) {
        std::vector<ReadPerson> persons;
        for (const SourceFile& file : files) {
            // The key puts the owner before the stem, so that equal file names in different
            // folders stay apart: owner n1 and file anna give "n1_person_anna". The plain stem is
            // kept beside it, and the labels say which episodes the record belongs to.
            PlannedAsset asset{file, contentType::person, owner + "_person_" + file.stem, file.stem, labels,
                               {}};
            std::optional<ReadSource> source = read(file, true);
            if (!source) continue;
            Result<std::shared_ptr<Person>> person =
                readPersonDocument(source->text, file.stem,
                                   picturesOf(*source, asset.pictures,
                                              [](const PictureReference&) { return PictureUse::Person; }));
            if (!person) {
                const auto [path, what] = splitProblem(person.error());
                const std::string problem = what;
                const auto heroineOnly =
                    std::find_if(heroineFields.begin(), heroineFields.end(), [&problem](const char* f) {
                        // The whole sentence is compared, quotes included, so only exactly these
                        // fields get the special advice. For any other unknown field the general
                        // one from mendFor is right.
                        return problem == std::string("unknown field \"") + f + "\"";
                    });
                if (heroineOnly != heroineFields.end())
                    error(file.relative, source->at(path),
                          std::string("\"") + *heroineOnly +
                              "\" is a field of the heroine, but this person is "
                              "not marked as the heroine",
                          "add \"heroine\": true (the heroine is person 1), or remove the heroine's fields");
                else
                    documentProblem(*source, person.error());
                // Counted so that checkEpisode does not also say the heroine is missing, when she
                // may be the very record that failed. The count runs on through the novel's
                // episodes.
                ++unreadPersons_;
                continue;
            }
            persons.push_back({file, *person});
            // Moved only after the reader is done with it. It is kept because faults in personId
            // show up later, when the persons of an episode are put side by side, and the line is
            // needed then.
            personSources_.emplace(file.relative, std::move(*source));
            result_.assets.push_back(std::move(asset));
        }
        return persons;
    }

    // Follows readPersons, but keeps no sources: later item messages point at the graph node that
    // names an item and not at the item's record.
    std::vector<ReadItem> readItems(const std::vector<SourceFile>& files, const std::string& owner,
                                    const std::vector<std::string>& labels) {
        std::vector<ReadItem> items;
        for (const SourceFile& file : files) {
            PlannedAsset asset{file, contentType::item, owner + "_item_" + file.stem, file.stem, labels, {}};
            std::optional<ReadSource> source = read(file, true);
            if (!source) continue;
            Result<std::shared_ptr<SpritedDecription>> item = readItemDocument(
                source->text, picturesOf(*source, asset.pictures,
                                         [](const PictureReference&) { return PictureUse::Item; }));
            if (!item) {
                documentProblem(*source, item.error());
                continue;
            }
            items.push_back({file, *item});
            result_.assets.push_back(std::move(asset));
        }
        return items;
    }

    // Sounds are planned without being opened, so nothing is said here about their content. They
    // get the same kind of key and the same labels as persons and items.
    void planSounds(const std::vector<SourceFile>& files, const std::string& owner,
                    const std::vector<std::string>& labels) {
        for (const SourceFile& file : files)
            result_.assets.push_back(
                {file, contentType::sound, owner + "_sound_" + file.stem, file.stem, labels, {}});
    }

    // Falls back to an empty Position when no source is stored under this path, so a finding can
    // still be made without a line.
    Position personAt(const SourceFile& file, const std::string& path) const {
        auto found = personSources_.find(file.relative);
        return found == personSources_.end() ? Position{} : found->second.at(path);
    }

    // Goes on through the episode's parts as far as each can be judged: persons and items, then
    // the text table, then the graph. A missing or unreadable table turns only the text checks
    // off, while a graph that does not parse ends the work, as everything after needs its nodes.
    void checkEpisode(const NovelSources& novel, const EpisodeSources& episode,
                      const std::vector<ReadPerson>& persons, const std::vector<ReadItem>& items,
                      const std::set<std::string>& sounds) {
        const std::string episodeFolder = novel.name + "/" + episode.name;
        // Points into the persons vector of the caller, which is const here and must not change
        // while the map is in use.
        std::map<int32_t, const ReadPerson*> byId;
        for (const ReadPerson& person : persons) {
            auto [entry, added] = byId.emplace(person.person->personId, &person);
            if (!added)
                error(person.file.relative, personAt(person.file, "personId"),
                      "person " + std::to_string(person.person->personId) + " is also " +
                          entry->second->file.relative + ", and the episode would only ever show the first",
                      "give each person of an episode a personId of its own");
        }
        auto heroine = byId.find(1);
        // A person whose record could not be read was reported already, and may well be the heroine.
        if (heroine == byId.end()) {
            // The heroine is looked for by personId 1 and not by her heroine mark. The mark is
            // checked separately in the branch below, so a record with the id but without the mark
            // gets its own message.
            if (unreadPersons_ == 0)
                error(episodeFolder, {}, "the episode has no heroine (a person with personId 1)",
                      "add the heroine's record to " + novel.name + "/persons");
        } else if (!isHeroPersonRecord(*heroine->second->person))
            error(heroine->second->file.relative, personAt(heroine->second->file, "personId"),
                  "person 1 is the heroine but is not a heroine record", "add \"heroine\": true");

        // Items whose Boolfield is false are left out, so an action that names one is told the
        // item is not among the story items, even though its record exists.
        std::set<std::string> storyItems;
        for (const ReadItem& item : items)
            if (item.item->Boolfield()) storyItems.insert(item.item->Id());

        // A script that did not compile has its errors at its lines already.
        if (episode.script && !episode.graph) return;
        std::optional<ReadTable> table;
        if (!episode.text) {
            error(episodeFolder, {}, "the episode has no text.tsv", "write the episode's texts in text.tsv");
        } else if ((table = readTable(*episode.text))) {
            result_.assets.push_back(
                {*episode.text, contentType::text, episode.tag, episode.tag, {episode.tag}, {}});
            // English players get the episodes the catalogue counts for them, so those need English.
            const auto english = englishEpisodes_.find(novel.name);
            // Drops the first two letters and reads the rest, so "ep12" gives 12. The name needs
            // digits from the third character on, as stoi throws when it finds no number.
            const int number = std::stoi(episode.name.substr(2));
            // Speaks only when no row at all has a second text. If the catalogue offers English up
            // to episode 3, a table with one column is an error in ep3 and accepted in ep4.
            if (table->columns < languageNames.size() && english != englishEpisodes_.end() &&
                number <= english->second)
                error(table->file.relative, {},
                      "the table has no English texts, but the catalogue offers " + novel.name +
                          " in English up to episode " + std::to_string(english->second),
                      "add the English text after a tab on every line, or lower \"localizedNovel\"");
        }

        if (!episode.graph) return;
        std::optional<ReadSource> source = read(*episode.graph, true);
        if (!source) return;
        Result<DialogueGraph> parsed = parseGraphJson(source->text, "");
        if (!parsed) {
            // The reader names the graph itself before the problem: "graph : path: what".
            std::string problem = parsed.error();
            // The prefix has to go before the split. Its own colon is followed by a space, so
            // splitProblem would otherwise take "graph " as the path and find no place for the
            // problem.
            if (problem.starts_with("graph : ")) problem.erase(0, 8);
            const auto [path, what] = splitProblem(problem);
            // The parsed graph does not exist after a failure, so the node's id is looked up in
            // the raw JSON to let the message name the node as the author knows it.
            const std::optional<int32_t> node = nodeIdAt(source->text, path);
            error(episode.graph->relative, source->at(path),
                  (node ? "node " + std::to_string(*node) + ": " : std::string()) + what, mendFor(what));
            return;
        }
        // Planned as soon as it parses; findings made below do not take it out again.
        result_.assets.push_back(
            {*episode.graph, contentType::graph, episode.tag, episode.tag, {episode.tag}, {}});
        // Runs before the texts are looked at and reports straight to this Checker. It refers to
        // the parsed graph and the source, which both live until the end of this method.
        GraphCheck graph{*this, *parsed, *source, {}, {}};
        graph.checkShape();

        const std::string& file = episode.graph->relative;
        // These two wrappers let the loops below stay free of tests for a missing table: without
        // one they do nothing, and the absence was reported above.
        auto textKey = [&](const std::string& key, const std::string& kind, Position at) {
            if (table) checkTextKey(*table, key, kind, file, at);
        };
        auto fits = [&](const std::string& key, const TextPlace& place, const char* placeName,
                        const std::string& shownAfter = "") {
            if (table) checkFits(*table, key, place, placeName, shownAfter);
        };
        for (size_t i = 0; i < parsed->dialogNodes.size(); ++i) {
            const DialogueInfo& node = parsed->dialogNodes[i];
            const std::string path = "dialogNodes[" + std::to_string(i) + "]";
            for (size_t r = 0; r < node.replicas.size(); ++r) {
                const DialogueReplica& replica = node.replicas[r];
                const std::string at = path + ".replicas[" + std::to_string(r) + "]";
                textKey(replica.replicaTex, "line", source->at(at + ".replicaTex"));
                fits(replica.replicaTex, textPlace::line, "the speech bubble");
                const auto emotion = static_cast<int32_t>(replica.emotion);
                // The value is cast to a number because a document may hold one outside the enum.
                // Thinked is taken as the last valid emotion, so a new one added after it has to
                // be reflected here.
                if (emotion < 0 || emotion > static_cast<int32_t>(DialogueEmotion::Thinked))
                    error(file, source->at(at + ".emotion"),
                          "node " + std::to_string(node.nodeId) + " has the emotion " +
                              std::to_string(emotion) + ", which does not exist",
                          "write one of Default, Happy, Sad, Surprised, Fear, Angry, Thinked");
            }
            // Ids below 2 are not looked up here: the heroine, person 1, was dealt with before the
            // graph, and would otherwise be reported again at each of her lines.
            if (node.personId >= 2 && !byId.contains(node.personId)) {
                std::vector<std::string> ids;
                for (const auto& [id, person] : byId) ids.push_back(std::to_string(id));
                error(file, source->at(path + ".personId"),
                      "node " + std::to_string(node.nodeId) + ": person " + std::to_string(node.personId) +
                          " speaks but is not among the episode's persons",
                      "correct the personId (the episode's persons are " + joined(ids) +
                          ") or add the person's record");
            }
        }
        for (size_t i = 0; i < parsed->caseNodes.size(); ++i) {
            const DialogueCaseInfo& node = parsed->caseNodes[i];
            const std::string path = "caseNodes[" + std::to_string(i) + "]";
            const std::string name = "choice node " + std::to_string(node.nodeId);
            // A choice node counts as setting the parameter named by its key, so a branch in this
            // or another episode may read it.
            parametersSet_.insert(node.key);
            // A choice may go without a question, so an empty key is no fault here, unlike a line
            // or an option, whose keys are always looked up.
            if (!node.textInfo.empty()) {
                textKey(node.textInfo, "question", source->at(path + ".textInfo"));
                fits(node.textInfo, textPlace::line, "the thought bubble");
            }
            if (node.caseVariants.empty())
                error(file, source->at(path + ".caseVariants"),
                      name + " has no options, so the story stops there", "give it at least one option");
            for (size_t v = 0; v < node.caseVariants.size(); ++v) {
                const DialogueCaseVariant& option = node.caseVariants[v];
                const std::string at = path + ".caseVariants[" + std::to_string(v) + "]";
                textKey(option.text, "option", source->at(at + ".text"));
                // The two kinds of pill have their own measures, so the same text may fit as a
                // free option and not as a paid one.
                if (option.isPaid)
                    fits(option.text, textPlace::paidOption, "the paid option's pill");
                else
                    fits(option.text, textPlace::option, "the option's pill");
                // A reaction both shows and sets its parameter: the name is the text key of the
                // caption on the chip, and it joins the names a branch may read. The change is
                // measured with the caption, since both are on the chip.
                if (option.isReaction) {
                    textKey(option.reactParName, "caption", source->at(at + ".reactParName"));
                    fits(option.reactParName, textPlace::reaction, "the change's chip",
                         signedChange(option.reactParDelta));
                    parametersSet_.insert(option.reactParName);
                }
                if (option.isCondition)
                    parametersRead_.push_back(
                        {option.condParName, file, source->at(at + ".condParName"), node.nodeId});
                checkPaidOption(file, *source, node, option, at);
            }
        }
        for (size_t i = 0; i < parsed->conditionNodes.size(); ++i) {
            const DialogueKeyOutsInfo& node = parsed->conditionNodes[i];
            // Every condition node's key is noted, along with the conditions on options above.
            // Nothing is judged yet, because a later episode may still set the name.
            parametersRead_.push_back(
                {node.key, file, source->at("conditionNodes[" + std::to_string(i) + "].key"), node.nodeId});
        }
        for (size_t i = 0; i < parsed->actionNodes.size(); ++i) {
            const DialogueActionInfo& node = parsed->actionNodes[i];
            const std::string path = "actionNodes[" + std::to_string(i) + "]";
            const std::string name = "node " + std::to_string(node.nodeId);
            const Position parameterAt = source->at(path + ".StringParametr");
            // A number without an entry in the table has no known form of parameter, so the node
            // is reported and the rest of its checks are skipped. The names offered are taken from
            // the table itself.
            if (!actionTypeInfo(node.actionType)) {
                std::string known;
                for (const ActionTypeInfo& info : actionTypeTable)
                    known += std::string(known.empty() ? "" : ", ") + info.name;
                error(file, source->at(path + ".actionType"),
                      name + " has the action type " + std::to_string(static_cast<int32_t>(node.actionType)) +
                          ", which does not exist",
                      "write one of " + known);
                continue;
            }
            if (std::optional<std::string> problem =
                    checkActionParameter(node.actionType, node.StringParametr)) {
                error(file, parameterAt, name + ": the action's parameter " + *problem,
                      "write it as the table in docs/content-format.md shows");
                // Leaves before the two calls below, so parameterSetBy and referenceOf are given
                // only parameters that passed the check of their form.
                continue;
            }
            if (const std::optional<ParameterSet> set =
                    parameterSetBy(node.actionType, node.StringParametr)) {
                parametersSet_.insert(set->name);
                // The change is shown with the parameter's caption.
                if (set->change) {
                    textKey(set->name, "caption", parameterAt);
                    fits(set->name, textPlace::reaction, "the change's chip", signedChange(set->number));
                }
            }
            // Sorts out which kind of thing the action names, so that each is looked up where it
            // lives: backgrounds in the novel's folder, sounds and items in the sets made for this
            // episode. An action that names nothing needs no lookup.
            const ActionReference reference = referenceOf(node.actionType, node.StringParametr);
            switch (reference.kind) {
            case ActionReference::Kind::Background:
                if (!novel.backgrounds.contains(reference.name)) {
                    std::vector<std::string> names;
                    for (const auto& [stem, background] : novel.backgrounds) names.push_back(stem);
                    error(file, parameterAt,
                          name + ": the background '" + reference.name + "' is not in " + novel.name +
                              "/backgrounds",
                          names.empty() ? "add the picture to " + novel.name + "/backgrounds"
                                        : "write one of " + joined(names) + ", or add the picture");
                } else {
                    // Backgrounds are planned without labels, so this is how an episode is tied to
                    // the ones it shows. Sounds and items need no such entry, as their assets
                    // already carry the episode's tag.
                    result_.alsoNeeds[episode.tag].push_back(
                        contentKey::backgroundKey(novel.name, reference.name));
                }
                break;
            case ActionReference::Kind::Sound:
                if (!sounds.contains(reference.name))
                    error(file, parameterAt,
                          name + ": the sound '" + reference.name + "' is not among the episode's sounds",
                          sounds.empty()
                              ? std::string("add the sound to the novel's or the episode's sounds/")
                              : "write one of " + joined({sounds.begin(), sounds.end()}) +
                                    ", or add the sound");
                break;
            case ActionReference::Kind::Item:
                if (!storyItems.contains(reference.name))
                    error(file, parameterAt,
                          name + ": the item '" + reference.name + "' is not among the episode's story items",
                          storyItems.empty()
                              ? std::string("add the item's record (with \"boolfield\": true)")
                              : "write one of " + joined({storyItems.begin(), storyItems.end()}) +
                                    ", or add the item's record (with \"boolfield\": true)");
                break;
            case ActionReference::Kind::None:
                break;
            }
        }
    }

    // A paid option is offered for crystals only when its node says so and it has a price.
    void checkPaidOption(const std::string& file, const ReadSource& source, const DialogueCaseInfo& node,
                         const DialogueCaseVariant& option, const std::string& at) {
        const std::string name =
            "choice node " + std::to_string(node.nodeId) + ": the option '" + option.text + "'";
        // These tests are independent, so one option can give two findings: paid, with no
        // payVariants on its node and a price of 0, fails both this and the next. The last test
        // catches any price other than 0 on an option that is not paid, a negative one too.
        if (option.isPaid && !node.payVariants)
            error(file, source.at(at + ".isPaid"),
                  name + " is paid but its node has no \"payVariants\": true, so it would be taken free",
                  "add \"payVariants\": true to the node");
        if (option.isPaid && option.price <= 0)
            error(file, source.at(at + ".isPaid"), name + " is paid but has no price above 0",
                  "add \"price\" with the crystals it costs");
        if (!option.isPaid && option.price != 0)
            error(file, source.at(at + ".price"), name + " has a price but is not paid",
                  "add \"isPaid\": true, or remove the price");
    }

    // The shape of a graph: ids, outs, the start, and the paths between them.
    struct GraphCheck {
        Checker& checker;
        DialogueGraph& graph;
        const ReadSource& source;

        struct Node {
            // Points into the graph's own lists, so those must not grow or move while the check
            // runs. The base type lets lines, choices, branches and actions share one list; kind()
            // tells which cast is right.
            const BaseNodeInfo* info;
            std::string path;
        };
        std::vector<Node> nodes;
        // Maps an id to its index in nodes. When an id is repeated the first node keeps it, and
        // the path check works with that one alone.
        std::map<int32_t, size_t> byId;

        // An empty field gives the place of the node as a whole; a field is joined to the node's
        // path with a dot.
        Position at(const Node& node, const std::string& field = "") const {
            return source.at(field.empty() ? node.path : node.path + "." + field);
        }
        const std::string& file() const { return source.file.relative; }

        // The steps build on each other: nodes is filled first, byId is made from it, and the outs
        // can be tested only once every id is known, because a node may lead to one that stands
        // later in the file.
        void checkShape() {
            auto collect = [&](const char* list, const auto& infos) {
                for (size_t i = 0; i < infos.size(); ++i)
                    nodes.push_back({&infos[i], std::string(list) + "[" + std::to_string(i) + "]"});
            };
            collect("dialogNodes", graph.dialogNodes);
            collect("caseNodes", graph.caseNodes);
            collect("conditionNodes", graph.conditionNodes);
            collect("actionNodes", graph.actionNodes);

            for (size_t i = 0; i < nodes.size(); ++i) {
                const Node& node = nodes[i];
                // The index and not the node is stored, so the clash message can fetch the first
                // holder and name its kind and line. Nodes count in the order collected above, so
                // a line and an action with one id are reported at the action.
                auto [first, added] = byId.emplace(node.info->nodeId, i);
                if (!added) {
                    const Node& kept = nodes[first->second];
                    checker.error(file(), at(node, "nodeId"),
                                  std::string("this ") + nodeKindName(node.info->kind()) +
                                      " node repeats the id " + std::to_string(node.info->nodeId) +
                                      " of the " + nodeKindName(kept.info->kind()) + " node at line " +
                                      std::to_string(at(kept).line),
                                  "give one of the two nodes an id of its own");
                }
            }
            if (!byId.contains(graph.startIndex))
                checker.error(file(), source.at("startIndex"),
                              "the start node " + std::to_string(graph.startIndex) + " does not exist",
                              "set startIndex to the id of the episode's first node");

            // Remembers that some out leads nowhere, as checkPaths then says nothing about nodes
            // that cannot be reached.
            bool brokenOut = false;
            for (const Node& node : nodes) {
                if (node.info->kind() == NodeKind::Branch) {
                    const auto& branch = static_cast<const DialogueKeyOutsInfo&>(*node.info);
                    // Only a keyable branch pairs its conditions with its outs. In one that is not
                    // keyable the two counts may differ without a finding.
                    if (branch.isKeyable && branch.outNodesKeys.size() != branch.outNodesids.size())
                        checker.error(file(), at(node, "outNodesKeys"),
                                      "branch node " + std::to_string(branch.nodeId) + " has " +
                                          std::to_string(branch.outNodesKeys.size()) + " conditions for " +
                                          std::to_string(branch.outNodesids.size()) + " outs",
                                      "give exactly one condition per out");
                }
                const auto& outs = node.info->outNodesids;
                // A negative out ends the episode and is no reference. All outs are tested here,
                // even those possibleOuts would leave aside, so a wrong id is found although the
                // story never takes it.
                for (size_t o = 0; o < outs.size(); ++o)
                    if (outs[o] >= 0 && !byId.contains(outs[o])) {
                        brokenOut = true;
                        checker.error(file(), at(node, "outNodesids[" + std::to_string(o) + "]"),
                                      "node " + std::to_string(node.info->nodeId) + " leads to node " +
                                          std::to_string(outs[o]) + ", which does not exist",
                                      "correct the out to an existing node's id, or -1 to end the episode");
                    }
            }
            checkPaths(brokenOut);
        }

        // The outs a node can really take: lines and actions always go on with their first out; a choice
        // with one per option (options past the outs take the last); a branch with any of them.
        static std::vector<int32_t> possibleOuts(const BaseNodeInfo& node) {
            const std::vector<int32_t>& outs = node.outNodesids;
            if (outs.empty()) return {};
            switch (node.kind()) {
            case NodeKind::Line:
            case NodeKind::Action:
                return {outs.front()};
            case NodeKind::Choice: {
                const size_t options = static_cast<const DialogueCaseInfo&>(node).caseVariants.size();
                // A choice without options is reported by itself; its outs still say what it was meant to
                // reach.
                if (options == 0) return outs;
                std::vector<int32_t> taken;
                // The index stops at the last out: three options with outs 5 and 7 take 5, 7 and
                // 7. outs is not empty here, so size() - 1 cannot wrap round. With more outs than
                // options the surplus ones are not taken.
                for (size_t i = 0; i < options; ++i) taken.push_back(outs[std::min(i, outs.size() - 1)]);
                return taken;
            }
            case NodeKind::Branch:
                return outs;
            }
            return outs;
        }

        // Follows the story forwards from the start and backwards from its endings. A node outside
        // the first set is never played; a node in the first but not the second is a place from
        // which the episode cannot end. Without a start node neither question has an answer, so it
        // returns at once.
        void checkPaths(bool brokenOut) {
            if (!byId.contains(graph.startIndex)) return;
            // The same links in both directions, built together, so that a walk can go either way.
            // Only links between existing nodes enter them.
            std::map<int32_t, std::vector<int32_t>> next;
            std::map<int32_t, std::vector<int32_t>> previous;
            std::set<int32_t> endings;
            for (const auto& [id, index] : byId) {
                const std::vector<int32_t> outs = possibleOuts(*nodes[index].info);
                // An out to a missing node was reported already; counting it as an end avoids a second
                // report.
                if (outs.empty() || std::any_of(outs.begin(), outs.end(),
                                                [&](int32_t out) { return out < 0 || !byId.contains(out); }))
                    endings.insert(id);
                for (int32_t out : outs)
                    if (out >= 0 && byId.contains(out)) {
                        next[id].push_back(out);
                        previous[out].push_back(id);
                    }
            }
            const std::set<int32_t> reached = walk({graph.startIndex}, next, [](int32_t) { return true; });
            // Starting from the endings and going back marks every node with some way out. One way
            // is enough: a choice with one option that ends and another that loops is not stuck.
            const std::set<int32_t> canEnd = walk(endings, previous, [](int32_t) { return true; });

            // A broken out most often was meant for the part it cuts off, so that part is not reported again.
            if (!brokenOut) {
                std::set<int32_t> reported;
                for (const auto& [id, index] : byId) {
                    if (reached.contains(id) || reported.contains(id)) continue;
                    const int32_t self = id;
                    const bool head =
                        std::none_of(previous[id].begin(), previous[id].end(), [&](int32_t before) {
                            return !reached.contains(before) && before != self;
                        });
                    // A cut-off part with no head is a loop by itself: its lowest id stands for it.
                    if (!head && !isLowestOfLoop(id, next, reached)) continue;
                    // The walk stops at nodes the story does reach. If 8 leads to 9 and 9 to the
                    // reached node 3, the part is 8 and 9, so the message names only what is never
                    // played.
                    const std::set<int32_t> part =
                        walk({id}, next, [&](int32_t other) { return !reached.contains(other); });
                    reported.insert(part.begin(), part.end());
                    checker.error(file(), at(nodes[index]),
                                  part.size() == 1
                                      ? "no path from the start node reaches node " + std::to_string(id)
                                      : "no path from the start node reaches nodes " +
                                            nodeList({part.begin(), part.end()}),
                                  "lead an out of a reached node to node " + std::to_string(id) +
                                      ", or remove what is never played");
                }
            }

            // A loop that never ends is reported once, with its own nodes, at the node the story enters it
            // by.
            std::set<int32_t> stuck;
            for (int32_t id : reached)
                if (!canEnd.contains(id)) stuck.insert(id);
            auto within = [&](int32_t other) { return stuck.contains(other); };
            std::map<int32_t, std::set<int32_t>> reachable;
            // Lists for each stuck node what it can come to in one step or more. The walks start
            // from its outs and not from the node, so a node is in its own list only if a loop
            // leads back to it.
            for (int32_t id : stuck) {
                std::set<int32_t> after;
                for (int32_t out : next[id])
                    if (stuck.contains(out)) after.merge(walk({out}, next, within));
                reachable[id] = std::move(after);
            }
            std::set<int32_t> reported;
            for (int32_t id : stuck) {
                // A node that merely leads into a loop is stuck as well but does not come back to
                // itself, so it is passed over. With 1 to 2, 2 to 3 and 3 back to 2, node 1 is
                // skipped and 2 stands for the loop.
                if (reported.contains(id) || !reachable[id].contains(id)) continue;
                std::vector<int32_t> loop;
                // Two nodes share a loop when each can come to the other. In the example above 2
                // collects 2 and 3, and both are marked as reported so that 3 does not repeat it.
                for (int32_t other : reachable[id])
                    if (reachable[other].contains(id)) loop.push_back(other);
                reported.insert(loop.begin(), loop.end());
                const std::set<int32_t> members(loop.begin(), loop.end());
                int32_t entry = loop.front();
                // Looks for the first member that is the start itself or is led to from outside
                // the loop. In the example that is 2, because 1 leads to it. The front of the list
                // is only the initial value.
                for (int32_t member : loop)
                    if (member == graph.startIndex ||
                        std::any_of(previous[member].begin(), previous[member].end(), [&](int32_t before) {
                            return reached.contains(before) && !members.contains(before);
                        })) {
                        entry = member;
                        break;
                    }
                checker.error(file(), at(nodes[byId.at(entry)]),
                              loop.size() == 1
                                  ? "node " + std::to_string(entry) +
                                        " leads back to itself for ever, without ever ending the episode"
                                  : "the story goes round nodes " + nodeList(loop) +
                                        " for ever, without ever ending the episode",
                              "give one of them an out that ends the episode (-1) or leads out of the loop");
            }
        }

        // Answers no exactly when some lower id lies on a loop with this one. For a cut-off loop
        // of 4 and 7, node 7 finds that 4 leads back to it and gives way, while 4 finds nothing
        // lower. Both walks keep to nodes the story does not reach.
        bool isLowestOfLoop(int32_t id, std::map<int32_t, std::vector<int32_t>>& next,
                            const std::set<int32_t>& reached) const {
            const std::set<int32_t> part =
                walk({id}, next, [&](int32_t other) { return !reached.contains(other); });
            for (int32_t other : part)
                if (other < id) {
                    // Lower, and leading back to this one: the lower id stands for the loop.
                    const std::set<int32_t> back =
                        walk({other}, next, [&](int32_t o) { return !reached.contains(o); });
                    if (back.contains(id)) return false;
                }
            return true;
        }

        // A breadth-first search that gives the starting ids and all that can be come to from
        // them. The filter applies only to ids found on the way, never to the starting ones. An
        // empty start gives an empty result.
        template <typename Keep>
        static std::set<int32_t> walk(const std::set<int32_t>& from,
                                      std::map<int32_t, std::vector<int32_t>>& links, Keep keep) {
            std::set<int32_t> seen(from);
            std::deque<int32_t> queue(from.begin(), from.end());
            while (!queue.empty()) {
                const int32_t id = queue.front();
                queue.pop_front();
                // An id without links gets an empty list by this lookup, which is why the map is
                // not const. An id joins the queue only when it is new to the set, and that is
                // what ends the walk on a graph with loops.
                for (int32_t other : links[id])
                    if (keep(other) && seen.insert(other).second) queue.push_back(other);
            }
            return seen;
        }
    };

    ContentCheck& result_;
    const ContentSources& sources_;
    std::set<std::string> reportedKeys_;
    std::set<std::string> measuredKeys_;
    std::set<std::string> sizedPictures_;
    // Per novel folder, the episodes the catalogue offers in English.
    std::map<std::string, int32_t> englishEpisodes_;
    bool fontMissingReported_ = false;
    // By relative path, for the whole run: a shared person's record is read once but its lines may
    // be needed in each episode of the novel.
    std::map<std::string, ReadSource> personSources_;
    std::set<std::string> parametersSet_;
    std::vector<ParameterRead> parametersRead_;
    size_t unreadPersons_ = 0;
};

} // namespace

ContentCheck checkContent(const fs::path& root) {
    ContentCheck result;
    const ContentSources sources = scanSources(root, result.findings);
    // Copied before the folder is tested, so the caller has the locks and the root even when there
    // is nothing to check. Whatever the scan itself found is already among the findings.
    result.locks = sources.locks;
    result.root = sources.root;
    if (!fs::is_directory(sources.root)) return result;
    Checker checker(result, sources);
    const std::optional<ReadTable> descriptions = checker.checkDescriptions();
    checker.checkCatalogue(descriptions);
    checker.checkPictures();
    for (const NovelSources& novel : sources.novels) checker.checkNovel(novel);
    // File by file, top to bottom, as an editor lists them.
    std::stable_sort(result.findings.begin(), result.findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.file, a.at.line, a.at.column) < std::tie(b.file, b.at.line, b.at.column);
    });
    return result;
}

} // namespace amorelle::tool
