#include "Platform/Foundation/CurlTransport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/tls1.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "Platform/Foundation/CurlDebugText.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/LibraryLog.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

namespace {

// The transport's own log, a library's (the program's log file, never the screen's lines).
spdlog::logger& log() {
    static const auto logger = library_log::logger("libcurl");
    return *logger;
}

// Why libcurl's debug text cannot be read here, or empty when it can; logged once.
std::string initCurlOnce() {
    static std::once_flag once;
    static std::string unknownWords;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const auto* version = curl_version_info(CURLVERSION_NOW);
        const std::string_view tls = version->ssl_version ? version->ssl_version : "";
        log().info("libcurl {}，TLS 库 {}", version->version, tls.empty() ? "无" : tls);
        if (!curl_text::wordsKnownOf(version->version_num))
            unknownWords = "版本早于 7.88";
        else if (!tls.starts_with("OpenSSL/"))
            unknownWords = "TLS 库不是 OpenSSL";
    });
    return unknownWords;
}

int urlErrorFor(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return url_error::kTimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return url_error::kCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return url_error::kCannotConnectToHost;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return url_error::kUnsupportedURL;
        case CURLE_URL_MALFORMAT:
            return url_error::kBadURL;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return url_error::kServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
            return url_error::kSecureConnectionFailed;
        case CURLE_FILESIZE_EXCEEDED:
            return url_error::kDataLengthExceedsMaximum;
        default:
            return url_error::kNetworkConnectionLost;
    }
}

// A connection idle this long is not used again: a peer may let go of it any moment (the emulator
// after five seconds), and its close could cross the request on the way. libcurl counts whole seconds,
// so 3 lets a connection idle up to 3.99 s go again.
constexpr long kMaxIdleSeconds = 3;
// A moved path is followed this many hops at most.
constexpr int kMaxRedirects = 3;
// A transfer starts again on a new connection this many times at most (its kept connection found
// closing, or its request never taken by the service).
constexpr int kMaxStartsAgain = 1;

// The cause of a request that may have reached the service and whose connection ended before a reply.
constexpr const char* kSentAndLost = "连接在回复之前断开，请求已发出，不再重发";

// TLS record types (RFC 8446, 5.1).
constexpr unsigned char kTlsChangeCipherSpec = 20, kTlsAlert = 21, kTlsHandshake = 22,
                        kTlsApplicationData = 23;

// One end of a socket as libcurl's pre-request callback names it: its address as text and its port.
bool endOf(int fd, decltype(::getsockname) name, std::string& address, int& port) {
    sockaddr_storage end{};
    socklen_t length = sizeof end;
    if (name(fd, reinterpret_cast<sockaddr*>(&end), &length) != 0) return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (end.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(end);
        port = ntohs(v4.sin_port);
        return ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text) && (address = text, true);
    }
    if (end.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(end);
        port = ntohs(v6.sin6_port);
        return ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text) && (address = text, true);
    }
    return false;
}

int defaultPort(const URLParts& parts) {
    return parts.port ? parts.port : parts.scheme == "https" ? 443 : 80;
}

}  // namespace

struct CurlTransport::Impl {
    // A connection curl keeps, known by the addresses the pre-request callback names, and what it is.
    struct Address {
        std::string local, peer;
        int localPort = 0, peerPort = 0;
        bool operator<(const Address& other) const {
            return std::tie(local, localPort, peer, peerPort) <
                   std::tie(other.local, other.localPort, other.peer, other.peerPort);
        }
        bool operator==(const Address&) const = default;
        // The addresses of the socket `fd`; none when the system cannot tell them.
        static std::optional<Address> of(int fd) {
            Address address;
            if (!endOf(fd, ::getsockname, address.local, address.localPort) ||
                !endOf(fd, ::getpeername, address.peer, address.peerPort))
                return std::nullopt;
            return address;
        }
    };
    struct Connection {
        int fd = -1;
        const SSL* tls = nullptr;  // none: plain HTTP
        bool tls13 = false;
        size_t alertLength = 0;    // TLS 1.3: the length of an encrypted alert's record
        bool multiplexed = false;  // HTTP/2: streams side by side, ended by the peer's GOAWAY
        // HTTP/2: the last stream the service may have taken, by its GOAWAY; those past it it never did.
        std::uint32_t lastStreamTaken = std::numeric_limits<std::uint32_t>::max();

