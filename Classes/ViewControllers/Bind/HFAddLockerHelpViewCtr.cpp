/*
 * Builds the help page shown before a lock search: two blocks of instructions and a start button,
 * stacked under a navigation bar. The texts, block heights and the class name of the next screen
 * come from page(), so a subclass changes the page by overriding that one method. viewDidLoad
 * turns them into views, and startButtonClicked reads page() again to make and push the search
 * screen.
 */
#include "Classes/ViewControllers/Bind/HFAddLockerHelpViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Bind/BindScreens.h"

using namespace platform::ui;
using bind_screens::kMargin;

namespace {
// The lines share what is left of the height after 50 points for heading and margins. With height
// 236 and four lines, each gets 46.5 points; the last starts at 184.5 and ends at 231, 5 above the
// bottom. A null title returns a bare white view before the division by the line count.
ViewPtr part(const std::string& name, double height, const char* title,
             const std::vector<const char*>& lines) {
    const double width = Screen::width();
    auto view = View::create({0, 0, width, height});
    view->name = name;
    view->setBackgroundColor(Color::white());
    if (!title) return view;
    auto heading = view->add<Label>({kMargin, 10, width - 2 * kMargin, 30}, name + "Title");
    heading->setText(title);
    heading->font = FontHelper::fontWithName(kAppFontName, 16);
    const int count = static_cast<int>(lines.size());
    const double step = (height - 50) / count;
    for (int i = 0; i < count; ++i) {
        auto line = view->add<Label>({kMargin, 45 + i * step, width - 2 * kMargin, step});
        // Zero lifts the line limit, as in UIKit, so a long text wraps within its share of the
        // height.
        line->numberOfLines = 0;
        line->setText(lines[i]);
        line->font = FontHelper::fontWithName(kAppFontName, 14);
        line->textColor = HFColorsHelper::colorForType(3);
    }
    return view;
}

}  // namespace

// Built once on first use and returned by reference, so it outlives the callers. The heights go by
// position: help block, reading block, button block.
const HFAddLockerHelpViewCtr::Page& HFAddLockerHelpViewCtr::page() const {
    static const Page kPage{
        kTitle,
        {236, 264, 80},
        "添加前请确认",
        {"1. 确认门锁已装好电池，并已通电；", "2. 手机打开蓝牙，靠近门锁（2米以内）；",
         "3. 按门锁面板唤醒门锁，门锁开始广播；", "4. 点击下方的按钮，搜索附近的门锁。"},
        "添加须知",
        {"· 一把门锁只能被一个账号添加，添加者即为门锁管理员；",
         "· 已被安装的门锁显示为“已安装”，不能再次添加；", "· 添加过程中请勿离开门锁，保持手机蓝牙开启；",
         "· 添加成功后可为门锁设置备注名、WiFi和功能密码。"},
        "HFSearchAndAddLockerViewCtr"};
    return kPage;
}

void HFAddLockerHelpViewCtr::viewDidLoad() {
    HFPartsListViewController::viewDidLoad();
    const auto& shown = page();
    navBarVIew =
        createNavBarWith(
            {.title = shown.title, .titlesScreen = true, .systemBackButton = true, .name = "navBarVIew"})
            .view;

    addLockHelpView = part("addLockHelpView", shown.heights[0], shown.helpTitle, shown.helpLines);
    addLockReadView = part("addLockReadView", shown.heights[1], shown.readTitle, shown.readLines);
    startBindButtonBgView = part("startBindButtonBgView", shown.heights[2], nullptr, {});
    // 18 points above and 44 of button leave 18 below in the 80-point block, which centres the
    // button.
    startButton = startBindButtonBgView->add<MaterialButton>({kMargin, 18, Screen::width() - 2 * kMargin, 44},
                                                             "startButton");
    startButton->setTitle(kStartTitle);
    startButton->setTitleColor(Color::black());
    startButton->addTarget(selfAs<HFAddLockerHelpViewCtr>(), &HFAddLockerHelpViewCtr::startButtonClicked,
                           TouchUpInside);
    setButtonBorderAttribute(startButton);
    // The list is filled before addPartsList, which takes no arguments. In the loop below, `part`
    // is a view and hides the helper function of that name.
    parts = {addLockHelpView, addLockReadView, startBindButtonBgView};
    for (const auto& part : parts) addSeparatorLineViewForView(part);
    addPartsList();
}

void HFAddLockerHelpViewCtr::startButtonClicked(Control&) {
    auto nav = navigationController();
    if (!nav) return;
    // The next screen is made from its class name as text, so renaming that class means changing
    // the text in page() too. Without a screen the page stays as it is.
    if (auto search = ScreenMakers::make(page().searchClass)) nav->push(search, true);
}

void HFAddLockerHelpViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
