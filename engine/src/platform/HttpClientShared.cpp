// What the HTTP client is whichever transport does the transfers: one instance, its limits.
#include "eng/platform/HttpClient.hpp"

#include <algorithm>
#include <cctype>

namespace eng {

HttpClient& HttpClient::instance() {
    static HttpClient c;
    return c;
}

// libcurl reads 0 as "no limit", and so does the browser: a limit is always kept.
void HttpClient::setConnectTimeout(std::chrono::milliseconds timeout) {
    limits_.connectMs = std::max(1L, static_cast<long>(timeout.count()));
}

void HttpClient::setTotalTimeout(std::chrono::milliseconds timeout) {
    limits_.totalMs = std::max(1L, static_cast<long>(timeout.count()));
}

void HttpClient::setMaxBodyBytes(std::size_t bytes) {
    limits_.maxBody = bytes;
}

bool HttpClient::fetches(std::string_view url) {
    const auto hasScheme = [url](std::string_view scheme) {
        return url.size() >= scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return hasScheme("http://") || hasScheme("https://");
}

} // namespace eng
