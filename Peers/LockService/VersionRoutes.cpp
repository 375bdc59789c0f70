#include "Peers/LockService/VersionRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace lockservice {

namespace {

void createVersionTable(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS app_versions (app_os TEXT NOT NULL, app_id TEXT NOT NULL, version TEXT,"
        " donwload_url TEXT, force_update TEXT, description TEXT, PRIMARY KEY (app_os, app_id));");
}

}  // namespace

void seedAppVersions(SQLite::Database& db, const Json& document) {
    createVersionTable(db);
    if (!document.contains("app_versions")) return;
    for (const auto& entry : document["app_versions"]) {
        SQLite::Statement insert(db,
                                 "INSERT OR REPLACE INTO app_versions (app_os, app_id, version, donwload_url,"
                                 " force_update, description) VALUES (?,?,?,?,?,?)");
        int index = 1;
        for (const char* key : {"app_os", "app_id", "version", "donwload_url", "force_update", "description"})
            insert.bind(index++, text(entry.value(key, Json())));
        insert.exec();
    }
}

void addVersionRoutes(LockService& service) {
    service.withDatabase([](SQLite::Database& db) { createVersionTable(db); });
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
            if (!query.executeStep()) return success();
            return success({{"version", query.getColumn(0).getString()},
                            {"donwload_url", query.getColumn(1).getString()},
                            {"force_update", query.getColumn(2).getString()},
                            {"description", query.getColumn(3).getString()}});
        });
    });
}

}  // namespace lockservice
