/*
 * Shows one member in the shared form, lets the viewer change the remark and window, and leads to
 * the removal page. Loading builds the controls first; initData then hides or disables them
 * according to the viewer's stored auth_type and the member, and showMember fills in the values.
 * Saving first compares the service's current row with the one shown, and sends the edit only if
 * they agree. The times read from the member are kept beside the buttons, so an untouched window
 * is sent back exactly.
 */
#include "Classes/ViewControllers/Keys/HFBleDetailsMembersViewController.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/Views/WindowButtons.h"

using namespace platform::ui;

namespace {
constexpr const char* kOwnerAuthType = "20";
}  // namespace

// A "membersModel" that is absent or not an object leaves the model null; the methods below that
// can run without a member check for that.
std::shared_ptr<HFBleDetailsMembersViewController> HFBleDetailsMembersViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFBleDetailsMembersViewController>();
    if (options.is_object() && options.contains("membersModel") && options["membersModel"].is_object()) {
        auto member = std::make_shared<HFBleMemberListDataModel>();
        member->setValuesForKeys(options["membersModel"]);
        screen->setMembersModel(member);
    }
    return screen;
}

// initData comes last because it touches controls from every earlier step: rightBarBtn from here,
// saveBtn and the labels from loadPermitView, and the window buttons from the shared form.
void HFBleDetailsMembersViewController::viewDidLoad() {
    HFBleMemberFormViewController::viewDidLoad();
    resetNavigationBarView();
    rightBarBtn = navView->add<Button>({Screen::width() - 49, 20, 44, 44}, "rightBarBtn");
    rightBarBtn->setImage(Image::named("TTV_lock_manage_delete"));
    rightBarBtn->addTarget(selfAs<HFBleDetailsMembersViewController>(),
                           &HFBleDetailsMembersViewController::rightBarBtnAction, TouchUpInside);
    loadAddMembersHeaderView();
    setPeriodViewSelectDateBorder();
    setButtonBorderAttribute(saveBtn);
    initData();
}

// Creates every line of the group visible and at a fixed position; initData hides those that do
// not apply, and the others do not move up.
void HFBleDetailsMembersViewController::loadPermitView(const ViewPtr& group) {
    const double width = Screen::width();
    permitTitleImage = group->add<ImageView>({15, 17, 7, 7}, "permitTitleImage");
    permitTitleImage->image = Image::named("HF_add_lock_WIFI_setting_red_point");
    permitTitleLabel = group->add<Label>({30, 5, width - 45, 30}, "permitTitleLabel");
    permitTitleLabel->setText("用户权限");
    permitLabel = group->add<Label>({15, 35, width - 30, 30}, "permitLabel");
    permitLabel->setText("允许该用户添加和管理其他用户");
    permitSepLine = group->add<View>({15, 67, width - 30, 0.5}, "permitSepLine");
    fatherLabel = group->add<Label>({15, 68, width - 30, 32}, "fatherLabel");
    fatherSepLine = group->add<View>({15, 101, width - 30, 0.5}, "fatherSepLine");
    for (const auto& label : {permitTitleLabel, permitLabel, fatherLabel})
        label->font = FontHelper::fontWithName(kAppFontName, 15);
    for (const auto& line : {permitSepLine, fatherSepLine})
        line->setBackgroundColor(HFColorsHelper::colorForType(6));
    saveBtn = group->add<MaterialButton>({15, 106, width - 30, 40}, "saveBtn");
    saveBtn->setTitle("保存");
    saveBtn->setTitleColor(Color::black());
    saveBtn->addTarget(selfAs<HFBleDetailsMembersViewController>(),
                       &HFBleDetailsMembersViewController::addUserAction, TouchUpInside);
}

// Applies the viewer's rights first and the member's own right second. The order matters, because
// the second step may show the title again after the first has hidden it.
void HFBleDetailsMembersViewController::initData() {
    contactBtn->setHidden(true);
    if (!membersModel) return;
    const auto& member = *membersModel;
    if (stored("auth_type") == kOwnerAuthType) {
        // The owner changes only the members he authorised himself.
        if (!member.isChild()) {
            // For such a member the screen becomes read-only: remark and window controls are
            // disabled, and both ways to send a change, save and delete, are hidden.
            remarkNameField->setEnabled(false);
            for (const auto& button : {beginDateBtn, beginTimeBtn, endDateBtn, endTimeBtn, customPeriodBtn,
                                       oneDayBtn, oneWeekBtn, oneMonthBtn, oneYearBtn})
                button->setEnabled(false);
            saveBtn->setHidden(true);
            rightBarBtn->setHidden(true);
        }
        fatherLabel->setText("授权人：" + member.from_user_name.value_or(""));
    } else {
        for (const ViewPtr& view : {ViewPtr(fatherLabel), ViewPtr(fatherSepLine), ViewPtr(permitTitleLabel),
                                    ViewPtr(permitTitleImage)})
            view->setHidden(true);
    }
    // A viewer who is not "20", looking at a member who may authorise others, sees the title and
    // the permit line but no authoriser. A viewer who is "20", looking at a member without that
    // right, sees the title and the authoriser but no permit line.
    if (member.is_allow_auth()) {
        permitTitleLabel->setHidden(false);
        permitTitleImage->setHidden(false);
    } else {
        permitLabel->setHidden(true);
        permitSepLine->setHidden(true);
    }
    // The phone is shown but cannot be changed: the edit request carries no mobile and names the
    // member by rcv_id.
    phoneField->setEnabled(false);
    showMember();
}

