/*
 * Emulates a lock service for its clients: accounts and sessions live in SQLite, and form-encoded
 * POST requests are answered with JSON over a loopback HTTP server. The constructor opens the
 * database and lets each feature add its tables and routes; start() then serves them. A POST goes
 * through readForm() to call(), which finds the handler by path, and session routes check the
 * token before the handler runs. mutex_ guards the database here, while extrasMutex_ guards the
 * settings that steer answers, such as canned replies, mishaps, short pages, the reported time and
 * the SMS outbox. Seeding fills the same database, either whole or only with entries not applied
 * before.
 */
#include "Peers/LockService/LockService.h"

#include "Peers/LockService/AccountEditRoutes.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/CardRoutes.h"
#include "Peers/LockService/GatewayRoutes.h"
#include "Peers/LockService/HandoverRoutes.h"
#include "Peers/LockService/HeadImageRoutes.h"
#include "Peers/LockService/HttpServer.h"
#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "Peers/LockService/LockDetailsRoutes.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/LockSettingsRoutes.h"
#include "Peers/LockService/MemberRoutes.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/QaPageRoutes.h"
#include "Peers/LockService/RecordRoutes.h"
#include "Peers/LockService/RecordTables.h"
#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockService/SecretRoutes.h"
#include "Peers/LockService/SeedFormat.h"
#include "Peers/LockService/ServerClockRoutes.h"
#include "Peers/LockService/SmsCodeRoutes.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockService/VersionRoutes.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLSession.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace lockservice {

namespace {
constexpr const char* kJsonType = "application/json; charset=utf-8";

// The HTTP status stays 200 because failures of a route are told by "rlt_code" in the body, as
// with every other reply().
void setInternalError(httplib::Response& response) {
    response.status = 200;
    response.set_content(reply(kInternalError, "服务器内部错误").dump(), kJsonType);
}

// How reading a request body ended; start() answers Incomplete with 400 and TooLarge with 413.
enum class Body { Whole, Incomplete, TooLarge };

// Reads the request's form from its body (url-encoded or multipart, whose file parts go apart). A body not
// read whole gives no form: a request must not run on the part of it that arrived. The library bounds only a
// body of declared length, so a chunked one is bounded here; and it reads a malformed length as none, so that
// is refused here too.
Body readForm(const httplib::Request& request, const httplib::ContentReader& content, Form& form,
              FileParts& files) {
    // Two lengths, or a length beside Transfer-Encoding, give competing accounts of where the body
    // ends, so the request is refused before a byte of it is read.
    if (const auto lengths = request.get_header_value_count("Content-Length"); lengths > 0) {
        if (lengths > 1 || request.has_header("Transfer-Encoding") ||
            !number(request.get_header_value("Content-Length"))) {
            return Body::Incomplete;
        }
    }
    std::size_t total = 0;
    // The length is added before the comparison, so a refused piece leaves total above the limit
    // and failure() can tell the two cases apart. With a limit of 1000, a piece of 200 after 900
    // makes 1100, which is TooLarge; a connection lost at 900 leaves 900, which is Incomplete.
    auto within = [&](size_t length) { return (total += length) <= kMaxBodyBytes; };
    auto failure = [&] { return total > kMaxBodyBytes ? Body::TooLarge : Body::Incomplete; };
    if (request.is_multipart_form_data()) {
        std::vector<httplib::MultipartFormData> parts;
        const bool whole = content(
            [&](const httplib::MultipartFormData& part) {
                parts.push_back(part);
                // Part headers count towards the limit too, or a body of many empty parts would
                // grow the vector without ever reaching it.
                return within(part.name.size() + part.filename.size() + part.content_type.size());
            },
            [&](const char* data, size_t length) {
                // Content that comes before a part header has no part to join; it stops the
                // reading and ends as Incomplete while total is within the limit.
                if (parts.empty() || !within(length)) return false;
                parts.back().content.append(data, length);
                return true;
            });
        if (!whole) return failure();
        // Parts are sorted out only after the whole body has arrived. A part without a file name
        // is a plain field, and a repeated field name keeps its last value, as in formFields().
        for (const auto& part : parts) {
            if (part.filename.empty())
                form[part.name] = part.content;
            else
                files.push_back({part.name, part.filename, part.content_type, part.content});
        }
        return Body::Whole;
    }
    std::string body;
    const bool whole = content([&](const char* data, size_t length) {
        if (!within(length)) return false;
        body.append(data, length);
        return true;
    });
    if (!whole) return failure();
    form = formFields(body);
    return Body::Whole;
}

// Whether every field name and value of the form is well-formed UTF-8.
bool formIsText(const Form& form) {
    // Steps from one sequence to the next; a length of 0 marks bytes that start no valid sequence,
    // and would also keep the loop from advancing. Empty text passes.
    const auto isText = [](const std::string& text) {
        for (std::size_t at = 0; at < text.size();) {
            const auto length = platform::text::utf8SequenceLength(text, at);
            if (length == 0) return false;
            at += length;
        }
        return true;
    };
    return std::all_of(form.begin(), form.end(),
                       [&](const auto& entry) { return isText(entry.first) && isText(entry.second); });
}

// Each byte becomes two lowercase digits, high half first: 0x3f gives "3f", so 32 bytes make 64
// characters.
std::string toHex(const unsigned char* data, size_t size) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out.push_back(kHex[data[i] >> 4]);
        out.push_back(kHex[data[i] & 15]);
    }
    return out;
}
}  // namespace

