#pragma once

// Shared by the fuzz targets.
#include "eng/base/Log.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Log lines for every input would drown the fuzzer's own output and slow it down; the
// targets check behaviour (no crash, no hang, bounded memory), not the log.
inline void quietLog() {
    eng::setLogToStderr(false);
    eng::setLogSink(nullptr, nullptr);
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzzsupport
