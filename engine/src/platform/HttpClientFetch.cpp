// The HTTP client of the browser build: the page's own fetch (XMLHttpRequest under
// emscripten_fetch) instead of libcurl on a worker thread. The browser does the transfer
// and calls back between frames; replies wait for dispatchResponses() like the desktop's.
#include "eng/base/Trace.hpp"
#include "eng/platform/HttpClient.hpp"
#include "platform/HttpDelivery.hpp"

#include <algorithm>
#include <cstring>
#include <emscripten/fetch.h>
#include <string>

namespace eng {

namespace {

struct Transfer {
    std::shared_ptr<HttpRequest> request;
    HttpResponse response;
    std::size_t maxBody = 0;
    bool overCap = false;
    bool closing = false;                // closed by us: the fetch is freed by that close
    emscripten_fetch_t* fetch = nullptr; // owned until the browser has answered
};

} // namespace

struct HttpClient::Impl {
    std::vector<std::unique_ptr<Transfer>> active;     // sent, the browser has not answered
    std::vector<std::unique_ptr<Transfer>> finished;   // answered, not yet delivered
    std::vector<std::unique_ptr<Transfer>> delivering; // being delivered
    bool dispatching = false;
    unsigned stops = 0;      // a reply callback may shut the client down
    std::size_t pending = 0; // sent and not yet delivered

    std::unique_ptr<Transfer> take(Transfer* t) {
        const auto it =
            std::find_if(active.begin(), active.end(), [t](const auto& a) { return a.get() == t; });
        if (it == active.end()) {
            return nullptr;
        }
        auto owned = std::move(*it);
        active.erase(it);
        return owned;
    }

    // The browser answered (or the transfer was cut short): the reply is kept for the
    // next frame and the browser's buffer freed.
    static void onDone(emscripten_fetch_t* fetch, bool transferred) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        Impl& self = *HttpClient::instance().impl_;
        auto owned = self.take(t);
        if (!owned) {
            return;
        }
        HttpResponse& r = t->response;
        const long code = fetch->status == 0xffff ? 0 : static_cast<long>(fetch->status);
        r.responseCode = code;
        if (t->overCap || (transferred && fetch->numBytes > t->maxBody)) {
            r.succeeded = false;
            r.body.clear();
            r.errorBuffer = "reply body over " + std::to_string(t->maxBody) + " bytes";
        } else if (code <= 0) {
            r.succeeded = false;
            r.errorBuffer = fetch->statusText[0] != '\0' ? fetch->statusText
                                                         : "no reply (network error or refused)";
        } else {
            if (fetch->data != nullptr && fetch->numBytes > 0) {
                r.body.assign(fetch->data, fetch->data + fetch->numBytes);
            }
            r.succeeded = code < 400;
            if (!r.succeeded) {
                r.errorBuffer = "HTTP status " + std::to_string(code);
            }
        }
        t->fetch = nullptr;
        self.finished.push_back(std::move(owned));
        if (transferred) {
            emscripten_fetch_close(fetch);
        }
    }

    static void onSuccess(emscripten_fetch_t* fetch) { onDone(fetch, true); }
    // Also called from inside emscripten_fetch_close for an unfinished fetch.
    static void onError(emscripten_fetch_t* fetch) {
        const bool closing = static_cast<Transfer*>(fetch->userData)->closing;
        onDone(fetch, !closing);
    }

    // A reply that announces or grows past the cap is cut off at once rather than held.
    static void onProgress(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        if (t->overCap) {
            return;
        }
        if (fetch->totalBytes > t->maxBody || fetch->dataOffset + fetch->numBytes > t->maxBody) {
            t->overCap = true;
            t->closing = true;
            emscripten_fetch_close(fetch); // answers through onError before it returns
        }
    }

    // Undelivered requests are dropped without a callback.
    void stop() {
        ++stops;
        std::vector<std::unique_ptr<Transfer>> dropped;
        dropped.swap(active); // onError, called by the close, then finds nothing to keep
        for (auto& t : dropped) {
            if (t->fetch != nullptr) {
                t->closing = true;
                emscripten_fetch_close(t->fetch);
            }
        }
        finished.clear();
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

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // The browser knows no separate connect time-out: the whole transfer has one limit.
    attr.timeoutMSecs = static_cast<unsigned>(limits_.totalMs.load());
    attr.onsuccess = Impl::onSuccess;
    attr.onerror = Impl::onError;
    attr.onprogress = Impl::onProgress;
    attr.userData = t.get();
    ++impl_->pending;
    if (!fetches(t->request->url())) {
        // The browser would fetch a relative URL from the page's own site, and others of
        // its schemes (data:, blob:) without a network: refused as libcurl refuses them.
        t->response.errorBuffer = detail::kNotFetched;
        impl_->finished.push_back(std::move(t));
        return;
    }
    Transfer* raw = t.get();
    impl_->active.push_back(std::move(t));
    raw->fetch = emscripten_fetch(&attr, raw->request->url().c_str());
    if (raw->fetch == nullptr) {
        auto owned = impl_->take(raw);
        owned->response.errorBuffer = "cannot start the transfer";
        impl_->finished.push_back(std::move(owned));
    }
}

void HttpClient::dispatchResponses() {
    if (impl_->finished.empty() || impl_->dispatching) {
        return; // the common frame: nothing to do, nothing allocated
    }
    impl_->dispatching = true;
    impl_->delivering.swap(impl_->finished);
    detail::deliverReplies(*this, impl_->delivering, impl_->stops, [this] { --impl_->pending; });
    impl_->dispatching = false;
}

std::size_t HttpClient::pendingCount() const {
    return impl_->pending;
}

void HttpClient::shutdown() {
    impl_->stop();
}

} // namespace eng
