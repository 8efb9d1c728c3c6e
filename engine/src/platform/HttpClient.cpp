#include "eng/platform/HttpClient.hpp"

#include "ThreadName.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "platform/HttpDelivery.hpp"

#include <algorithm>
#include <atomic>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace eng {

namespace {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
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
    if (t->response.body.size() + n > t->maxBody) {
        t->overCap = true;
        return 0; // makes curl stop with a write error
    }
    t->response.body.insert(t->response.body.end(), data, data + n);
    return n;
}

bool configure(Transfer& t) {
    t.easy.reset(curl_easy_init());
    CURL* e = t.easy.get();
    if (e == nullptr) {
        return false;
    }
    curl_easy_setopt(e, CURLOPT_URL, t.response.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.totalMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBody));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    return true;
}

void finish(Transfer& t, CURLcode result) {
    HttpResponse& r = t.response;
    long code = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    r.responseCode = code;
    if (result != CURLE_OK) {
        r.succeeded = false;
        r.body.clear(); // a broken transfer's partial body is not a reply
        if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            r.errorBuffer = "reply body over " + std::to_string(t.maxBody) + " bytes";
        } else {
            r.errorBuffer = t.errorText[0] != '\0' ? t.errorText : curl_easy_strerror(result);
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

    void start() {
        static const bool globalInit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!globalInit) {
            logError("http: cannot initialise libcurl");
            return;
        }
        multi = curl_multi_init();
        if (multi == nullptr) {
            logError("http: cannot initialise libcurl");
            return;
        }
        stopping = false;
        worker = std::thread([this] {
            detail::nameThisThread("lumbrix-http");
            run();
        });
    }

    void run() {
        std::vector<std::unique_ptr<Transfer>> active;
        std::vector<std::unique_ptr<Transfer>> taken;
        while (!stopping.load()) {
            {
                std::lock_guard lock(mutex);
                taken.swap(incoming);
            }
            for (auto& t : taken) {
                if (configure(*t) && curl_multi_add_handle(multi, t->easy.get()) == CURLM_OK) {
                    active.push_back(std::move(t));
                } else {
                    t->response.errorBuffer = "cannot start the transfer";
                    t->easy.reset();
                    deliver(std::move(t));
                }
            }
            taken.clear();
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) {
                    continue;
                }
                CURL* easy = msg->easy_handle;
                const CURLcode result = msg->data.result;
                curl_multi_remove_handle(multi, easy);
                for (auto it = active.begin(); it != active.end(); ++it) {
                    if ((*it)->easy.get() == easy) {
                        finish(**it, result);
                        deliver(std::move(*it));
                        active.erase(it);
                        break;
                    }
                }
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& t : active) {
            curl_multi_remove_handle(multi, t->easy.get());
            t->easy.reset();
        }
        std::lock_guard lock(mutex);
        for (auto& t : active) {
            abandoned.push_back(std::move(t));
        }
    }

    void deliver(std::unique_ptr<Transfer> t) {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(t));
        finishedCount.store(finished.size());
    }

    void stop() {
        if (worker.joinable()) {
            stopping = true;
            curl_multi_wakeup(multi);
            worker.join();
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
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
    if (!impl_->worker.joinable()) {
        t->response.errorBuffer = "the HTTP client is not running";
        impl_->deliver(std::move(t));
        return;
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(impl_->multi);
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

void HttpClient::shutdown() {
    impl_->stop();
}

} // namespace eng
