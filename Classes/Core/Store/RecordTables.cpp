/*
 * Keeps the unlock records of each lock until they are deleted after upload, and the results of
 * timed unlock runs. An insert of an unlock record first retries those waiting in memory, then
 * tries its own; a record the disk refuses joins the waiting list under a negative id. Reads
 * append the waiting records to the table's rows, and deletes strip negative ids before any SQL
 * runs, so callers treat both kinds alike. The waiting list is shared through the registry, so it
 * does not depend on the life of one UnlockHistoryDB.
 */
#include "Classes/Core/Store/RecordTables.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Registry.h"
#include "Utils/MD5EncodeHelper.h"

namespace {

// The records the disk did not take, in the order made.
struct HeldUnlockHistory {
    std::vector<UnlockHistoryModel> rows;
    // Counts down from -1, so that the sign alone tells a waiting record from a table row.
    std::int32_t nextId = -1;
    ~HeldUnlockHistory() {
        if (!rows.empty()) spdlog::error("{} opening records the disk never took are lost", rows.size());
    }
};

HeldUnlockHistory& held() {
    return *platform::Registry::shared<HeldUnlockHistory>();
}

// Takes the held records with these ids out of memory; the ids left are the table's.
std::vector<std::int32_t> releaseHeld(std::vector<std::int32_t> ids) {
    auto& rows = held().rows;
    std::erase_if(rows, [&](const UnlockHistoryModel& row) {
        return std::find(ids.begin(), ids.end(), row.Id) != ids.end();
    });
    // Negative ids are dropped whether or not a waiting record matched, since they are never meant
    // for the table. For example, {-2, 5, 8} releases the waiting record -2 and returns {5, 8}.
    std::erase_if(ids, [](std::int32_t id) { return id < 0; });
    return ids;
}

// Rounds to a whole number and writes it without decimals or exponent: 1234.6 becomes "1235".
std::string wholeMillis(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

// Absent text and text that does not start with a number both give 0, because strtod returns 0
// when it converts nothing.
double doubleValue(const std::optional<std::string>& text) {
    return text ? std::strtod(text->c_str(), nullptr) : 0;
}

// A stored flag: true when the first non-blank character is Y, T or 1 to 9, so every spelling that
// existing tables hold reads the same.
bool boolValue(const std::optional<std::string>& text) {
    if (!text) return false;
    for (char c : *text) {
        if (c == ' ' || c == '\t') continue;
        // Signs and zeros are passed over like blanks, so the first other character decides: "-05"
        // is true at the 5, while "0", "NO" and empty text are false.
        if (c == '+' || c == '-') continue;
        if (c == '0') continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}
}  // namespace

// --- UnlockHistoryDB --------------------------------------------------------------------------

std::string UnlockHistoryDB::MD5(const std::string& text) {
    return MD5EncodeHelper::fileMD5(platform::toBytes(text));
}

std::optional<std::string> UnlockHistoryDB::KXTMD5StringFor(const std::string& field) {
    if (field.empty()) return std::nullopt;
    return "KXT_" + MD5(field);
}

// The five column members copy their names out of columns_ by position, which works because the
// base class is constructed first. Reordering the list without the members would make the queries
// read the wrong columns, and insertRow binds its values in this same order. Dereferencing the
// optional names is sound because the literals are not empty.
UnlockHistoryDB::UnlockHistoryDB()
    : StoreTable(kTableName, "id",
                 {{*KXTMD5StringFor("lockerId"), "VARCHAR(50)", "lockerId"},
                  {*KXTMD5StringFor("unlockerType"), "INTEGER", "unlockerType"},
                  {*KXTMD5StringFor("lockerPos"), "INTEGER", "lockerPos"},
                  {*KXTMD5StringFor("unlockTime"), "LONG LONG", "unlockTime"},
                  {*KXTMD5StringFor("userId"), "VARCHAR(50)", "userId"}}),
      lockerIdColumn_(columns_[0].name),
      unlockerTypeColumn_(columns_[1].name),
      lockerPosColumn_(columns_[2].name),
      unlockTimeColumn_(columns_[3].name),
      userIdColumn_(columns_[4].name) {}

// A waiting record leaves memory only when its own insert succeeds, and std::erase_if asks the
// predicate once per record, so one pass does not store a record twice. One that fails again keeps
// its place and its id.
bool UnlockHistoryDB::insertUnlockHistoryModel(const UnlockHistoryModel& model) {
    // Those waiting go first, as soon as the disk takes them.
    std::erase_if(held().rows, [this](const UnlockHistoryModel& row) { return insertRow(row); });
    if (insertRow(model)) return true;
    // The argument is const, so a copy takes the negative id by which later reads and deletes can
    // name the record.
    auto row = model;
    row.Id = held().nextId--;
    held().rows.push_back(std::move(row));
    spdlog::warn("an opening's record waits in memory: the disk did not take it");
    return false;
}

// The id is not bound, so a waiting record's negative id does not travel to the table. Absent
// texts are written as BaseModel::kNullText instead of SQL null.
bool UnlockHistoryDB::insertRow(const UnlockHistoryModel& m) {
    return db_->executeUpdate(
        "insert into " + table_ + " (" + selectList() + ") values (?,?,?,?,?)",
        {m.lockerId.value_or(BaseModel::kNullText), std::int64_t{m.unlockerType}, std::int64_t{m.lockerPos},
         m.unlockTime, m.userId.value_or(BaseModel::kNullText)});
}

std::vector<std::shared_ptr<UnlockHistoryModel>> UnlockHistoryDB::getAllUnlockHistoryFor(
    const std::string& lockId) {
    std::vector<std::shared_ptr<UnlockHistoryModel>> models;
    auto rows = db_->executeQuery("select * from " + table_ + " where " + lockerIdColumn_ + " = ?", {lockId});
    while (rows.next()) {
        auto m = std::make_shared<UnlockHistoryModel>();
        m->Id = rows.intForColumn("id");
        m->lockerId = rows.stringForColumn(lockerIdColumn_);
        m->unlockerType = rows.intForColumn(unlockerTypeColumn_);
        m->lockerPos = static_cast<std::int16_t>(rows.intForColumn(lockerPosColumn_));
        m->unlockTime = rows.longLongIntForColumn(unlockTimeColumn_);
        m->userId = rows.stringForColumn(userIdColumn_);
        models.push_back(std::move(m));
    }
    // Waiting records follow the table's rows and are handed out as copies, so a caller that
    // changes its model leaves the waiting one as it was. A record without a lockerId matches no
    // lock.
    for (const auto& row : held().rows)
        if (row.lockerId == lockId) models.push_back(std::make_shared<UnlockHistoryModel>(row));
    return models;
}

std::vector<std::shared_ptr<UnlockHistoryModel>> UnlockHistoryDB::getUnlockHistoryToUploadFor(
    const std::string& lockId, const std::optional<std::string>& userId) {
    auto rows = getAllUnlockHistoryFor(lockId);
    // A record is dropped only if it names an opener other than userId. When userId is absent,
    // just the records naming nobody remain, because a present opener never equals an absent one.
    std::erase_if(rows, [&](const std::shared_ptr<UnlockHistoryModel>& row) {
        const auto opener = row->openerId();
        return opener && opener != userId;
    });
    return rows;
}

bool UnlockHistoryDB::deleteUnlockHistoryForKeyCMDModel(const UnlockHistoryModel& model) {
    // Nothing left means the id was negative: the record lived in memory, if anywhere, and the
    // table has no row to delete.
    if (releaseHeld({model.Id}).empty()) return true;
    return deleteWhere("id = ?", {std::int64_t{model.Id}});
}

bool UnlockHistoryDB::deleteUnlockHistoryForIds(const std::vector<std::int32_t>& all) {
    const auto ids = releaseHeld(all);
    // An empty list, or one made up of waiting records alone, needs no transaction and counts as
    // success.
    if (ids.empty()) return true;
    return db_->inTransaction([&] {
        for (auto id : ids) {
            // Stops at the first failed delete; returning false tells inTransaction that the rows
            // already deleted must not stay deleted.
            if (!deleteWhere("id = ?", {std::int64_t{id}})) return false;
        }
        return true;
    });
}

// --- BLTCUnlockTestDB -------------------------------------------------------------------------

BLTCUnlockTestDB::BLTCUnlockTestDB()
    : StoreTable(kTableName, "id",
                 {{"status", "BOOL", {}},
                  {"startTimeInterval", "DOUBLE", {}},
                  {"endTimeInterval", "DOUBLE", {}},
                  {"totalTimeInterval", "DOUBLE", {}},
                  {"connectTimeInterval", "DOUBLE", {}},
                  {"statusMessage", "TEXT", {}}}) {}

// The flag and the times are bound as text, which is why getAllKeyCommands reads the columns as
// text and converts them itself. The values must stay in the order in which the constructor lists
// the columns.
bool BLTCUnlockTestDB::insertUnlockTestModel(const BLTCUnlockTestModel& m) {
    return db_->executeUpdate(
        "insert into " + table_ + " (" + selectList() + ") values (?,?,?,?,?,?)",
        {std::string(m.status ? "1" : "0"), wholeMillis(m.startTimeInterval), wholeMillis(m.endTimeInterval),
         wholeMillis(m.totalTimeInterval), wholeMillis(m.connectTimeInterval), m.statusMessage});
}

std::vector<BLTCUnlockTestModel> BLTCUnlockTestDB::getAllKeyCommands() {
    std::vector<BLTCUnlockTestModel> models;
    auto rows = db_->executeQuery("select id," + selectList() + " from " + table_ + " order by id asc");
    while (rows.next()) {
        BLTCUnlockTestModel m;
        m.ID = static_cast<std::uint64_t>(BaseModel::integerValue(rows.stringForColumn("id")));
        m.status = boolValue(rows.stringForColumn("status"));
        m.startTimeInterval = doubleValue(rows.stringForColumn("startTimeInterval"));
        m.endTimeInterval = doubleValue(rows.stringForColumn("endTimeInterval"));
        m.totalTimeInterval = doubleValue(rows.stringForColumn("totalTimeInterval"));
        m.connectTimeInterval = doubleValue(rows.stringForColumn("connectTimeInterval"));
        m.statusMessage = rows.stringForColumn("statusMessage").value_or("");
        models.push_back(std::move(m));
    }
    return models;
}
