#pragma once

#include <cstdint>
#include <string>

namespace lumbrix {

// One promoted app as the promotion server lists it. The position id picks the dialog tab
// (above 19: tab 1) and the slot (posid % 20, sign kept; only 0 to 9 exist).
struct MAppmodel {
    std::int32_t posid = 0;
    std::string packagename;
    std::string iconurl;
};

} // namespace lumbrix
