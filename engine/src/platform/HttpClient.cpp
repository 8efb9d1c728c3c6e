#include "eng/platform/HttpClient.hpp"

#include "ThreadName.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "platform/HttpDelivery.hpp"
#include "platform/LoadedLibrary.hpp"

#include <algorithm>
#include <atomic>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace eng {

namespace {

// libcurl, loaded by the worker when the first request goes out: a run that sends none (a
// headless battle, most tests) never maps it, nor the two dozen libraries it brings along.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
};

// Loaded once and kept (null, after its log line, when it cannot be).
const Curl* curl() {
    static const Curl* const loaded = []() -> const Curl* {
        const detail::LoadedLibrary library("libcurl.so.4");
        if (!library.isOpen()) {
            logError("http: cannot load libcurl: %s", library.error().c_str());
            return nullptr;
        }
        static Curl api;
        const auto find = [&](auto& function, const char* name) {
            return library.find(function, name);
        };
        if (!find(api.globalInit, "curl_global_init") || !find(api.easyInit, "curl_easy_init") ||
            !find(api.easySetopt, "curl_easy_setopt") ||
            !find(api.easyGetinfo, "curl_easy_getinfo") ||
            !find(api.easyStrerror, "curl_easy_strerror") ||
            !find(api.easyCleanup, "curl_easy_cleanup") ||
            !find(api.multiInit, "curl_multi_init") ||
            !find(api.multiAddHandle, "curl_multi_add_handle") ||
            !find(api.multiRemoveHandle, "curl_multi_remove_handle") ||
            !find(api.multiPerform, "curl_multi_perform") ||
            !find(api.multiInfoRead, "curl_multi_info_read") ||
            !find(api.multiPoll, "curl_multi_poll") ||
            !find(api.multiWakeup, "curl_multi_wakeup") ||
            !find(api.multiCleanup, "curl_multi_cleanup") ||
            api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            logError("http: cannot initialise libcurl");
            return nullptr; // the library stays: it may have started threads of its own
        }
        return &api;
    }();
    return loaded;
}

struct EasyCleanup {
    void operator()(CURL* easy) const { curl()->easyCleanup(easy); }
};

} // namespace

// One request from send() to delivery. Created and destroyed on the main thread only, so
// the request (and whatever its callback holds) is never released on the worker. The worker
// touches only what send() copied here, never the request the caller still shares.
struct Transfer {
    std::shared_ptr<HttpRequest> request;
    HttpResponse response; // its tag and url are the request's at send()
    std::size_t maxBody = 0;
    long connectMs = 0;
    long totalMs = 0;
    bool overCap = false;
    std::unique_ptr<CURL, EasyCleanup> easy;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // A chunk that would cross the limit is refused whole: with maxBody 1000 and 900 bytes stored,
    // a chunk of 200 stops the transfer and none of it is kept.
    if (t->response.body.size() + n > t->maxBody) {
        t->overCap = true;
        return 0; // makes curl stop with a write error
    }
    t->response.body.insert(t->response.body.end(), data, data + n);
    return n;
}

bool configure(const Curl& api, Transfer& t) {
    t.easy.reset(api.easyInit());
    CURL* e = t.easy.get();
    if (e == nullptr) {
        return false;
    }
    const auto setopt = api.easySetopt;
    setopt(e, CURLOPT_URL, t.response.url.c_str());
    setopt(e, CURLOPT_HTTPGET, 1L);
    setopt(e, CURLOPT_NOSIGNAL, 1L);
    setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(e, CURLOPT_MAXREDIRS, 5L);
    setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs);
    setopt(e, CURLOPT_TIMEOUT_MS, t.totalMs);
    setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBody));
    setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    setopt(e, CURLOPT_WRITEDATA, &t);
    setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    setopt(e, CURLOPT_PRIVATE, &t);
    return true;
}

void finish(const Curl& api, Transfer& t, CURLcode result) {
    HttpResponse& r = t.response;
    long code = 0;
    api.easyGetinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    r.responseCode = code;
    if (result != CURLE_OK) {
        r.succeeded = false;
        r.body.clear(); // a broken transfer's partial body is not a reply
        if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            r.errorBuffer = "reply body over " + std::to_string(t.maxBody) + " bytes";
        } else {
            r.errorBuffer = t.errorText[0] != '\0' ? t.errorText : api.easyStrerror(result);
        }
    } else if (code >= 400 || code <= 0) {
        r.succeeded = false;
        r.errorBuffer = "HTTP status " + std::to_string(code);
    } else {
        r.succeeded = true;
    }
    t.easy.reset();
}

} // namespace

struct HttpClient::Impl {

    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;  // main -> worker
    std::vector<std::unique_ptr<Transfer>> finished;  // worker -> main
    std::vector<std::unique_ptr<Transfer>> abandoned; // in flight when the worker stopped
    std::atomic<std::size_t> finishedCount{0};
    std::atomic<std::size_t> pending{0};
    std::vector<std::unique_ptr<Transfer>> delivering; // main thread only
    bool dispatching = false; // a callback that pumps replies itself is not re-entered
    unsigned stops = 0;       // main thread only: a reply callback may shut the client down

