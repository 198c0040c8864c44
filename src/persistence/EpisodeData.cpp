/*
 * Keeps a novel's story parameters and its resume point, and turns the parameters into a
 * serialized object graph and back. The parameters are two parallel vectors with a name index
 * built over them on demand. setValueForKey changes memory only, while the updateLast calls change
 * one small record and save it at once; updateLastNodeIndex joins the two by saving pending
 * parameters before the new node. The file names come from setCurrentNovel, so it has to run
 * before the fast records are loaded or cleared. toNrbf writes the vectors as two list objects,
 * and fromNrbf checks such lists before filling the vectors again.
 */
#include "persistence/EpisodeData.h"

#include "platform/Log.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

namespace amorelle {
namespace {

// The generic list type names written for the two parameter lists.
constexpr std::string_view intListClass =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
constexpr std::string_view stringListClass =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// Only the type of _items differs between the two lists. Names and types are paired by position,
// so _size and _version are the two int32 entries, and library id 0 makes the encoder write a
// system class record.
std::shared_ptr<const nrbf::ClassLayout> listLayout(std::string_view name, nrbf::MemberType items) {
    const nrbf::MemberType int32{nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32, {}, 0};
    return std::make_shared<const nrbf::ClassLayout>(nrbf::ClassLayout{
        std::string(name), 0, {"_items", "_size", "_version"}, {std::move(items), int32, int32}});
}

// A generic list: the list object with its count and change counter (we keep none, so 0), referring
// to its item array. The items are made after the two ids are taken, so strings they add come later.
template <typename MakeItems>
nrbf::Reference addList(nrbf::Document& document, const std::shared_ptr<const nrbf::ClassLayout>& layout,
                        size_t size, MakeItems makeItems) {
    const int32_t listId = document.newId();
    const int32_t itemsId = document.newId();
    // The list refers to its array before the array is added, which works because a reference
    // holds just an id.
    document.add(listId, nrbf::ClassObject{layout,
                                           {nrbf::Reference{itemsId},
                                            nrbf::Primitive::int32(static_cast<int32_t>(size)),
                                            nrbf::Primitive::int32(0)}});
    document.add(itemsId, makeItems());
    return nrbf::Reference{listId};
}

// The first _size items of a stored list.
Result<std::span<const nrbf::Value>> listItems(const nrbf::Document& document, const nrbf::Value* list,
                                               std::string_view member) {
    // Each step accepts a null from the step before, so a missing member, a null value and a wrong
    // type all end as an empty size and one error.
    const nrbf::ClassObject* object = list ? document.classAt(*list) : nullptr;
    const nrbf::Value* itemsValue = object ? object->member("_items") : nullptr;
    const nrbf::Value* sizeValue = object ? object->member("_size") : nullptr;
    const auto* sizePrimitive = sizeValue ? std::get_if<nrbf::Primitive>(sizeValue) : nullptr;
    const std::optional<int32_t> size = sizePrimitive ? sizePrimitive->asInt32() : std::nullopt;
    if (!size) return Error{"its " + std::string(member) + " is not a list"};
    const nrbf::ArrayObject* items = itemsValue ? document.arrayAt(*itemsValue) : nullptr;
    // An empty list may come without an item array.
    if (!items && *size == 0) return std::span<const nrbf::Value>{};
    // The array may be longer than the list: 4 slots with _size 3 give the first 3 items, while
    // _size 5 is refused.
    if (!items || *size < 0 || static_cast<size_t>(*size) > items->items.size())
        return Error{"its " + std::string(member) + " list has a wrong size"};
    // The span points into the document, so it must not outlive it.
    return std::span<const nrbf::Value>(items->items.data(), static_cast<size_t>(*size));
}

} // namespace

// For a novel named "ch1" the parameters go to the record "ch1" and the node to
// "ch1_LastNodeIndex". Fast records already in memory keep their old names until they are loaded
// or cleared.
void EpisodeData::setCurrentNovel(std::string_view novelName) {
    currentNovel = novelName;
    loadedPath = currentNovel;
    lastNodeIndexKeyName = currentNovel + "_LastNodeIndex";
    lastBgKeyName = currentNovel + "_LastBg";
    lastBgPosKeyName = currentNovel + "_LastBg_pos";
    lastBGMusicKeyName = currentNovel + "_LastBgMusic";
    lastNodeCountKeyName = currentNovel + "_LastNodeCount";
    lastClothesKeyName = currentNovel + "_LastClothes";
}

// A record without a readable file comes back with default contents but with its name set, so a
// later update can still save it.
void EpisodeData::loadFastData() {
    lastClothes = loadStringData(lastClothesKeyName);
    lastBGImage = loadStringData(lastBgKeyName);
    lastBGMusic = loadStringData(lastBGMusicKeyName);
    lastNodeIndexSave = loadIntData(lastNodeIndexKeyName);
    lastNodeCount = loadIntData(lastNodeCountKeyName);
    lastBgPosition = loadFloatData(lastBgPosKeyName);
}

void EpisodeData::clearFastData() {
    lastClothes = StringSaveData(lastClothesKeyName);
    lastBGImage = StringSaveData(lastBgKeyName);
    lastBGMusic = StringSaveData(lastBGMusicKeyName);
    lastNodeIndexSave = IntSaveData(lastNodeIndexKeyName);
    lastNodeCount = IntSaveData(lastNodeCountKeyName);
    lastBgPosition = FloatSaveData(lastBgPosKeyName);
    // Set after the record was replaced above, since that assignment would drop the value.
    lastNodeIndexSave.setData(-1);
}

void EpisodeData::writeFresh() {
    vals_.clear();
    keys_.clear();
    // The index holds positions in the vectors just emptied; if it were kept, a lookup would read
    // past the end of vals_.
    nameIndex_.reset();
    parametersUnwritten_ = false;
    clearFastData();
    for (DiscSaveable* record :
         {static_cast<DiscSaveable*>(&lastNodeIndexSave), static_cast<DiscSaveable*>(&lastNodeCount),
          static_cast<DiscSaveable*>(&lastBgPosition), static_cast<DiscSaveable*>(&lastBGMusic),
          static_cast<DiscSaveable*>(&lastBGImage), static_cast<DiscSaveable*>(&lastClothes)}) {
        // A save skips a clean record, so the flag is forced here; otherwise the file of an
        // earlier play could stay in place.
        record->markDirty();
        record->saveToDisc();
    }
    markDirty();
    saveToDisc();
}

void EpisodeData::updateLastNodeIndex(int32_t nodeId) {
    // A record without a name cannot be saved, so the flag stays set until there is one. Clearing
    // it after the save spares later node changes from writing the whole record again while no
    // parameter has changed.
    if (parametersUnwritten_ && loadedPath) {
        saveToDisc();
        parametersUnwritten_ = false;
    }
    lastNodeIndexSave.setData(nodeId);
    lastNodeIndexSave.saveToDisc();
}

// Unlike a node change, this does not write pending parameters; they wait for the next
// updateLastNodeIndex or an explicit save.
void EpisodeData::updateLastNode_count(int32_t lineIndex) {
    lastNodeCount.setData(lineIndex);
    lastNodeCount.saveToDisc();
}

void EpisodeData::updateLastBGPosition(float position) {
    lastBgPosition.setData(position);
    lastBgPosition.saveToDisc();
}

void EpisodeData::updateLastBackground(std::string_view background) {
    lastBGImage.setData(std::string(background));
    lastBGImage.saveToDisc();
}

void EpisodeData::updateLastBGMusic(std::string_view music) {
    lastBGMusic.setData(std::string(music));
    lastBGMusic.saveToDisc();
}

void EpisodeData::updateLastClothes(std::string_view clothes) {
    lastClothes.setData(std::string(clothes));
    lastClothes.saveToDisc();
}

const EpisodeData::NameIndex& EpisodeData::nameIndex() const {
    // An empty optional means not built yet, which differs from a built index without names. The
    // method is const but fills a mutable member, so even lookups must not run on several threads
    // at once.
    if (!nameIndex_) {
        nameIndex_.emplace();
        nameIndex_->reserve(keys_.size());
        // try_emplace keeps the first occurrence, as a scan from the front would find it.
        for (uint32_t i = 0; i < keys_.size(); ++i) nameIndex_->try_emplace(keys_[i], i);
    }
    return *nameIndex_;
}

void EpisodeData::setValueForKey(std::string_view name, int32_t value) {
    const NameIndex& index = nameIndex();
    if (const auto found = index.find(name); found != index.end()) {
        int32_t& stored = vals_[found->second];
        // An equal value leaves both flags alone, so setting it again causes no write.
        if (stored == value) return;
        stored = value;
    } else {
        // Value, name and index entry are added together. With 3 names stored, a new one goes to
        // position 3 in both vectors, and the index maps it to 3.
        vals_.push_back(value);
        keys_.emplace_back(name);
        nameIndex_->try_emplace(keys_.back(), static_cast<uint32_t>(keys_.size() - 1));
    }
    isDirty = true;
    parametersUnwritten_ = true;
}

int32_t EpisodeData::getValueForKey(std::string_view name, int32_t defaultValue) const {
    // An unknown name yields the default and is not added.
    const NameIndex& index = nameIndex();
    const auto found = index.find(name);
    return found == index.end() ? defaultValue : vals_[found->second];
}

void EpisodeData::curEpisodeEnded() {
    markDirty();
    // Resets the clothes in memory too, but their record is absent from the list below, so a later
    // loadFastData brings the stored clothes back.
    clearFastData();
    for (DiscSaveable* record :
         {static_cast<DiscSaveable*>(&lastNodeIndexSave), static_cast<DiscSaveable*>(&lastNodeCount),
          static_cast<DiscSaveable*>(&lastBgPosition), static_cast<DiscSaveable*>(&lastBGMusic),
          static_cast<DiscSaveable*>(&lastBGImage)}) {
        record->markDirty();
        record->saveToDisc();
    }
    saveToDisc();
}

void EpisodeData::PrintInfo() const {
    if (keys_.empty()) Log::info("Keys And Vals are empty!");
    for (const std::string& key : keys_) Log::info(key);
    Log::info("lastNodeIndexSave=" + std::to_string(getLastNodeIndex()));
    Log::info("lastNodeCount=" + std::to_string(getLastNodeCounter()));
}

IntSaveData EpisodeData::loadIntData(std::string_view fileName) {
    // A loaded record comes back unnamed, just like a default one, so the name is set in both
    // cases.
    IntSaveData record = LoadFromDisc<IntSaveData>(fileName).value_or(IntSaveData());
    record.loadedPath = std::string(fileName);
    return record;
}

StringSaveData EpisodeData::loadStringData(std::string_view fileName) {
    StringSaveData record = LoadFromDisc<StringSaveData>(fileName).value_or(StringSaveData());
    record.loadedPath = std::string(fileName);
    return record;
}

FloatSaveData EpisodeData::loadFloatData(std::string_view fileName) {
    FloatSaveData record = LoadFromDisc<FloatSaveData>(fileName).value_or(FloatSaveData());
    record.loadedPath = std::string(fileName);
    return record;
}

nrbf::Document EpisodeData::toNrbf() const {
    // The layouts are built once and shared by the documents made later, which is possible because
    // they are const.
    static const auto intList =
        listLayout(intListClass, {nrbf::BinaryType::PrimitiveArray, nrbf::PrimitiveType::Int32, {}, 0});
    static const auto stringList = listLayout(stringListClass, {nrbf::BinaryType::StringArray, {}, {}, 0});
    const std::vector<Member> members{
        {"vals", {nrbf::BinaryType::SystemClass, {}, std::string(intListClass), 0}},
        {"keys", {nrbf::BinaryType::SystemClass, {}, std::string(stringListClass), 0}},
        {"dialGraphName", {nrbf::BinaryType::String, {}, {}, 0}},
    };
    return recordDocument(className, members, [&](nrbf::Document& document) {
        // Room for one string per key plus the root, two lists, two arrays and the graph name: 100
        // keys need at most 106 objects, and 108 are reserved.
        document.reserve(keys_.size() + 8);
        const nrbf::Reference valsList = addList(document, intList, vals_.size(), [&] {
            nrbf::ArrayObject items{nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32, {}};
            items.items.reserve(vals_.size());
            for (const int32_t value : vals_) items.items.emplace_back(nrbf::Primitive::int32(value));
            return items;
        });
        const nrbf::Reference keysList = addList(document, stringList, keys_.size(), [&] {
            nrbf::ArrayObject items{nrbf::BinaryType::String, {}, {}};
            items.items.reserve(keys_.size());
            // Each name becomes a string object of its own, and the array holds references to
            // them.
            for (const std::string& key : keys_) items.items.emplace_back(document.addString(key));
            return items;
        });
        nrbf::Value graphName = nrbf::Null{};
        if (dialGraphName) graphName = document.addString(*dialGraphName);
        return std::vector<nrbf::Value>{valsList, keysList, graphName};
    });
}

Result<EpisodeData> EpisodeData::fromNrbf(const nrbf::Document& document) {
    // The document must have a class object as its root; decode refuses a stream without one.
    const nrbf::ClassObject& root = *document.root();
    Result<std::span<const nrbf::Value>> values = listItems(document, root.member("vals"), "vals");
    if (!values) return Error{values.error()};
    Result<std::span<const nrbf::Value>> names = listItems(document, root.member("keys"), "keys");
    if (!names) return Error{names.error()};
    // The lists are read in step everywhere, so lists of different lengths are not our record.
    if (values->size() != names->size()) return Error{"its keys and vals differ in length"};

    // The vectors are filled directly instead of through setValueForKey, so the record starts
    // clean and repeated names keep their places. The novel name and file names are still empty;
    // setCurrentNovel sets them.
    EpisodeData record;
    record.vals_.reserve(values->size());
    for (const nrbf::Value& value : *values) {
        const auto* primitive = std::get_if<nrbf::Primitive>(&value);
        const std::optional<int32_t> number = primitive ? primitive->asInt32() : std::nullopt;
        if (!number) return Error{"its vals hold something other than integers"};
        record.vals_.push_back(*number);
    }
    record.keys_.reserve(names->size());
    for (const nrbf::Value& value : *names) {
        const std::optional<const std::string*> name = document.stringAt(value);
        // Tests both the optional and the pointer in it, because the next line dereferences both.
        if (!name || !*name) return Error{"its keys hold something other than names"};
        record.keys_.push_back(**name);
    }
    // The graph name is optional: a missing member or a value without text leaves it unset and
    // does not fail the load.
    if (const nrbf::Value* graphName = root.member("dialGraphName")) {
        const std::optional<const std::string*> text = document.stringAt(*graphName);
        if (text && *text) record.dialGraphName = **text;
    }
    return record;
}

} // namespace amorelle
