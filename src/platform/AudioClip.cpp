#include "platform/AudioClip.h"

#include <algorithm>

namespace amorelle {

Result<std::shared_ptr<AudioClip>> AudioClip::fromEncoded(std::string encodedBytes, std::string name) {
    const std::string_view head(encodedBytes.data(), std::min<size_t>(encodedBytes.size(), 12));
    Format format;
    if (head.starts_with("OggS"))
        format = Format::Ogg;
    else if (head.size() == 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WAVE")
        format = Format::Wav;
    else
        return Error{"not an OGG or WAV sound: " + name};
    return std::make_shared<AudioClip>(std::move(encodedBytes), std::move(name), format);
}

} // namespace amorelle
