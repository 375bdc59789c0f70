#include "Classes/Core/Store/RecordTables.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::string wholeMillis(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

double doubleValue(const std::optional<std::string>& text) {
    return text ? std::strtod(text->c_str(), nullptr) : 0;
}

// A stored flag as the phone read it: true when the first non-blank character is Y, T or 1 to 9.
bool boolValue(const std::optional<std::string>& text) {
    if (!text) return false;
    for (char c : *text) {
        if (c == ' ' || c == '\t') continue;
        if (c == '+' || c == '-') continue;
        if (c == '0') continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}
}  // namespace

BLTCUnlockTestDB::BLTCUnlockTestDB()
    : StoreTable(kTableName, "id",
                 {{"status", "BOOL", {}},
                  {"startTimeInterval", "DOUBLE", {}},
                  {"endTimeInterval", "DOUBLE", {}},
                  {"totalTimeInterval", "DOUBLE", {}},
                  {"connectTimeInterval", "DOUBLE", {}},
                  {"statusMessage", "TEXT", {}}}) {}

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
