#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "Platform/Foundation/CurlTransport.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/support/CannedReplyServer.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/LoopbackHttpBackend.h"
#include "tests/support/ProxiedService.h"

using namespace platform;
using testing_support::LockAppTest;

class URLSessionTest : public LockAppTest {
  protected:
    std::optional<URLResponse> send(URLRequest request, double timeout = 60) {
        std::optional<URLResponse> result;
        URLSession::shared().start(std::move(request), [&](URLResponse r) { result = std::move(r); });
        runUntil([&] { return result.has_value(); }, timeout);
        return result;
    }
};

TEST(URLText, FormEncodingKeepsEveryReservedCharacterIntact) {
    struct Case {
        std::string value, encoded;
    } cases[] = {
        {"a&b=c", "a%26b%3Dc"},
        {"100%", "100%25"},
        {"1+1", "1%2B1"},
        {"a b", "a%20b"},
        {"锁", "%E9%94%81"},
        {"A-z.0_~", "A-z.0_~"},
        {"/?#[]@!$'()*,;:", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formEncode({{"k", c.value}}), "k=" + c.encoded) << c.value;
        EXPECT_EQ(percentDecode(percentEncode(c.value)), c.value);
    }
    EXPECT_EQ(formEncode({{"a", "1"}, {"b c", "2"}}), "a=1&b%20c=2");
    EXPECT_EQ(formEncode({}), "");
    EXPECT_EQ(percentDecode("a+b", true), "a b");
    EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
}

TEST(URLText, ParsesHostsAndKnowsLoopback) {
    auto p = parseURL("HTTP://LocalHost:8080/a/b?c");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->scheme, "http");
    EXPECT_EQ(p->host, "localhost");
    EXPECT_EQ(p->port, 8080);
    EXPECT_EQ(parseURL("https://[::1]:9/x")->host, "::1");
    EXPECT_EQ(parseURL("https://lockservice.invalid/")->port, 0);
    EXPECT_FALSE(parseURL("ftp://host/"));
    EXPECT_FALSE(parseURL("no url"));
    EXPECT_FALSE(parseURL("http://host:99999/"));
    for (auto h : {"localhost", "127.0.0.1", "127.9.8.7", "::1"}) EXPECT_TRUE(isLoopbackHost(h)) << h;
    for (auto h : {"128.0.0.1", "lockservice.invalid", "localhost.example", "::2"}) {
        EXPECT_FALSE(isLoopbackHost(h)) << h;
    }
}

TEST_F(URLSessionTest, LoopbackIsAlwaysReachableAndTestsMayForceTheAnswer) {
    EXPECT_TRUE(Reachability::isReachable("127.0.0.1"));
    Reachability::setOverride(false);
    EXPECT_FALSE(Reachability::isReachable("127.0.0.1"));
    Reachability::setOverride(std::nullopt);
    EXPECT_TRUE(Reachability::isReachable("localhost"));
}

