/*
 * Shows one one-time password in a single full-height panel that sits inside the table's one row.
 * The entry and the view can arrive in either order: setPwModel and viewDidLoad both call
 * reloadData, which does nothing until both the entry and the panel exist. Of the four fields the
 * remark stays editable, and the save button sends it through the base class, which reads the
 * entry again first. Revealing the password is also left to the base class, while reloadData puts
 * the mask back each time it runs.
 */
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWDetailViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"

using namespace platform::ui;

namespace {
constexpr const char* kOneTimeRemainingPrefix = "剩余";
constexpr const char* kOneTimeMaskedText = "******";
}  // namespace

std::shared_ptr<HFBleOneTimePWDetailViewCtr> HFBleOneTimePWDetailViewCtr::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFBleOneTimePWDetailViewCtr>();
    // The entry may be null when the options hold none; the screen then opens with its default
    // texts.
    screen->setPwModel(entryOf(options));
    return screen;
}

void HFBleOneTimePWDetailViewCtr::setPwModel(std::shared_ptr<HFBlePWDataModel> entry) {
    pwModel = std::move(entry);
    // Before the view is built this call returns at once, and viewDidLoad fills the fields later.
    // Once the panel exists, the new entry shows immediately.
    if (pwModel) reloadData();
}

void HFBleOneTimePWDetailViewCtr::viewDidLoad() {
    // The base builds tableView, so it has to run before the cell is registered on it.
    HFBlePWDetailViewCtr::viewDidLoad();
    tableView->registerCell(kCellIdentifier, [] {
        return TableViewCell::create(TableViewCell::Style::Default, kCellIdentifier);
    });
    buildPanel();
    if (pwModel) reloadData();
}

void HFBleOneTimePWDetailViewCtr::buildPanel() {
    const double width = Screen::width();
    // The panel has no superview yet; cellForRow attaches it to whichever cell the table hands
    // out.
    oneTimePWDetailBgView = View::create({0, 0, width, Screen::height() - kBarHeight});
    oneTimePWDetailBgView->name = "oneTimePWDetailBgView";
    oneTimePWDetailBgView->setBackgroundColor(Color::white());
    auto self = selfAs<HFBleOneTimePWDetailViewCtr>();

    // The four rows are stacked at multiples of kFieldRowHeight (60): phone at 0, remark at 60,
    // time at 120, password at 180.
    auto phone = addFieldRow(oneTimePWDetailBgView, 0, "oneTimePWDetailPhoneNumberTF",
                             "TTV_lock_manage_phonenum", "手机号码：");
    oneTimePWDetailPhoneNumberTF = phone.field;
    phoneNumberLineView = phone.line;
    auto remark = addFieldRow(oneTimePWDetailBgView, kFieldRowHeight, "oneTimePWDetailUserRemarkNameTF",
                              "TTV_lock_manage_remark_name", "备注名称：");
    oneTimePWDetailUserRemarkNameTF = remark.field;
    remarkNameLineView = remark.line;
    markRequired(*oneTimePWDetailUserRemarkNameTF);
    auto time = addFieldRow(oneTimePWDetailBgView, 2 * kFieldRowHeight, "oneTimePWDetailVaildTimeTF",
                            "TTV_lock_manage_valid_period", "剩余时间：");
    oneTimePWDetailVaildTimeTF = time.field;
    vaildTimeLineView = time.line;
    oneTimePWDetailVaildTimeTF->setText(kDefaultTimeLeft);
    oneTimePWDetailVaildTimeTF->textColor = Color::lightGray();
    auto password = addFieldRow(oneTimePWDetailBgView, 3 * kFieldRowHeight, "oneTimePWDetailPWTF",
                                "TTV_lock_manage_password_icon", "密    码：");
    oneTimePWDetailPWTF = password.field;
    pwLineView = password.line;
    oneTimePWDetailPWTF->secureTextEntry = true;
    // These three are display fields. They are still changed from code, since disabling stops
    // input but not setText.
    for (const auto& field : {oneTimePWDetailPhoneNumberTF, oneTimePWDetailVaildTimeTF, oneTimePWDetailPWTF})
        field->setEnabled(false);

    showPWButton = addRevealButton(password);
    showPWButton->addTarget(self, &HFBleOneTimePWDetailViewCtr::showPWButtonClicked, TouchUpInside);

    // The button starts 30 points under the last row: 4 * 60 + 30 = 270. Its width of width - 40
    // from x = 20 leaves 20 points free at both sides.
    oneTimePWEditEnsureButton = oneTimePWDetailBgView->add<MaterialButton>(
        {20, 4 * kFieldRowHeight + 30, width - 40, 44}, "oneTimePWEditEnsureButton");
    oneTimePWEditEnsureButton->setTitle(kSaveTitle);
    setButtonBorderAttribute(oneTimePWEditEnsureButton);
    oneTimePWEditEnsureButton->addTarget(self, &HFBleOneTimePWDetailViewCtr::oneTimePWEditEnsureButtonClicked,
                                         TouchUpInside);

    // Ends editing without keeping the touch from the panel's buttons and fields.
    auto tap = GestureRecognizer::make<TapGestureRecognizer>();
    tap->cancelsTouchesInView = false;
    tap->holdsItsWork = false;  // ending editing is no work of its own
    tap->addTarget(self, &HFBleOneTimePWDetailViewCtr::tgrClicked);
    oneTimePWDetailBgView->addGestureRecognizer(tap);
}

