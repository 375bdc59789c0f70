#include "Platform/Foundation/CurlTransport.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

size_t appendData(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Whether the peer has sent anything, or closed its end, on a connection idle since its last reply.
// An idle HTTP/1.1 connection carries nothing from a peer that keeps it: what is there is its close
// (TLS's closing alert, then the end of the stream), which libcurl's own check takes for data.
bool peerHasSpoken(int fd) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && p.revents != 0;
}

// HTTP/2, as TLS agreed for the transfer's connection (plain http is never HTTP/2 here).
bool speaksHttp2(CURL* easy) {
    curl_tlssessioninfo* session = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session ||
        session->backend != CURLSSLBACKEND_OPENSSL || !session->internals) {
        return false;
    }
    const unsigned char* protocol = nullptr;
    unsigned length = 0;
    SSL_get0_alpn_selected(static_cast<SSL*>(session->internals), &protocol, &length);
    return length == 2 && protocol[0] == 'h' && protocol[1] == '2';
}

int localPortOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    return -1;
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
    };
    struct Connection {
        int fd = -1;
        bool multiplexed = false;  // HTTP/2: streams side by side, ended by the peer's GOAWAY
    };

    // Every request changes something at the service, so none reaches it twice. curl sends a request
    // again by itself when a kept connection ends without a reply, though the service may have read
    // it, and when an HTTP/2 stream was refused, which the service never read. So:
    // - before a request is written into a kept HTTP/1.1 connection, the connection is looked at: when
    //   the peer has closed it (or sent anything), nothing is written and the transfer starts again on a
    //   new connection;
    // - a later attempt goes out only while the earlier ones wrote nothing of the request that the
    //   service may have read; else the transfer ends as a lost connection. An HTTP/2 attempt that
    //   curl starts again with no failure recorded ended by the service's refusal (REFUSED_STREAM, or
    //   a stream past GOAWAY's last stream id) and does not count; a connection that broke records its
    //   failure (curl's error buffer, kept from the transfer's first failure on).
    // CURLINFO_REQUEST_SIZE also counts what opening a connection wrote (a proxy's CONNECT request),
    // so an attempt's share is what the count gained from its start until a new connection opens or
    // the next attempt starts.
    struct Transfer {
        Impl* impl = nullptr;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        curl_mime* mime = nullptr;
        std::string data;
        URLRequest request;  // kept for a new start: on a new connection, or at a moved path
        URLCompletion done;
        // Held from the moment curl has the transfer until its entry is erased, whatever the path.
        RunLoop::Work work;

        long written = 0;               // of the request, by the attempts that have ended
        std::optional<long> attemptAt;  // the count when the attempt under way started
        bool attemptMultiplexed = false;
        std::vector<int> opened;  // the sockets curl opened for the attempt under way
        char failure[CURL_ERROR_SIZE] = {};
        bool startAgain = false;  // its kept connection was closed before the request was written
        int redirects = 0;

        long count() const {
            long bytes = 0;
            curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &bytes);
            return bytes;
        }
        void endAttempt() {
            if (attemptAt && !(attemptMultiplexed && failure[0] == '\0')) written += count() - *attemptAt;
            attemptAt.reset();
        }
        // The socket of a new connection the attempt opened, or -1 when it got a kept one.
        int adoptOpened(int localPort) {
            int fd = -1;
            for (int candidate : opened) {
                if (localPortOf(candidate) == localPort) fd = candidate;
            }
            opened.clear();
            return fd;
        }
    };

    static int onNewSocket(void* user, curl_socket_t fd, curlsocktype) {
        auto& transfer = *static_cast<Transfer*>(user);
        transfer.endAttempt();
        transfer.opened.push_back(fd);
        return CURL_SOCKOPT_OK;
    }

    static int onCloseSocket(void* user, curl_socket_t fd) {
        static_cast<Impl*>(user)->forget(fd);
        return ::close(fd);
    }

    static int beforeRequest(void* user, char* peer, char* local, int peerPort, int localPort) {
        auto& transfer = *static_cast<Transfer*>(user);
        transfer.endAttempt();
        auto& connections = transfer.impl->connections;
        const Address address{local, peer, localPort, peerPort};
        if (const int fd = transfer.adoptOpened(localPort); fd >= 0)
            connections[address] = {fd, speaksHttp2(transfer.easy)};
        if (transfer.written != 0) return CURL_PREREQFUNC_ABORT;
        const auto known = connections.find(address);
        if (known != connections.end() && !known->second.multiplexed && peerHasSpoken(known->second.fd)) {
            transfer.startAgain = true;
            return CURL_PREREQFUNC_ABORT;
        }
        transfer.attemptMultiplexed = known != connections.end() && known->second.multiplexed;
        transfer.attemptAt = transfer.count();
        return CURL_PREREQFUNC_OK;
    }

    std::shared_ptr<RunLoop> loop = RunLoop::mainShared();
    CURLM* multi = nullptr;
    // curl's own timers are real-time network timers (connect retries, keep-alive); they run on a
    // timerfd because a virtual clock stands still while a transfer is outstanding.
    int timerFd = -1;
    std::map<TransferId, Transfer> transfers;
    std::map<Address, Connection> connections;
    std::vector<int> sockets;
    TransferId next = 1;

    Impl() {
        initCurlOnce();
        multi = curl_multi_init();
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
        ::close(timerFd);
    }

    void forget(int fd) {
        std::erase_if(connections, [fd](const auto& entry) { return entry.second.fd == fd; });
        for (auto& [id, transfer] : transfers) std::erase(transfer.opened, fd);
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
        CURL* easy = stored.easy = curl_easy_init();
        if (!easy) {
            failSoon(std::move(stored.done), url_error::kNetworkConnectionLost);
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
        if (auto parts = parseURL(request.url); parts && isLoopbackHost(parts->host)) {
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &stored.data);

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
            failSoon(std::move(done), url_error::kNetworkConnectionLost);
        }
    }

    // The transfer's request again on a new easy handle: at the moved path `url` (a new request as far
    // as the service goes: it carried out none at the old one), or on a new connection.
    void restart(std::map<TransferId, Transfer>::iterator pos, const char* url) {
        auto& transfer = pos->second;
        release(transfer);
        transfer.data.clear();
        transfer.attemptAt.reset();
        transfer.attemptMultiplexed = false;
        transfer.opened.clear();
        transfer.failure[0] = '\0';
        transfer.startAgain = false;
        if (url) {
            transfer.request.url = url;
            transfer.written = 0;
            ++transfer.redirects;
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

    // The error of a failed transfer, with what went wrong below it: a proxy's refusal, an
    // authorities file that cannot be read, a resend refused, else libcurl's own words (the host and
    // port refused, the name not found, the certificate's fault), which the code's text leaves out.
    static ErrorPtr errorOf(const Transfer& transfer, CURLcode code) {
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
        if (code == CURLE_ABORTED_BY_CALLBACK) {
            return url_error::make(url_error::kNetworkConnectionLost,
                                   "连接在回复之前断开，请求已发出，不再重发");
        }
        return url_error::make(urlErrorFor(code),
                               transfer.failure[0] ? transfer.failure : curl_easy_strerror(code));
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
            if (transfer.startAgain) {
                again.emplace_back(id, std::string());
                continue;
            }
            URLResponse response;
            if (msg->data.result == CURLE_OK) {
                curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &response.status);
                if (const char* moved = movedTo(transfer, response.status)) {
                    again.emplace_back(id, moved);
                    continue;
                }
                response.data = std::move(transfer.data);
            } else {
                response.error = errorOf(transfer, msg->data.result);
            }
            finished.emplace_back(std::move(transfer.done), std::move(response));
            release(transfer);
            transfers.erase(it);
        }
        for (const auto& [id, url] : again) {
            if (auto it = transfers.find(id); it != transfers.end()) restart(it, url.empty() ? nullptr : url.c_str());
        }
        for (auto& [done, response] : finished) {
            if (done) done(std::move(response));
        }
    }

    void failSoon(URLCompletion done, int code) {
        loop->post([done = std::move(done), code] { done({0, {}, url_error::make(code)}); });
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
