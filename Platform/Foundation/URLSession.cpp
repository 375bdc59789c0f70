/*
 * Runs URL requests on the main loop and supplies the text helpers they need. start() wraps the
 * caller's completion, checks the scheme, host and forced network state, then either posts an
 * error or hands the request to the transport through a SessionTask. The task holds the completion
 * and gives it up once, to whichever comes first of the answer, the time-out or a cancel.
 * InProcessTransport fills the transport's role with a handler; its open transfers and its
 * Responders share one State, so an abort reaches a Responder the handler has kept.
 */
#include "Platform/Foundation/URLSession.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "Platform/Foundation/CurlTransport.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TapWork.h"

namespace platform {

namespace url_error {
ErrorPtr make(int code) {
    // The phone's own descriptions of these codes.
    static const std::map<int, const char*> kDescriptions = {
        {kCancelled, "已取消"},
        {kBadURL, "URL 错误"},
        {kTimedOut, "请求超时。"},
        {kUnsupportedURL, "不支持的 URL"},
        {kCannotFindHost, "未能找到使用指定主机名的服务器。"},
        {kCannotConnectToHost, "未能连接到服务器。"},
        {kNetworkConnectionLost, "网络连接已中断。"},
        {kNotConnectedToInternet, "似乎已断开与互联网的连接。"},
        {kDataLengthExceedsMaximum, "资源超过了最大大小。"},
        {kSecureConnectionRequired, "无法载入资源，因为应用传输安全策略要求使用安全连接。"},
        {kSecureConnectionFailed, "发生了 SSL 错误，无法建立与该服务器的安全连接。"},
        {kServerCertificateUntrusted, "此服务器的证书无效。"},
    };
    auto it = kDescriptions.find(code);
    // A code outside the table keeps its number and gets the general description.
    return makeError(code, kDomain, it == kDescriptions.end() ? "未知错误" : it->second);
}

ErrorPtr make(int code, std::string failureReason) {
    auto error = std::make_shared<LoadingError>();
    // Assigning through the base type fills in what the plain make() sets and leaves failureReason
    // alone, so both overloads describe a code alike.
    static_cast<Error&>(*error) = *make(code);
    error->failureReason = std::move(failureReason);
    return error;
}

std::string failureReasonOf(const Error& error) {
    // A plain Error fails the cast and gives an empty reason, which start() takes as nothing to
    // tell the watcher.
    const auto* loading = dynamic_cast<const LoadingError*>(&error);
    return loading ? loading->failureReason : std::string();
}
}  // namespace url_error

// The first match wins when a name is repeated. Sizes are compared first because std::equal reads
// as many characters from name as key has. A header that is present but empty gives an empty
// string, not nullopt.
std::optional<std::string> URLRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return value;
        }
    }
    return std::nullopt;
}

// ---- URL texts

namespace {
// ASCII only: schemes and host names.
std::string lower(std::string_view text) {
    std::string s(text);
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}
}  // namespace

std::optional<URLParts> parseURL(const std::string& url) {
    const std::string_view text(url);
    auto sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    URLParts parts;
    parts.scheme = lower(text.substr(0, sep));
    if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
    auto rest = text.substr(sep + 3);
    // With no path, query or fragment the search gives npos, and substr then takes the whole rest.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User information is dropped up to the last "@", so the scheme and loopback checks in start()
    // see the real host.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host, portText;
    // An IPv6 address has colons of its own, so its brackets mark where it ends: "[::1]:8080" has
    // its close at 4, host "::1" and port text "8080". Only a colon may follow the bracket.
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            portText = authority.substr(close + 2);
        }
    } else {
        // Without brackets the first colon ends the host. A bare "::1" therefore has an empty host
        // and is refused below.
        auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    if (host.empty()) return std::nullopt;
    parts.host = lower(host);
    // An empty port text, as in "host:", counts as no port and leaves 0. Five digits at most keep
    // from_chars within an int; 0 and values such as 70000 are then refused by range.
    if (!portText.empty()) {
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit))
            return std::nullopt;
        std::from_chars(portText.data(), portText.data() + portText.size(), parts.port);
        if (parts.port <= 0 || parts.port > 65535) return std::nullopt;
    }
    return parts;
}

