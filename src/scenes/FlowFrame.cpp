#include "flow/AlertManager.h"
#include "flow/LoaderUI.h"
#include "flow/LoaderUI_texts.h"
#include "flow/MyGameManager.h"
#include "flow/widgets/BasePopupLayout.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/RectTransform.h"
#include "scenes/FlowLayout.h"
#include "scenes/FlowScenes.h"

namespace amorelle {

using namespace flowLayout;

namespace {

// With no cancel button the OK pill takes the middle of the card.
class AlertButtons : public Component {
public:
    AlertButtons(RectTransform& ok, GameObject& cancel) : ok_(ok), cancel_(cancel) {}

protected:
    void update(float) override { ok_.anchoredPosition.x = cancel_.activeSelf() ? 150 : 0; }

private:
    RectTransform& ok_;
    GameObject& cancel_;
};

void buildLoader(GameObject& services) {
    GameObject& root = services.createChild("Loader");
    root.addRectTransform().stretch();
    auto& loader = root.addComponent<LoaderUI>();
    // The plum ground shows until the novel's picture is in; it also keeps presses off the scene.
    addImage(root, nullptr, Color::rgb(0x3B2A4D));

    GameObject& background = root.createChild("Picture");
    background.addRectTransform().placeAt({0.5f, 0.5f}, {828, 1792});
    loader.image = &addImage(background, nullptr, Color{1, 1, 1, 0});
    loader.image->raycastTarget = false;

    GameObject& logo = root.createChild("Logo");
    logo.addRectTransform().placeAt({0.5f, 0.5f}, {560, 420}, {0, 120});
    addImage(logo, picture("logo")).raycastTarget = false;
    loader.logo = &logo;

    GameObject& strip = root.createChild("Strip");
    strip.addRectTransform().placeAt({0.5f, 0}, {828, 300});
    addImage(strip, nullptr, plum);

    GameObject& tipsObject = strip.createChild("Tip");
    tipsObject.addRectTransform().placeAt({0.5f, 1}, {740, 130}, {0, -20});
    auto& tips = tipsObject.addComponent<LoaderUI_texts>();
    tips.text = &addText(tipsObject, 30, white);

    GameObject& track = strip.createChild("Track");
    track.addRectTransform().placeAt({0.5f, 0}, {580, 48}, {0, 110});
    addImage(track, picture("bar_track"));
    GameObject& fill = track.createChild("Fill");
    fill.addRectTransform().placeAt({0, 0.5f}, {65, 48});
    addImage(fill, picture("bar_fill"));
    loader.progressImage = fill.rectTransform();

    loader.procentText =
        &label(strip, "Percent", "", 30, white, {0.5f, 0}, {300, 48}, {0, 50}, FontStyle::Bold);
    loader.setProcent(0);
    root.setActive(false);
    if (MyGameManager* manager = services.getComponent<MyGameManager>()) manager->loader = &loader;
}

void buildAlert(GameObject& services) {
    auto* alerts = services.getComponent<AlertManager>();
    if (!alerts) return;
    GameObject& view = services.createChild("Alert");
    view.addRectTransform().stretch();
    addImage(view, nullptr, Color::rgb(0x000000, 0.6f));
    GameObject& body = view.createChild("Card");
    // Title, text and buttons each have a band of their own, so a long text shrinks its type inside its
    // band instead of running into the title or under OK.
    body.addRectTransform().placeAt({0.5f, 0.5f}, {680, 540});
    addImage(body, picture("card_alert"));
    // On a screen too low for the whole card (a window turned to landscape) the card keeps inside it.
    auto& fit = body.addComponent<BasePopupLayout>();
    fit.desiredWithd = 680;
    fit.desiredHeight = 540;
    alerts->alertTitle = &label(body, "Title", "", 44, ink, {0.5f, 1}, {600, 70}, {0, -40}, FontStyle::Bold);
    alerts->alertText = &label(body, "Text", "", 34, ink, {0.5f, 1}, {600, 230}, {0, -125});
    const std::string ok = Localization::instance().getText("ok");
    const std::string cancel = Localization::instance().getText("cancel");
    // The view's own buttons close it; OK also runs the kept action.
    GameObject& okButton =
        pill(body, "OK", "pill_rose", ok, {0.5f, 0}, {280, 96}, {150, 80}, [alerts, &view] {
            view.setActive(false);
            alerts->presbuttonOK();
        });
    GameObject& cancelButton = pill(body, "Cancel", "pill_outline", cancel, {0.5f, 0}, {280, 96}, {-150, 80},
                                    [&view] { view.setActive(false); });
    body.addComponent<AlertButtons>(*okButton.rectTransform(), cancelButton);
    for (auto [button, key] : {std::pair{&okButton, "ok"}, std::pair{&cancelButton, "cancel"}})
        button->find("Label")->addComponent<LocalizedText>().key = key;
    // Esc answers Cancel where the alert has one (it comes on after OK), else OK.
    okButton.addComponent<BackKey>();
    cancelButton.addComponent<BackKey>();
    alerts->CancelButton = &cancelButton;
    alerts->alertView = &view;
    view.setActive(false);
}

} // namespace

void buildFlowFrame(GameObject& services) {
    buildLoader(services);
    buildAlert(services);
}

} // namespace amorelle
