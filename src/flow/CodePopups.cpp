/*
 * Drives the overlays where the player types a code, passes on their own, sees the contest or
 * picks a bonus. Each component prepares itself in start and then answers button numbers in
 * buttonTaped. The account manager is fetched anew at each use, and without one the steps that
 * need it are skipped while the overlay can still be closed. Code entry is the one part with a
 * longer life: start builds a CodeRedemption, and later taps hand it the typed text.
 */
#include "flow/CodePopups.h"

#include "content/ResourceManager.h"
#include "flow/AlertManager.h"
#include "flow/Installation.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/DeviceServices.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/Lifetime.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "server/SocialManager.h"

namespace amorelle {
namespace {

// Does nothing once the game manager is gone, so the callback stored in CodeRedemption needs no
// check of its own.
void closeOverlay(const char* name) {
    if (MyGameManager::instance) MyGameManager::instance->closeAdditiveScene(name);
}

void openOverlay(const char* name) {
    if (MyGameManager::instance) MyGameManager::instance->sceneManager->loadSceneAdditive(name);
}

// The loader's busy overlay, for the account manager's helpers below the flow.
class GameBusyOverlay final : public BusyOverlay {
public:
    void showOrHideSimpleLoader(bool show) override {
        if (MyGameManager::instance) MyGameManager::instance->showOrHideSimpleLoader(show);
    }
};
// At namespace scope because CodeRedemption is given its address: it outlives every popup that
// passes it on.
GameBusyOverlay gameBusyOverlay;

} // namespace

const CodePopupSettings& CodePopupSettings::current() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const CodePopupSettings defaults;
    return installed ? *installed : defaults;
}

// Without an account codes_ stays empty, vassalMode answers false and the send button does
// nothing.
void PopapRedemption::start() {
    SocialManager* social = MyGameManager::account();
    if (!social) return;
    codes_ = std::make_unique<CodeRedemption>(*social, AlertManager::instance, &gameBusyOverlay,
                                              CodePopupSettings::current().developerMarker);
    codes_->closePopup = [] { closeOverlay(sceneNames::redemptions); };
    // The used codes are kept by the game manager, reached through this pair of reader and writer.
    // Both look the manager up when called; without one the reader gives an empty string and the
    // writer drops the code.
    codes_->usedCodes = {
        [] { return MyGameManager::instance ? MyGameManager::instance->getRedem() : std::string(); },
        [](const std::string& code) {
            if (MyGameManager::instance) MyGameManager::instance->addRedem(code);
        }};
}

void PopapRedemption::buttonTaped(int code) {
    const InstallationLinks& links = InstallationLinks::current();
    switch (code) {
    case 0:
        closeOverlay(sceneNames::redemptions);
        break;
    case 1:
        // Needs both start to have found an account and the scene to have set the input field.
        if (codes_ && input) codes_->submit(input->text());
        break;
    case 2:
        DeviceServices::current().openAddress(links.microblogPage);
        break;
    case 3:
        DeviceServices::current().openAddress(links.vkPage);
        break;
    case 4:
        DeviceServices::current().openAddress(links.photoPage);
        break;
    case 5:
        DeviceServices::current().openAddress(links.facebookPage);
        break;
    default:
        break;
    }
}

std::string PopapReferControl::invitationText(const std::string& referId) {
    // The invitation is read by the friend in the sender's language, with the code where "_code_" stands.
    std::string text = Localization::instance().getText("invite");
    const std::string::size_type code = text.find("_code_");
    // The 6 is the length of "_code_", and only its first occurrence is replaced. With the code
    // A1, "Take _code_ now" becomes "Take A1 now", followed by a space and the store link. A
    // translation without the placeholder is sent unchanged, so the find result must be checked
    // before replace.
    if (code != std::string::npos) text.replace(code, 6, referId);
    return text + " " + CodePopupSettings::current().storeLink;
}

void PopapReferControl::start() {
    SocialManager* social = MyGameManager::account();
    if (yourCode)
        yourCode->setText(Localization::instance().getText("u_cod") +
                          (social ? social->identity().referId() : ""));
}

void PopapReferControl::buttonTaped(int code) {
    SocialManager* social = MyGameManager::account();
    const std::string referId = social ? social->identity().referId() : std::string();
    switch (code) {
    case 2: {
        DeviceServices::current().shareText(invitationText(referId));
        break;
    }
    case 1:
        DeviceServices::current().setClipboardText(referId);
        closeOverlay(sceneNames::referral);
        break;
    case 0:
        closeOverlay(sceneNames::referral);
        break;
    default:
        break;
    }
}

void KonkursPopapView::start() {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager || !manager->resourceManager) return;
    // The picture may come after this overlay has closed, so the callback, which uses this, is
    // tied to the component's lifetime. A null sprite leaves the background the scene gave it.
    manager->resourceManager->getSpriteForName("konkurs",
                                               guarded(lifetime(), [this](std::shared_ptr<Sprite> sprite) {
                                                   if (background && sprite)
                                                       background->sprite = std::move(sprite);
                                               }));
}

void KonkursPopapView::buttonTaped(int code) {
    SocialManager* social = MyGameManager::account();
    // Reported for every button, before the branch on code, so closing the announcement counts as
    // having seen it just as opening the contest does.
    if (social) social->KonkursPopapViewed();
    closeOverlay(sceneNames::contest);
    if (code != 1 || !social) return;
    Log::info("analytics event konkurs_tap");
    social->openKonkursLinkFromPlashka(false);
}

void BonusScreen::start() {
    if (plashki.empty() || !plashki.front()) return;
    SocialManager* social = MyGameManager::account();
    // The panel needs an account, a contest code above zero and the language at index 0. If one of
    // them fails it is switched off, whatever state the scene left it in.
    const bool contest =
        social && social->codeForPlaskaKonkurs() > 0 && Localization::instance().selectedIndex() == 0;
    plashki.front()->setActive(contest);
}

void BonusScreen::buttonTaped(int code) {
    switch (code) {
    case 0:
        // The bonus screen has a scene for each language, so the name to close is worked out from
        // the selected index instead of being a constant.
        closeOverlay(sceneNames::bonusFor(Localization::instance().selectedIndex()));
        break;
    case 1:
        if (SocialManager* social = MyGameManager::account()) social->openKonkursLinkFromPlashka(true);
        break;
    case 4:
        if (MyGameManager::instance) MyGameManager::instance->showDailyBonusPopap();
        break;
    case 5:
        openOverlay(sceneNames::referral);
        break;
    case 6:
        openOverlay(sceneNames::redemptions);
        break;
    default:
        break;
    }
}

} // namespace amorelle