// Takes the host without brackets, as parseURL() returns it.
bool isLoopbackHost(const std::string& host) {
    const std::string h = lower(host);
    if (h == "localhost" || h == "::1") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}

std::string percentEncode(const std::string& text) {
    std::string out;
    appendPercentEncoded(out, text);
    return out;
}

// Keeps what out already holds. The text must not be a view into out, since the resize may move
// its buffer.
void appendPercentEncoded(std::string& out, std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    // A table rather than the C library's isalnum: ASCII only, whatever the locale, and it is looked
    // at for every byte of every form value.
    static constexpr auto kUnreserved = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c) {
            table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
        }
        return table;
    }();
    // Written in place into room for the longest outcome, then cut to what was written.
    const size_t start = out.size();
    // "a b" gets room for 9 characters and uses 5, "a%20b".
    out.resize(start + text.size() * 3);
    char* next = out.data() + start;
    for (const char ch : text) {
        // Unsigned, so bytes of 0x80 and above index the upper half of the table. 0xC3 is written
        // as %C3: 0xC3 >> 4 is 12, "C", and 0xC3 & 15 is 3.
        const auto c = static_cast<unsigned char>(ch);
        if (kUnreserved[c]) {
            *next++ = ch;
        } else {
            *next++ = '%';
            *next++ = kHex[c >> 4];
            *next++ = kHex[c & 15];
        }
    }
    out.resize(static_cast<size_t>(next - out.data()));
}

std::string percentDecode(const std::string& text, bool plusIsBlank) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after it; a cut or malformed one such as "%4" or "%zz" is
        // copied as it stands. "%E4" gives 14 * 16 + 4 = 228. Decoded bytes are not read again, so
        // "%2B" stays "+" even with plusIsBlank.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else if (text[i] == '+' && plusIsBlank) {
            out.push_back(' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Fields keep their order and repeated keys stay. {"a", "1 2"} and {"b", "&"} give
// "a=1%202&b=%26"; a blank is written %20, not "+".
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // After the first field out holds at least "=", even with an empty key and value, so the
        // separator is never missed.
        if (!out.empty()) out.push_back('&');
        appendPercentEncoded(out, key);
        out.push_back('=');
        appendPercentEncoded(out, value);
    }
    return out;
}

// ---- Reachability

namespace {
// The phone's network, which outlives the application.
struct ReachabilityOverride {
    static constexpr bool kOutlivesApplication = true;
    std::optional<bool> value;
};

bool hasNonLoopbackInterfaceUp() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool up = false;
    // There is one entry per address, and the walk stops at the first that qualifies. Entries with
    // no address or of another family are skipped, so an interface without an IP address does not
    // count.
    for (auto* a = list; a && !up; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        // IFF_UP means the interface is enabled, IFF_RUNNING that it is operational; both are
        // needed.
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return up;
}
}  // namespace

bool Reachability::isReachable(const std::string& host) {
    // Tests whether an answer is forced, not what it is. It comes first, so a forced false holds
    // for loopback hosts too.
    if (auto forced = Registry::shared<ReachabilityOverride>()->value) return *forced;
    if (isLoopbackHost(host)) return true;
    return hasNonLoopbackInterfaceUp();
}

void Reachability::setOverride(std::optional<bool> reachable) {
    Registry::shared<ReachabilityOverride>()->value = reachable;
}

bool Reachability::forcedOff() {
    // An empty optional does not equal false, so this is true only when false was set, not when
    // nothing is forced.
    return Registry::shared<ReachabilityOverride>()->value == false;
}

// ---- The session

namespace {
// One request, from start() to its answer. A non-empty completion_ is what marks it as running,
// and taking it out is what ends it. It must be owned by a shared_ptr, because begin() and
// failSoon() call shared_from_this().
class SessionTask : public URLTask, public std::enable_shared_from_this<SessionTask> {
  public:
    SessionTask(std::weak_ptr<URLTransport> transport, URLCompletion completion)
        : transport_(std::move(transport)), completion_(std::move(completion)) {}
    ~SessionTask() override { stopTimer(); }

