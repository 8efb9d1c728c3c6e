// The in-game host's platform in a browser page: URLs open in new tabs (the engine asks the
// page), and leaving ends the game's frame loop, after which the page shows its play-again
// screen.
#include "app/HostShell.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/platform/Platform.hpp"

#include <string>

namespace lumbrix {
namespace {

class PageShell final : public HostShell {
public:
    bool openUrl(const std::string& url) override {
        eng::log("page host: opening %s", url.c_str());
        if (std::string reason; !eng::openInBrowser(url, reason)) {
            eng::logError("page host: the page cannot open %s", url.c_str());
            return false;
        }
        return true;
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
