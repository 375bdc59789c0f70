/*
 * Keeps the user's feedback on the device as JSON: one thread file per user, and two files for
 * each saved attachment. A change to the thread reads the whole file, edits the copy and writes it
 * back, so no thread is held in memory between calls. Requests first check for a simulated or
 * forced loss of network, and their completions run on a later turn, not inside the call.
 * saveFile() does its disk work in the background, and savedFiles() later rebuilds the list from
 * the records it left.
 */
#include "Platform/Services/FeedbackClient.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>

#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/URLSession.h"

namespace platform {

namespace {

// Feedback is personal text, so its files are readable and writable by their owner only.
constexpr auto kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

fs::path filesDirectory() {
    return FeedbackClient::directory() / "files";
}

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives null, and text that does not parse gives a discarded
    // value, since exceptions are off. Neither is an object, so the callers' is_object() test
    // covers both.
    if (!in) return nullptr;
    return nlohmann::json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                                 nullptr, false);
}

const char* kindText(FeedbackMessage::Kind kind) {
    // thread() compares with "reply" when it reads the type back, so the two must stay in step.
    return kind == FeedbackMessage::Kind::Reply ? "reply" : "user";
}

ErrorPtr networkError() {
    return makeError(FeedbackClient::kErrorNetwork, FeedbackClient::kErrorDomain, "网络连接失败");
}

// A request fails as a lost network fails it: by the fault knob, or when the phone has no network.
bool offline(bool knob) {
    return knob || Reachability::forcedOff();
}

// A request that fails so answers its completion with the network's error on the next turn: true.
template <class Completion>
bool answeredOffline(bool knob, Completion& completion) {
    // The completion is moved from only when the answer is true; on false the caller still has it
    // to use.
    if (!offline(knob)) return false;
    dispatch::async_main([completion = std::move(completion)] { completion(networkError()); });
    return true;
}

}  // namespace

// ---- files

std::shared_ptr<FeedbackFile> FeedbackFile::fileWithName(std::string name, Bytes data) {
    auto file = std::make_shared<FeedbackFile>();
    file->name_ = std::move(name);
    file->data_ = std::move(data);
    return file;
}

void FeedbackFile::saveInBackground(Completion completion, Progress progress) {
    // shared_from_this() needs a file owned by a shared_ptr, as fileWithName() makes it. The save
    // then keeps the file alive until it ends.
    FeedbackClient::shared().saveFile(shared_from_this(), std::move(completion), std::move(progress));
}

// ---- the client

FeedbackClient& FeedbackClient::shared() {
    return *Registry::shared<FeedbackClient>();
}

