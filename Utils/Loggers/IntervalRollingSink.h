#pragma once
// A file sink that starts a new file when the current one is older than a fixed interval (the
// phone's logger rolled every 24 hours from a file's creation; spdlog's daily sink rolls at a time
// of day) and keeps at most a given number of files. The message's own time decides, so the run
// loop's clock (real or virtual) drives the rolling. A new process goes on appending to the newest
// file while it is younger than the interval (its name tells when it was made). Files are 0600 in
// 0700 folders.

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

class IntervalRollingSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    IntervalRollingSink(std::filesystem::path directory, double intervalSeconds, int maxFiles);

    // Closes the current file; the next line opens a new one.
    void roll();
    // Counts completed flushes, so a writer can wait for its lines.
    std::uint64_t flushCount() const { return flushes_.load(); }
    void waitForFlushAfter(std::uint64_t count);
    // The file the next line goes to; none when that line starts a new one.
    std::filesystem::path currentFile();
    // Spares the file from the removal of old files (one a message named), until forgetSpared().
    void spare(const std::filesystem::path& file);
    void forgetSpared();
    bool spares(const std::filesystem::path& file);

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

  private:
    // The newest file, when it is younger than the interval, becomes the current one.
    void resumeNewestFile(spdlog::log_clock::time_point now);
    void openNewFile(spdlog::log_clock::time_point now);
    void openFile(const std::filesystem::path& path, spdlog::log_clock::time_point created);
    void removeOldFiles();
    static std::optional<spdlog::log_clock::time_point> createdAt(const std::filesystem::path& file);
    static void makePrivateDirectories(const std::filesystem::path& directory);

    // "lockapp 2026-01-01--08-00-00-000.log": the moment the file was made, in UTC
    // (log_time::fileStamp).
    static constexpr const char* kNamePrefix = "lockapp ";
    static constexpr const char* kNameSuffix = ".log";

    std::filesystem::path directory_;
    std::vector<std::filesystem::path> spared_;
    std::chrono::microseconds interval_;
    int maxFiles_;
    spdlog::details::file_helper file_;
    spdlog::log_clock::time_point opened_{};
    bool open_ = false;
    bool rollRequested_ = false;
    std::atomic<std::uint64_t> flushes_{0};
    std::mutex flushMutex_;
    std::condition_variable flushed_;
};
