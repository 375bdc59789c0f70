#pragma once
// Where the gesture password and what goes with it are kept. The confirmed pattern and the count of
// wrong patterns in a row are secrets of the device (the secure store, kept through logouts); the
// first drawing of a new pattern and the gesture in progress live in memory only, under the keys
// the screens use for them.

#include <optional>
#include <string>

class GesturePasswordStore {
  public:
    static constexpr const char* kPasswordKey = "CoreLockPWDKey";
    static constexpr const char* kFirstTempKey = "CoreLockFirstTempPWDKey";
    static constexpr const char* kGestureKey = "pw";
    static constexpr const char* kWrongCountKey = "CoreLockWrongCountKey";
    // Wrong patterns in a row that end the session.
    static constexpr long long kMaxWrongCount = 5;

    // --- The confirmed pattern: never read back, only compared.
    static bool hasPassword();
    // Equal digits in equal order, compared in constant time; false when none is stored.
    static bool matches(const std::string& pattern);
    // Stores a new pattern; the wrong count starts again. False when the disk did not keep it: the
    // pattern before stays, here as on the disk, so that no guard is believed in that a relaunch
    // would not find.
    static bool setPassword(const std::string& pattern);
    // Removes the pattern; the wrong count starts again. False as setPassword: the pattern stays.
    static bool removePassword();

    // --- Wrong patterns in a row, across screens.
    static long long wrongCount();
    // Counts one more wrong pattern; the new count.
    static long long addWrongAttempt();
    static void resetWrongCount();

    // --- The in-memory values: "CoreLockFirstTempPWDKey" and "pw".
    static std::optional<std::string> memoryValue(const std::string& key);
    static void setMemoryValue(const std::string& key, const std::string& value);
    static void removeMemoryValue(const std::string& key);
};