// Without network nothing goes out, loopback included, and the failure comes on the loop at once; with
// the network back the next request goes out.
TEST_F(URLSessionTest, WithoutNetworkARequestFailsAtOnceAndNothingIsSent) {
    auto transport =
        InProcessTransport::install([](const URLRequest&, auto reply) { reply.respond(200, "ok"); });
    Reachability::setOverride(false);
    const Micros start = loop().now();
    for (const char* url : {"https://service.test/x", "http://127.0.0.1:9/x"}) {
        bool done = false;
        URLResponse got;
        URLSession::shared().start(URLRequest(url, "POST"), [&](URLResponse r) {
            done = true;
            got = std::move(r);
        });
        EXPECT_FALSE(done) << url;
        runUntil([&] { return done; });
        ASSERT_TRUE(got.error) << url;
        EXPECT_EQ(got.error->code, url_error::kNotConnectedToInternet) << url;
        EXPECT_EQ(got.error->domain, url_error::kDomain) << url;
    }
    EXPECT_EQ(loop().now(), start);
    EXPECT_TRUE(transport->requests().empty());
    Reachability::setOverride(std::nullopt);
    auto result = send(URLRequest("https://service.test/x", "POST"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->data, "ok");
}

TEST_F(URLSessionTest, InProcessReplyArrivesOnTheLoopNeverInsideStart) {
    auto transport = InProcessTransport::install(
        [](const URLRequest& r, auto reply) { reply.respond(201, "echo:" + r.body); });
    bool done = false;
    URLResponse got;
    URLRequest request("https://service.test/x", "POST");
    request.body = "a=1";
    URLSession::shared().start(request, [&](URLResponse r) {
        done = true;
        got = r;
    });
    EXPECT_FALSE(done);
    runUntil([&] { return done; });
    EXPECT_EQ(got.status, 201);
    EXPECT_EQ(got.data, "echo:a=1");
    EXPECT_FALSE(got.error);
    ASSERT_EQ(transport->requests().size(), 1u);
    EXPECT_EQ(transport->requests()[0].method, "POST");
}

TEST_F(URLSessionTest, TimeOutIsALoopTimerOfFifteenSeconds) {
    InProcessTransport::Responder held;
    auto transport = InProcessTransport::install([&](const URLRequest&, auto reply) { held = reply; });
    const Micros start = loop().now();
    auto result = send(URLRequest("https://service.test/slow", "POST"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->error);
    EXPECT_EQ(result->error->code, url_error::kTimedOut);
    EXPECT_EQ(result->error->domain, "NSURLErrorDomain");
    EXPECT_EQ(loop().now() - start, 15 * kMicrosPerSecond);
    EXPECT_EQ(transport->abortedCount(), 1u);
    EXPECT_FALSE(held.isOpen());
    held.respond(200, "late");  // dropped
    runFor(1);
}

TEST_F(URLSessionTest, CancelledTaskNeverCompletesAndAbortsItsTransfer) {
    auto transport = InProcessTransport::install([](const URLRequest&, auto) {});
    bool called = false;
    auto task = URLSession::shared().start(URLRequest("https://service.test/x", "POST"),
                                           [&](URLResponse) { called = true; });
    EXPECT_TRUE(task->isRunning());
    runFor(1);
    task->cancel();
    EXPECT_FALSE(task->isRunning());
    runFor(30);
    EXPECT_FALSE(called);
    EXPECT_EQ(transport->abortedCount(), 1u);
}

TEST_F(URLSessionTest, PlainHttpOnlyForLoopbackHosts) {
    auto transport =
        InProcessTransport::install([](const URLRequest&, auto reply) { reply.respond(200, "ok"); });
    auto refused = send(URLRequest("http://lockservice.example/", "POST"));
    ASSERT_TRUE(refused && refused->error);
    EXPECT_EQ(refused->error->code, url_error::kSecureConnectionRequired);
    auto unsupported = send(URLRequest("file:///etc/passwd", "GET"));
    ASSERT_TRUE(unsupported && unsupported->error);
    EXPECT_EQ(unsupported->error->code, url_error::kUnsupportedURL);
    EXPECT_TRUE(transport->requests().empty());
    auto allowed = send(URLRequest("http://127.0.0.1:1/", "POST"));
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->data, "ok");
}

// ---- libcurl against a loopback server

class CurlSessionTest : public URLSessionTest {
  protected:
    void SetUp() override {
        URLSessionTest::SetUp();
        auto& server = backend_.server();
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            lastParams_ = req.params;
            lastContentType_ = req.get_header_value("Content-Type");
            res.set_content("{\"rlt_code\":\"KX0000\"}", "application/json");
        });
        server.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.has_file("head")) uploaded_ = req.get_file_value("head");
            res.set_content("done", "text/plain");
        });
        server.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        backend_.start();
    }
    void TearDown() override {
        backend_.stop();
        URLSessionTest::TearDown();
    }
    std::string url(const std::string& path) const { return backend_.url(path); }

    httplib::Params lastParams_;
    std::string lastContentType_;
    httplib::MultipartFormData uploaded_;
    testing_support::LoopbackHttpBackend backend_;  // last: its handlers use the members above
};

