#pragma once
// Everything the application keeps under its home, each named once with whose it is. One phone may
// serve several accounts in turn: what is the session's goes when a session ends (a sign-out, a drop,
// a refusal at launch: SaveUserDataHelp::removeAllMassage), what is the account's when another account
// signs in (SaveUserDataHelp::removeAccountData), the account's own things wait for it whoever signs in
// meanwhile, and the phone's stay. The wipes, the current lock's forgetting, the lock details' guard
// (which keys a details reply may write) and the flow sweep's store checks all read this one table: a
// key, table or file it does not name belongs to nobody, which is a fault.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Version/UpToNewVersionHelp.h"

namespace store {

enum class Kind {
    Preference,  // a key of the user preferences
    Secret,      // a key of the secure store (the keychain)
    Table,       // a table of the user's database (Documents/lockerList.sqlite)
    File,        // a file, or a folder with all below it, by its path from the home ('/' between names)
};

enum class Scope {
    Session,      // ends with the session
    Account,      // the account's across its sessions, until another account signs in
    AccountKept,  // the account's, kept for it whoever signs in meanwhile
    Phone,        // the phone's, whoever signs in
    Outside,      // stands for what an outside service keeps; nothing here reaches one (README)
};

enum class Match {
    Exact,    // the name itself
    Below,    // a file entry: the folder and everything below it
    Listed,   // a preference: the key, and every key of the list stored under it (the lock details)
    Address,  // a preference: any key that is a lock's dotted address (the name is a placeholder)
};

// What else an entry is, beside its scope.
enum Role : unsigned {
    kNoRole = 0,
    kCurrentLock = 1,    // forgotten with the current lock (SaveUserDataHelp::removeLockerData)
    kLockDetail = 2,     // a lock-details reply may write it (the home screen copies the reply's fields)
    kOwnerRestarts = 4,  // its scope's end has its owner start it afresh instead of a removal
    kHoldsEntries = 8,   // a file whose keys or tables are judged one by one, by their own entries
    kOfTableRows = 16,   // a secret holding what its table's rows name: it goes wherever they go (claimFor)
};

struct Entry {
    Kind kind;
    std::string_view name;
    Scope scope;
    std::string_view why;
    Match match = Match::Exact;
    unsigned roles = kNoRole;
    // How it goes when its scope ends, instead of the removal its kind makes (none: that removal);
    // false when something of it stayed.
    bool (*remove)() = nullptr;
};

// The downloaded head images, in memory and on disk.
bool removeWebImages();

// The table of one row naming the account whose tables of the session's and the account's scope the
// user's database holds (claimFor).
inline constexpr const char* kOwnerTable = "TablesOwnerTableName";

using enum Kind;
using enum Scope;
using enum Match;

inline constexpr Entry kEntries[] = {
    // The session and the profile it signed in with.
    {Secret, "token", Session, "the access token"},
    {Secret, "password", Session, "the login password, for the silent sign-in"},
    {Preference, "userId", Session, "the signed-in user (also names his feedback thread)"},
    {Preference, "uniqueIdentification", Session, "the phone's identifier as requests send it; stored again at launch"},
    {Preference, "getTokenTime", Session, "when the token was last confirmed"},
    {Preference, "tokeState", Session, "the last sign-in or token check's code"},
    {Preference, "userName", Session, "the account name"},
    {Preference, "nickName", Session, "the display name"},
    {Preference, "userHeadImg", Session, "the head image's address"},
    {Preference, "installUser", Session, "the user's role code"},
    {Preference, "userRole", Session, "removed at logout; nothing writes it"},
    {Preference, UpToNewVersionHelp::kIgnoredVersionKey, Session, "the application version the user chose to skip"},
    {Secret, GesturePasswordStore::kWrongCountKey, Session, "wrong gesture patterns in a row"},
    {File, "Documents/image", Session, "the head image the user picked"},
    {File, "Library/Caches/WebImages", Session, "the downloaded head images (only accounts' images are shown)", Below,
     kNoRole, &removeWebImages},
    {File, "Library/Caches/Logs", Session,
     "the request log, which \"一键反馈\" uploads: started afresh when a session in force ends or a sign-in is "
     "typed (TokenVaild)",
     Below, kOwnerRestarts},
    {Table, HFUserLockersListDB::kTableName, Session, "the user's lock list"},
    {Table, HFUserFirstUsedLockerDB::kTableName, Session, "the first-used lock"},
    {Table, MianViewLockerListDB::kTableName, Session, "the older lock list"},
    {Table, KeyCmdDB::kTableName, Session, "the cached open-door commands"},
    {Secret, KeyCmdDB::kCommandsSecret, Session, "the cached open-door commands' frames, by their rows' key ids",
     Exact, kOfTableRows},
    {Table, DeleteKeyCmdDB::kTableName, Session, "the password deletions the service queued"},
    {Secret, DeleteKeyCmdDB::kCommandsSecret, Session,
     "the queued password deletions' frames, by their rows' lock and key ids", Exact, kOfTableRows},
    {Table, BLTCUnlockTestDB::kTableName, Session, "the test tools' unlock timings"},

    // The current lock, as the account sees it.
    {Preference, "lock_id", Session, "the current lock's id", Exact, kCurrentLock},
    {Preference, "lock_name", Session, "its name", Exact, kCurrentLock | kLockDetail},
    {Preference, "lock_no", Session, "its address", Exact, kCurrentLock},
    {Preference, "allow_auth", Session, "whether the member may grant access", Exact, kCurrentLock | kLockDetail},
    {Preference, "remark_name", Session, "its remark name", Exact, kCurrentLock | kLockDetail},
    {Preference, "regionAddress", Session, "its address's region name", Exact, kCurrentLock | kLockDetail},
    {Preference, "regionCode", Session, "its address's region code", Exact, kCurrentLock | kLockDetail},
    {Preference, "detailAddress", Session, "its address line", Exact, kCurrentLock | kLockDetail},
    {Preference, SaveUserDataHelp::kAddressLockKey, Session,
     "the lock those three address keys are of (read or saved for it), so that no other lock's is sent back", Exact,
     kCurrentLock},
    {Preference, "lockerStratTime", Session, "the start of the user's access window", Exact, kCurrentLock},
    {Preference, "lockerEndTime", Session, "the end of the user's access window", Exact, kCurrentLock},
    {Preference, SaveUserDataHelp::kBaseModelKey, Session, "model snapshots by class", Exact, kCurrentLock},
    {Preference, "auth_type", Session, "the user's access type on it", Exact, kCurrentLock | kLockDetail},
    {Preference, "status", Session, "the user's role on it", Exact, kLockDetail},
    {Preference, "software_version", Session, "its firmware version, the details' or the firmware screen's", Exact,
     kLockDetail},
    {Preference, SaveUserDataHelp::kLockDetailKeys, Session,
     "the lock details and reminder switches stored (SaveUserDataHelp::saveLockDetail), listed", Listed},

    // The account's, until another account signs in.
    {Preference, SaveUserDataHelp::kDataOwnerKey, Account, "the account whose data the phone holds"},
    {Preference, "mobile", Account, "a profile key the logout leaves"},
    {Preference, "certificate_id", Account, "a profile key the logout leaves"},
    {Preference, "email", Account, "a profile key the logout leaves"},
    {Preference, "authorUserRemark", Account, "the current lock's granter's remark, which the logout leaves", Exact,
     kLockDetail},
    {Preference, "lock_kind", Account, "the current lock's kind, which the logout leaves", Exact, kLockDetail},
    {Preference, "comu_status", Account, "the current lock's link state, which the logout leaves", Exact,
     kLockDetail},
    {Table, HFUnlockHisClearModelDB::kTableName, Account, "clear-records commands waiting for their lock"},
    {Table, HFNeedDeleteCardCacheDB::kTableName, Account, "cards waiting for deletion on their lock"},

    // The account's, whoever signs in meanwhile.
    {Table, UnlockHistoryDB::kTableName, AccountKept,
     "openings waiting for upload, each in the session of the account it names (or of whoever opens that lock next)"},
    {File, "Library/Feedback/threads", AccountKept, "the feedback threads, one per user id in hex", Below},

    // The phone's.
    {Preference, "iphoneNumber", Phone, "the last number typed on the login screen, offered again"},
    {Preference, "firstUnlockKey", Phone, "the first-unlock guide was seen"},
    {Preference, "XYIsNewUserKey", Phone, "the older lock list's new-record flag"},
    {Preference, "reactionOpenDoor", Phone, "the proximity-opening switch"},
    {Preference, TouchIDManager::kSwitchKey, Phone, "the fingerprint switch"},
    {Preference, "GBVerifyEnterAgain", Phone, "the SMS code throttle: a code was sent"},
    {Preference, "getMessageTime", Phone, "the SMS code throttle: when"},
    {Preference, "AutoUnlockTestSwitch", Phone, "the test tools' automatic unlock"},
    {Preference, "AutoUnlockTestTime", Phone, "the test tools' automatic unlock count"},
    {Preference, "AutoUnlockTestIntervalTime", Phone, "the test tools' automatic unlock pace"},
    {Preference, "ScanBeforeConnectDevice", Phone, "the test tools' scan switch"},
    {Preference, "UploadPowTime", Phone, "when each lock's battery was last uploaded"},
    {Preference, "UUID", Phone, "an identifier the device tools made"},
    {Preference, "a.b.c.d", Phone, "the radio's peripheral for each lock address", Address},
    {Secret, "UDID", Phone, "the phone's identifier, kept through reinstalls"},
    {Secret, "identifierForVendor", Phone, "the platform's vendor identifier"},
    {Secret, GesturePasswordStore::kPasswordKey, Phone, "the gesture password"},
    {Secret, GesturePasswordStore::kFirstTempKey, Phone,
     "never stored: a new pattern's first drawing, in memory only; named so that nothing stored takes it"},
    {Secret, GesturePasswordStore::kGestureKey, Phone,
     "never stored: the gesture being drawn, in memory only; named so that nothing stored takes it"},
    {Table, "sqlite_sequence", Phone, "SQLite's own"},
    {Table, kOwnerTable, Phone,
     "whose the tables of the session and the account are, named at each sign-in and launch (claimFor)"},
    {File, "Library/Preferences/preferences.json", Phone, "the user preferences", Exact, kHoldsEntries},
    {File, "Library/Keychain/keychain.json", Phone, "the secure store", Exact, kHoldsEntries},
    {File, "Documents/lockerList.sqlite", Phone, "the user's database", Exact, kHoldsEntries},
    {File, "Documents/lockerList.sqlite-wal", Phone, "the user's database's write-ahead log", Exact, kHoldsEntries},
    {File, "Documents/lockerList.sqlite-shm", Phone, "the user's database's log index", Exact, kHoldsEntries},
    {File, "Documents/lockerList.sqlite-journal", Phone,
     "the user's database's rollback journal, while a write lasts, once a full disk had a removal written over "
     "the file's own pages (StoreDatabase::inPlace)",
     Exact, kHoldsEntries},
    {File, "Library/Feedback/thread.json", Phone, "the device's own feedback thread, while nobody is signed in"},

    // Outside services' stand-ins.
    {File, "Library/Feedback/files", Outside, "the files \"一键反馈\" saved to the feedback service", Below},
    {File, "Library/Statistics", Outside, "the usage events sent to the statistics service", Below},
};

// "a.b.c.d" of four decimal numbers.
constexpr bool isLockAddress(std::string_view key) {
    int dots = 0;
    bool digit = false;
    for (const char c : key) {
        if (c == '.') {
            if (!digit) return false;
            ++dots;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return dots == 3 && digit;
}

// Whether the entry names a key, table or path (a file's path from the home); a list's keys are not
// known here (scopeOf reads them).
constexpr bool names(const Entry& entry, Kind kind, std::string_view name) {
    if (entry.kind != kind) return false;
    switch (entry.match) {
        case Exact:
        case Listed:
            return name == entry.name;
        case Below:
            return name == entry.name || (name.starts_with(entry.name) && name.size() > entry.name.size() &&
                                          name[entry.name.size()] == '/');
        case Address:
            return isLockAddress(name);
    }
    return false;
}

// The entry naming the key, table or path, or none.
constexpr const Entry* find(Kind kind, std::string_view name) {
    for (const auto& entry : kEntries)
        if (names(entry, kind, name)) return &entry;
    return nullptr;
}

// The scope of the entry naming it, or none: what a key's owner elsewhere checks at compile time.
constexpr std::optional<Scope> namedScope(Kind kind, std::string_view name) {
    const auto* entry = find(kind, name);
    return entry ? std::optional<Scope>(entry->scope) : std::nullopt;
}

constexpr bool namedOnce() {
    for (const auto& a : kEntries)
        for (const auto& b : kEntries)
            if (&a != &b && a.kind == b.kind && a.match != Address && names(b, a.kind, a.name)) return false;
    return true;
}
static_assert(namedOnce(), "a key, table or file is named twice");

// The preference keys the lock details stored (the list under "lockDetailKeys").
std::vector<std::string> lockDetailKeys();
// Whose a stored key, table or file is: its entry's scope, the session's for a lock detail listed (the
// narrower when both); none when the table names it not, which is a fault.
std::optional<Scope> scopeOf(Kind kind, std::string_view name);
// Whether a lock-details reply may write the preference key: one the table does not name (a field of
// the lock), or one it names as the lock's.
constexpr bool lockDetailMayWrite(std::string_view key) {
    if (key.empty()) return false;
    for (const Kind kind : {Preference, Secret})
        if (const auto* entry = find(kind, key)) return (entry->roles & kLockDetail) != 0;
    return true;
}

// Removes what the scope holds: each entry of it by its kind (a listed key with its list, a folder
// with all below), but those their owners start afresh. Nothing of it needs new room, so a full disk
// takes it; false when something stayed (an unwritable disk, a database whose file has no room for
// its log), each logged by name.
bool wipe(Scope scope);
// Before the tables are read for the account `userId` (its sign-in, a launch with its session): when
// the user's database names another account as theirs, or none (files restored or swapped, a file of
// an older build), its tables of the session's and the account's scope go, with what their rows name
// in the secure store, and the database names `userId`. They are caches the service fills again; the
// openings waiting for upload name their own accounts and stay. False, logged, when they stayed.
bool claimFor(const std::string& userId);
// Removes the current lock's keys.
void forgetCurrentLock();
// Removes what a lock's details and settings stored: each key a lock-details reply may write, and the
// keys listed as written.
void forgetLockDetails();

}  // namespace store