// Splits at "&" and "=" before decoding, so an encoded separator inside a value stays part of that
// value. "a=1&b&a=2" gives a = "2" and b = "": the last of a repeated name wins, and a name
// without "=" has an empty value.
Form formFields(const std::string& body) {
    Form form;
    // start may equal the size after a closing "&": for "a=1&" the second round sees an empty pair
    // at 4, skips it and moves start to 5, which ends the loop.
    for (size_t start = 0; start <= body.size() && !body.empty();) {
        auto end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const auto pair = body.substr(start, end - start);
        const auto eq = pair.find('=');
        if (!pair.empty())
            form[platform::percentDecode(pair.substr(0, eq), true)] =
                eq == std::string::npos ? "" : platform::percentDecode(pair.substr(eq + 1), true);
        start = end + 1;
    }
    return form;
}

// A missing field and an empty one look the same here; a caller that must tell them apart has to
// use form.count(), as uploadRoute() does.
std::string field(const Form& form, const std::string& key) {
    auto it = form.find(key);
    return it == form.end() ? std::string() : it->second;
}

// Lets seeds write a value as a string or a number: "7" and 7 both give "7". Null gives empty
// text, and other values give their JSON form.
std::string text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// Null data leaves the "data" key out altogether, while an empty object or array is still sent.
Json reply(const std::string& code, const std::string& message, const Json& data) {
    Json out = {{"rlt_code", code}, {"rlt_msg", message}};
    if (!data.is_null()) out["data"] = data;
    return out;
}

Json success(const Json& data) {
    return reply("KX0000", "成功", data);
}

// The text is twice as long as the count of bytes drawn: 16 bytes for a salt give 32 characters,
// 24 for a token give 48.
std::string LockService::randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    // Tokens, salts and image ids: bytes that were never drawn would be guessed.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return toHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

// PBKDF2 with HMAC-SHA-256. The salt goes in as its stored hex text, not as decoded bytes. The
// number of rounds is not kept with the hash, so changing passwordHashRounds makes the hashes
// already in a database file stop matching.
std::string LockService::hashPassword(const std::string& password, const std::string& salt) const {
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                      options_.passwordHashRounds, EVP_sha256(), sizeof out, out);
    return toHex(out, sizeof out);
}

bool LockService::passwordMatches(const std::string& password, const std::string& salt,
                                  const std::string& hash) const {
    const auto actual = hashPassword(password, salt);
    // CRYPTO_memcmp needs equal lengths and takes the same time wherever the bytes differ. The
    // length check also turns away an empty stored hash, which is what an account without a
    // password has.
    return hash.size() == actual.size() && CRYPTO_memcmp(hash.data(), actual.data(), actual.size()) == 0;
}

namespace {

// Why SQLite will not keep a database at the path, when the file system tells: the folder it goes
// in, and the file. Empty when nothing is seen; SQLite's own failure says the rest.
std::string databaseFileProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A bare file name has no parent folder, so the path is made absolute first: "locks.db" is
    // then looked for in the working directory. The error_code overloads report failures without
    // throwing.
    const auto file = fs::absolute(path, error);
    const auto folder = file.parent_path();
    if (!fs::is_directory(folder, error)) return "its folder " + folder.string() + " does not exist";
    // A file that does not exist yet is no problem, since SQLite will create it; only an existing
    // one is tested for being a folder or lacking write access.
    const bool exists = fs::exists(file, error);
    if (exists && fs::is_directory(file, error)) return "it is a folder";
    if (exists && ::access(file.c_str(), R_OK | W_OK) != 0) return "it is read-only";
    // SQLite writes its journal beside the file, and makes the file there.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "its folder " + folder.string() + " is read-only" +
               (exists ? ": SQLite writes its journal beside the file" : "");
    return {};
}

