#include "Utils/Loggers/IntervalRollingSink.h"

#include <algorithm>
#include <vector>

#include "Platform/Foundation/Date.h"

namespace fs = std::filesystem;

IntervalRollingSink::IntervalRollingSink(fs::path directory, double intervalSeconds, int maxFiles)
    : directory_(std::move(directory)),
      interval_(static_cast<std::int64_t>(intervalSeconds * 1e6)),
      maxFiles_(maxFiles) {}

void IntervalRollingSink::roll() {
    std::lock_guard lock(mutex_);
    rollRequested_ = true;
}

fs::path IntervalRollingSink::currentFile() {
    std::lock_guard lock(mutex_);
    return open_ ? fs::path(file_.filename()) : fs::path();
}

void IntervalRollingSink::sink_it_(const spdlog::details::log_msg& msg) {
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
        std::lock_guard lock(flushMutex_);
        ++flushes_;
    }
    flushed_.notify_all();
}

void IntervalRollingSink::waitForFlushAfter(std::uint64_t count) {
    std::unique_lock lock(flushMutex_);
    flushed_.wait_for(lock, std::chrono::seconds(5), [&] { return flushes_.load() > count; });
}

void IntervalRollingSink::openNewFile(spdlog::log_clock::time_point now) {
    file_.close();
    std::error_code ec;
    fs::create_directories(directory_, ec);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // Names sort by their time, so the newest file is the last name.
    auto name = "lockapp " + platform::date::format(micros, "yyyy-MM-dd--HH-mm-ss-SSS") + ".log";
    file_.open((directory_ / name).string(), false);
    opened_ = now;
    open_ = true;
    rollRequested_ = false;
    removeOldFiles();
}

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
        if (f == current || kept < maxFiles_ - 1) {
            if (f != current) ++kept;
            continue;
        }
        fs::remove(f, ec);
    }
}
