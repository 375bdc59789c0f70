// The emulator's HTTP side against clients that misbehave on purpose: bodies that never arrive
// whole, bodies over the limit, and connections that open and stall. Loopback only; counts are
// bounded and every wait for the service has the hang guard, so a fault fails the test instead of
// hanging it, and a busy machine that runs the service slowly fails none.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/SmsCodeRoutes.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Json;
using lockservice::LockService;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing_support::kHangGuard;

namespace {

// One TCP connection to the service, spoken to byte by byte.
class RawConnection {
  public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void finishSending() { ::shutdown(fd_, SHUT_WR); }

    struct Reply {
        int status = 0;
        std::string body;
    };
    // The next reply, or nothing when the peer closes first or `limit` passes.
    std::optional<Reply> reply(milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        std::size_t headerEnd = std::string::npos, length = 0;
        while (true) {
            if (headerEnd == std::string::npos && (headerEnd = data_.find("\r\n\r\n")) != std::string::npos) {
                const auto at = data_.find("Content-Length: ");
                if (at == std::string::npos || at > headerEnd) return std::nullopt;
                length = std::stoul(data_.substr(at + 16));
            }
            if (headerEnd != std::string::npos && data_.size() >= headerEnd + 4 + length) {
                Reply reply{std::stoi(data_.substr(9, 3)), data_.substr(headerEnd + 4, length)};
                data_.erase(0, headerEnd + 4 + length);  // a pipelined reply may follow
                return reply;
            }
            if (!readSome(data_, deadline)) return std::nullopt;
        }
    }
    // Whether the service closed the connection by `deadline` (what it sent before is dropped); a
    // deadline passed already looks without waiting.
    bool closedBy(Clock::time_point deadline) {
        std::string ignored;
        while (readSome(ignored, deadline)) ignored.clear();
        return eof_;
    }

  private:
    bool readSome(std::string& data, Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) != 1) return false;
        char buffer[4096];
        const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool eof_ = false;
    std::string data_;
};

std::string post(const std::string& path, const std::string& headers, const std::string& body = {}) {
    return "POST /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}

std::string formHeaders(std::size_t length) {
    return "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(length) +
           "\r\n";
}

class HttpFrontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service.seed(testing_support::SeedWorld(2));
        ASSERT_GT(service.start(), 0);
        token = testing_support::signInOn(service, "owner");
    }
    // A battery upload of the owner's lock: a request that stores a row when it runs.
    static std::string uploadForm(const std::string& token) {
        return "access_token=" + token + "&phone_sn=SN&lock_id=5&power=50";
    }
    std::string uploadForm() const { return uploadForm(token); }
    static std::int64_t uploads(LockService& on) {
        return on.withDatabase([](SQLite::Database& db) {
            return db.execAndGet("SELECT COUNT(*) FROM lock_power_history").getInt64();
        });
    }
    std::int64_t uploads() { return uploads(service); }

    // Its bounds at the hang guard: a client that a busy machine keeps from its next request on a
    // connection (two hundred replies read between two rounds) is still answered. Tests of the bounds
    // start a service of their own.
    LockService service{testing_support::loopbackServiceOptions()};
    std::string token;
};

// One request on a connection of its own: the reply, or none when the service closes first (or hangs).
std::optional<RawConnection::Reply> exchange(int port, const std::string& path, const std::string& form) {
    RawConnection connection(port);
    if (!connection.connected() || !connection.send(post(path, formHeaders(form.size()), form)))
        return std::nullopt;
    return connection.reply(kHangGuard);
}

std::string codeOf(const std::optional<RawConnection::Reply>& reply) {
    if (!reply) return "(no reply)";
    const auto body = Json::parse(reply->body, nullptr, false);
    return body.is_object() ? body.value("rlt_code", "(no code)") : "(not JSON: " + reply->body + ")";
}

}  // namespace

