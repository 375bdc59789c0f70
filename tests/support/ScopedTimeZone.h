#pragma once
// Sets the machine's time zone (TZ) of the test process for a scope, then puts the old one back.

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testing_support {

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};

// A zone id as a part of a test's name: "America/New_York" gives "America_New_York".
inline std::string zoneTestName(std::string zone) {
    for (auto& c : zone)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return zone;
}

}  // namespace testing_support
