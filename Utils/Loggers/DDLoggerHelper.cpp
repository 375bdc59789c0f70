/*
 * Writes the app's log lines to rolling files on a background thread and builds the texts for lock
 * steps and server requests, leaving out members with secret keys. The log methods end in write(),
 * which stamps a message and hands it to the shared helper's DDFileLogger; that queues it for the
 * writer thread and the IntervalRollingSink. Messages are dropped until initailzeLoggerHelper has
 * run. Removing or rolling files first waits for the queued lines, so that these do not land in
 * the new log.
 */
#include "Utils/Loggers/DDLoggerHelper.h"

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/Loggers/IntervalRollingSink.h"
#include "Utils/Loggers/LogTime.h"
#include "Utils/ServiceURL.h"

namespace fs = platform::fs;
using nlohmann::json;

// ---- the file logger

DDFileLogger::DDFileLogger(fs::path directory) : directory_(std::move(directory)) {
    sink_ = std::make_shared<IntervalRollingSink>(directory_, kRollingFrequency, kMaximumNumberOfLogFiles);
    // Lines come one per request or lock step and the writer keeps up with them; a burst beyond the
    // queue waits for room (the block policy) rather than losing lines. Every slot is allocated up
    // front (about 400 bytes each), so the queue is kept to what such bursts need.
    auto pool = std::make_shared<spdlog::details::thread_pool>(kQueueSlots, 1);
    logger_ =
        std::make_shared<spdlog::async_logger>("lockapp", sink_, pool, spdlog::async_overflow_policy::block);
    logger_->set_level(spdlog::level::trace);  // the file takes all levels
    // The async logger refers to its pool only weakly, so this member is what keeps the writer
    // thread alive.
    pool_ = std::move(pool);
}

DDFileLogger::~DDFileLogger() {
    // Queued lines are written out first, then the logger goes, and the pool it posts to goes
    // last.
    waitForWrites();
    logger_.reset();
    pool_.reset();  // joins the writer thread
}

std::vector<fs::path> DDFileLogger::sortedLogFilePaths() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(directory_, ec)) {
        if (entry.path().extension() == ".log" && !sink_->spares(entry.path())) files.push_back(entry.path());
    }
    // Descending by path text, not by modification time.
    std::sort(files.begin(), files.end(), std::greater<>());
    return files;
}

fs::path DDFileLogger::currentLogFile() {
    // Lines logged before this call are written before the sink is asked for its file.
    waitForWrites();
    return sink_->currentFile();
}

void DDFileLogger::rollLogFile(std::function<void()> completion) {
    waitForWrites();
    sink_->roll();
    // The completion is posted to the main run loop, not called from here.
    if (completion) platform::RunLoop::main().post(std::move(completion));
}

void DDFileLogger::waitForWrites() {
    // The count is read before the flush is requested. flush() may only queue the request, and if
    // the writer finished it before the count was read, the wait below would be for a later flush
    // that need not come.
    const auto before = sink_->flushCount();
    logger_->flush();
    sink_->waitForFlushAfter(before);
}

// ---- the helper

std::shared_ptr<DDLoggerHelper> DDLoggerHelper::shareHelper() {
    return platform::Registry::shared<DDLoggerHelper>();
}

void DDLoggerHelper::initailzeLoggerHelper() {
    // A repeated call keeps the logger that is already open.
    if (fileLogger_) return;
    platform::Paths::caches();  // made if missing
    fileLogger_ = std::make_shared<DDFileLogger>(logsDirectory());
}

// Only builds the path; nothing is created on disk.
std::filesystem::path DDLoggerHelper::logsDirectory() {
    return platform::Paths::home() / "Library" / "Caches" / "Logs";
}

// Needs fileLogger_ to be set, which each caller checks. With keepNamed the files spared by the
// sink survive; without it the sparing is forgotten and the whole folder goes. The callers roll
// the log afterwards, since the file being written may be among those deleted.
bool DDLoggerHelper::removeLogFolder(bool keepNamed) {
    fileLogger_->waitForWrites();
    auto& sink = *fileLogger_->sink_;
    const auto& folder = fileLogger_->logsDirectory();
    bool removed = true;
    if (keepNamed) {
        std::error_code ec;
        // Paths are collected before anything is deleted, because it is unspecified what a
        // directory iterator shows of changes made while it runs.
        std::vector<fs::path> others;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (!sink.spares(entry.path())) others.push_back(entry.path());
        // The removal stands before `&& removed`: the other way round, one failure would
        // short-circuit and leave the remaining files in place.
        for (const auto& other : others) removed = platform::removeAll(other) && removed;
    } else {
        sink.forgetSpared();
        removed = platform::removeAll(folder);
    }
    if (!removed) write("移除上传日志文件:" + std::string(std::strerror(errno)), true);
    return removed;
}

