#pragma once
// The one gateway to the user preferences: the session, the profile, the current lock and the
// feature settings of the screens; the current lock in memory; the first-used lock; the access
// window checks; the wipe at logout.
//
// The login password ("password") and the access token ("token") are kept in the secure store,
// never in the preferences file; the same operations and keys reach them (and every other key the
// store's table names as a secret).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Platform/Foundation/Preferences.h"

class SaveUserDataHelp {
  public:
    // The stored value; absent for a missing key, a null object or the text "(null)".
    static std::optional<nlohmann::json> readUserMessage(const std::string& key);
    // The stored value as text (numbers in decimal), absent as readUserMessage.
    static std::optional<std::string> readUserText(const std::string& key);
    // The stored session token ("token"); absent when none or empty.
    static std::optional<std::string> storedToken();
    // Stores the value; an absent (null) value removes the key only when it holds a non-empty text.
    static void saveUserMessage(const nlohmann::json& value, const std::string& key);
    static void saveUserMessage(const std::optional<std::string>& value, const std::string& key);
    static void saveUserMessage(const std::string& value, const std::string& key) {
        saveUserMessage(nlohmann::json(value), key);
    }
    static void saveUserMessage(const char* value, const std::string& key) {
        saveUserMessage(value ? nlohmann::json(value) : nlohmann::json(), key);
    }
    static void removeUser(const std::string& key);
    // While it lives, what is saved reaches the preferences' file together, once: a lock's dozen
    // details as it becomes the current one.
    static platform::Preferences::Batch savedTogether();
    // The stored value, or the empty text.
    static nlohmann::json saveReadUserMessage(const std::string& key);

    // Snapshot of the model's text fields under "BaseModelKey", by class name.
    static void saveModel(const BaseModel& model);
    // Fills the model's text fields from its snapshot; false when there is none.
    static bool readPropertiesValueForModel(BaseModel* model);

    // What each key, table and file is, and which of them the wipes below remove: the one table of
    // Classes/Core/Store/StoreScopes.h.
    //
    // Removes the current-lock keys and forgets the current lock.
    static void removeLockerData();
    // The logout wipe: everything of the session's scope (the user's tables, session, profile and
    // current-lock keys, the lock details, the secrets, the gesture password's wrong count but not the
    // pattern, the cached head images, the picked one and the downloaded ones). False when something
    // of it stayed on the disk (store::wipe).
    static bool removeAllMassage();
    // A detail or setting of the current lock as the account sees it (the home screen's details, the
    // reminder switches), stored under its own key; the keys are listed, so that they go with the
    // session (removeAllMassage): the next lock view reads them again.
    static void saveLockDetail(const std::optional<std::string>& value, const std::string& key);
    static constexpr const char* kLockDetailKeys = "lockDetailKeys";
    // A lock becomes the current one: when it is another than the stored one, the details and settings
    // stored of that one go (a lock's details leave out what it lacks, its versions, its network state,
    // which would otherwise stand as this lock's).
    static void beginCurrentLock(const std::optional<std::string>& lockId);
    // The user id of the account whose data the phone holds; it outlives that account's sessions.
    static constexpr const char* kDataOwnerKey = "dataOwnerId";
    // The model snapshots by class name (saveModel).
    static constexpr const char* kBaseModelKey = "BaseModelKey";
    // The lock whose address "regionCode", "regionAddress" and "detailAddress" hold (lock_address).
    static constexpr const char* kAddressLockKey = "addressLockId";
    // What the logout wipe keeps for the same account's next sign-in, the account's scope: the
    // clear-history commands, the cards waiting for deletion, and the profile keys the wipe leaves.
    // Gone when another account signs in. The unlock records waiting for upload are not: an opening
    // waits for its own account's session (UnlockHistoryDB::getUnlockHistoryToUploadFor). False as
    // removeAllMassage.
    static bool removeAccountData();

    // "landlord_2", "authorization_1", ... for the current lock's role, or absent.
    static std::optional<std::string> userLeftHeadImageFor(bool large);
    struct Color {
        double red, green, blue, alpha;
        bool operator==(const Color&) const = default;
    };
    static std::optional<Color> userBgColor();

    // True when now lies inside the current lock's access window; otherwise the reason, naming
    // the action ("该" when none), goes to the standard alert when `alert` is true.
    static bool validateUserActionTimeWithAlert(bool alert,
                                                const std::optional<std::string>& action = std::nullopt);
    static bool validateKeyTimeForKey(const BaseModel& key, bool alert);
    // The current lock's access window as stored ("lockerStratTime", "lockerEndTime"); none when an
    // end is missing or reads as no time, as the check above judges it.
    struct AccessWindow {
        std::int64_t startMillis = 0, endMillis = 0;
    };
    static std::optional<AccessWindow> storedAccessWindow();
    // "您的授权时间有误，无法执行%@操作！" naming the action ("该" when none).
    static std::string wrongAccessWindowMessage(const std::optional<std::string>& action);

    static std::shared_ptr<SaveUserDataHelp> sharedLockDataHelper();

    // Makes the lock current (absent clears it) and writes its keys.
    void saveCurrentLockerData(const std::shared_ptr<MainDataModel>& model);
    void saveModeInfo(const MainDataModel& model);
    void clearCurrentLockerData();
    std::shared_ptr<MainDataModel> getCurrentLockerData() const { return currentDataModel; }
    std::shared_ptr<HFUserLockerModel> getCurrentFirstUsedLockerData();
    bool saveCurrentFirstUsedLockerData(const std::shared_ptr<HFUserLockerModel>& model);
    bool removeCurrentFirstUsedLockerData();

    // The current lock, in memory only (absent after a restart).
    std::shared_ptr<MainDataModel> currentDataModel;
};

// One-time first-use flags ("firstUnlockKey") in the preferences.
class HFFirstUsedActionValideHelper {
  public:
    static bool valideIsFirstUsedActionForActionKey(const std::string& key);
    // True when nothing is stored under the key (or the key is empty).
    static bool firstUsedActionStateForActionKey(const std::string& key);
    // Stores "1" under the key; an empty key does nothing.
    static void saveStateForActionKey(const std::string& key);
};
