#pragma once

#include "platform/Result.h"

#include <memory>
#include <string>
#include <string_view>

namespace amorelle {

// A sound as it was shipped (OGG or WAV bytes). The mixer decodes it when it is first played, so
// clips can be loaded and checked in runs with no sound device at all.
class AudioClip {
public:
    enum class Format { Ogg, Wav };

    // Checks the container's signature; anything that is not OGG or WAV is refused.
    static Result<std::shared_ptr<AudioClip>> fromEncoded(std::string encodedBytes, std::string name);

    const std::string& name() const { return name_; }
    const std::string& encodedBytes() const { return bytes_; }
    Format format() const { return format_; }

    AudioClip(std::string bytes, std::string name, Format format)
        : bytes_(std::move(bytes)), name_(std::move(name)), format_(format) {}

private:
    std::string bytes_;
    std::string name_;
    Format format_;
};

} // namespace amorelle
