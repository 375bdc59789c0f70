#include "Classes/ViewControllers/LockSettings/HFTurnBleLockOverViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"

void HFTurnBleLockOverViewController::registerMaker() {
    ScreenMakers::registerMaker("HFTurnBleLockOverViewController", [](const nlohmann::json&) {
        return platform::ui::ViewController::create<HFTurnBleLockOverViewController>();
    });
}

std::vector<TurnOverField> HFTurnBleLockOverViewController::formFields() const {
    using Kind = TurnOverField::Kind;
    constexpr const char* kRoomIcon = "TTV_lock_manage_room_num";
    constexpr const char* kPointIcon = "HF_add_lock_WIFI_setting_red_point";
    auto fields = firstFields();
    fields.insert(
        fields.end(),
        {
            {"房源编码:", kRoomIcon, "houseCodeField", 1, Kind::Typed, "house_code", "house_code", true},
            {"房屋编号:", kRoomIcon, "houseIdField", 1, Kind::Typed, "house_id", "house_id", true},
            {"房间编号:", kRoomIcon, "roomCodeField", 1, Kind::Typed, "room_code", "room_code"},
            {"安装地址:", "lockerAddress_system_detail", "addressHeadingField", 2, Kind::Heading},
            {"地区信息:", kPointIcon, "regionField", 2, Kind::Region, nullptr, nullptr, false, true},
            {"详细地址:", kPointIcon, "addressField", 2, Kind::Typed, "order_address", "address", false,
             true},
        });
    return fields;
}