TEST_F(HttpFrontTest, ABodyNotReadWholeIsRefusedWithItsOwnErrorAndChangesNothing) {
    const auto form = uploadForm();
    const auto chunk = [](const std::string& s) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", s.size());
        return size + s + "\r\n";
    };
    const std::string chunked =
        "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        // The whole form arrives in the first chunk; the second is malformed.
        {"malformed second chunk", post("lock/power_his_upload.do", chunked, chunk(form) + "zz\r\nxx\r\n"),
         400},
        {"chunks cut off", post("lock/power_his_upload.do", chunked, chunk(form)), 400},
        {"shorter than its length", post("lock/power_his_upload.do", formHeaders(form.size() + 10), form),
         400},
        {"a length that is not a number",
         post("lock/power_his_upload.do",
              "Content-Length: 1x\r\nContent-Type: application/x-www-form-urlencoded\r\n", form),
         400},
        {"two lengths",
         post("lock/power_his_upload.do", formHeaders(form.size()) + formHeaders(form.size()), form), 400},
        {"over the size limit", post("lock/power_his_upload.do", formHeaders(64 * 1024 * 1024), form), 413},
    };
    for (const auto& c : cases) {
        RawConnection connection(service.port());
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(connection.send(c.request));
        connection.finishSending();
        auto reply = connection.reply(kHangGuard);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name;
        const auto body = Json::parse(reply->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << c.name << ": " << reply->body;
        EXPECT_EQ(body.value("rlt_code", ""),
                  c.status == 413 ? lockservice::kBodyTooLarge : lockservice::kBodyIncomplete)
            << c.name << ": " << reply->body;
        EXPECT_EQ(reply->body.find("登录已失效"), std::string::npos) << c.name;
    }
    EXPECT_EQ(uploads(), 0);

    // The same upload read whole is stored.
    RawConnection connection(service.port());
    ASSERT_TRUE(connection.send(post("lock/power_his_upload.do", formHeaders(form.size()), form)));
    auto reply = connection.reply(kHangGuard);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(Json::parse(reply->body).value("rlt_code", ""), "KX0000");
    EXPECT_EQ(uploads(), 1);
}

TEST_F(HttpFrontTest, AFreshRequestIsAnsweredWhileTwoHundredConnectionsStall) {
    // Bounds past the hang guard: a fresh request queued behind the stalled ones would wait until they
    // are let go, and none is let go before.
    service.stop();
    lockservice::Options options;
    options.connections.requestReadTime = 2 * kHangGuard;
    options.connections.idleTime = 2 * kHangGuard;
    LockService patient(options);
    patient.seed({{"users", testing_support::seedUsers({{"7", "owner"}})}});
    ASSERT_GT(patient.start(), 0);
    const auto form = "access_token=" + testing_support::signInOn(patient, "owner") + "&phone_sn=SN";

    // Some say nothing, some stop inside the headers, some send headers and no body.
    const std::string stalls[] = {
        "",
        "POST /common/user/view.do HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le",
        post("common/user/view.do", formHeaders(100)),
    };
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(patient.port()));
        ASSERT_TRUE(stalled.back()->connected()) << i;
        ASSERT_TRUE(stalled.back()->send(stalls[i % 3]));
    }

    RawConnection fresh(patient.port());
    ASSERT_TRUE(fresh.connected());
    ASSERT_TRUE(fresh.send(post("common/user/view.do", formHeaders(form.size()), form)));
    // Answered while they are all held, however slowly a busy machine runs (the bench measures how
    // soon): one queued behind them would wait until their bound lets them go.
    auto reply = fresh.reply(kHangGuard);
    ASSERT_TRUE(reply) << "no answer while they stall";
    EXPECT_EQ(Json::parse(reply->body).value("rlt_code", ""), "KX0000");

    // They are all held: none was closed to make room.
    std::size_t open = 0;
    for (auto& connection : stalled) open += connection->closedBy(Clock::now()) ? 0 : 1;
    EXPECT_EQ(open, stalled.size());
}

