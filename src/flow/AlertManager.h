#pragma once

#include "platform/Component.h"
#include "platform/Global.h"
#include "server/FlowServices.h"

#include <functional>
#include <string>

namespace amorelle {

class GameObject;
class Text;

// The modal alert every screen uses. The view's own buttons close it; OK also runs the kept action.
class AlertManager : public Component, public AlertPresenter {
public:
    static constexpr Global<AlertManager> instance{};

    // What OK does; called once with true and forgotten.
    std::function<void(bool)> pressOK;
    // Set in the scene; without a view the alert only reaches the log.
    GameObject* alertView = nullptr;
    Text* alertTitle = nullptr;
    Text* alertText = nullptr;
    GameObject* CancelButton = nullptr;

    // The texts are shown as given (callers localise them); ok is accepted, the OK button is always
    // there. A second alert replaces the first one's texts, cancel button and action.
    void showAlert(const std::string& titleText, const std::string& text, bool cancel, bool ok,
                   std::function<void()> okPressed) override;
    void showInternetAlert();
    // Closes the internet alert if it is the one showing: the network it asked for is back.
    void hideInternetAlert();
    void presbuttonOK();

    // The internet alert's title and text in the interface language.
    static std::string internetTitle();
    static std::string internetText();

protected:
    void awake() override;
    void onDestroy() override;

private:
    bool showingInternet_ = false;
};

} // namespace amorelle
