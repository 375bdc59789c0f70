#pragma once
// URL loading on the main run loop. A request goes to the session's transport (libcurl by default,
// an in-process handler in unit tests); its completion runs once, on the loop, never inside start().
// The request's time-out is a loop timer, so it follows a virtual clock too.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"

namespace platform {

// The phone's URL-loading error codes, in the domain "NSURLErrorDomain".
namespace url_error {
inline constexpr const char* kDomain = "NSURLErrorDomain";
inline constexpr int kCancelled = -999;
inline constexpr int kBadURL = -1000;
inline constexpr int kTimedOut = -1001;
inline constexpr int kUnsupportedURL = -1002;
inline constexpr int kCannotFindHost = -1003;
inline constexpr int kCannotConnectToHost = -1004;
inline constexpr int kNetworkConnectionLost = -1005;
inline constexpr int kNotConnectedToInternet = -1009;
inline constexpr int kSecureConnectionRequired = -1022;
inline constexpr int kDataLengthExceedsMaximum = -1103;
inline constexpr int kSecureConnectionFailed = -1200;
inline constexpr int kServerCertificateUntrusted = -1202;
// An error of the domain with the phone's description of the code.
ErrorPtr make(int code);
// The same, with what went wrong below it (a proxy's refusal, an authorities file that cannot be
// read), for the request log: screens show the code's description only.
struct LoadingError : Error {
    std::string failureReason;
};
ErrorPtr make(int code, std::string failureReason);
// The failure reason an error carries; empty for one without.
std::string failureReasonOf(const Error& error);
}  // namespace url_error

// One part of a multipart/form-data body.
struct URLFormPart {
    std::string name;
    std::string data;
    std::string filename;     // empty: a plain field
    std::string contentType;  // empty: none given
};

// What is read of a reply at most, unless the request says otherwise: the service's replies (a full
// page of 500 records is a few hundred KB), its pages and its images (a head image is 1 MB at most),
// with room. A longer reply ends the request with kDataLengthExceedsMaximum.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{8} << 20;

struct URLRequest {
    URLRequest() = default;
    explicit URLRequest(std::string u, std::string m = "GET") : url(std::move(u)), method(std::move(m)) {}

    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When not empty the body is sent as multipart/form-data of these parts (and `body` is unused).
    std::vector<URLFormPart> parts;
    TimeInterval timeout = 15;
    // What is read of the reply at most.
    std::size_t maxReplyBytes = kMaxReplyBytes;

    std::optional<std::string> header(const std::string& name) const;
};

struct URLResponse {
    long status = 0;
    std::string data;
    ErrorPtr error;  // set when the request failed; status and data are then empty
};

using URLCompletion = std::function<void(URLResponse)>;

// What carries requests. begin() returns an id that abort() takes; `done` runs once, on the main
// loop, unless the transfer is aborted first.
class URLTransport {
  public:
    using TransferId = std::uint64_t;
    virtual ~URLTransport() = default;
    virtual TransferId begin(const URLRequest& request, URLCompletion done) = 0;
    virtual void abort(TransferId id) = 0;
};

// A request under way; cancel() forgets it without calling its completion.
class URLTask {
  public:
    virtual ~URLTask() = default;
    virtual void cancel() = 0;
    virtual bool isRunning() const = 0;
};

class URLSession {
  public:
    // The single instance; its transport is libcurl until setTransport() is called.
    static URLSession& shared();
    URLSession();
    ~URLSession();

    void setTransport(std::shared_ptr<URLTransport> transport);
    URLTransport& transport();

    // Starts the request. Plain http is refused (kSecureConnectionRequired) unless the host is a
    // loopback host; anything but http and https is refused (kUnsupportedURL); without network
    // (Reachability) it fails with kNotConnectedToInternet.
    std::shared_ptr<URLTask> start(URLRequest request, URLCompletion completion);

    // Counts of requests started and of requests still running, for tests and benches.
    std::uint64_t startedCount() const { return started_; }

    // Told, on the loop and before the request's own completion, of each request that fails with a
    // cause below it (url_error::failureReasonOf): the screens show only the code's description, so the
    // terminal prints the cause beside them. One watcher, kept across a relaunch (the phone's, not
    // the application's); none to stop.
    using FailureWatcher = std::function<void(const std::string& url, const Error&)>;
    static void watchFailures(FailureWatcher watcher);

  private:
    std::shared_ptr<URLTransport> transport_;
    std::uint64_t started_ = 0;
};

// The parts of a URL the session needs; absent when the text is no absolute http(s) URL.
struct URLParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without brackets
    int port = 0;        // 0 when not given
};
std::optional<URLParts> parseURL(const std::string& url);
// localhost, 127.0.0.0/8 and ::1.
bool isLoopbackHost(const std::string& host);

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string percentEncode(const std::string& text);
// The same, appended to `out`.
void appendPercentEncoded(std::string& out, std::string_view text);
// The inverse; "+" stays "+" unless `plusIsBlank`.
std::string percentDecode(const std::string& text, bool plusIsBlank = false);
// application/x-www-form-urlencoded, UTF-8, every reserved character encoded.
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// Reachability of a host without sending anything: a loopback host is always reachable; any other
// host is reachable while the machine has an interface that is up and not a loopback. Tests and the
// terminal may force the answer. Forced to false, the phone has no network: the session fails every
// request at once with kNotConnectedToInternet, as a phone does (the machine's own answer is left to
// the transport, which meets the network as it is).
class Reachability {
  public:
    static bool isReachable(const std::string& host);
    static void setOverride(std::optional<bool> reachable);
    static bool forcedOff();
};

// Requests handed to a handler on the main loop, no sockets: for unit tests and benches. A reply longer
// than its request's bound fails as the network's would.
class InProcessTransport : public URLTransport, public std::enable_shared_from_this<InProcessTransport> {
  public:
    // The handler's way to answer, now or later. Answers after an abort are dropped.
    class Responder {
      public:
        void respond(long status, std::string data) const;
        void fail(ErrorPtr error) const;
        bool isOpen() const;

      private:
        friend class InProcessTransport;
        struct State;
        std::shared_ptr<State> state_;
    };
    using Handler = std::function<void(const URLRequest&, Responder)>;

    explicit InProcessTransport(Handler handler);
    // Installs a new in-process transport on the shared session and returns it.
    static std::shared_ptr<InProcessTransport> install(Handler handler);

    TransferId begin(const URLRequest& request, URLCompletion done) override;
    void abort(TransferId id) override;

    // Requests the handler was given, oldest first.
    const std::deque<URLRequest>& requests() const { return requests_; }
    size_t abortedCount() const { return aborted_; }

  private:
    Handler handler_;
    // A deque: the handler is given a request in place, and may start others meanwhile.
    std::deque<URLRequest> requests_;
    std::map<TransferId, std::shared_ptr<Responder::State>> open_;
    TransferId next_ = 1;
    size_t aborted_ = 0;
};

}  // namespace platform
