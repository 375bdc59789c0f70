/*
 * Shows three stored account values as rows and opens a change screen for two of them. Data flows
 * one way: addData reads the store into dataArray, the table asks cellForRow for cells, and each
 * cell draws its dictionary. The change notifications only trigger another addData, so a new value
 * must be in the store before it is announced. The row order is fixed in three places that must
 * agree: addData, cellForRow and didSelectRow.
 */
#include "Classes/ViewControllers/Account/PeopleSettingViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/UserCentreSupport.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;
using nlohmann::json;

// --- PeopleSettingTableViewCell --------------------------------------------------------------

void PeopleSettingTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    setFrame({0, 0, 320, PeopleSettingViewController::kRowHeight});
    bgView = panel();
    // The panel leaves 5 above and below within the row's 70. Inside its width of 300 the left
    // text ends at 155, where the right text begins; that one ends at 265, and the arrow spans 270
    // to 290.
    bgView->setFrame({10, 5, 300, 60});
    headImg = bgView->add<ImageView>({0, 0, 60, 60});
    letfLabel = bgView->add<Label>({65, 15, 90, 30});
    rightLabel = bgView->add<Label>({155, 15, 110, 30});
    rightLabel->textAlignment = TextAlignment::Right;
    arrowImg = bgView->add<ImageView>({270, 20, 20, 20});
}

void PeopleSettingTableViewCell::awakeFromNib() {
    PanelCell::awakeFromNib();
    letfLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    rightLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    auto& paper = customPaperView();
    // The paper view is moved first, because its frame is then measured in the panel's coordinates
    // and the panel's bounds cover it exactly. The mask keeps it so when the panel is resized.
    movePaperViewInto(bgView);
    paper->setFrame(bgView->bounds());
    paper->autoresizingMask = FlexibleWidth | FlexibleHeight;
}

void PeopleSettingTableViewCell::showModel(const json& dictionary) {
    arrowImg->image = Image::named("default_enter");
    setContentImageNamed(headImg, cellText(dictionary, "userHeadImg"));
    setContentImageInsets(*headImg, {15, 18, 15, 12});
    // A missing text becomes an empty one, so a reused cell does not keep the words of its former
    // row.
    letfLabel->setText(cellText(dictionary, "userLeftLable").value_or(""));
    rightLabel->setText(cellText(dictionary, "userRightLabel").value_or(""));
}

void PeopleSettingTableViewCell::setIsHidenArrowImg(bool hide) {
    isHidenArrowImg_ = hide;
    arrowImg->setHidden(hide);
}

void PeopleSettingTableViewCell::setIsCilckEffect(bool on) {
    isCilckEffect_ = on;
    setAddPaperEffect(on);
}

// --- PeopleSettingViewController -------------------------------------------------------------

void PeopleSettingViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    dataArray.clear();
    createNavBarWith("navBar_left_back", kTitle, 17, true)->name = "navBarView";
    // Both announcements end in addData, which reads all the values again whichever one changed.
    observe<PeopleSettingViewController>(user_centre::kNameChanged, &PeopleSettingViewController::changeName);
    observe<PeopleSettingViewController>(kNumberChanged, &PeopleSettingViewController::changeIphonenumber);
    settingTableView = view()->add<TableView>(
        {0, kBarHeight, Screen::width(), view()->bounds().height() - kBarHeight}, "settingTableView");
    settingTableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    // The list is short enough to stand still: three rows of 70 take 210.
    settingTableView->scrollEnabled = false;
    settingTableView->separatorStyle = TableView::SeparatorStyle::None;
    settingTableView->setBackgroundColor(Color::clear());
    settingTableView->dataSource = selfAs<TableViewDataSource>();
    settingTableView->setDelegate(selfAs<TableViewDelegate>());
    // Called last because it reloads settingTableView, which must exist by then.
    addData();
}

void PeopleSettingViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void PeopleSettingViewController::addData() {
    // A key that is not in the store shows as an empty text, so there are three rows even without
    // a profile.
    const auto stored = [](const char* key) { return SaveUserDataHelp::readUserText(key).value_or(""); };
    mobile = stored("iphoneNumber");
    dataArray = {
        makeCellDictionary({{"userLeftLable", "用户名"},
                            {"userRightLabel", stored("userName")},
                            {"userHeadImg", "default_changeName"}}),
        makeCellDictionary({{"userLeftLable", "姓名"},
                            {"userRightLabel", stored("nickName")},
                            {"userHeadImg", "default_changeName"}}),
        makeCellDictionary({{"userLeftLable", "手机号码"},
                            {"userRightLabel", mobile},
                            {"userHeadImg", "setting_iphonenumber"}}),
    };
    settingTableView->reloadData();
}

void PeopleSettingViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

TableViewCellPtr PeopleSettingViewController::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<PeopleSettingTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    // What is the same for all rows is set once, when the cell is made. The arrow, the ripple and
    // the texts depend on the row and are set each time, since a reused cell may come from another
    // row.
    if (!cell) {
        cell = PeopleSettingTableViewCell::create(kCellIdentifier);
        cell->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
    }
    // The account row cannot be changed: it loses the arrow and the ripple here, and didSelectRow
    // opens nothing for it.
    const bool first = indexPath.row == 0;
    cell->setIsHidenArrowImg(first);
    cell->setIsCilckEffect(!first);
    cell->setModelDic(dataArray.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void PeopleSettingViewController::didSelectRow(TableView&, IndexPath indexPath) {
    // The values are read from the store at the tap, not taken from the texts on show.
    const auto stored = [](const char* key) { return SaveUserDataHelp::readUserText(key).value_or(""); };
    ViewControllerPtr next;
    if (indexPath.row == 1)
        next = ScreenMakers::make("ChangeNameViewController",
                                  {{"mobile", stored("iphoneNumber")}, {"name", stored("nickName")}});
    if (indexPath.row == 2)
        next = ScreenMakers::make("ChangeIphoneNmuberViewController",
                                  {{"iphoneNumer", stored("iphoneNumber")}, {"count", 1}});
    // For row 0, or when no screen could be made, next is still null and nothing is pushed.
    if (next)
        if (auto nav = navigationController()) nav->push(next, true);
}
