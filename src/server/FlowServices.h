#pragma once

#include <functional>
#include <string>

namespace amorelle {

// The modal alert of the game flow, which the account manager shows but the layer above owns.
// Texts arrive localised; the OK button is always there, the cancel button only when asked for.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void showAlert(const std::string& titleText, const std::string& text, bool cancel, bool ok,
                           std::function<void()> okPressed) = 0;
};

// The small busy overlay shown while a social log-in is under way.
class BusyOverlay {
public:
    virtual ~BusyOverlay() = default;
    virtual void showOrHideSimpleLoader(bool show) = 0;
};

} // namespace amorelle
