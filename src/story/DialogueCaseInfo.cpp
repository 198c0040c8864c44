/*
 * Builds choice nodes that start with one option and tells whether an option index is a paid one.
 */
#include "story/DialogueCaseInfo.h"

#include <utility>

namespace amorelle {

// The count of 1 makes a default option, so code that appends finds index 0 already taken.
DialogueCaseInfo::DialogueCaseInfo(std::string parameterKey, int32_t id)
    : DialogueKeyOutsInfoParent(std::move(parameterKey), id), caseVariants(1) {}

DialogueCaseInfo::DialogueCaseInfo(std::string parameterKey, std::string questionKey, int32_t id)
    : DialogueKeyOutsInfoParent(std::move(parameterKey), id), textInfo(std::move(questionKey)),
      caseVariants(1) {}

bool DialogueCaseInfo::isPayedVariant(int32_t variantIndex) const {
    if (variantIndex < 0 || static_cast<size_t>(variantIndex) >= caseVariants.size()) return false;
    return caseVariants[static_cast<size_t>(variantIndex)].isPaid;
}

} // namespace amorelle
