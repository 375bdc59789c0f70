#pragma once
// An emulator of the lock service's HTTP API for the tests and the demo: form POSTs in, JSON replies
// out, state in SQLite, listening on loopback only. Endpoints register themselves by path, so each
// feature adds its own (accounts and sessions first; locks, keys, passwords, records and gateways
// later). Request bodies are never logged; passwords are kept as salted hashes.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace SQLite {
class Database;
}
namespace lockservice {

class HttpServer;

using Json = nlohmann::json;
using Form = std::map<std::string, std::string>;

// A file part of a multipart request, as it came.
struct FilePart {
    std::string name, filename, contentType, data;
};
using FileParts = std::vector<FilePart>;

// A reply envelope: {"rlt_code": code, "rlt_msg": message[, "data": data]}.
Json reply(const std::string& code, const std::string& message, const Json& data = nullptr);
Json success(const Json& data = nullptr);
// A form field, or "" when the form has none.
std::string field(const Form& form, const std::string& key);
// The fields of an application/x-www-form-urlencoded body: split at "&", a name ending at its first "=",
// "+" a blank and "%XX" a byte (a "%" without two hexadecimal digits stays); a name given twice keeps
// its last value.
Form formFields(const std::string& body);
// A stored value as text: a string as it is, null as "", anything else as its JSON.
std::string text(const Json& value);

// The answer of a GET route: bytes with their HTTP status and content type.
struct RawReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

// The failure codes of a request whose body was not read whole (HTTP 400) or is over the limit (413);
// such a request does not run.
inline constexpr const char* kBodyIncomplete = "CM0400";
inline constexpr const char* kBodyTooLarge = "CM0413";
// The largest request body read.
inline constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;
// A route that failed, or whose answer could not be sent: the service's generic error, still in its
// reply envelope (never an HTTP 5xx).
inline constexpr const char* kInternalError = "CM9999";
// A garbled reply: what a proxy in the way answers for a service it cannot reach.
inline constexpr int kGarbledStatus = 502;
inline constexpr const char* kGarbledType = "text/html";
inline constexpr const char* kGarbledPage =
    "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad "
    "Gateway</h1></center>\r\n"
    "</body>\r\n</html>\r\n";
// The refusal of a form whose text is not UTF-8, for routes of no feature with a parameter error of
// its own.
inline constexpr const char* kParameterError = "CM0422";

// Bounds of the HTTP side, so that stalled or slow clients cannot starve the others. Every loopback
// client has the same address: the bounds are the service's, not a client's.
struct ConnectionLimits {
    std::size_t workers = 32;  // requests served at once; more wait in turn
    // Connections held at once. Past it, the one waiting longest for its request gives way to a
    // newcomer; while every one held is being served, newcomers wait to be accepted.
    std::size_t connections = 512;
    std::chrono::milliseconds requestReadTime{5000};  // a request's headers and body, from its first byte
    std::chrono::milliseconds idleTime{5000};         // waiting for a connection's next request
    std::chrono::milliseconds writeTime{5000};        // each write of a reply
    std::size_t requestsPerConnection = 100;
    // A request left unanswered on purpose (Mishap::Hang) keeps its connection this long at most,
    // far past any client's time-out.
    std::chrono::milliseconds holdTime{120000};
};

struct Options {
    std::string database = ":memory:";     // an SQLite file, or in memory
    double tokenLifetime = 7 * 24 * 3600;  // seconds; 0 or less issues tokens that have expired already
    bool verbose = false;                  // one line per request (method, path, status) on stderr
    bool issueExpiredCommands = false;     // tests: open-door commands whose window has passed already
    // PBKDF2 rounds of the stored password hashes: tests that make many worlds may spend fewer.
    int passwordHashRounds = 20000;
    ConnectionLimits connections = {};
};

// A seed document the emulator cannot take; `what()` names the field and the fault.
class SeedError : public std::runtime_error {
  public:
    SeedError(const std::string& field, const std::string& fault) : std::runtime_error(field + " " + fault) {}
};

// The database file the emulator cannot keep its state in: a folder that does not exist or is
// read-only, a file that is read-only or no database. `what()` names the file and the cause.
class DatabaseError : public std::runtime_error {
  public:
    DatabaseError(const std::string& file, const std::string& cause)
        : std::runtime_error(file + ": " + cause) {}
};

// A signed-in user, as the session check finds it.
struct Session {
    std::int64_t userId = 0;
    std::string token;
    std::string phoneSn;
};

class LockService {
  public:
    // Throws DatabaseError when the database cannot be opened or written, before any request comes:
    // every write would otherwise fail as the service's internal error.
    explicit LockService(Options options = {});
    ~LockService();

