#include "platform/ContentSource.h"

#include "platform/FileIO.h"
#include "platform/Sha256.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/WebContentSource.h"
#else
#include "platform/HttpContentSource.h"
#endif

namespace amorelle {

std::unique_ptr<ContentSource>
ContentSource::forLocation(const std::string& location,
                           std::shared_ptr<const CertificateHandler> certificateHandler) {
    if (location.starts_with("http://") || location.starts_with("https://")) {
#ifdef __EMSCRIPTEN__
        // The browser checks the server itself and trusts the page's own origin.
        return std::make_unique<WebContentSource>(location);
#else
        return std::make_unique<HttpContentSource>(location, std::move(certificateHandler));
#endif
    }
    return std::make_unique<FolderContentSource>(location);
}

Result<std::string> FolderContentSource::fetchIndex() {
    return readWholeFile(folder_ / "catalog.json");
}

void FolderContentSource::fetchFiles(const std::vector<Wanted>& files, const FileArrived& arrived,
                                     const BytesReceived& received, const std::atomic<bool>& stop) {
    for (const Wanted& wanted : files) {
        if (stop || !isSha256Hex(wanted.file)) {
            arrived(wanted, Error{stop ? "stopped" : "not a content file name"});
            continue;
        }
        Result<std::string> bytes = readWholeFile(folder_ / wanted.file);
        if (bytes && received) received(bytes->size());
        arrived(wanted, std::move(bytes));
    }
}

} // namespace amorelle