        // Whether the peer is closing the connection, kept idle since its last reply. An idle HTTP/1.1
        // connection carries nothing from a peer that keeps it, except, over TLS 1.3, session tickets
        // (TLS handshake messages, which a server may send at any time); a close is the end of the
        // stream, a reset, or TLS's closing alert, which libcurl's own check takes for data. Any other
        // byte (plain HTTP, a TLS 1.2 application record) is the peer speaking out of turn, and the
        // connection is not used either.
        bool peerIsClosing() const {
            pollfd p{fd, POLLIN | POLLRDHUP, 0};
            if (::poll(&p, 1, 0) <= 0) return false;
            if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
            if (!tls) return true;
            unsigned char bytes[8192];
            const auto got = ::recv(fd, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
            if (got <= 0) return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            // TLS 1.3 sends every record after the handshake as application data: an alert is told by
            // its length (its two bytes, its inner type and the cipher's tag).
            for (size_t at = 0; at + 5 <= static_cast<size_t>(got);) {
                const unsigned char type = bytes[at];
                const size_t length = size_t{bytes[at + 3]} << 8 | bytes[at + 4];
                if (type == kTlsAlert || (type == kTlsApplicationData && (!tls13 || length == alertLength)) ||
                    (type != kTlsHandshake && type != kTlsChangeCipherSpec && type != kTlsApplicationData)) {
                    return true;
                }
                at += 5 + length;
            }
            return false;
        }
    };
    // What a transfer's attempt ended as, for the rule below.
    enum class Ended { NoAttempt, MayHaveReached, NeverTaken };

    // Every request changes something at the service, so none reaches it twice. curl sends a request
    // again by itself when a kept connection ends without a reply, though the service may have read
    // it, and when an HTTP/2 stream was refused, which the service never read. So:
    // - before a request is written into a kept HTTP/1.1 connection (never one the attempt has just
    //   opened), the connection is looked at: when the peer is closing it, nothing is written and the
    //   transfer starts again on a new connection, once at most;
    // - a later attempt goes out only while the earlier ones wrote nothing of the request that the
    //   service may have read and got no byte of a reply; else the transfer ends as a lost
    //   connection. An attempt's bytes are those libcurl says it wrote of the request from the
    //   pre-request callback on, so what opening a connection writes (a proxy's CONNECT request) is
    //   no part of them: over https those its debug callback hands over (its headers and body out),
    //   which the HTTP/2 facts need anyway; over plain http what CURLINFO_REQUEST_SIZE gained (the
    //   debug text costs more than the rest of this rule), except on the libcurls that never update
    //   that count (curl_text::requestSizeCounted). An attempt that wrote bytes may have reached the
    //   service, unless the service said otherwise before any reply: over HTTP/2 a stream it refused
    //   or one past its GOAWAY's last stream id it never took. libcurl tells these only in its debug
    //   text (curl_text::read), in words known from 7.88 on with OpenSSL; on another libcurl, or one
    //   that says nothing of the stream it opened, the bytes alone decide;
    // - a transfer curl gives up on whose attempts the service never took starts again on a new
    //   connection, once at most (curl gives up on an HTTP/2 stream whose GOAWAY came while it was
    //   being opened, with an empty CURLE_HTTP2).
    struct Attempt {
        bool underWay = false;
        std::shared_ptr<Connection> connection;
        size_t written = 0;        // the request's bytes libcurl wrote, by its debug callback
        long countAtStart = 0;     // else CURLINFO_REQUEST_SIZE when it started
        bool replied = false;      // a byte of a reply came
        std::uint32_t stream = 0;  // HTTP/2: the stream curl opened for it, 0 before one
        bool refused = false;      // HTTP/2: the service refused its stream
    };
    struct Transfer {
        Impl* impl = nullptr;
        TransferId id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        curl_mime* mime = nullptr;
        std::string data;
        URLRequest request;  // kept for a new start: on a new connection, or at a moved path
        URLCompletion done;
        // Held from the moment curl has the transfer until its entry is erased, whatever the path.
        RunLoop::Work work;

        Attempt attempt;
        bool debugText = false;  // its attempts' bytes come from libcurl's debug callback
        bool reached = false;    // an attempt that ended may have reached the service
        char failure[CURL_ERROR_SIZE] = {};
        bool startAgain = false;  // its kept connection was closing before the request was written
        int startsAgain = 0;
        int redirects = 0;
        // Whether the reply's headers have ended (a blank line after its status line).
        bool headersEnded = false;
        std::string statusLine;
        curl_off_t lengthSaid = -1;  // its Content-Length, -1 when it says none
        // What ended the transfer, when it was this side's doing (a reply too long, a start again
        // refused), with its error code.
        int causeCode = 0;
        std::string cause;

