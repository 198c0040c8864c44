#include "content/ContentDocuments.h"

#include "content/HeroPerson.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <vector>

namespace amorelle {
namespace {

using nlohmann::json;

// Thrown inside the readers only, so the first problem ends the read with its place in the document.
struct Problem {
    std::string where;
    std::string what;
};

std::string typeName(const json& value) {
    if (value.is_number_integer()) return "an integer";
    if (value.is_number()) return "a fractional number";
    return std::string("a ") + value.type_name();
}

// One JSON object being read: knows its path and which fields were taken, so leftovers are errors.
class Fields {
public:
    Fields(const json& value, std::string path) : value_(value), path_(std::move(path)) {
        if (!value_.is_object())
            throw Problem{path_.empty() ? "the document" : path_,
                          "expected an object, found " + typeName(value_)};
    }

    const json* get(const std::string& name) {
        taken_.insert(name);
        auto found = value_.find(name);
        return found == value_.end() ? nullptr : &*found;
    }
    std::string at(const std::string& name) const { return path_.empty() ? name : path_ + "." + name; }

    std::string string(const std::string& name, bool required = false) {
        const json* value = get(name);
        if (!value) {
            if (required) throw Problem{at(name), "missing"};
            return {};
        }
        if (!value->is_string()) throw Problem{at(name), "expected a string, found " + typeName(*value)};
        return value->get<std::string>();
    }

    int32_t integer(const std::string& name, bool required = false) {
        const json* value = get(name);
        if (!value) {
            if (required) throw Problem{at(name), "missing"};
            return 0;
        }
        if (!value->is_number_integer())
            throw Problem{at(name), "expected an integer, found " + typeName(*value)};
        const int64_t number =
            value->is_number_unsigned()
                ? static_cast<int64_t>(std::min<uint64_t>(value->get<uint64_t>(), INT64_MAX))
                : value->get<int64_t>();
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            throw Problem{at(name), "number out of the 32-bit range"};
        return static_cast<int32_t>(number);
    }

    bool boolean(const std::string& name) {
        const json* value = get(name);
        if (!value) return false;
        if (!value->is_boolean())
            throw Problem{at(name), "expected true or false, found " + typeName(*value)};
        return value->get<bool>();
    }

    const json& array(const std::string& name) {
        static const json empty = json::array();
        const json* value = get(name);
        if (!value) return empty;
        if (!value->is_array()) throw Problem{at(name), "expected a list, found " + typeName(*value)};
        return *value;
    }

    // A field the record does not have is most likely a typo; saying so beats ignoring it.
    void finish() const {
        for (const auto& [name, value] : value_.items())
            if (!taken_.contains(name)) throw Problem{at(name), "is not a field of this record"};
    }

private:
    const json& value_;
    std::string path_;
    std::set<std::string> taken_;
};

class Reader {
public:
    Reader(const json& document, const PictureResolver& resolve) : resolve_(resolve) {
        // The content tool adds the table of shipped files; the author's own document has none.
        if (document.is_object())
            if (auto table = document.find("pictures"); table != document.end() && table->is_object())
                pictures_ = &*table;
    }

    std::shared_ptr<Sprite> picture(Fields& fields, const std::string& name, bool required = false) {
        const json* value = fields.get(name);
        if (!value) {
            if (required) throw Problem{fields.at(name), "missing"};
            return nullptr;
        }
        return picture(*value, fields.at(name));
    }

    std::shared_ptr<Sprite> picture(const json& value, const std::string& where) {
        PictureReference reference;
        reference.where = where;
        if (value.is_string()) {
            reference.path = value.get<std::string>();
        } else {
            Fields fields(value, where);
            reference.path = fields.string("path", true);
            if (const json* pivot = fields.get("pivot")) {
                if (!pivot->is_array() || pivot->size() != 2 || !(*pivot)[0].is_number() ||
                    !(*pivot)[1].is_number())
                    throw Problem{fields.at("pivot"), "expected two numbers [x, y]"};
                reference.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
            }
            if (const json* ppu = fields.get("pixelsPerUnit")) {
                if (!ppu->is_number() || ppu->get<float>() <= 0)
                    throw Problem{fields.at("pixelsPerUnit"), "expected a number above 0"};
                reference.pixelsPerUnit = ppu->get<float>();
            }
            fields.finish();
        }
        if (reference.path.empty()) throw Problem{where, "names no picture"};
        if (pictures_)
            if (auto shipped = pictures_->find(reference.path);
                shipped != pictures_->end() && shipped->is_string())
                reference.file = shipped->get<std::string>();
        Result<std::shared_ptr<Sprite>> sprite = resolve_(reference);
        if (!sprite) throw Problem{where, sprite.error()};
        return *sprite;
    }

    std::vector<std::shared_ptr<Sprite>> pictures(Fields& fields, const std::string& name) {
        std::vector<std::shared_ptr<Sprite>> list;
        const json& values = fields.array(name);
        for (size_t i = 0; i < values.size(); ++i)
            list.push_back(picture(values[i], fields.at(name) + "[" + std::to_string(i) + "]"));
        return list;
    }

