#include "eng/base/Trace.hpp"

#include "base/LineChannel.hpp"

namespace eng {
namespace {

// Nothing is written unless a file is open or a sink is set.
detail::LineChannel& channel() {
    static detail::LineChannel c(LogEcho::Nothing);
    return c;
}

} // namespace

void trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    channel().write(false, format, args);
    va_end(args);
}

bool setTraceFile(const std::string& path) {
    return channel().setFile(path);
}

void setTraceSink(TraceSink sink, void* user) {
    channel().setSink(sink, user);
}

} // namespace eng
