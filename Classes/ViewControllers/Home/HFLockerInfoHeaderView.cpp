/*
 * Builds a lock's status header and fills it from small state codes. didCreate makes a door area
 * with a picture and three title/status rows, and below it a network area and a battery area.
 * loadNetworkState and loadDoorState then only restyle those views, so didCreate must have run
 * first. Door codes are turned into picture, texts and colours by the table in doorLookFor.
 */
#include "Classes/ViewControllers/Home/HFLockerInfoHeaderView.h"

#include <array>
#include <utility>

#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {

// One door appearance. rows run from the top row to the bottom one, and red[i] colours both the
// title and the status of rows[i].
struct DoorLook {
    const char* picture;
    std::array<std::pair<const char*, const char*>, 3> rows;
    std::array<bool, 3> red;
};

// Gives a pointer to a static entry, which stays valid and is not the caller's to free, or null
// for a code outside 0 to 9.
const DoorLook* doorLookFor(int state) {
    static const DoorLook kUnknown{"HF_lock_home_door_unknown",
                                   {{{"门：", "未知"}, {"主锁：", "未知"}, {"反锁：", "未知"}}},
                                   {false, false, false}};
    // An open door shows one line only. It uses the middle row, level with the picture's centre at
    // y 65, and the empty strings wipe whatever the outer rows showed before.
    static const DoorLook kOpen{
        "HF_lock_home_door_open", {{{"", ""}, {"门：", "未关闭"}, {"", ""}}}, {false, true, false}};
    static const DoorLook kBothOpen{
        "HF_lock_home_door_close_bias_lock_close_main_lcok_open_inverse_lock_open",
        {{{"门：", "已关闭"}, {"主锁：", "未上锁"}, {"反锁：", "未反锁"}}},
        {false, true, true}};
    static const DoorLook kAntiOnly{
        "HF_lock_home_door_close_bias_lock_close_main_lcok_open_inverse_lock_close",
        {{{"门：", "已关闭"}, {"主锁：", "未上锁"}, {"反锁：", "已反锁"}}},
        {false, true, false}};
    static const DoorLook kMainOnly{
        "HF_lock_home_door_close_bias_lock_close_main_lcok_close_inverse_lock_open",
        {{{"门：", "已关闭"}, {"主锁：", "已上锁"}, {"反锁：", "未反锁"}}},
        {false, false, true}};
    static const DoorLook kLocked{
        "HF_lock_home_door_close_bias_lock_close_main_lcok_close_inverse_lock_close",
        {{{"门：", "已关闭"}, {"主锁：", "已上锁"}, {"反锁：", "已反锁"}}},
        {false, false, false}};
    static const DoorLook kNotShut{"HF_lock_home_door_close_bias_lock_open_main_lcok_open_inverse_lock_open",
                                   {{{"门：", "未关好"}, {"主锁：", "未上锁"}, {"反锁：", "未反锁"}}},
                                   {true, true, true}};
    switch (state) {
        case 0:
            return &kUnknown;
        case 1:
            return &kOpen;
        case 2:
            return &kBothOpen;
        // Codes 7, 8 and 9 look the same as 3, 4 and 5, four lower; 6 has a look of its own.
        case 3:
        case 7:
            return &kAntiOnly;
        case 4:
        case 8:
            return &kMainOnly;
        case 5:
        case 9:
            return &kLocked;
        case 6:
            return &kNotShut;
        default:
            return nullptr;
    }
}

}  // namespace