    void skipShippedTable(Fields& fields) { fields.get("pictures"); }

private:
    const PictureResolver& resolve_;
    const json* pictures_ = nullptr;
};

// A clothes item, hairstyle or accessory of the heroine: a number as its id, a picture, a price.
std::vector<SpritedDecription> lookItems(Reader& reader, Fields& fields, const std::string& name) {
    std::vector<SpritedDecription> items;
    const json& values = fields.array(name);
    for (size_t i = 0; i < values.size(); ++i) {
        Fields item(values[i], fields.at(name) + "[" + std::to_string(i) + "]");
        std::string id = item.string("id", true);
        std::shared_ptr<Sprite> sprite = reader.picture(item, "sprite", true);
        const int32_t price = item.integer("price");
        item.finish();
        items.emplace_back("", "", std::move(sprite), std::move(id), price, false);
    }
    return items;
}

template <typename Read>
auto readDocument(std::string_view text, Read read) -> decltype(read(std::declval<const json&>())) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) return Error{"not valid JSON"};
    try {
        return read(document);
    } catch (const Problem& problem) {
        return Error{problem.where + ": " + problem.what};
    }
}

} // namespace

Result<std::shared_ptr<Person>> readPersonDocument(std::string_view text, const std::string& name,
                                                   const PictureResolver& pictures) {
    return readDocument(text, [&](const json& document) -> Result<std::shared_ptr<Person>> {
        Reader reader(document, pictures);
        Fields fields(document, "");
        reader.skipShippedTable(fields);
        const bool heroine = fields.boolean("heroine");
        std::shared_ptr<Person> person;
        std::string ruName = fields.string("ru_name", true);
        std::string engName = fields.string("eng_name", true);
        if (heroine) {
            auto hero = std::make_shared<HeroPerson>(std::move(ruName), std::move(engName));
            hero->bodies = reader.pictures(fields, "bodies");
            hero->clothesDesc = lookItems(reader, fields, "clothes");
            hero->accessDesc = lookItems(reader, fields, "accessories");
            hero->hairDesc = lookItems(reader, fields, "hair");
            for (const json& id : fields.array("blockedClothes")) {
                if (!id.is_string()) throw Problem{"blockedClothes", "expected clothes ids as strings"};
                hero->blockedClothes.push_back(id.get<std::string>());
            }
            person = std::move(hero);
        } else {
            person = std::make_shared<Person>(std::move(ruName), std::move(engName));
        }
        person->name = name;
        person->personId = fields.integer("personId", true);
        person->sprite = reader.picture(fields, "sprite", true);
        person->emotions = reader.pictures(fields, "emotions");
        fields.finish();
        return person;
    });
}

Result<std::shared_ptr<SpritedDecription>> readItemDocument(std::string_view text,
                                                            const PictureResolver& pictures) {
    return readDocument(text, [&](const json& document) -> Result<std::shared_ptr<SpritedDecription>> {
        Reader reader(document, pictures);
        Fields fields(document, "");
        reader.skipShippedTable(fields);
        std::string title = fields.string("title");
        std::string description = fields.string("description");
        std::shared_ptr<Sprite> sprite = reader.picture(fields, "sprite", true);
        std::string id = fields.string("id", true);
        const int32_t intfield = fields.integer("intfield");
        const bool boolfield = fields.boolean("boolfield");
        fields.finish();
        return std::make_shared<SpritedDecription>(std::move(title), std::move(description),
                                                   std::move(sprite), std::move(id), intfield, boolfield);
    });
}

Result<std::shared_ptr<AllListsNovelInfo>> readCatalogueDocument(std::string_view text,
                                                                 const PictureResolver& pictures) {
    return readDocument(text, [&](const json& document) -> Result<std::shared_ptr<AllListsNovelInfo>> {
        Reader reader(document, pictures);
        Fields fields(document, "");
        reader.skipShippedTable(fields);
        std::vector<SpritedDescriptionList> lists;
        const json& listValues = fields.array("lists");
        for (size_t l = 0; l < listValues.size(); ++l) {
            Fields list(listValues[l], "lists[" + std::to_string(l) + "]");
            std::string title = list.string("title");
            std::vector<std::shared_ptr<SpritedDescriptionNovel>> novels;
            const json& novelValues = list.array("novels");
            for (size_t n = 0; n < novelValues.size(); ++n) {
                Fields novel(novelValues[n], list.at("novels") + "[" + std::to_string(n) + "]");
                std::string novelTitle = novel.string("title", true);
                std::string description = novel.string("description", true);
                std::shared_ptr<Sprite> poster = reader.picture(novel, "poster", true);
                std::string id = novel.string("id", true);
                const int32_t episodes = novel.integer("episodes", true);
                const bool marker = novel.boolean("marker");
                std::shared_ptr<Sprite> horizPoster = reader.picture(novel, "horizPoster");
                const int32_t endNovel = novel.integer("endNovel", true);
                const int32_t localizedNovel = novel.integer("localizedNovel");
                novel.finish();
                novels.push_back(std::make_shared<SpritedDescriptionNovel>(
                    SpritedDecription(std::move(novelTitle), std::move(description), std::move(poster),
                                      std::move(id), episodes, marker),
                    std::move(horizPoster), endNovel, localizedNovel));
            }
            list.finish();
            lists.emplace_back(std::move(title), std::move(novels));
        }
        fields.finish();
        return std::make_shared<AllListsNovelInfo>(std::move(lists));
    });
}

} // namespace amorelle
