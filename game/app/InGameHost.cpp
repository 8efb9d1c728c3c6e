/*
 * Answers static Java method calls in native code. A caller first asks findStaticMethod for a
 * class, name and signature, then passes the result to call, which looks the same three strings up
 * again in one constant table and switches on the row's Method. Work that reaches outside the
 * game, opening a URL or leaving, goes through the HostShell handed over at construction. The free
 * functions check package names and build the URLs the shell is asked to open.
 */
#include "app/InGameHost.hpp"

#include "app/UILeave.hpp"
#include "assets/AssetNames.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/platform/FileUtils.hpp"
#include "promo/ServerUrl.hpp"

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

namespace lumbrix {
namespace {

enum class Method {
    Info,
    BackButtonClicked,
    ShowOrHideAd,
    ShowApp,
    DisableExitDialog,
    GetOpenday,
    GetPkgType,
    ShowPrivcyDlg,
};

// One row of the method table: the three strings that identify a Java static method, and the case
// that answers it in InGameHost::call.
struct Entry {
    const char* className;
    const char* name;
    const char* signature;
    Method method;
};

constexpr const char* kActivity = "com/tarvolen/lumbrix/LumbrixActivity";
constexpr const char* kSdk = "com/tolvex/sdk/TolvexUtil";

// The signatures are JNI descriptors: "(I)V" takes an int and returns nothing, "()I" takes nothing
// and returns an int. A new row also needs its Method value and a case in call, or the method is
// found but answered with 0.
constexpr std::array kMethods = {
    Entry{kActivity, "info", "(I)V", Method::Info},
    Entry{kActivity, "backButtonClicked", "()V", Method::BackButtonClicked},
    Entry{kSdk, "showOrHideAd", "(I)V", Method::ShowOrHideAd},
    Entry{kSdk, "showApp", "(Ljava/lang/String;)V", Method::ShowApp},
    Entry{kSdk, "disableExitDialog", "(I)V", Method::DisableExitDialog},
    Entry{kSdk, "getOpenday", "()I", Method::GetOpenday},
    Entry{kSdk, "getPkgType", "()I", Method::GetPkgType},
    Entry{kSdk, "showPrivcyDlg", "(I)V", Method::ShowPrivcyDlg},
};

// All three strings must match exactly, so a known name with another signature is not found. The
// result points into the constant table and stays valid for the whole run; null means no such row.
const Entry* find(const std::string& className, const std::string& name,
                  const std::string& signature) {
    for (const Entry& entry : kMethods) {
        if (className == entry.className && name == entry.name && signature == entry.signature) {
            return &entry;
        }
    }
    return nullptr;
}

// Plain ASCII ranges, independent of the locale; a byte of a multi-byte UTF-8 character is not a
// letter here.
bool isWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isWordChar(char c) {
    return isWordStart(c) || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// One pass with a flag for "the next character must begin a word". "a.b1" counts two words and
// passes; "a..b" fails at the second dot, which stands where a letter must; "ab" fails for having
// a single word.
bool isAndroidPackageName(std::string_view name) {
    if (name.empty() || name.size() > kLongestPackageName) {
        return false;
    }
    std::size_t words = 0;
    bool wordStart = true;
    for (const char c : name) {
        if (wordStart) {
            if (!isWordStart(c)) {
                return false;
            }
            wordStart = false;
            ++words;
        } else if (c == '.') {
            wordStart = true;
        } else if (!isWordChar(c)) {
            return false;
        }
    }
    // A flag still set here means the name ended in a dot, as in "a.b.".
    return !wordStart && words >= 2;
}

// Only the first "{package}" is replaced; a pattern without one comes back unchanged.
std::string appPageFor(std::string_view pattern, std::string_view packageName) {
    constexpr std::string_view kWord = "{package}";
    std::string url(pattern);
    if (const auto at = url.find(kWord); at != std::string::npos) {
        url.replace(at, kWord.size(), packageName);
    }
    return url;
}

std::string fileUrlFor(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absolutePath) {
        // The unsigned copy keeps the shift below within 0 to 15: byte 0xC3 gives indexes 12 and
        // 3, hence "%C3". A negative char would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (isWordChar(c) || c == '-' || c == '.' || c == '~' || c == '/') {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xf];
        }
    }
    return url;
}

InGameHost::InGameHost(std::unique_ptr<HostShell> shell, std::string appPage)
    : shell_(std::move(shell)), appPage_(std::move(appPage)) {}

// The null last field means there is no Java handle behind the result; call works from the three
// strings alone.
std::optional<eng::JavaMethodInfo> InGameHost::findStaticMethod(const std::string& className,
                                                                const std::string& methodName,
                                                                const std::string& signature) {
    if (find(className, methodName, signature) == nullptr) {
        return std::nullopt;
    }
    return eng::JavaMethodInfo{className, methodName, signature, nullptr};
}

// Returns 0 for an unknown method and for the methods that return nothing in Java, so a 0 does not
// tell a caller whether anything happened.
int InGameHost::call(const eng::JavaMethodInfo& info, const eng::JavaArgument& argument) {
    const Entry* entry = find(info.className, info.methodName, info.signature);
    if (entry == nullptr) {
        return 0;
    }
    // The argument is a variant: get_if gives null when it holds another type, and the code then
    // counts as 0.
    const int* number = std::get_if<int>(&argument);
    const int code = number != nullptr ? *number : 0;
    switch (entry->method) {
    case Method::Info:
        eng::log("%s host: info %d; the %s shows no advertisements", shell_->name(), code,
                 shell_->name());
        return 0;
    case Method::ShowOrHideAd:
        eng::log("%s host: showOrHideAd %d; the %s shows no advertisements", shell_->name(), code,
                 shell_->name());
        return 0;
    case Method::DisableExitDialog:
        // Its phone meaning is to skip the exit dialog for the back key that closes the
        // more-games dialog; here that key would then leave at once. Leaving always asks.
        eng::log("%s host: disableExitDialog %d; leaving still asks first", shell_->name(), code);
        return 0;
    case Method::BackButtonClicked:
        backButtonClicked();
        return 0;
    case Method::ShowApp: {
        const std::string* name = std::get_if<std::string>(&argument);
        // A call without a string becomes an empty name, which showApp turns down and logs.
        showApp(name != nullptr ? *name : std::string());
        return 0;
    }
    case Method::ShowPrivcyDlg:
        showPrivacyNotice();
        return 0;
    case Method::GetOpenday:
        return serverUrl().empty() ? kNoOpenDay : 0;
    case Method::GetPkgType:
        return 0;
    }
    return 0;
}

void InGameHost::backButtonClicked() {
    // The callback holds its own reference to the shell rather than to this host, so the shell
    // outlives the host if the confirmation is still on screen.
    std::shared_ptr<HostShell> shell = shell_;
    UILeave::PopLeave(eng::Director::instance().getRunningScene(), [shell] { shell->leave(); });
}

void InGameHost::showApp(const std::string& packageName) {
    if (!isAndroidPackageName(packageName)) {
        // The name came from the promotion server: it is not echoed.
        eng::log("%s host: showApp: a package name of %zu bytes that is not one; "
                 "nothing opened",
                 shell_->name(), packageName.size());
        return;
    }
    // A name that passed the check holds only letters, digits, "_" and ".", so it goes into the
    // URL without escaping.
    shell_->openUrl(appPageFor(appPage_, packageName));
}

// The shell's own address comes first; only when that is empty is the notice looked for among the
// game's assets and opened as a file URL.
void InGameHost::showPrivacyNotice() {
    if (const std::string served = shell_->privacyNoticeUrl(); !served.empty()) {
        shell_->openUrl(served);
        return;
    }
    std::error_code ec;
    const std::filesystem::path notice = std::filesystem::absolute(
        eng::FileUtils::instance().fullPathForFilename(assets::kPrivacyNotice), ec);
    // The first test catches a failed absolute(); only then is ec reused for the file check, which
    // also goes through the non-throwing overload.
    if (ec || !std::filesystem::is_regular_file(notice, ec)) {
        eng::logError("desktop host: the privacy notice %s is missing from the game's assets",
                      assets::kPrivacyNotice);
        return;
    }
    shell_->openUrl(fileUrlFor(notice.lexically_normal().string()));
}

} // namespace lumbrix
