#pragma once

#include <string>

namespace eng {

// One line per call crossing the engine's outer edges (scene replaced, audio, Java host,
// HTTP). Nothing is written unless a trace file is open or a sink is set.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[nodiscard]] bool setTraceFile(const std::string& path);

using TraceSink = void (*)(const std::string& line, void* user);
void setTraceSink(TraceSink sink, void* user);

} // namespace eng
