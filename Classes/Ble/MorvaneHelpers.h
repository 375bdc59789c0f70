#pragma once
// Small helpers the lock operations share: the unlock repeat guard and the hidden test settings, the
// battery-upload throttle, the random function password given to a lock at binding, the front of the
// pending delete-key commands, and the unused BleUtil. Times come from the main run loop's clock.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/Models/CommandModels.h"

class MorvaneUnlockHelper {
  public:
    static constexpr double kRepeatInterval = 5.0;

    static std::shared_ptr<MorvaneUnlockHelper> sharedInstance();

    // Records now as the lock's latest opening; an empty number is ignored.
    void finishUnlockForLock_no(const std::string& lockNo);
    // True when the lock was not opened, or more than 5 seconds ago.
    bool canUnlockForLock_no(const std::string& lockNo) const;

    static void openAutoUnlock(bool on);
    static bool isAutoUnlock();
    static void setAutoUnlockTime(unsigned count);
    static unsigned getAutoUnlockTime();
    static void setAutoUnlockTimeInterval(double seconds);
    static double getAutoUnlockTimeInterval();
    static void setScanBeforeConnect(bool on);
    static bool isScanBeforeConnect();

    // Lock number → seconds since 1970 of the latest successful opening (memory only).
    std::map<std::string, double> unlockDateMap;
};

class MorvaneUploadPowerHelper {
  public:
    static constexpr double kUploadInterval = 7200.0;

    static std::shared_ptr<MorvaneUploadPowerHelper> sharedInstance();

    // Seconds since 1970.
    void currentUploadPowerDate(double date, const std::string& ipString);
    std::optional<double> lastUploadPowerDateForIpString(const std::string& ipString) const;
    // True when nothing is recorded or at least 7200 seconds have passed.
    bool canUploadDateForIpString(const std::string& ipString) const;
    void resetUploadPowerDateForIpString(const std::string& ipString);
};

class MorvaneBindHelper {
  public:
    // 8 distinct decimal digits drawn from the CSPRNG; the length does not change the result.
    static std::string getRandomFuncationPasswordForLenght(int length);
};

class MorvaneDeleteUnlockKeyHelper {
  public:
    bool saveDeleteUnlockKeyModel(const std::shared_ptr<DeleteKeyCMDModel>& model);
    std::vector<std::shared_ptr<DeleteKeyCMDModel>> getAllDeleteKeyCommandsForLockId(
        const std::optional<std::string>& lockId);
    bool deleteKeyCMDForKeyModel(const std::shared_ptr<DeleteKeyCMDModel>& model);
    bool deleteKeyCMDForKeyModelFor(const std::optional<std::string>& lockId);
};

// Nothing uses it; kept for the callers that may.
class BleUtil {
  public:
    static std::shared_ptr<BleUtil> shareUtil();
    void printDeviceInfo() {}
    int getBleStatus() const { return 0; }
};
