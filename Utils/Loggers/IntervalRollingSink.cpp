/*
 * Writes log lines to one file at a time and decides, line by line, whether that file still
 * serves. Lines arrive through spdlog's base_sink, which holds mutex_ while it calls sink_it_ and
 * flush_; the public methods on the roll flag and the spared list take the same mutex_, so the
 * private helpers run with it already held and must not lock it again. sink_it_ resumes or opens a
 * file, and both ways end in openFile, which then prunes old files. The flush count has its own
 * mutex, so a waiting thread does not block the writer.
 */
#include "Utils/Loggers/IntervalRollingSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "Utils/Loggers/LogTime.h"

namespace fs = std::filesystem;

IntervalRollingSink::IntervalRollingSink(fs::path directory, double intervalSeconds, int maxFiles)
    : directory_(std::move(directory)),
      interval_(static_cast<std::int64_t>(intervalSeconds * 1e6)),
      maxFiles_(maxFiles) {}

// Only sets a flag: the old file stays open until the next line reaches sink_it_, where openFile
// closes it and clears the flag.
void IntervalRollingSink::roll() {
    std::lock_guard lock(mutex_);
    rollRequested_ = true;
}

fs::path IntervalRollingSink::currentFile() {
    std::lock_guard lock(mutex_);
    std::error_code error;
    if (!open_ || rollRequested_ || !fs::exists(file_.filename(), error)) return {};
    return file_.filename();
}

// Paths are compared whole, so the file must be spelled as the directory walk in removeOldFiles
// yields it: directory_ plus the name.
void IntervalRollingSink::spare(const fs::path& file) {
    std::lock_guard lock(mutex_);
    if (std::find(spared_.begin(), spared_.end(), file) == spared_.end()) spared_.push_back(file);
}

void IntervalRollingSink::forgetSpared() {
    std::lock_guard lock(mutex_);
    spared_.clear();
}

bool IntervalRollingSink::spares(const fs::path& file) {
    std::lock_guard lock(mutex_);
    return std::find(spared_.begin(), spared_.end(), file) != spared_.end();
}

void IntervalRollingSink::sink_it_(const spdlog::details::log_msg& msg) {
    // A requested roll skips the resume, or the first line after it could land in the old file
    // again.
    if (!open_ && !rollRequested_) resumeNewestFile(msg.time);
    // With an interval of 86,400 s, a file opened at 08:00:00 takes lines until 07:59:59.999 the
    // next day, and a line at 08:00:00 starts a new one. The existence test covers a file deleted
    // while open, whose lines would otherwise go to an unlinked file.
    if (!open_ || rollRequested_ || msg.time - opened_ >= interval_ || !fs::exists(file_.filename())) {
        openNewFile(msg.time);
    }
    spdlog::memory_buf_t line;
    line.append(msg.payload.begin(), msg.payload.end());
    line.push_back('\n');
    file_.write(line);
}

void IntervalRollingSink::flush_() {
    if (open_) file_.flush();
    {
        // Counting under the mutex keeps a waiter from missing the notice between its test and its
        // sleep. The count rises even when no file is open, so the waiter is released then too.
        std::lock_guard lock(flushMutex_);
        ++flushes_;
    }
    flushed_.notify_all();
}

// Read the count before asking for the flush: with 3 passed, the wait ends once flushes_ reaches
// 4. After five seconds it returns regardless, without telling the caller.
void IntervalRollingSink::waitForFlushAfter(std::uint64_t count) {
    std::unique_lock lock(flushMutex_);
    flushed_.wait_for(lock, std::chrono::seconds(5), [&] { return flushes_.load() > count; });
}

void IntervalRollingSink::resumeNewestFile(spdlog::log_clock::time_point now) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory_, ec)) {
        if (entry.path().extension() == ".log") files.push_back(entry.path());
    }
    if (files.empty()) return;
    const auto newest = *std::max_element(files.begin(), files.end());
    const auto created = createdAt(newest);
    // A file dated ahead of the clock (the clock was set back) is still the current one.
    if (!created || now - *created >= interval_) return;
    // The age runs on from the time in the name, not from the restart: a file made at 08:00 and
    // resumed at 20:00 still rolls at 08:00.
    openFile(newest, *created);
}

void IntervalRollingSink::openNewFile(spdlog::log_clock::time_point now) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // Names sort by their time, so the newest file is the last name.
    auto name = kNamePrefix + log_time::fileStamp(micros) + kNameSuffix;
    openFile(directory_ / name, now);
}

void IntervalRollingSink::openFile(const fs::path& path, spdlog::log_clock::time_point created) {
    file_.close();
    // The file holds the user's phone number and devices: only the user may read it, from the
    // moment it exists.
    makePrivateDirectories(directory_);
    // Created here first, so that spdlog opens a file that already has its mode; fchmod also
    // corrects a resumed file. Opening without truncation keeps the lines already there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
    file_.open(path.string(), false);
    opened_ = created;
    open_ = true;
    rollRequested_ = false;
    removeOldFiles();
}

std::optional<spdlog::log_clock::time_point> IntervalRollingSink::createdAt(const fs::path& file) {
    const auto name = file.filename().string();
    const std::string prefix = kNamePrefix, suffix = kNameSuffix;
    // Guarantees a non-empty stamp and keeps the subtraction below from wrapping round.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0) return std::nullopt;
    const auto stamp = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const auto micros = log_time::parseFileStamp(stamp);
    if (!micros) return std::nullopt;
    return spdlog::log_clock::time_point{std::chrono::microseconds(*micros)};
}

void IntervalRollingSink::makePrivateDirectories(const fs::path& directory) {
    // Each missing folder is made 0700; the log folder itself is kept so.
    std::error_code ec;
    fs::path partial;
    for (const auto& part : directory) {
        partial /= part;
        if (!fs::exists(partial, ec)) ::mkdir(partial.c_str(), S_IRWXU);
    }
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace, ec);
}

// Runs after the new file is open, since file_.filename() must name the current one. The current
// file takes one of the maxFiles_ places: with 3, the two newest others stay; with 1, none do.
// Spared files take no place.
void IntervalRollingSink::removeOldFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory_, ec)) {
        if (entry.path().extension() == ".log") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), std::greater<>());
    const fs::path current = file_.filename();
    int kept = 0;
    for (const auto& f : files) {
        if (std::find(spared_.begin(), spared_.end(), f) != spared_.end()) continue;
        if (f == current || kept < maxFiles_ - 1) {
            if (f != current) ++kept;
            continue;
        }
        fs::remove(f, ec);
    }
}
