#include "eng/platform/Container.hpp"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace eng::container {

namespace {

// Deflate cannot expand data more than about 1032 times, so a size promised beyond that
// comes from a damaged or hostile header and is never allocated on its word.
constexpr std::size_t kMaxDeflateRatio = 1032;

std::size_t mostInflatedFrom(std::size_t compressedSize) {
    return compressedSize > kMaxInflatedBytes / kMaxDeflateRatio
               ? kMaxInflatedBytes
               : compressedSize * kMaxDeflateRatio;
}

std::uint32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Inflates a zlib (windowBits 15) or gzip (15 + 16) stream. `expected` sizes the buffer
// up front when known; the output never grows past kMaxInflatedBytes.
std::optional<std::vector<std::uint8_t>> inflateStream(const std::uint8_t* data, std::size_t size,
                                                       int windowBits, std::size_t expected) {
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(std::clamp<std::size_t>(expected, 1, kMaxInflatedBytes));
    // zlib takes a non-const pointer but does not write through next_in.
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    std::size_t produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (produced == out.size()) {
            if (out.size() >= kMaxInflatedBytes) {
                break;
            }
            out.resize(std::min(out.size() * 2, kMaxInflatedBytes));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = ::inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_BUF_ERROR && zs.avail_out != 0) {
            break; // truncated input
        }
        if (rc == Z_BUF_ERROR) {
            rc = Z_OK; // output full: grow and go on
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        return std::nullopt;
    }
    out.resize(produced);
    return out;
}

} // namespace

bool isContainer(const std::uint8_t* data, std::size_t size) {
    return data != nullptr && size >= kHeaderSize && std::memcmp(data, kMagic, 4) == 0;
}

bool isGzip(const std::uint8_t* data, std::size_t size) {
    return data != nullptr && size >= 18 && data[0] == 0x1f && data[1] == 0x8b;
}

std::optional<std::vector<std::uint8_t>> inflate(const std::uint8_t* data, std::size_t size) {
    if (isContainer(data, size)) {
        const std::uint32_t version = readLe32(data + 4);
        const std::uint32_t rawSize = readLe32(data + 8);
        if (version != kVersion || rawSize > kMaxInflatedBytes ||
            rawSize > mostInflatedFrom(size - kHeaderSize)) {
            return std::nullopt;
        }
        auto out = inflateStream(data + kHeaderSize, size - kHeaderSize, 15, rawSize);
        if (!out || out->size() != rawSize) {
            return std::nullopt;
        }
        return out;
    }
    if (isGzip(data, size)) {
        // The trailer's size (modulo 2^32) is only a hint for the first allocation.
        const std::size_t hint = std::min<std::size_t>(
            {readLe32(data + size - 4), std::size_t{64u} << 20, mostInflatedFrom(size)});
        return inflateStream(data, size, 15 + 16, hint);
    }
    return std::nullopt;
}

std::vector<std::uint8_t> pack(const std::uint8_t* data, std::size_t size) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    appendLe32(out, kVersion);
    appendLe32(out, static_cast<std::uint32_t>(size));
    out.resize(kHeaderSize + bound);
    compress2(out.data() + kHeaderSize, &bound, data, static_cast<uLong>(size), Z_BEST_COMPRESSION);
    out.resize(kHeaderSize + bound);
    return out;
}

} // namespace eng::container
