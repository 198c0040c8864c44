#pragma once

#include "server/wire/Result.h"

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
    // A built-in sound by its path below the assets folder ("sounds/tap.ogg").
    static Result<std::shared_ptr<AudioClip>> loadBuiltIn(std::string_view relativePath);

    const std::string& name() const { return name_; }
    const std::string& encodedBytes() const { return bytes_; }
    Format format() const { return format_; }
    // Seconds, read from the container's headers (WAV data size, the last OGG page's position); 0 when
    // the headers do not tell.
    double duration() const { return duration_; }

    AudioClip(std::string bytes, std::string name, Format format);

private:
    std::string bytes_;
    std::string name_;
    Format format_;
    double duration_ = 0;
};

} // namespace amorelle