bool FeedbackClient::isValidValue(const std::string& value) {
    // Exactly 24 ASCII letters or digits.
    return value.size() == 24 && std::all_of(value.begin(), value.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

bool FeedbackClient::initialize(const std::string& appId, const std::string& clientKey) {
    // The client key is checked but not kept. A call with a bad value also undoes an earlier
    // success and empties appId_.
    initialized_ = isValidValue(appId) && isValidValue(clientKey);
    appId_ = initialized_ ? appId : std::string();
    return initialized_;
}

fs::path FeedbackClient::directory() {
    return Paths::library() / "Feedback";
}

fs::path FeedbackClient::threadFile() const {
    // The user is asked for at each call, so a change of user switches threads with no reset. No
    // user, or an empty one, shares the common thread.json.
    const auto user = userSource_ ? userSource_() : std::nullopt;
    if (!user || user->empty()) return directory() / "thread.json";
    return directory() / "threads" / (hexLower(*user) + ".json");
}

FeedbackThread FeedbackClient::thread() const {
    FeedbackThread thread;
    const auto stored = readJson(threadFile());
    // A missing or unreadable file gives an empty thread, not an error.
    if (!stored.is_object()) return thread;
    thread.contact = stored.value("contact", "");
    for (const auto& entry : stored.value("messages", nlohmann::json::array())) {
        if (!entry.is_object()) continue;
        FeedbackMessage message;
        message.kind =
            entry.value("type", "") == "reply" ? FeedbackMessage::Kind::Reply : FeedbackMessage::Kind::User;
        message.content = entry.value("content", "");
        message.createdAt = entry.value("createdAt", std::int64_t{0});
        // An entry without the field counts as read, so it does not raise the unread count.
        message.read = entry.value("read", true);
        thread.messages.push_back(std::move(message));
    }
    return thread;
}

bool FeedbackClient::writeThread(const FeedbackThread& thread) const {
    auto messages = nlohmann::json::array();
    for (const auto& m : thread.messages) {
        messages.push_back({{"type", kindText(m.kind)},
                            {"content", m.content},
                            {"createdAt", m.createdAt},
                            {"read", m.read}});
    }
    const auto file = threadFile();
    // The threads folder does not exist before a user's first write.
    Paths::ensureDir(file.parent_path());
    return writeFileAtomically(
        file, nlohmann::json{{"contact", thread.contact}, {"messages", messages}}.dump(), kPrivateFile);
}

void FeedbackClient::fetchThread(std::function<void(Result<FeedbackThread>)> completion) {
    if (answeredOffline(failRequests, completion)) return;
    auto current = thread();
    bool unread = false;
    // Fetching counts as reading: the marks are set in the copy that is both stored and returned,
    // so the caller sees no unread message. The file is rewritten only if a mark changed.
    for (auto& m : current.messages) {
        unread = unread || !m.read;
        m.read = true;
    }
    if (unread) writeThread(current);
    dispatch::async_main([completion = std::move(completion), current] { completion(current); });
}

void FeedbackClient::sendMessage(const std::string& content, const std::string& contact,
                                 std::function<void(Status)> completion) {
    if (answeredOffline(failRequests, completion)) return;
    auto current = thread();
    current.contact = contact;
    // The user's own message is stored as read; only replies start unread.
    current.messages.push_back({FeedbackMessage::Kind::User, content, phone_clock::nowMillis(), true});
    Status sent;
    // The message counts as sent once it is on disk. A failed write is reported to the completion,
    // and sent otherwise stays at success.
    if (!writeThread(current)) sent = makeError(kErrorWrite, kErrorDomain, kMessageNotKept);
    dispatch::async_main([completion = std::move(completion), sent] { completion(sent); });
}

void FeedbackClient::setContact(const std::string& contact) {
    auto current = thread();
    // An unchanged contact costs no write, and an empty one creates no file for a new thread.
    if (current.contact == contact) return;
    current.contact = contact;
    writeThread(current);
}

void FeedbackClient::addReply(const std::string& content) {
    auto current = thread();
    current.messages.push_back({FeedbackMessage::Kind::Reply, content, phone_clock::nowMillis(), false});
    writeThread(current);
}

void FeedbackClient::countUnreadFeedbackThreads(std::function<void(Result<int>)> completion) {
    if (answeredOffline(failRequests, completion)) return;
    const auto messages = thread().messages;
    const bool unread = std::any_of(messages.begin(), messages.end(), [](const FeedbackMessage& m) {
        return m.kind == FeedbackMessage::Kind::Reply && !m.read;
    });
    // There is one thread per user, so the count is 0 or 1: three unread replies still give 1.
    dispatch::async_main(
        [completion = std::move(completion), unread] { completion(unread ? 1 : 0); });
}

void FeedbackClient::saveFile(const FeedbackFilePtr& file, FeedbackFile::Completion completion,
                              FeedbackFile::Progress progress) {
    // What the background work needs is gathered here on the calling side: the folder, the record
    // and whether to fail. Changing the fault knob after the call does not affect this save.
    struct Job {
        FeedbackFilePtr file;
        std::string objectId = Random::uuid();
        nlohmann::json record;
        fs::path folder = filesDirectory();
        bool fail = false;
        ErrorPtr error;
    };
    auto job = std::make_shared<Job>();
    job->file = file;
    // The record copies the name and metaData now. The sequence number orders saves that fall in
    // the same millisecond.
    job->fail = offline(failSaves);
    // The given name is data only: the files are named by the identifier.
    job->record = {{"objectId", job->objectId},
                   {"name", file->name()},
                   {"metaData", file->metaData},
                   {"savedAt", phone_clock::nowMillis()},
                   {"sequence", ++saves_}};
    dispatch::async_background(
        [job] {
            if (job->fail) {
                job->error = networkError();
                return;
            }
            std::error_code ec;
            fs::create_directories(job->folder, ec);
            const auto& bytes = job->file->data();
            // The data goes first and the record last, because savedFiles() lists by record: if
            // the second write fails, the data file is left but no entry points to missing data. A
            // folder error skips both writes.
            const bool written =
                !ec &&
                writeFileAtomically(job->folder / (job->objectId + ".data"), toString(bytes), kPrivateFile) &&
                writeFileAtomically(job->folder / (job->objectId + ".json"), job->record.dump(),
                                    kPrivateFile);
            if (!written)
                job->error = makeError(FeedbackClient::kErrorWrite, FeedbackClient::kErrorDomain, "保存失败");
        },
        [job, completion = std::move(completion), progress = std::move(progress)] {
            // The file gets its identifier only after both writes succeeded. Progress is reported
            // once, as 100, and not at all on failure.
            if (!job->error) {
                job->file->objectId_ = job->objectId;
                if (progress) progress(100);
            }
            if (!completion) return;
            if (job->error) return completion(job->error);
            completion({});
        });
}

std::vector<FeedbackStoredFile> FeedbackClient::savedFiles() const {
    struct Entry {
        std::int64_t savedAt, sequence;
        FeedbackStoredFile file;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    // With the error code given, a folder that does not exist yet yields no entries instead of
    // throwing.
    for (const auto& item : fs::directory_iterator(filesDirectory(), ec)) {
        if (item.path().extension() != ".json") continue;
        const auto record = readJson(item.path());
        if (!record.is_object()) continue;
        FeedbackStoredFile file;
        file.objectId = record.value("objectId", "");
        file.name = record.value("name", "");
        file.metaData = record.value("metaData", nlohmann::json::object());
        // The data file is found through the identifier in the record, matching the names
        // saveFile() gives.
        file.dataPath = filesDirectory() / (file.objectId + ".data");
        entries.push_back({record.value("savedAt", std::int64_t{0}),
                           record.value("sequence", std::int64_t{0}), std::move(file)});
    }
    // Directory order is unspecified, so the oldest save is put first here. Saves (1000, 2) and
    // (1000, 1) share a time, and the sequence puts the second one first.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.savedAt, a.sequence) < std::tie(b.savedAt, b.sequence);
    });
    std::vector<FeedbackStoredFile> out;
    for (auto& e : entries) out.push_back(std::move(e.file));
    return out;
}

}  // namespace platform
