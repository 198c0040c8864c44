/*
 * Builds the settings card: two sound rows with slider and switch, rows that open a choice or a
 * page, the login buttons, small page pills and the version line. Small helpers create each kind
 * of row and connect it to the one settingsWindow, passing a number that tells the rows apart. The
 * window also receives pointers to the widgets whose state it shows, such as switches, sliders,
 * names and login buttons. Nothing is set to its current value here; the builder only arranges and
 * connects.
 */
#include "flow/MyGameManager.h"
#include "flow/settingsWindow.h"
#include "flow/widgets/GetEmailIfAvailable.h"
#include "flow/widgets/TwoStateUI.h"
#include "flow/widgets/switchUI.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/Slider.h"
#include "scenes/FlowLayout.h"
#include "scenes/FlowScenes.h"
#include "server/SocialLogin.h"
#include "server/SocialManager.h"

namespace amorelle {

using namespace flowLayout;

namespace {

constexpr float cardWidth = 740;
constexpr float cardHeight = 1440;
// Fits between the name and the on/off word. In a sound row the name ends at 174, the slider spans
// 184 to 354 and the word 364 to 474, just before the switch at 488. A wider slider would run into
// the word.
constexpr float sliderWidth = 170;
constexpr float rowWidth = 640;

// The label starts empty and gets its words from the key. Alignment is set afterwards because
// label() takes no such argument.
Text& localized(GameObject& parent, const char* name, const char* key, float size, Color color, Vec2 anchor,
                Vec2 box, Vec2 offset, FontStyle style = FontStyle::Regular,
                TextAlign align = TextAlign::Center) {
    Text& text = label(parent, name, "", size, color, anchor, box, offset, style);
    text.alignment = align;
    text.gameObject().addComponent<LocalizedText>().key = key;
    return text;
}

// Builds a whole sound row: name, slider, on/off word and switch. The code does double duty: it is
// passed to the window with each event, and it decides which of the window's slider pointers is
// filled, 1 for music and anything else for effects.
switchUI& addSwitch(GameObject& card, const char* name, const char* key, float y, settingsWindow& window,
                    int code) {
    GameObject& row = card.createChild(name);
    row.addRectTransform().placeAt({0.5f, 1}, {rowWidth, 84}, {0, y});
    localized(row, "Label", key, 34, ink, {0, 0.5f}, {150, 84}, {24, 0}, FontStyle::Regular, TextAlign::Left);

    // The group's volume between its name and its switch.
    GameObject& slider = row.createChild("Volume");
    slider.addRectTransform().placeAt({0, 0.5f}, {sliderWidth, 56}, {184, 0});
    // The whole height takes the finger; the track is drawn thin across its middle.
    addImage(slider, nullptr, Color{1, 1, 1, 0});
    GameObject& track = slider.createChild("Track");
    // Insets of 20 above and below leave a track 16 thick in the 56 high touch area.
    track.addRectTransform().stretch(0, 20, 0, 20);
    // Track, fill and knob ignore touches, so that these reach the slider's own image beneath
    // them.
    addImage(track, nullptr, ink.withAlpha(0.15f)).raycastTarget = false;
    GameObject& fill = track.createChild("Fill");
    RectTransform& fillRect = fill.addRectTransform();
    // Anchors at both corners with no extra size make the fill cover the whole track at first; the
    // slider gets this rectangle to work on.
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {1, 1};
    fillRect.sizeDelta = {0, 0};
    addImage(fill, nullptr, rose).raycastTarget = false;
    GameObject& grip = slider.createChild("Knob");
    grip.addRectTransform().placeAt({0, 0.5f}, {48, 48});
    // With the pivot in the middle, the knob's position is that of its centre and not of its left
    // edge.
    grip.rectTransform()->pivot = {0.5f, 0.5f};
    addImage(grip, picture("knob")).raycastTarget = false;
    auto& volume = slider.addComponent<Slider>();
    volume.fill = &fillRect;
    volume.knob = grip.rectTransform();
    volume.onReleased.connect([&window, code](float level) { window.volumeSet(code, level); });
    (code == 1 ? window.musicSlider : window.effectsSlider) = &volume;

    GameObject& toggle = row.createChild("Switch");
    toggle.addRectTransform().placeAt({1, 0.5f}, {128, 64}, {-24, 0});
    addImage(toggle, picture("switch_off"));
    // Holds the switch's two looks, picture and word together, so the row changes both through one
    // component.
    auto& look = toggle.addComponent<TwoStateImgText>();
    look.enabledSprite = picture("switch_on");
    look.disabledSprite = picture("switch_off");
    GameObject& state = toggle.createChild("State");
    state.addRectTransform().placeAt({0, 0.5f}, {110, 64}, {-124, 0});
    addText(state, 26, ink, FontStyle::Regular, TextAlign::Right);
    look.text = &state.addComponent<TwoStateText>();
    look.text->enabledStr = "on";
    look.text->disabledStr = "off";

    // The knob is 56 wide on a 128 wide switch, so a centre 32 from the middle leaves 4 free at
    // the outer end, on either side.
    GameObject& knob = toggle.createChild("Knob");
    // Off on the left; the switch mirrors the knob to the right when on.
    knob.addRectTransform().placeAt({0.5f, 0.5f}, {56, 56}, {-32, 0});
    addImage(knob, picture("knob")).raycastTarget = false;

    auto& button = toggle.addComponent<Button>();
    labelled(toggle, key);
    auto& control = toggle.addComponent<switchUI>();
    control.switchToogle = knob.rectTransform();
    control.togleImageText = &look;
    // The tap is only reported. The switch does not flip itself here; the window holds the
    // returned control and decides what it shows.
    button.onClick.connect([&window, code] { window.switchTaped(code); });
    return control;
}

// The code goes to buttonTaped, whose numbers are separate from those of switchTaped: 1 is the
// community row here but the music switch there. The row is returned so that a value can be added
// at its right end.
GameObject& linkRow(GameObject& card, const char* name, const char* key, float y, settingsWindow& window,
                    int code) {
    GameObject& row = card.createChild(name);
    row.addRectTransform().placeAt({0.5f, 1}, {rowWidth, 84}, {0, y});
    addImage(row, picture("row"));
    // One line, its type smaller where the longer language needs it, clear of the row's edges.
    localized(row, "Label", key, 32, ink, {0, 0.5f}, {520, 64}, {28, 0}, FontStyle::Regular, TextAlign::Left)
        .wrap = false;
    auto& button = row.addComponent<Button>();
    button.onClick.connect([&window, code] { window.buttonTaped(code); });
    return row;
}

// The pill is made without a caption, then its label gets a key and a new place. On the 600 wide
// button the mark spans -244 to -180 from the middle and the label -180 to 260, so they meet
// without overlapping.
GameObject& loginButton(GameObject& card, const char* name, const char* icon, const char* key, float y,
                        settingsWindow& window, int code) {
    GameObject& button = pill(card, name, "pill_wide", "", {0.5f, 1}, {600, 96}, {0, y},
                              [&window, code] { window.buttonTaped(code); });
    GameObject& text = *button.find("Label");
    text.addComponent<LocalizedText>().key = key;
    // The label keeps clear of the network's mark on the left.
    text.rectTransform()->placeAt({0.5f, 0.5f}, {440, 96}, {40, 0});
    GameObject& mark = button.createChild("Icon");
    mark.addRectTransform().placeAt({0, 0.5f}, {64, 64}, {56, 0});
    addImage(mark, picture(icon)).raycastTarget = false;
    return button;
}

} // namespace

void buildSettingsScene(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    auto& window = scene.createObject("Settings").addComponent<settingsWindow>();
    GameObject& body = card(canvas, "card_settings", {cardWidth, cardHeight});

    localized(body, "Title", "settings", 44, ink, {0.5f, 1}, {560, 80}, {0, -70}, FontStyle::Bold);
    GameObject& close = body.createChild("Close");
    close.addRectTransform().placeAt({1, 1}, {88, 88}, {-60, -60});
    label(close, "Cross", "×", 60, ink, {0.5f, 0.5f}, {88, 88});
    addImage(close, nullptr, Color{1, 1, 1, 0});
    close.addComponent<Button>().onClick.connect([&window] { window.buttonTaped(5); });
    labelled(close, "close");
    close.addComponent<BackKey>();

    window.musicSwitch = &addSwitch(body, "Music", "settings_music", -170, window, 1);
    window.audioSwitch = &addSwitch(body, "Effects", "settings_fx", -260, window, 0);

    // The row's own label names the setting; a second text at the right end shows the current
    // choice, which the window writes through the pointer.
    GameObject& speed = linkRow(body, "TextSpeed", "settings_speed", -350, window, 13);
    window.speedText = &label(speed, "Name", "", 32, rose, {1, 0.5f}, {220, 84}, {-64, 0}, FontStyle::Bold);
    window.speedText->alignment = TextAlign::Right;

    GameObject& language = linkRow(body, "Language", "settings_lang", -440, window, 11);
    window.langText = &label(language, "Name", "", 32, rose, {1, 0.5f}, {300, 84}, {-64, 0}, FontStyle::Bold);
    window.langText->alignment = TextAlign::Right;

    localized(body, "LoginTitle", "settings_login", 26, ink, {0.5f, 1}, {rowWidth, 50}, {0, -530});
    // The first slot holds no button, so VK is at index 1 and Facebook at index 2. Whatever walks
    // this list has to pass over the null.
    window.socialsLogins = {nullptr, &loginButton(body, "VK", "vk", "settings_vk", -596, window, 9),
                            &loginButton(body, "Facebook", "fb", "settings_fb", -700, window, 10)};

    // Logged in with VK, the button's place tells the account by its e-mail address.
    GameObject& account = body.createChild("VkAccount");
    // Same size and place as the VK button, so that one can stand in for the other without the
    // card shifting.
    account.addRectTransform().placeAt({0.5f, 1}, {600, 96}, {0, -596});
    GameObject& accountMark = account.createChild("Icon");
    accountMark.addRectTransform().placeAt({0, 0.5f}, {64, 64}, {56, 0});
    addImage(accountMark, picture("vk")).raycastTarget = false;
    GameObject& email = account.createChild("Email");
    email.addRectTransform().placeAt({0.5f, 0.5f}, {440, 96}, {40, 0});
    fitting(addText(email, 30, ink));
    // A function and not a value: the login can change while the card is open, so the address is
    // read at the time of asking.
    email.addComponent<GetEmailIfAvailable>().reportedEmail = []() -> std::optional<std::string> {
        const SocialManager* social = MyGameManager::account();
        // The checks run from left to right and stop at the first that fails, so vkLogin is not
        // touched without an account. No account, no login object and not being logged in all give
        // the same empty answer.
        if (!social || !social->vkLogin || !social->vkLogin->isLoggedIn()) return std::nullopt;
        return social->vkLogin->currentToken().email;
    };
    // Hidden from the start; the window has the pointer to bring it up.
    account.setActive(false);
    window.vkAccount = &account;

    // These rows are 84 high and 88 apart, which leaves 4 between them. Their numbers do not
    // follow the order on screen, so a row can be moved by changing its y alone.
    linkRow(body, "Community", "settings_group", -816, window, 1);
    linkRow(body, "Invite", "referal", -904, window, 6);
    linkRow(body, "Mail", "settings_mail", -992, window, 12);
    linkRow(body, "Terms", "settings_terms", -1080, window, 4);
    linkRow(body, "Privacy", "settings_privacy", -1168, window, 7);

    // The other pages as a row of small pills.
    const struct {
        const char* name;
        const char* key;
        // Shares one numbering with the link rows, the login buttons and the cross, since all of
        // them end in buttonTaped. A new entry needs a number none of these uses.
        int code;
        float x;
    } pages[] = {{"Microblog", "settings_microblog", 0, -215},
                 {"Photos", "settings_photos", 2, 0},
                 {"FacebookPage", "settings_facebook", 3, 215}};
    for (const auto& page : pages) {
        // The code is copied out of the entry, because the table and the loop variable are gone
        // when the tap comes.
        GameObject& chip = pill(body, page.name, "pill_outline", "", {0.5f, 0}, {200, 72}, {page.x, 92},
                                [&window, code = page.code] { window.buttonTaped(code); });
        Text& text = *chip.find("Label")->getComponent<Text>();
        text.setFontSize(26);
        chip.find("Label")->addComponent<LocalizedText>().key = page.key;
    }

    // Ends 80 above the card's bottom edge, 12 below the row of pills, which starts at 92.
    window.vers = &label(body, "Version", "", 26, ink, {0.5f, 0}, {rowWidth, 40}, {0, 40});
}

} // namespace amorelle