// Reads membersModel without a check, so callers must make sure there is one. It runs on loading
// and again when a save finds newer values.
void HFBleDetailsMembersViewController::showMember() {
    const auto& member = *membersModel;
    phoneField->setText(member.mobile.value_or(""));
    // Falls back to name only when the remark is absent; a remark that is present but empty is
    // shown as empty.
    remarkNameField->setText(member.remark_user_name ? *member.remark_user_name : member.name.value_or(""));
    getDetailTime(member.auth_time_start, true);
    getDetailTime(member.auth_time_end, false);
}

// Puts one end of the window on its two buttons and remembers the exact value for sendEdit. A time
// that cannot be read leaves the buttons and the remembered value as they were.
void HFBleDetailsMembersViewController::getDetailTime(const std::optional<std::string>& millis, bool begin) {
    const auto value = reply_field::millis(millis);
    if (!value) return;
    if (begin)
        heldStart_ = window_buttons::showHeld(beginDateBtn, beginTimeBtn, *value);
    else
        heldEnd_ = window_buttons::showHeld(endDateBtn, endTimeBtn, *value);
}

void HFBleDetailsMembersViewController::addUserAction(Control&) {
    if (phoneField->text().empty()) {
        AlertViewHelp().showAletrViews("请输入有效的手机号码", shared_from_this());
        return;
    }
    const auto remark = remarkNameField->text();
    if (remark.empty()) {
        AlertViewHelp().showAletrViews("请输入用户名称", shared_from_this());
        return;
    }
    // A missing session value ends the save without a message, unlike the two empty fields above.
    for (const char* key : {"lock_id", "token", "userId"})
        if (stored(key).empty()) return;
    if (!membersModel) return sendEdit();
    auto weak = weakAs<HFBleDetailsMembersViewController>();
    // Guards against overwriting someone else's edit. If the remark was "A" when this screen
    // opened and is "B" at the service by now, the form is refilled with "B" and nothing is sent;
    // the viewer can then edit and save again.
    fresh_save::saveUnlessChanged(
        *this,
        {.shown = membersModel->textValues(),
         .keys = {"remark_user_name", "auth_time_start", "auth_time_end"},
         .read = fresh_save::rowOf(*this, kMembersPath, {{"lock_id", stored("lock_id")}}, "user_id",
                                   membersModel->user_id.value_or("")),
         .show =
             [weak](const nlohmann::json& now) {
                 auto self = weak.lock();
                 if (!self) return;
                 // A new model replaces the old one, so no old value lingers and the next save
                 // compares against what is now on screen. The preset choice is cleared before the
                 // fetched window is shown, as that window was not picked by a preset.
                 self->membersModel = std::make_shared<HFBleMemberListDataModel>();
                 self->membersModel->setValuesForKeys(now);
                 self->clearTimeChoiceButton();
                 self->showMember();
             }},
        [weak] {
            if (auto self = weak.lock()) self->sendEdit();
        });
}

// Sends the form as it stands. Both callbacks given to the comparison hold the screen weakly, so
// this is not reached once the screen has gone.
void HFBleDetailsMembersViewController::sendEdit() {
    // The window is the service's to judge; one left alone goes back as it was held.
    const auto sent = [this](const std::optional<window_buttons::HeldEnd>& held, const std::string& shown) {
        const auto millis = window_buttons::heldWhileShown(held, shown);
        return millis ? std::to_string(*millis) : turnTime(shown);
    };
    // The form has no op_type, so the argument that repeats it in the grant and removal requests
    // is empty here.
    sendMemberRequest(kEditPath,
                      {{"access_token", stored("token")},
                       {"lock_id", stored("lock_id")},
                       {"remark_user_name", remarkNameField->text()},
                       {"auth_time_start", sent(heldStart_, start())},
                       {"auth_time_end", sent(heldEnd_, end())},
                       {"rcv_id", membersModel ? membersModel->user_id.value_or("") : ""}},
                      "", "编辑成功");
}

void HFBleDetailsMembersViewController::rightBarBtnAction(Control&) {
    hidesBottomBarWhenPushed = true;
    // The page is made by name, so the id travels as JSON; a member without one is passed as null.
    // The result may be null too, which is why it is checked before the push.
    auto guide = ScreenMakers::make(
        "HFBleDeleteMembersGuideViewController",
        {{"user_id", membersModel && membersModel->user_id ? nlohmann::json(*membersModel->user_id)
                                                           : nlohmann::json()}});
    if (auto nav = navigationController(); nav && guide) nav->push(guide, true);
}
