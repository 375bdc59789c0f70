/*
 * Keeps the gateways that users have added and answers their requests to view, edit, delete or
 * hand them over, next to a status query that does not look at the user. A number must be in the
 * factory list before addGateway makes a gateways row for it; the factory row stays, so a deleted
 * gateway can be added again. A gateway's descriptive data is one JSON object in the info column,
 * read, changed and written back whole. The owner's requests start at ownGateway, and those that
 * write run in a transaction that rolls back unless commit is reached.
 */
#include "Peers/LockService/GatewayRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <set>
#include <sstream>
#include <variant>

#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

namespace {

constexpr const char* kGatewayNoSignal = "-1";

bool isRegistered(SQLite::Database& db, const std::string& nodeNo) {
    SQLite::Statement q(db, "SELECT 1 FROM gateways WHERE node_no = ?");
    q.bind(1, nodeNo);
    return q.executeStep();
}

// Absent for a number not in the factory list; the entry's fixed status, or none.
std::optional<std::optional<std::string>> factoryStatus(SQLite::Database& db, const std::string& nodeNo) {
    SQLite::Statement q(db, "SELECT status FROM gateway_factory WHERE node_no = ?");
    q.bind(1, nodeNo);
    if (!q.executeStep()) return std::nullopt;
    // Two levels: the outer optional says whether the number is listed, the inner whether its
    // entry fixes a status. Returning nullopt here would make a listed number look unknown.
    if (q.getColumn(0).isNull()) return std::optional<std::string>();
    return std::optional<std::string>(q.getColumn(0).getString());
}

Json queryGatewayStatus(SQLite::Database& db, const Form& form) {
    std::vector<std::string> numbers;
    std::stringstream list(field(form, "node_nos"));
    // Empty items are skipped, so A,,B asks for A and B, and a lone comma counts as no number at
    // all and is refused.
    for (std::string item; std::getline(list, item, ',');) {
        if (!item.empty()) numbers.push_back(item);
    }
    if (numbers.empty()) return reply(kGatewayParameterError, "参数错误");
    return success(gatewayStatuses(db, numbers));
}

Json addGateway(SQLite::Database& db, const Form& form, const Session& session) {
    const auto nodeNo = field(form, "node_no");
    const auto regionCode = field(form, "region_code");
    const auto address = field(form, "address");
    if (nodeNo.empty() || regionCode.empty() || !fieldFits(form, "region_code") || address.empty())
        return reply(kGatewayParameterError, "参数错误");
    // From here an early return destroys the transaction without commit, which rolls it back. The
    // checks and the new id are read in the same transaction as the insert.
    SQLite::Transaction transaction(db);
    // Tested before the factory list, because the number remains listed there after it is added.
    if (isRegistered(db, nodeNo)) return reply(kGatewayRegistered, "该网关已被添加");
    if (!factoryStatus(db, nodeNo)) return reply(kGatewayUnknown, "网关不存在");
    // Offline until its Wi-Fi is set up, unless the service heard it online already.
    const auto signal = heardSignalLevel(db, nodeNo);
    Json info = {{"remark_name", field(form, "remark_name")},
                 {"region_code", regionCode},
                 {"address", address},
                 {"comu_status", signal ? kNetworkOnline : kGatewayOffline},
                 {"wifi_rssi", signal.value_or(kGatewayNoSignal)}};
    // These keys are stored only when given, so viewGateway leaves them out rather than showing
    // empty texts.
    for (const char* key : {"hardware_version", "software_version", "type"}) {
        if (const auto value = field(form, key); !value.empty()) info[key] = value;
    }
    // With an empty table MAX is NULL and COALESCE makes the first id 1; with a highest id of 7
    // the next is 8.
    const auto nodeId = db.execAndGet("SELECT COALESCE(MAX(node_id), 0) + 1 FROM gateways").getInt64();
    SQLite::Statement insert(db, "INSERT INTO gateways (node_id, node_no, owner, info) VALUES (?,?,?,?)");
    insert.bind(1, nodeId);
    insert.bind(2, nodeNo);
    insert.bind(3, session.userId);
    insert.bind(4, info.dump());
    insert.exec();
    transaction.commit();
    return success({{"node_id", std::to_string(nodeId)}});
}

struct OwnGateway {
    std::int64_t nodeId = 0;
    std::string nodeNo;
    Json info;
};

// The caller's own gateway named by "node_id", or the refusal to answer. Only the owner's row decides.
std::variant<OwnGateway, Json> ownGateway(SQLite::Database& db, const Form& form, const Session& session) {
    const auto nodeId = number(field(form, "node_id"));
    if (!nodeId) return reply(kGatewayParameterError, "参数错误");
    SQLite::Statement q(db, "SELECT node_no, owner, info FROM gateways WHERE node_id = ?");
    q.bind(1, *nodeId);
    if (!q.executeStep()) return reply(kGatewayUnknown, "网关不存在");
    if (q.getColumn(1).getInt64() != session.userId) return reply(kGatewayNotOwner, "无权操作该网关");
    // Parsing without exceptions yields a discarded value for damaged text; this, like any other
    // non-object, becomes an empty object below, so handlers can set keys on info without a check.
    auto info = Json::parse(q.getColumn(2).getString(), nullptr, false);
    return OwnGateway{*nodeId, q.getColumn(0).getString(), info.is_object() ? info : Json::object()};
}

Json viewGateway(SQLite::Database& db, const Form& form, const Session& session) {
    auto found = ownGateway(db, form, session);
    if (auto* refused = std::get_if<Json>(&found)) return *refused;
    auto& gateway = std::get<OwnGateway>(found);
    Json data = gateway.info;
    // Set after the copy, so the row's own columns win over keys of the same name in info.
    data["node_id"] = std::to_string(gateway.nodeId);
    data["node_no"] = gateway.nodeNo;
    return success(data);
}

Json editGateway(SQLite::Database& db, const Form& form, const Session& session) {
    // Opened before the read, so that the info read and the info written back belong to one
    // transaction.
    SQLite::Transaction transaction(db);
    auto found = ownGateway(db, form, session);
    if (auto* refused = std::get_if<Json>(&found)) return *refused;
    auto& gateway = std::get<OwnGateway>(found);
    const auto regionCode = field(form, "region_code");
    if (field(form, "op_type") != "1" || !fieldFitsIfGiven(form, "region_code"))
        return reply(kGatewayParameterError, "参数错误");
    // Only these three keys change; others such as comu_status and software_version go back as
    // they were read.
    gateway.info["remark_name"] = field(form, "remark_name");
    gateway.info["region_code"] = regionCode;
    gateway.info["address"] = field(form, "address");
    SQLite::Statement update(db, "UPDATE gateways SET info = ? WHERE node_id = ?");
    update.bind(1, gateway.info.dump());
    update.bind(2, gateway.nodeId);
    update.exec();
    transaction.commit();
    return success();
}

Json deleteGateway(SQLite::Database& db, const Form& form, const Session& session) {
    SQLite::Transaction transaction(db);
    auto found = ownGateway(db, form, session);
    if (auto* refused = std::get_if<Json>(&found)) return *refused;
    // The factory entry is left, so the number is reported with its factory status again.
    SQLite::Statement remove(db, "DELETE FROM gateways WHERE node_id = ?");
    remove.bind(1, std::get<OwnGateway>(found).nodeId);
    remove.exec();
    transaction.commit();
    return success();
}

// The hand-over's fields kept with the gateway for its new owner.
constexpr const char* kGatewayHandoverFields[] = {"rcv_house_id", "operator_code", "house_code",
                                                  "house_id",     "region_code",   "address"};

Json transferGateway(SQLite::Database& db, const Form& form, const Session& session) {
    const auto mobile = field(form, "mobile");
    if (!fieldFits(form, "mobile") || !fieldFitsIfGiven(form, "region_code"))
        return reply(kGatewayParameterError, "参数错误");
    SQLite::Transaction transaction(db);
    auto found = ownGateway(db, form, session);
    if (auto* refused = std::get_if<Json>(&found)) return *refused;
    auto& gateway = std::get<OwnGateway>(found);
    // The receiver is looked up only after ownership is settled, so a caller who does not own the
    // gateway learns nothing about whether the mobile is known.
    auto receiver = userOfMobile(db, mobile);
    if (!receiver) return reply(kGatewayNoReceiver, "该用户不存在");
    if (*receiver == session.userId) return reply(kGatewayToSelf, "不能移交给自己");
    // Overwrites region_code and address from addGateway, while remark_name and the versions stay.
    for (const char* name : kGatewayHandoverFields) gateway.info[name] = field(form, name);
    SQLite::Statement update(db, "UPDATE gateways SET owner = ?, info = ? WHERE node_id = ?");
    update.bind(1, *receiver);
    update.bind(2, gateway.info.dump());
    update.bind(3, gateway.nodeId);
    update.exec();
    transaction.commit();
    return success();
}

}  // namespace