TEST_F(HttpFrontTest, TwoHundredBusyClientsGetEveryAnswer) {
    // All loopback clients share one address: none may be turned away for the others.
    const auto form = "access_token=" + token + "&phone_sn=SN";
    const auto request = post("common/user/view.do", formHeaders(form.size()), form);
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(std::make_unique<RawConnection>(service.port()));
        ASSERT_TRUE(clients.back()->connected()) << i;
    }
    // Three rounds, each with every request out before any answer is read.
    const auto deadline = Clock::now() + kHangGuard;
    std::size_t answered = 0;
    for (int round = 0; round < 3; ++round) {
        for (auto& client : clients) ASSERT_TRUE(client->send(request));
        for (auto& client : clients) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            auto reply = client->reply(std::max(left, milliseconds(0)));
            if (reply && reply->status == 200 && Json::parse(reply->body).value("rlt_code", "") == "KX0000")
                ++answered;
        }
    }
    EXPECT_EQ(answered, 3 * clients.size());
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInTurn) {
    const auto form = "access_token=" + token + "&phone_sn=SN";
    RawConnection connection(service.port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(post("common/user/view.do", formHeaders(form.size()), form) +
                                post("no/such/route", formHeaders(3), "a=1") +
                                post("common/user/view.do", formHeaders(form.size()), form)));
    for (const char* expected : {"KX0000", "CM0404", "KX0000"}) {
        auto reply = connection.reply(kHangGuard);
        ASSERT_TRUE(reply) << expected;
        EXPECT_EQ(codeOf(reply), expected);
    }
}

// A POST with neither a body nor a length (curl -X POST sends one) has an empty body in HTTP/1.1: it is
// answered at once, not after the read bound, and the request after it on the connection is its own.
TEST_F(HttpFrontTest, APostWithNeitherBodyNorLengthIsAnsweredAsAnEmptyForm) {
    // The read bound far past the wait: a request held for a body until then is never answered here,
    // however long a busy machine takes to answer one read at once.
    service.stop();
    lockservice::Options options;
    options.connections.requestReadTime = 2 * kHangGuard;
    LockService patient(options);
    patient.seed(testing_support::SeedWorld(2));
    ASSERT_GT(patient.start(), 0);
    const auto form = "access_token=" + testing_support::signInOn(patient, "owner") + "&phone_sn=SN";
    RawConnection connection(patient.port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send("POST /common/server/timestamp.do HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                                post("common/user/view.do", formHeaders(form.size()), form)));
    auto first = connection.reply(kHangGuard);
    ASSERT_TRUE(first) << "no answer before the read bound";
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(codeOf(first), "CM0001") << "an empty form carries no session";
    EXPECT_EQ(codeOf(connection.reply(kHangGuard)), "KX0000");
}

TEST_F(HttpFrontTest, AClientThatStopsSendingGetsEveryAnswerBeforeTheClose) {
    const auto form = uploadForm();
    RawConnection connection(service.port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(post("lock/power_his_upload.do", formHeaders(form.size()), form) +
                                post("lock/power_his_upload.do", formHeaders(form.size()), form)));
    connection.finishSending();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(codeOf(connection.reply(kHangGuard)), "KX0000") << i;
    EXPECT_TRUE(connection.closedBy(Clock::now() + kHangGuard));
    EXPECT_EQ(uploads(), 2);
}

// Clients of three kinds keep the service busy from threads of their own while it stops: ones that
// keep their connection for several requests, ones that stop sending after their request, and ones
// whose request trickles in. The stop returns, every client ends with answers or a closed
// connection, and every upload answered as done was stored.
TEST_F(HttpFrontTest, AStopUnderLoadLetsEveryClientGo) {
    const auto form = uploadForm();
    const auto request = post("lock/power_his_upload.do", formHeaders(form.size()), form);
    const int port = service.port();
    std::atomic<int> stored = 0;
    std::atomic<bool> stopped = false;
    const auto client = [&](int kind) {
        // Bounded: a client that no stop ended gives up after this many connections.
        for (int round = 0; round < 2000 && !stopped; ++round) {
            RawConnection connection(port);
            if (!connection.connected()) return;
            for (int i = 0; i < (kind == 0 ? 3 : 1); ++i) {
                if (kind == 2) {
                    for (std::size_t at = 0; at < request.size(); at += request.size() / 4 + 1) {
                        if (!connection.send(request.substr(at, request.size() / 4 + 1))) return;
                        std::this_thread::sleep_for(milliseconds(1));
                    }
                } else if (!connection.send(request)) {
                    break;
                }
                if (kind == 1) connection.finishSending();
                const auto reply = connection.reply(kHangGuard);
                if (!reply) break;
                if (codeOf(reply) == "KX0000") ++stored;
            }
        }
    };
    std::vector<std::thread> clients;
    for (int i = 0; i < 12; ++i) clients.emplace_back(client, i % 3);
    const auto loaded = Clock::now() + kHangGuard;
    while (stored < 60 && Clock::now() < loaded) std::this_thread::sleep_for(milliseconds(5));
    EXPECT_GE(stored, 60);
    service.stop();
    stopped = true;
    for (auto& thread : clients) thread.join();
    EXPECT_FALSE(RawConnection(port).connected());
    EXPECT_GE(uploads(), stored);
}

TEST_F(HttpFrontTest, AtTheConnectionLimitTheLongestIdleGivesWay) {
    service.stop();
    lockservice::Options options;
    options.connections.connections = 4;
    options.connections.idleTime = 2 * kHangGuard;
    LockService small(options);
    ASSERT_GT(small.start(), 0);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawConnection>(small.port()));
        ASSERT_TRUE(idle.back()->connected());
        // Each answered once, so the service holds it, oldest first.
        ASSERT_TRUE(idle.back()->send(post("no/such/route", formHeaders(3), "a=1")));
        ASSERT_EQ(codeOf(idle.back()->reply(kHangGuard)), "CM0404") << i;
    }
    RawConnection newcomer(small.port());
    ASSERT_TRUE(newcomer.send(post("no/such/route", formHeaders(3), "a=1")));
    EXPECT_EQ(codeOf(newcomer.reply(kHangGuard)), "CM0404");
    EXPECT_TRUE(idle.front()->closedBy(Clock::now() + kHangGuard));
    for (std::size_t i = 1; i < idle.size(); ++i) EXPECT_FALSE(idle[i]->closedBy(Clock::now())) << i;
}

