/*
 * Opens URLs and ends the game for a host running on the desktop. A URL goes either to the file
 * named by the environment or to the system's browser, never to both, and the result tells the
 * caller whether that one way worked.
 */
#include "app/HostShell.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/platform/Platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lumbrix {
namespace {

class DesktopShell final : public HostShell {
public:
    bool openUrl(const std::string& url) override {
        eng::log("desktop host: opening %s", url.c_str());
        // Read at each call; a variable set to nothing counts as unset.
        if (const char* record = std::getenv("LUMBRIX_URL_LOG");
            record != nullptr && *record != '\0') {
            // Opened for appending and closed again for each URL, so earlier lines stay and a
            // reader finds the new one at once. A failure here does not fall back to the browser.
            std::FILE* file = std::fopen(record, "a");
            if (file == nullptr) {
                eng::logError("desktop host: cannot write the URL log %s", record);
                return false;
            }
            std::fprintf(file, "%s\n", url.c_str());
            std::fclose(file);
            return true;
        }
        if (std::string reason; !eng::openInBrowser(url, reason)) {
            eng::logError("desktop host: the browser could not be started for %s: %s", url.c_str(),
                          reason.c_str());
            return false;
        }
        return true;
    }

    void leave() override { eng::Director::instance().end(); }
};

} // namespace

std::unique_ptr<HostShell> makeDesktopShell() {
    return std::make_unique<DesktopShell>();
}

} // namespace lumbrix