std::unique_ptr<SQLite::Database> openDatabase(const std::string& path) {
    // An in-memory or temporary database, or a URI, has no file to look at first.
    const bool inFile = !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0;
    if (inFile) {
        // Looking first gives a reason in plain words where SQLite would often say only that it
        // cannot open the file.
        if (auto problem = databaseFileProblem(path); !problem.empty()) throw DatabaseError(path, problem);
    }
    std::unique_ptr<SQLite::Database> db;
    try {
        // OPEN_CREATE makes a missing file, and OPEN_URI lets paths that begin with "file:"
        // through as URIs.
        db = std::make_unique<SQLite::Database>(
            path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI);
        // SQLite opens a file it may not write read-only, and says so only at the first write.
        if (sqlite3_db_readonly(db->getHandle(), "main") == 1) throw DatabaseError(path, "it is read-only");
        // A write that is rolled back: it needs the write lock and the journal, as every change does.
        db->exec("BEGIN IMMEDIATE; CREATE TABLE write_check (x); ROLLBACK");
    } catch (const SQLite::Exception& e) {
        throw DatabaseError(path, std::string("SQLite cannot use it: ") + e.what());
    }
    return db;
}

}  // namespace

// The database is opened from options_ because the parameter has been moved from by then, so
// options_ must stay declared before db_ in the class.
LockService::LockService(Options options)
    : options_(std::move(options)), db_(openDatabase(options_.database)) {
    // The routes make their tables as they are added: one transaction for them all, not one each.
    SQLite::Transaction tables(*db_);
    createTables();
    addAccountRoutes();
    addPasswordRoutes(*this);
    addVersionRoutes(*this);
    addUnlockRoutes(*this);
    // Only the starting value: a seed with a boolean "issue_expired_commands" replaces it later.
    issueExpiredCommands_ = options_.issueExpiredCommands;
    addLockListRoutes(*this);
    addRecordRoutes(*this);
    addLockDetailsRoutes(*this);
    addMemberRoutes(*this);
    addKeypadPasswordRoutes(*this);
    addCardRoutes(*this);
    addHandoverRoutes(*this);
    addSecretRoutes(*this);
    addLockSettingsRoutes(*this);
    addSmsCodeRoutes(*this);
    addBindRoutes(*this);
    addGatewayRoutes(*this);
    addAccountEditRoutes(*this);
    addQaPageRoutes(*this);
    addServerClockRoutes(*this);
    addHeadImageRoutes(*this);
    // Had one of the steps above thrown, the transaction would roll back on its way out and leave
    // none of the new tables behind.
    tables.commit();
}

// The server's handlers hold this object's pointer, so serving has to end before the members go.
LockService::~LockService() {
    stop();
}

// Whole seconds of the system clock, used for session expiry. Setting the reported time does not
// move it, so shifting that clock expires no session.
std::int64_t LockService::now() const {
    using namespace std::chrono;
    return std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
}

// IF NOT EXISTS lets a start on an existing file keep its accounts and sessions. The account name
// is unique across users; the mobile number has no such constraint.
void LockService::createTables() {
    db_->exec(
        "CREATE TABLE IF NOT EXISTS users (user_id INTEGER PRIMARY KEY, account TEXT UNIQUE NOT NULL,"
        " salt TEXT NOT NULL, hash TEXT NOT NULL, name TEXT, mobile TEXT, email TEXT, certificate_id TEXT,"
        " header_img TEXT, role_code TEXT);"
        "CREATE TABLE IF NOT EXISTS sessions (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
        " phone_sn TEXT NOT NULL, expires_at INTEGER NOT NULL);");
}

// Applies every entry, also those applied before, so seeded rows overwrite what has changed since.
void LockService::seed(const Json& document) {
    applySeed(document, false);
}

// Passes over entries already recorded as applied, so that changes users made to them survive
// another start on the same file.
void LockService::seedNewEntries(const Json& document) {
    applySeed(document, true);
}

