#pragma once

#include "persistence/DiscSaveable.h"
#include "persistence/FloatSaveData.h"
#include "persistence/IntSaveData.h"
#include "persistence/StringSaveData.h"
#include "platform/Global.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace amorelle {

// The progress of one novel: the story parameters (saved when an owner asks) and six small resume
// records (node, line, background, pan position, music, last clothes change), each in its own file
// and written the moment it changes.
class EpisodeData : public DiscSaveable {
public:
    static constexpr std::string_view className = "EpisodeData";

    // The progress of the novel being played; the game manager puts it here and replaces it.
    static constexpr Global<EpisodeData> instance{};

    EpisodeData() = default;
    explicit EpisodeData(std::string_view nov_Path) { setCurrentNovel(nov_Path); }

    // Parameter values, parallel to keys; a name's value is the one at its first occurrence. Both
    // change only through setValueForKey, which keeps them in step.
    const std::vector<int32_t>& vals() const { return vals_; }
    const std::vector<std::string>& keys() const { return keys_; }
    // Stored with the record but used by nothing; written as null.
    std::optional<std::string> dialGraphName;

    // The fast records' file names: the novel name and a suffix.
    std::string lastNodeIndexKeyName;
    std::string lastBgKeyName;
    std::string lastBGMusicKeyName;
    std::string lastNodeCountKeyName;
    std::string lastBgPosKeyName;
    std::string lastClothesKeyName;

    FloatSaveData lastBgPosition;
    StringSaveData lastBGImage;
    StringSaveData lastBGMusic;
    // The parameter of the last clothes-change action: clothes numbers joined by ",".
    StringSaveData lastClothes;
    // The node to resume at; a negative id means the graph's start node.
    IntSaveData lastNodeIndexSave;
    IntSaveData lastNodeCount;

    const std::string& CurrentNovel() const { return currentNovel; }
    // Names the record after the novel and rebuilds the fast records' names; the caller loads or
    // clears the fast records next.
    void setCurrentNovel(std::string_view novelName);

    // The six fast records from their files, or empty where a file is missing.
    void loadFastData();
    // Fresh fast records that resume at the start node; nothing is written.
    void clearFastData();
    // A fresh progress record, fresh on disc too: empty parameters and every fast record written
    // over, so no resume point of an earlier play is loaded with it.
    void writeFresh();

    // Parameters changed since the record was last written go to the disc first, so the resume point
    // never runs ahead of the story state it resumes (a kill would otherwise lose the look or a choice).
    void updateLastNodeIndex(int32_t nodeId);
    void updateLastNode_count(int32_t lineIndex);
    void updateLastBGPosition(float position);
    void updateLastBackground(std::string_view background);
    void updateLastBGMusic(std::string_view music);
    void updateLastClothes(std::string_view clothes);

    int32_t getLastNodeIndex() const { return lastNodeIndexSave.data(); }
    int32_t getLastNodeCounter() const { return lastNodeCount.data(); }
    std::string getLastBG() const { return lastBGImage.text(); }
    std::string getLastBGMusic() const { return lastBGMusic.text(); }
    std::string getLastClothes() const { return lastClothes.text(); }
    float getLastBGposition() const { return lastBgPosition.data(); }

    // Changes a parameter in memory and marks the record dirty, unless it already has that value.
    void setValueForKey(std::string_view name, int32_t value);
    int32_t getValueForKey(std::string_view name, int32_t defaultValue = 0) const;

    void setAccessoriesNum(int32_t accessory) { setValueForKey("accessNum", accessory); }
    // The heroine wears no accessory until one is chosen.
    int32_t getAccessoriesNum() const { return getValueForKey("accessNum", -1); }

    // Resets the resume point and the stage for the next episode and writes them and the parameters.
    // The clothes record is left on disc: the next episode starts in the clothes last offered.
    void curEpisodeEnded();

    // The parameter names and the resume point, to the log.
    void PrintInfo() const;

    // Load or create: the stored record, or a fresh one, named after the file either way.
    static IntSaveData loadIntData(std::string_view fileName);
    static StringSaveData loadStringData(std::string_view fileName);
    static FloatSaveData loadFloatData(std::string_view fileName);

    nrbf::Document toNrbf() const override;
    static Result<EpisodeData> fromNrbf(const nrbf::Document& document);

private:
    // Where a name first occurs in keys_, built on the first lookup: branches and choices read
    // parameters on every step, and a novel collects hundreds of names.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using NameIndex = std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>>;
    const NameIndex& nameIndex() const;

    std::vector<int32_t> vals_;
    // Unlike isDirty, cleared when the resume point writes the record.
    bool parametersUnwritten_ = false;
    std::vector<std::string> keys_;
    mutable std::optional<NameIndex> nameIndex_;
    std::string currentNovel;
};

} // namespace amorelle
