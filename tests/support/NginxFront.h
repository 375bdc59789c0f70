#pragma once
// nginx, from the machine's packages, in front of a plain HTTP service on loopback as a deployment
// puts it: TLS with a test authority's certificate, a configuration and a folder of its own, a free
// 127.0.0.1 port; stopped with the object. Its access log names each request's connection and whether
// its TLS session was resumed, so a test counts the connections, handshakes and requests as the server
// saw them.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileText.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ProxiedService.h"

namespace testing_support {

struct NginxOptions {
    std::string keepaliveTimeout = "75s";  // nginx's own default
    int keepaliveRequests = 1000;
    bool http2 = false;
    // TLS 1.3 too, as nginx offers by default since 1.23.4 (Debian 12's 1.22 offers up to TLS 1.2).
    std::string protocols = "TLSv1.2 TLSv1.3";
    // More blocks of the server (locations), in nginx's words.
    std::string locations = {};
};

class NginxFront {
  public:
    // One request as the access log names it.
    struct Entry {
        long connection = 0;  // the server's serial number of the connection
        std::string method;
        std::string uri;
        int status = 0;
        bool resumed = false;  // its connection's TLS session was resumed, not handshaken in full
    };

    // Whether a missing nginx is a fault rather than a case to leave out: CI (which runs with CI set)
    // installs it.
    static bool required() {
        const char* ci = std::getenv("CI");
        return ci && *ci;
    }

    // The nginx program, or empty when it is not installed.
    static std::string program() {
        for (const char* path : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"}) {
            if (::access(path, X_OK) == 0) return path;
        }
        return {};
    }

    // Serves https://127.0.0.1:port/ with the authority's server certificate (made for "127.0.0.1"),
    // passing every request to the plain HTTP service on `backendPort`; `folder` holds its files.
    NginxFront(const TestAuthority& authority, int backendPort, std::filesystem::path folder,
               NginxOptions options = {})
        : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        if (program().empty() ||
            !authority.writeServerFiles(folder_ / "server.pem", folder_ / "server.key")) {
            return;
        }
        // A port free a moment ago may be taken before nginx binds it: a few tries.
        for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
            const int port = freeLoopbackPort();
            writeConfiguration(port, backendPort, options);
            if (start(port)) port_ = port;
        }
    }
    ~NginxFront() { stop(); }
    NginxFront(const NginxFront&) = delete;
    NginxFront& operator=(const NginxFront&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    // What nginx said when it would not start.
    std::string errors() const { return fileText(folder_ / "error.log"); }
    // Ends nginx, its workers first: every request it took is then in its log.
    void stop() {
        if (master_ > 0) testing_support::stop(master_, SIGTERM, kHangGuard);
        master_ = -1;
    }

    // As `nginx -s reload` does on a certificate renewal or a deploy: the master reads its configuration
    // again and starts new workers; the old ones close their idle connections and end. Returns once
    // they have ended (their closes are then on their way).
    void reload() {
        const auto old = workers();
        ::kill(master_, SIGHUP);
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        for (const auto pid : old) {
            while (alive(pid) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The access log once it holds `count` entries (nginx writes an entry just after its reply, so a
    // client may have the reply before the log has the entry), or what it holds if nginx hangs.
    std::vector<Entry> log(size_t count) const {
        std::vector<Entry> entries;
        std::string reused;
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        while (true) {
            entries.clear();
            std::istringstream lines(fileText(folder_ / "access.log"));
            for (Entry e; lines >> e.connection >> e.method >> e.uri >> e.status >> reused;) {
                e.resumed = reused == "r";
                entries.push_back(e);
            }
            if (entries.size() >= count || std::chrono::steady_clock::now() >= deadline) return entries;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The requests of the log to `uri`.
    static size_t countOf(const std::vector<Entry>& entries, const std::string& uri) {
        size_t n = 0;
        for (const auto& e : entries) n += e.uri == uri;
        return n;
    }
    // The connections of the log's requests, and those of them whose TLS session was resumed.
    static std::pair<size_t, size_t> connectionsOf(const std::vector<Entry>& entries) {
        std::map<long, bool> resumed;
        for (const auto& e : entries) resumed[e.connection] = e.resumed;
        return {resumed.size(), static_cast<size_t>(std::count_if(resumed.begin(), resumed.end(),
                                                                  [](const auto& c) { return c.second; }))};
    }

  private:
    void writeConfiguration(int port, int backendPort, const NginxOptions& options) const {
        const auto at = [this](const char* name) { return (folder_ / name).string(); };
        std::ofstream(folder_ / "nginx.conf")
            << "daemon off;\n"
            << "worker_processes 1;\n"
            << "pid " << at("nginx.pid") << ";\n"
            << "error_log " << at("error.log") << " warn;\n"
            << "events { worker_connections 64; }\n"
            << "http {\n"
            << "  log_format requests '$connection $request_method $request_uri $status "
               "$ssl_session_reused';\n"
            << "  access_log " << at("access.log") << " requests;\n"
            << "  client_body_temp_path " << at("body") << ";\n"
            << "  proxy_temp_path " << at("proxy") << ";\n"
            << "  fastcgi_temp_path " << at("fastcgi") << ";\n"
            << "  uwsgi_temp_path " << at("uwsgi") << ";\n"
            << "  scgi_temp_path " << at("scgi") << ";\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << port << " ssl" << (options.http2 ? " http2" : "") << ";\n"
            << "    ssl_certificate " << at("server.pem") << ";\n"
            << "    ssl_certificate_key " << at("server.key") << ";\n"
            << "    ssl_protocols " << options.protocols << ";\n"
            << "    ssl_session_cache shared:TLS:1m;\n"
            << "    keepalive_timeout " << options.keepaliveTimeout << ";\n"
            << "    keepalive_requests " << options.keepaliveRequests << ";\n"
            << options.locations << "\n"
            << "    location / { proxy_pass http://127.0.0.1:" << backendPort << "; }\n"
            << "  }\n"
            << "}\n";
    }

    // Starts the master in the foreground; true once it accepts connections on `port`.
    bool start(int port) {
        const pid_t pid = spawn({program(), "-p", folder_.string() + "/", "-c",
                                 (folder_ / "nginx.conf").string(), "-e", (folder_ / "error.log").string()})
                              .pid;
        if (pid < 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it gave up (the port was taken)
            if (const int fd = LoopbackServer::connectLoopback(port); fd >= 0) {
                ::close(fd);
                master_ = pid;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        testing_support::stop(pid, SIGKILL, kHangGuard);
        return false;
    }

    // The master's worker processes.
    std::vector<pid_t> workers() const {
        std::vector<pid_t> pids;
        std::istringstream children(
            fileText("/proc/" + std::to_string(master_) + "/task/" + std::to_string(master_) + "/children"));
        for (pid_t pid; children >> pid;) pids.push_back(pid);
        return pids;
    }
    // Running: neither gone nor a zombie waiting for its master.
    static bool alive(pid_t pid) {
        const auto stat = fileText("/proc/" + std::to_string(pid) + "/stat");
        const auto close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }

    std::filesystem::path folder_;
    pid_t master_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
