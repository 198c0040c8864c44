#pragma once

#include "server/wire/Result.h"

#include <filesystem>
#include <string>
#include <vector>

struct SDL_Surface;

namespace amorelle {
class SoftwareRenderer;
}

namespace amorelle::testing {

// Frames taken along a flow, laid out in rows on one picture, each at half size.
class ContactSheet {
public:
    static constexpr int columns = 4;

    ContactSheet() = default;
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // A copy of the frame the renderer drew last.
    void add(const SoftwareRenderer& renderer, std::string caption);
    size_t size() const { return frames_.size(); }
    const std::vector<std::string>& captions() const { return captions_; }
    Result<void> save(const std::filesystem::path& path) const;
    // Every frame on its own, named by its caption ("episode end" as episode-end.png).
    Result<void> saveFrames(const std::filesystem::path& folder) const;

private:
    std::vector<SDL_Surface*> frames_;
    std::vector<std::string> captions_;
};

} // namespace amorelle::testing
