/*
 * Keeps the session's values under text keys, remembers the current lock, and works out from the
 * stored values the user's role and whether the access window is open. Values read or saved by key
 * go to the secure store if the key is listed as a secret, otherwise to the preferences. The
 * current lock is held twice: as a model in the shared helper and as separate stored values, and
 * the role and window checks use the stored ones. Saving a lock must therefore write all its
 * fields, and must drop the former lock's details before the new id is stored.
 */
#include "Classes/Core/Store/SaveUserDataHelp.h"

#include <algorithm>

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"

namespace {

// Secrets live in the secure store under the same keys.
bool isSecret(const std::string& key) {
    return store::find(store::Secret, key) != nullptr;
}

platform::Preferences& prefs() {
    return platform::Preferences::standard();
}

std::optional<nlohmann::json> storedObject(const std::string& key) {
    if (isSecret(key)) {
        auto secret = platform::SecureStore::shared().get(key);
        return secret ? std::optional<nlohmann::json>(*secret) : std::nullopt;
    }
    return prefs().objectForKey(key);
}

std::string replaceAction(std::string format, const std::optional<std::string>& action) {
    auto pos = format.find("%@");
    // Only the first placeholder is replaced, and the texts used here hold one each. An absent or
    // empty action becomes the general word "该", so that the sentence still reads.
    if (pos != std::string::npos) format.replace(pos, 2, action && !action->empty() ? *action : "该");
    return format;
}

constexpr const char kWrongWindowText[] = "您的授权时间有误，无法执行%@操作！";
// Below this a stored end is no time.
constexpr std::int64_t kLeastWindowMillis = 1000;

struct WindowTexts {
    const char* notBegun;
    const char* ended;
    const char* wrong;
};

// Milliseconds since 1970 of a stored start and end; 0 when absent or not a number.
bool validateWindow(std::int64_t startMillis, std::int64_t endMillis, const WindowTexts& texts, bool alert,
                    const std::optional<std::string>& action) {
    const char* reason = nullptr;
    // Also catches the 0 that the callers pass for a time that is absent or unreadable, so a
    // window with a missing end is reported as wrong, not as ended.
    if (startMillis < kLeastWindowMillis || endMillis < kLeastWindowMillis) {
        reason = texts.wrong;
    } else {
        // Both ends are cut to whole seconds before comparing. A window from 1500 to 1900 ms
        // becomes 1 to 1 and is wrong; an end of 10999 ms becomes 10, so at 10.5 s the window has
        // ended, while at exactly 10 s it is still open.
        std::int64_t s = startMillis / 1000;
        std::int64_t e = endMillis / 1000;
        double t = platform::phone_clock::nowSeconds();
        if (s >= e) {
            reason = texts.wrong;
        } else if (static_cast<double>(s) > t) {
            reason = texts.notBegun;
        } else if (static_cast<double>(e) < t) {
            reason = texts.ended;
        } else {
            return true;
        }
    }
    // The reason is set on each path that reaches this line, since an open window has already
    // returned.
    if (alert) ScreenServices::shared().showStandardAlert(replaceAction(reason, action));
    return false;
}

// A time that is no number ("", "2026/12/15 08:00:00") counts as none, never as its leading digits.
std::int64_t millisOf(const std::optional<nlohmann::json>& value) {
    return value ? reply_field::millis(*value).value_or(0) : 0;
}

enum class Role { Owner, Granter, Member, None };

// Status 20 alone makes an owner, whatever allow_auth holds. Status 30 needs allow_auth to tell a
// granter (Y) from a member (N); with another or absent value it gives None, as does a different
// status.
Role currentRole() {
    auto status = SaveUserDataHelp::readUserText("status");
    auto allow = SaveUserDataHelp::readUserText("allow_auth");
    if (status == "20") return Role::Owner;
    if (status == "30" && allow == "Y") return Role::Granter;
    if (status == "30" && allow == "N") return Role::Member;
    return Role::None;
}

}  // namespace

// --- Preference values ------------------------------------------------------------------------

