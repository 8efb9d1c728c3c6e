/*
 * Runs the shared HttpClient against a small server inside the test process. A request goes out
 * with send(), is transferred in the background, and its callback runs when a thread calls
 * dispatchResponses(); fetch() does the whole round for one request. Each server path stands for
 * one behaviour, such as a reply, an error status, an oversized body or silence. The tests change
 * the limits of the one client instance, so the fixture shuts it down and puts the defaults back
 * after each of them.
 */
#include "TestSupport.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/platform/HttpClient.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using testsupport::LineCapture;
using namespace std::chrono_literals;

namespace {

// A tiny HTTP server on 127.0.0.1 with one behaviour per path. It stops by itself with
// the fixture and only ever talks to this process.
class TestServer {
public:
    // The port is left 0 in the zeroed address, so the system picks a free one and getsockname()
    // reads it back for url(). The thread starts last, once the listener and the other members are
    // ready.
    TestServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listener_, 16) != 0) {
            ADD_FAILURE() << "the test server cannot listen on 127.0.0.1";
        }
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { acceptLoop(); });
    }
    ~TestServer() {
        // The order matters: with the accept thread joined first, no connection can be added while
        // the others are joined. serve() never takes the mutex, so joining under the lock cannot
        // deadlock.
        stop_ = true;
        thread_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : connections_) {
            t.join();
        }
        // Closed only after the accept thread has ended, as that thread polls this descriptor.
        close(listener_);
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit makes the loop look at stop_ again even when nobody connects.
            if (poll(&p, 1, 20) <= 0) {
                continue;
            }
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            std::lock_guard lock(mutex_);
            // A thread for each connection keeps one held by /silent from blocking the rest.
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string request;
        char buf[2048];
        // A request may arrive in pieces, so reading goes on to the blank line that ends the
        // headers. A GET has no body after it.
        while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) {
                continue;
            }
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                break;
            }
            request.append(buf, static_cast<std::size_t>(n));
        }
        // In "GET /ok HTTP/1.1" the first space is at 3, so start is 4, the next space is at 7 and
        // the path is the 3 characters "/ok". If the peer closed without sending, find() gives
        // npos, start wraps to 0 and the path is empty, which ends in the 500 branch.
        const auto start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        if (path == "/silent") {
            // Ends only with the server, even if the client has given up on the connection before.
            while (!stop_) {
                std::this_thread::sleep_for(10ms); // holds the connection, says nothing
            }
        } else if (path == "/ok") {
            reply(fd, "200 OK", "hello", true);
        } else if (path == "/missing-with-body") {
            reply(fd, "404 Not Found", "no such page", true);
        } else if (path == "/missing") {
            reply(fd, "404 Not Found", "", true);
        } else if (path == "/big") {
            reply(fd, "200 OK", std::string(5000, 'x'), true);
        } else if (path == "/big-unsized") {
            // With no Content-Length the client cannot refuse up front; it learns the size only by
            // counting what arrives.
            reply(fd, "200 OK", std::string(5000, 'x'), false);
        } else {
            // Takes any other path, "/error" among them. A query string is part of the path here,
            // so "/ok?x" lands here too.
            reply(fd, "500 Internal Server Error", "", true);
        }
        // For an unsized reply this close is what marks the end of the body.
        close(fd);
    }

    static void reply(int fd, const char* status, const std::string& body, bool sized) {
        std::string out = std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\n";
        if (sized) {
            out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        out += "\r\n" + body;
        for (std::size_t sent = 0; sent < out.size();) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to
            // a connection the client has dropped, as it may for a body over its limit, into an
            // error return; SIGPIPE would end the test process.
            const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    int listener_ = -1;
    unsigned short port_ = 0;
    // Written by the destructor and read by the accept and connection threads, so it has to be
    // atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

struct Delivered {
    // A copy, so that the test can look at the reply after the callback has returned.
    HttpResponse response;
    std::thread::id thread;
};

class Http : public testing::Test {
protected:
    void TearDown() override {
        // Comes first, while the server member is still alive, so no transfer is running when the
        // limits are reset.
        client.shutdown();
        client.setConnectTimeout(HttpClient::kDefaultConnectTimeout);
        client.setTotalTimeout(HttpClient::kDefaultTotalTimeout);
        client.setMaxBodyBytes(HttpClient::kDefaultMaxBodyBytes);
    }

    // Sends one request and pumps the main-thread delivery the way the frame loop does.
    std::optional<Delivered> fetch(const std::string& url, const std::string& tag = "t") {
        // Stays empty when no reply comes before pumpUntil() gives up, which is why callers assert
        // on it before reading.
        std::optional<Delivered> got;
        client.send(
            std::make_shared<HttpRequest>(url, tag, [&got](HttpClient&, const HttpResponse& r) {
                got = Delivered{r, std::this_thread::get_id()};
            }));
        pumpUntil([&] { return got.has_value(); });
        return got;
    }

    template <class Done> void pumpUntil(Done done) {
        // The limit turns a lost reply into a failed check instead of a test that never ends.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Delivers whatever is ready, so replies to earlier requests may run here too.
            client.dispatchResponses();
            std::this_thread::sleep_for(2ms);
        }
    }

    TestServer server;
    HttpClient& client = HttpClient::instance();
};

// A port that refuses: bound once, then closed.
unsigned short closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The socket was bound but never put into listening, so a connection to its port finds nobody
    // there.
    close(fd);
    return ntohs(addr.sin_port);
}

