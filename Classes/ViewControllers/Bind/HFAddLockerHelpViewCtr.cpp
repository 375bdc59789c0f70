#include "Classes/ViewControllers/Bind/HFAddLockerHelpViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Bind/BindScreens.h"
#include "Classes/ViewControllers/Bind/HFSearchAndAddLockerViewCtr.h"

using namespace platform::ui;
using bind_screens::kMargin;

namespace {
constexpr double kPartHeights[] = {236, 264, 80};

const char* const kHelpLines[] = {
    "1. 确认门锁已装好电池，并已通电；", "2. 手机打开蓝牙，靠近门锁（2米以内）；",
    "3. 按门锁面板唤醒门锁，门锁开始广播；", "4. 点击下方的按钮，搜索附近的门锁。"};
const char* const kReadLines[] = {
    "· 一把门锁只能被一个账号添加，添加者即为门锁管理员；", "· 已被安装的门锁显示为“已安装”，不能再次添加；",
    "· 添加过程中请勿离开门锁，保持手机蓝牙开启；", "· 添加成功后可为门锁设置备注名、WiFi和功能密码。"};

ViewPtr part(const std::string& name, double height, const char* title, const char* const* lines, int count) {
    const double width = Screen::width();
    auto view = View::create({0, 0, width, height});
    view->name = name;
    view->setBackgroundColor(Color::white());
    if (!title) return view;
    auto heading = view->add<Label>({kMargin, 10, width - 2 * kMargin, 30}, name + "Title");
    heading->setText(title);
    heading->font = FontHelper::fontWithName(kAppFontName, 16);
    const double step = (height - 50) / count;
    for (int i = 0; i < count; ++i) {
        auto line = view->add<Label>({kMargin, 45 + i * step, width - 2 * kMargin, step});
        line->numberOfLines = 0;
        line->setText(lines[i]);
        line->font = FontHelper::fontWithName(kAppFontName, 14);
        line->textColor = HFColorsHelper::colorForType(3);
    }
    return view;
}

}  // namespace

void HFAddLockerHelpViewCtr::registerMakers() {
    ScreenMakers::registerMaker("HFAddLockerHelpViewCtr", [](const nlohmann::json&) {
        return ViewController::create<HFAddLockerHelpViewCtr>();
    });
    ScreenMakers::registerMaker("HFAddGatewayViewCtr", [](const nlohmann::json&) {
        return ViewController::create<HFAddGatewayViewCtr>();
    });
}

void HFAddLockerHelpViewCtr::viewDidLoad() {
    HFPartsListViewController::viewDidLoad();
    navBarVIew = createBackBar(kTitle, "navBarVIew");

    addLockHelpView = part("addLockHelpView", kPartHeights[0], "添加前请确认", kHelpLines, 4);
    addLockReadView = part("addLockReadView", kPartHeights[1], "添加须知", kReadLines, 4);
    startBindButtonBgView = part("startBindButtonBgView", kPartHeights[2], nullptr, nullptr, 0);
    startButton = startBindButtonBgView->add<MaterialButton>({kMargin, 18, Screen::width() - 2 * kMargin, 44},
                                                             "startButton");
    startButton->setTitle(kStartTitle);
    startButton->setTitleColor(Color::black());
    startButton->addTarget(selfAs<HFAddLockerHelpViewCtr>(), &HFAddLockerHelpViewCtr::startButtonClicked,
                           TouchUpInside);
    setButtonBorderAttribute(startButton);
    parts = {addLockHelpView, addLockReadView, startBindButtonBgView};
    for (const auto& part : parts) addSeparatorLineViewForView(part);
    addPartsList();
}

void HFAddLockerHelpViewCtr::startButtonClicked(Control&) {
    if (auto nav = navigationController())
        nav->push(ViewController::create<HFSearchAndAddLockerViewCtr>(), true);
}

void HFAddLockerHelpViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
