// What the HTTP client is whichever transport does the transfers: one instance, its limits.
#include "eng/platform/HttpClient.hpp"

#include <algorithm>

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

} // namespace eng
