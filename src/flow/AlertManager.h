#pragma once

#include "platform/Component.h"
#include "server/FlowServices.h"

#include <functional>
#include <string>

namespace amorelle {

class GameObject;
class Text;

// The modal alert every screen uses. The view's own buttons close it; OK also runs the kept action.
class AlertManager : public Component, public AlertPresenter {
public:
    static AlertManager* instance;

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
    void presbuttonOK();

    static constexpr const char* internetTitle = "Внимание";
    static constexpr const char* internetText =
        "Не удалось связаться с сервером. Проверьте интернет-подключение или повторите попытку позже.";

protected:
    void awake() override;
    void onDestroy() override;
};

} // namespace amorelle
