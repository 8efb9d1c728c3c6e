// A battle's recording for the replay reader: any bytes are taken as a recording or refused
// with one line saying why, never a crash; what is taken writes back as text that reads the
// same.
#include "FuzzSupport.hpp"
#include "battle/Replay.hpp"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    std::string error;
    if (!parseReplay(fuzzsupport::text(data, size), replay, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    const std::string text = formatReplay(replay);
    Replay again;
    if (!parseReplay(text, again, error) || formatReplay(again) != text) {
        std::abort();
    }
    return 0;
}