std::optional<nlohmann::json> SaveUserDataHelp::readUserMessage(const std::string& key) {
    // JSON null and the text BaseModel::kNullText both read as absent, so callers have one case to
    // test. Empty text is still a value and comes through.
    auto value = storedObject(key);
    if (!value || value->is_null() ||
        (value->is_string() && value->get<std::string>() == BaseModel::kNullText)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> SaveUserDataHelp::readUserText(const std::string& key) {
    auto value = readUserMessage(key);
    return value ? BaseModel::textForm(*value) : std::nullopt;
}

std::optional<std::string> SaveUserDataHelp::storedToken() {
    auto token = readUserText("token");
    // readUserText lets empty text through, but an empty token must count as having none.
    if (token && token->empty()) return std::nullopt;
    return token;
}

void SaveUserDataHelp::saveUserMessage(const nlohmann::json& value, const std::string& key) {
    if (!value.is_null()) {
        if (isSecret(key)) {
            auto text = BaseModel::textForm(value);
            // The secure store is given text, so a value without a text form is kept as its JSON
            // dump. Reading a secret back yields a string in either case.
            platform::SecureStore::shared().set(key, text ? *text : value.dump());
        } else {
            prefs().setObject(key, value);
        }
        return;
    }
    // Only a non-empty text is removed by an absent value.
    auto stored = readUserMessage(key);
    // Saving null over "Home" removes the key, whereas saving null over the number 5 or over an
    // empty text leaves the stored value in place.
    if (stored && stored->is_string() && !stored->get<std::string>().empty()) removeUser(key);
}

// Absent text becomes JSON null and so takes the removing path of the other overload, while empty
// text is stored as a value.
void SaveUserDataHelp::saveUserMessage(const std::optional<std::string>& value, const std::string& key) {
    saveUserMessage(value ? nlohmann::json(*value) : nlohmann::json(), key);
}

platform::Preferences::Batch SaveUserDataHelp::savedTogether() {
    return platform::Preferences::Batch(prefs());
}

void SaveUserDataHelp::removeUser(const std::string& key) {
    if (isSecret(key)) {
        platform::SecureStore::shared().remove(key);
    } else {
        prefs().removeObjectForKey(key);
    }
}

// For callers that need a value in any case: absent reads as empty text.
nlohmann::json SaveUserDataHelp::saveReadUserMessage(const std::string& key) {
    auto value = readUserMessage(key);
    return value ? *value : nlohmann::json("");
}

// --- Model snapshots --------------------------------------------------------------------------

void SaveUserDataHelp::saveModel(const BaseModel& model) {
    // The snapshots share one object with an entry per class name, so it is read, one entry is
    // replaced and the whole is written back. Two models of the same class overwrite each other's
    // entry. A stored value that is not an object is discarded and a new one begun.
    auto snapshots = prefs().objectForKey(kBaseModelKey).value_or(nlohmann::json::object());
    if (!snapshots.is_object()) snapshots = nlohmann::json::object();
    snapshots[model.className()] = model.textValues();
    prefs().setObject(kBaseModelKey, snapshots);
}

// Makes the model's text fields mirror the snapshot: a field the snapshot lacks is set to absent
// and does not keep its earlier value. Fields that are not text are left alone. Without a snapshot
// for the class the model is unchanged and the result is false.
bool SaveUserDataHelp::readPropertiesValueForModel(BaseModel* model) {
    if (!model) return false;
    auto snapshots = prefs().objectForKey(kBaseModelKey);
    if (!snapshots || !snapshots->is_object() || !snapshots->contains(model->className())) return false;
    const auto& snapshot = (*snapshots)[model->className()];
    for (const auto& f : model->fieldList()) {
        if (!f.isText()) continue;
        auto it = snapshot.find(f.name);
        model->setTextValue(f.name, it != snapshot.end() ? BaseModel::textForm(*it) : std::nullopt);
    }
    return true;
}

// --- Current lock -----------------------------------------------------------------------------

std::shared_ptr<SaveUserDataHelp> SaveUserDataHelp::sharedLockDataHelper() {
    return platform::Registry::shared<SaveUserDataHelp>();
}

// A null model clears only the one in memory; the stored values stay until removeLockerData().
void SaveUserDataHelp::saveCurrentLockerData(const std::shared_ptr<MainDataModel>& model) {
    currentDataModel = model;
    if (model) saveModeInfo(*model);
}

void SaveUserDataHelp::saveModeInfo(const MainDataModel& m) {
    // Has to be a named object, because an unnamed batch would be destroyed at once, before the
    // writes below. It lasts to the end of the method.
    const auto together = savedTogether();
    // Must run before the next line stores the new lock_id. Afterwards the stored and the new id
    // would be equal, and a change of lock would go unnoticed.
    beginCurrentLock(m.Id);
    saveUserMessage(m.Id, "lock_id");
    // From here on, an absent field removes the text stored for the former lock, so that an old
    // name, time or remark does not show under the new one.
    saveUserMessage(m.name, "lock_name");
    saveUserMessage(m.status, "status");
    saveUserMessage(m.allow_auth, "allow_auth");
    saveUserMessage(m.auth_time_start, "lockerStratTime");
    saveUserMessage(m.auth_time_end, "lockerEndTime");
    saveUserMessage(m.remark_name, "remark_name");
    saveUserMessage(m.remark_user_name, "authorUserRemark");
    saveUserMessage(m.lock_no, "lock_no");
    // The cast looks at the real object, so a lock passed as MainDataModel still has its auth_type
    // saved when it is an HFUserLockerModel.
    if (const auto* user = dynamic_cast<const HFUserLockerModel*>(&m))
        saveUserMessage(user->auth_type, "auth_type");
}

void SaveUserDataHelp::clearCurrentLockerData() {
    // Resets this object's own model as well, because removeLockerData() reaches only the shared
    // helper's, and this need not be the shared one.
    currentDataModel.reset();
    removeLockerData();
}

void SaveUserDataHelp::removeLockerData() {
    store::forgetCurrentLock();
    sharedLockDataHelper()->currentDataModel.reset();
}

std::shared_ptr<HFUserLockerModel> SaveUserDataHelp::getCurrentFirstUsedLockerData() {
    HFUserFirstUsedLockerDB table;
    table.createDataBase();
    return table.getFirstUsedLocker();
}

bool SaveUserDataHelp::saveCurrentFirstUsedLockerData(const std::shared_ptr<HFUserLockerModel>& model) {
    HFUserFirstUsedLockerDB table;
    table.createDataBase();
    return table.addFirstUsedLocker(model);
}

bool SaveUserDataHelp::removeCurrentFirstUsedLockerData() {
    HFUserFirstUsedLockerDB table;
    table.createDataBase();
    return table.removeFirstUsedLocker();
}

// --- Logout -----------------------------------------------------------------------------------

bool SaveUserDataHelp::removeAllMassage() {
    // The unlock records, the pending clear-history commands and the pending cards stay: they are the
    // account's.
    const bool removed = store::wipe(store::Session);
    // The model in memory is dropped whatever the wipe returned, or the former user's lock would
    // remain the current one.
    sharedLockDataHelper()->currentDataModel.reset();
    return removed;
}

// Saves the value and also notes its key, once, in the list under kLockDetailKeys. The key is
// noted even when the value is absent, and a stored list that is not an array is started afresh.
void SaveUserDataHelp::saveLockDetail(const std::optional<std::string>& value, const std::string& key) {
    saveUserMessage(value, key);
    auto keys = prefs().objectForKey(kLockDetailKeys).value_or(nlohmann::json::array());
    if (!keys.is_array()) keys = nlohmann::json::array();
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return;
    keys.push_back(key);
    prefs().setObject(kLockDetailKeys, keys);
}

void SaveUserDataHelp::beginCurrentLock(const std::optional<std::string>& lockId) {
    // Saving the same lock again keeps its details. A first lock, with no id stored yet, counts as
    // a change, while two absent ids count as the same lock.
    if (readUserText("lock_id") != lockId) store::forgetLockDetails();
}

bool SaveUserDataHelp::removeAccountData() {
    return store::wipe(store::Account);
}

// --- Role and access window -------------------------------------------------------------------

std::optional<std::string> SaveUserDataHelp::userLeftHeadImageFor(bool large) {
    // The suffix picks the size: an owner gets "landlord_2" for large and "landlord_1" otherwise.
    // A user without a role gets no picture name.
    std::string suffix = large ? "2" : "1";
    switch (currentRole()) {
        case Role::Owner:
            return "landlord_" + suffix;
        case Role::Granter:
            return "authorization_" + suffix;
        case Role::Member:
            return "nomrol_" + suffix;
        case Role::None:
            break;
    }
    return std::nullopt;
}

std::optional<SaveUserDataHelp::Color> SaveUserDataHelp::userBgColor() {
    // Turns channels of 0 to 255 into fractions of 1, so 125 becomes about 0.49; the last value,
    // 1.0, is the same for all three colours.
    auto rgb = [](int r, int g, int b) { return Color{r / 255.0, g / 255.0, b / 255.0, 1.0}; };
    switch (currentRole()) {
        case Role::Owner:
            return rgb(125, 209, 224);
        case Role::Granter:
            return rgb(75, 193, 23);
        case Role::Member:
            return rgb(228, 181, 33);
        case Role::None:
            break;
    }
    return std::nullopt;
}

// Checks the window that saveModeInfo stored for the current lock, so the two keys must be spelled
// here exactly as they are there. With alert false it is a silent test.
bool SaveUserDataHelp::validateUserActionTimeWithAlert(bool alert, const std::optional<std::string>& action) {
    static constexpr WindowTexts texts{"您的授权暂未生效，无法执行%@操作，请稍后重试！",
                                       "您的授权已失效，无法执行%@操作！", kWrongWindowText};
    return validateWindow(millisOf(readUserMessage("lockerStratTime")),
                          millisOf(readUserMessage("lockerEndTime")), texts, alert, action);
}

// Judges the times carried by the key itself and not those of the current lock. A time that cannot
// be read becomes 0 and leads to the text for a wrong window.
bool SaveUserDataHelp::validateKeyTimeForKey(const BaseModel& key, bool alert) {
    static constexpr WindowTexts texts{"您的授权暂未生效，无法执行%@操作！",
                                       "您的授权已失效，无法执行%@操作！", kWrongWindowText};
    return validateWindow(reply_field::millis(key.textValue("auth_time_start")).value_or(0),
                          reply_field::millis(key.textValue("auth_time_end")).value_or(0), texts, alert,
                          "查看钥匙详情");
}

// Gives the stored times without comparing them with the clock or with each other, so a window
// that is past or reversed is still returned. Only an end point below 1000 ms makes the result
// absent.
std::optional<SaveUserDataHelp::AccessWindow> SaveUserDataHelp::storedAccessWindow() {
    AccessWindow window{millisOf(readUserMessage("lockerStratTime")),
                        millisOf(readUserMessage("lockerEndTime"))};
    if (window.startMillis < kLeastWindowMillis || window.endMillis < kLeastWindowMillis) return std::nullopt;
    return window;
}

std::string SaveUserDataHelp::wrongAccessWindowMessage(const std::optional<std::string>& action) {
    return replaceAction(kWrongWindowText, action);
}

// --- First-use flags --------------------------------------------------------------------------

bool HFFirstUsedActionValideHelper::valideIsFirstUsedActionForActionKey(const std::string& key) {
    return firstUsedActionStateForActionKey(key);
}

// What the stored value says does not matter, only that there is one. An empty key always reads as
// first use, which fits saveStateForActionKey storing nothing for it.
bool HFFirstUsedActionValideHelper::firstUsedActionStateForActionKey(const std::string& key) {
    return key.empty() || !SaveUserDataHelp::readUserMessage(key);
}

void HFFirstUsedActionValideHelper::saveStateForActionKey(const std::string& key) {
    if (key.empty()) return;
    // Once this is stored, the action no longer counts as first use until the key is removed.
    SaveUserDataHelp::saveUserMessage(nlohmann::json("1"), key);
}