TEST_F(CurlSessionTest, FormValuesReachTheServerUnchanged) {
    URLRequest request(url("/form"), "POST");
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    const std::string tricky = "a&b=c 100% 1+1 门锁";
    request.body = formEncode({{"name", tricky}, {"second", "2"}});
    const Micros start = loop().now();
    auto result = send(request);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->error);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->data, "{\"rlt_code\":\"KX0000\"}");
    EXPECT_EQ(lastParams_.size(), 2u);
    EXPECT_EQ(lastParams_.find("name")->second, tricky);
    EXPECT_EQ(lastContentType_, "application/x-www-form-urlencoded; charset=utf-8");
    // The reply was on its way outside the loop: the virtual clock did not jump to the time-out.
    EXPECT_LT(loop().now() - start, kMicrosPerSecond);
}

TEST_F(CurlSessionTest, MultipartUploadAndHttpStatus) {
    URLRequest request(url("/upload"), "POST");
    request.parts = {{"head", std::string("\x89PNG\0\1", 6), "head.png", "image/png"},
                     {"user_id", "7", "", ""}};
    auto result = send(request);
    ASSERT_TRUE(result && !result->error);
    EXPECT_EQ(result->data, "done");
    EXPECT_EQ(uploaded_.filename, "head.png");
    EXPECT_EQ(uploaded_.content, std::string("\x89PNG\0\1", 6));
    EXPECT_EQ(uploaded_.content_type, "image/png");

    auto missing = send(URLRequest(url("/missing"), "POST"));
    ASSERT_TRUE(missing && !missing->error);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->data, "not here");
}

TEST_F(CurlSessionTest, RefusedConnectionIsAnErrorOfTheDomain) {
    auto result = send(
        URLRequest("http://127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort()) + "/", "POST"));
    ASSERT_TRUE(result && result->error);
    EXPECT_EQ(result->error->code, url_error::kCannotConnectToHost);
}

// Plain http is HTTP/1.1 alone: requests started together each go out at once on a connection of
// their own, none waits for another's reply (a launch's list read must reach the service even when
// the token check's answer ends the session first).
TEST_F(CurlSessionTest, PlainHttpRequestsStartedTogetherWaitForNoOthersReply) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    testing_support::LoopbackHttpBackend peer;
    peer.server().Post("/held", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        // Bounded, so that a transport that waits for this reply fails the test instead of hanging it.
        released.wait_for(lock, testing_support::kHangGuard, [&] { return release; });
        res.set_content("held", "text/plain");
    });
    peer.server().Post("/form", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("form", "text/plain");
    });
    peer.start();
    std::optional<URLResponse> held, form;
    URLSession::shared().start(URLRequest(peer.url("/held"), "POST"),
                               [&](URLResponse r) { held = std::move(r); });
    URLSession::shared().start(URLRequest(peer.url("/form"), "POST"),
                               [&](URLResponse r) { form = std::move(r); });
    ASSERT_TRUE(runUntil([&] { return form.has_value(); }));
    EXPECT_FALSE(held.has_value()) << "the second request waited for the first one's reply";
    EXPECT_EQ(form->data, "form");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(runUntil([&] { return held.has_value(); }));
    EXPECT_EQ(held->data, "held");
}

TEST_F(CurlSessionTest, HttpsIsNeverDowngradedToPlainText) {
    // The loopback server speaks plain http only: a TLS handshake with it must fail, not fall back.
    auto result = send(URLRequest("https://127.0.0.1:" + std::to_string(backend_.port()) + "/form", "POST"));
    ASSERT_TRUE(result && result->error);
    EXPECT_EQ(result->error->code, url_error::kSecureConnectionFailed);
    EXPECT_TRUE(lastParams_.empty());
}

// Through a proxy the service's certificate is still checked: it counts only when the setting caFile
// names its authority; with the system's authorities or another one the request fails as untrusted and
// nothing reaches the service.
TEST_F(CurlSessionTest, AServicesCertificateCountsOnlyFromTheAuthorityTrusted) {
    testing_support::ProxiedService proxied(backend_.port(), home());
    testing_support::TestAuthority other(testing_support::kProxiedServiceName);
    ASSERT_TRUE(other.writeCertificate(home() / "other.pem"));
    const struct {
        const char* name;
        std::string caFile;
        int error;
    } cases[] = {
        {"its authority", (home() / "ca.pem").string(), 0},
        {"the system's", "", url_error::kServerCertificateUntrusted},
        {"another", (home() / "other.pem").string(), url_error::kServerCertificateUntrusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLSession::shared().setTransport(std::make_unique<CurlTransport>());  // no connection kept
        Settings::shared().set(kCAFileSetting, c.caFile);
        lastParams_.clear();
        URLRequest request(proxied.url() + "form", "POST");
        request.body = formEncode({{"k", "v"}});
        auto result = send(request);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->error ? result->error->code : 0, c.error);
        EXPECT_EQ(lastParams_.size(), c.error ? 0u : 1u);
    }
}

