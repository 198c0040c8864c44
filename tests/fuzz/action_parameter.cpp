// Feeds arbitrary parameters to the one reading of action parameters that playback, the panorama and
// the content check share: any text from content must give arguments or a refusal, never a crash, and
// what it gives must be what playback can use as it stands.
#include "story/ActionParameter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace amorelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the action type, a few past the known ones included.
    const auto type = static_cast<ActionType>(data[0] % (actionTypeTable.size() + 2));
    const std::string_view parameter(reinterpret_cast<const char*>(data + 1), size - 1);
    const Result<ActionArguments> read = readActionParameter(type, parameter);
    if (!read) {
        if (read.error().empty()) std::abort();
        return 0;
    }
    for (const float number : read->numbers)
        if (!std::isfinite(number)) std::abort();
    const std::string& name = read->name;
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) std::abort();
    const ParameterForm form = actionTypeInfo(type)->form;
    if ((form == ParameterForm::ParameterValue || form == ParameterForm::ParameterChange) &&
        (name.empty() || read->whole.size() != 1))
        std::abort();
    return 0;
}
