/*
 * Reads regions from the database that KXSQLiteManager holds open. One column table drives both
 * the CREATE statement and the copying of rows into models, so the two cannot drift apart. The
 * public lookups differ only in the condition they give to query.
 */
#include "Classes/Core/Store/AddressDB.h"

#include "Classes/Core/Store/KXDBManager.h"

namespace {
// Column name → field, in the table's order. "order" is an SQL keyword and is quoted.
struct RegionColumn {
    const char* name;
    // A pointer to member, so that one loop can fill every field of a model.
    std::optional<std::string> AddressModel::*field;
};
constexpr RegionColumn kColumns[] = {
    {"id", &AddressModel::Id},
    {"code", &AddressModel::code},
    {"name", &AddressModel::name},
    {"p_code", &AddressModel::p_code},
    {"level", &AddressModel::level},
    {"order", &AddressModel::order},
    {"flag", &AddressModel::flag},
    {"created_by", &AddressModel::created_by},
    {"created_time", &AddressModel::created_time},
    {"last_updated_by", &AddressModel::last_updated_by},
    {"last_updated_time", &AddressModel::last_updated_time},
};
}  // namespace

AddressDB::AddressDB() : db_(KXSQLiteManager::defaultKXDBManager()->dataBase()) {}

void AddressDB::createDataBase() {
    if (db_->tableExists(kTableName)) return;
    std::string sql = std::string("CREATE TABLE ") + kTableName + " (";
    bool first = true;
    for (const auto& c : kColumns) {
        // Gives "id" VARCHAR(50),"code" VARCHAR(50) and so on; the comma goes before each column
        // but the first.
        sql += std::string(first ? "" : ",") + "\"" + c.name + "\" VARCHAR(50)";
        first = false;
    }
    db_->executeUpdate(sql + ")");
}

// The condition is pasted into the SQL as it stands, so it must be fixed text; values from callers
// go through args.
std::vector<AddressModel> AddressDB::query(const std::string& where, const SqlArgs& args) {
    std::vector<AddressModel> models;
    auto rows = db_->executeQuery(std::string("select * from ") + kTableName + " where " + where, args);
    while (rows.next()) {
        AddressModel model;
        for (const auto& c : kColumns) model.*(c.field) = rows.stringForColumn(c.name);
        models.push_back(std::move(model));
    }
    return models;
}

std::vector<AddressModel> AddressDB::getProviences() {
    return query("level ='1'", {});
}

std::vector<AddressModel> AddressDB::getCityOrAreaFor(const std::string& parentCode) {
    // One query serves both levels, since a city names its province in p_code just as a district
    // names its city.
    return query("p_code = ?", {parentCode});
}

std::vector<AddressModel> AddressDB::getPerAddressFor(const std::string& code) {
    return query("code = ?", {code});
}

std::optional<AddressModel> AddressDB::getAddressForId(const std::string& rowId) {
    auto models = query("id = ?", {rowId});
    if (models.empty()) return std::nullopt;
    // Should several rows share the id, the last one read wins.
    return models.back();
}
