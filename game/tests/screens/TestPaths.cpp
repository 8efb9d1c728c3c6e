// Paths of the checkout are compiled into this file alone, so that a checkout at another
// path compiles one file again rather than every test.
#include "InProcess.hpp"

namespace screens_test {

const char* screensTestAssets() {
    return LUMBRIX_ASSETS;
}

} // namespace screens_test
