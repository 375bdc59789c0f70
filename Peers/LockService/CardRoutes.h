#pragma once
// Door cards of a lock in the lock service emulator, and the remarks under which a lock lists its
// members and cards: the card list ("lock/device_list.do"), a member's or a card's remark
// ("lock/nick_edit.do"), a card the lock has read registered ("lock/auth_device.do" op_type "0"), the
// frame that deletes a card from the lock (op_type "1") and the lock's confirmation that it dropped
// the card ("lock/fk_device_del_success.do"). Every right comes from the caller's own key to the
// card's lock; a card's window reaches no further than the registering manager's key (judgeWindow,
// RouteSupport.h).

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes of the card endpoints.
inline constexpr const char* kCardParameterError = "CD0001";
inline constexpr const char* kCardNoSuchLock = "CD0002";
inline constexpr const char* kCardNotAllowed = "CD0003";
inline constexpr const char* kCardNoSuchCard = "CD0004";
inline constexpr const char* kCardNotMember = "CD0005";
inline constexpr const char* kCardOwnerRemark = "CD0006";
inline constexpr const char* kCardRegistered = "CD0007";
inline constexpr const char* kCardBadWindow = "CD0008";
inline constexpr const char* kCardOutsideOwnWindow = "CD0009";

void createCardTables(SQLite::Database& db);
// {"locks": [{"lock_id", "cards": [{"card_num", "pwd_no", "name", "remark_name", "valid_from",
// "valid_until" (seconds)}]}]}; absent windows are unlimited.
void seedCards(SQLite::Database& db, const Json& document);
void addCardRoutes(LockService& service);

// The operation under which the trail of issued commands keeps the card deletion frames.
inline constexpr const char* kCardDeletionTrail = "card_delete";

}  // namespace lockservice
