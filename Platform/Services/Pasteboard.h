#pragma once
// The general pasteboard. Nothing leaves the process: it keeps what was put on it, so tests and the
// terminal see what a person could paste elsewhere.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class Pasteboard {
  public:
    static constexpr bool kOutlivesApplication = true;  // the phone's
    static Pasteboard& generalPasteboard();

    void setString(const std::string& text) { strings_.push_back(text); }
    // What a paste would give now: the newest text, none before the first copy.
    std::optional<std::string> string() const {
        if (strings_.empty()) return std::nullopt;
        return strings_.back();
    }
    // Every text put on it, oldest first.
    const std::vector<std::string>& history() const { return strings_; }

  private:
    std::vector<std::string> strings_;
};

}  // namespace platform