TEST_F(HttpFrontTest, AnIdleConnectionIsLetGoAtTheIdleBound) {
    service.stop();
    lockservice::Options options;
    options.connections.idleTime = milliseconds(300);
    LockService quick(options);
    ASSERT_GT(quick.start(), 0);
    RawConnection silent(quick.port()), answered(quick.port());
    ASSERT_TRUE(answered.send(post("no/such/route", formHeaders(3), "a=1")));
    ASSERT_EQ(codeOf(answered.reply(kHangGuard)), "CM0404");
    const auto started = Clock::now();
    EXPECT_TRUE(silent.closedBy(started + kHangGuard));
    EXPECT_TRUE(answered.closedBy(started + kHangGuard));
}

TEST_F(HttpFrontTest, ARequestThatTricklesInIsCutOffAtTheReadBound) {
    service.stop();
    lockservice::Options options;
    options.connections.requestReadTime = milliseconds(300);
    LockService quick(options);
    ASSERT_GT(quick.start(), 0);
    RawConnection connection(quick.port());
    ASSERT_TRUE(connection.connected());
    // One header byte every 50 ms never lets a single read wait long, but the request as a whole
    // takes far longer than the bound.
    const auto request =
        post("common/user/view.do", "X-Padding: " + std::string(60, 'a') + "\r\n" + formHeaders(0));
    // Cut off before its last byte, however slowly a busy machine runs either side (no bound on the
    // time it took): only a bound on the request as a whole ends it early.
    std::size_t sent = 0;
    bool cutOff = false;
    while (sent < request.size() && !cutOff) {
        cutOff = !connection.send(request.substr(sent++, 1)) ||
                 connection.closedBy(Clock::now() + milliseconds(50));
    }
    EXPECT_TRUE(cutOff);
    EXPECT_LT(sent, request.size());
}

TEST_F(HttpFrontTest, TextThatIsNotUtf8IsRefusedAndBreaksNoLaterReply) {
    service.seed(testing_support::SeedWorld(2)
                     .users({{"8", "member"}})
                     .member("8")
                     .table("unlock_records",
                            {{{"lock_id", "5"}, {"op_time", 1000}, {"op_way", 1}, {"open_user_id", "8"}}}));
    const auto member = testing_support::signInOn(service, "member");
    const auto renamed = exchange(service.port(), "common/user/edit.do",
                                  "access_token=" + member + "&phone_sn=SN&name=%FF%FE");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 200);
    EXPECT_EQ(codeOf(renamed), lockservice::kCodeParameterError);

    const auto owner = "access_token=" + token + "&phone_sn=SN&lock_id=5";
    for (const auto& [path, form] :
         {std::pair{"lock/auth_user.do", owner},
          {"lock/open_lock_his_list.do", owner + "&search_time_start=0&search_time_end=9999999"}}) {
        const auto listed = exchange(service.port(), path, form);
        ASSERT_TRUE(listed) << path;
        EXPECT_EQ(listed->status, 200) << path;
        EXPECT_EQ(codeOf(listed), "KX0000") << path;
    }
}