void DDLoggerHelper::clearlogFile() {
    if (!fileLogger_) return;
    removeLogFolder();
    fileLogger_->rollLogFile([] { std::fputs("测试roll log file \n", stdout); });
}

bool DDLoggerHelper::startNewLog() {
    // Without a logger there is nothing to remove, which counts as success.
    if (!fileLogger_) return true;
    const bool removed = removeLogFolder();
    fileLogger_->rollLogFile();
    return removed;
}

void DDLoggerHelper::startNewLogForSignIn() {
    if (!fileLogger_) return;
    // Files named through keepNamedFile outlive this restart, while clearlogFile and startNewLog
    // delete them too.
    removeLogFolder(true);
    fileLogger_->rollLogFile();
}

void DDLoggerHelper::keepNamedFile(const fs::path& file) {
    if (fileLogger_) fileLogger_->sink_->spare(file);
}

std::string DDLoggerHelper::lineForMessage(const std::string& message) {
    return log_time::lineStamp(platform::phone_clock::now()) + "  " + message;
}

bool DDLoggerHelper::isWriting() {
    // has() is asked first, so a mere question does not go through shareHelper() when no helper is
    // registered.
    return platform::Registry::has<DDLoggerHelper>() && shareHelper()->fileLogger_;
}

// May be called at any time: without a helper or an open file logger the message is dropped.
void DDLoggerHelper::write(const std::string& message, bool warning) {
    auto helper = platform::Registry::has<DDLoggerHelper>() ? shareHelper() : nullptr;
    if (!helper || !helper->fileLogger_) return;
    const auto now = platform::phone_clock::now();
    // The record carries the phone clock's time instead of spdlog's own. lineForMessage reads that
    // clock again, so the stamp in the text can be slightly later.
    const spdlog::log_clock::time_point when{std::chrono::microseconds(now)};
    // This overload takes finished text, so braces in logged JSON are not read as format fields.
    helper->fileLogger_->logger_->log(when, spdlog::source_loc{},
                                      warning ? spdlog::level::warn : spdlog::level::info,
                                      lineForMessage(message));
}

// Gives other spdlog loggers a sink that forwards their lines to write(), prefixed with the
// logger's name. It must not be attached to the file logger itself, whose lines would then come
// back through write() without end.
std::shared_ptr<spdlog::sinks::sink> DDLoggerHelper::librarySink() {
    class LibrarySink : public spdlog::sinks::base_sink<std::mutex> {
      protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            // Name and payload are views without a guaranteed terminating zero, so the strings are
            // built from pointer and size.
            write(std::string(msg.logger_name.data(), msg.logger_name.size()) + ": " +
                      std::string(msg.payload.data(), msg.payload.size()),
                  msg.level >= spdlog::level::warn);
        }
        // Nothing is buffered here, so there is nothing to flush.
        void flush_() override {}
    };
    return std::make_shared<LibrarySink>();
}

void DDLoggerHelper::logForActionStartWithMainActionMessage(const std::string& action,
                                                            const std::string& detail) {
    write(action + "开始-" + detail);
}

void DDLoggerHelper::logForActionEndWithMainActionMessage(const std::string& action,
                                                          const std::string& detail) {
    write(action + "结束-" + detail);
}

void DDLoggerHelper::logForSuccessWithMainActionMessage(const std::string& action,
                                                        const std::string& detail) {
    write(action + "-" + detail);
}

void DDLoggerHelper::logForFindLockError(const platform::ErrorPtr& error, const std::string& action,
                                         const std::string&) {
    if (!error) return;
    // Code 1 is logged as the lock not being nearby; other codes are logged as an unknown search
    // state with the error's own description. The last parameter is not used.
    if (error->code == 1) {
        write(action + "-不在门锁旁边");
    } else {
        write(action + "-搜索门锁状态未知," + error->localizedDescription());
    }
}

void DDLoggerHelper::logForConnectError(const platform::ErrorPtr& error, const std::string& action,
                                        const std::string&) {
    if (!error) return;
    // The positive codes are for failures after the connection stood: no service found, or
    // notifications not set up. The negative ones are for a connection that timed out or failed.
    switch (error->code) {
        case -102:
            return write(action + "-连接超时");
        case -103:
            return write(action + "-连接失败");
        case 103:
            return write(action + "-连接成功，未发现服务");
        case 104:
            return write(action + "-连接成功，设置通知失败");
        default:
            return write(action + "-连接失败，其他原因 " + error->localizedDescription());
    }
}

