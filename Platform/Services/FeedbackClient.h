#pragma once
// The cloud feedback client. The real backend is outside; this stand-in keeps the identifier and
// key it was initialised with and whether its own logging is on, the feedback threads (the user's
// messages and the service's replies, kept under Library/Feedback: one per user the application
// names, and the device's own while it names none), and the files saved to the service with their
// metadata. Without network (Reachability) every request and save fails, as the fault knobs make
// them fail.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"

namespace platform {

// One message of the thread.
struct FeedbackMessage {
    enum class Kind { User, Reply };
    Kind kind = Kind::User;
    std::string content;
    std::int64_t createdAt = 0;  // milliseconds since 1970
    // Replies are unread until the thread is fetched.
    bool read = true;
};

struct FeedbackThread {
    std::string contact;
    std::vector<FeedbackMessage> messages;
};

// A file as the service keeps it: under an identifier of its own, the given name kept as data.
struct FeedbackStoredFile {
    std::string objectId;
    std::string name;
    nlohmann::json metaData;
    fs::path dataPath;
};

// A file for the service, made from a name and bytes, with a metadata dictionary.
class FeedbackFile : public std::enable_shared_from_this<FeedbackFile> {
  public:
    // Done once saved (the file then has its objectId), else the failed save's error.
    using Completion = std::function<void(Status saved)>;
    using Progress = std::function<void(int percentDone)>;

    static std::shared_ptr<FeedbackFile> fileWithName(std::string name, Bytes data);

    const std::string& name() const { return name_; }
    const Bytes& data() const { return data_; }
    nlohmann::json metaData = nlohmann::json::object();
    // Given by the service once saved.
    const std::optional<std::string>& objectId() const { return objectId_; }

    // Saves on a background queue; progress and completion come on the main queue.
    void saveInBackground(Completion completion, Progress progress = nullptr);

  private:
    friend class FeedbackClient;
    std::string name_;
    Bytes data_;
    std::optional<std::string> objectId_;
};
using FeedbackFilePtr = std::shared_ptr<FeedbackFile>;

class FeedbackClient {
  public:
    static constexpr const char* kErrorDomain = "FeedbackClientErrorDomain";
    static constexpr int kErrorNetwork = -1009;
    static constexpr int kErrorWrite = -3000;
    // A message the thread's file did not take (kErrorWrite).
    static constexpr const char* kMessageNotKept = "反馈未能保存，请检查手机存储空间";

    static FeedbackClient& shared();

    // The application identifier and client key are settings, empty by default (the client then
    // stays not initialised).
    static constexpr const char* kAppIdSetting = "feedbackAppId";
    static constexpr const char* kClientKeySetting = "feedbackClientKey";

    // Both values' form: 24 ASCII letters and digits.
    static bool isValidValue(const std::string& value);

    // False, and the client not initialised, when either value has another form.
    bool initialize(const std::string& appId, const std::string& clientKey);
    void setLogEnabled(bool enabled) { logEnabled_ = enabled; }

    // Whose thread the client works on, asked at every use (none: the device's own). A phone that
    // changes hands keeps each user's thread and contact to that user.
    using UserSource = std::function<std::optional<std::string>()>;
    void setUserSource(UserSource source) { userSource_ = std::move(source); }

    bool isInitialized() const { return initialized_; }
    bool logEnabled() const { return logEnabled_; }
    const std::string& appId() const { return appId_; }

    // --- Fault knobs.
    bool failRequests = false;  // the thread's fetches and sends
    bool failSaves = false;     // file saves

    // --- The thread of the current user. Answers come on the main queue.
    // The stored thread as it is now.
    FeedbackThread thread() const;
    // The thread, or the request's failure; fetching it marks the replies read.
    void fetchThread(std::function<void(Result<FeedbackThread>)> completion);
    // Adds the user's message (and the contact given with it): done, or the request's failure, or
    // kErrorWrite when the thread's file did not take it (then nothing is stored).
    void sendMessage(const std::string& content, const std::string& contact,
                     std::function<void(Status)> completion);
    void setContact(const std::string& contact);
    // The service's side: a reply to the user, unread.
    void addReply(const std::string& content);
    // The number of threads with unread replies, or the request's failure.
    void countUnreadFeedbackThreads(std::function<void(Result<int> count)> completion);

    // --- Files.
    void saveFile(const FeedbackFilePtr& file, FeedbackFile::Completion completion,
                  FeedbackFile::Progress progress);
    // The saved files, oldest first.
    std::vector<FeedbackStoredFile> savedFiles() const;

    // Library/Feedback of the user's home.
    static fs::path directory();
    // The current user's thread file: "thread.json" for the device, else under "threads", named by
    // the user's id in hex so that no id becomes a path.
    fs::path threadFile() const;

  private:
    // False when the disk did not take it.
    bool writeThread(const FeedbackThread& thread) const;
    UserSource userSource_;
    bool initialized_ = false;
    bool logEnabled_ = true;
    std::string appId_;
    std::int64_t saves_ = 0;
};

}  // namespace platform
