/*
 * Builds a two-row form, phone and remark, on the shared member table and puts the add button in
 * the table's footer. Loading makes the footer first, then the fields and their row dictionaries,
 * and ends with a reload so the table asks for them. Typed text and a picked contact both end up
 * in the two text fields, which are the form's only copy of the input. The add action checks those
 * fields and the stored session values, then hands a single grant request to the shared member
 * request helper.
 */
#include "Classes/ViewControllers/Keys/HFAddFamilyMemberViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/HFMenebersViewController.h"
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"
#include "Utils/KeyLostTimeHelper.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace {
// Sent as the form's op_type and passed again to sendAndClose, so one constant keeps the two
// equal.
constexpr const char* kGrantOpType = "0";
// The button spans 30 to 74 inside this height, which leaves 26 points free beneath it.
constexpr double kFooterHeight = 100;
}  // namespace

// The base call comes first because tableView is used right after it. addData runs last, since its
// reload should find the footer already built.
void HFAddFamilyMemberViewController::viewDidLoad() {
    HFMemberDetailFormViewController::viewDidLoad();
    tableView->name = "addFamilyTableView";
    createAddUserButton();
    addData();
}

void HFAddFamilyMemberViewController::createAddUserButton() {
    const double width = Screen::width();
    footerBackView = View::create({0, 0, width, kFooterHeight});
    footerBackView->setBackgroundColor(Color::clear());
    footerViewBottomImg = footerBackView->add<ImageView>({0, 0, width, 0.5});
    footerViewBottomImg->setBackgroundColor(HFColorsHelper::colorForType(4));
    addButton = footerBackView->add<MaterialButton>({15, 30, width - 30, 44}, "addButton");
    addButton->setTitle("添加");
    addButton->setTitleColor(Color::black());
    setButtonBorderAttribute(addButton);
    addButton->addTarget(selfAs<HFAddFamilyMemberViewController>(),
                         &HFAddFamilyMemberViewController::addUserAction, TouchUpInside);
}

// Creates both fields before dataArray names them; the rows carry only the field names as text,
// and the field objects themselves come from fieldForRow.
void HFAddFamilyMemberViewController::addData() {
    iphoneField = makeField("iphoneField", kPhoneTag, HFColorsHelper::colorForType(2));
    iphoneField->placeholder = "请输入手机号";
    iphoneField->keyboardType = KeyboardType::NumberPad;
    iphoneField->setLimit({kPhoneDigits, true});
    remarkFiled = makeField("remarkFiled", kRemarkTag, Color::gray());
    remarkFiled->setLimit(remarkLimit(kRemarkLength));
    remarkFiled->placeholder = "请输入备注名";
    addContactButton = Button::create(Button::Type::Custom, {0, 0, 60, 25});
    addContactButton->name = "addContactButton";
    addContactButton->setTitle("通讯录");
    addContactButton->setTitleColor(Color::gray());
    addContactButton->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 13);
    addContactButton->layer()->borderWidth = 1;
    addContactButton->layer()->borderColor = Color::gray();
    addContactButton->layer()->cornerRadius = 3;
    addContactButton->setBackgroundColor(Color::clear());
    addContactButton->addTarget(selfAs<HFAddFamilyMemberViewController>(),
                                &HFAddFamilyMemberViewController::addContactButtonClicked, TouchUpInside);
    // The address book button sits inside the phone field and stays visible whether or not the
    // field is being edited. It takes 60 points of the field's width: with a table 320 wide the
    // field is 215, so about 155 remain for the number.
    iphoneField->rightView = addContactButton;
    iphoneField->rightViewMode = TextField::ViewMode::Always;
    // The order here must match fieldForRow: the first entry is row 0, the phone, and the second
    // is row 1, the remark.
    dataArray = {makeCellDictionary({{"LeftLabelText", "手机号:"},
                                     {"typeLabelText", ""},
                                     {"centerLabelText", ""},
                                     {"iconImg", "iphoneNumber_member"},
                                     {"HFtextField", "iphoneField"}}),
                 makeCellDictionary({{"LeftLabelText", "备注名:"},
                                     {"typeLabelText", ""},
                                     {"centerLabelText", ""},
                                     {"iconImg", "famliy_add_member"},
                                     {"HFtextField", "remarkFiled"}})};
    tableView->reloadData();
}

// Any row other than 0 or 1 gets null, so a row added to dataArray needs its field added here as
// well.
TextFieldPtr HFAddFamilyMemberViewController::fieldForRow(int row) const {
    return row == 0 ? iphoneField : row == 1 ? remarkFiled : nullptr;
}

// Gives 0 until createAddUserButton has run, so a table that asks for its layout early does not
// dereference a null footer.
double HFAddFamilyMemberViewController::heightForFooter(TableView&, int) {
    return footerBackView ? footerBackView->frame().height() : 0;
}

// A tap on a row outside its field closes the keyboard, whichever field had it. The window is null
// while the view is not on screen, hence the check.
void HFAddFamilyMemberViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
    if (auto window = view()->window()) window->endEditing(true);
}

// --- Contacts

void HFAddFamilyMemberViewController::addContactButtonClicked(Control&) {
    ContactManager::showForForm(contactManager, selfAs<ContactManagerDelegate>(), shared_from_this());
}

// The picker's answer arrives here. An empty info is passed on as it is, so fillFields decides
// what a pick without a person does to the fields.
void HFAddFamilyMemberViewController::contactManagerFinishSelectedPersonWithPersonInfo(
    ContactManager&, const std::optional<PersonInfo>& info) {
    ContactManager::fillFields(info, *iphoneField, *remarkFiled);
}

// --- Adding

void HFAddFamilyMemberViewController::addUserAction(Control&) {
    iphoneField->resignFirstResponder();
    remarkFiled->resignFirstResponder();
    // A key that was never stored reads as "", so missing and empty values are refused alike.
    const auto stored = [](const char* key) { return SaveUserDataHelp::readUserText(key).value_or(""); };
    // The first failing check decides the message: with both fields blank, only the phone message
    // is shown.
    const char* refusal = nullptr;
    if (StringNull::isBlankString(iphoneField->text())) {
        refusal = "手机号码不能为空";
    } else if (StringNull::isBlankString(remarkFiled->text())) {
        refusal = "备注不能为空";
    } else if (stored("token").empty() || stored("lock_id").empty() || stored("lockerEndTime").empty()) {
        // The member's window ends at the viewer's own end: without one nothing can be granted.
        refusal = "输入不能为空";
    }
    if (refusal) {
        alert(refusal);
        return;
    }
    // The start is taken as the request is built, so time spent filling in the form does not count
    // against the window. The end is the stored text, passed on without conversion.
    member_request::sendAndClose(*this, serviceURL(kGrantPath),
                                 {{"access_token", stored("token")},
                                  {"lock_id", stored("lock_id")},
                                  {"mobile", iphoneField->text()},
                                  {"op_type", kGrantOpType},
                                  {"remark_user_name", remarkFiled->text()},
                                  {"allow_auth", "N"},
                                  {"auth_time_start", KeyLostTimeHelper::getNowTimeStr()},
                                  {"auth_time_end", stored("lockerEndTime")}},
                                 kGrantOpType, "添加成功", kAddNewMemberSuccessNotification);
}