        long requestSize() const {
            long bytes = 0;
            curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &bytes);
            return bytes;
        }
        Ended endAttempt() {
            if (!attempt.underWay) return Ended::NoAttempt;
            if (!debugText)
                attempt.written = static_cast<size_t>(std::max(0L, requestSize() - attempt.countAtStart));
            const auto& connection = attempt.connection;
            const bool said =
                impl->wordsKnown && !attempt.replied && connection && connection->multiplexed &&
                (attempt.refused || (attempt.stream != 0 && attempt.stream > connection->lastStreamTaken));
            const bool taken = attempt.replied || (!said && attempt.written > 0);
            reached = reached || taken;
            attempt = {};
            return taken ? Ended::MayHaveReached : Ended::NeverTaken;
        }
        void endWith(int code, std::string text) {
            causeCode = code;
            cause = std::move(text);
        }
    };

    static int onNewSocket(void* user, curl_socket_t fd, curlsocktype) {
        auto& transfer = *static_cast<Transfer*>(user);
        transfer.endAttempt();
        // No connection is opened for a resend that would be refused.
        if (transfer.reached) {
            transfer.endWith(url_error::kNetworkConnectionLost, kSentAndLost);
            return CURL_SOCKOPT_ERROR;
        }
        transfer.impl->unadopted.emplace_back(fd, transfer.id);
        return CURL_SOCKOPT_OK;
    }

    static int onCloseSocket(void* user, curl_socket_t fd) {
        static_cast<Impl*>(user)->forget(fd);
        return ::close(fd);
    }

    static int beforeRequest(void* user, char* peer, char* local, int peerPort, int localPort) {
        auto& transfer = *static_cast<Transfer*>(user);
        transfer.endAttempt();
        const auto [connection, fresh] =
            transfer.impl->connectionFor({local, peer, localPort, peerPort}, transfer);
        if (transfer.reached) return CURL_PREREQFUNC_ABORT;
        if (!fresh && connection && !connection->multiplexed && connection->peerIsClosing()) {
            transfer.startAgain = true;
            return CURL_PREREQFUNC_ABORT;
        }
        transfer.attempt = {.underWay = true, .connection = connection};
        if (!transfer.debugText) transfer.attempt.countAtStart = transfer.requestSize();
        transfer.headersEnded = false;
        return CURL_PREREQFUNC_OK;
    }

    // libcurl's debug callback: the bytes of the rule above, and its HTTP/2 facts.
    static int onDebug(CURL* easy, curl_infotype type, char* text, size_t size, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        auto& attempt = transfer.attempt;
        switch (type) {
            case CURLINFO_HEADER_OUT:
                // Its stream is told before its headers go out; a libcurl that told none has other words.
                if (attempt.underWay && attempt.stream == 0 && attempt.connection &&
                    attempt.connection->multiplexed)
                    transfer.impl->wordsUnknown("它没有说出为请求打开的 HTTP/2 流");
                [[fallthrough]];
            case CURLINFO_DATA_OUT:
                if (attempt.underWay) attempt.written += size;
                return 0;
            case CURLINFO_HEADER_IN:
            case CURLINFO_DATA_IN:
                if (attempt.underWay) attempt.replied = true;
                return 0;
            case CURLINFO_TEXT:
                break;
            default:
                return 0;
        }
        using Kind = curl_text::Fact::Kind;
        const auto fact = curl_text::read({text, size});
        if (fact.kind == Kind::StreamOpened) {
            attempt.stream = fact.number;
        } else if (fact.kind == Kind::Refused) {
            attempt.refused = true;
        } else if (fact.kind == Kind::GoAway) {
            // Told on whichever transfer read it: the connection is the one curl has that transfer on.
            if (const auto* tls = tlsOf(easy)) {
                for (auto& [address, connection] : transfer.impl->connections) {
                    if (connection->tls == tls)
                        connection->lastStreamTaken = std::min(connection->lastStreamTaken, fact.number);
                }
            }
        }
        return 0;
    }

