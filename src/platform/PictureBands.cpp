#include "platform/PictureBands.h"
#include "platform/PngBytes.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

namespace amorelle {
namespace {

constexpr uint32_t largestSide = 1u << 16;

// Inflates exactly `size` bytes into `out`; false when the stream ends or breaks first.
bool inflateInto(z_stream& stream, unsigned char* out, size_t size) {
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(size);
    while (stream.avail_out > 0) {
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) return false;
    }
    return stream.avail_out == 0;
}

// One band's rows, each led by a filter byte that must say "none", straight into the surface's rows.
bool inflateBand(const PictureBands& picture, size_t index, SDL_Surface& surface) {
    const PictureBands::Band& band = picture.bands[index];
    const size_t end =
        index + 1 < picture.bands.size() ? picture.bands[index + 1].offset : picture.stream.size();
    const int lastRow = index + 1 < picture.bands.size() ? picture.bands[index + 1].firstRow : picture.height;
    z_stream stream{};
    // Raw deflate: a band starts on a block of its own, after the stream's header or a full flush.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    // zlib only reads its input, though its type does not say so.
    stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(picture.stream.data() + band.offset));
    stream.avail_in = static_cast<uInt>(end - band.offset);
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    bool whole = true;
    for (int y = band.firstRow; whole && y < lastRow; ++y) {
        unsigned char filter = 0xff;
        whole =
            inflateInto(stream, &filter, 1) && filter == 0 &&
            inflateInto(stream, static_cast<unsigned char*>(surface.pixels) + y * surface.pitch, rowBytes);
    }
    inflateEnd(&stream);
    return whole;
}

} // namespace

std::optional<PictureBands> PictureBands::readFrom(std::string_view bytes) {
    if (bytes.substr(0, pngSignature.size()) != pngSignature) return std::nullopt;
    PictureBands picture;
    std::string_view table;
    bool header = false;
    // Each chunk: length, type, data, CRC.
    for (size_t at = pngSignature.size(); at + 12 <= bytes.size();) {
        const uint32_t length = bigEndian(bytes, at);
        if (length > bytes.size() - at - 12) return std::nullopt;
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view data = bytes.substr(at + 8, length);
        if (type == "IHDR") {
            // 8-bit RGB (colour type 2), the usual compression and filter methods, not interlaced.
            if (length != 13 || data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 ||
                data[12] != 0)
                return std::nullopt;
            const uint32_t width = bigEndian(data, 0), height = bigEndian(data, 4);
            if (width == 0 || height == 0 || width > largestSide || height > largestSide) return std::nullopt;
            picture.width = static_cast<int>(width);
            picture.height = static_cast<int>(height);
            header = true;
        } else if (type == chunkType) {
            table = data;
        } else if (type == "IDAT") {
            // The offsets point into one stream held whole in one chunk.
            if (!picture.stream.empty() || table.empty()) return std::nullopt;
            picture.stream = data;
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (!header || table.size() < 4 || picture.stream.size() < 2) return std::nullopt;
    const uint32_t count = bigEndian(table, 0);
    if (count == 0 || count > mostBands || table.size() != 4 + 8 * size_t{count}) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t row = bigEndian(table, 4 + 8 * i), offset = bigEndian(table, 8 + 8 * i);
        const bool first = i == 0;
        if ((first && (row != 0 || offset != 2)) ||
            (!first && (row <= static_cast<uint32_t>(picture.bands.back().firstRow) ||
                        offset <= picture.bands.back().offset)) ||
            row >= static_cast<uint32_t>(picture.height) || offset >= picture.stream.size())
            return std::nullopt;
        picture.bands.push_back({static_cast<int>(row), offset});
    }
    return picture;
}

SDL_Surface* decodeBands(const PictureBands& picture, unsigned threads) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) return nullptr;
    std::atomic<bool> failed{false};
    const size_t workers = std::clamp<size_t>(threads, 1, picture.bands.size());
    auto inflateEvery = [&](size_t first) {
        for (size_t i = first; i < picture.bands.size() && !failed; i += workers)
            if (!inflateBand(picture, i, *surface)) failed = true;
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < workers; ++t) helpers.emplace_back(inflateEvery, t);
    inflateEvery(0);
    for (std::thread& helper : helpers) helper.join();
    if (failed) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

} // namespace amorelle
