#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class HttpClient;

// A finished request, as delivered to the callback on the main thread.
struct HttpResponse {
    std::string tag;
    std::string url;
    // True only when the transfer completed and the status code is below 400.
    bool succeeded = false;
    long responseCode = 0;   // 0 when no HTTP reply came back
    std::vector<char> body;  // every byte received, also for an error status
    std::string errorBuffer; // why it failed; empty on success
};

// One GET request. The callback is held by the request until the reply has been
// delivered; capture a strong reference to the asking object there to keep it alive.
class HttpRequest {
public:
    using Callback = std::function<void(HttpClient& client, const HttpResponse& response)>;

    HttpRequest(std::string url, std::string tag, Callback callback)
        : url_(std::move(url)), tag_(std::move(tag)), callback_(std::move(callback)) {}

    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    [[nodiscard]] const Callback& callback() const { return callback_; }

private:
    std::string url_;
    std::string tag_;
    Callback callback_;
};

// GET requests done on one worker thread (libcurl); replies are delivered on the main
// thread by updatePlatform(). A failure (no connection, time-out, body over the cap, an
// error status) is a reply with succeeded == false, never an exception or a hang.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{5000};
    static constexpr std::chrono::milliseconds kDefaultTotalTimeout{15000};
    static constexpr std::size_t kDefaultMaxBodyBytes = 4 * 1024 * 1024;

    static HttpClient& instance();

    // Queues the request (starting the worker when needed) and traces
    // "http GET <url> tag=<tag>". Call on the main thread.
    void send(std::shared_ptr<HttpRequest> request);

    // Runs the callbacks of finished requests, then releases the requests, on the calling
    // (main) thread. updatePlatform() calls it every frame.
    void dispatchResponses();

    // Apply to requests sent afterwards.
    void setConnectTimeout(std::chrono::milliseconds timeout);
    void setTotalTimeout(std::chrono::milliseconds timeout);
    void setMaxBodyBytes(std::size_t bytes);

    // Requests sent and not yet delivered.
    [[nodiscard]] std::size_t pendingCount() const;

    // Whether the client fetches the URL at all: only http:// and https:// ones (the scheme
    // in any case). Any other is answered as a failure without a transfer.
    [[nodiscard]] static bool fetches(std::string_view url);

    // Stops and joins the worker; undelivered requests are dropped without a callback.
    void shutdown();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

private:
    HttpClient();
    // Set on the main thread, read when a request is sent (by either transport).
    struct Limits {
        std::atomic<long> connectMs{kDefaultConnectTimeout.count()};
        std::atomic<long> totalMs{kDefaultTotalTimeout.count()};
        std::atomic<std::size_t> maxBody{kDefaultMaxBodyBytes};
    };
    Limits limits_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
