#pragma once

// Deployment data of the more-games dialog: the apps every slot offers before (or without)
// the promotion server's list.

#include <array>

namespace lumbrix::promo {

// Slots 6 and 7 are hidden; in tab 0 they repeat slots 8 and 9, in tab 1 they share one app.
inline constexpr std::array<const char*, 10> kBuiltInPackagesTab0 = {
    "com.brightfold.pebblepuzzle", "com.brightfold.kitetrails", "net.oakshire.moletunnel",
    "net.oakshire.beehive",        "org.windmere.lanterns",     "org.windmere.ferryrun",
    "com.saltmarsh.crabrace",      "com.saltmarsh.tidepool",    "com.saltmarsh.crabrace",
    "com.saltmarsh.tidepool",
};

inline constexpr std::array<const char*, 10> kBuiltInPackagesTab1 = {
    "com.brightfold.orchard",  "com.brightfold.snowfort", "net.oakshire.goatpeak",
    "net.oakshire.cartwheel",  "org.windmere.foxden",     "org.windmere.hayloft",
    "io.cobbleworks.millrace", "io.cobbleworks.millrace", "com.saltmarsh.gullcove",
    "com.saltmarsh.reefdive",
};

} // namespace lumbrix::promo