TEST_F(CurlSessionTest, CancelledTransferReportsNothing) {
    bool called = false;
    auto task =
        URLSession::shared().start(URLRequest(url("/form"), "POST"), [&](URLResponse) { called = true; });
    task->cancel();
    runFor(1);
    EXPECT_FALSE(called);
    EXPECT_EQ(loop().outstanding(), 0);
}

// However a transfer ends, its work goes back to the loop: afterwards the virtual clock jumps again
// instead of polling in real time.
TEST_F(CurlSessionTest, EveryEndOfATransferLetsTheClockJumpAgain) {
    enum class End { Replied, Failed, Aborted, TransportDropped };
    const struct {
        End end;
        std::string url;
    } cases[] = {
        {End::Replied, url("/form")},
        {End::Failed, "http://127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort()) + "/"},
        {End::Aborted, url("/form")},
        {End::TransportDropped, url("/form")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        auto transport = std::make_unique<CurlTransport>();
        std::optional<URLResponse> result;
        const auto id =
            transport->begin(URLRequest(c.url, "POST"), [&](URLResponse r) { result = std::move(r); });
        EXPECT_EQ(loop().outstanding(), 1);
        if (c.end == End::Aborted) {
            transport->abort(id);
        } else if (c.end == End::TransportDropped) {
            transport.reset();
        } else {
            ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
            EXPECT_EQ(static_cast<bool>(result->error), c.end == End::Failed);
        }
        // Checked first: a count left behind would make the wait below poll until the test times out.
        ASSERT_EQ(loop().outstanding(), 0);
        bool fired = false;
        const Micros start = loop().now();
        loop().postAfter(3600, [&] { fired = true; });
        EXPECT_TRUE(runUntil([&] { return fired; }, 3601));
        EXPECT_EQ(loop().now() - start, 3600 * kMicrosPerSecond);
        EXPECT_EQ(result.has_value(), c.end == End::Replied || c.end == End::Failed);
    }
}

// ---- kept-alive connections that end without a reply

namespace {

// A kept-alive reply naming the peer's connection it came on.
std::string replyNaming(int connection) {
    const std::string body = "connection " + std::to_string(connection);
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: keep-alive\r\n\r\n" + body;
}

// A loopback peer that takes one connection at a time. It answers each connection's first request
// at once, with a kept-alive reply naming the connection (counting those that brought a request),
// and then, as `Then` says: closes it; reads the next request whole and lets the connection go
// without a reply, or after the first bytes of its status line; or reads the next request whole and
// answers it only after the client has given up on it (closed its end).
class KeptConnectionPeer {
  public:
    enum class Then { Closes, DropsTheNext, CutsTheNextsStatusLine, AnswersTheNextLate };

    explicit KeptConnectionPeer(Then then) : then_(then) {
        std::tie(listener_, port_) = testing_support::bindLoopback();
        EXPECT_GE(listener_, 0);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~KeptConnectionPeer() {
        if (thread_.joinable()) received();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }
    // Until the peer has answered `n` connections' first requests (and closed them, when it closes
    // them): on the loopback its close has then reached this end.
    void awaitAnswered(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return answered_ >= n; });
    }
    // The bodies of the requests read whole, in order, once the peer is done with every connection
    // made before this call (the client must have closed its kept ones); the peer then stops.
    std::vector<std::string> received() {
        // A last connection, behind every earlier one in the queue, is the sign to stop.
        const int last = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = loopback(port_);
        EXPECT_EQ(::connect(last, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        (void)!::write(last, "STOP", 4);
        thread_.join();
        ::close(last);
        return received_;
    }

  private:
    static sockaddr_in loopback(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return addr;
    }
    // The next request's body, once read whole; none when the client let go or the peer is to stop.
    std::optional<std::string> readRequest(int fd, std::string& bytes) {
        char chunk[4096];
        while (true) {
            if (bytes.starts_with("STOP")) return std::nullopt;
            if (auto body = testing_support::takeRequest(bytes)) return body;
            const auto got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            bytes.append(chunk, static_cast<size_t>(got));
        }
    }
    void reply(int fd, int connection) {
        const std::string reply = replyNaming(connection);
        (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    void serve() {
        for (int connections = 0;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            // So that a test that failed half-way, leaving a client connection open, still ends.
            const timeval wait{testing_support::kHangGuard.count(), 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string bytes;
            auto first = readRequest(fd, bytes);
            if (!first) {
                const bool stop = bytes.starts_with("STOP");
                ::close(fd);
                if (stop) return;
                continue;
            }
            const int n = ++connections;
            received_.push_back(*first);
            reply(fd, n);
            if (then_ == Then::Closes) ::close(fd);
            {
                std::lock_guard lock(mutex_);
                answered_ = n;
            }
            changed_.notify_all();
            if (then_ == Then::Closes) continue;
            if (auto next = readRequest(fd, bytes)) {
                received_.push_back(*next);
                if (then_ == Then::AnswersTheNextLate) {
                    while (auto more = readRequest(fd, bytes)) received_.push_back(*more);
                    reply(fd, n);
                }
                if (then_ == Then::CutsTheNextsStatusLine) (void)!::send(fd, "HTTP/1.1 20", 11, MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }

    Then then_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<std::string> received_;  // the peer's thread's until it stops
    std::mutex mutex_;
    std::condition_variable changed_;
    int answered_ = 0;
    std::thread thread_;
};

}  // namespace

// Every request changes something at the service, so none goes out twice. A kept connection the peer
// closed is left for a fresh one before the request is written; a request whose kept connection ends
// without a reply after it was written, or that times out, fails, and the peer has it once. The next
// request goes out on a fresh connection. Alike through a proxy, whose CONNECT request is written on
// each new connection before the request.
TEST_F(URLSessionTest, ARequestReachesThePeerOnceWhateverItsKeptConnectionDoes) {
    using Then = KeptConnectionPeer::Then;
    struct Outcome {
        std::string reply;
        int error = 0;
    };
    const struct {
        const char* name;
        Then then;
        std::vector<Outcome> rounds;
    } cases[] = {
        {"closes", Then::Closes, {{"connection 1"}, {"connection 2"}, {"connection 3"}}},
        {"drops the next",
         Then::DropsTheNext,
         {{"connection 1"}, {"", url_error::kNetworkConnectionLost}, {"connection 2"}}},
        {"cuts the next's status line",
         Then::CutsTheNextsStatusLine,
         {{"connection 1"}, {"", url_error::kNetworkConnectionLost}, {"connection 2"}}},
        {"answers the next late",
         Then::AnswersTheNextLate,
         {{"connection 1"}, {"", url_error::kTimedOut}, {"connection 2"}}},
    };
    for (const auto& c : cases) {
        for (const auto& [multipart, proxied] :
             {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
            SCOPED_TRACE(std::string(c.name) + (multipart ? ", multipart" : ", form") +
                         (proxied ? ", proxied" : ""));
            URLSession::shared().setTransport(std::make_unique<CurlTransport>());
            KeptConnectionPeer peer(c.then);
            std::optional<testing_support::ProxiedService> proxy;
            if (proxied) proxy.emplace(peer.port(), home());
            std::vector<std::string> sent;
            for (size_t round = 1; round <= c.rounds.size(); ++round) {
                SCOPED_TRACE(round);
                const auto& expected = c.rounds[round - 1];
                URLRequest request(proxy ? proxy->url() : peer.url(), "POST");
                const std::string mark = "round-" + std::to_string(round);
                sent.push_back(mark);
                if (multipart) {
                    request.parts = {{"round", mark, "", ""}};
                } else {
                    request.body = formEncode({{"round", mark}});
                }
                // Short only where the answer never comes in time: the others wait for the peer as
                // long as a busy machine needs.
                request.timeout = expected.error == url_error::kTimedOut
                                      ? 1
                                      : static_cast<double>(testing_support::kHangGuard.count());
                auto result = send(request);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->error ? result->error->code : 0, expected.error);
                EXPECT_EQ(result->data, expected.reply);
                if (c.then == Then::Closes && !result->error) {
                    peer.awaitAnswered(static_cast<int>(round));
                    // Its close has reached this end when the proxy has let the tunnel go.
                    if (proxy) proxy->proxy().awaitEnded(static_cast<int>(round));
                }
            }
            URLSession::shared().setTransport(nullptr);  // closes the kept connections
            if (proxy) {
                EXPECT_GE(proxy->proxy().tunnels(), 2);
            }
            std::vector<std::string> received;  // the round of each request the peer read
            for (const auto& body : peer.received()) {
                const auto at = body.find("round-");
                received.push_back(at == std::string::npos ? body : body.substr(at, 7));
            }
            EXPECT_EQ(received, sent);
        }
    }
}

// ---- new connections and kept ones over TLS

namespace {

// A TLS peer on loopback, TLS 1.2 or 1.3 only, with the authority's certificate for 127.0.0.1. It
// answers each request with a kept-alive reply naming its connection, and does as `Does` says:
// - ends its side right after its handshake flight, before the client's first request (a server that
//   takes the connection and lets it go at once): for a client, the peer has closed a connection it
//   has only just opened;
// - after a connection's first reply, sends a new TLS 1.3 session ticket while the connection is idle
//   (a server may at any time), and answers the next request on it;
// - after a connection's first reply, sends TLS's closing alert and keeps the connection open.
class TlsPeer {
  public:
    enum class Does { ClosesAfterItsFirstFlight, SendsATicketWhileIdle, SaysCloseNotifyWhileIdle };

    TlsPeer(const testing_support::TestAuthority& authority, int version, Does does)
        : context_(authority.serverContext()),
          does_(does),
          server_([this](testing_support::LoopbackServer& server, int fd) { serve(server, fd); }) {
        SSL_CTX_set_min_proto_version(context_.get(), version);
        SSL_CTX_set_max_proto_version(context_.get(), version);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(server_.port()) + "/"; }
    // The connections that came (each a handshake begun).
    int handshakes() const { return connections_; }
    // Until the peer has spoken on an idle connection (a ticket, a closing alert).
    void awaitSpoken() const {
        for (int seen = spoken_; seen < 1; seen = spoken_) spoken_.wait(seen);
    }
    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    using Side = testing_support::LoopbackServer::Side;
    // Its handshake flight sent, then its end of the connection, the client's Finished still unread.
    static void closeAfterFirstFlight(testing_support::LoopbackServer& server, SSL* tls, int fd) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        while (SSL_get_state(tls) != TLS_ST_SW_FINISHED && server.readable({fd, nullptr})) {
            if (SSL_accept(tls) == 1) break;
        }
        ::shutdown(fd, SHUT_WR);
        char chunk[4096];
        while (server.readable({fd, nullptr}) && ::read(fd, chunk, sizeof chunk) > 0) {
        }
    }
    void serve(testing_support::LoopbackServer& server, int fd) {
        const int connection = ++connections_;
        // What it says goes at once, as a server's keep-alive does, not after the client's next ack.
        const int noDelay = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context_.get()), SSL_free);
        SSL_set_fd(tls.get(), fd);
        if (does_ == Does::ClosesAfterItsFirstFlight) return closeAfterFirstFlight(server, tls.get(), fd);
        if (SSL_accept(tls.get()) != 1) return;
        const Side side{fd, tls.get()};
        std::string bytes;
        for (int answered = 0;; ++answered) {
            auto body = testing_support::readRequest(server, side, bytes);
            if (!body) return;
            {
                std::lock_guard lock(mutex_);
                received_.push_back(*body);
            }
            const std::string reply = replyNaming(connection);
            if (!side.write(reply.data(), reply.size())) return;
            if (answered > 0) continue;
            if (does_ == Does::SendsATicketWhileIdle) {
                SSL_new_session_ticket(tls.get());
                SSL_do_handshake(tls.get());
            } else {
                SSL_shutdown(tls.get());
            }
            ++spoken_;
            spoken_.notify_all();
        }
    }

    std::shared_ptr<SSL_CTX> context_;
    Does does_;
    std::atomic<int> connections_ = 0;
    std::atomic<int> spoken_ = 0;
    std::mutex mutex_;
    std::vector<std::string> received_;
    testing_support::LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace

// Only a kept connection is looked at before a request is written into it, and only a close counts:
// a connection the peer let go of right after its handshake is not left for another (the request is
// written, and fails as a lost connection with its cause: one handshake, not one after another); a
// TLS 1.3 session ticket waiting on a kept connection is no close (the next request goes on it); TLS's
// closing alert is, with or without the end of the stream (the next request goes out on a new
// connection, once).
TEST_F(URLSessionTest, OnlyAKeptConnectionThePeerIsClosingIsLeftForANewOne) {
    using Does = TlsPeer::Does;
    testing_support::TestAuthority authority("127.0.0.1");
    ASSERT_TRUE(authority.trustIn(home()));
    const struct {
        const char* name;
        int version;
        Does does;
        std::vector<std::string> replies;  // of two requests, or of one ("" when it fails)
        int handshakes;
    } cases[] = {
        {"closes after its first flight", TLS1_3_VERSION, Does::ClosesAfterItsFirstFlight, {""}, 1},
        {"a ticket while idle",
         TLS1_3_VERSION,
         Does::SendsATicketWhileIdle,
         {"connection 1", "connection 1"},
         1},
        {"TLS 1.2 closing alert",
         TLS1_2_VERSION,
         Does::SaysCloseNotifyWhileIdle,
         {"connection 1", "connection 2"},
         2},
        {"TLS 1.3 closing alert",
         TLS1_3_VERSION,
         Does::SaysCloseNotifyWhileIdle,
         {"connection 1", "connection 2"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLSession::shared().setTransport(std::make_unique<CurlTransport>());
        TlsPeer peer(authority, c.version, c.does);
        std::vector<std::string> sent;
        for (const auto& expected : c.replies) {
            URLRequest request(peer.url(), "POST");
            sent.push_back("round=" + std::to_string(sent.size() + 1));
            request.body = sent.back();
            request.timeout = static_cast<double>(testing_support::kHangGuard.count());
            auto result = send(request);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->data, expected);
            if (expected.empty()) {
                ASSERT_TRUE(result->error);
                EXPECT_EQ(result->error->code, url_error::kNetworkConnectionLost);
                EXPECT_NE(url_error::failureReasonOf(*result->error), "");
                sent.clear();  // the peer reads nothing
            } else {
                EXPECT_FALSE(result->error);
                peer.awaitSpoken();
            }
        }
        URLSession::shared().setTransport(nullptr);
        EXPECT_EQ(peer.received(), sent);
        EXPECT_EQ(peer.handshakes(), c.handshakes);
    }
}

// ---- replies cut short, replies too long

// A reply whose headers never ended, or whose body ended before its length, is a lost connection with
// its cause for the request log, never a success with what came; a reply whose end is the close is
// whole. The peer read the request once in every case.
TEST_F(URLSessionTest, AReplyCutShortIsALostConnectionWithItsCause) {
    const struct {
        const char* name;
        std::string reply;
        long status;  // 0: a lost connection
        std::string data, cause;
    } cases[] = {
        {"inside a header", "HTTP/1.1 200 OK\r\nContent-Ty", 0, "", "头部"},
        {"after a header", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n", 0, "", "HTTP/1.1 200 OK"},
        {"inside the status line", "HTTP/1.1 20", 0, "", "libcurl"},
        {"before a byte", "", 0, "", "libcurl 错误 52"},
        {"inside its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0, "", "libcurl 错误 18"},
        {"inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", 0, "", "libcurl"},
        {"whole at the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nwhole", 200, "whole", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLSession::shared().setTransport(std::make_unique<CurlTransport>());
        testing_support::CannedReplyServer peer(c.reply);
        auto result = send(URLRequest(peer.url(), "POST"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->data, c.data);
        EXPECT_EQ(result->error ? result->error->code : 0, c.status ? 0 : url_error::kNetworkConnectionLost);
        const auto cause = result->error ? url_error::failureReasonOf(*result->error) : "";
        EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
        EXPECT_EQ(cause.empty(), !result->error);
        URLSession::shared().setTransport(nullptr);
        EXPECT_EQ(peer.requests(), 1);
    }
}

// A failure libcurl explains is told in its detailed words first (a person reads the host and port
// refused before a code), then its code, with the code's own text when the detailed words lack it,
// and none of its words twice.
TEST_F(URLSessionTest, LibcurlsFailureIsToldInItsDetailedWordsOnceThenItsCode) {
    testing_support::CannedReplyServer silent("");
    const auto refusedPort = std::to_string(testing_support::freeLoopbackPort());
    const struct {
        const char* name;
        std::string url, detail, words, tail;
    } cases[] = {
        {"a refused port", "http://127.0.0.1:" + refusedPort + "/",
         "Failed to connect to 127.0.0.1 port " + refusedPort, "Couldn't connect to server",
         ": Couldn't connect to server（libcurl 错误 7）"},
        {"no reply", silent.url(), "Empty reply from server", "Server returned nothing",
         "Empty reply from server（libcurl 错误 52：Server returned nothing (no headers, no data)）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLSession::shared().setTransport(std::make_unique<CurlTransport>());
        auto result = send(URLRequest(c.url, "POST"));
        URLSession::shared().setTransport(nullptr);
        ASSERT_TRUE(result && result->error);
        const auto cause = url_error::failureReasonOf(*result->error);
        EXPECT_EQ(cause.rfind(c.detail, 0), 0u) << cause;
        EXPECT_TRUE(cause.ends_with(c.tail)) << cause;
        const auto first = cause.find(c.words);
        EXPECT_NE(first, std::string::npos) << cause;
        EXPECT_EQ(cause.find(c.words, first + 1), std::string::npos) << cause;
    }
}

// What is read of a reply is bounded by its request (the session's bound unless it says otherwise): a
// longer reply ends with kDataLengthExceedsMaximum and its cause, refused at its length when it says
// one, cut at the bound when it does not; one of the bound's length is whole.
TEST_F(URLSessionTest, AReplyLongerThanItsBoundEndsWithItsCause) {
    const auto lengthSaid = [](size_t size) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
               "\r\nConnection: close\r\n\r\n" + std::string(size, 'x');
    };
    const auto chunked = [](size_t size) {
        char head[32];
        std::snprintf(head, sizeof head, "%zx\r\n", size);
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
               std::string(head) + std::string(size, 'x') + "\r\n0\r\n\r\n";
    };
    const auto toTheClose = [](size_t size) {
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(size, 'x');
    };
    const struct {
        const char* name;
        std::string reply;
        std::optional<size_t> bound;  // the session's when none
        size_t whole;                 // the reply's length when it is whole, else 0
        std::string cause;
    } cases[] = {
        {"its length said", lengthSaid(1001), 1000, 0, "回复长 1001 字节，超过了 1000 字节的上限"},
        {"its length after a tab",
         "HTTP/1.1 200 OK\r\nContent-Length:\t1001\r\nConnection: close\r\n\r\n" + std::string(1001, 'x'),
         1000, 0, "回复长 1001 字节，超过了 1000 字节的上限"},
        {"chunked", chunked(1001), 1000, 0, "超过了 1000 字节的上限"},
        {"to the close", toTheClose(1001), 1000, 0, "超过了 1000 字节的上限"},
        {"the bound's length", lengthSaid(1000), 1000, 1000, ""},
        {"the session's bound", chunked(kMaxReplyBytes + 1), std::nullopt, 0,
         "超过了 " + std::to_string(kMaxReplyBytes) + " 字节的上限"},
        {"within the session's bound", toTheClose(kMaxReplyBytes), std::nullopt, kMaxReplyBytes, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLSession::shared().setTransport(std::make_unique<CurlTransport>());
        testing_support::CannedReplyServer peer(c.reply);
        URLRequest request(peer.url(), "POST");
        if (c.bound) request.maxReplyBytes = *c.bound;
        auto result = send(request);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->data.size(), c.whole);
        EXPECT_EQ(result->error ? result->error->code : 0,
                  c.whole ? 0 : url_error::kDataLengthExceedsMaximum);
        if (result->error) {
            EXPECT_EQ(result->error->localizedDescription(), "资源超过了最大大小。");
            const auto cause = url_error::failureReasonOf(*result->error);
            EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
        }
        URLSession::shared().setTransport(nullptr);
        EXPECT_EQ(peer.requests(), 1);
    }
}
