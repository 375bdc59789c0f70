#pragma once
// A lock's details in the lock service emulator ("lock/view.do": the lock's row as the user's list
// shows it, for its owner or a member inside the access window) and their edit ("lock/edit.do":
// op_type "0" the caller's own remark "remark_name", kept per key holder; "1" the lock's address,
// "region_code" (empty or six digits) and the free text "address", a manager's only; "2" the firmware
// version "software_version"; the last two are kept with the lock's shown fields).

#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/LockService.h"

namespace lockservice {

void addLockDetailsRoutes(LockService& service);

}  // namespace lockservice
