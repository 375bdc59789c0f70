/*
 * Gives the shared hand-over form its three rows for the house and room codes and, after an
 * accepted transfer, has the phone forget the lock whose id is in the stored "lock_id".
 */
#include "Classes/ViewControllers/LockSettings/HFTurnBleLockOverViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Domain/LockListSupport.h"

std::vector<TurnOverField> HFTurnBleLockOverViewController::formFields() const {
    using Kind = TurnOverField::Kind;
    return fieldsAround({
        {"房源编码:", kRoomIcon, "houseCodeField", 1, Kind::Typed, "house_code", "house_code", true},
        {"房屋编号:", kRoomIcon, "houseIdField", 1, Kind::Typed, "house_id", "house_id", true},
        {"房间编号:", kRoomIcon, "roomCodeField", 1, Kind::Typed, "room_code", "room_code"},
    });
}

void HFTurnBleLockOverViewController::handedOver() {
    lock_list::forgetLock(stored("lock_id"));
}
