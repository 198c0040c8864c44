/*
 * Builds the report dialog: a card with a title, a close cross, an identifier line, a text field
 * and two pills. The controller is created before the widgets, so that their tap handlers can
 * refer to it and its pointers can be filled as the widgets appear. The three ways out or on go
 * through one method, buttonTaped, told apart by number: 0 for Cancel, 1 for the cross, 2 for
 * Send.
 */
#include "flow/ReportController.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "scenes/FlowLayout.h"
#include "scenes/FlowScenes.h"

namespace amorelle {

using namespace flowLayout;

void buildReportScene(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    auto& form = scene.createObject("Report").addComponent<ReportController>();
    GameObject& body = card(canvas, "card_report", {700, 800});

    Text& title = label(body, "Title", "", 44, ink, {0.5f, 1}, {480, 80}, {-20, -70}, FontStyle::Bold);
    title.gameObject().addComponent<LocalizedText>().key = "report_title";
    GameObject& close = body.createChild("Close");
    close.addRectTransform().placeAt({1, 1}, {88, 88}, {-60, -60});
    // Alpha 0 draws nothing, yet gives the button an 88 by 88 area to touch around the thin cross.
    addImage(close, nullptr, Color{1, 1, 1, 0});
    label(close, "Cross", "×", 60, ink, {0.5f, 0.5f}, {88, 88});
    close.addComponent<Button>().onClick.connect([&form] { form.buttonTaped(1); });
    labelled(close, "close");
    close.addComponent<BackKey>();

    form.useID = &label(body, "Identifier", "", 26, ink, {0.5f, 1}, {600, 40}, {0, -130});
    form.useID->color.a = 0.6f;

    GameObject& field = body.createChild("Input");
    field.addRectTransform().placeAt({0.5f, 1}, {600, 280}, {0, -330});
    addImage(field, picture("input"));
    auto& input = field.addComponent<InputField>();
    GameObject& typed = field.createChild("Text");
    // Typed text and hint use the same insets and alignment, so the first letter appears where the
    // hint began; both boxes are 552 by 240.
    typed.addRectTransform().stretch(24, 20, 24, 20);
    Text& typedText = addText(typed, 32, ink, FontStyle::Regular, TextAlign::Left);
    typedText.verticalAlignment = TextVerticalAlign::Top;
    GameObject& hint = field.createChild("Hint");
    hint.addRectTransform().stretch(24, 20, 24, 20);
    Text& hintText = addText(hint, 32, ink, FontStyle::Regular, TextAlign::Left);
    hintText.verticalAlignment = TextVerticalAlign::Top;
    hintText.color.a = 0.45f;
    hint.addComponent<LocalizedText>().key = "report_hint";
    input.setTextComponent(&typedText);
    input.setPlaceholder(&hintText);
    form.input = &input;

    GameObject& send = pill(body, "Send", "pill_rose", "", {0.5f, 0}, {280, 96}, {150, 80},
                            [&form] { form.buttonTaped(2); });
    // The pill is made with an empty caption and the key is attached to its Label child, whose
    // presence is taken for granted here.
    send.find("Label")->addComponent<LocalizedText>().key = "report_send";
    GameObject& cancel = pill(body, "Cancel", "pill_outline", "", {0.5f, 0}, {280, 96}, {-150, 80},
                              [&form] { form.buttonTaped(0); });
    cancel.find("Label")->addComponent<LocalizedText>().key = "cancel";
}

} // namespace amorelle