void HFBleOneTimePWDetailViewCtr::reloadData() {
    // Both are needed: the fields are created together with the panel, so an existing panel means
    // they can be used.
    if (!pwModel || !oneTimePWDetailBgView) return;
    oneTimePWDetailPhoneNumberTF->setText(pwModel->pwd_user_mobile.value_or(""));
    oneTimePWDetailUserRemarkNameTF->setText(pwModel->pwd_user_name.value_or(""));
    // "剩余 5分钟" shows from its blank on; an ended password's end shows whole.
    auto left = pwModel->valid_time_des().value_or("");
    // rfind with position 0 tests the start of the text and nothing further on. The erased length
    // is the prefix's size in bytes, which removes its characters whole.
    if (left.rfind(kOneTimeRemainingPrefix, 0) == 0)
        left.erase(0, std::string(kOneTimeRemainingPrefix).size());
    // An entry without a time text clears the field here, so the default set by buildPanel remains
    // only while there is no entry.
    oneTimePWDetailVaildTimeTF->setText(left);
    // The mask is a fixed text, so its length tells nothing about the password. Masking again also
    // matters when save replaces the entry, as a revealed text would belong to the old one.
    oneTimePWDetailPWTF->setText(kOneTimeMaskedText);
    oneTimePWDetailPWTF->secureTextEntry = true;
}

// --- Actions

void HFBleOneTimePWDetailViewCtr::showPWButtonClicked(Control& sender) {
    if (auto button = dynamic_cast<Button*>(&sender)) toggleReveal(*button, oneTimePWDetailPWTF);
}

void HFBleOneTimePWDetailViewCtr::oneTimePWEditEnsureButtonClicked(Control&) {
    // The pwd_no tells which password the new remark belongs to. The remark is taken from the
    // field at the tap, so later typing does not alter this request.
    save("1", {{"pwd_no", pwModel ? pwModel->pwd_no.value_or("") : ""},
               {"pwd_user_name", oneTimePWDetailUserRemarkNameTF->text()}});
}

void HFBleOneTimePWDetailViewCtr::tgrClicked(GestureRecognizer&) {
    view()->endEditing(true);
}

// --- Table

TableViewCellPtr HFBleOneTimePWDetailViewCtr::cellForRow(TableView& table, IndexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::clear());
    // The frame is set again on each call, so the panel follows the table's current width.
    oneTimePWDetailBgView->setFrame({0, 0, table.bounds().width(), heightForRow(table, {0, 0})});
    // The one panel moves between cells: if the table gives a different cell, adding it there
    // takes it from the former one. When it is already in this cell, nothing is done.
    if (oneTimePWDetailBgView->superview() != cell->contentView())
        cell->contentView()->addSubview(oneTimePWDetailBgView);
    return cell;
}

double HFBleOneTimePWDetailViewCtr::heightForRow(TableView&, IndexPath) {
    return Screen::height() - kBarHeight;
}
