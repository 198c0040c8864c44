/*
 * Checks that bytes are an OGG or WAV sound and works out their length from the container alone,
 * without decoding. Built-in files are read whole and take the same path as bytes from elsewhere:
 * fromEncoded picks the format, and the constructor then measures the duration once.
 */
#include "platform/AudioClip.h"

#include "platform/Assets.h"
#include "platform/FileIO.h"

#include <algorithm>
#include <cstdint>

namespace amorelle {
namespace {

std::uint64_t littleEndian(std::string_view bytes, size_t at, size_t count) {
    std::uint64_t value = 0;
    // Bytes past the end count as zero. The bytes 0x10 0x27 give 0x2710, or 10000.
    for (size_t i = 0; i < count && at + i < bytes.size(); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

double wavDuration(std::string_view bytes) {
    std::uint64_t byteRate = 0, dataSize = 0;
    // Chunks start after the 12 bytes of the RIFF header.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint64_t size = littleEndian(bytes, at + 4, 4);
        if (id == "fmt ")
            byteRate = littleEndian(bytes, at + 8 + 8, 4);
        else if (id == "data")
            dataSize = std::min<std::uint64_t>(size, bytes.size() - (at + 8));
        // Chunks are padded to an even length, so a size of 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    return byteRate ? static_cast<double>(dataSize) / static_cast<double>(byteRate) : 0;
}

double oggDuration(std::string_view bytes) {
    if (bytes.size() < 28) return 0;
    // The page header is 27 bytes plus a segment table whose length is byte 26, so one segment
    // puts the packet at 28.
    const size_t packet = 27 + static_cast<unsigned char>(bytes[26]);
    if (packet + 16 > bytes.size()) return 0;
    std::uint64_t rate = 0, skip = 0;
    if (bytes.substr(packet, 7) == "\x01vorbis")
        rate = littleEndian(bytes, packet + 12, 4);
    else if (bytes.substr(packet, 8) == "OpusHead") {
        // Opus positions count at 48000 a second whatever the input's rate, and include the
        // skipped start: position 96312 with a skip of 312 gives 2 seconds.
        rate = 48000;
        skip = littleEndian(bytes, packet + 10, 2);
    }
    const size_t last = bytes.rfind("OggS");
    if (!rate || last == std::string_view::npos || last + 14 > bytes.size()) return 0;
    const std::uint64_t granule = littleEndian(bytes, last + 6, 8);
    return granule > skip ? static_cast<double>(granule - skip) / static_cast<double>(rate) : 0;
}

} // namespace

// bytes_ is declared before duration_, so it is already filled when the duration is read from it.
AudioClip::AudioClip(std::string bytes, std::string name, Format format)
    : bytes_(std::move(bytes)), name_(std::move(name)), format_(format),
      duration_(format == Format::Wav ? wavDuration(bytes_) : oggDuration(bytes_)) {}

Result<std::shared_ptr<AudioClip>> AudioClip::loadBuiltIn(std::string_view relativePath) {
    auto bytes = readWholeFile(Assets::file(relativePath));
    if (!bytes) return Error{bytes.error()};
    return fromEncoded(std::move(bytes.value()), std::string(relativePath));
}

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