std::string text(const std::vector<char>& body) {
    return {body.begin(), body.end()};
}

} // namespace

TEST_F(Http, RepliesCarryStatusBodyAndSuccessFlag) {
    const struct {
        const char* path;
        bool ok;
        long code;
        const char* body;
    } cases[] = {
        {"/ok", true, 200, "hello"},
        {"/missing-with-body", false, 404, "no such page"},
        {"/missing", false, 404, ""},
        {"/error", false, 500, ""},
    };
    for (const auto& c : cases) {
        const auto got = fetch(server.url(c.path));
        ASSERT_TRUE(got) << c.path;
        EXPECT_EQ(got->response.succeeded, c.ok) << c.path;
        EXPECT_EQ(got->response.responseCode, c.code) << c.path;
        EXPECT_EQ(text(got->response.body), c.body) << c.path;
        // The error text is empty exactly when the request succeeded: a 404 carries one as well,
        // next to its status and body.
        EXPECT_EQ(got->response.errorBuffer.empty(), c.ok) << c.path;
        EXPECT_EQ(got->response.url, server.url(c.path));
    }
}

TEST_F(Http, TransportFailuresAreFailedRepliesNotHangs) {
    // Ends the wait on /silent, which would otherwise last as long as the server.
    client.setTotalTimeout(400ms);
    // Below the 5000 bytes of /big and /big-unsized, so the limit must hold both with an announced
    // length and without one.
    client.setMaxBodyBytes(1000);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    for (const std::string& url :
         {refused, server.url("/silent"), server.url("/big"), server.url("/big-unsized"),
          std::string("not a url"), std::string("file:///etc/passwd")}) {
        const auto started = std::chrono::steady_clock::now();
        const auto got = fetch(url);
        ASSERT_TRUE(got) << url;
        EXPECT_FALSE(got->response.succeeded) << url;
        // What had arrived before the failure must not be handed over as if it were the reply.
        EXPECT_TRUE(got->response.body.empty()) << url;
        EXPECT_FALSE(got->response.errorBuffer.empty()) << url;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << url;
    }
    const auto big = fetch(server.url("/big"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->response.errorBuffer, "reply body over 1000 bytes");
}

// A browser page would take a URL without a scheme from its own site and libcurl for http;
// both transports fetch http and https only, the scheme in any case.
TEST_F(Http, OnlyHttpAndHttpsUrlsAreFetched) {
    for (const std::string url :
         {"not a url", "file:///etc/passwd", "javascript:alert(1)", "data:text/plain,hi",
          "ftp://127.0.0.1/x", "//127.0.0.1/x", "httpx://127.0.0.1/", "http:/127.0.0.1/"}) {
        const auto got = fetch(url);
        ASSERT_TRUE(got) << url;
        EXPECT_FALSE(got->response.succeeded) << url;
        // 0 means that no status was ever received.
        EXPECT_EQ(got->response.responseCode, 0) << url;
        EXPECT_EQ(got->response.errorBuffer, "only http and https URLs are fetched") << url;
    }
    std::string shouted = server.url("/ok");
    shouted.replace(0, 4, "HTTP");
    const auto got = fetch(shouted);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->response.succeeded) << got->response.errorBuffer;
}

TEST_F(Http, DeliveryHappensOnTheThreadThatPumpsAndOnlyThere) {
    // Atomic because a delivery on the wrong thread, the very thing tested for, would write it
    // from there.
    std::atomic<bool> delivered{false};
    client.send(std::make_shared<HttpRequest>(
        server.url("/ok"), "", [&](HttpClient&, const HttpResponse&) { delivered = true; }));
    std::this_thread::sleep_for(300ms); // the transfer is long done, but nobody pumped
    EXPECT_FALSE(delivered);
    // A finished transfer still counts as pending until its reply has been delivered.
    EXPECT_EQ(client.pendingCount(), 1u);
    // The pumping inside this fetch also delivers the first reply, so delivered is set although
    // nobody waited for it.
    const auto got = fetch(server.url("/ok"));
    ASSERT_TRUE(got);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(got->thread, std::this_thread::get_id());
    EXPECT_EQ(client.pendingCount(), 0u);
}

namespace {

// Stands for a sprite or dialog that asked for a reply and was then dropped by its owner.
struct Asker {
    // Must be set before the object dies, since the destructor writes through it, and must point
    // to something that outlives it.
    std::thread::id* report = nullptr;
    int replies = 0;
    ~Asker() { *report = std::this_thread::get_id(); }
};

} // namespace