void LockService::applySeed(const Json& document, bool newEntriesOnly) {
    // mutex_ is held for the whole seed and extrasMutex_ is taken inside it. Code that holds
    // extrasMutex_ must therefore not go on to take mutex_, or two threads could wait for each
    // other.
    std::lock_guard lock(mutex_);
    // Checked before anything is stored, so that a refused seed changes nothing.
    checkSeed(document, *db_);
    {
        // Under the database's lock, as the routes that send an SMS take it.
        std::lock_guard extras(extrasMutex_);
        // The fixed codes are read from the full document even when only new entries are wanted,
        // as they live in memory and are gone after a restart. A missing key or a value that is
        // not a string keeps the current code.
        for (auto [key, code] :
             {std::pair{"fixed_image_code", &fixedImageCode_}, {"fixed_sms_code", &fixedSmsCode_}}) {
            if (const auto found = document.find(key); found != document.end() && found->is_string())
                *code = found->get<std::string>();
        }
    }
    // One transaction: a database file syncs once for the whole seed, not once a row.
    SQLite::Transaction transaction(*db_);
    // Every entry applied is recorded, so that a start on the database file applies none again.
    const auto newEntries = takeNewSeedEntries(*db_, document);
    const auto& fresh = newEntriesOnly ? newEntries : document;
    // Each part picks its own entries out of the same document. An exception from one leaves the
    // transaction uncommitted, so the rows of the parts before it are rolled back as well.
    for (auto* seedPart :
         {seedLocks, seedCards, seedAppVersions, seedLockFirmwares, seedPasswordDeletions, seedUnlockRecords,
          seedLockList, seedMessages, seedKeypadPasswords, seedHandover, seedLockFactory, seedGatewayFactory})
        seedPart(*db_, fresh);
    for (const auto& user : fresh.value("users", Json::array())) {
        // A fresh salt for each user, so equal passwords in a seed give different hashes.
        const auto salt = randomHex(16);
        // REPLACE writes a whole new row: profile fields the seed leaves out become NULL instead
        // of keeping their old value. As account is unique, it also removes a row of another
        // user_id that has the same account.
        SQLite::Statement insert(
            *db_,
            "INSERT OR REPLACE INTO users (user_id, account, salt, hash, name, mobile, email,"
            " certificate_id, header_img, role_code) VALUES (?,?,?,?,?,?,?,?,?,?)");
        insert.bind(1, *number(text(user["user_id"])));
        insert.bind(2, text(user.value("account", Json())));
        insert.bind(3, salt);
        // An account seeded without a password keeps no hash: no password signs it in.
        const auto password = text(user.value("password", Json()));
        insert.bind(4, password.empty() ? std::string() : hashPassword(password, salt));
        // Parameters 1 to 4 are bound above; the profile goes in from 5, by position.
        // kUserProfileKeys must therefore keep the order of the columns from name to role_code.
        int index = 5;
        for (const char* key : kUserProfileKeys) {
            if (user.contains(key)) {
                insert.bind(index, text(user[key]));
            } else {
                // Binding no value stores NULL for a key the seed lacks; a key present with a null
                // value is stored as empty text instead.
                insert.bind(index);
            }
            ++index;
        }
        insert.exec();
    }
    transaction.commit();
    if (auto flag = document.find("issue_expired_commands"); flag != document.end() && flag->is_boolean())
        issueExpiredCommands_ = flag->get<bool>();
}

void LockService::networkJoined(const std::string& address, int signalPercent) {
    withDatabase([&](SQLite::Database& db) { recordNetworkJoin(db, address, signalPercent); });
}

// Takes only new entries, so reading one file at every start does not reset the data.
void LockService::seedFile(const std::string& path) {
    seedNewEntries(readSeedFile(path));
}

// While the scope lives, routes being added take this code as their answer to a malformed form.
// The former code is kept and put back by the destructor, so scopes nest as long as they end in
// reverse order.
LockService::ParameterErrorScope::ParameterErrorScope(LockService& service, std::string code)
    : service_(service), previous_(std::exchange(service.parameterError_, std::move(code))) {}

LockService::ParameterErrorScope::~ParameterErrorScope() {
    service_.parameterError_ = std::move(previous_);
}

// Wraps a handler that needs no uploaded files. The parameter error code is copied at this moment,
// so a later scope does not change it, and adding the same path again replaces the route.
void LockService::route(const std::string& path, Handler handler) {
    routes_[path] = {
        [handler = std::move(handler)](const Form& form, const FileParts&) { return handler(form); },
        parameterError_};
}

// Gives the session, or the reply that refuses the request. Unknown and expired tokens get the
// same code; a token used with another phone_sn gets its own, so a client can tell that it was
// copied to or left on a different phone.
std::variant<Session, Json> LockService::sessionOf(const Form& form, bool checkPhoneSn) {
    bool expired = false;
    auto session = findSession(field(form, "access_token"), &expired);
    if (!session || expired) return reply("CM0001", "登录已失效，请重新登录");
    if (checkPhoneSn && session->phoneSn != field(form, "phone_sn"))
        return reply("CM0003", "您的账号已在其他设备登录");
    return *session;
}

// The handler runs only with a live session whose phone matches; a form without phone_sn counts as
// sending an empty one.
void LockService::sessionRoute(const std::string& path, SessionHandler handler) {
    route(path, [this, handler = std::move(handler)](const Form& form) {
        auto session = sessionOf(form, true);
        if (auto* refusal = std::get_if<Json>(&session)) return *refusal;
        return handler(form, std::get<Session>(session));
    });
}

