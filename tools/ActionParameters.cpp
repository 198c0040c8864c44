/*
 * Answers questions about an action's parameter for the content tools by running it through
 * readActionParameter and looking up the form of its type. No function here parses the string
 * itself, so the tools and that reader cannot disagree. A parameter that fails to read gives its
 * error from the check and an empty answer from the other two functions.
 */
#include "ActionParameters.h"

#include "content/ContentKeys.h"
#include "story/ActionParameter.h"

namespace amorelle::tool {

std::optional<std::string> checkActionParameter(ActionType type, std::string_view parameter) {
    const Result<ActionArguments> read = readActionParameter(type, parameter);
    if (read) return std::nullopt;
    return read.error();
}

ActionReference referenceOf(ActionType type, std::string_view parameter) {
    const Result<ActionArguments> read = readActionParameter(type, parameter);
    if (!read) return {};
    // What a parameter names follows from its form, whatever the type.
    switch (actionTypeInfo(type)->form) {
    case ParameterForm::BackgroundAndPan:
        return {ActionReference::Kind::Background, contentKey::withoutPng(read->name)};
    case ParameterForm::Sound:
    case ParameterForm::OptionalMusic:
        // Optional music may be left without a name; that reads without error but refers to no
        // sound.
        if (read->name.empty()) return {};
        return {ActionReference::Kind::Sound, read->name};
    case ParameterForm::Item:
        return {ActionReference::Kind::Item, read->name};
    case ParameterForm::None:
    case ParameterForm::ClothesList:
    case ParameterForm::OptionalClothes:
    case ParameterForm::Positions:
    case ParameterForm::OptionalSeconds:
    case ParameterForm::ParameterValue:
    case ParameterForm::ParameterChange:
        return {};
    }
    // Reached only by a form value outside the cases above. With no default label, a compiler can
    // warn when a new form is not handled.
    return {};
}

std::optional<ParameterSet> parameterSetBy(ActionType type, std::string_view parameter) {
    const ActionTypeInfo* info = actionTypeInfo(type);
    // The form is tested before the parameter is read, so a type that sets nothing gives none
    // whatever its string holds.
    if (!info ||
        (info->form != ParameterForm::ParameterValue && info->form != ParameterForm::ParameterChange))
        return std::nullopt;
    const Result<ActionArguments> read = readActionParameter(type, parameter);
    if (!read) return std::nullopt;
    return ParameterSet{read->name, read->whole.front(), info->form == ParameterForm::ParameterChange};
}

} // namespace amorelle::tool
