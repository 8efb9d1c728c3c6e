#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace eng::container {

// The engine's own compressed container, which the image loader inflates before decoding:
//   offset 0  4 bytes  magic "LMBZ"
//   offset 4  4 bytes  version, little-endian, 1
//   offset 8  4 bytes  size of the inflated content in bytes, little-endian
//   offset 12 ...      one zlib stream (RFC 1950) holding the content
// Gzip-wrapped content (RFC 1952, starts 1f 8b) is inflated the same way.
inline constexpr std::uint8_t kMagic[4] = {'L', 'M', 'B', 'Z'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 12;
// Nothing inflates beyond this; larger content is refused as damaged.
inline constexpr std::size_t kMaxInflatedBytes = 256u * 1024u * 1024u;

[[nodiscard]] bool isContainer(const std::uint8_t* data, std::size_t size);
[[nodiscard]] bool isGzip(const std::uint8_t* data, std::size_t size);

// The inflated content of a container or gzip stream; nullopt when the data is neither,
// or is damaged, or would inflate past kMaxInflatedBytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> inflate(const std::uint8_t* data,
                                                               std::size_t size);

// Wraps content in a container (for asset tools).
[[nodiscard]] std::vector<std::uint8_t> pack(const std::uint8_t* data, std::size_t size);

} // namespace eng::container
