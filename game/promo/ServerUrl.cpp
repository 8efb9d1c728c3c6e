// Alone in its file so that a test program can link its own address in place of this one.
#include "promo/ServerUrl.hpp"

namespace lumbrix {

const char* const serverUrl = LUMBRIX_SERVER_URL;

} // namespace lumbrix
