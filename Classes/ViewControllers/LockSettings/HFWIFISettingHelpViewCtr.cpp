/*
 * Shows a static help page before a lock's Wi-Fi setup: two blocks of text and one with the
 * confirm button. viewDidLoad adds the navigation bar, then createViews builds the blocks,
 * collects them in `parts` and hands them to the base class to list. The lock record only passes
 * through, from the options by way of `lockerModel` to the Wi-Fi list that the button pushes, and
 * it may be null on the way.
 */
#include "Classes/ViewControllers/LockSettings/HFWIFISettingHelpViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/LockSettings/HFWiFiViewController.h"

using namespace platform::ui;

namespace {
constexpr double kHelpMargin = 15;

// The block is added to no view here and its origin stays at 0,0; createViews passes it on through
// `parts`, so only its height matters to the caller.
ViewPtr helpPart(const std::string& name, double height) {
    auto part = View::create({0, 0, Screen::width(), height});
    part->name = name;
    part->setBackgroundColor(Color::white());
    return part;
}

// `y` and `height` are measured inside the block. The width leaves the margin on both sides: a
// 375-point screen gives 375 - 2 * 15 = 345.
LabelPtr helpLabel(const ViewPtr& part, const std::string& name, double y, double height, const char* text) {
    auto label = part->add<Label>({kHelpMargin, y, Screen::width() - 2 * kHelpMargin, height}, name);
    label->font = FontHelper::fontWithName(kAppFontName, 13);
    // Zero lifts the line limit, so a long text wraps within the fixed height given by the caller.
    label->numberOfLines = 0;
    label->textColor = HFColorsHelper::colorForType(2);
    label->setText(text);
    return label;
}
}  // namespace

std::shared_ptr<HFWIFISettingHelpViewCtr> HFWIFISettingHelpViewCtr::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFWIFISettingHelpViewCtr>();
    screen->lockerModel = ScreenMakers::modelOption<HFUserLockerModel>(options, "lockerModel");
    return screen;
}

void HFWIFISettingHelpViewCtr::viewDidLoad() {
    HFPartsListViewController::viewDidLoad();
    navBarView = createNavBarWith(
                     {.title = kTitle, .titlesScreen = true, .systemBackButton = true, .name = "navBarView"})
                     .view;
    createViews();
}

void HFWIFISettingHelpViewCtr::createViews() {
    // The label's 90 points sit between margins of 10, which makes 110; a longer text needs both
    // heights raised together.
    wifiSettingDescriptionView = helpPart("wifiSettingDescriptionView", 110);
    wifiSettingDescriptionBottomLabel =
        helpLabel(wifiSettingDescriptionView, "wifiSettingDescriptionBottomLabel", 10, 90,
                  "门锁带有WiFi模块时，可通过蓝牙告诉门锁要连接的WiFi网络。门锁连上WiFi后，可以远程查看门锁"
                  "状态、接收门锁消息。");
    // The first label spans 10 to 70 and the second 75 to 140, leaving 5 between them and 10
    // below.
    wifiSettingReadView = helpPart("wifiSettingReadView", 150);
    wifiSettingReadViewBottomFirstLabel =
        helpLabel(wifiSettingReadView, "wifiSettingReadViewBottomFirstLabel", 10, 60,
                  "1. 设置前请靠近门锁（2米以内），并打开手机蓝牙；");
    wifiSettingReadViewBottomSecondLabel =
        helpLabel(wifiSettingReadView, "wifiSettingReadViewBottomSecondLabel", 75, 65,
                  "2. 门锁只支持2.4G的WiFi网络，请选择门锁能搜索到的网络并输入正确的WiFi密码。");
    // The 44-point button with 18 above and below fills the 80.
    wifiSettingEnsureButtonBgView = helpPart("wifiSettingEnsureButtonBgView", 80);
    ensureButton = wifiSettingEnsureButtonBgView->add<MaterialButton>(
        {kHelpMargin, 18, Screen::width() - 2 * kHelpMargin, 44}, "ensureButton");
    ensureButton->setTitle(kEnsureTitle);
    ensureButton->setTitleColor(Color::black());
    ensureButton->addTarget(selfAs<HFWIFISettingHelpViewCtr>(),
                            &HFWIFISettingHelpViewCtr::ensureButtonClicked, TouchUpInside);
    setButtonBorderAttribute(ensureButton);
    // addPartsList takes no arguments, so the blocks must be in `parts` before it is called.
    parts = {wifiSettingDescriptionView, wifiSettingReadView, wifiSettingEnsureButtonBgView};
    for (const auto& part : parts) addSeparatorLineViewForView(part);
    addPartsList();
}

void HFWIFISettingHelpViewCtr::ensureButtonClicked(Control&) {
    auto nav = navigationController();
    if (!nav) return;
    auto list = ViewController::create<HFWiFiViewController>();
    // The record is set before the push because the list looks for its lock while loading. A null
    // record is fine as long as the store has a current lock.
    list->lockerModel = lockerModel;
    nav->push(list, true);
}

void HFWIFISettingHelpViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
