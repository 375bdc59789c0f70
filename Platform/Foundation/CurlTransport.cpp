#include "Platform/Foundation/CurlTransport.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <mutex>
#include <optional>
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

constexpr long kMaxIdleSeconds = 4;

size_t appendData(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

struct CurlTransport::Impl {
    // curl sends a request again by itself when a kept connection ends without a reply, though the
    // service may have read it and carried it out, and every request changes something there. A later
    // attempt goes out only while the earlier ones wrote nothing of the request; else the transfer ends
    // as a lost connection. CURLINFO_REQUEST_SIZE also counts what opening a connection wrote (a
    // proxy's CONNECT request), so an attempt's share is what the count gained from its start until a
    // new connection opens or the next attempt starts.
    struct WriteGuard {
        CURL* easy = nullptr;
        long written = 0;               // of the request, by the attempts that have ended
        std::optional<long> attemptAt;  // the count when the attempt under way started

        long count() const {
            long bytes = 0;
            curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &bytes);
            return bytes;
        }
        void endAttempt() {
            if (attemptAt) written += count() - *attemptAt;
            attemptAt.reset();
        }
    };

    static int onNewSocket(void* guard, curl_socket_t, curlsocktype) {
        static_cast<WriteGuard*>(guard)->endAttempt();
        return CURL_SOCKOPT_OK;
    }

    static int refuseAfterAWrite(void* user, char*, char*, int, int) {
        auto& guard = *static_cast<WriteGuard*>(user);
        guard.endAttempt();
        if (guard.written != 0) return CURL_PREREQFUNC_ABORT;
        guard.attemptAt = guard.count();
        return CURL_PREREQFUNC_OK;
    }

    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        curl_mime* mime = nullptr;
        std::string data;
        WriteGuard guard;
        URLCompletion done;
        // Held from the moment curl has the transfer until its entry is erased, whatever the path.
        RunLoop::Work work;
    };

    std::shared_ptr<RunLoop> loop = RunLoop::mainShared();
    CURLM* multi = nullptr;
    // curl's own timers are real-time network timers (connect retries, keep-alive); they run on a
    // timerfd because a virtual clock stands still while a transfer is outstanding.
    int timerFd = -1;
    std::map<TransferId, Transfer> transfers;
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

    void release(Transfer& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
        curl_mime_free(transfer.mime);
        transfer.easy = nullptr;
        transfer.headers = nullptr;
        transfer.mime = nullptr;
    }

    // Hands the request to curl on a new easy handle; on failure the transfer ends with an error soon.
    void start(std::map<TransferId, Transfer>::iterator pos, const URLRequest& request) {
        const TransferId id = pos->first;
        auto& stored = pos->second;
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
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (const auto authorities = Settings::shared().get(kCAFileSetting); !authorities.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str());
        }
        // A connection idle this long is not used again: a peer may let go of it any moment (the
        // emulator after five seconds), and a request sent on it then is lost.
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, kMaxIdleSeconds);
        // Like the buffer below, the guard lives in the map entry.
        stored.guard.easy = easy;
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &refuseAfterAWrite);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &stored.guard);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &onNewSocket);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &stored.guard);
        // The session's loop timer owns the time-out; this real-time one only ends a transfer whose
        // virtual clock stands still.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
        if (auto parts = parseURL(request.url); parts && isLoopbackHost(parts->host)) {
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
        }
        // The buffer lives in the map entry; its address is stable (std::map nodes do not move).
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
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            auto id = static_cast<TransferId>(reinterpret_cast<std::uintptr_t>(priv));
            auto it = transfers.find(id);
            if (it == transfers.end()) continue;
            URLResponse response;
            if (msg->data.result == CURLE_OK) {
                curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &response.status);
                response.data = std::move(it->second.data);
            } else {
                response.error = url_error::make(urlErrorFor(msg->data.result));
            }
            finished.emplace_back(std::move(it->second.done), std::move(response));
            release(it->second);
            transfers.erase(it);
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
    Impl::Transfer transfer;
    transfer.done = std::move(done);
    auto [pos, inserted] = impl.transfers.emplace(id, std::move(transfer));
    pos->second.work = impl.loop->beginWork();
    impl.start(pos, request);
    return id;
}

void CurlTransport::abort(TransferId id) {
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) return;
    impl_->release(it->second);
    impl_->transfers.erase(it);
}

}  // namespace platform
