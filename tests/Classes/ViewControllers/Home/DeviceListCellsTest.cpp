// The device list's cells: the lock row, the gateway row, the older list's row and the generic row,
// each reused for rows that differ.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Platform/UIKit/UIKit.h"

using namespace platform::ui;

// Two different rows are shown in one cell, the way a table reuses it. The checks after the second
// showLocker matter most: whatever the first row set has to be overwritten or cleared, since a
// part that is merely skipped would still show the old lock's value.
TEST(DeviceListCells, AReusedLockCellKeepsNothingOfThePreviousRow) {
    auto cell = HFNewLockerListTableViewCell::create("cell");
    HFUserLockerModel online;
    online.remark_name = "前门";
    online.auth_type = "20";
    online.power = "20";
    online.comu_status = "0";
    online.lock_kind = "1";
    online.rssi_node_rcv = "3";
    cell->showLocker(online);
    // Role "20" adds the suffix in brackets to the remark name; the second lock, with role "30",
    // gets none.
    EXPECT_EQ(cell->titleLabel->text(), "前门 (管理员)");
    EXPECT_EQ(cell->powerImageView->image->name(), "TTV_dev_list_battery_1");
    EXPECT_EQ(cell->powerLabel->text(), "20% /");
    EXPECT_EQ(cell->lockOnlineStatusImageView->image->name(), "TTV_dev_list_wifi_3");

    // No remark name, signal level or kind is set here, so the title falls back to lock_no. Status
    // "5" has no image of its own, and the wifi_3 left by the first row must go.
    HFUserLockerModel odd;
    odd.lock_no = "10.0.0.9";
    odd.auth_type = "30";
    odd.power = "81";
    odd.comu_status = "5";
    cell->showLocker(odd);
    EXPECT_EQ(cell->titleLabel->text(), "10.0.0.9");
    EXPECT_EQ(cell->powerImageView->image->name(), "TTV_dev_list_battery_5");
    EXPECT_FALSE(cell->lockOnlineStatusImageView->image);

    // Columns are comu_status, signal level, lock kind and expected image. With status "0" the
    // level picks the image, and a level out of range ("7") or absent gives wifi_0. Kind "2" shows
    // wifi_4 even at level "1". An empty or absent status counts as disconnected, the same as "1".
    const std::tuple<OptText, OptText, OptText, const char*> states[] = {
        {"0", "7", "1", "TTV_dev_list_wifi_0"},
        {"0", std::nullopt, "1", "TTV_dev_list_wifi_0"},
        {"0", "1", "2", "TTV_dev_list_wifi_4"},
        {"1", "3", "1", "HF_lock_home_wifi_disconnect"},
        {"", "3", "1", "HF_lock_home_wifi_disconnect"},
        {std::nullopt, "3", "1", "HF_lock_home_wifi_disconnect"}};
    for (const auto& [comu, rssi, kind, image] : states) {
        cell->loadWIFIStatuComu_status(comu, rssi, kind);
        // Stops the test here, because the next line dereferences the image.
        ASSERT_TRUE(cell->lockOnlineStatusImageView->image);
        EXPECT_EQ(cell->lockOnlineStatusImageView->image->name(), image);
    }
    // The whole text has to be a number: a parser that stops at the first bad character would read
    // "0x1" and "00a" as 0 and show wifi_3. The cell still holds the disconnected image from the
    // last state above, so the first pass also proves that it is cleared.
    for (const char* garbage : {"abc", "0x1", "00a"}) {
        cell->loadWIFIStatuComu_status(OptText(garbage), "3", "1");
        EXPECT_FALSE(cell->lockOnlineStatusImageView->image) << garbage;
    }
}

TEST(DeviceListCells, BatteryBands) {
    auto cell = HFNewLockerListTableViewCell::create("cell");
    // The values sit on the band edges: 20 is still the first image and 21 the second, 40 and 41
    // part the second from the third, 80 and 81 the fourth from the fifth. A negative power falls
    // in the lowest band, and its label prints the number unchanged.
    const std::tuple<std::int64_t, const char*, const char*> cases[] = {
        {-1, "TTV_dev_list_battery_1", "-1% /"}, {20, "TTV_dev_list_battery_1", "20% /"},
        {21, "TTV_dev_list_battery_2", "21% /"}, {40, "TTV_dev_list_battery_2", "40% /"},
        {41, "TTV_dev_list_battery_3", "41% /"}, {61, "TTV_dev_list_battery_4", "61% /"},
        {80, "TTV_dev_list_battery_4", "80% /"}, {81, "TTV_dev_list_battery_5", "81% /"}};
    for (const auto& [power, image, label] : cases) {
        cell->loadPowerInfoForPower(power);
        EXPECT_EQ(cell->powerImageView->image->name(), image) << power;
        EXPECT_EQ(cell->powerLabel->text(), label);
    }
    // State 0 asks for a network.
    cell->loadWIFIStatu(0, std::nullopt, std::nullopt);
    // This 0 is not the comu_status "0" of the test above, which leads to a signal image.
    EXPECT_EQ(cell->lockOnlineStatusImageView->image->name(), "HF_lock_home_add_WIFI");
}