void LockService::uploadRoute(const std::string& path, UploadHandler handler) {
    routes_[path] = {[this, handler = std::move(handler)](const Form& form, const FileParts& files) {
                         // The phone is compared only when the form names one. A phone_sn that is
                         // present but empty still counts, and is refused if the session has a
                         // serial.
                         auto session = sessionOf(form, form.count("phone_sn") != 0);
                         if (auto* refusal = std::get_if<Json>(&session)) return *refusal;
                         return handler(form, files, std::get<Session>(session));
                     },
                     parameterError_};
}

// A canned reply comes before everything else: it answers even for a path without a route, runs no
// handler and leaves a waiting short page unused. Otherwise the form is checked, the handler runs
// and its rows may be cut. Exceptions from the handler end here as an internal error reply.
Json LockService::call(const std::string& path, const Form& form, const FileParts& files) {
    {
        // Released before the handler runs, as handlers may call methods that take this lock
        // themselves.
        std::lock_guard lock(extrasMutex_);
        if (auto next = nextReplies_.find(path); next != nextReplies_.end()) {
            // Copied first, because erasing the entry destroys it. An entry set for 2 requests
            // goes from 2 to 1 and stays, then from 1 to 0 and is erased.
            auto answer = next->second.answer;
            if (--next->second.requestsLeft == 0) nextReplies_.erase(next);
            return answer;
        }
    }
    auto it = routes_.find(path);
    if (it == routes_.end()) return reply("CM0404", "接口不存在");
    // Refused before the handler runs, because such text could not be written back as JSON; the
    // code is the one in force when the route was added.
    if (!formIsText(form)) return reply(it->second.parameterError, "参数错误");
    Json answer;
    try {
        answer = it->second.run(form, files);
    } catch (...) {
        return reply(kInternalError, "服务器内部错误");
    }
    cutShort(path, answer);
    return answer;
}

// Leaves rows off the end of a list answer, once. An answer without "data" or without a "rows"
// array, such as a refusal, does not use the entry up: it waits for the next list. The other
// fields of "data" stay as the handler wrote them.
void LockService::cutShort(const std::string& path, Json& answer) {
    std::lock_guard lock(extrasMutex_);
    const auto next = nextShortPages_.find(path);
    if (next == nextShortPages_.end()) return;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) return;
    const auto rows = data->find("rows");
    if (rows == data->end() || !rows->is_array()) return;
    // Limited to the rows there are: leaving out 2 of 10 keeps 8, and leaving out 5 of 3 gives an
    // empty page.
    const auto leftOut = std::min(rows->size(), static_cast<std::size_t>(next->second));
    rows->erase(rows->end() - static_cast<std::ptrdiff_t>(leftOut), rows->end());
    nextShortPages_.erase(next);
}

void LockService::getRoute(const std::string& path, GetHandler handler) {
    getRoutes_[path] = std::move(handler);
}

// An unknown path gives a bare 404. Exceptions from the handler pass to the caller, and the
// server's GET handler turns them into an internal error.
RawReply LockService::get(const std::string& path, const Form& query) {
    auto it = getRoutes_.find(path);
    if (it == getRoutes_.end()) return {404, {}, {}};
    return it->second(query);
}

void LockService::setNextReply(const std::string& path, const std::string& code, const std::string& message,
                               const Json& data, int requests) {
    // call() counts down and erases at exactly 0; a count starting at 0 would go to -1 and the
    // canned reply would never end.
    if (requests < 1) throw std::invalid_argument("setNextReply: requests must be at least 1");
    std::lock_guard lock(extrasMutex_);
    // Replaces a reply still waiting for the path, along with its remaining count.
    nextReplies_[path] = {reply(code, message, data), requests};
}

// One mishap waits per path, and a new one replaces it. The POST handler in start() takes it
// before call(), so the request that meets it uses up neither a canned reply nor a short page.
void LockService::setNextMishap(const std::string& path, Mishap mishap) {
    std::lock_guard lock(extrasMutex_);
    nextMishaps_[path] = mishap;
}

// Looking up and erasing happen under one lock, so of two simultaneous requests only one gets the
// mishap.
std::optional<LockService::Mishap> LockService::takeNextMishap(const std::string& path) {
    std::lock_guard lock(extrasMutex_);
    auto next = nextMishaps_.find(path);
    if (next == nextMishaps_.end()) return std::nullopt;
    const auto mishap = next->second;
    nextMishaps_.erase(next);
    return mishap;
}

bool LockService::nextReplyWaits(const std::string& path) const {
    std::lock_guard lock(extrasMutex_);
    return nextReplies_.count(path) != 0;
}

