#pragma once

#include "story/DialogueCaseVariant.h"
#include "story/DialogueKeyOutsInfoParent.h"

#include <string>
#include <vector>

namespace amorelle {

// A choice: option i leads to out i, and the picked index is stored as the parameter named key.
class DialogueCaseInfo : public DialogueKeyOutsInfoParent {
public:
    DialogueCaseInfo(std::string parameterKey, int32_t id);
    DialogueCaseInfo(std::string parameterKey, std::string questionKey, int32_t id);

    NodeKind kind() const override { return NodeKind::Choice; }

    // True only for an option that exists and costs crystals.
    bool isPayedVariant(int32_t variantIndex) const;

    bool payVariants = false;
    // Kept with the node; the question is always shown as the heroine's thought.
    int32_t personId = 0;
    std::string textInfo;
    std::vector<DialogueCaseVariant> caseVariants;
};

} // namespace amorelle
