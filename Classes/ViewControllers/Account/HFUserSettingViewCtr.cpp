/*
 * Fills in the parts of UserCentreViewController that are particular to this screen: the rows, the
 * options for the screens they open, the photo choice, the upload's fields and the cells. Stored
 * user data is read through one helper at the time of each call, and just the row list built by
 * addData holds on to it. A photo choice goes from tapaction to the sheet, and from there through
 * clickedButtonAtIndex to the inherited camera or library method.
 */
#include "Classes/ViewControllers/Account/HFUserSettingViewCtr.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/BaseTableViewCell.h"
#include "Classes/Views/CustomSubTitleCell.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

// A value that is not stored becomes an empty string, so callers can't tell missing from empty.
std::string storedUserText(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

}  // namespace

void HFUserSettingViewCtr::viewDidLoad() {
    UserCentreViewController::viewDidLoad();
    createNavBarWith({.title = kTitle, .titlesScreen = true, .name = "navBarView"})
        .into(navBarView, backButton, navBarTitleLabel);
    createLeftNavBarButton("HF_back_button_icon", "");
}

// Replaces the whole list, so it can be called again without doubling the rows. The header label
// and the table must exist by then, as it uses both.
void HFUserSettingViewCtr::addData() {
    dataArray = {
        {{"LeftImageKey", "setting_change"},
         {"LeftTitleKey", "姓名"},
         {"RightTitleKey", storedUserText("userName")},
         {"Controller", "ChangeNameViewController"}},
        {{"LeftImageKey", "setting_change"},
         {"LeftTitleKey", "手机号"},
         {"RightTitleKey", storedUserText("iphoneNumber")},
         {"Controller", "ChangeIphoneNmuberViewController"}},
    };
    headerLabel->setText(storedUserText("nickName"));
    tableView->reloadData();
}

// Whatever is not the name row is taken for the number row, so a third row would need a branch of
// its own here.
json HFUserSettingViewCtr::rowOptions(const json& row) const {
    if (row.value("Controller", "") == "ChangeNameViewController")
        return {{"mobile", storedUserText("iphoneNumber")}, {"name", storedUserText("nickName")}};
    return {{"iphoneNumer", storedUserText("iphoneNumber")}, {"count", 1}};
}

// Built on each call, so the fields carry the token stored at that moment rather than the one from
// when the screen opened.
std::vector<std::pair<std::string, std::string>> HFUserSettingViewCtr::uploadFields() const {
    return {{"access_token", storedUserText("token")},
            {"user_id", storedUserText("userId")},
            {"phone_sn", storedUserText("uniqueIdentification")}};
}

void HFUserSettingViewCtr::tapaction() {
    auto sheet = ActionSheet::create("", selfAs<LegacyAlert::Delegate>(), AlertViewHelp::kCancel, {},
                                     {user_centre::kTakePhoto, user_centre::kPickPhoto});
    sheet->showInView(view());
}

// The index follows the order of the titles given in tapaction, so a change of order there must be
// made here too.
void HFUserSettingViewCtr::clickedButtonAtIndex(LegacyAlert&, int index) {
    if (index == 0) takePhoto();
    if (index == 1) LocalPhoto();
}

void HFUserSettingViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

double HFUserSettingViewCtr::heightForRow(TableView&, IndexPath) {
    return BaseTableViewCell::kGroupRowHeight;
}

ViewPtr HFUserSettingViewCtr::viewForFooter(TableView& table, int) {
    auto footer = View::create({0, 0, table.bounds().width(), kFooterHeight});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

TableViewCellPtr HFUserSettingViewCtr::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell(kCellIdentifier));
    // A reused cell is cleared before it is filled again; a new one gets the settings that are the
    // same for both rows.
    if (cell) {
        cell->clearSubViews();
    } else {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, kCellIdentifier);
        cell->setBackgroundColor(Color::clear());
        cell->contentView()->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->showBottomSeparatorLine = true;
    }
    const auto& row = dataArray.at(static_cast<std::size_t>(indexPath.row));
    cell->setAddPaperEffect(true);
    cell->contentInset = {0, 10, 0, 10};
    cell->contentSeparatorlineColor = Color::clear();
    cell->customLeftTitleLabel()->textColor = Color::black();
    auto arrow = ImageView::create({0, 0, 10, 20});
    arrow->image = Image::named("default_enter");
    cell->setCustomAccessoryView(arrow);
    // An image that can't be found leaves the image view untouched, as an empty value does with
    // the right label below.
    if (auto icon = Image::named(row.value("LeftImageKey", ""))) {
        cell->customImageView()->image = icon;
        cell->customImageView()->setFrame({0, 0, 30, 30});
    }
    cell->customLeftTitleLabel()->setText(row.value("LeftTitleKey", ""));
    if (const auto right = row.value("RightTitleKey", ""); !right.empty()) {
        cell->customRightTitleLabel()->setText(right);
        cell->customRightTitleLabel()->textColor = Color::lightGray();
    }
    // The height is the one heightForRow returns, so the content is laid out for the row's real
    // size; change them together.
    const Rect bounds{0, 0, table.frame().width(), BaseTableViewCell::kGroupRowHeight};
    cell->loadSubViewForCellRect(bounds);
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentView());
    return cell;
}
