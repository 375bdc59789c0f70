/*
 * Builds the SQL shared by the table classes from one column list, and runs it on the database
 * handle taken at construction. That list drives table creation, inserts, updates and reads alike,
 * so a column added to it reaches all four. createDataBase() has to come before row operations,
 * since they assume the table and its columns exist.
 */
#include "Classes/Core/Store/StoreTable.h"

#include <algorithm>

#include "Classes/Core/Store/KXDBManager.h"

StoreTable::StoreTable(std::string table, std::string primaryKey, std::vector<Column> columns)
    : db_(KXDBManager::defaultKXDBManager()->dataBase()),
      table_(std::move(table)),
      primaryKey_(std::move(primaryKey)),
      columns_(std::move(columns)) {}

// A table created here has no rows, so it returns before upgradeRows(). A table that already
// existed gets upgradeRows() on every call, even when no column was added, so an override must
// tolerate rows it has already converted.
void StoreTable::createDataBase() {
    if (!db_->tableExists(table_)) {
        std::string sql =
            "CREATE TABLE " + table_ + " (" + primaryKey_ + " INTEGER PRIMARY KEY AUTOINCREMENT  NOT NULL";
        for (const auto& c : columns_) sql += "," + c.name + " " + c.type;
        db_->executeUpdate(sql + ")");
        return;
    }
    auto existing = db_->columnNames(table_);
    for (const auto& c : columns_) {
        if (std::find(existing.begin(), existing.end(), c.name) != existing.end()) continue;
        db_->executeUpdate("ALTER TABLE " + table_ + " ADD COLUMN " + c.name + " " + c.type);
    }
    upgradeRows();
}

bool StoreTable::deleteTable() {
    // A table never made, or dropped by an earlier sign-out, is nothing to drop (and no fault).
    if (!db_->tableExists(table_)) return false;
    return db_->executeUpdate("DROP TABLE " + table_);
}

bool StoreTable::rowExistsWhere(const std::string& where, const SqlArgs& args) {
    // The error flag is read straight after the query, so a failed count gives false rather than
    // passing for an answer.
    auto count = db_->stringForQuery("select count(1) from " + table_ + " where " + where, args);
    return !db_->hadError() && BaseModel::integerValue(count) != 0;
}

bool StoreTable::rowExists(const std::string& column, const std::string& value) {
    return rowExistsWhere(column + "=?", {value});
}

bool StoreTable::openForRemoval() {
    if (!db_) {
        db_ = KXDBManager::defaultKXDBManager()->dataBase();
        createDataBase();
    }
    return db_->open();
}

bool StoreTable::deleteWhere(const std::string& where, const SqlArgs& args) {
    return db_->executeUpdate("delete from " + table_ + " where " + where, args);
}

// Names, marks and arguments grow in one loop, so positions agree: columns a and b give "(a,b)
// values (?,?)". The primary key is not added, which leaves SQLite to number the row.
bool StoreTable::insertModel(const BaseModel& model) {
    std::string names, marks;
    SqlArgs args;
    for (const auto& c : columns_) {
        names += (names.empty() ? "" : ",") + c.name;
        marks += marks.empty() ? "?" : ",?";
        const auto* f = model.field(c.fieldName());
        args.emplace_back(f ? model.storedValue(*f) : std::string(BaseModel::kNullText));
    }
    return db_->executeUpdate("insert into " + table_ + " (" + names + ") values (" + marks + ")", args);
}

// Writes every listed column: a field the model lacks overwrites the stored value with the null
// text.
bool StoreTable::updateModel(const BaseModel& model, const std::string& where, const SqlArgs& whereArgs) {
    std::string pairs;
    SqlArgs args;
    for (const auto& c : columns_) {
        pairs += (pairs.empty() ? "" : ",") + c.name + "=?";
        const auto* f = model.field(c.fieldName());
        args.emplace_back(f ? model.storedValue(*f) : std::string(BaseModel::kNullText));
    }
    // The marks in `where` follow those of the SET list, so their arguments must come last.
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    return db_->executeUpdate("update " + table_ + " set " + pairs + " where " + where, args);
}

std::string StoreTable::selectList() const {
    std::string names;
    for (const auto& c : columns_) names += (names.empty() ? "" : ",") + c.name;
    return names;
}

void StoreTable::readRow(BaseModel& model, const StoreResultSet& row) const {
    for (const auto& c : columns_) model.setTextValue(c.fieldName(), row.stringForColumn(c.name));
}
