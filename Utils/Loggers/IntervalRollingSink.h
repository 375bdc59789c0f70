#pragma once
// A file sink that starts a new file when the current one is older than a fixed interval (the
// phone's logger rolled every 24 hours from a file's creation; spdlog's daily sink rolls at a time
// of day) and keeps at most a given number of files. The message's own time decides, so the run
// loop's clock (real or virtual) drives the rolling.

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

class IntervalRollingSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    IntervalRollingSink(std::filesystem::path directory, double intervalSeconds, int maxFiles);

    // Closes the current file; the next line opens a new one.
    void roll();
    // Counts completed flushes, so a writer can wait for its lines.
    std::uint64_t flushCount() const { return flushes_.load(); }
    void waitForFlushAfter(std::uint64_t count);
    std::filesystem::path currentFile();

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

  private:
    void openNewFile(spdlog::log_clock::time_point now);
    void removeOldFiles();

    std::filesystem::path directory_;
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