TEST(DeviceListCells, GenericRowParts) {
    auto cell = HFLockerListTableViewCell::create("cell");
    EXPECT_FALSE(cell->selectedView->image);
    // Read before anything is hidden, because hiding overwrites the live constraint; the last
    // accessory check needs this value to prove that showing restores it.
    const double origin = cell->customAccessoryViewRightConstraintOriginConstant;
    cell->setNeedShowSelectedView(false);
    EXPECT_EQ(cell->titleLabelLeftConstraint, -20);
    cell->setNeedShowSelectedView(true);
    EXPECT_EQ(cell->titleLabelLeftConstraint, 14);
    cell->setShowDetailView(false);
    EXPECT_TRUE(cell->detailImageView->isHidden());
    EXPECT_TRUE(cell->detailLabel->isHidden());
    cell->setShowDetailView(true);
    EXPECT_FALSE(cell->detailLabel->isHidden());
    cell->setHideCustomAccessoryView(true);
    // Hiding sets the constraint to minus the view's own width, so the expected value follows the
    // frame instead of a fixed number.
    EXPECT_EQ(cell->customAccessoryViewRightConstraint, -cell->customAccessoryView->frame().width());
    cell->setHideCustomAccessoryView(false);
    EXPECT_EQ(cell->customAccessoryViewRightConstraint, origin);

    // The mark: the selected image, or the highlighted state when the view has a highlighted image.
    cell->selectedImage = Image::named("mark");
    cell->setSelected(true);
    ASSERT_TRUE(cell->selectedView->image);
    EXPECT_EQ(cell->selectedView->image->name(), "mark");
    cell->setSelected(false);
    EXPECT_FALSE(cell->selectedView->image);
    // From here the same setSelected calls switch the highlighted flag instead. selectedImage is
    // still "mark", yet image must stay empty: the two ways of marking are not mixed.
    cell->selectedView->highlightedImage = Image::named("on");
    cell->setSelected(true);
    EXPECT_TRUE(cell->selectedView->highlighted);
    EXPECT_FALSE(cell->selectedView->image);
    cell->setSelected(false);
    EXPECT_FALSE(cell->selectedView->highlighted);
}

TEST(DeviceListCells, AReusedGatewayCellKeepsNoSignalImage) {
    auto cell = HFGatewayListCell::create("cell");
    HFUserGatewayListModel gateway;
    gateway.node_no = "10.9.0.1";
    gateway.comu_status = "00";
    gateway.wifi_rssi = "2";
    cell->showGateway(gateway);
    EXPECT_EQ(cell->gatewayNum->text(), "10.9.0.1");
    EXPECT_EQ(cell->gatewayRssiimageV->image->name(), "TTV_dev_list_wifi_2");
    // Only the status changes; wifi_rssi is still "2", so a leftover wifi_2 would mean the image
    // was not cleared.
    gateway.comu_status = "02";
    cell->showGateway(gateway);
    EXPECT_FALSE(cell->gatewayRssiimageV->image);
}

TEST(DeviceListCells, AnOlderListCellWithAnUnknownRoleShowsNoRole) {
    auto cell = MainTableViewCell::create("cell");
    int taps = 0;
    // Registered once, before any model is set; the tap at the end shows that the handler outlives
    // three setModel calls.
    cell->handlerTapAction([&] { ++taps; });
    auto landlord = std::make_shared<MainDataModel>();
    landlord->status = "20";
    landlord->name = "前门";
    landlord->power = "80";
    cell->setModel(landlord);
    EXPECT_EQ(cell->lockTypeLabel->text(), "房东");
    EXPECT_EQ(cell->headImgView->image->name(), "landlord_2");
    EXPECT_EQ(cell->electricImg->image->name(), "electricQuantity_five");
    EXPECT_EQ(cell->electricLabel->text(), "80%");

    // Role "10" has neither a label nor a picture, so both must lose the landlord's. A power of
    // "-1" reads "?%" here, while the lock row prints -1% as it is.
    auto unknown = std::make_shared<MainDataModel>();
    unknown->status = "10";
    unknown->power = "-1";
    cell->setModel(unknown);
    EXPECT_EQ(cell->lockTypeLabel->text(), "");
    EXPECT_FALSE(cell->headImgView->image);
    EXPECT_EQ(cell->electricLabel->text(), "?%");

    auto member = std::make_shared<MainDataModel>();
    member->status = "30";
    member->allow_auth = "N";
    member->remark_user_name = "张三的锁";
    cell->setModel(member);
    EXPECT_EQ(cell->lockTypeLabel->text(), "普通用户");
    EXPECT_EQ(cell->lockTitleLabel->text(), "张三的锁");
    cell->tapAction();
    EXPECT_EQ(taps, 1);
}

TEST(DeviceListCells, AnOlderListRowSkipsARemarkOfAFullWidthSpace) {
    // A full-width space is blank like any space; a line break is not.
    auto cell = MainTableViewCell::create("cell");
    auto lock = std::make_shared<MainDataModel>();
    // In UTF-8 this space takes three bytes, so a check for ASCII blanks byte by byte would miss
    // it and leave the title looking empty. Counted as blank, it lets remark_name through.
    lock->remark_user_name = "\u3000";
    lock->remark_name = "前门";
    lock->power = "\u3000";
    cell->setModel(lock);
    EXPECT_EQ(cell->lockTitleLabel->text(), "前门");
    EXPECT_EQ(cell->electricLabel->text(), "?%");
    auto broken = std::make_shared<MainDataModel>();
    // If line breaks were trimmed too, the title would be the remark_name set below.
    broken->remark_user_name = "\n";
    broken->remark_name = "前门";
    cell->setModel(broken);
    EXPECT_EQ(cell->lockTitleLabel->text(), "\n");
}
