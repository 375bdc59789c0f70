#pragma once
// Gateways in the lock service emulator: the factory list of gateway node numbers (dotted text, and
// for tests a fixed install status), the install status of node numbers, and a factory gateway
// becoming the caller's, offline until its Wi-Fi is set up; and the owner's details, edit and deletion
// of one gateway, which refuse anyone but the account on the gateway's row.

#include <string>
#include <vector>

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kGatewayParameterError = "GW0001";
inline constexpr const char* kGatewayRegistered = "GW0002";
inline constexpr const char* kGatewayUnknown = "GW0003";
inline constexpr const char* kGatewayNotOwner = "GW0004";
inline constexpr const char* kGatewayNoReceiver = "GW0005";
inline constexpr const char* kGatewayToSelf = "GW0006";

// Install statuses: a registered gateway, and a factory gateway not registered (unless its entry fixes
// another text).
inline constexpr const char* kGatewayStatusRegistered = "10";
inline constexpr const char* kGatewayStatusFactory = "00";

void createGatewayTables(SQLite::Database& db);
// {"gateway_factory": [{"node_no", "status" (optional: what "qry_status" reports while unregistered)}]}.
void seedGatewayFactory(SQLite::Database& db, const Json& document);
// One {"node_no", "status"} per node number the service knows, in the order asked, each once.
Json gatewayStatuses(SQLite::Database& db, const std::vector<std::string>& nodeNumbers);

void addGatewayRoutes(LockService& service);

}  // namespace lockservice
