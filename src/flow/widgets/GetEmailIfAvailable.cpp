/*
 * Writes the reported e-mail into its object's Text; a missing callback, no value or an empty
 * string gives unknownText.
 */
#include "flow/widgets/GetEmailIfAvailable.h"

#include "platform/GameObject.h"
#include "platform/Text.h"

namespace amorelle {

void GetEmailIfAvailable::show() {
    auto* label = gameObject().getComponent<Text>();
    if (!label) return;
    std::optional<std::string> email = reportedEmail ? reportedEmail() : std::nullopt;
    label->setText(email && !email->empty() ? *email : unknownText);
}

} // namespace amorelle