// A form body is read as application/x-www-form-urlencoded defines it, by the HTTP front and by the
// in-process answer tests and the flow sweep reach the emulator through: fields split at "&", a name
// ends at the first "=", "+" is a blank and "%XX" a byte (either case), and a "%" not followed by two
// hexadecimal digits stays as it is. A sign-in with the password so written tells which was read.
TEST_F(HttpFrontTest, AFormBodyIsReadAsTheFormEncodingDefinesIt) {
    const struct {
        const char* password;  // as the account holds it
        const char* written;   // as the body writes it
        bool signsIn;
    } kCases[] = {
        {"a b", "a+b", true},
        {"a+b", "a%2Bb", true},
        {"a+b", "a+b", false},
        {"a&b=c", "a%26b%3dc", true},
        {"a=b", "a=b", true},
        {"100%", "100%25", true},
        {"%zz%4", "%zz%4", true},
        {"#?/\\'\" x", "%23%3F%2F%5C%27%22+x", true},
    };
    for (const auto& c : kCases) {
        service.seed({{"users", {{{"user_id", "40"}, {"account", "encoded"}, {"password", c.password}}}}});
        const std::string form = std::string("account=encoded&password=") + c.written + "&phone_sn=SN";
        const char* expected = c.signsIn ? "KX0000" : "U02031";
        EXPECT_EQ(codeOf(exchange(service.port(), "common/user/login", form)), expected)
            << "over HTTP: " << c.written << " for " << c.password;
        platform::URLRequest request(std::string("http://in.process/common/user/login"), "POST");
        request.body = form;
        const auto answer = testing_support::answerOf(service, "http://in.process/", request);
        EXPECT_EQ(codeOf(RawConnection::Reply{200, answer ? answer->body : ""}), expected)
            << "in process: " << c.written << " for " << c.password;
    }
}

TEST_F(HttpFrontTest, ARouteThatFailsAnswersTheGenericErrorAsJson) {
    service.stop();
    LockService failing;
    failing.route("test/unprintable", [](const lockservice::Form&) {
        return lockservice::success({{"name", "\xFF\xFE"}});
    });
    failing.route("test/throws", [](const lockservice::Form&) -> Json { throw 7; });
    failing.getRoute("test/get-throws", [](const lockservice::Form&) -> lockservice::RawReply { throw 7; });
    ASSERT_GT(failing.start(), 0);
    for (const char* path : {"test/unprintable", "test/throws"}) {
        const auto reply = exchange(failing.port(), path, "a=1");
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 200) << path;
        EXPECT_EQ(codeOf(reply), "CM9999") << path;
    }
    RawConnection connection(failing.port());
    ASSERT_TRUE(connection.send("GET /test/get-throws HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto got = connection.reply(kHangGuard);
    ASSERT_TRUE(got);
    EXPECT_LT(got->status, 500);
    EXPECT_EQ(codeOf(got), "CM9999");
}

// A start on a port something else holds fails, saying so, and leaves the service stopped, so it can
// be tried again; once the port is free, the stopped service listens there again with its records.
// A second emulator on the port of a running one fails too: two would split the connections between
// their databases.
TEST_F(HttpFrontTest, AStartOnATakenPortFailsAndCanBeTriedAgain) {
    const int port = service.port();
    LockService second;
    std::error_code failure;
    EXPECT_EQ(second.start(port, failure), -1);
    EXPECT_EQ(failure, std::errc::address_in_use);
    EXPECT_FALSE(second.isRunning());
    service.stop();
    EXPECT_FALSE(service.isRunning());
    EXPECT_FALSE(RawConnection(port).connected());
    // A listener without port sharing.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    EXPECT_EQ(service.start(port, failure), -1);
    EXPECT_EQ(failure, std::errc::address_in_use);
    EXPECT_FALSE(service.isRunning());
    ::close(holder);
    ASSERT_EQ(service.start(port), port);
    EXPECT_TRUE(service.isRunning());
    EXPECT_EQ(service.start(port), port);  // running already: nothing changes
    RawConnection connection(port);
    ASSERT_TRUE(connection.connected());
    const auto form = uploadForm();
    ASSERT_TRUE(connection.send(post("lock/power_his_upload.do", formHeaders(form.size()), form)));
    const auto reply = connection.reply(kHangGuard);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->body)["rlt_code"], "KX0000") << reply->body;
    EXPECT_EQ(uploads(), 1);
}

