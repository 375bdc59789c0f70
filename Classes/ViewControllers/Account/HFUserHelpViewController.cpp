/*
 * Builds a fixed table of two sections: a help row described by a JSON entry, and a contact row
 * showing a block of views that the screen builds once and keeps. viewDidLoad makes the bar, the
 * table and the block, then styles them, adds the row data and reloads; after that the table's
 * callbacks read dataArray for section 0 and the block for section 1. A tap on the help row makes
 * the screen named in its entry and pushes it, while the two contact buttons have handlers of
 * their own. The row and both buttons report a usage event before they act.
 */
#include "Classes/ViewControllers/Account/HFUserHelpViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Services/Pasteboard.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
constexpr const char* kUserHelpCellID = "titleCell";
constexpr const char* kUserHelpContactCellID = "normalCell";
constexpr double kUserHelpRowHeight = 55;
constexpr double kUserHelpContactHeight = 110;
constexpr const char* kUserHelpPhoneScheme = "tel://";
}  // namespace

std::string HFUserHelpViewController::customerServicePhone() {
    return platform::Settings::shared().get(kPhoneSetting, kDefaultPhone);
}

std::string HFUserHelpViewController::serviceAccountName() {
    return platform::Settings::shared().get(kAccountSetting, kDefaultAccount);
}

// The flag is set before the screen is handed out, because addData reads it to pick the help page
// and the row is not rebuilt afterwards.
std::shared_ptr<HFUserHelpViewController> HFUserHelpViewController::fromOptions(const json& options) {
    auto screen = ViewController::create<HFUserHelpViewController>();
    screen->isMorvane = ScreenMakers::intOption(options, "isMorvane", 0) != 0;
    return screen;
}

void HFUserHelpViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    navBarView = createNavBarWith(
                     {.title = kTitle, .titlesScreen = true, .systemBackButton = true, .name = "navBarView"})
                     .view;
    const double top = kBarHeight;
    tableView =
        view()->add<TableView>({0, top, Screen::width(), view()->bounds().height() - top}, "tableView");
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    // The block has to exist before resetSubViews, which dereferences its buttons and lines, and
    // before the reload, since heightForRow asks the block for its height.
    makeContactBlock();
    resetSubViews();
    addData();
    tableView->reloadData();
}

// Makes the block as two halves of 110 / 2 = 55 points, the phone one at y 0 and the account one
// at y 55. The label texts are read from the settings here, so a later change of a setting does
// not reach them, though the button handlers read it again on a tap.
void HFUserHelpViewController::makeContactBlock() {
    const double width = Screen::width(), half = kUserHelpContactHeight / 2;
    userHelpContentBgView = View::create({0, 0, width, kUserHelpContactHeight});
    userHelpContentBgView->name = "userHelpContentBgView";
    userHelpContentBgView->setBackgroundColor(Color::white());
    // Lays out one half and stores its views through the reference parameters, so both halves
    // share one geometry. On a screen 375 wide the value label runs from 105 to 280 and the button
    // from 290 to 360, which leaves 10 points between them and 15 at the right edge.
    const auto block = [&](double y, ViewPtr& bg, LabelPtr& des, const char* desText, LabelPtr& value,
                           const std::string& valueText, MaterialButtonPtr& button, const char* buttonName,
                           const char* title, void (HFUserHelpViewController::*action)(Control&)) {
        bg = userHelpContentBgView->add<View>({0, y, width, half});
        des = bg->add<Label>({15, 12, 90, 30});
        des->setText(desText);
        value = bg->add<Label>({105, 12, width - 200, 30});
        value->setText(valueText);
        button = bg->add<MaterialButton>({width - 85, 10, 70, 34}, buttonName);
        button->setTitle(title);
        button->setTitleColor(Color::black());
        button->addTarget(selfAs<HFUserHelpViewController>(), action, TouchUpInside);
    };
    block(0, phoneCallHelpBgView, phoneCallDesLabel, "客服电话：", phoneCallLabel, customerServicePhone(),
          phoneCallButton, "phoneCallButton", "拨打", &HFUserHelpViewController::phoneCallButtonClicked);
    block(half, weichatHelpeBgView, weiChatDesLabel, "微信服务号：", weiChatLabel, serviceAccountName(),
          weichatCopyButtonView, "weichatCopyButton", "复制", &HFUserHelpViewController::weichatCopyButton);
    userHelpBgViewTopSeparaterLine = userHelpContentBgView->add<View>({0, 0, width, 0.5});
    // Both lower lines lie inside their half, at 55 - 0.5 = 54.5 with a height of 0.5, so they end
    // exactly at its edge.
    bottomSeparaterLine = phoneCallHelpBgView->add<View>({15, half - 0.5, width - 15, 0.5});
    weiChatBottomSeparaterLine = weichatHelpeBgView->add<View>({0, half - 0.5, width, 0.5});
}

void HFUserHelpViewController::resetSubViews() {
    automaticallyAdjustsScrollViewInsets = false;
    // With scrolling off, rows added beyond the table's height could not be reached.
    tableView->scrollEnabled = false;
    tableView->setBackgroundColor(Color::clear());
    setButtonBorderAttribute(phoneCallButton);
    setButtonBorderAttribute(weichatCopyButtonView);
    userHelpBgViewTopSeparaterLine->setBackgroundColor(HFColorsHelper::colorForType(4));
    bottomSeparaterLine->setBackgroundColor(HFColorsHelper::colorForType(6));
    weiChatBottomSeparaterLine->setBackgroundColor(HFColorsHelper::colorForType(6));
}

