/*
 * Converts between a model, JSON and table rows by walking the one list that fieldList() returns,
 * so a field added there needs no further code here. Filling goes through a field's set and
 * reading through its get, with textForm as the common rule for turning JSON into text. Insert and
 * update write every field, computed ones too, but fillFromRow restores text fields alone. Column
 * names, placeholders and arguments match because all are built in list order.
 */
#include "Classes/Core/Models/BaseModel.h"

#include <charconv>
#include <cmath>

const BaseModel::FieldList& BaseModel::fieldList() const {
    static const FieldList none;
    return none;
}

// Null for an unknown name. For ModelOf classes the pointer stays valid, as their lists are
// statics built once; a name declared twice finds the base's field, which comes first.
const BaseModel::Field* BaseModel::field(const std::string& name) const {
    for (const auto& f : fieldList()) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::optional<std::string> BaseModel::textForm(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Whole numbers read as integers ("80", not "80.0"), as the server's numbers did.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
            return std::to_string(static_cast<long long>(d));
        }
        // Fractions take the shortest form that reads back to the same double, so 36.6 gives
        // "36.6"; whole numbers from 1e15 up come here too.
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        return ec == std::errc() ? std::string(buffer, end) : value.dump();
    }
    return std::nullopt;
}

std::int64_t BaseModel::integerValue(const std::optional<std::string>& text) {
    if (!text) return 0;
    size_t i = 0;
    const auto& s = *text;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        // Tested before the multiplication, which could overflow. With value at 922337203685477580
        // a digit 7 still fits and gives INT64_MAX, while an 8 clamps; for a negative text that
        // clamp is exactly INT64_MIN.
        if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

nlohmann::json BaseModel::transformNumberValueToStringFor(const nlohmann::json& dictionary) {
    auto out = nlohmann::json::object();
    if (!dictionary.is_object()) return out;
    for (const auto& [key, value] : dictionary.items()) {
        if (value.is_null()) continue;
        if (auto text = textForm(value)) {
            out[key] = *text;
        } else {
            out[key] = value.dump();
        }
    }
    return out;
}

// Each key is tried as it stands, then with its first letter raised: {"id": 5} finds no field `id`
// but sets a text field `Id` to "5". Keys come in sorted order, capitals first, so when both "Id"
// and "id" are present the latter stands.
void BaseModel::initWithDictionary(const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return;
    for (const auto& [key, value] : dictionary.items()) {
        // A computed field has no set, and calling an empty std::function would throw.
        if (const auto* f = field(key); f && f->set) f->set(*this, value);
        if (key.empty() || !std::islower(static_cast<unsigned char>(key[0]))) continue;
        auto upper = key;
        upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
        if (const auto* f = field(upper); f && f->set) f->set(*this, value);
    }
}

void BaseModel::setValuesForKeys(const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return;
    for (const auto& [key, value] : dictionary.items()) {
        const auto* f = field(key);
        if (!f || !f->isText() || !f->set) continue;
        auto text = textForm(value);
        // A null, object or array clears the field, whereas a missing key leaves its old value.
        f->set(*this, text ? nlohmann::json(*text) : nlohmann::json());
    }
}

std::vector<std::pair<std::string, std::string>> BaseModel::runtimeProperties() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : fieldList()) out.emplace_back(f.name, f.typeName);
    return out;
}

nlohmann::json BaseModel::textValues() const {
    auto out = nlohmann::json::object();
    for (const auto& f : fieldList()) {
        if (!f.isText()) continue;
        auto value = f.get(*this);
        if (!value.is_null()) out[f.name] = value;
    }
    return out;
}

std::optional<std::string> BaseModel::textValue(const std::string& name) const {
    const auto* f = field(name);
    if (!f) return std::nullopt;
    // Only a JSON string counts as text here, so numbers and flags give nothing even when they are
    // set.
    auto value = f->get(*this);
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

void BaseModel::setTextValue(const std::string& name, const std::optional<std::string>& value) {
    const auto* f = field(name);
    if (f && f->isText() && f->set) f->set(*this, value ? nlohmann::json(*value) : nlohmann::json());
}

std::string BaseModel::storedValue(const Field& f) const {
    auto text = textForm(f.get(*this));
    return text ? *text : kNullText;
}

std::string BaseModel::getCreateTableSqlWithTableName(const std::string& table) const {
    std::string sql = "CREATE TABLE " + table + " (uid INTEGER PRIMARY KEY AUTOINCREMENT  NOT NULL";
    for (const auto& f : fieldList()) sql += "," + f.name + " VARCHAR(50)";
    return sql + ")";
}

namespace {
std::string joinedNames(const BaseModel::FieldList& fields) {
    std::string names;
    for (const auto& f : fields) names += (names.empty() ? "" : ",") + f.name;
    return names;
}
}  // namespace

// An empty key selects all columns, uid included; a key with a value filters on it; a key alone
// sorts by it. The columns hold text, so the descending order goes by characters and "9" comes
// before "10".
SqlStatement BaseModel::getSearchModelListSqlWithTableName(const std::string& table, const std::string& key,
                                                           const std::optional<std::string>& value) const {
    if (key.empty()) return {"select * from " + table, {}};
    auto names = joinedNames(fieldList());
    if (value && !value->empty())
        return {"select " + names + " from " + table + " where " + key + "=?", {*value}};
    return {"select " + names + " from " + table + " order by " + key + " desc", {}};
}

SqlStatement BaseModel::getStoredOrderSqlWithTableName(const std::string& table) const {
    return {"select " + joinedNames(fieldList()) + " from " + table + " order by uid", {}};
}

// uid is left out so that the database numbers the row. Fields a and b give "insert into t (a,b)
// values (?,?)" with two arguments.
SqlStatement BaseModel::getInsertSqlWithTableName(const std::string& table) const {
    SqlStatement statement;
    std::string marks;
    for (const auto& f : fieldList()) {
        marks += marks.empty() ? "?" : ",?";
        statement.args.emplace_back(storedValue(f));
    }
    statement.sql = "insert into " + table + " (" + joinedNames(fieldList()) + ") values (" + marks + ")";
    return statement;
}

SqlStatement BaseModel::getUpdateSqlWithTableName(const std::string& table, const std::string& key,
                                                  const std::string& value) const {
    SqlStatement statement;
    std::string pairs;
    // Every field is overwritten, so one that is absent here replaces the stored text with
    // "(null)".
    for (const auto& f : fieldList()) {
        pairs += (pairs.empty() ? "" : ",") + f.name + "=?";
        statement.args.emplace_back(storedValue(f));
    }
    statement.sql = "update " + table + " set " + pairs + " where " + key + "=?";
    // Bound last because the key's placeholder follows those of the set list.
    statement.args.emplace_back(value);
    return statement;
}

void BaseModel::fillFromRow(const StoreResultSet& row) {
    for (const auto& f : fieldList()) {
        if (!f.isText() || !f.set) continue;
        auto text = row.stringForColumn(f.name);
        // A skipped column leaves the member as it was, so a reused model would keep earlier
        // values; fill a fresh one.
        if (text && !text->empty() && *text != kNullText) f.set(*this, *text);
    }
}
