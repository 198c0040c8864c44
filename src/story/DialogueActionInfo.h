#pragma once

#include "story/BaseNodeInfo.h"

#include <cstdint>
#include <string>

namespace amorelle {

// What an action node does on the stage; StringParametr carries its argument.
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

class DialogueActionInfo : public BaseNodeInfo {
public:
    explicit DialogueActionInfo(int32_t id) : BaseNodeInfo(id) {}

    NodeKind kind() const override { return NodeKind::Action; }

    ActionType actionType = ActionType::GO_TO;
    std::string StringParametr;
};

} // namespace amorelle
