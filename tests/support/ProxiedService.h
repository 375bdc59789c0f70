#pragma once
// A service reached over HTTPS through a company's proxy, all on 127.0.0.1: a certificate authority
// made for the test, a TLS face for a plain HTTP service (the emulator speaks plain HTTP), and an HTTP
// proxy that opens CONNECT tunnels to the service's name alone. Each part serves from threads of its own,
// holds a bounded number of connections, lets one go after a silence, and stops with its object.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "Platform/Foundation/CurlTransport.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"

namespace testing_support {

// The name the service goes by behind the proxy: under .localhost, so no resolver ever sends it out.
inline constexpr const char* kProxiedServiceName = "lockservice.localhost";

// A certificate authority of the test's own and a server certificate it signed for one name (a host
// name, or an IPv4 address), valid from an hour ago for a day by the machine's clock (the one TLS
// checks against).
class TestAuthority {
  public:
    explicit TestAuthority(const std::string& serverName) {
        caKey_ = EVP_EC_gen("P-256");
        ca_ = makeCertificate("lockapp test authority", caKey_, nullptr, nullptr,
                              {{NID_basic_constraints, "critical,CA:TRUE"},
                               {NID_key_usage, "critical,keyCertSign,cRLSign"},
                               {NID_subject_key_identifier, "hash"}});
        serverKey_ = EVP_EC_gen("P-256");
        in_addr address{};
        const bool numeric = ::inet_pton(AF_INET, serverName.c_str(), &address) == 1;
        const std::string alt = (numeric ? "IP:" : "DNS:") + serverName;
        server_ = makeCertificate(serverName, serverKey_, ca_, caKey_,
                                  {{NID_basic_constraints, "critical,CA:FALSE"},
                                   {NID_ext_key_usage, "serverAuth"},
                                   {NID_subject_alt_name, alt.c_str()},
                                   {NID_authority_key_identifier, "keyid"}});
    }
    ~TestAuthority() {
        X509_free(server_);
        X509_free(ca_);
        EVP_PKEY_free(serverKey_);
        EVP_PKEY_free(caKey_);
    }
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // The authority's certificate as a PEM file, for the client to trust.
    bool writeCertificate(const std::filesystem::path& file) const {
        return writePem(file, [this](std::FILE* out) { return PEM_write_X509(out, ca_) == 1; });
    }
    // Trusted by the application of this process: its certificate as ca.pem in `folder`, which the
    // setting caFile names. False when the file cannot be written.
    bool trustIn(const std::filesystem::path& folder) const {
        if (!writeCertificate(folder / "ca.pem")) return false;
        platform::Settings::shared().set(platform::kCAFileSetting, (folder / "ca.pem").string());
        return true;
    }
    // The server certificate and its key as PEM files, for a server program to present.
    bool writeServerFiles(const std::filesystem::path& certificate, const std::filesystem::path& key) const {
        return writePem(certificate, [this](std::FILE* out) { return PEM_write_X509(out, server_) == 1; }) &&
               writePem(key, [this](std::FILE* out) {
                   return PEM_write_PrivateKey(out, serverKey_, nullptr, nullptr, 0, nullptr, nullptr) == 1;
               });
    }
    // A server context presenting the server certificate.
    std::shared_ptr<SSL_CTX> serverContext() const {
        std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
        SSL_CTX_use_certificate(context.get(), server_);
        SSL_CTX_use_PrivateKey(context.get(), serverKey_);
        return context;
    }

  private:
    static bool writePem(const std::filesystem::path& file, const std::function<bool(std::FILE*)>& write) {
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (!out) return false;
        const bool written = write(out);
        return std::fclose(out) == 0 && written;
    }
    struct Extension {
        int nid;
        const char* value;
    };
    // Signed by `issuer` with `issuerKey`, or by itself when there is no issuer.
    static X509* makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer,
                                 EVP_PKEY* issuerKey, std::initializer_list<Extension> extensions) {
        static std::atomic<long> serial = 1;
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
        for (const auto& e : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, e.nid, e.value);
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
        X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256());
        return certificate;
    }

    EVP_PKEY* caKey_ = nullptr;
    EVP_PKEY* serverKey_ = nullptr;
    X509* ca_ = nullptr;
    X509* server_ = nullptr;
};

// A socket bound to a free 127.0.0.1 port, and the port; -1 and 0 when there is none.
inline std::pair<int, int> bindLoopback() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return {-1, 0};
    }
    return {fd, ntohs(address.sin_port)};
}

