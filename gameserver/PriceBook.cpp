/*
 * Turns a content folder into a table of prices. The catalogue is walked first to learn which
 * files belong to which novels, then each of those files that parses as JSON is walked once per
 * novel and its prices enter the book. Both walks recurse through JSON of any nesting and go by
 * field names alone. Only an unreadable or malformed catalogue fails the load; a listed file that
 * is absent, too large or not JSON is skipped and adds nothing.
 */
#include "PriceBook.h"

#include "Files.h"
#include "ServerLog.h"
#include "server/wire/WireRecords.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <set>

namespace amorelle::gameserver {
namespace {

// A file of exactly this size is still read; a larger one is skipped before its bytes are loaded.
constexpr uintmax_t largestRecordBytes = 16 * 1024 * 1024;

// "n3" or "n3_ep2" belong to novel 3.
std::optional<int64_t> novelOfKey(const std::string& key) {
    // At most nine digits, so std::stoll below cannot run out of range; "n3x" and "n1234567890"
    // match no novel.
    static const std::regex pattern("^n([0-9]{1,9})(_.*)?$");
    std::smatch match;
    if (!std::regex_match(key, match, pattern)) return std::nullopt;
    return std::stoll(match[1].str());
}

// A number written as a string or with a fraction, such as "5" or 5.0, counts as absent and gives
// the fallback.
int64_t integerOr(const nlohmann::json& object, const char* key, int64_t fallback) {
    auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

// Walks a content record of any shape and collects what carries a price: heroine item lists and
// choice nodes, wherever they sit in the record.
void collectPrices(const nlohmann::json& node, int64_t novel, PriceBook& book) {
    if (node.is_array()) {
        for (const auto& element : node) collectPrices(element, novel, book);
        return;
    }
    if (!node.is_object()) return;
    // The heroine's item lists: by the record's own field names, or by the names the content
    // tool writes for a heroine's person record.
    struct List {
        const char* name;
        std::string_view kind;
        // Such a list counts only when the same node has "heroine" set to true; the flag of a
        // parent node is not passed down.
        bool onlyInHeroine;
    };
    const List lists[] = {
        {"clothesDesc", contentKey::clothes, false}, {"accessDesc", contentKey::access, false},
        {"hairDesc", contentKey::hair, false},       {"clothes", contentKey::clothes, true},
        {"accessories", contentKey::access, true},   {"hair", contentKey::hair, true}};
    bool heroine = node.value("heroine", false);
    for (const List& list : lists) {
        if (list.onlyInHeroine && !heroine) continue;
        auto items = node.find(list.name);
        if (items == node.end() || !items->is_array()) continue;
        for (const auto& item : *items) {
            if (!item.is_object()) continue;
            // "_id" wins whenever it is present, so an item whose "_id" is not a string is skipped
            // even if "id" is one.
            auto id = item.contains("_id") ? item.find("_id") : item.find("id");
            if (id == item.end() || !id->is_string()) continue;
            // The same precedence holds here: an "_intfield" that is no integer gives 0 without a
            // look at "price". A negative price is also stored as 0, which means free.
            int64_t price =
                item.contains("_intfield") ? integerOr(item, "_intfield", 0) : integerOr(item, "price", 0);
            book.set(novel, list.kind, id->get<std::string>(), std::max<int64_t>(0, price));
        }
    }
    auto key = node.find("key");
    auto variants = node.find("caseVariants");
    if (key != node.end() && key->is_string() && variants != node.end() && variants->is_array()) {
        // Only the first paid option of a choice is offered for crystals.
        int64_t price = 0;
        // Variants of unpaid, paid 10 and paid 20 give 10. With no paid variant the choice is
        // still recorded at 0, so a lookup can tell a free choice from an unknown one.
        for (const auto& variant : *variants) {
            if (variant.is_object() && variant.value("isPaid", false)) {
                price = std::max<int64_t>(0, integerOr(variant, "price", 0));
                break;
            }
        }
        book.set(novel, contentKey::dialog, key->get<std::string>(), price);
    }
    for (const auto& [name, child] : node.items()) {
        if (child.is_structured()) collectPrices(child, novel, book);
    }
}

// Each catalogue entry names its file by hash; the name must be one plain file name in the folder.
bool isPlainFileName(const std::string& name) {
    static const std::regex pattern("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$");
    return std::regex_match(name, pattern) && name.find("..") == std::string::npos;
}

void collectAssets(const nlohmann::json& node, std::map<std::string, std::set<int64_t>>& filesByNovel) {
    if (node.is_array()) {
        for (const auto& element : node) collectAssets(element, filesByNovel);
        return;
    }
    if (!node.is_object()) return;
    std::string file;
    // The first of these fields that holds a string is taken; if its value is not a plain file
    // name, the others are not tried.
    for (const char* name : {"hash", "file", "sha256"}) {
        auto it = node.find(name);
        if (it != node.end() && it->is_string()) {
            file = it->get<std::string>();
            break;
        }
    }
    if (!file.empty() && isPlainFileName(file)) {
        // One file can serve several novels: key "n3_ep2" with label "n5" gives 3 and 5. Entries
        // naming the same file are merged, and a file tied to no novel is left out.
        std::set<int64_t> novels;
        auto key = node.find("key");
        if (key != node.end() && key->is_string())
            if (auto novel = novelOfKey(key->get<std::string>())) novels.insert(*novel);
        auto labels = node.find("labels");
        if (labels != node.end() && labels->is_array())
            for (const auto& label : *labels)
                if (label.is_string())
                    if (auto novel = novelOfKey(label.get<std::string>())) novels.insert(*novel);
        if (!novels.empty()) filesByNovel[file].insert(novels.begin(), novels.end());
    }
    for (const auto& [name, child] : node.items())
        if (child.is_structured()) collectAssets(child, filesByNovel);
}

} // namespace

void PriceBook::set(int64_t novel, std::string_view kindKey, std::string_view item, int64_t price) {
    prices_[{novel, std::string(kindKey), std::string(item)}] = price;
}

std::optional<int64_t> PriceBook::price(int64_t novel, std::string_view kindKey,
                                        std::string_view item) const {
    auto it = prices_.find(std::make_tuple(novel, std::string(kindKey), std::string(item)));
    if (it == prices_.end()) return std::nullopt;
    return it->second;
}

Result<PriceBook> PriceBook::load(const std::filesystem::path& contentDir) {
    auto index = readFile(contentDir / "catalog.json");
    if (!index) return Error{"no content catalogue: " + index.error()};
    auto catalogue = nlohmann::json::parse(*index, nullptr, false);
    if (catalogue.is_discarded()) return Error{"catalog.json is not JSON"};

    std::map<std::string, std::set<int64_t>> filesByNovel;
    collectAssets(catalogue, filesByNovel);
    PriceBook book;
    // The map runs in order of file name, so when two files price the same item of a novel, the
    // later name overwrites the earlier.
    for (const auto& [file, novels] : filesByNovel) {
        std::filesystem::path path = contentDir / file;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // If the size cannot be read, file_size returns the largest uintmax_t, so the file is
        // skipped here too.
        if (std::filesystem::file_size(path, error) > largestRecordBytes) continue;
        auto bytes = readFile(path);
        // The first byte keeps binary assets away from the parser; JSON that starts with white
        // space is skipped as well.
        if (!bytes || bytes->empty() || (bytes->front() != '{' && bytes->front() != '[')) continue;
        auto record = nlohmann::json::parse(*bytes, nullptr, false);
        if (record.is_discarded()) continue;
        for (int64_t novel : novels) collectPrices(record, novel, book);
    }
    return book;
}

} // namespace amorelle::gameserver
