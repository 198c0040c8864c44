/*
 * Turns the text of a person, item or catalogue document into the game's records. Each public
 * function passes a lambda to readDocument(), which parses the text and turns a JsonProblem thrown
 * at any depth into an Error. Inside, JsonFields reads the fields of one JSON object and Reader
 * turns picture values into sprites through the caller's resolver. An object's fields are all read
 * before its finish() is called, and the record is handed out only after the whole document has
 * passed.
 */
#include "content/ContentDocuments.h"

#include "story/HeroPerson.h"
#include "platform/JsonFields.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace amorelle {
namespace {

using nlohmann::json;

// Keeps a reference to the resolver and a pointer into the document, and owns neither, so it must
// not outlive them. The readers below create it inside the lambda, while readDocument() still
// holds the parsed document.
class Reader {
public:
    Reader(const json& document, const PictureResolver& resolve) : resolve_(resolve) {
        // The content tool adds the table of shipped files; the author's own document has none.
        if (document.is_object())
            if (auto table = document.find("pictures"); table != document.end() && table->is_object())
                pictures_ = &*table;
    }

    // A picture that is optional and absent gives a null sprite, which callers must expect; a
    // value that is present goes through the same checks either way.
    std::shared_ptr<Sprite> picture(JsonFields& fields, const std::string& name, bool required = false) {
        const json* value = fields.get(name, required);
        return value ? picture(*value, fields.pathOf(name)) : nullptr;
    }

    // Accepts both spellings of a picture. The plain string leaves pivot and pixelsPerUnit at the
    // defaults of PictureReference, and the object form replaces just those it names.
    std::shared_ptr<Sprite> picture(const json& value, const std::string& where) {
        PictureReference reference;
        reference.where = where;
        if (value.is_string()) {
            reference.path = value.get<std::string>();
        } else {
            JsonFields fields(value, where);
            reference.path = fields.text("path", true);
            if (const json* pivot = fields.get("pivot")) {
                if (!pivot->is_array() || pivot->size() != 2 || !(*pivot)[0].is_number() ||
                    !(*pivot)[1].is_number())
                    throw JsonProblem{fields.pathOf("pivot"), "expected two numbers [x, y]"};
                reference.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
            }
            if (const json* ppu = fields.get("pixelsPerUnit")) {
                if (!ppu->is_number() || ppu->get<float>() <= 0)
                    throw JsonProblem{fields.pathOf("pixelsPerUnit"), "expected a number above 0"};
                reference.pixelsPerUnit = ppu->get<float>();
            }
            fields.finish();
        }
        if (reference.path.empty()) throw JsonProblem{where, "names no picture"};
        // The table is looked up by the path exactly as the document spells it. With no table, no
        // entry or an entry that is not a string, file stays empty and the resolver has only the
        // path to go by.
        if (pictures_)
            if (auto shipped = pictures_->find(reference.path);
                shipped != pictures_->end() && shipped->is_string())
                reference.file = shipped->get<std::string>();
        // A resolver may succeed with a null sprite, as when the content tool only checks files.
        // That null is passed on, so even a required picture can be null in the finished record.
        Result<std::shared_ptr<Sprite>> sprite = resolve_(reference);
        if (!sprite) throw JsonProblem{where, sprite.error()};
        return *sprite;
    }

    // Keeps the document's order and the same count: one picture that cannot be read fails the
    // whole list instead of leaving a gap that would shift the later indices.
    std::vector<std::shared_ptr<Sprite>> pictures(JsonFields& fields, const std::string& name) {
        std::vector<std::shared_ptr<Sprite>> list;
        const json& values = fields.array(name);
        for (size_t i = 0; i < values.size(); ++i)
            list.push_back(picture(values[i], fields.elementPath(name, i)));
        return list;
    }

    // The table is already taken by the constructor. Asking for it here marks it as a known field,
    // so that finish() does not refuse a shipped document for having it.
    void skipShippedTable(JsonFields& fields) { fields.get("pictures"); }

private:
    const PictureResolver& resolve_;
    const json* pictures_ = nullptr;
};

// A clothes item, hairstyle or accessory of the heroine: a number as its id, a picture, a price.
std::vector<SpritedDecription> lookItems(Reader& reader, JsonFields& fields, const std::string& name) {
    std::vector<SpritedDecription> items;
    const json& values = fields.array(name);
    for (size_t i = 0; i < values.size(); ++i) {
        JsonFields item(values[i], fields.elementPath(name, i));
        std::string id = item.text("id", true);
        std::shared_ptr<Sprite> sprite = reader.picture(item, "sprite", true);
        const int32_t price = item.integer("price");
        item.finish();
        // Look items have no title or description, so both stay empty. The price goes into the
        // record's integer slot, the one that readItemDocument() fills from "intfield".
        items.emplace_back("", "", std::move(sprite), std::move(id), price, false);
    }
    return items;
}

// The return type is that of the lambda, which is why the lambdas below spell out their Result:
// both Error returns here must convert to it. A problem at emotions[2] with an empty path comes
// out as "emotions[2]: names no picture". Only JsonProblem is caught; other exceptions pass
// through to the caller.
template <typename Read>
auto readDocument(std::string_view text, Read read) -> decltype(read(std::declval<const json&>())) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) return Error{"not valid JSON"};
    try {
        return read(document);
    } catch (const JsonProblem& problem) {
        return Error{problem.where + ": " + problem.what};
    }
}

} // namespace