    static size_t onHeader(char* text, size_t size, size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        if (transfer.attempt.underWay) transfer.attempt.replied = true;
        const std::string_view line(text, size * count);
        if (line.starts_with("HTTP/")) {
            transfer.headersEnded = false;
            transfer.statusLine = line.substr(0, line.find_last_not_of("\r\n") + 1);
            transfer.lengthSaid = -1;
        } else if (line == "\r\n" || line == "\n") {
            transfer.headersEnded = true;
        } else if (constexpr std::string_view name = "content-length:";
                   line.size() > name.size() &&
                   std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                       return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
                   })) {
            const auto value = line.substr(std::min(line.find_first_not_of(" \t", name.size()), line.size()));
            std::from_chars(value.data(), value.data() + value.size(), transfer.lengthSaid);
        }
        return size * count;
    }

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        if (transfer.attempt.underWay) transfer.attempt.replied = true;
        const size_t bytes = size * count;
        const size_t bound = transfer.request.maxReplyBytes;
        if (bytes > bound - std::min(bound, transfer.data.size())) {
            transfer.endWith(url_error::kDataLengthExceedsMaximum,
                             "回复超过了 " + std::to_string(bound) + " 字节的上限，读到第 " +
                                 std::to_string(transfer.data.size() + bytes) + " 字节时中止");
            return 0;
        }
        if (transfer.data.empty() && transfer.lengthSaid > 0 &&
            static_cast<size_t>(transfer.lengthSaid) <= bound)
            transfer.data.reserve(static_cast<size_t>(transfer.lengthSaid));
        transfer.data.append(data, bytes);
        return bytes;
    }

    static const SSL* tlsOf(CURL* easy) {
        curl_tlssessioninfo* session = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session ||
            session->backend != CURLSSLBACKEND_OPENSSL) {
            return nullptr;
        }
        return static_cast<const SSL*>(session->internals);
    }

    // What the connection of `fd` is, as the transfer on it sees it.
    static Connection connectionOn(int fd, CURL* easy) {
        Connection connection{.fd = fd, .tls = tlsOf(easy)};
        if (const SSL* tls = connection.tls) {
            const unsigned char* protocol = nullptr;
            unsigned length = 0;
            SSL_get0_alpn_selected(tls, &protocol, &length);
            connection.multiplexed = length == 2 && protocol[0] == 'h' && protocol[1] == '2';
            connection.tls13 = SSL_version(tls) == TLS1_3_VERSION;
            const SSL_CIPHER* cipher = SSL_get_current_cipher(tls);
            const size_t tag = cipher && SSL_CIPHER_get_id(cipher) == TLS1_3_CK_AES_128_CCM_8_SHA256 ? 8 : 16;
            connection.alertLength = 2 + 1 + tag;
        }
        return connection;
    }

    std::shared_ptr<RunLoop> loop = RunLoop::mainShared();
    CURLM* multi = nullptr;
    // TLS sessions are resumed across transfers (each has an easy handle of its own).
    CURLSH* share = nullptr;
    // curl's own timers are real-time network timers (connect retries, keep-alive); they run on a
    // timerfd because a virtual clock stands still while a transfer is outstanding.
    int timerFd = -1;
    std::map<TransferId, Transfer> transfers;
    std::map<Address, std::shared_ptr<Connection>> connections;
    // The sockets curl opened that no connection entry names yet, with the transfer that opened each.
    std::vector<std::pair<int, TransferId>> unadopted;
    std::vector<int> sockets;
    TransferId next = 1;
    // Whether libcurl's debug text says what the service never took in words known here; when not,
    // nothing written goes out again.
    bool wordsKnown = false;
    const bool requestSizeCounted =
        curl_text::requestSizeCounted(curl_version_info(CURLVERSION_NOW)->version_num);

    void wordsUnknown(std::string_view why) {
        if (!wordsKnown) return;
        wordsKnown = false;
        static std::once_flag told;
        std::call_once(
            told, [why] { log().warn("libcurl 调试文字的说法未知（{}）：写出过的请求一律不再重发", why); });
    }

    Impl() {
        wordsKnown = true;
        if (const auto why = initCurlOnce(); !why.empty()) wordsUnknown(why);
        multi = curl_multi_init();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocketChange);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimerChange);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        loop->watch(timerFd, POLLIN, [this](int, short) { onTimer(); });
    }

    ~Impl() {
        for (auto& [id, transfer] : transfers) release(transfer);
        transfers.clear();
        for (int fd : sockets) loop->unwatch(fd);
        loop->unwatch(timerFd);
        curl_multi_cleanup(multi);
        curl_share_cleanup(share);
        ::close(timerFd);
    }

    // The connection a transfer's request is about to go on, and whether its attempt opened it.
    std::pair<std::shared_ptr<Connection>, bool> connectionFor(const Address& address,
                                                               const Transfer& transfer) {
        // Two origins may share a local port: the socket is the one with both ends named.
        for (auto it = unadopted.begin(); it != unadopted.end(); ++it) {
            if (Address::of(it->first) != address) continue;
            auto connection = std::make_shared<Connection>(connectionOn(it->first, transfer.easy));
            const bool fresh = it->second == transfer.id;
            unadopted.erase(it);
            connections[address] = connection;
            return {connection, fresh};
        }
        const auto known = connections.find(address);
        return {known == connections.end() ? nullptr : known->second, false};
    }

    void forget(int fd) {
        std::erase_if(connections, [fd](const auto& entry) { return entry.second->fd == fd; });
        std::erase_if(unadopted, [fd](const auto& entry) { return entry.first == fd; });
    }

    void release(Transfer& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
        curl_mime_free(transfer.mime);
        transfer.easy = nullptr;
        transfer.headers = nullptr;
        transfer.mime = nullptr;
    }

    // Hands the transfer's request to curl on a new easy handle, on a new connection when `fresh`; on
    // failure the transfer ends with an error soon.
    void start(std::map<TransferId, Transfer>::iterator pos, bool fresh = false) {
        const TransferId id = pos->first;
        auto& stored = pos->second;
        const URLRequest& request = stored.request;
        stored.impl = this;
        stored.id = id;
        CURL* easy = stored.easy = curl_easy_init();
        if (!easy) {
            failSoon(std::move(stored.done), "libcurl 无法建立传输（curl_easy_init）");
            transfers.erase(pos);
            return;
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<char*>(static_cast<std::uintptr_t>(id)));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Moved paths are followed here, 307 and 308 only: curl would turn a POST into a GET on a 301,
        // 302 or 303, and follow to any host.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (const auto authorities = Settings::shared().get(kCAFileSetting); !authorities.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, kMaxIdleSeconds);
        if (fresh) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        // The transfer lives in the map entry; its address is stable (std::map nodes do not move).
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, stored.failure);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &beforeRequest);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &stored);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &onNewSocket);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &stored);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &onCloseSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        // The session's loop timer owns the time-out; this real-time one only ends a transfer whose
        // virtual clock stands still.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
        const auto parts = parseURL(request.url);
        if (parts) {
            if (isLoopbackHost(parts->host)) curl_easy_setopt(easy, CURLOPT_PROXY, "");
            // Requests started together wait for a connection being opened to the same service, and
            // share it when it is HTTP/2; over HTTP/1.1 each then opens its own, resuming its TLS
            // session. Plain http is HTTP/1.1 alone, where curl would hold each until the first
            // reply's status line.
            if (parts->scheme == "https") curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
        }
        stored.debugText = !requestSizeCounted || !parts || parts->scheme != "http";
        // libcurl calls its debug callback only when verbose, and then formats every line of its text.
        if (stored.debugText) {
            curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &onDebug);
            curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &stored);
        }
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &stored);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &stored);
        // A reply that says its length is refused before its body comes; any other at the bound.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));

        for (const auto& [name, value] : request.headers) {
            stored.headers = curl_slist_append(stored.headers, (name + ": " + value).c_str());
        }
        stored.headers = curl_slist_append(stored.headers, "Expect:");
        if (!request.parts.empty()) {
            stored.mime = curl_mime_init(easy);
            for (const auto& part : request.parts) {
                curl_mimepart* field = curl_mime_addpart(stored.mime);
                curl_mime_name(field, part.name.c_str());
                curl_mime_data(field, part.data.data(), part.data.size());
                if (!part.filename.empty()) curl_mime_filename(field, part.filename.c_str());
                if (!part.contentType.empty()) curl_mime_type(field, part.contentType.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, stored.mime);
        } else if (request.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        } else if (request.method != "GET") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, stored.headers);

        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            auto done = std::move(stored.done);
            release(stored);
            transfers.erase(pos);
            failSoon(std::move(done), "libcurl 无法开始传输（curl_multi_add_handle）");
        }
    }

    // The transfer's request again on a new easy handle: at the moved path `url` (a new request as far
    // as the service goes: it carried out none at the old one), or on a new connection.
    void restart(std::map<TransferId, Transfer>::iterator pos, const char* url) {
        auto& transfer = pos->second;
        release(transfer);
        transfer.data.clear();
        transfer.attempt = {};
        transfer.failure[0] = '\0';
        transfer.startAgain = false;
        if (url) {
            transfer.request.url = url;
            transfer.reached = false;
            transfer.startsAgain = 0;
            ++transfer.redirects;
        } else {
            ++transfer.startsAgain;
        }
        start(pos, !url);
    }

    // Where a 307 or 308 sends the request: the same scheme, host and port only, a few hops at most.
    static const char* movedTo(const Transfer& transfer, long status) {
        if ((status != 307 && status != 308) || transfer.redirects >= kMaxRedirects) return nullptr;
        char* location = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) return nullptr;
        const auto from = parseURL(transfer.request.url);
        const auto to = parseURL(location);
        if (!from || !to || to->scheme != from->scheme || to->host != from->host ||
            defaultPort(*to) != defaultPort(*from)) {
            return nullptr;
        }
        return location;
    }

    // libcurl's words for a failure, the detailed ones first (the host and port refused, the name not
    // found), which often end in the code's own text; that text only when they do not hold it, and
    // the code last: "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to
    // server（libcurl 错误 7）".
    static std::string libcurlCause(CURLcode code, const char* detail) {
        const std::string words = curl_easy_strerror(code);
        const std::string number = "libcurl 错误 " + std::to_string(code);
        if (!detail[0]) return words + "（" + number + "）";
        const std::string detailed = detail;
        if (detailed.find(words) != std::string::npos) return detailed + "（" + number + "）";
        return detailed + "（" + number + "：" + words + "）";
    }

    // The error of a failed transfer with what went wrong below it, for the request log: this side's
    // own cause, a proxy's refusal, an authorities file that cannot be read, a resend refused, or
    // libcurl's words and code.
    static ErrorPtr errorOf(const Transfer& transfer, CURLcode code) {
        if (!transfer.cause.empty()) return url_error::make(transfer.causeCode, transfer.cause);
        long proxyStatus = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_HTTP_CONNECTCODE, &proxyStatus);
        if (proxyStatus >= 300) {
            return url_error::make(url_error::kCannotConnectToHost,
                                   "代理服务器拒绝了连接（HTTP " + std::to_string(proxyStatus) + "）");
        }
        if (code == CURLE_SSL_CACERT_BADFILE) {
            return url_error::make(url_error::kSecureConnectionFailed,
                                   "无法读取证书颁发机构文件 " + Settings::shared().get(kCAFileSetting));
        }
        if (code == CURLE_ABORTED_BY_CALLBACK)
            return url_error::make(url_error::kNetworkConnectionLost, kSentAndLost);
        if (code == CURLE_FILESIZE_EXCEEDED) {
            return url_error::make(url_error::kDataLengthExceedsMaximum,
                                   "回复长 " + std::to_string(transfer.lengthSaid) + " 字节，超过了 " +
                                       std::to_string(transfer.request.maxReplyBytes) + " 字节的上限，未读");
        }
        return url_error::make(urlErrorFor(code), libcurlCause(code, transfer.failure));
    }

    static int onSocketChange(CURL*, curl_socket_t fd, int what, void* user, void*) {
        auto* self = static_cast<Impl*>(user);
        if (what == CURL_POLL_REMOVE) {
            self->loop->unwatch(fd);
            std::erase(self->sockets, fd);
            return 0;
        }
        short events = 0;
        if (what & CURL_POLL_IN) events |= POLLIN;
        if (what & CURL_POLL_OUT) events |= POLLOUT;
        self->loop->watch(fd, events, [self](int socket, short revents) { self->onSocket(socket, revents); });
        if (std::find(self->sockets.begin(), self->sockets.end(), fd) == self->sockets.end()) {
            self->sockets.push_back(fd);
        }
        return 0;
    }

    static int onTimerChange(CURLM*, long timeoutMs, void* user) {
        auto* self = static_cast<Impl*>(user);
        itimerspec spec{};
        if (timeoutMs >= 0) {
            spec.it_value.tv_sec = timeoutMs / 1000;
            spec.it_value.tv_nsec = (timeoutMs % 1000) * 1000000L;
            if (timeoutMs == 0) spec.it_value.tv_nsec = 1;  // zero would disarm it
        }
        ::timerfd_settime(self->timerFd, 0, &spec, nullptr);
        return 0;
    }

    void onSocket(int fd, short revents) {
        int flags = 0;
        if (revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
        if (revents & POLLOUT) flags |= CURL_CSELECT_OUT;
        if (revents & POLLERR) flags |= CURL_CSELECT_ERR;
        int running = 0;
        curl_multi_socket_action(multi, fd, flags, &running);
        finishDone();
    }

    void onTimer() {
        std::uint64_t expirations;
        while (::read(timerFd, &expirations, sizeof expirations) > 0) {
        }
        int running = 0;
        curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        finishDone();
    }

    // Whether a transfer curl has ended starts again on a new connection (within the bound; past it the
    // transfer ends with the cause).
    static bool startsAgain(Transfer& transfer, CURLcode result) {
        const Ended last = transfer.endAttempt();
        if (!transfer.cause.empty()) return false;
        // curl's own time-out is no failure of the connection.
        const bool neverTaken = result != CURLE_OK && result != CURLE_OPERATION_TIMEDOUT &&
                                last == Ended::NeverTaken && !transfer.reached;
        if (!transfer.startAgain && !neverTaken) return false;
        if (transfer.startsAgain < kMaxStartsAgain) return true;
        transfer.endWith(url_error::kNetworkConnectionLost,
                         transfer.startAgain
                             ? "服务正在关闭保持的连接，请求已在新连接上重新开始过一次，未发出"
                             : "服务没有收到这个请求，请求已在新连接上重发过一次");
        return false;
    }

    // Completions run after curl has been left, so they may start or abort transfers.
    void finishDone() {
        std::vector<std::pair<URLCompletion, URLResponse>> finished;
        std::vector<std::pair<TransferId, std::string>> again;  // a moved path, or empty: a new connection
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            auto id = static_cast<TransferId>(reinterpret_cast<std::uintptr_t>(priv));
            auto it = transfers.find(id);
            if (it == transfers.end()) continue;
            auto& transfer = it->second;
            const CURLcode result = msg->data.result;
            if (startsAgain(transfer, result)) {
                again.emplace_back(id, std::string());
                continue;
            }
            if (result == CURLE_OK && !transfer.headersEnded) {
                const auto& line = transfer.statusLine;
                transfer.endWith(url_error::kNetworkConnectionLost,
                                 "连接在回复的头部结束之前断开" + (line.empty() ? "" : "（" + line + "）") +
                                     "，请求已发出，不再重发");
            }
            URLResponse response;
            if (result == CURLE_OK && transfer.cause.empty()) {
                curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &response.status);
                if (const char* moved = movedTo(transfer, response.status)) {
                    again.emplace_back(id, moved);
                    continue;
                }
                response.data = std::move(transfer.data);
            } else {
                response.error = errorOf(transfer, result);
            }
            finished.emplace_back(std::move(transfer.done), std::move(response));
            release(transfer);
            transfers.erase(it);
        }
        for (const auto& [id, url] : again) {
            if (auto it = transfers.find(id); it != transfers.end())
                restart(it, url.empty() ? nullptr : url.c_str());
        }
        for (auto& [done, response] : finished) {
            if (done) done(std::move(response));
        }
    }

    // Ends a transfer curl never had, on the loop's next pass, as a lost connection with its cause.
    void failSoon(URLCompletion done, std::string cause) {
        loop->post([done = std::move(done), cause = std::move(cause)] {
            done({0, {}, url_error::make(url_error::kNetworkConnectionLost, cause)});
        });
    }
};

CurlTransport::CurlTransport() : impl_(std::make_unique<Impl>()) {}
CurlTransport::~CurlTransport() = default;

size_t CurlTransport::runningCount() const {
    return impl_->transfers.size();
}

URLTransport::TransferId CurlTransport::begin(const URLRequest& request, URLCompletion done) {
    auto& impl = *impl_;
    const TransferId id = impl.next++;
    auto [pos, inserted] = impl.transfers.try_emplace(id);
    pos->second.request = request;
    pos->second.done = std::move(done);
    pos->second.work = impl.loop->beginWork();
    impl.start(pos);
    return id;
}

void CurlTransport::abort(TransferId id) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) return;
    impl_->release(it->second);
    impl_->transfers.erase(it);
}

}  // namespace platform
