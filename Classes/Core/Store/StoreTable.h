#pragma once
// The base of the table classes of "lockerList.sqlite". A table object is short-lived: callers
// make one, call createDataBase(), then one operation. Failures give false or no rows and are
// never shown. Table and column names come only from the classes' fixed lists; every value is a
// bound argument.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Store/StoreDatabase.h"

class StoreTable {
  public:
    struct Column {
        std::string name;
        std::string type;
        // The model field the column holds (empty: the same as the column).
        std::string field;
        const std::string& fieldName() const { return field.empty() ? name : field; }
    };

    virtual ~StoreTable() = default;

    // Creates the table when it is missing; a table that lacks some of the columns gets them
    // added (ALTER TABLE ... ADD COLUMN), keeping its rows.
    void createDataBase();
    // "DROP TABLE"; the next createDataBase() makes it again, empty.
    bool deleteTable();

    const std::string& tableName() const { return table_; }
    const std::shared_ptr<StoreDatabase>& dataBase() const { return db_; }

  protected:
    // `primaryKey` is the autoincrement row number ("uid" or "id").
    StoreTable(std::string table, std::string primaryKey, std::vector<Column> columns);

    // Brings the rows an older build left to this build's form, once the table has its columns.
    virtual void upgradeRows() {}

    // True when some row's `column` equals `value` (and the query did not fail).
    bool rowExists(const std::string& column, const std::string& value);
    bool rowExistsWhere(const std::string& where, const SqlArgs& args);
    // Before a removal: creates the table when the object has no database, and opens it.
    bool openForRemoval();
    bool deleteWhere(const std::string& where, const SqlArgs& args);
    // INSERT of the columns with the model's stored values, or UPDATE of the rows matching `where`.
    bool insertModel(const BaseModel& model);
    bool updateModel(const BaseModel& model, const std::string& where, const SqlArgs& args);
    // Reads the columns of each row into a fresh model, as stored ("(null)" stays a text).
    template <class Model>
    std::vector<std::shared_ptr<Model>> selectModels(const std::string& whereAndOrder, const SqlArgs& args);
    std::string selectList() const;
    void readRow(BaseModel& model, const StoreResultSet& row) const;

    std::shared_ptr<StoreDatabase> db_;
    std::string table_;
    std::string primaryKey_;
    std::vector<Column> columns_;
};

template <class Model>
std::vector<std::shared_ptr<Model>> StoreTable::selectModels(const std::string& whereAndOrder,
                                                             const SqlArgs& args) {
    std::vector<std::shared_ptr<Model>> models;
    auto rows = db_->executeQuery("select " + selectList() + " from " + table_ + whereAndOrder, args);
    while (rows.next()) {
        auto model = std::make_shared<Model>();
        readRow(*model, rows);
        models.push_back(std::move(model));
    }
    return models;
}

// A table of one model class whose columns are the model's fields ("uid" and one VARCHAR(50)
// column per field), keyed by one of them.
template <class Model>
class GenericTable : public StoreTable {
  public:
    GenericTable(std::string table, std::string keyColumn)
        : StoreTable(std::move(table), "uid", modelColumns()), key_(std::move(keyColumn)) {}

  protected:
    // Rows whose key equals `value`; all rows by the key descending (as text) for an absent or
    // empty value. Only text fields come back, and "" or "(null)" stays absent.
    std::vector<std::shared_ptr<Model>> select(const std::optional<std::string>& value) {
        return selectBy(Model().getSearchModelListSqlWithTableName(table_, key_, value));
    }
    // Every row in the order stored.
    std::vector<std::shared_ptr<Model>> selectInStoredOrder() {
        return selectBy(Model().getStoredOrderSqlWithTableName(table_));
    }
    std::vector<std::shared_ptr<Model>> selectBy(const SqlStatement& statement) {
        std::vector<std::shared_ptr<Model>> models;
        auto rows = db_->executeQuery(statement);
        while (rows.next()) {
            auto model = std::make_shared<Model>();
            model->fillFromRow(rows);
            models.push_back(std::move(model));
        }
        return models;
    }
    std::shared_ptr<Model> selectLast(const std::optional<std::string>& value) {
        auto models = select(value);
        return models.empty() ? nullptr : models.back();
    }
    // The model's key as stored ("(null)" when absent).
    std::string keyValue(const Model& model) const { return model.storedValue(*model.field(key_)); }
    // UPDATE of the rows with the model's key, or INSERT when there is none.
    bool updateOrInsert(const Model& model) {
        auto key = keyValue(model);
        if (rowExists(key_, key))
            return db_->executeUpdate(model.getUpdateSqlWithTableName(table_, key_, key));
        return db_->executeUpdate(model.getInsertSqlWithTableName(table_));
    }
    // Deletes the rows whose `column` equals `value`; false when there is none.
    bool removeExisting(const std::string& column, const std::string& value) {
        if (!openForRemoval() || !rowExists(column, value)) return false;
        return deleteWhere(column + " = ?", {value});
    }

    std::string key_;

  private:
    static std::vector<Column> modelColumns() {
        std::vector<Column> columns;
        for (const auto& f : Model().fieldList()) columns.push_back({f.name, "VARCHAR(50)", {}});
        return columns;
    }
};
