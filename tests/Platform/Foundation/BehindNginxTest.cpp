// libcurl's transport against real server software: nginx from the machine's packages terminating TLS
// in front of a loopback service, as a deployment runs it. nginx keeps its own time, so its idle
// limits are short and the pauses real (a few seconds in all); every case is bounded in time.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "Platform/Foundation/CurlTransport.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/support/ConnectionRelay.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/LoopbackHttpBackend.h"
#include "tests/support/NginxFront.h"

using namespace platform;
using testing_support::ConnectionRelay;
using testing_support::NginxFront;
using testing_support::NginxOptions;

namespace {

using Seconds = std::chrono::duration<double>;

class BehindNginxTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        if (NginxFront::program().empty()) {
            if (NginxFront::required()) FAIL() << "nginx is not installed, and CI installs it";
            GTEST_SKIP() << "nginx is not installed (scripts/setup.sh installs it)";
        }
        backend_.server().Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                received_.push_back(req.path + " " + req.get_param_value("mark"));
            }
            res.set_content("{\"rlt_code\":\"KX0000\",\"path\":\"" + req.path + "\"}", "application/json");
        });
        backend_.start();
        ASSERT_TRUE(authority_.trustIn(home()));
    }
    void TearDown() override {
        URLSession::shared().setTransport(nullptr);  // closes curl's kept connections
        front_.reset();
        backend_.stop();
        LockAppTest::TearDown();
    }

    // A front of its own (a folder per name) with a transport that keeps no connection of an earlier one.
    NginxFront& front(const std::string& name, NginxOptions options = {}) {
        URLSession::shared().setTransport(nullptr);
        front_.reset();
        front_.emplace(authority_, backend_.port(), home() / ("nginx-" + name), std::move(options));
        EXPECT_TRUE(front_->running()) << front_->errors();
        return *front_;
    }
    // A request to the front, or to `relay` in front of it.
    URLRequest request(const std::string& path, const std::string& mark,
                       const ConnectionRelay* relay = nullptr) const {
        URLRequest r((relay ? relay->url() : front_->url()) + path, "POST");
        r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        r.body = formEncode({{"mark", mark}});
        return r;
    }
    // Sends the requests together and runs the loop until each is answered: their replies in order.
    std::vector<URLResponse> sendTogether(const std::vector<URLRequest>& requests) {
        std::vector<std::optional<URLResponse>> replies(requests.size());
        for (size_t i = 0; i < requests.size(); ++i)
            URLSession::shared().start(requests[i],
                                       [&replies, i](URLResponse r) { replies[i] = std::move(r); });
        runUntil([&] {
            return std::all_of(replies.begin(), replies.end(), [](const auto& r) { return r.has_value(); });
        });
        std::vector<URLResponse> out;
        for (auto& r : replies) out.push_back(r.value_or(URLResponse{0, {}, url_error::make(-1)}));
        return out;
    }
    URLResponse post(const std::string& path, const std::string& mark,
                     const ConnectionRelay* relay = nullptr) {
        return sendTogether({request(path, mark, relay)}).front();
    }
    static int errorOf(const URLResponse& r) { return r.error ? r.error->code : 0; }
    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    void clearReceived() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

    testing_support::TestAuthority authority_{"127.0.0.1"};
    // No proxy of the machine's in the way.
    testing_support::ScopedProxyEnvironment noProxy_;
    std::optional<NginxFront> front_;

  private:
    std::mutex mutex_;
    std::vector<std::string> received_;
    testing_support::LoopbackHttpBackend backend_;  // last: its handler uses the members above
};

}  // namespace