void HFLockerInfoHeaderView::didCreate() {
    HFHomeInfoHeaderView::didCreate();
    setBackgroundColor(Color::white());
    // The right-hand column starts at half the width: at 375 wide, titles begin at 187.5 and
    // statuses at 247.5.
    const double x = bounds().width() / 2;
    auto door = addTapArea({0, 0, bounds().width(), 120}, "f1LockerStatus", "060502");
    lockerImageView = addPicture(door, {15, 15, 100, 100}, "lockerImageView");
    doorTitleLabel = addText(door, {x, 15, 60, 30}, "doorTitleLabel");
    doorStatusLabel = addText(door, {x + 60, 15, 80, 30}, "doorStatusLabel");
    mainLockTitleLabel = addText(door, {x, 50, 60, 30}, "mainLockTitleLabel");
    mainLockerStatusLabel = addText(door, {x + 60, 50, 80, 30}, "mainLockerStatusLabel");
    InvrseLockTitleLabel = addText(door, {x, 85, 60, 30}, "InvrseLockTitleLabel");
    invrseLockStatusLabel = addText(door, {x + 60, 85, 80, 30}, "invrseLockStatusLabel");
    networkImageView = addPicture(shared_from_this(), {15, 127, 24, 24}, "lockerStatusImageView");
    networkLabel = addText(shared_from_this(), {45, 124, 80, 30}, "lockerStatusLabel");
    // Spans x 15 to 125, covering the network picture and label beneath it, and stays hidden until
    // network state 0 calls for it.
    addWIFIButton = add<Button>({15, 124, 110, 30}, "addLockerWIFIButton");
    addWIFIButton->setHidden(true);
    // Children are placed relative to this area, which starts at y 120, so the picture at 7 and
    // the label at 4 line up with the network ones at 127 and 124.
    auto battery = addTapArea({x, 120, bounds().width() - x, 42}, "f1BatteryStatus", "060503");
    powerImageView = addPicture(battery, {0, 7, 30, 24}, "lockerPowerImageView");
    powerLabel = addText(battery, {35, 4, 80, 30}, "lockerPowerLabel");
}

// State 0 offers adding WIFI, 1 reads as normal, and any other value reads as offline. The second
// argument is not used by this header.
void HFLockerInfoHeaderView::loadNetworkState(int state, const std::optional<std::string>&) {
    networkLabel->setHidden(false);
    auto& layer = *networkLabel->layer();
    if (state == 0) {
        networkLabel->setText("添加WIFI");
        networkImageView->image = Image::named("HF_lock_home_add_WIFI");
        addWIFIButton->setHidden(false);
        layer.cornerRadius = 2;
        layer.borderWidth = 1;
        layer.borderColor = Color::black();
        networkLabel->setClipsToBounds(true);
        return;
    }
    networkLabel->setText(state == 1 ? "正常" : "离线");
    networkImageView->image =
        Image::named(state == 1 ? "HF_lock_home_connect_to_net_sucess" : "HF_lock_home_wifi_disconnect");
    // The label is reused between states, so the frame drawn for state 0 has to be undone. The
    // border width stays as it was; the clear colour is what hides it.
    layer.cornerRadius = 0;
    layer.borderColor = Color::clear();
    networkLabel->setClipsToBounds(false);
}

void HFLockerInfoHeaderView::loadDoorState(int state) {
    // The order must match DoorLook::rows, since texts and colours are paired by index below.
    const std::array<std::pair<LabelPtr, LabelPtr>, 3> rows = {
        std::pair{doorTitleLabel, doorStatusLabel}, std::pair{mainLockTitleLabel, mainLockerStatusLabel},
        std::pair{InvrseLockTitleLabel, invrseLockStatusLabel}};
    // Black is restored first because the loop below only ever adds red: going from state 6, all
    // red, to 5 would otherwise leave every row red.
    for (auto& [title, status] : rows) title->textColor = status->textColor = Color::black();
    const DoorLook* look = doorLookFor(state);
    // An unlisted code keeps the previous picture and texts, unlike 0, which shows "未知" in every
    // row.
    if (!look) return;
    lockerImageView->image = Image::named(look->picture);
    const Color red = HFColorsHelper::colorForType(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].first->setText(look->rows[i].first);
        rows[i].second->setText(look->rows[i].second);
        // In state 4 only the third flag is set, so "反锁：" and "未反锁" turn red while the door and
        // main bolt rows stay black.
        if (look->red[i]) rows[i].first->textColor = rows[i].second->textColor = red;
    }
}