    void begin(const URLRequest& request) {
        auto transport = transport_.lock();
        loop_ = RunLoop::mainShared();
        std::weak_ptr<SessionTask> weak = weak_from_this();
        // The transport holds the task until it answers; the task holds only the transfer's id.
        auto self = shared_from_this();
        // The id is stored only after the transport's begin() returns, so the transport must
        // answer on a later pass; an answer from inside would clear transfer_ before it is set.
        transfer_ =
            transport->begin(request, [self](URLResponse response) { self->finish(std::move(response)); });
        // The timer holds the task weakly, so a pending time-out does not keep alive a task nobody
        // else needs.
        timer_ = RunLoop::main().postAfter(request.timeout, [weak] {
            if (auto task = weak.lock()) {
                // This timer has fired, so its id is forgotten before finish() would cancel it.
                // The abort must precede finish(), which clears the transfer id the abort needs.
                task->timer_ = 0;
                task->abortTransfer();
                task->finish({0, {}, url_error::make(url_error::kTimedOut)});
            }
        });
    }

    // Fails at once (on the next loop pass), without a transfer.
    void failSoon(ErrorPtr error) {
        // The posted call keeps the task alive even if the caller drops it. After a cancel() it
        // still runs, but finds no completion to call.
        auto self = shared_from_this();
        RunLoop::main().post([self, error] { self->finish({0, {}, error}); });
    }

    void cancel() override {
        // After an answer or an earlier cancel there is nothing left to stop.
        if (!completion_) return;
        completion_ = nullptr;
        stopTimer();
        abortTransfer();
    }
    bool isRunning() const override { return static_cast<bool>(completion_); }

  private:
    void finish(URLResponse response) {
        stopTimer();
        transfer_ = 0;
        // The completion is taken out before it is called, so inside it isRunning() is already
        // false and cancel() does nothing. A moved-from std::function has no defined content,
        // hence the explicit nullptr.
        auto completion = std::move(completion_);
        completion_ = nullptr;
        if (completion) completion(std::move(response));
    }
    void abortTransfer() {
        if (!transfer_) return;
        auto id = transfer_;
        transfer_ = 0;
        if (auto transport = transport_.lock()) transport->abort(id);
    }
    void stopTimer() {
        if (!timer_) return;
        // The loop is held weakly because the destructor also comes here, possibly when the loop
        // is gone.
        if (auto loop = loop_.lock()) loop->cancel(timer_);
        timer_ = 0;
    }

    std::weak_ptr<URLTransport> transport_;
    URLCompletion completion_;
    URLTransport::TransferId transfer_ = 0;
    RunLoop::TimerId timer_ = 0;
    std::weak_ptr<RunLoop> loop_;
};
}  // namespace

namespace {
struct FailureWatch {
    static constexpr bool kOutlivesApplication = true;
    URLSession::FailureWatcher watcher;
};
}  // namespace

URLSession& URLSession::shared() {
    return *Registry::shared<URLSession>();
}

void URLSession::watchFailures(FailureWatcher watcher) {
    // Clearing a watcher that was never set does not create the registry entry.
    if (!watcher && !Registry::has<FailureWatch>()) return;
    Registry::shared<FailureWatch>()->watcher = std::move(watcher);
}
URLSession::URLSession() = default;
URLSession::~URLSession() = default;

// Tasks under way keep a weak reference to the transport they began on, so their aborts go there
// and not to the new one.
void URLSession::setTransport(std::shared_ptr<URLTransport> transport) {
    transport_ = std::move(transport);
}

URLTransport& URLSession::transport() {
    if (!transport_) transport_ = std::make_shared<CurlTransport>();
    return *transport_;
}