// A service that closes idle connections (TLS's closing alert, then its end of the connection) after
// its time-out: a request after a longer pause goes out on a new connection and reaches it once; one
// after a shorter pause goes on the kept connection. The time-outs leave seconds to spare past the
// shorter pause, for a busy machine that sends late; the client's own bound (under four seconds) lets
// them be no longer.
TEST_F(BehindNginxTest, ARequestAfterTheServicesIdleLimitReachesItOnceOnANewConnection) {
    const struct {
        const char* timeout;
        double shorter, longer;
    } cases[] = {{"2s", 0.1, 2.5}, {"3s", 0.1, 3.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeout);
        auto& nginx = front(c.timeout, {.keepaliveTimeout = c.timeout});
        const std::vector<std::pair<double, std::string>> steps = {
            {0, "first"}, {c.shorter, "shorter"}, {c.longer, "longer"}, {c.shorter, "then"}};
        const auto before = received().size();
        for (const auto& [pause, mark] : steps) {
            std::this_thread::sleep_for(Seconds(pause));
            const auto reply = post("", mark);
            EXPECT_EQ(errorOf(reply), 0) << mark;
            EXPECT_EQ(reply.status, 200) << mark;
        }
        const auto got = received();
        EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(before), got.end()),
                  (std::vector<std::string>{"/ first", "/ shorter", "/ longer", "/ then"}));
        const auto log = nginx.log(4);
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[1].connection, log[0].connection) << "kept after the shorter pause";
        EXPECT_NE(log[2].connection, log[1].connection) << "closed by the service after the longer one";
        EXPECT_EQ(log[3].connection, log[2].connection);
    }
}

// A reload (a certificate renewal, a deploy) closes the idle connections of the old workers: the next
// request goes out on a new connection and reaches the service once.
TEST_F(BehindNginxTest, ARequestAfterAReloadReachesTheServiceOnce) {
    auto& nginx = front("reload");
    EXPECT_EQ(errorOf(post("", "before")), 0);
    nginx.reload();
    EXPECT_EQ(errorOf(post("", "after")), 0);
    EXPECT_EQ(received(), (std::vector<std::string>{"/ before", "/ after"}));
    const auto log = nginx.log(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].connection, log[1].connection);
}

// Requests close together share one connection, and so one TLS handshake, over HTTP/1.1 and HTTP/2.
TEST_F(BehindNginxTest, RequestsCloseTogetherShareOneConnection) {
    for (bool http2 : {false, true}) {
        SCOPED_TRACE(http2 ? "HTTP/2" : "HTTP/1.1");
        auto& nginx = front(http2 ? "shared2" : "shared1", {.http2 = http2});
        for (int i = 0; i < 10; ++i) EXPECT_EQ(errorOf(post("", "r" + std::to_string(i))), 0);
        std::set<long> connections;
        for (const auto& e : nginx.log(10)) connections.insert(e.connection);
        EXPECT_EQ(connections.size(), 1u);
    }
}

// Over HTTP/2 a service that takes two requests a connection refuses the streams past them (GOAWAY's
// last stream id): while a screen sends four requests together, each reaches the service once.
TEST_F(BehindNginxTest, StreamsAServiceRefusedAreSentAgainEachOnce) {
    auto& nginx = front("goaway", {.keepaliveRequests = 2, .http2 = true});
    std::vector<std::string> expected;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const auto mark = [round](int i) { return std::to_string(round) + "-" + std::to_string(i); };
        EXPECT_EQ(errorOf(post("", mark(0))), 0);
        expected.push_back("/ " + mark(0));
        std::vector<URLRequest> together;
        for (int i = 1; i <= 4; ++i) {
            together.push_back(request("", mark(i)));
            expected.push_back("/ " + mark(i));
        }
        for (const auto& reply : sendTogether(together)) {
            EXPECT_EQ(errorOf(reply), 0);
            EXPECT_EQ(reply.status, 200);
        }
    }
    auto got = received();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(nginx.log(expected.size()).size(), expected.size());
}