void DDLoggerHelper::logForSendCMDError(const platform::ErrorPtr& error, const std::string& action,
                                        const std::string& detail) {
    if (!error) return;
    // `detail` is the command's name and becomes part of the sentence: action "开门", detail "开锁"
    // and code 107 give "开门失败-发送开锁指令超时". The default case leaves out the error's description.
    switch (error->code) {
        case 107:
            return write(action + "失败-发送" + detail + "指令超时");
        case 108:
            return write(action + "失败-发送" + detail + "指令成功，门锁无响应");
        case 109:
            return write(action + "失败-发送" + detail + "指令成功,指令校验失败");
        case 110:
            return write(action + "失败-发送" + detail + "指令成功,门锁反馈" + detail + "失败");
        default:
            return write(action + "失败-" + detail + ",发送指令其他错误");
    }
}

namespace {
// An error as the phone printed one, with what went wrong below it when the error says.
std::string errorInfo(const platform::Error& error) {
    auto info = "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) + " \"" +
                error.localizedDescription() + "\"";
    if (const auto reason = platform::url_error::failureReasonOf(error); !reason.empty())
        info += " UserInfo={NSLocalizedFailureReason=" + reason + "}";
    return info;
}
}  // namespace

void DDLoggerHelper::logForRequesetError(const platform::ErrorPtr& error, const std::string& action,
                                         const std::string& detail) {
    // Code 1000 is passed over like a missing error and leaves no line.
    if (!error || error->code == 1000) return;
    write(action + "-" + detail + " error info:" + errorInfo(*error));
}

void DDLoggerHelper::logForRequesetStartWithUrl(const std::string& url, const json& params) {
    // Asking isWriting() here saves cleaning and printing the parameters when no log would take
    // them.
    if (url.empty() || !isWriting()) return;
    write(actionForUrl(url, params) + "开始 " + jsonTextWithoutSecrets(params));
}

void DDLoggerHelper::logForRequesetEndWithUrl(const std::string& url, const json& params,
                                              const std::optional<json>& response,
                                              const platform::ErrorPtr& error) {
    if (!isWriting()) return;
    // A JSON null stands in for an absent response, so the failure line ends in "response:null".
    static const json kNoReply;
    const json& reply = response ? *response : kNoReply;
    const auto code = platform::json::textOf(reply, "rlt_code");
    const auto message = platform::json::textOf(reply, "rlt_msg");
    const auto action = actionForUrl(url, params);
    // This reply code ends the request with a short line, even when an error was passed in;
    // parameters and reply are then not logged.
    if (code == "KX0000") {
        write(action + "结束");
        return;
    }
    auto reported = error;
    // An error given by the caller takes precedence. Otherwise one is made from the reply's code
    // and message, so that both cases go through logForRequesetError.
    if (!reported) reported = platform::makeError(-100, code.value_or(""), message.value_or(""));
    const auto detail =
        "params:" + jsonTextWithoutSecrets(params) + " response:" + jsonTextWithoutSecrets(reply);
    logForRequesetError(reported, action, detail);
}

// ---- cleaning and naming

const std::vector<std::string>& DDLoggerHelper::filteSensitiveStringSet() {
    // isSecretKey looks for these words inside lower-cased keys, so a new word has to be in lower
    // case to match.
    static const std::vector<std::string> words = {"token", "password", "pwd_text", "pwd", "passwd"};
    return words;
}

namespace {
// A key is secret when it contains one of the sensitive words or equals an entry of the exact
// list, in either case regardless of letter case. "accessToken" is secret by the first rule and
// "lock_key" by the second, while "lock_key_id" is kept because the second rule compares whole
// keys.
bool isSecretKey(const std::string& key) {
    // "key" is a door card's number: a copy of the card opens the door.
    static const char* const kExact[] = {
        "verify_code", "old_verify_code", "image_code",       "lock_key",    "secretkey",
        "command",     "command_val",     "func_pwd_command", "del_command", "key"};
    std::string lower = key;
    // The cast is needed because tolower is undefined for negative char values, as bytes of
    // non-ASCII keys can be.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& word : DDLoggerHelper::filteSensitiveStringSet()) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return std::any_of(std::begin(kExact), std::end(kExact), [&](const char* k) { return lower == k; });
}
}  // namespace