void createGatewayTables(SQLite::Database& db) {
    createLockListTables(db);
    db.exec("CREATE TABLE IF NOT EXISTS gateway_factory (node_no TEXT PRIMARY KEY, status TEXT);");
}

void seedGatewayFactory(SQLite::Database& db, const Json& document) {
    if (!document.contains("gateway_factory")) return;
    createGatewayTables(db);
    for (const auto& entry : document["gateway_factory"]) {
        // node_no is the primary key, so a repeated number replaces the earlier entry; its old
        // status goes even when the later entry gives none.
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO gateway_factory (node_no, status) VALUES (?,?)");
        insert.bind(1, text(entry.value("node_no", Json())));
        if (entry.contains("status") && !entry["status"].is_null()) {
            insert.bind(2, text(entry["status"]));
        } else {
            insert.bind(2);
        }
        insert.exec();
    }
}

// Keeps the order asked and drops repeats: for A, B, A with A registered and B only in the factory
// list, the rows are A with kGatewayStatusRegistered, then B with its fixed status or
// kGatewayStatusFactory. A number in neither table gets no row.
Json gatewayStatuses(SQLite::Database& db, const std::vector<std::string>& nodeNumbers) {
    Json rows = Json::array();
    std::set<std::string> seen;
    for (const auto& nodeNo : nodeNumbers) {
        if (!seen.insert(nodeNo).second) continue;
        if (isRegistered(db, nodeNo)) {
            rows.push_back({{"node_no", nodeNo}, {"status", kGatewayStatusRegistered}});
        } else if (auto status = factoryStatus(db, nodeNo)) {
            rows.push_back({{"node_no", nodeNo}, {"status", status->value_or(kGatewayStatusFactory)}});
        }
    }
    return rows;
}

void addGatewayRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kGatewayParameterError);
    service.withDatabase([](SQLite::Database& db) { createGatewayTables(db); });
    service.sessionRoute("node/qry_status.do", [&service](const Form& form, const Session&) {
        return service.withDatabase([&](SQLite::Database& db) { return queryGatewayStatus(db, form); });
    });
    service.sessionRoute("node/add.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) { return addGateway(db, form, session); });
    });
    using GatewayRoute = Json (*)(SQLite::Database&, const Form&, const Session&);
    const std::pair<const char*, GatewayRoute> ownerRoutes[] = {{"node/view.do", viewGateway},
                                                                {"node/edit.do", editGateway},
                                                                {"node/delete.do", deleteGateway},
                                                                {"node/transfer.do", transferGateway}};
    for (const auto& entry : ownerRoutes) {
        service.sessionRoute(
            entry.first, [&service, route = entry.second](const Form& form, const Session& session) {
                return service.withDatabase([&](SQLite::Database& db) { return route(db, form, session); });
            });
    }
}

}  // namespace lockservice