// Appends rather than replaces, so a second call would show the help row twice. "Controller" is
// the class name that didSelectRow hands to ScreenMakers.
void HFUserHelpViewController::addData() {
    dataArray.push_back(
        {{"LeftImageKey", "HF_Locker_setting_user_help_document"},
         {"LeftTitleKey", "帮助文档"},
         {"Controller", isMorvane ? "HelpViewController" : "HFHelpAndAboutZKViewController"}});
}

int HFUserHelpViewController::numberOfRows(TableView&, int section) {
    return section == 0 ? static_cast<int>(dataArray.size()) : 1;
}

// Section 1 takes its height from the block itself, 110, so the row follows if the block is
// resized.
double HFUserHelpViewController::heightForRow(TableView&, IndexPath indexPath) {
    return indexPath.section == 0 ? kUserHelpRowHeight : userHelpContentBgView->frame().height();
}

ViewPtr HFUserHelpViewController::viewForFooter(TableView& table, int) {
    auto footer = View::create({0, 0, table.bounds().width(), 7});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

TableViewCellPtr HFUserHelpViewController::cellForRow(TableView& table, IndexPath indexPath) {
    // The two reuse ids keep the kinds of cell apart: this one holds the shared block, while the
    // help row needs a CustomSubTitleCell.
    if (indexPath.section == 1) {
        auto cell = table.dequeueReusableCell(kUserHelpContactCellID);
        if (!cell) cell = TableViewCell::create(TableViewCell::Style::Subtitle, kUserHelpContactCellID);
        cell->setBackgroundColor(Color::white());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        Rect frame = userHelpContentBgView->frame();
        // Only the width and origin are reset; the height is kept because heightForRow reads it
        // from this frame.
        userHelpContentBgView->setFrame({0, 0, Screen::width(), frame.height()});
        cell->contentView()->addSubview(userHelpContentBgView);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell(kUserHelpCellID));
    if (!cell) {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, kUserHelpCellID);
        cell->setBackgroundColor(Color::white());
        cell->contentView()->setBackgroundColor(Color::white());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->bottomSeparatorlineColor = HFColorsHelper::colorForType(4);
        cell->showContentSeparatorLine = false;
        cell->setCustomAccessoryView(ImageView::create({0, 0, 30, 30}));
    }
    // From here on the work is repeated for new and reused cells alike; what does not depend on
    // the row was set once at creation.
    cell->clearSubViews();
    if (auto arrow = std::dynamic_pointer_cast<ImageView>(cell->customAccessoryView())) {
        setContentImage(*arrow, Image::named("back_member"));
        setContentImageInsets(*arrow, {5, 5, 5, 5});
    }
    const auto& row = dataArray.at(static_cast<std::size_t>(indexPath.row));
    cell->addSpearatorLineForGrounpCellCount(static_cast<long>(dataArray.size()), indexPath,
                                             kUserHelpRowHeight);
    cell->setAddPaperEffect(true);
    cell->contentInset = {0, -5, 0, 5};
    cell->contentSeparatorlineColor = Color::clear();
    cell->customImageView()->image = Image::named(row.value("LeftImageKey", ""));
    cell->customImageView()->setFrame({0, 0, 30, 30});
    cell->customLeftTitleLabel()->setText(row.value("LeftTitleKey", ""));
    cell->customLeftTitleLabel()->font = Font::system(14);
    cell->customLeftTitleLabel()->textColor = HFColorsHelper::colorForType(1);
    cell->loadSubViewForCellRect({0, 0, table.bounds().width(), kUserHelpRowHeight});
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentView());
    return cell;
}

// Reads the stored lock kind at the moment of the action. A kind other than "2" or "1", or none
// stored, which becomes an empty string, sends nothing. For the help row, kind "2" sends 060526
// and kind "1" sends 060319.
void HFUserHelpViewController::sendEvent(const char* kindTwo, const char* kindOne) {
    const auto kind = SaveUserDataHelp::readUserText("lock_kind").value_or("");
    if (kind == "2") StatisticsHelper::clickLogEventWithEventID(kindTwo);
    if (kind == "1") StatisticsHelper::clickLogEventWithEventID(kindOne);
}

void HFUserHelpViewController::didSelectRow(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    // Section 1 leaves before the event is sent, so a tap beside the contact buttons is not
    // counted.
    if (indexPath.section != 0) return;
    sendEvent("060526", "060319");
    const auto name = dataArray.at(static_cast<std::size_t>(indexPath.row)).value("Controller", "");
    // Just the HFHelpAndAboutZKViewController page is given an option; the other one gets null
    // JSON. Without a made page or a navigation controller, the tap ends here.
    auto page =
        ScreenMakers::make(name, name == "HFHelpAndAboutZKViewController" ? json{{"webType", 0}} : json());
    if (auto nav = navigationController(); nav && page) nav->push(page, true);
}

void HFUserHelpViewController::phoneCallButtonClicked(Control&) {
    sendEvent("060527", "060320");
    const auto number = customerServicePhone();
    const auto address = std::string(kUserHelpPhoneScheme) + number;
    if (!Application::shared().canOpenURL(address)) return;
    // Button 1 is the second in the list, the confirming one. The address is captured by value so
    // that the callback does not depend on this method's locals.
    presentAlertWhenPossible("温馨提示", kCallPrompt + number, {"取消", "确定"}, -1, [address](int button) {
        if (button == 1) Application::shared().openURL(address);
    });
}

// Copies the setting as it stands now, or the default name, and not the label's text.
void HFUserHelpViewController::weichatCopyButton(Control&) {
    sendEvent("060528", "060321");
    platform::Pasteboard::generalPasteboard().setString(serviceAccountName());
    presentAlertWhenPossible("温馨提示", kCopied, {"确定"}, -1, nullptr);
}

void HFUserHelpViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