// Returns a cleaned copy. A secret member is dropped with everything below it, and dictionaries
// inside arrays are cleaned as well.
json DDLoggerHelper::removeTokenParamForParams(const json& value) {
    if (value.is_object()) {
        json out = json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!isSecretKey(it.key())) out[it.key()] = removeTokenParamForParams(*it);
        }
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const auto& element : value) out.push_back(removeTokenParamForParams(element));
        return out;
    }
    return value;
}

namespace {
// Writes the value as nlohmann's dump with an indent of 2 writes it, skipping secret members as
// they are met. Keys and plain values go through the library's own writer, so numbers and escapes
// read exactly as before; it throws as that writer does on a text that is not UTF-8.
void appendWithoutSecrets(std::string& out, const json& value, size_t indent) {
    if (value.is_object()) {
        // Tells whether a member has been written yet. The iterator's position cannot tell that,
        // since leading members may be skipped: {"a_token":1,"b":2} must start with "b" and no
        // comma.
        bool empty = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretKey(it.key())) continue;
            out += empty ? "{\n" : ",\n";
            empty = false;
            out.append(indent + 2, ' ');
            out += json(it.key()).dump();
            out += ": ";
            appendWithoutSecrets(out, *it, indent + 2);
        }
        // Also reached when all members were secret, so such a dictionary reads as an empty one.
        if (empty) {
            out += "{}";
            return;
        }
        out += '\n';
        out.append(indent, ' ');
        out += '}';
    } else if (value.is_array()) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out += ",\n";
            out.append(indent + 2, ' ');
            appendWithoutSecrets(out, *it, indent + 2);
        }
        out += '\n';
        out.append(indent, ' ');
        out += ']';
    } else {
        out += value.dump();
    }
}
}  // namespace

std::string DDLoggerHelper::jsonTextWithoutSecrets(const json& value) {
    std::string out;
    try {
        appendWithoutSecrets(out, value, 0);
    } catch (const json::exception&) {
        // Text built so far is thrown away, so a log line carries either the whole value or
        // nothing for it.
        return {};
    }
    return out;
}

std::string DDLoggerHelper::logTextForFrame(const platform::Bytes& frame) {
    // Only the size is logged, not the content: a frame of 12 bytes reads "<12 bytes>".
    return "<" + std::to_string(frame.size()) + " bytes>";
}

// Finds a readable name for requests that share a path and differ in "op_type". `action` comes
// back unchanged when no row fits.
std::string DDLoggerHelper::getDetailActionForAction(const std::string& action, const std::string& url,
                                                     const json& params) {
    struct Row {
        const char* path;
        const char* opType;
        const char* name;
    };
    static const Row kRows[] = {
        {"%@pwd/edit.do", "0", "下发一次性密码"},         {"%@pwd/edit.do", "1", "发送时效密码"},
        {"%@pwd/edit.do", "2", "自定义开锁密码"},         {"%@pwd/edit.do", "3", "设置功能密码"},
        {"%@pwd/view.do", "0", "查看功能密码"},           {"%@pwd/view.do", "1", "查看自定义密码"},
        {"%@lock/edit.do", "0", "修改门锁备注"},          {"%@lock/edit.do", "1", "修改安装地址"},
        {"%@blm/lock/auth.do", "0", "授权新用户"},        {"%@blm/lock/auth.do", "1", "删除授权用户"},
        {"%@blm/lock/get_command.do", "0", "初始化密钥"}, {"%@blm/lock/get_command.do", "1", "APP开门"},
    };
    const auto opType = platform::json::textOf(params, "op_type");
    std::string name = action;
    for (const auto& row : kRows) {
        // An absent op_type equals no row's text, so such requests keep the name passed in.
        if (opType != row.opType) continue;
        // The loop does not stop at a match, so the last fitting row decides.
        if (url.find(serviceURL(row.path)) != std::string::npos) name = row.name;
    }
    return name;
}

std::string DDLoggerHelper::actionForUrl(const std::string& url, const json& params) {
    auto name = getDetailActionForAction("", url, params);
    if (!name.empty()) return name;
    // Takes the part after the last slash: a path ending in "lock/list.do" is named "list.do".
    // Without a slash rfind gives npos, which plus 1 wraps to 0 and keeps the whole text.
    name = url.substr(url.rfind('/') + 1);
    // A URL ending in a slash leaves no last part, so the full URL serves as the name.
    return name.empty() ? url : name;
}
