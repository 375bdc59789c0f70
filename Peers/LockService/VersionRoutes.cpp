/*
 * Tells a client which application or lock firmware version is newest and hands out the firmware
 * image itself. The two seed functions fill the tables from a JSON document, and the routes only
 * read them. `latestFirmware` answers a link with the row's id, which `firmwareImage` then
 * resolves to the stored bytes. The seed functions create their own table, so they may run before
 * or after `addVersionRoutes`. The key lists `kFirmwareKeys` and `kAppVersionKeys` must keep the
 * order of the columns in the SQL here, because values are matched by position.
 */
#include "Peers/LockService/VersionRoutes.h"
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "Utils/Base64.h"
#include "Utils/MD5EncodeHelper.h"

namespace lockservice {

namespace {

// The spelling `donwload_url` is shared by the table, the queries and the answer's key, so it
// cannot be changed in one place alone.
void createVersionTable(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS app_versions (app_os TEXT NOT NULL, app_id TEXT NOT NULL, version TEXT,"
        " donwload_url TEXT, force_update TEXT, description TEXT, PRIMARY KEY (app_os, app_id));");
}

void createFirmwareTable(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS lock_firmwares (id INTEGER PRIMARY KEY, hardware_version TEXT NOT NULL,"
        " lock_kind TEXT NOT NULL, software_version TEXT, type TEXT, description TEXT, force_update TEXT,"
        " created_time TEXT, last_updated_time TEXT, vlidate_code TEXT, image BLOB NOT NULL);");
}

// The newest firmware is the row with the highest id for this hardware and kind; the version text
// is not compared. When none matches, the answer is a success without data rather than a failure.
Json latestFirmware(LockService& service, const Form& form) {
    const auto hardware = field(form, "hardware_version");
    const auto kind = field(form, "lock_kind");
    if (hardware.empty() || kind.empty()) return reply(kLockVersionParameterError, "参数错误");
    const auto base = service.linkBaseURL();
    return service.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db,
                                "SELECT id, hardware_version, lock_kind, software_version, type, description,"
                                " force_update, created_time, last_updated_time, vlidate_code, length(image)"
                                " FROM lock_firmwares WHERE hardware_version = ? AND lock_kind = ?"
                                " ORDER BY id DESC LIMIT 1");
        query.bind(1, hardware);
        query.bind(2, kind);
        if (!query.executeStep()) return success();
        const auto id = std::to_string(query.getColumn(0).getInt64());
        Json data = {{"id", id}};
        // Column 0 is the id, so the keys start at 1. The nine keys take columns 1 to 9 and leave
        // `column` at 10, the image's length, which is read next. A key added to the list without
        // its column in the SELECT would shift the size.
        int column = 1;
        for (const char* key : kFirmwareKeys) data[key] = query.getColumn(column++).getString();
        data["size"] = std::to_string(query.getColumn(column).getInt64());
        data["donwload_url"] = base + kLockFirmwarePath + "?id=" + id;
        return success(data);
    });
}

RawReply firmwareImage(LockService& service, const Form& query) {
    auto id = number(field(query, "id"));
    if (!id) return {404, {}, {}};
    // The return type is spelled out because it cannot be deduced from the braced replies.
    return service.withDatabase([&](SQLite::Database& db) -> RawReply {
        SQLite::Statement read(db, "SELECT image FROM lock_firmwares WHERE id = ?");
        read.bind(1, *id);
        if (!read.executeStep()) return {404, {}, {}};
        const auto column = read.getColumn(0);
        const auto size = column.getBytes();
        const auto* bytes = static_cast<const char*>(column.getBlob());
        // The bytes are copied into the reply while the statement is alive, since SQLite owns the
        // memory behind the pointer. An empty blob may come with a null pointer, hence the test of
        // the size.
        return {200, "application/octet-stream", size > 0 ? std::string(bytes, bytes + size) : std::string()};
    });
}

}  // namespace

