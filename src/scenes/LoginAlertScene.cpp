/*
 * Lays out the log-in suggestion as an overlay: two network marks, a title, a text and two pills
 * on a card. Both pills report to one LoginAlertController through buttonTaped, true for logging
 * in and false for later. The texts are created empty, and a LocalizedText with a key on each
 * supplies the words.
 */
#include "flow/LoginAlertController.h"
#include "platform/BackKey.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "scenes/FlowLayout.h"
#include "scenes/FlowScenes.h"

namespace amorelle {

using namespace flowLayout;

void buildLoginAlertScene(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    auto& suggestion = scene.createObject("LoginAlert").addComponent<LoginAlertController>();
    GameObject& body = card(canvas, "card_login", {680, 620});

    // The marks are 64 wide and centred at -44 and 44, so 24 stays free between them.
    for (auto [icon, x] : {std::pair{"vk", -44.0f}, std::pair{"fb", 44.0f}}) {
        GameObject& mark = body.createChild(icon);
        mark.addRectTransform().placeAt({0.5f, 1}, {64, 64}, {x, -50});
        addImage(mark, picture(icon)).raycastTarget = false;
    }
    Text& title = label(body, "Title", "", 44, ink, {0.5f, 1}, {600, 70}, {0, -128}, FontStyle::Bold);
    title.gameObject().addComponent<LocalizedText>().key = "settings_login";
    Text& text = label(body, "Text", "", 34, ink, {0.5f, 0.5f}, {600, 210}, {0, 10});
    text.gameObject().addComponent<LocalizedText>().key = "loginAlert_text";

    GameObject& login = pill(body, "Login", "pill_rose", "", {0.5f, 0}, {280, 96}, {150, 80},
                             [&suggestion] { suggestion.buttonTaped(true); });
    login.find("Label")->addComponent<LocalizedText>().key = "loginAlert_login";
    GameObject& later = pill(body, "Later", "pill_outline", "", {0.5f, 0}, {280, 96}, {-150, 80},
                             [&suggestion] { suggestion.buttonTaped(false); });
    later.find("Label")->addComponent<LocalizedText>().key = "loginAlert_later";
    // The back key goes with Later, so leaving that way counts as declining.
    later.addComponent<BackKey>();
}

} // namespace amorelle
