// A page's browser: a URL opens in a new tab through the page's Module.lumbrixOpen
// (game/web/pre.js).
#include "eng/platform/Platform.hpp"

#include <emscripten.h>

namespace eng {

bool openInBrowser(const std::string& url, std::string& reason) {
    const int opened = EM_ASM_INT(
        { return Module.lumbrixOpen ? Module.lumbrixOpen(UTF8ToString($0)) : 0; }, url.c_str());
    if (opened == 0) {
        reason = "the page did not open it";
    }
    return opened != 0;
}

} // namespace eng