    // Seeds accounts (and whatever later features add) from a JSON document: {"users": [{"user_id",
    // "account", "password", "name", "mobile", "email", "certificate_id", "header_img", "role_code"}]};
    // an account without a "password" cannot sign in. "fixed_image_code" (4 letters or digits) and
    // "fixed_sms_code" (6 digits) make every image code and every SMS code that one, for the demo. A
    // document the rules of the format refuse (checkSeed, SeedFormat.h: an unknown key, a value out of
    // its form, an id twice, an id that names nothing the seed or the service holds) throws SeedError
    // before anything is stored. Every entry is applied, over the record of the same key: tests seed
    // again to put records back.
    void seed(const Json& document);
    // As `seed`, but an entry the database took from a seed before is not applied again, as the program
    // starts on a database file an earlier run kept: the same seed changes nothing, an entry added to
    // it or changed in it is applied (takeNewSeedEntries, SeedFormat.h).
    void seedNewEntries(const Json& document);
    // `seedNewEntries` of a JSON file; throws SeedError when it cannot be read or is not JSON (with the
    // line and column; a key twice in an object, by its place; UTF-16), and what `seed` throws.
    void seedFile(const std::string& path);

    // Listens on 127.0.0.1 (port 0: a free one) in a thread of its own; returns the port, or -1 (and
    // stays stopped, `failure` saying why: std::errc::address_in_use for a port another server holds,
    // as none is shared). Running already: its port.
    int start(int port, std::error_code& failure);
    int start(int port = 0) {
        std::error_code ignored;
        return start(port, ignored);
    }
    // With `holdPort`, the port stays the service's while it is stopped (bound, not listening):
    // connections are refused as before, and no other server on the machine is given it before
    // `start` takes it again.
    void stop(bool holdPort = false);
    bool isRunning() const { return server_ != nullptr; }
    int port() const { return port_; }
    std::string baseURL() const;
    // The base of the links the service hands out (a firmware image's address): the one set, else
    // `baseURL()`. Tests that reach the service in process set the base they use.
    std::string linkBaseURL() const;
    void setLinkBaseURL(const std::string& base);

    // While one lives, the routes added refuse a form whose field names or values are not UTF-8 text
    // with `code` and "参数错误" (their feature's parameter error) before they run; routes added
    // outside one refuse it with kParameterError. Such text could be stored but never sent back.
    class ParameterErrorScope {
      public:
        ParameterErrorScope(LockService& service, std::string code);
        ~ParameterErrorScope();
        ParameterErrorScope(const ParameterErrorScope&) = delete;
        ParameterErrorScope& operator=(const ParameterErrorScope&) = delete;

      private:
        LockService& service_;
        std::string previous_;
    };

    // A handler gets the form fields and answers with a reply envelope.
    using Handler = std::function<Json(const Form&)>;
    void route(const std::string& path, Handler handler);
    // A handler that needs a valid session: an unknown or expired token gets "CM0001", a token issued
    // to another "phone_sn" gets "CM0003".
    using SessionHandler = std::function<Json(const Form&, const Session&)>;
    void sessionRoute(const std::string& path, SessionHandler handler);

    // A handler of a multipart upload: the plain fields, the file parts and the caller's session. The
    // session is the token's; its "phone_sn" is checked only when the form gives one.
    using UploadHandler = std::function<Json(const Form&, const FileParts&, const Session&)>;
    void uploadRoute(const std::string& path, UploadHandler handler);

    // The answer of a route without HTTP, for tests of the emulator itself (and the in-process
    // transport, which hands over a multipart request's file parts as well). A route that throws
    // answers kInternalError.
    Json call(const std::string& path, const Form& form, const FileParts& files = {});

    // Another phone signed in to the account (its name or number), as two phones of one user are: the
    // fields each of its requests carries ("access_token", "user_id", "phone_sn"), to add to a form
    // for `call`. None for an account the service does not hold.
    std::optional<Form> otherPhone(const std::string& account, const std::string& phoneSn = "other-phone");

    // A GET route answers the query's fields with bytes; any other GET gets HTTP 404 and no body.
    using GetHandler = std::function<RawReply(const Form& query)>;
    void getRoute(const std::string& path, GetHandler handler);
    // The answer of a GET route without HTTP.
    RawReply get(const std::string& path, const Form& query);

    // Tests: open-door commands are issued with a window that has passed already.
    void setIssueExpiredCommands(bool on) { issueExpiredCommands_ = on; }
    bool issuesExpiredCommands() const { return issueExpiredCommands_; }

    // Tests: the time "common/server/timestamp.do" reports, in milliseconds: fixed, or the run loop's
    // clock moved by an offset (the fixed time wins while set). Unset and 0: the clock itself.
    void setReportedTime(std::optional<std::int64_t> fixedMillis);
    void setReportedTimeOffset(std::int64_t offsetMillis);
    std::int64_t reportedTimeMillis() const;

