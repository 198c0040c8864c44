#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace amorelle {

class DialogueActionInfo;
class NovelSceneController;
struct ActionArguments;

// What an action node does on the stage; StringParametr carries its argument. The number is stored in
// graphs and is the type's place in actionTypeTable below.
enum class ActionType : int32_t {
    GO_TO = 0,
    ChangeBG = 1,
    LoadScene = 2,
    ChangeClothes_scene = 3,
    StartClothes = 4,
    MakeSound = 5,
    ChangeBGMusic = 6,
    PanoramaTo = 7,
    UseItem = 8,
    GetItem = 9,
    FadeInOut = 10,
    ShowAd = 11,
    SetParamVal = 12,
    DeltaParamVal = 13,
};

// The shapes an action's parameter takes; readActionParameter reads each one.
enum class ParameterForm {
    // Anything, ignored.
    None,
    // A background name, then optionally a comma and a pan position.
    BackgroundAndPan,
    // Clothes numbers separated by commas, or nothing (all clothes).
    ClothesList,
    // One clothes number, or nothing.
    OptionalClothes,
    // A sound's name.
    Sound,
    // A music's name, or nothing (the music stops).
    OptionalMusic,
    // Pan positions separated by ";" (or by "," when there is no ";"), or nothing.
    Positions,
    // An item's name.
    Item,
    // A number of seconds at or above 0, or nothing (the default).
    OptionalSeconds,
    // A story parameter's name, a comma and its new value.
    ParameterValue,
    // A story parameter's name, a comma and the change to its value.
    ParameterChange,
};

// What an action leaves on the stage for the nodes after it, which a story started further on (a
// preview's --node) rebuilds from the actions on the way.
enum class StagePart {
    Nothing,
    // The background named, at the pan position given with it (0 without one).
    Background,
    // The pan position the background comes to rest at: the last one given.
    Pan,
    // The music named (none: silence). Met behind a black screen, it is not replaced by the stored
    // music when the stage is rebuilt.
    Music,
    // The clothes the heroine wears: the number given, if any.
    Clothes,
};

// What an action does when the story comes to it with the screen black (a resumed episode, or the
// actions right after a background change behind the fade).
enum class WhileBlack {
    // Plays behind the black; the screen clears at the first node that shows something.
    PlaysBehind,
    // Shows something on the stage, so the black is lifted first.
    LiftsTheBlack,
    // Opens the appearance editor, which comes back to this node with the screen black: back from the
    // editor it is done, and the story goes on past it.
    DoneBackFromTheEditor,
};

// The story's playback of each action type (NovelSceneController.cpp). Each one goes on to the next
// node when its action is done.
struct ActionPlayback {
    using Handler = void (*)(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void goOn(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void changeBackground(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void openClothesEditor(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void putOnClothes(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void playSound(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void changeMusic(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void pan(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void showItem(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void fadePause(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void showAd(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void setParameter(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
    static void changeParameter(NovelSceneController&, const DialogueActionInfo&, const ActionArguments&);
};

struct ActionTypeInfo {
    ActionType type;
    // As written in graphs and story scripts.
    const char* name;
    ParameterForm form;
    ActionPlayback::Handler play;
    WhileBlack whileBlack = WhileBlack::PlaysBehind;
    StagePart leaves = StagePart::Nothing;
};

// Every action type, in the order of their numbers. The graph loader, playback, the stage a preview
// rebuilds, the script compiler, the content check and the story walk all read this table, and
// nothing else names a type: a new one is its value above, its row here and its handler.
inline constexpr std::array actionTypeTable{
    ActionTypeInfo{ActionType::GO_TO, "GO_TO", ParameterForm::None, &ActionPlayback::goOn},
    ActionTypeInfo{ActionType::ChangeBG, "ChangeBG", ParameterForm::BackgroundAndPan,
                   &ActionPlayback::changeBackground, WhileBlack::PlaysBehind, StagePart::Background},
    ActionTypeInfo{ActionType::LoadScene, "LoadScene", ParameterForm::None, &ActionPlayback::goOn},
    ActionTypeInfo{ActionType::ChangeClothes_scene, "ChangeClothes_scene", ParameterForm::ClothesList,
                   &ActionPlayback::openClothesEditor, WhileBlack::DoneBackFromTheEditor},
    ActionTypeInfo{ActionType::StartClothes, "StartClothes", ParameterForm::OptionalClothes,
                   &ActionPlayback::putOnClothes, WhileBlack::PlaysBehind, StagePart::Clothes},
    ActionTypeInfo{ActionType::MakeSound, "MakeSound", ParameterForm::Sound, &ActionPlayback::playSound},
    ActionTypeInfo{ActionType::ChangeBGMusic, "ChangeBGMusic", ParameterForm::OptionalMusic,
                   &ActionPlayback::changeMusic, WhileBlack::PlaysBehind, StagePart::Music},
    ActionTypeInfo{ActionType::PanoramaTo, "PanoramaTo", ParameterForm::Positions, &ActionPlayback::pan,
                   WhileBlack::LiftsTheBlack, StagePart::Pan},
    ActionTypeInfo{ActionType::UseItem, "UseItem", ParameterForm::Item, &ActionPlayback::showItem,
                   WhileBlack::LiftsTheBlack},
    ActionTypeInfo{ActionType::GetItem, "GetItem", ParameterForm::Item, &ActionPlayback::showItem,
                   WhileBlack::LiftsTheBlack},
    ActionTypeInfo{ActionType::FadeInOut, "FadeInOut", ParameterForm::OptionalSeconds,
                   &ActionPlayback::fadePause},
    ActionTypeInfo{ActionType::ShowAd, "ShowAd", ParameterForm::None, &ActionPlayback::showAd},
    ActionTypeInfo{ActionType::SetParamVal, "SetParamVal", ParameterForm::ParameterValue,
                   &ActionPlayback::setParameter},
    ActionTypeInfo{ActionType::DeltaParamVal, "DeltaParamVal", ParameterForm::ParameterChange,
                   &ActionPlayback::changeParameter},
};

static_assert(
    [] {
        for (size_t i = 0; i < actionTypeTable.size(); ++i)
            if (actionTypeTable[i].type != static_cast<ActionType>(i)) return false;
        return true;
    }(),
    "every action type stands in actionTypeTable at its number");

// The names alone, by number, for the graph reader.
inline constexpr std::array<const char*, actionTypeTable.size()> actionTypeNames = [] {
    std::array<const char*, actionTypeTable.size()> names{};
    for (size_t i = 0; i < actionTypeTable.size(); ++i) names[i] = actionTypeTable[i].name;
    return names;
}();

// The row of a type, or none for a number this game does not know.
constexpr const ActionTypeInfo* actionTypeInfo(ActionType type) {
    const auto index = static_cast<size_t>(type);
    return static_cast<int32_t>(type) >= 0 && index < actionTypeTable.size() ? &actionTypeTable[index]
                                                                             : nullptr;
}

// The name an action type is written with in a graph; "unknown action" for a number past the known ones.
constexpr const char* actionTypeName(ActionType type) {
    const ActionTypeInfo* info = actionTypeInfo(type);
    return info ? info->name : "unknown action";
}

} // namespace amorelle
