#pragma once
// The root of the data models. Each model declares its field list once (name, type name, how to
// read and set the member); that one list fills the model from server dictionaries, names its
// properties and builds the statements of a table of its instances.
//
// Type names: "NSString" for a text, the class name for another object ("NSNumber"), "" for a
// number or a boolean.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Store/StoreDatabase.h"

class BaseModel {
  public:
    struct Field {
        std::string name;
        std::string typeName;
        // The value as JSON (null when absent).
        std::function<nlohmann::json(const BaseModel&)> get;
        // Stores a value; absent for a read-only field.
        std::function<void(BaseModel&, const nlohmann::json&)> set;
        bool isText() const { return typeName == kTextType; }
    };
    using FieldList = std::vector<Field>;
    static constexpr const char* kTextType = "NSString";
    // What an absent value is stored as in the tables.
    static constexpr const char* kNullText = "(null)";

    virtual ~BaseModel() = default;
    virtual const char* className() const { return "BaseModel"; }
    // Every field, the bases' first.
    virtual const FieldList& fieldList() const;

    // Every entry whose key names a field is assigned to it (a number or text kept as it came; a
    // text field takes a number as its decimal text); the key with its first letter in upper case
    // names a field too, so "id" fills `Id`. Other keys are ignored.
    void initWithDictionary(const nlohmann::json& dictionary);
    // Sets every text field named by a key to the text form of the value; other keys are ignored.
    // Models that rename server keys extend it.
    virtual void setValuesForKeys(const nlohmann::json& dictionary);

    // Property name → type name, over the model and its bases.
    std::vector<std::pair<std::string, std::string>> runtimeProperties() const;
    // The model's text fields that hold a value.
    nlohmann::json textValues() const;
    const Field* field(const std::string& name) const;
    std::optional<std::string> textValue(const std::string& name) const;
    void setTextValue(const std::string& name, const std::optional<std::string>& value);

    // The text form of a server value: texts as they are, numbers in decimal, booleans as 0 or 1;
    // absent for null, objects and arrays.
    static std::optional<std::string> textForm(const nlohmann::json& value);
    // A text's leading integer: leading blanks, an optional sign, digits;
    // 0 when there are none; clamped at the 64-bit limits.
    static std::int64_t integerValue(const std::optional<std::string>& text);
    // A copy without null entries, every non-text value replaced by its text form.
    static nlohmann::json transformNumberValueToStringFor(const nlohmann::json& dictionary);

    // Table statements; values are always bound, never written into the text. Absent values are
    // stored as "(null)", booleans as "0" or "1".
    std::string getCreateTableSqlWithTableName(const std::string& table) const;
    SqlStatement getSearchModelListSqlWithTableName(const std::string& table, const std::string& key,
                                                    const std::optional<std::string>& value) const;
    // Every row in the order stored ("uid", the row number).
    SqlStatement getStoredOrderSqlWithTableName(const std::string& table) const;
    SqlStatement getInsertSqlWithTableName(const std::string& table) const;
    SqlStatement getUpdateSqlWithTableName(const std::string& table, const std::string& key,
                                           const std::string& value) const;
    // The stored form of one field.
    std::string storedValue(const Field& field) const;
    // Sets the text fields from a row read by column name ("" and "(null)" stay absent).
    void fillFromRow(const StoreResultSet& row);

    // Field list builders for the models' own lists.
    template <class M>
    static Field textField(const char* name, std::optional<std::string> M::*member) {
        return {
            name, kTextType,
            [member](const BaseModel& m) -> nlohmann::json {
                const auto& v = static_cast<const M&>(m).*member;
                return v ? nlohmann::json(*v) : nlohmann::json();
            },
            [member](BaseModel& m, const nlohmann::json& v) { static_cast<M&>(m).*member = textForm(v); }};
    }
    // A text field whose setter has side effects.
    template <class M>
    static Field textField(const char* name, std::optional<std::string> M::*member,
                           void (M::*setter)(std::optional<std::string>)) {
        auto f = textField(name, member);
        f.set = [setter](BaseModel& m, const nlohmann::json& v) {
            (static_cast<M&>(m).*setter)(textForm(v));
        };
        return f;
    }
    // A number or boolean member.
    template <class M, class T>
    static Field scalarField(const char* name, T M::*member) {
        static_assert(std::is_signed_v<T> || std::is_same_v<T, bool>);
        return {name, "",
                [member](const BaseModel& m) { return nlohmann::json(static_cast<const M&>(m).*member); },
                [member](BaseModel& m, const nlohmann::json& v) {
                    if (auto value = scalarValue<T>(v)) static_cast<M&>(m).*member = *value;
                }};
    }
    // A number or boolean of a server value, kept within T's range; absent for other values.
    template <class T>
    static std::optional<T> scalarValue(const nlohmann::json& v) {
        if (v.is_boolean()) return static_cast<T>(v.get<bool>());
        if (!v.is_number()) return std::nullopt;
        if constexpr (std::is_same_v<T, bool>) {
            return v.get<double>() != 0;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(v.get<double>());
        } else {
            if (v.is_number_integer()) {
                if (v.is_number_unsigned()) {
                    auto u = v.get<std::uint64_t>();
                    return u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                               ? std::numeric_limits<T>::max()
                               : static_cast<T>(u);
                }
                auto i = v.get<std::int64_t>();
                return static_cast<T>(std::clamp<std::int64_t>(i, std::numeric_limits<T>::min(),
                                                               std::numeric_limits<T>::max()));
            }
            double d = v.get<double>();
            if (std::isnan(d)) return T{};
            if (d <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
            if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
            return static_cast<T>(d);
        }
    }
    // A read-only boolean computed from the model.
    template <class M>
    static Field computedFlag(const char* name, bool (M::*getter)() const) {
        return {name, "",
                [getter](const BaseModel& m) { return nlohmann::json((static_cast<const M&>(m).*getter)()); },
                nullptr};
    }
    // An object member kept as it came (a JSON value; null when absent).
    template <class M>
    static Field objectField(const char* name, const char* typeName, nlohmann::json M::*member) {
        return {name, typeName, [member](const BaseModel& m) { return static_cast<const M&>(m).*member; },
                [member](BaseModel& m, const nlohmann::json& v) { static_cast<M&>(m).*member = v; }};
    }
};

// The base of each concrete model: its class name and field list (its bases' fields first, then
// Self::ownFields()), and the class-level makers.
template <class Self, class Base = BaseModel>
class ModelOf : public Base {
  public:
    const char* className() const override { return Self::kClassName; }
    const BaseModel::FieldList& fieldList() const override { return allFields(); }

    static const BaseModel::FieldList& allFields() {
        static const BaseModel::FieldList list = [] {
            BaseModel::FieldList fields;
            if constexpr (!std::is_same_v<Base, BaseModel>) fields = Base::allFields();
            for (auto& f : Self::ownFields()) fields.push_back(std::move(f));
            return fields;
        }();
        return list;
    }
    // The properties that this one class declares.
    static std::vector<std::pair<std::string, std::string>> runtimePropertiesForClass() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& f : Self::ownFields()) out.emplace_back(f.name, f.typeName);
        return out;
    }

    static std::shared_ptr<Self> modelWithDictionary(const nlohmann::json& dictionary) {
        auto model = std::make_shared<Self>();
        model->initWithDictionary(dictionary);
        return model;
    }
    static std::vector<std::shared_ptr<Self>> modelListWithArray(const nlohmann::json& array) {
        std::vector<std::shared_ptr<Self>> models;
        if (!array.is_array()) return models;
        for (const auto& entry : array) models.push_back(modelWithDictionary(entry));
        return models;
    }
};