// A hung request is never answered, and holds its connection but no worker: with a single worker the
// same path is answered on another connection meanwhile. It does not run, outlives the idle bound,
// and is let go at the hold bound, or at once when the service stops. Each bound is told from the
// other by setting one far away, never by how long a step took: a busy machine runs steps slowly.
TEST_F(HttpFrontTest, AHungRequestHoldsItsConnectionButNoWorker) {
    service.stop();
    const auto single = [](milliseconds idle, milliseconds hold) {
        lockservice::Options options;
        options.connections.workers = 1;
        options.connections.idleTime = idle;
        options.connections.holdTime = hold;
        auto started = std::make_unique<LockService>(options);
        started->seed(testing_support::SeedWorld(2));
        started->start();
        return started;
    };
    // The owner's upload, and the next one on `on` hangs.
    const auto hangNextUpload = [](LockService& on) {
        on.setNextMishap("lock/power_his_upload.do", LockService::Mishap::Hang);
        const auto form = uploadForm(testing_support::signInOn(on, "owner"));
        return post("lock/power_his_upload.do", formHeaders(form.size()), form);
    };

    const milliseconds idleTime(200), holdTime = 2 * kHangGuard;
    const auto idling = single(idleTime, holdTime);
    ASSERT_GT(idling->port(), 0);
    const auto request = hangNextUpload(*idling);
    RawConnection hung(idling->port());
    ASSERT_TRUE(hung.send(request));
    RawConnection other(idling->port());
    ASSERT_TRUE(other.send(request));
    EXPECT_EQ(codeOf(other.reply(kHangGuard)), "KX0000");
    EXPECT_FALSE(hung.reply(milliseconds(500)));
    // A connection opened after it is let go at the idle bound; the hung one outlives it.
    RawConnection idle(idling->port());
    ASSERT_TRUE(idle.connected());
    EXPECT_TRUE(idle.closedBy(Clock::now() + kHangGuard));
    EXPECT_FALSE(hung.closedBy(Clock::now() + idleTime)) << "let go at the idle bound";
    EXPECT_EQ(uploads(*idling), 1);
    const auto stopping = Clock::now();
    idling->stop();
    EXPECT_TRUE(hung.closedBy(Clock::now() + kHangGuard));
    EXPECT_LT(Clock::now() - stopping, holdTime) << "the stop waited for the hold bound";
    EXPECT_EQ(uploads(*idling), 1);

    // The hold bound lets it go while the idle bound is past the guard.
    const auto holding = single(2 * kHangGuard, milliseconds(300));
    ASSERT_GT(holding->port(), 0);
    RawConnection held(holding->port());
    ASSERT_TRUE(held.send(hangNextUpload(*holding)));
    EXPECT_TRUE(held.closedBy(Clock::now() + kHangGuard)) << "held past the hold bound";
    EXPECT_EQ(uploads(*holding), 0);
}

// A garbled reply is a proxy's error page, and the request does not run; the next one does.
TEST_F(HttpFrontTest, AGarbledReplyIsAPageThatIsNotJsonAndChangesNothing) {
    service.setNextMishap("lock/power_his_upload.do", LockService::Mishap::Garble);
    const auto garbled = exchange(service.port(), "lock/power_his_upload.do", uploadForm());
    ASSERT_TRUE(garbled);
    EXPECT_EQ(garbled->status, lockservice::kGarbledStatus);
    EXPECT_EQ(garbled->body, lockservice::kGarbledPage);
    EXPECT_TRUE(Json::parse(garbled->body, nullptr, false).is_discarded());
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(codeOf(exchange(service.port(), "lock/power_his_upload.do", uploadForm())), "KX0000");
    EXPECT_EQ(uploads(), 1);
}