// The name comes from the caller and not from the document, whose own names are ru_name and
// eng_name. The result may be a HeroPerson behind the Person pointer when "heroine" is true.
Result<std::shared_ptr<Person>> readPersonDocument(std::string_view text, const std::string& name,
                                                   const PictureResolver& pictures) {
    return readDocument(text, [&](const json& document) -> Result<std::shared_ptr<Person>> {
        Reader reader(document, pictures);
        JsonFields fields(document, "");
        reader.skipShippedTable(fields);
        const bool heroine = fields.boolean("heroine");
        std::shared_ptr<Person> person;
        std::string ruName = fields.text("ru_name", true);
        std::string engName = fields.text("eng_name", true);
        // The wardrobe fields are asked for only here. In the document of any other person they
        // stay unread, and finish() reports them as fields the record does not have.
        if (heroine) {
            auto hero = std::make_shared<HeroPerson>(std::move(ruName), std::move(engName));
            hero->bodies = reader.pictures(fields, "bodies");
            hero->clothesDesc = lookItems(reader, fields, "clothes");
            hero->accessDesc = lookItems(reader, fields, "accessories");
            hero->hairDesc = lookItems(reader, fields, "hair");
            for (const json& id : fields.array("blockedClothes")) {
                if (!id.is_string()) throw JsonProblem{"blockedClothes", "expected clothes ids as strings"};
                hero->blockedClothes.push_back(id.get<std::string>());
            }
            person = std::move(hero);
        } else {
            person = std::make_shared<Person>(std::move(ruName), std::move(engName));
        }
        // From here on both kinds of person are filled alike, through the base pointer.
        person->name = name;
        person->personId = fields.integer("personId", true);
        person->sprite = reader.picture(fields, "sprite", true);
        person->emotions = reader.pictures(fields, "emotions");
        fields.finish();
        return person;
    });
}

// The fields go into locals first because function arguments are evaluated in no fixed order. This
// way they are read in the order written, the first bad one is the one reported, and finish()
// comes before the record is made.
Result<std::shared_ptr<SpritedDecription>> readItemDocument(std::string_view text,
                                                            const PictureResolver& pictures) {
    return readDocument(text, [&](const json& document) -> Result<std::shared_ptr<SpritedDecription>> {
        Reader reader(document, pictures);
        JsonFields fields(document, "");
        reader.skipShippedTable(fields);
        std::string title = fields.text("title");
        std::string description = fields.text("description");
        std::shared_ptr<Sprite> sprite = reader.picture(fields, "sprite", true);
        std::string id = fields.text("id", true);
        const int32_t intfield = fields.integer("intfield");
        const bool boolfield = fields.boolean("boolfield");
        fields.finish();
        return std::make_shared<SpritedDecription>(std::move(title), std::move(description),
                                                   std::move(sprite), std::move(id), intfield, boolfield);
    });
}

// Walks three levels, the document, its lists and their novels, each with its own JsonFields and
// its own finish(). The paths are built from the level above, so a message can point at one novel
// in one list. A single bad novel fails the whole catalogue.
Result<std::shared_ptr<AllListsNovelInfo>> readCatalogueDocument(std::string_view text,
                                                                 const PictureResolver& pictures) {
    return readDocument(text, [&](const json& document) -> Result<std::shared_ptr<AllListsNovelInfo>> {
        Reader reader(document, pictures);
        JsonFields fields(document, "");
        reader.skipShippedTable(fields);
        std::vector<SpritedDescriptionList> lists;
        const json& listValues = fields.array("lists");
        for (size_t l = 0; l < listValues.size(); ++l) {
            JsonFields list(listValues[l], fields.elementPath("lists", l));
            std::string title = list.text("title");
            std::vector<std::shared_ptr<SpritedDescriptionNovel>> novels;
            const json& novelValues = list.array("novels");
            for (size_t n = 0; n < novelValues.size(); ++n) {
                JsonFields novel(novelValues[n], list.elementPath("novels", n));
                std::string novelTitle = novel.text("title", true);
                std::string description = novel.text("description", true);
                std::shared_ptr<Sprite> poster = reader.picture(novel, "poster", true);
                std::string id = novel.text("id", true);
                const int32_t episodes = novel.integer("episodes", true);
                const bool marker = novel.boolean("marker");
                // Not required, unlike the poster, so it may be null in the finished novel.
                std::shared_ptr<Sprite> horizPoster = reader.picture(novel, "horizPoster");
                const int32_t endNovel = novel.integer("endNovel", true);
                const int32_t localizedNovel = novel.integer("localizedNovel");
                novel.finish();
                // A novel carries a SpritedDecription whose general slots get a meaning of their
                // own here: the integer holds the number of episodes and the flag holds the
                // marker, where a look item has its price and false.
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
