/*
 * Desktop services passed on to SDL: opening addresses, the clipboard and the screen saver.
 * Failures to open an address or set the clipboard are logged, not thrown.
 */
#include "platform/SdlDeviceServices.h"

#include "platform/Log.h"

#include <SDL.h>

namespace amorelle {

bool SdlDeviceServices::openAddress(const std::string& address) {
    // Only addresses the game itself makes reach here; anything else could start a program.
    if (!address.starts_with("https://") && !address.starts_with("http://") &&
        !address.starts_with("mailto:")) {
        Log::warning("not opening " + address + ": only web and mail addresses are opened");
        return false;
    }
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::warning("cannot open " + address + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void SdlDeviceServices::setClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        Log::warning(std::string("cannot set the clipboard: ") + SDL_GetError());
}

std::string SdlDeviceServices::clipboardText() const {
    // SDL hands over a buffer that the caller must release with SDL_free, so the text is copied
    // out first.
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

void SdlDeviceServices::setKeepScreenAwake(bool awake) {
    keepAwake_ = awake;
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace amorelle