void seedLockFirmwares(SQLite::Database& db, const Json& document) {
    createFirmwareTable(db);
    for (const auto& entry : document.value("lock_firmwares", Json::array())) {
        // An image that is missing or does not decode is stored as an empty one, and the entry is
        // still added.
        const auto image = base64Decode(text(entry.value("image", Json()))).value_or(platform::Bytes{});
        auto code = text(entry.value("vlidate_code", Json()));
        // A check code given in the document is kept as it is; only when it is absent or empty is
        // the MD5 of the decoded image used.
        if (code.empty()) code = MD5EncodeHelper::fileMD5(image);
        SQLite::Statement insert(db,
                                 "INSERT OR REPLACE INTO lock_firmwares (id, hardware_version, lock_kind,"
                                 " software_version, type, description, force_update, created_time,"
                                 " last_updated_time, vlidate_code, image) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        // An entry with an id replaces the row that has it. Binding no value leaves NULL, for
        // which SQLite picks a new id, so such an entry is always added as a further row.
        if (auto id = number(text(entry.value("id", Json()))))
            insert.bind(1, *id);
        else
            insert.bind(1);
        // Parameter 1 is the id, the nine keys fill 2 to 10, and `index` then stands at 11 for the
        // image.
        int index = 2;
        for (const char* key : kFirmwareKeys) {
            if (std::string(key) == "vlidate_code")
                insert.bind(index++, code);
            else
                insert.bind(index++, text(entry.value(key, Json())));
        }
        // A non-null pointer: an empty image is an empty blob, not NULL.
        static const std::uint8_t kEmpty = 0;
        insert.bind(index, image.empty() ? &kEmpty : image.data(), static_cast<int>(image.size()));
        insert.exec();
    }
}

void seedAppVersions(SQLite::Database& db, const Json& document) {
    createVersionTable(db);
    if (!document.contains("app_versions")) return;
    for (const auto& entry : document["app_versions"]) {
        // The operating system and application id form the primary key, so a later entry for the
        // same pair replaces the earlier one.
        SQLite::Statement insert(db,
                                 "INSERT OR REPLACE INTO app_versions (app_os, app_id, version, donwload_url,"
                                 " force_update, description) VALUES (?,?,?,?,?,?)");
        int index = 1;
        for (const char* key : kAppVersionKeys)
            insert.bind(index++, text(entry.value(key, Json())));
        insert.exec();
    }
}

void addVersionRoutes(LockService& service) {
    service.withDatabase([](SQLite::Database& db) {
        createVersionTable(db);
        createFirmwareTable(db);
    });
    {
        // The inner block ends this scope before the next begins, so the firmware query is
        // registered under its own parameter error code and the other two routes under theirs.
        const LockService::ParameterErrorScope parameterError(service, kLockVersionParameterError);
        service.sessionRoute("system/app/lock_latest_version", [&service](const Form& form, const Session&) {
            return latestFirmware(service, form);
        });
    }
    const LockService::ParameterErrorScope parameterError(service, kVersionParameterError);
    service.getRoute(kLockFirmwarePath,
                     [&service](const Form& query) { return firmwareImage(service, query); });
    service.route("system/app/latest_version", [&service](const Form& form) {
        const auto os = field(form, "app_os");
        const auto app = field(form, "app_id");
        if (os.empty() || app.empty()) return reply(kVersionParameterError, "参数错误");
        return service.withDatabase([&](SQLite::Database& db) {
            SQLite::Statement query(
                db,
                "SELECT version, donwload_url, force_update, description FROM app_versions"
                " WHERE app_os = ? AND app_id = ?");
            query.bind(1, os);
            query.bind(2, app);
            // An application that is not in the table gets a success without data, which is not
            // the same as the parameter error for an empty field.
            if (!query.executeStep()) return success();
            return success({{"version", query.getColumn(0).getString()},
                            {"donwload_url", query.getColumn(1).getString()},
                            {"force_update", query.getColumn(2).getString()},
                            {"description", query.getColumn(3).getString()}});
        });
    });
}

}  // namespace lockservice
