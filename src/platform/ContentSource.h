#pragma once

#include "server/wire/Result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

class CertificateHandler;

// Where the content catalogue comes from: an HTTP(S) base address or a local folder, each holding
// catalog.json and the content files named by hash. Used from the catalogue's worker thread only.
class ContentSource {
public:
    struct Wanted {
        std::string file;
        uint64_t size = 0;
    };
    // Where one file's bytes go as they arrive (the cache holds them in a reused buffer, written once).
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual Result<void> write(std::string_view bytes) = 0;
    };
    using OpenSink = std::function<Result<std::unique_ptr<Sink>>(const Wanted&)>;
    // Called for each file once its transfer has ended (in any order), with the sink that took its
    // bytes (none when it could not be opened); and with the bytes received so far.
    using FileArrived = std::function<void(const Wanted&, std::unique_ptr<Sink>, Result<void>)>;
    using BytesReceived = std::function<void(uint64_t delta)>;

    virtual ~ContentSource() = default;

    virtual Result<std::string> fetchIndex() = 0;
    // Blocks until every file has arrived or failed, or until stop is set. No more than a file's size
    // in the index is taken for it.
    virtual void fetchFiles(const std::vector<Wanted>& files, const OpenSink& open,
                            const FileArrived& arrived, const BytesReceived& received,
                            const std::atomic<bool>& stop) = 0;

    // "http://..." or "https://..." gives the downloader, anything else is a folder. The handler, when
    // given, alone decides whether an https server is trusted.
    static std::unique_ptr<ContentSource>
    forLocation(const std::string& location,
                std::shared_ptr<const CertificateHandler> certificateHandler = nullptr);
};

// Files from a folder, as the content tool wrote them.
class FolderContentSource : public ContentSource {
public:
    explicit FolderContentSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
    Result<std::string> fetchIndex() override;
    void fetchFiles(const std::vector<Wanted>& files, const OpenSink& open, const FileArrived& arrived,
                    const BytesReceived& received, const std::atomic<bool>& stop) override;

private:
    std::filesystem::path folder_;
};

} // namespace amorelle