// A moved path (307, 308) is followed to the same scheme and host with the method and body kept, three
// hops at most (the transport's limit); a redirect to another host, to plain http or past the hops is
// handed back as it came.
TEST_F(BehindNginxTest, RedirectsAreFollowedWithinTheServiceOnly) {
    const std::string elsewhere = "https://localhost:";  // the same machine by another name
    auto& nginx =
        front("redirects",
              {.locations = "    location = /moved { return 307 /target; }\n"
                            "    location = /moved-for-good { return 308 /moved; }\n"
                            "    location = /away { return 307 https://localhost:$server_port/target; }\n"
                            "    location = /plain { return 307 http://127.0.0.1:$server_port/target; }\n"
                            "    location = /round { return 307 /round; }\n"});
    const struct {
        const char* path;
        long status;
        const char* reached;  // what the service got, or nothing
        size_t requests;      // those nginx took: the first and each hop followed
    } cases[] = {
        {"moved", 200, "/target moved", 2},                    // /moved, /target
        {"moved-for-good", 200, "/target moved-for-good", 3},  // /moved-for-good, /moved, /target
        {"away", 307, nullptr, 1},                             // handed back
        {"plain", 307, nullptr, 1},                            // handed back
        {"round", 307, nullptr, 4},                            // the first and three hops
    };
    size_t logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto before = received().size();
        const auto reply = post(c.path, c.path);
        EXPECT_EQ(errorOf(reply), 0);
        EXPECT_EQ(reply.status, c.status);
        const auto got = received();
        EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(before), got.end()),
                  c.reached ? std::vector<std::string>{c.reached} : std::vector<std::string>{});
        logged += c.requests;
        EXPECT_EQ(nginx.log(logged).size(), logged);
    }
    EXPECT_EQ(NginxFront::countOf(nginx.log(logged), "/round"), 4u);
}

// A service that reads a request on a kept connection and closes it without a reply may have carried
// it out: the request fails as a lost connection and is never sent again.
TEST_F(BehindNginxTest, ARequestTheServiceReadAndDroppedFailsAndIsSentOnce) {
    for (bool http2 : {false, true}) {
        SCOPED_TRACE(http2 ? "HTTP/2" : "HTTP/1.1");
        auto& nginx = front(http2 ? "drop2" : "drop1",
                            {.http2 = http2, .locations = "    location = /drop { return 444; }\n"});
        EXPECT_EQ(errorOf(post("", "kept")), 0);
        const auto dropped = post("drop", "dropped");
        EXPECT_NE(errorOf(dropped), 0);
        EXPECT_EQ(dropped.status, 0);
        EXPECT_EQ(errorOf(post("", "next")), 0);
        EXPECT_EQ(NginxFront::countOf(nginx.log(3), "/drop"), 1u);
    }
}

// The service's idle close crossing a request on the way (a relay holds its last words until the
// request has been written into the closed connection). Over HTTP/2 its GOAWAY names the last stream it
// took: the request's stream is past it, so the request goes out again on a new connection and reaches
// the service once. Over HTTP/1.1 nothing tells a request the service never read from one it read and
// dropped: it fails as a lost connection with its cause, and is not sent again.
TEST_F(BehindNginxTest, ARequestCrossingTheServicesIdleCloseGoesOutAgainWhereHttp2SaysItWasNotTaken) {
    const struct {
        bool http2;
        ConnectionRelay::End end;
        int error;
        size_t reached;  // the second request, at the service
        int handshakes;  // connections through the relay
    } cases[] = {
        {true, ConnectionRelay::End::Close, 0, 1, 2},
        {true, ConnectionRelay::End::Reset, 0, 1, 2},
        {false, ConnectionRelay::End::Close, url_error::kNetworkConnectionLost, 0, 1},
        {false, ConnectionRelay::End::Reset, url_error::kNetworkConnectionLost, 0, 1},
    };
    for (const auto& c : cases) {
        const bool reset = c.end == ConnectionRelay::End::Reset;
        SCOPED_TRACE(std::string(c.http2 ? "HTTP/2" : "HTTP/1.1") + (reset ? ", reset" : ", closed"));
        auto& nginx = front(std::string("crossing") + (c.http2 ? "2" : "1") + (reset ? "r" : "c"),
                            {.keepaliveTimeout = "200ms", .http2 = c.http2});
        ConnectionRelay relay(nginx.port());
        const auto before = received().size();
        EXPECT_EQ(errorOf(post("", "first", &relay)), 0);
        relay.hold(c.end);
        ASSERT_TRUE(relay.awaitServerClosed());
        const auto crossing = post("", "crossing", &relay);
        EXPECT_EQ(errorOf(crossing), c.error);
        if (crossing.error) {
            EXPECT_FALSE(url_error::failureReasonOf(*crossing.error).empty());
        }
        EXPECT_GT(relay.dropped(), 0u);
        const auto got = received();
        EXPECT_EQ(std::count(got.begin() + static_cast<long>(before), got.end(), "/ crossing"), c.reached);
        EXPECT_EQ(relay.connections(), c.handshakes);
    }
}

