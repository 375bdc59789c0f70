#pragma once
// The log file a support engineer reads: lock actions and server requests in Chinese, one line each,
// written asynchronously to one file that rolls every 86,400 seconds. Secrets never reach it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Error.h"

namespace spdlog {
class logger;
namespace details {
class thread_pool;
}
namespace sinks {
class sink;
}
}  // namespace spdlog

class IntervalRollingSink;

// The file side of the log: its folder, its files and the roll to a new file.
class DDFileLogger {
  public:
    static constexpr double kRollingFrequency = 86400;  // seconds
    static constexpr int kMaximumNumberOfLogFiles = 1;
    // Lines handed over and not yet written, at most.
    static constexpr size_t kQueueSlots = 256;

    explicit DDFileLogger(platform::fs::path directory);
    ~DDFileLogger();

    const platform::fs::path& logsDirectory() const { return directory_; }
    // The log files, newest first; not one kept for a message (DDLoggerHelper::keepNamedFile).
    std::vector<platform::fs::path> sortedLogFilePaths() const;
    // The file the lines handed over so far went to, once they are written; none when the next
    // line starts a new one.
    platform::fs::path currentLogFile();
    // Starts a new file; the completion runs on the main loop once the roll is done.
    void rollLogFile(std::function<void()> completion = nullptr);
    // Waits (in real time, at most a few seconds) until every line handed over so far is written.
    void waitForWrites();

  private:
    friend class DDLoggerHelper;
    platform::fs::path directory_;
    std::shared_ptr<IntervalRollingSink> sink_;
    std::shared_ptr<spdlog::details::thread_pool> pool_;
    std::shared_ptr<spdlog::logger> logger_;
};

class DDLoggerHelper {
  public:
    static std::shared_ptr<DDLoggerHelper> shareHelper();

    // The folder of the log files, in the user's caches; named, not made.
    static std::filesystem::path logsDirectory();
    // Creates the file logger in logsDirectory() and registers it.
    void initailzeLoggerHelper();
    // Deletes the log folder and starts a new file.
    void clearlogFile();
    // The same, without a word on the console: at a session's start and end, so that the log holds
    // only the lines of the session in force (a phone may change hands between sessions). False when
    // the old lines stayed on the disk.
    bool startNewLog();
    // A sign-in typed starts the log afresh, but for a file a message has named (keepNamedFile).
    void startNewLogForSignIn();
    // Keeps a log file a message named (a request's failure at start-up, told beside the screen)
    // there to be read: the rolls and a sign-in's fresh start pass over it. Never uploaded, it goes
    // with the rest when a session in force ends, whose lines it may hold, or with the next process's
    // first fresh start.
    void keepNamedFile(const platform::fs::path& file);
    std::shared_ptr<DDFileLogger> fileLogger() const { return fileLogger_; }

    // A plain line of the message.
    static void logDebug(const std::string& message) { write(message); }
    // Where the libraries' lines go in the program (platform::library_log::sendTo): lines of this log,
    // "libcurl: ...", dropped while no file logger takes lines.
    static std::shared_ptr<spdlog::sinks::sink> librarySink();
    static void logForActionStartWithMainActionMessage(const std::string& action, const std::string& detail);
    static void logForActionEndWithMainActionMessage(const std::string& action, const std::string& detail);
    static void logForSuccessWithMainActionMessage(const std::string& action, const std::string& detail);
    static void logForFindLockError(const platform::ErrorPtr& error, const std::string& action,
                                    const std::string& detail);
    static void logForConnectError(const platform::ErrorPtr& error, const std::string& action,
                                   const std::string& detail);
    static void logForSendCMDError(const platform::ErrorPtr& error, const std::string& action,
                                   const std::string& detail);
    static void logForRequesetError(const platform::ErrorPtr& error, const std::string& action,
                                    const std::string& detail);
    static void logForRequesetStartWithUrl(const std::string& url, const nlohmann::json& params);
    static void logForRequesetEndWithUrl(const std::string& url, const nlohmann::json& params,
                                         const std::optional<nlohmann::json>& response,
                                         const platform::ErrorPtr& error);

    // A copy without secrets, at any depth of dictionaries and lists.
    static nlohmann::json removeTokenParamForParams(const nlohmann::json& value);
    // The indented JSON text of that copy, written without making it; empty when the value cannot be
    // written (a text that is not UTF-8).
    static std::string jsonTextWithoutSecrets(const nlohmann::json& value);
    // True while a file logger takes lines: the request lines are only made then.
    static bool isWriting();
    // Key parts that mark a secret wherever they occur in a key (lower case).
    static const std::vector<std::string>& filteSensitiveStringSet();
    // A lock frame as the log shows it: its length only.
    static std::string logTextForFrame(const platform::Bytes& frame);

    static std::string actionForUrl(const std::string& url, const nlohmann::json& params);
    static std::string getDetailActionForAction(const std::string& action, const std::string& url,
                                                const nlohmann::json& params);

    // The line as written: local time to the millisecond, two blanks, the message.
    static std::string lineForMessage(const std::string& message);

  private:
    static void write(const std::string& message, bool warning = false);
    // Deletes the log folder once every line handed over is written (a file logger is set up), or only
    // the files not kept for a message (`keepNamed`); false when something stayed.
    bool removeLogFolder(bool keepNamed = false);
    std::shared_ptr<DDFileLogger> fileLogger_;
};
