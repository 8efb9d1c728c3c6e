#include "promo/ServerUrl.hpp"

#include <utility>

namespace lumbrix {

namespace {

std::string& current() {
    static std::string url = LUMBRIX_SERVER_URL;
    return url;
}

// A longer one could never fit the list request's 399 characters.
constexpr std::size_t kLongestServerUrl = 399;

} // namespace

const std::string& serverUrl() {
    return current();
}

void setServerUrl(std::string url) {
    current() = std::move(url);
}

bool isServerUrl(std::string_view url) {
    if (url.empty()) {
        return true;
    }
    if (url.size() > kLongestServerUrl) {
        return false;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f) {
            return false;
        }
    }
    for (const std::string_view scheme :
         {std::string_view("http://"), std::string_view("https://")}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) {
            return true;
        }
    }
    return false;
}

} // namespace lumbrix