// A service that closes each connection after its reply (Connection: close): every request costs one
// connection and one handshake, those after the first resuming the TLS session, over TLS 1.2 and 1.3
// (whose session tickets come after the handshake and must not be taken for the service speaking).
TEST_F(BehindNginxTest, AServiceThatClosesEachConnectionCostsOneHandshakeARequest) {
    for (const char* protocols : {"TLSv1.2", "TLSv1.3"}) {
        SCOPED_TRACE(protocols);
        auto& nginx =
            front(std::string("close-") + protocols, {.keepaliveTimeout = "0", .protocols = protocols});
        ConnectionRelay relay(nginx.port());
        constexpr int kRequests = 10;
        const auto before = received().size();
        for (int i = 0; i < kRequests; ++i) {
            const auto reply = post("", "r" + std::to_string(i), &relay);
            EXPECT_EQ(errorOf(reply), 0) << i;
            EXPECT_EQ(reply.status, 200) << i;
        }
        EXPECT_EQ(received().size() - before, static_cast<size_t>(kRequests));
        EXPECT_EQ(relay.connections(), kRequests);
        const auto [connections, resumed] = NginxFront::connectionsOf(nginx.log(kRequests));
        EXPECT_EQ(connections, static_cast<size_t>(kRequests));
        EXPECT_EQ(resumed, static_cast<size_t>(kRequests - 1));
    }
}

// Ten requests started together (the home screen's burst), twice. Over HTTP/2 they share one connection
// and one handshake. Over HTTP/1.1 (here a service that closes each connection after its reply) each
// needs a connection of its own, opened once the first one's handshake is done, offering the TLS
// session known by then: over TLS 1.2 the first one's, which nginx resumes; over TLS 1.3 the session
// tickets come after the handshake, and how many connections offering one nginx resumes is its own
// choice. Each request reaches the service once, and no connection is opened for nothing.
TEST_F(BehindNginxTest, ABurstSharesConnectionsAsFarAsTheProtocolAllows) {
    constexpr size_t kBurst = 10;
    const struct {
        bool http2;
        std::string protocols;
        size_t connections;                               // each burst's
        std::optional<size_t> firstResumed, nextResumed;  // of each burst's, when they are known
    } cases[] = {
        {true, "TLSv1.2 TLSv1.3", 1, 0, 0},
        {false, "TLSv1.2", kBurst, kBurst - 1, kBurst},
        {false, "TLSv1.3", kBurst, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.http2 ? "HTTP/2, " : "HTTP/1.1, ") + c.protocols);
        auto& nginx =
            front(std::string(c.http2 ? "burst2-" : "burst1-") + c.protocols.substr(c.protocols.size() - 3),
                  {.keepaliveTimeout = c.http2 ? "75s" : "0", .http2 = c.http2, .protocols = c.protocols});
        ConnectionRelay relay(nginx.port());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            std::vector<URLRequest> burst;
            for (size_t i = 0; i < kBurst; ++i)
                burst.push_back(request("", std::to_string(round) + "-" + std::to_string(i), &relay));
            for (const auto& reply : sendTogether(burst)) EXPECT_EQ(errorOf(reply), 0);
            const auto log = nginx.log(kBurst * (round + 1));
            ASSERT_EQ(log.size(), kBurst * (round + 1));
            const auto [connections, resumed] =
                NginxFront::connectionsOf({log.begin() + static_cast<long>(kBurst * round), log.end()});
            EXPECT_EQ(connections, c.connections);
            const auto expected = round == 0 ? c.firstResumed : c.nextResumed;
            if (expected) {
                EXPECT_EQ(resumed, *expected);
            }
        }
        EXPECT_EQ(relay.connections(), static_cast<int>(c.http2 ? 1 : 2 * kBurst));
        EXPECT_EQ(received().size(), 2 * kBurst);
        URLSession::shared().setTransport(nullptr);
        clearReceived();
    }
}
