/*
 * Shows the current lock's expired members in a table and lets the user clear the list in one go.
 * Opening the screen sends one list request through the shared model; its reply fills dataArray,
 * which the row count and the cells then read. The button built into the section header starts the
 * other path: a confirming alert, the clearing request, a notification, and the pop of this
 * screen. Both requests take the lock from the stored "lock_id" at the moment they are sent. The
 * callbacks hold the screen weakly, so a late reply finds either a live screen or nothing.
 */
#include "Classes/ViewControllers/Keys/HFBleExpiredMembersListViewCtr.h"

#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/HFBleMemberFormViewController.h"
#include "Classes/ViewControllers/Keys/HFBleMembersTableViewCell.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

// vcModel_ is null until the first call, so code in this class goes through this accessor and not
// through the field.
const std::shared_ptr<HFBleMenebersVCModel>& HFBleExpiredMembersListViewCtr::vcModel() {
    return password_screens::modelOf(vcModel_, *this);
}

void HFBleExpiredMembersListViewCtr::viewDidLoad() {
    HFBlePWBaseViewCtr::viewDidLoad();
    dataArray.clear();
    automaticallyAdjustsScrollViewInsets = false;
    // The registration has to come before any reload: cellForRow dequeues by this identifier and
    // uses the cast result without a null test.
    tableView->registerCell(kCellIdentifier,
                            [] { return HFBleMembersTableViewCell::create(kCellIdentifier); });
    getExpiredMembersList();
}

void HFBleExpiredMembersListViewCtr::getExpiredMembersList() {
    auto weak = weakAs<HFBleExpiredMembersListViewCtr>();
    vcModel()->requestForMembersListWith(SaveUserDataHelp::readUserText("lock_id").value_or(""),
                                         HFBleMenebersVCModel::kExpiredMembers,
                                         [weak](platform::Result<HFBleMenebersVCModel::Members> list) {
                                             auto self = weak.lock();
                                             if (!self) return;
                                             // A failed or empty reply leaves dataArray as it was,
                                             // which after viewDidLoad means empty; the reload
                                             // then shows the header with no rows.
                                             if (list && !list->empty()) self->dataArray = std::move(*list);
                                             self->tableView->reloadData();
                                         });
}

void HFBleExpiredMembersListViewCtr::clearExpiredMembersButtonClicked(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060311");
    auto alert = AlertController::create("确定删除？", "");
    alert->addAction(AlertAction::make(AlertViewHelp::kCancel, AlertAction::Style::Cancel));
    alert->addAction(AlertAction::make(
        AlertViewHelp::kButton, AlertAction::Style::Default,
        [weak = weakAs<HFBleExpiredMembersListViewCtr>()](AlertAction&) {
            auto self = weak.lock();
            if (!self) return;
            self->vcModel()->requestForClearExperidMembersListWith(
                SaveUserDataHelp::readUserText("lock_id").value_or(""), [weak](auto) {
                    // A refusal has been shown by the model; the tab reloads either way. The way back
                    // hands the tab what this list has not shown yet (a failure waiting behind another
                    // alert).
                    platform::NotificationCenter::defaultCenter().post(kBackMemberManagerViewNotification);
                    // The notification above goes out even when the screen is already gone; only
                    // the pop needs it alive.
                    if (auto self = weak.lock()) ScreenServices::shared().popScreen(self);
                });
        }));
    present(alert, true);
}

TableViewCellPtr HFBleExpiredMembersListViewCtr::cellForRow(TableView& table, IndexPath path) {
    auto cell =
        std::dynamic_pointer_cast<HFBleMembersTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::white());
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell);
    // The row comes from numberOfRows, so it lies inside dataArray; at() would throw if the two
    // ever disagreed. The entry is a pointer read at once, so the list must hold no null.
    const auto& member = *dataArray.at(static_cast<std::size_t>(path.row));
    cell->redPointImageView->image = Image::named("HF_add_lock_WIFI_setting_red_point");
    cell->redPointImageView->setHidden(true);
    cell->rightArrowImageView->image = Image::named("TTV_dev_list_indicator");
    // Cells are reused, so a missing name or number is written as "" to wipe the text of the
    // member shown there before.
    cell->userNameLabel->setText(member.name.value_or(""));
    cell->centerPhoneNumLabel->setText(member.mobile.value_or(""));
    cell->centerPhoneNumLabel->lineBreakMode = LineBreakMode::TruncateMiddle;
    return cell;
}

ViewPtr HFBleExpiredMembersListViewCtr::viewForHeader(TableView& table, int) {
    auto header = headers_.dequeue();
    header->setFrame({0, 0, table.bounds().width(), kRowHeight});
    // Headers come from a queue and may return with their button in place. Building it only when
    // absent keeps one button and one tap handler per header.
    if (!header->accessoryView()) {
        auto clear = Button::create(Button::Type::Custom, {0, 0, 30, 30});
        clear->name = "clearExpiredButton";
        clear->setImage(Image::named("TTV_lock_manage_clear_expired"));
        clear->addTarget(
            [weak = weakAs<HFBleExpiredMembersListViewCtr>()](Control& sender) {
                if (auto self = weak.lock()) self->clearExpiredMembersButtonClicked(sender);
            },
            TouchUpInside);
        auto caption = clear->add<Label>({}, "clearExpiredLabel");
        caption->setText("过期清除");
        caption->font = FontHelper::fontWithName(kAppFontName, 10);
        caption->textColor = HFColorsHelper::colorForType(0);
        caption->sizeToFit();
        // The caption must be sized first, as centring depends on its size. In the 30 by 30
        // button, {15, 33} centres it sideways and puts its middle 3 points below the lower edge,
        // under the icon.
        caption->setCenter({15, 33});
        header->setAccessoryView(clear);
        header->setAccessoryViewLeftInset({-10, 0, 0, 20});
    }
    header->setDotType(3);
    auto& title = header->titleLabel();
    title->font = FontHelper::fontWithName(kAppFontName, 15);
    title->textColor = HFColorsHelper::colorForType(0);
    title->setText(kTitle);
    header->imageView()->image = Image::named("TTV_lock_manage_title_expired");
    header->lineView()->setHidden(true);
    return header;
}
