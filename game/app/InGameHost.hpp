#pragma once

// The host the game is to itself where no Java activity stands beside it (the desktop
// window): the same static methods as the Java host, answered in the game's own way. The
// leave request shows the game's own confirmation; the privacy notice and a promoted app's
// page open in the browser; advertisement codes are only logged.

#include "app/HostShell.hpp"
#include "eng/platform/JavaBridge.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace lumbrix {

// The open date the host answers while no promotion server is set: a day that never
// comes, so the more-games button stays hidden. With a server: 0, every day.
inline constexpr int kNoOpenDay = 99991231;
// The longest package name a promoted app may have (Android's limit).
inline constexpr std::size_t kLongestPackageName = 255;

class InGameHost final : public eng::JavaHost {
public:
    // `appPage` is the promoted apps' page pattern, "{package}" standing for the name.
    InGameHost(std::unique_ptr<HostShell> shell, std::string appPage);

    std::optional<eng::JavaMethodInfo> findStaticMethod(const std::string& className,
                                                        const std::string& methodName,
                                                        const std::string& signature) override;
    int call(const eng::JavaMethodInfo& method, const eng::JavaArgument& argument) override;

private:
    void backButtonClicked();
    void showApp(const std::string& packageName);
    void showPrivacyNotice();

    std::shared_ptr<HostShell> shell_;
    std::string appPage_;
};

// An Android package name: dot-separated words of letters, digits and "_", each starting
// with a letter, at least two of them, at most 255 bytes in all.
[[nodiscard]] bool isAndroidPackageName(std::string_view name);
// The page of `packageName` from the pattern (its one "{package}" replaced).
[[nodiscard]] std::string appPageFor(std::string_view pattern, std::string_view packageName);
// A file:// URL for an absolute path, every byte outside A-Z a-z 0-9 - . _ ~ / percent-encoded.
[[nodiscard]] std::string fileUrlFor(std::string_view absolutePath);

} // namespace lumbrix
