#pragma once
// What the sweep judges a case against: the service's records, the demo's devices and the phone's
// store, each read as texts that any run making the same change reads alike.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/App/Sweep/Sweep.h"

namespace locksim {
struct LockState;
}
namespace SQLite {
class Database;
}

namespace sweep {

// The service's user id of the account ("" when none).
std::string userIdOf(lockservice::LockService& service, const std::string& mobile);
// The locks the service lists for the account: address → the name its device list shows.
std::map<std::string, std::string> locksOf(lockservice::LockService& service, const std::string& mobile);
// The service's lock id of the lock at the address ("" when it lists none).
std::string lockIdOf(lockservice::LockService& service, const std::string& address);

// Where what a lock holds and what the service lists of it differ, by kind of thing (door cards, its
// own passwords, its key): the items only the lock holds, then those only the service lists.
using Gaps = std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>>;
Gaps agreementGaps(const Truth& truth, const std::string& address);

// What the phone's store under the home holds of an account once its session has ended, beyond what
// the store's table (Classes/Core/Store/StoreScopes.h) names as the account's or the phone's:
// preference keys, secrets, rows of its tables, every file (logs, images, caches), and any of the
// texts only the session's data holds (its locks' addresses and names) in the bytes of the database's
// files, its log and the log's index included, one text each.
std::vector<std::string> phoneStoreHeld(const std::filesystem::path& home, const std::vector<std::string>& sessions);
// What the phone's store holds that names the lock: rows of its tables and preference values with
// the lock's address, id or name.
std::vector<std::string> phoneStoreNaming(const std::filesystem::path& home, const std::string& address,
                                          const std::string& lockId, const std::string& name);

// Everything the service's records and the demo's devices hold, field by field: each column of each
// row by "TABLE[KEY].COLUMN" (the fields of a JSON text apart, "TABLE[KEY].COLUMN.FIELD"), and each
// value a device holds by "device ADDRESS: WHAT".
using Whole = std::map<std::string, std::string>;
// What is held at a moment: the records as a copy of the service's database, taken page by page (read
// field by field only for the tables found to differ later), and the devices' values.
struct Snapshot {
    std::shared_ptr<SQLite::Database> records;
    Whole devices;
};
Snapshot heldNow(const Truth& truth, const std::vector<std::string>& devices);
// A field held otherwise: its key, and its value before and after (none where it was not held).
struct FieldChange {
    std::string key;
    std::optional<std::string> before, after;
    // "KEY: BEFORE → AFTER", each value quoted, or "(none)".
    std::string told() const;
};
// Each field held otherwise now than in `before` that none of `changes` names. A name is a field's key
// without its row and device: "TABLE", "TABLE.COLUMN", "TABLE.COLUMN.FIELD", "device", "device WHAT".
std::vector<FieldChange> fieldsChangedSince(const Snapshot& before, const Truth& truth,
                                            const std::vector<std::string>& devices,
                                            const std::vector<std::string>& changes);
// The same, each as it is told.
std::vector<std::string> changedSince(const Snapshot& before, const Truth& truth, const std::vector<std::string>& devices,
                                      const std::vector<std::string>& changes);
// The same for two wholes already read.
std::vector<FieldChange> changedBeyond(const Whole& before, const Whole& after,
                                       const std::vector<std::string>& changes);

// Facets of what a flow changes.
// The rows of the query, sorted and joined, with every `?` the lock's address.
Facet serviceRows(std::string name, std::string sql, std::string address);
// The count the query gives, with every `?` the lock's address.
std::function<long long(const Truth&)> serviceCount(std::string sql, std::string address);
// What the lock at the address holds, as the reader gives it.
Facet onLock(std::string name, std::string address, std::function<std::string(const locksim::LockState&)> read);

// The common ones.
Facet lockCards(std::string address);
Facet serviceCards(std::string address);
Facet lockPasswords(std::string address);
Facet lockPasswordSlots(std::string address);
Facet servicePasswords(std::string address);
Facet servicePasswordSlots(std::string address);
// The query of the passwords the service holds a lock to have (`?` its address), one a slot: the slot's
// newest the lock did not refuse, unless it was deleted; with its digits, or without.
std::string passwordsHeld(bool digits);
Facet lockOpenings(std::string address);
Facet lockRecordsHeld(std::string address);
Facet serviceRecords(std::string address);
// "in step" within two seconds of the phone's clock, else how far off.
Facet lockClock(std::string address);

// How the name of a window chosen from the phone's minute goes on after its holder.
inline constexpr const char* kWindowFromTheMinute = "'s window from the minute ";

// Intents: facts a flow means to make so (SweepIntents.cpp).
using Rows = std::vector<std::string>;
// The first column of the query's rows, in its order, every `?` the text.
Rows serviceColumn(const Truth& truth, const std::string& sql, const std::string& bound);
// The rows of the query, sorted, every `?` the text.
Rows serviceRowsOf(const Truth& truth, const std::string& sql, const std::string& address);
// The rows of the query, sorted, its `?`s the values in order.
Rows serviceRowsOf(const Truth& truth, const std::string& sql, const std::vector<std::string>& values);
// The rows of the query (every `?` the address) become what `become` makes of the rows before.
Intent rowsBecome(std::string name, std::string sql, std::string address,
                  std::function<Rows(const Rows& before, const Truth& after)> become);
// The rows that hold the text picked go; every other stays as it was.
Intent onlyPickedGoes(std::string what, std::string sql, std::string address, std::string picked);
// One row more of what the query reads, exactly the row given (a name or digits as typed, byte for
// byte), the others as they were.
Intent oneRowMore(std::string what, std::string sql, std::string address, std::string row);
// Of the rows the query reads ("KEY: REMARK"), the one of the key picked holds the remark given (byte for
// byte); the others stay as they were.
Intent remarkBecomes(std::string what, std::string sql, std::string address, std::string key, std::string remark);
Intent clockInStep(std::string address);
// The account's device list names the lock so; or lists it no more.
Intent listedAs(const Account& account, std::string address, std::string name);
Intent notListedFor(const Account& account, std::string address);
// The service holds the account of that name as the lock's owner, and keeps the hand-over as given:
// "MOBILE, order O, operator P, house C/H/R, region G, address A", each "-" when none was given.
Intent handedOver(std::string address, std::string to, std::string given);
// While the lock is the phone's current one, its store keeps the name as the lock's remark (what the
// lock's screens show it by).
Intent remarkKept(std::string address, std::string name);
// The lock and the service hold the digits as the one password of that kind; the others stay.
Intent passwordIs(std::string address, int kind, std::string digits);
// The lock holds no password at the slot ("1/5") any more; the others stay.
Intent lockPasswordGone(std::string address, std::string slot);
// The card of that remark is gone from the lock and the service; the others stay.
Intent cardGoes(std::string address, std::string remark);
// One card more on the lock, and the same one, with the same window, more on the service.
Intent oneCardMore(std::string address);
Intent keypadPasswordsCleared(std::string address);
// One new keypad password on the service, to the mobile (with the name when given), and the text
// message to that mobile gives its digits: the phone's, which goes to no other number, or the
// service's own; or none goes.
enum class ToldBy { Phone, Service, Nobody };
Intent keypadPasswordSent(std::string address, std::string mobile, std::string name, ToldBy told);
// Each record of the lock uploaded in the case is the account's opening, timed within the case.
Intent openingsRecorded(std::string address, const Account& account);
// Each battery reading uploaded in the case is the level the lock has.
Intent batteryAsRead(std::string address);
// Whose windows on a lock an intent of a window reads: its keypad passwords', each by its holder's name,
// or its members' keys, each by the member's remark.
enum class WindowsOf { KeypadPasswords, Members };
// The window of the holder's keypad password (or member's key) is, to the millisecond, the one picked
// ("yyyy-MM-dd HH:mm" in the phone's zone); the others stay as they were.
Intent windowPicked(std::string address, std::string holder, std::string start, std::string end,
                    WindowsOf of = WindowsOf::KeypadPasswords);
// A window a preset promises: from the moment it is chosen, so many days, months or years on; or, for
// one that ends where the account's own key to the lock ends, to that moment as the service held it.
struct Preset {
    std::string name;
    int days = 0, months = 0, years = 0;
    const Account* toOwnEndOf = nullptr;
    // Chosen as its form opened, before the act began: it may hold the minute before the act's.
    bool asOpened = false;
};
// The holder's window as the preset made it once chosen during the act: from the minute it was chosen
// (the phone's, seconds 0) to that minute the preset's days, months or years later in the phone's
// calendar (or to the end of the account's own key, seconds 0), to the millisecond; the others as they
// were.
Intent presetWindow(std::string address, std::string holder, Preset preset,
                    WindowsOf of = WindowsOf::KeypadPasswords);
// The remark of the member (by his account's name) or of the card (by its name) is the one typed, byte
// for byte; the others' as they were.
Intent memberRemarked(std::string address, std::string name, std::string remark);
Intent cardRemarked(std::string address, std::string card, std::string remark);
// One member more of the lock: the account of that name, with the remark given and the right to
// authorise others or not; the others as they were.
Intent memberAdded(std::string address, std::string name, std::string remark, bool mayAuthorise);
// The holder's keypad password renamed and given the digits typed on its details, its window as they
// showed it (its seconds 0); the others as they were.
Intent keypadPasswordEdited(std::string address, std::string holder, std::string name, std::string digits);
// The records the lock held are on the service, with their ways, slots and times.
Intent recordsUploadedAsHeld(std::string address);
Intent soundReminderIs(std::string address, bool on);
// The user's push reminder of that name is on or off on the service; the user's others as they were.
Intent pushReminderIs(std::string address, const Account& account, std::string name, bool on);
// Each of the user's push reminders named is on or off as given on the service; the user's others as
// they were.
Intent pushRemindersAre(std::string address, const Account& account, std::map<std::string, bool> set);
// The gateway named and placed as typed, in the region given by its national code (empty: as it was).
Intent gatewayAs(std::string node, std::string name, std::string place, std::string region);
// The gateway owned by the account of that mobile, holding what the hand-over gave it (by its keys).
Intent gatewayHandedTo(std::string node, std::string mobile, std::map<std::string, std::string> info);
Intent joinedNetwork(std::string address, std::string ssid, std::string password);
// The account of that number is signed in: the phone holds a session the service issued it, keeps
// the password as typed in its secure store, and the device list shows the lock.
Intent signedInAs(std::string mobile, std::string password, std::string lock);
// The screen on show holds the text (a search's result).
Intent shownOnScreen(std::string text);
// The lock runs the version, and the service has been told.
Intent runsVersion(std::string address, int version);
// The fields of the device's advertisement named (kAdvertised) as the service was told them: its row
// read by `from` ("FROM ... WHERE ... = ?", the address bound).
Intent advertisedAsHeld(std::string address, std::string from, std::vector<std::string> fields);
// The lock's battery level on its screen (while its unlock button shows), as the format shows it: its
// "N" the level ("N%").
Intent levelShown(std::string address, std::string format);

}  // namespace sweep