    CURLM* multi = nullptr;
    std::thread worker;
    std::atomic<bool> stopping{false};
    // Set by the worker once libcurl is up (from then on it can be woken), or has failed.
    std::atomic<bool> ready{false};
    bool failed = false; // under `mutex`

    void start() {
        stopping = false;
        ready = false;
        failed = false;
        worker = std::thread([this] {
            detail::nameThisThread("lumbrix-http");
            run();
        });
    }

    // Without libcurl every request is answered at once with the reason.
    void refuseAll() {
        std::vector<std::unique_ptr<Transfer>> refused;
        {
            std::lock_guard lock(mutex);
            failed = true;
            refused.swap(incoming);
        }
        for (auto& t : refused) {
            t->response.errorBuffer = "the HTTP client is not running";
            deliver(std::move(t));
        }
    }

    void run() {
        const Curl* api = curl();
        multi = api != nullptr ? api->multiInit() : nullptr;
        if (multi == nullptr) {
            if (api != nullptr) {
                logError("http: cannot initialise libcurl");
            }
            refuseAll();
            return;
        }
        ready = true;
        std::vector<std::unique_ptr<Transfer>> active;
        std::vector<std::unique_ptr<Transfer>> taken;
        while (!stopping.load()) {
            {
                std::lock_guard lock(mutex);
                taken.swap(incoming);
            }
            for (auto& t : taken) {
                if (configure(*api, *t) && api->multiAddHandle(multi, t->easy.get()) == CURLM_OK) {
                    active.push_back(std::move(t));
                } else {
                    t->response.errorBuffer = "cannot start the transfer";
                    t->easy.reset();
                    deliver(std::move(t));
                }
            }
            taken.clear();
            int running = 0;
            api->multiPerform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = api->multiInfoRead(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) {
                    continue;
                }
                CURL* easy = msg->easy_handle;
                const CURLcode result = msg->data.result;
                api->multiRemoveHandle(multi, easy);
                for (auto it = active.begin(); it != active.end(); ++it) {
                    if ((*it)->easy.get() == easy) {
                        finish(*api, **it, result);
                        deliver(std::move(*it));
                        active.erase(it);
                        break;
                    }
                }
            }
            api->multiPoll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& t : active) {
            api->multiRemoveHandle(multi, t->easy.get());
            t->easy.reset();
        }
        std::lock_guard lock(mutex);
        for (auto& t : active) {
            abandoned.push_back(std::move(t));
        }
    }

    // Takes the mutex itself, so callers must not hold it. The worker uses it, and so does send()
    // when no worker could start.
    void deliver(std::unique_ptr<Transfer> t) {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(t));
        finishedCount.store(finished.size());
    }

    void stop() {
        if (worker.joinable()) {
            stopping = true;
            if (ready) {
                curl()->multiWakeup(multi);
            }
            worker.join();
        }
        if (multi != nullptr) {
            curl()->multiCleanup(multi);
            multi = nullptr;
        }
        ready = false;
        ++stops;
        std::lock_guard lock(mutex);
        incoming.clear();
        finished.clear();
        abandoned.clear();
        finishedCount = 0;
        pending = 0;
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(std::shared_ptr<HttpRequest> request) {
    if (!request) {
        return;
    }
    auto t = detail::startTransfer<Transfer>(std::move(request), limits_.maxBody.load());
    t->connectMs = limits_.connectMs.load();
    t->totalMs = limits_.totalMs.load();
    ++impl_->pending;
    if (!fetches(t->response.url)) {
        // libcurl would take a URL without a scheme for http.
        t->response.errorBuffer = detail::kNotFetched;
        impl_->deliver(std::move(t));
        return;
    }
    if (!impl_->worker.joinable()) {
        impl_->start();
    }
    std::unique_lock lock(impl_->mutex);
    if (impl_->failed) { // libcurl could not be had
        lock.unlock();
        t->response.errorBuffer = "the HTTP client is not running";
        impl_->deliver(std::move(t));
        return;
    }
    impl_->incoming.push_back(std::move(t));
    lock.unlock();
    // Before the worker is ready it takes what came in as soon as it is.
    if (impl_->ready) {
        curl()->multiWakeup(impl_->multi);
    }
}

void HttpClient::dispatchResponses() {
    if (impl_->finishedCount.load() == 0 || impl_->dispatching) {
        return; // the common frame: no lock, no allocation
    }
    impl_->dispatching = true;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->delivering.swap(impl_->finished);
        impl_->finishedCount = 0;
    }
    detail::deliverReplies(*this, impl_->delivering, impl_->stops, [this] { --impl_->pending; });
    impl_->dispatching = false;
}

std::size_t HttpClient::pendingCount() const {
    return impl_->pending.load();
}

// Not final: a later send() starts a new worker.
void HttpClient::shutdown() {
    impl_->stop();
}

} // namespace eng
