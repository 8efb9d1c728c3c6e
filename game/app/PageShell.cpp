// The in-game host's platform in a browser page: URLs open in new tabs through the page's
// Module.lumbrixOpen (game/web/pre.js), and leaving ends the game's frame loop, after which
// the page shows its play-again screen.
#include "app/HostShell.hpp"
#include "eng/Director.hpp"
#include "eng/Log.hpp"

#include <emscripten.h>

namespace lumbrix {
namespace {

class PageShell final : public HostShell {
public:
    bool openUrl(const std::string& url) override {
        eng::log("page host: opening %s", url.c_str());
        const int opened = EM_ASM_INT(
            { return Module.lumbrixOpen ? Module.lumbrixOpen(UTF8ToString($0)) : 0; }, url.c_str());
        if (opened == 0) {
            eng::logError("page host: the page cannot open %s", url.c_str());
        }
        return opened != 0;
    }

    void leave() override { eng::Director::instance().end(); }

    // Served beside the page.
    [[nodiscard]] std::string privacyNoticeUrl() const override { return "privacy.html"; }
    [[nodiscard]] const char* name() const override { return "page"; }
};

} // namespace

std::unique_ptr<HostShell> makePageShell() {
    return std::make_unique<PageShell>();
}

} // namespace lumbrix
