#pragma once

#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "eng/platform/HttpClient.hpp"

#include <memory>
#include <vector>

namespace eng::detail {

// The failure of a URL the client does not fetch (HttpClient::fetches), in either transport.
inline constexpr const char* kNotFetched = "only http and https URLs are fetched";

// Both transports begin a request the same way: traced, and its reply told which request it
// answers, with the body limit of the moment.
template <class Transfer>
std::unique_ptr<Transfer> startTransfer(std::shared_ptr<HttpRequest>&& request,
                                        std::size_t maxBody) {
    // The URL may be a server's: capped and escaped as in the log.
    trace("http GET %s tag=%s", logText(request->url()).c_str(), logText(request->tag()).c_str());
    auto t = std::make_unique<Transfer>();
    t->response.tag = request->tag();
    t->response.url = request->url();
    t->maxBody = maxBody;
    t->request = std::move(request);
    return t;
}

// Both transports (libcurl on a worker, the browser's fetch) hand finished requests to the
// main thread the same way: each reply is traced, counted delivered, given to the request's
// callback, and the request (with what its callback holds) is released right there. A
// callback that shuts the client down (`stops` moves) drops the replies left, uncalled.
template <class Transfer, class Delivered>
void deliverReplies(HttpClient& client, std::vector<std::unique_ptr<Transfer>>& transfers,
                    const unsigned& stops, Delivered&& delivered) {
    const unsigned stopsAtStart = stops;
    for (auto& t : transfers) {
        if (stops != stopsAtStart) {
            break;
        }
        const HttpResponse& r = t->response;
        trace("http reply tag=%s code=%ld ok=%d bytes=%zu", r.tag.c_str(), r.responseCode,
              r.succeeded ? 1 : 0, r.body.size());
        delivered(); // from here on, even if the callback shuts down
        if (t->request->callback()) {
            t->request->callback()(client, r);
        }
        t.reset();
    }
    transfers.clear();
}

} // namespace eng::detail