bool LockService::nextMishapWaits(const std::string& path) const {
    std::lock_guard lock(extrasMutex_);
    return nextMishaps_.count(path) != 0;
}

void LockService::setNextShortPage(const std::string& path, int rowsLeftOut) {
    std::lock_guard lock(extrasMutex_);
    // At least one row: 0 or a negative number is raised to 1, so cutShort() never gets a negative
    // count to turn into a huge unsigned one.
    nextShortPages_[path] = std::max(rowsLeftOut, 1);
}

bool LockService::nextShortPageWaits(const std::string& path) const {
    std::lock_guard lock(extrasMutex_);
    return nextShortPages_.count(path) != 0;
}

// Lists the POST routes; those added by getRoute() are kept in a map of their own and do not
// appear.
std::vector<std::string> LockService::routePaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, route] : routes_) paths.push_back(path);
    return paths;
}

// A fixed time wins over the offset. Passing no value returns to the running clock, with the
// offset that was last set.
void LockService::setReportedTime(std::optional<std::int64_t> fixedMillis) {
    std::lock_guard lock(extrasMutex_);
    reportedTime_ = fixedMillis;
}

void LockService::setReportedTimeOffset(std::int64_t offsetMillis) {
    std::lock_guard lock(extrasMutex_);
    reportedTimeOffset_ = offsetMillis;
}

std::int64_t LockService::reportedTimeMillis() const {
    std::lock_guard lock(extrasMutex_);
    // Without a fixed time the clock runs on: an offset of -60000 reports one minute behind.
    return reportedTime_.value_or(nowMillis() + reportedTimeOffset_);
}

void LockService::sendSms(const std::string& number, const std::string& text) {
    std::lock_guard lock(extrasMutex_);
    // Nothing is sent; the message is kept in the outbox for smsOutbox() to hand out.
    smsOutbox_.emplace_back(number, text);
}

std::vector<LockService::SmsMessage> LockService::smsOutbox() const {
    std::lock_guard lock(extrasMutex_);
    // Returns a copy, so the caller can go through it while other requests add messages.
    return smsOutbox_;
}

std::string LockService::fixedImageCode() const {
    std::lock_guard lock(extrasMutex_);
    return fixedImageCode_;
}

std::string LockService::fixedSmsCode() const {
    std::lock_guard lock(extrasMutex_);
    return fixedSmsCode_;
}

// The user's profile without salt and hash, so it can go into an answer as it is. Values come out
// as strings, user_id 7 as "7", and NULL columns as JSON null.
std::optional<Json> LockService::userRow(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement query(
        *db_,
        "SELECT user_id, account, name, mobile, email, certificate_id, header_img, role_code"
        " FROM users WHERE user_id = ?");
    query.bind(1, userId);
    if (!query.executeStep()) return std::nullopt;
    Json row = Json::object();
    for (int i = 0; i < query.getColumnCount(); ++i) {
        auto column = query.getColumn(i);
        row[query.getColumnName(i)] = column.isNull() ? Json() : Json(column.getString());
    }
    return row;
}

