#include "Files.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace amorelle::gameserver {

Result<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"cannot read " + path.string()};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return Error{"cannot write " + temporary.string()};
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                   std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Error{"cannot write " + path.string()};
    }
    return {};
}

} // namespace amorelle::gameserver