    // Whether a POST route of that path exists.
    bool hasRoute(const std::string& path) const { return routes_.count(path) != 0; }
    // Whether a route of that path exists, POST or GET.
    bool serves(const std::string& path) const { return hasRoute(path) || getRoutes_.count(path) != 0; }
    // The paths of the POST routes, in order.
    std::vector<std::string> routePaths() const;
    // Tests: the next request of the path (the next `requests` of them) is answered with this
    // envelope instead of running its route (so it changes nothing); later requests run the route
    // again. Several at once for requests whose order between them the test cannot know.
    void setNextReply(const std::string& path, const std::string& code, const std::string& message,
                      const Json& data = nullptr, int requests = 1);
    // Tests and the demo: the next request of the path does not run its route either, and meets a
    // fault of the way to the service instead, which the transport that carries it plays out (it
    // takes the fault with `takeNextMishap` before it calls the route; `call` knows of none):
    // Hang leaves it unanswered until the client gives up (the connection held, no worker kept);
    // Garble answers it with a proxy's error page (kGarbledStatus, kGarbledPage), which is not JSON.
    // A mishap comes before a reply set for the same path.
    enum class Mishap { Hang, Garble };
    void setNextMishap(const std::string& path, Mishap mishap);
    std::optional<Mishap> takeNextMishap(const std::string& path);
    // Whether a reply or a mishap set for the path still waits for its next request.
    bool nextReplyWaits(const std::string& path) const;
    bool nextMishapWaits(const std::string& path) const;
    // Tests and the demo: the next page the path answers comes cut short, as from a service that
    // filters its rows after paging: the route runs as usual, then the last `rowsLeftOut` rows of its
    // "data"."rows" (all, when it has fewer) are left out, its "total" and all else unchanged. An
    // answer without rows (a refusal) leaves the switch for the next one; a reply set for the path
    // (setNextReply) is not cut. Rows left out fewer than 1 count as 1.
    void setNextShortPage(const std::string& path, int rowsLeftOut);
    // Whether the short page set for the path still waits for its answer.
    bool nextShortPageWaits(const std::string& path) const;

    // What a gateway or lock reports once it joined a Wi-Fi network with that signal (percent): the
    // service hears the device of the address online (recordNetworkJoin, LockListRoutes.h). The demo's
    // simulated devices report through it, and tests.
    void networkJoined(const std::string& address, int signalPercent);

    // The SMS texts sent, as (number, text), oldest first. Tests read them; no log sees them.
    using SmsMessage = std::pair<std::string, std::string>;
    void sendSms(const std::string& number, const std::string& text);
    std::vector<SmsMessage> smsOutbox() const;
    // The fixed codes of the seed, or "" for random ones.
    std::string fixedImageCode() const;
    std::string fixedSmsCode() const;

    // The database, under its lock, for the endpoints of later features.
    template <class F>
    auto withDatabase(F&& f) {
        std::lock_guard lock(mutex_);
        return f(*db_);
    }

    // Salted password hashes (PBKDF2-HMAC-SHA256).
    std::string hashPassword(const std::string& password, const std::string& salt) const;
    static std::string randomHex(size_t bytes);
    // Whether the password gives the stored hash, compared in constant time; never for an empty hash.
    bool passwordMatches(const std::string& password, const std::string& salt, const std::string& hash) const;

  private:
    void createTables();
    void applySeed(const Json& document, bool newEntriesOnly);
    void addAccountRoutes();
    // The short page set for the path, on an answer that carries rows.
    void cutShort(const std::string& path, Json& answer);
    std::optional<Json> userRow(std::int64_t userId);
    // The caller's session, or the refusal: an unknown or expired token, or (when `phoneSn` is
    // checked) a token issued to another device.
    std::variant<Session, Json> sessionOf(const Form& form, bool checkPhoneSn);
    // The session of a token: absent when unknown; `expired` tells an outdated one.
    std::optional<Session> findSession(const std::string& token, bool* expired);
    Json issueSession(std::int64_t userId, const std::string& phoneSn);
    std::int64_t now() const;

    Options options_;
    std::unique_ptr<SQLite::Database> db_;
    std::mutex mutex_;
    struct Route {
        std::function<Json(const Form&, const FileParts&)> run;
        std::string parameterError;  // the code refusing text that is not UTF-8
    };
    std::map<std::string, Route> routes_;
    std::string parameterError_ = kParameterError;  // of the routes added now
    std::map<std::string, GetHandler> getRoutes_;
    // The test switches, the outbox and the fixed codes, apart from the database's lock: routes
    // send their SMS while they hold that one.
    mutable std::mutex extrasMutex_;
    struct SetReply {
        Json answer;
        int requestsLeft = 0;
    };
    std::map<std::string, SetReply> nextReplies_;
    std::map<std::string, Mishap> nextMishaps_;
    std::map<std::string, int> nextShortPages_;  // rows left out, by path
    std::vector<SmsMessage> smsOutbox_;
    std::string fixedImageCode_, fixedSmsCode_;
    std::string linkBaseURL_;
    std::unique_ptr<HttpServer> server_;
    int port_ = -1;
    int heldPort_ = -1;  // the stopped service's port, held
    std::atomic<bool> issueExpiredCommands_ = false;
    std::optional<std::int64_t> reportedTime_;
    std::int64_t reportedTimeOffset_ = 0;
};

}  // namespace lockservice