std::shared_ptr<URLTask> URLSession::start(URLRequest request, URLCompletion completion) {
    // Counts refused requests too.
    ++started_;
    // A request a tap sent is that tap's work until it has been answered.
    completion = tap_work::carry(std::move(completion));
    if (auto& watcher = Registry::shared<FailureWatch>()->watcher) {
        // The watcher is copied into the completion, so a request reports to the one set when it
        // started, even if another is set meanwhile.
        completion = [watcher, url = request.url, completion = std::move(completion)](URLResponse response) {
            if (response.error && !url_error::failureReasonOf(*response.error).empty())
                watcher(url, *response.error);
            if (completion) completion(std::move(response));
        };
    }
    transport();  // makes the default transport when none is set
    auto task = std::make_shared<SessionTask>(transport_, std::move(completion));
    auto parts = parseURL(request.url);
    if (!parts) {
        task->failSoon(url_error::make(url_error::kUnsupportedURL));
    } else if (parts->scheme == "http" && !isLoopbackHost(parts->host)) {
        task->failSoon(url_error::make(url_error::kSecureConnectionRequired));
    } else if (Reachability::forcedOff()) {
        task->failSoon(url_error::make(url_error::kNotConnectedToInternet));
    } else {
        task->begin(request);
    }
    return task;
}

// ---- In-process transport

struct InProcessTransport::Responder::State {
    // The transfer's open_ entry and every copy of its Responder point to the same State, so
    // closing it once closes it for all of them.
    URLCompletion done;
    bool open = true;
};

void InProcessTransport::Responder::respond(long status, std::string data) const {
    if (!isOpen()) return;
    // Closed and emptied before the call, so a second answer, even one given from inside the
    // completion, is dropped.
    state_->open = false;
    auto done = std::move(state_->done);
    done({status, std::move(data), nullptr});
}

void InProcessTransport::Responder::fail(ErrorPtr error) const {
    if (!isOpen()) return;
    state_->open = false;
    auto done = std::move(state_->done);
    done({0, {}, std::move(error)});
}

bool InProcessTransport::Responder::isOpen() const {
    // A Responder made without a transfer has no state and counts as closed.
    return state_ && state_->open;
}

InProcessTransport::InProcessTransport(Handler handler) : handler_(std::move(handler)) {}

std::shared_ptr<InProcessTransport> InProcessTransport::install(Handler handler) {
    auto transport = std::make_shared<InProcessTransport>(std::move(handler));
    URLSession::shared().setTransport(transport);
    return transport;
}

URLTransport::TransferId InProcessTransport::begin(const URLRequest& request, URLCompletion done) {
    // Ids start at 1, which leaves 0 free for SessionTask to mean no transfer.
    const TransferId id = next_++;
    auto state = std::make_shared<Responder::State>();
    // Weak, because the transport holds the state through open_ and the state holds this function;
    // a strong reference would close a cycle.
    std::weak_ptr<InProcessTransport> weak = weak_from_this();
    state->done = [weak, id, bound = request.maxReplyBytes, done = std::move(done)](URLResponse response) {
        // The entry goes before the completion runs, so a later abort of this id finds nothing and
        // is not counted.
        if (auto self = weak.lock()) self->open_.erase(id);
        // A reply of exactly the bound passes. A longer one is replaced whole, so no part of its
        // data or status reaches the caller.
        if (response.data.size() > bound) {
            response = {0,
                        {},
                        url_error::make(url_error::kDataLengthExceedsMaximum,
                                        "回复超过了 " + std::to_string(bound) + " 字节的上限")};
        }
        done(std::move(response));
    };
    open_[id] = state;
    const size_t index = requests_.size();
    requests_.push_back(request);
    Responder responder;
    responder.state_ = state;
    // Handed over on the next pass, as a socket would deliver it.
    RunLoop::main().post([weak, index, responder] {
        auto self = weak.lock();
        // The request may have been aborted, or the transport released, since begin(); the handler
        // is then not called.
        if (self && responder.isOpen() && self->handler_) self->handler_(self->requests_[index], responder);
    });
    return id;
}

void InProcessTransport::abort(TransferId id) {
    // An id that is unknown, answered or already aborted is ignored.
    auto it = open_.find(id);
    if (it == open_.end()) return;
    it->second->open = false;
    // Dropping the function also releases the SessionTask it holds, even while the handler keeps
    // its Responder.
    it->second->done = nullptr;
    open_.erase(it);
    ++aborted_;
}

}  // namespace platform
