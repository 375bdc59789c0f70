#include "Classes/Core/Screens/HFBaseViewController.h"

#include <cstdio>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace {
constexpr std::int64_t kBackgroundColour = 5, kSeparatorColour = 4;
constexpr double kLine = 0.5;
}  // namespace

void HFBaseViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(HFColorsHelper::colorForType(kBackgroundColour));
    automaticallyAdjustsScrollViewInsets = false;
}

std::string HFBaseViewController::getCurrentLockerId() const {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    auto current = helper->getCurrentLockerData();
    std::optional<std::string> id = current ? current->Id : std::nullopt;
    if (StringNull::isBlankString(id)) {
        auto first = helper->getCurrentFirstUsedLockerData();
        id = first ? first->Id : std::nullopt;
    }
    return id.value_or("");
}

void HFBaseViewController::addSeparatorLineViewForView(const ViewPtr& view) {
    if (!view) return;
    char key[32];
    std::snprintf(key, sizeof key, "%p", static_cast<const void*>(view.get()));
    SeparatorLines entry = viewSeperateLinesDict_[key];
    const Color colour = HFColorsHelper::colorForType(kSeparatorColour);
    if (!entry.upLine) entry.upLine = View::create({0, 0, Screen::width(), kLine});
    entry.upLine->setBackgroundColor(colour);
    view->addSubview(entry.upLine);
    if (!entry.downLine)
        entry.downLine = View::create({0, view->frame().height() - kLine, Screen::width(), kLine});
    entry.downLine->setBackgroundColor(colour);
    view->addSubview(entry.downLine);
    viewSeperateLinesDict_[key] = entry;
}

ImageViewPtr HFBaseViewController::createBackBar(const std::string& title, const std::string& barName) {
    createLeftNavBarButton("HF_back_button_icon", "");
    ImageViewPtr bar;
    ButtonPtr back;
    LabelPtr titleLabel;
    makeOwnBar(title, bar, back, titleLabel);
    bar->name = barName;
    return bar;
}

void HFBaseViewController::setButtonBorderAttribute(const MaterialButtonPtr& button) {
    if (!button) return;
    button->setRaised(false);
    button->setBackgroundColor(Color::clear());
    button->material.backgroundFadeColor = Color::white(1, 0.2);
    button->material.tapCircleColor = Color::white(0, 0.2);
    button->layer()->borderColor = Color::black();
    button->layer()->borderWidth = 0.5;
    button->layer()->cornerRadius = 3;
    button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
}

HFBaseViewController::OwnNavBar HFBaseViewController::addOwnNavBar(const std::string& title) {
    OwnNavBar bar;
    bar.navBarView = createNavBarWith("HF_back_button_icon", title, 17, true);
    bar.navBarView->name = "navBarView";
    for (const auto& sub : bar.navBarView->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(sub)) bar.leftBarButton = button;
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) bar.titleLabel = label;
    }
    if (bar.leftBarButton) bar.leftBarButton->name = "leftBarButton";
    return bar;
}

void HFBaseViewController::makeOwnBar(const std::string& title, ImageViewPtr& bar, ButtonPtr& back,
                                      LabelPtr& titleLabel) {
    setTitle(title);
    auto own = addOwnNavBar(title);
    bar = own.navBarView;
    if (own.leftBarButton) back = own.leftBarButton;
    if (own.titleLabel) titleLabel = own.titleLabel;
}

double HFBaseViewController::makeBarOrTitle(const std::string& title, ImageViewPtr& bar, ButtonPtr& back,
                                            LabelPtr& titleLabel) {
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        setTitle(title);
        createLeftNavBarButton("HF_back_button_icon", "");
        return 0;
    }
    makeOwnBar(title, bar, back, titleLabel);
    return kBarHeight;
}