// Finds expired sessions too, so that a caller can tell an expired token from an unknown one.
// *expired is written only when the token is found, so callers set it to false first. A session
// ends in the very second of expires_at: with 1000 stored, it is expired at 1000.
std::optional<Session> LockService::findSession(const std::string& token, bool* expired) {
    if (token.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    SQLite::Statement query(*db_, "SELECT user_id, phone_sn, expires_at FROM sessions WHERE token = ?");
    query.bind(1, token);
    if (!query.executeStep()) return std::nullopt;
    *expired = query.getColumn(2).getInt64() <= now();
    return Session{query.getColumn(0).getInt64(), token, query.getColumn(1).getString()};
}

// Adds a session and leaves the user's earlier ones alone, so several phones can be signed in at
// once. The result is the profile with the token added, the form in which sign-in answers it.
Json LockService::issueSession(std::int64_t userId, const std::string& phoneSn) {
    const auto token = randomHex(24);
    {
        // The block gives the lock back before userRow() takes it again.
        std::lock_guard lock(mutex_);
        SQLite::Statement insert(
            *db_, "INSERT INTO sessions (token, user_id, phone_sn, expires_at) VALUES (?,?,?,?)");
        insert.bind(1, token);
        insert.bind(2, userId);
        insert.bind(3, phoneSn);
        insert.bind(4, now() + static_cast<std::int64_t>(options_.tokenLifetime));
        insert.exec();
    }
    auto data = userRow(userId).value_or(Json::object());
    data["access_token"] = token;
    return data;
}

// Signs the account in on a second phone without asking for a password. The session is a real one,
// and the returned fields are those a request from that phone has to carry. Gives nothing when no
// user has the account or mobile number.
std::optional<Form> LockService::otherPhone(const std::string& account, const std::string& phoneSn) {
    std::optional<std::int64_t> userId;
    {
        std::lock_guard lock(mutex_);
        SQLite::Statement query(*db_, "SELECT user_id FROM users WHERE account = ? OR mobile = ?");
        query.bind(1, account);
        query.bind(2, account);
        if (query.executeStep()) userId = query.getColumn(0).getInt64();
    }
    if (!userId) return std::nullopt;
    const auto session = issueSession(*userId, phoneSn);
    return Form{{"access_token", text(session["access_token"])},
                {"user_id", std::to_string(*userId)},
                {"phone_sn", phoneSn}};
}

void LockService::addAccountRoutes() {
    // Both sign-ins check the password against its salted hash; a refusal is "U02031".
    auto signIn = [this](const std::string& account, const Form& form) {
        // Both sign-ins share this code and look in both columns, so they differ only in the form
        // field that names the user. An unknown user and a wrong password get the same refusal.
        const auto password = field(form, "password");
        const auto phoneSn = field(form, "phone_sn");
        if (account.empty() || password.empty() || phoneSn.empty())
            return reply("U02030", "请输入账号和密码");
        // Carries the result out of the locked block, because issueSession() takes mutex_ itself.
        std::optional<std::int64_t> userId;
        {
            std::lock_guard lock(mutex_);
            SQLite::Statement query(*db_,
                                    "SELECT user_id, salt, hash FROM users WHERE account = ? OR mobile = ?");
            query.bind(1, account);
            query.bind(2, account);
            if (query.executeStep() &&
                passwordMatches(password, query.getColumn(1).getString(), query.getColumn(2).getString())) {
                userId = query.getColumn(0).getInt64();
            }
        }
        if (!userId) return reply("U02031", "账号或密码错误");
        return success(issueSession(*userId, phoneSn));
    };
    route("common/user/login", [signIn](const Form& form) { return signIn(field(form, "account"), form); });
    route("system/user/login", [signIn](const Form& form) { return signIn(field(form, "mobile"), form); });

    sessionRoute("common/user/view.do", [this](const Form&, const Session& session) {
        return success(userRow(session.userId).value_or(Json::object()));
    });

    // A plain route, as it has its own codes where sessionRoute() would answer first. The token
    // must belong to the given user and phone before its expiry is told: an expired token with the
    // wrong phone gets KX4100, not KX4101.
    route("blm/token/checktoken", [this](const Form& form) {
        bool expired = false;
        auto session = findSession(field(form, "access_token"), &expired);
        if (!session || std::to_string(session->userId) != field(form, "user_id") ||
            session->phoneSn != field(form, "phone_sn")) {
            return reply("KX4100", "令牌无效");
        }
        if (expired) return reply("KX4101", "令牌已过期");
        return success();
    });

    // A new password ends every session of the account, so a token taken earlier stops working.
    sessionRoute("common/user/edit_pwd.do", [this](const Form& form, const Session& session) {
        const auto password = field(form, "password");
        // Held from checking the old password to the commit, so that another change cannot come in
        // between.
        std::lock_guard lock(mutex_);
        bool matches = false;
        {
            // The block ends this query before the transaction begins.
            SQLite::Statement query(*db_, "SELECT salt, hash FROM users WHERE user_id = ?");
            query.bind(1, session.userId);
            matches = query.executeStep() &&
                      passwordMatches(field(form, "old_password"), query.getColumn(0).getString(),
                                      query.getColumn(1).getString());
        }
        // The old password is judged first, so a request wrong in both ways is told only of that.
        if (!matches) return reply("U02032", "原密码错误");
        if (!passwordFits(password)) return reply("U02033", "密码格式不正确");
        const auto salt = randomHex(16);
        // The new hash and the end of the sessions are stored together; if a step fails, the old
        // password and the sessions both remain. The session making the change ends too, so the
        // user has to sign in again.
        SQLite::Transaction transaction(*db_);
        SQLite::Statement update(*db_, "UPDATE users SET salt = ?, hash = ? WHERE user_id = ?");
        update.bind(1, salt);
        update.bind(2, hashPassword(password, salt));
        update.bind(3, session.userId);
        update.exec();
        SQLite::Statement revoke(*db_, "DELETE FROM sessions WHERE user_id = ?");
        revoke.bind(1, session.userId);
        revoke.exec();
        transaction.commit();
        return success();
    });

    // Ends only the session of this token; the user's other phones stay signed in.
    sessionRoute("common/user/logout.do", [this](const Form&, const Session& session) {
        std::lock_guard lock(mutex_);
        SQLite::Statement remove(*db_, "DELETE FROM sessions WHERE token = ?");
        remove.bind(1, session.token);
        remove.exec();
        return success();
    });
}

// The port is the one start() bound, so this is of use only after a successful start.
std::string LockService::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string LockService::linkBaseURL() const {
    std::lock_guard lock(extrasMutex_);
    // An empty setting means the server's own address. A base that was set is returned unchanged,
    // while baseURL() ends in a slash.
    return linkBaseURL_.empty() ? baseURL() : linkBaseURL_;
}

void LockService::setLinkBaseURL(const std::string& base) {
    std::lock_guard lock(extrasMutex_);
    linkBaseURL_ = base;
}

// Adds the handlers, binds the port and begins to serve, in that order, so that no request meets a
// server without handlers. Returns the bound port, or -1 when binding fails. On a running server
// it changes nothing and returns the present port, whichever was asked for.
int LockService::start(int port, std::error_code& failure) {
    failure.clear();
    if (server_) return port_;
    server_ = std::make_unique<HttpServer>(options_.connections);
    server_->set_payload_max_length(kMaxBodyBytes);
    // The body is read here, not by the library: its form parser refuses bodies over 8 KiB, and an
    // upload of a hundred unlock records is one field larger than that.
    server_->Post(R"(/(.+))", [this](const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& content) {
        Form form;
        FileParts files;
        const auto body = readForm(request, content, form, files);
        Json answer;
        if (body != Body::Whole) {
            // What is left of an unread body would be taken for the next request on a connection
            // kept open.
            HttpServer::closeAfterReply();
            // The library sets 413 itself when the declared length is over the limit. No piece was
            // counted then, so readForm() reports Incomplete and the status has to be looked at as
            // well.
            const bool tooLarge = body == Body::TooLarge || response.status == 413;
            response.status = tooLarge ? 413 : 400;
            answer =
                tooLarge ? reply(kBodyTooLarge, "请求内容过大") : reply(kBodyIncomplete, "请求内容不完整");
        } else if (!HttpServer::serving()) {
            return;  // let go while its body came in: nobody would hear the outcome
        } else if (const auto mishap = takeNextMishap(request.matches[1])) {
            // Returns without filling in a response, leaving the client to wait.
            if (*mishap == Mishap::Hang) return HttpServer::holdWithoutReply();
            response.status = kGarbledStatus;
            response.set_content(kGarbledPage, kGarbledType);
            return;
        } else {
            // emplace keeps a field that is already there, so the body wins: with a=1 in the body
            // and a=2 in the query, the handler sees 1.
            for (const auto& [key, value] : request.params) form.emplace(key, value);  // the query string
            // The pattern captures the path without its leading slash, the form in which routes
            // are added.
            answer = call(request.matches[1], form, files);
        }
        // An answer that cannot be written as JSON (text that is not UTF-8) is a failure of the
        // route, answered as one.
        try {
            response.set_content(answer.dump(), kJsonType);
        } catch (...) {
            setInternalError(response);
        }
    });
    server_->Get(R"(/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        Form query;
        // The first of a repeated parameter is kept here, unlike in a form body, where the last
        // one wins.
        for (const auto& [key, value] : request.params) query.emplace(key, value);
        try {
            auto answer = get(request.matches[1], query);
            response.status = answer.status;
            if (!answer.body.empty()) response.set_content(answer.body, answer.contentType);
        } catch (...) {
            setInternalError(response);
        }
    });
    // Whatever else a handler lets escape.
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                      std::exception_ptr) { setInternalError(response); });
    if (options_.verbose) {
        // Method, path and status only: bodies hold passwords and tokens.
        server_->set_logger([](const httplib::Request& request, const httplib::Response& response) {
            std::fprintf(stderr, "%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
        });
    }
    port_ = server_->bindLoopback(port, failure);
    if (port_ < 0) {
        server_.reset();  // not running: a later start may try again
        return -1;
    }
    // The held socket is closed only after the server has its port, so a failed start goes on
    // holding it. Setting the descriptor to -1 keeps stop() from closing it a second time.
    if (heldPort_ >= 0) ::close(std::exchange(heldPort_, -1));
    server_->start();
    return port_;
}

// With holdPort, the port of a server that was running stays reserved after it shuts down, so a
// later start() can have the same one. Without it, a port still held from an earlier stop is let
// go. Calling it when no server runs is allowed.
void LockService::stop(bool holdPort) {
    if (server_) {
        server_->shutdown();
        server_.reset();
        if (holdPort && heldPort_ < 0) heldPort_ = HttpServer::holdLoopback(port_);
    }
    if (!holdPort && heldPort_ >= 0) ::close(std::exchange(heldPort_, -1));
}

}  // namespace lockservice
