#pragma once

#include "platform/Component.h"

namespace amorelle {

class InputField;
class Text;

// The "Popap_report" overlay: the player describes a problem; the text goes to whoever asked for the form.
class ReportController : public Component {
public:
    // Set in the scene.
    InputField* input = nullptr;
    Text* useID = nullptr;

    // 2 sends the typed text (none when empty), 1 answers "-1", 0 answers none; the form then closes.
    void buttonTaped(int code);

protected:
    void start() override;
};

} // namespace amorelle
