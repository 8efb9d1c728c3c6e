#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Scene.hpp"

namespace lumbrix {

// The running menu screen (home, level groups, a group's levels) built again for the view's
// visible size now, as it would be built on entering it; null for a battle and the result
// screens, which keep the shape they were built for until the next screen (a battle cannot
// be built again without losing it, a result screen would raise its sounds again).
// For Director::setRelayout.
[[nodiscard]] eng::RefPtr<eng::Scene> relaidOutScreen(eng::Scene& running);

} // namespace lumbrix