TEST_F(Http, TheRequestKeepsItsAskerAliveUntilDeliveryThenReleasesItOnTheMainThread) {
    std::thread::id destroyedOn;
    auto asker = std::make_shared<Asker>();
    asker->report = &destroyedOn;
    std::weak_ptr<Asker> watch = asker;
    client.send(std::make_shared<HttpRequest>(
        server.url("/ok"), "icon",
        [self = asker](HttpClient&, const HttpResponse&) { ++self->replies; }));
    // From here on the callback's capture is the only owner, so the asker lives exactly as long as
    // the client keeps that callback.
    asker.reset();
    std::this_thread::sleep_for(200ms);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(watch.lock()->replies, 0);
    // Waits for the release, not the reply: the pointer expires only once the callback itself has
    // been destroyed.
    pumpUntil([&] { return watch.expired(); });
    EXPECT_TRUE(watch.expired());
    // A release on the transfer thread would leave that thread's id here.
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
}

TEST_F(Http, EveryRequestAndReplyIsTraced) {
    LineCapture trace(LineCapture::Source::Trace);
    ASSERT_TRUE(fetch(server.url("/ok"), "getHttp_handshake"));
    ASSERT_TRUE(fetch(server.url("/missing-with-body"), ""));
    // The byte counts are those of the bodies: "hello" is 5 and "no such page" is 12. An empty tag
    // still prints "tag=".
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                                 "http GET " + server.url("/ok") + " tag=getHttp_handshake",
                                 "http reply tag=getHttp_handshake code=200 ok=1 bytes=5",
                                 "http GET " + server.url("/missing-with-body") + " tag=",
                                 "http reply tag= code=404 ok=0 bytes=12",
                             }));
    // A server's long URL is traced as the log shows server text: its first 2 KB.
    const std::string longUrl = server.url("/missing-with-body?") + std::string(5000, 'q');
    ASSERT_TRUE(fetch(longUrl, ""));
    EXPECT_EQ(trace.lines().at(4), "http GET " + longUrl.substr(0, 2048) + "... (" +
                                       std::to_string(longUrl.size()) + " bytes) tag=");
}

TEST_F(Http, ShutdownWithARequestInFlightJoinsWithoutCallingBack) {
    bool called = false;
    client.send(std::make_shared<HttpRequest>(
        server.url("/silent"), "", [&](HttpClient&, const HttpResponse&) { called = true; }));
    // Gives the transfer time to start, so that the shutdown meets it in flight.
    std::this_thread::sleep_for(100ms);
    const auto started = std::chrono::steady_clock::now();
    client.shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // Pumped once more, because a reply left in the queue would be delivered only now.
    client.dispatchResponses();
    EXPECT_FALSE(called);
    EXPECT_EQ(client.pendingCount(), 0u);
    // The client starts again on the next request.
    const auto got = fetch(server.url("/ok"));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->response.succeeded);
}

TEST_F(Http, ShutdownInsideAReplyDropsTheOtherRepliesAndLeavesNothingPending) {
    int calls = 0;
    for (int i = 0; i < 2; ++i) {
        client.send(std::make_shared<HttpRequest>(server.url("/ok"), "",
                                                  [&](HttpClient& c, const HttpResponse&) {
                                                      ++calls;
                                                      // The first callback shuts the client down from
                                                      // inside the dispatch, so the second reply, already
                                                      // finished, must be dropped rather than delivered:
                                                      // calls stays at 1.
                                                      c.shutdown();
                                                  }));
    }
    std::this_thread::sleep_for(300ms); // both transfers are long done, nobody pumped yet
    client.dispatchResponses();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.pendingCount(), 0u);
}

// The headless script's "wait http" waits in real time, the game clock standing still, until
// every reply has been delivered; a transfer that does not finish within the bound fails the
// script.
TEST_F(Http, HeadlessWaitHttpDeliversEveryReplyWithinItsBound) {
    eng::HeadlessDriver driver;
    int replies = 0;
    const auto count = [&replies](HttpClient&, const HttpResponse&) { ++replies; };
    client.send(std::make_shared<HttpRequest>(server.url("/ok"), "ok", count));
    client.send(std::make_shared<HttpRequest>(server.url("/missing"), "missing", count));
    // Taken before the wait, so that the equality below shows that no frame ran meanwhile.
    const auto frames = eng::Director::instance().getTotalFrames();
    std::string error;
    EXPECT_TRUE(driver.runLine("wait http 10", error)) << error;
    EXPECT_EQ(replies, 2);
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(eng::Director::instance().getTotalFrames(), frames);

    client.send(std::make_shared<HttpRequest>(server.url("/silent"), "silent", count));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(driver.runLine("wait http 0.2", error));
    // The script must use up its whole bound before it reports failure, not give up early.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_EQ(error, "1 HTTP request still in flight after 0.2 s");
    // Without a number the line is rejected as malformed, though a request is still in flight.
    EXPECT_FALSE(driver.runLine("wait http", error));
    EXPECT_EQ(error, "bad \"wait\" line, expected: wait SECONDS or wait http SECONDS");
    // The silent request is still pending and its callback refers to replies. TearDown's shutdown
    // drops it without calling back, so that reference is not used after the test body ends.
    EXPECT_EQ(replies, 2);
}