// A loopback port that was free a moment ago and has no listener (0 when none was found); another
// may take it before the caller binds it.
inline int freeLoopbackPort() {
    const auto [fd, port] = bindLoopback();
    if (fd >= 0) ::close(fd);
    return port;
}

// Accepts connections on a free loopback port and serves each from a thread of its own, at most
// kMaxConnections at a time (a newcomer past them is let go); stops with the object.
class LoopbackServer {
  public:
    static constexpr int kMaxConnections = 16;
    // A connection's side: a socket, read and written through TLS once `tls` is set.
    struct Side {
        int fd = -1;
        SSL* tls = nullptr;
        ssize_t read(char* buffer, size_t size) const {
            return tls ? SSL_read(tls, buffer, static_cast<int>(size)) : ::read(fd, buffer, size);
        }
        bool write(const char* data, size_t size) const {
            if (tls) return SSL_write(tls, data, static_cast<int>(size)) == static_cast<int>(size);
            for (size_t done = 0; done < size;) {
                const auto n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            }
            return true;
        }
    };

    explicit LoopbackServer(std::function<void(LoopbackServer&, int)> serve) : serve_(std::move(serve)) {
        const auto [fd, port] = bindLoopback();
        listener_ = fd;
        if (fd < 0 || ::listen(fd, kMaxConnections) != 0) return;
        port_ = port;
        acceptor_ = std::thread([this] { accept(); });
    }
    ~LoopbackServer() {
        stopping_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        for (auto& t : threads_) t.join();
        ::close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // Until `n` connections have been served and closed.
    void awaitEnded(int n) const {
        for (int seen = ended_; seen < n; seen = ended_) ended_.wait(seen);
    }

    // Waits until `side` can be read (or holds bytes already): false once the server stops or after
    // kSilence without a byte.
    bool readable(const Side& side) const {
        if (side.tls && SSL_pending(side.tls) > 0) return true;
        pollfd p{side.fd, POLLIN, 0};
        for (auto waited = std::chrono::milliseconds(0); !stopping_ && waited < kSilence; waited += kTick) {
            if (::poll(&p, 1, static_cast<int>(kTick.count())) != 0) return p.revents != 0;
        }
        return false;
    }
    // Copies bytes both ways until either side ends or both stay silent for kSilence.
    void relay(Side a, Side b) const {
        pollfd p[2] = {{a.fd, POLLIN, 0}, {b.fd, POLLIN, 0}};
        char buffer[16384];
        for (auto silent = std::chrono::milliseconds(0); !stopping_ && silent < kSilence;) {
            const bool pending = a.tls && SSL_pending(a.tls) > 0;
            p[0].revents = p[1].revents = 0;
            const int ready = pending ? 1 : ::poll(p, 2, static_cast<int>(kTick.count()));
            if (ready < 0) return;
            if (ready == 0) {
                silent += kTick;
                continue;
            }
            silent = {};
            const auto pass = [&buffer](const Side& from, const Side& to) {
                const auto n = from.read(buffer, sizeof buffer);
                return n > 0 && to.write(buffer, static_cast<size_t>(n));
            };
            if ((pending || p[0].revents) && !pass(a, b)) return;
            if (p[1].revents && !pass(b, a)) return;
        }
    }
    // A connection to 127.0.0.1:port, or -1.
    static int connectLoopback(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        return -1;
    }

  private:
    static constexpr auto kTick = std::chrono::milliseconds(50);
    static constexpr auto kSilence = std::chrono::seconds(10);

    void accept() {
        pollfd p{listener_, POLLIN, 0};
        while (!stopping_) {
            if (::poll(&p, 1, static_cast<int>(kTick.count())) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            if (++running_ > kMaxConnections) {
                --running_;
                ::close(fd);
                continue;
            }
            // A handshake or a read that stalls ends too.
            const timeval wait{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            threads_.emplace_back([this, fd] {
                // A write to a client that let go fails instead of ending the process (TLS writes
                // take no MSG_NOSIGNAL).
                sigset_t blocked;
                sigemptyset(&blocked);
                sigaddset(&blocked, SIGPIPE);
                ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
                serve_(*this, fd);
                ::close(fd);
                --running_;
                ++ended_;
                ended_.notify_all();
            });
        }
    }

    std::function<void(LoopbackServer&, int)> serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> running_ = 0;
    std::atomic<int> ended_ = 0;
    std::list<std::thread> threads_;  // the acceptor's until it is joined
    std::thread acceptor_;
};

// TLS with the authority's server certificate in front of the plain HTTP service on `backendPort`.
class TlsFront {
  public:
    TlsFront(const TestAuthority& authority, int backendPort)
        : context_(authority.serverContext()), server_([this, backendPort](LoopbackServer& server, int fd) {
              std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context_.get()), SSL_free);
              SSL_set_fd(tls.get(), fd);
              if (SSL_accept(tls.get()) != 1) return;
              const int backend = LoopbackServer::connectLoopback(backendPort);
              if (backend < 0) return;
              server.relay({fd, tls.get()}, {backend, nullptr});
              // Closed as the service closed it, without TLS's closing alert: libcurl would take a kept
              // connection holding the alert unread as alive.
              ::close(backend);
          }) {}
    int port() const { return server_.port(); }

  private:
    std::shared_ptr<SSL_CTX> context_;
    LoopbackServer server_;
};

// An HTTP proxy that opens CONNECT tunnels to `serviceName` (resolved to 127.0.0.1 whatever the port)
// and refuses every other request and name; it counts the tunnels it opened.
class ConnectProxy {
  public:
    explicit ConnectProxy(std::string serviceName = kProxiedServiceName)
        : name_(std::move(serviceName)),
          server_([this](LoopbackServer& server, int fd) { serve(server, fd); }) {}
    int port() const { return server_.port(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
    int tunnels() const { return tunnels_; }
    // Until `n` connections to the proxy have ended (their close has reached the client).
    void awaitEnded(int n) const { server_.awaitEnded(n); }

  private:
    void serve(LoopbackServer& server, int fd) {
        const LoopbackServer::Side client{fd, nullptr};
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192 && server.readable(client) &&
               client.read(&c, 1) == 1) {
            head.push_back(c);
        }
        // "CONNECT name:port HTTP/1.1"
        const std::string prefix = "CONNECT " + name_ + ":";
        const int port = head.starts_with(prefix) ? std::atoi(head.c_str() + prefix.size()) : 0;
        const int target = port > 0 ? LoopbackServer::connectLoopback(port) : -1;
        if (target < 0) {
            const std::string refusal =
                "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            client.write(refusal.data(), refusal.size());
            return;
        }
        ++tunnels_;
        const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (client.write(established.data(), established.size())) server.relay(client, {target, nullptr});
        ::close(target);
    }

    std::string name_;
    std::atomic<int> tunnels_ = 0;
    LoopbackServer server_;  // last: its threads use the members above
};

// The proxy's variables as a machine may set them, all cleared for the length of a test, then
// https_proxy set to `proxy` when given; restored afterwards.
class ScopedProxyEnvironment {
  public:
    explicit ScopedProxyEnvironment(const std::string& proxy = {}) {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
        if (!proxy.empty()) ::setenv("https_proxy", proxy.c_str(), 1);
    }
    ~ScopedProxyEnvironment() {
        for (const char* name : kNames) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    ScopedProxyEnvironment(const ScopedProxyEnvironment&) = delete;
    ScopedProxyEnvironment& operator=(const ScopedProxyEnvironment&) = delete;

  private:
    static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                             "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    std::list<std::pair<std::string, std::string>> saved_;
};

// The plain HTTP service on `port` over HTTPS as kProxiedServiceName, through a CONNECT proxy that
// https_proxy names, for the length of a test: the application trusts the test's authority (the
// setting caFile, its certificate in `folder`) and the proxy's variables are the test's alone.
class ProxiedService {
  public:
    ProxiedService(int port, const std::filesystem::path& folder)
        : front_(authority_, port), environment_(proxy_.url()), trusted_(authority_.trustIn(folder)) {
        platform::Reachability::setOverride(true);  // the name is no loopback one
    }
    ~ProxiedService() { platform::Settings::shared().remove(platform::kCAFileSetting); }
    // Its TLS face and proxy listen and its authority is trusted.
    bool ready() const { return trusted_ && front_.port() > 0 && proxy_.port() > 0; }
    std::string url() const {
        return std::string("https://") + kProxiedServiceName + ":" + std::to_string(front_.port()) + "/";
    }
    const ConnectProxy& proxy() const { return proxy_; }

  private:
    TestAuthority authority_{kProxiedServiceName};
    TlsFront front_;
    ConnectProxy proxy_;
    ScopedProxyEnvironment environment_;
    bool trusted_;
};

}  // namespace testing_support
