/*
 * Shows a short explanation of the hand-over and a button that opens the form for it. viewDidLoad
 * builds the page from pageTitle and guideText, and a tap on the button pushes the screen that
 * makeForm returns.
 */
#include "Classes/ViewControllers/LockSettings/HFGuideToBleLockViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/LockSettings/HFTurnBleLockOverViewController.h"

using namespace platform::ui;

void HFGuideToBleLockViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // The title is set on the controller and again in the screen's own bar below; both read
    // pageTitle so they agree.
    setTitle(pageTitle());
    view()->setBackgroundColor(Color::white());
    navView = createNavBarWith("HF_back_button_icon", pageTitle(), 17, true);
    navView->name = "navView";
    navView->setBackgroundColor(HFColorsHelper::colorForType(1));
    const double width = Screen::width();
    auto guide = view()->add<Label>({20, 100, width - 40, 120}, "guideLabel");
    // Zero lifts the line limit, so the text wraps within the label's height of 120.
    guide->numberOfLines = 0;
    guide->setText(guideText());
    guide->font = FontHelper::fontWithName(kAppFontName, 15);
    guide->textColor = HFColorsHelper::colorForType(2);
    changeBtn = view()->add<MaterialButton>({20, 250, width - 40, 44}, "changeBtn");
    changeBtn->setTitle("开始移交");
    changeBtn->setTitleColor(Color::black());
    setButtonBorderAttribute(changeBtn);
    changeBtn->addTarget(selfAs<HFGuideToBleLockViewController>(),
                         &HFGuideToBleLockViewController::turnGatewayOver, TouchUpInside);
}

std::string HFGuideToBleLockViewController::guideText() const {
    return "移交后，门锁将归接收用户所有，您将不再拥有该门锁。可输入派工单号，自动填写移交信息。";
}

ViewControllerPtr HFGuideToBleLockViewController::makeForm() const {
    // A new form for each push, so input from an earlier visit does not come back.
    return ViewController::create<HFTurnBleLockOverViewController>();
}

void HFGuideToBleLockViewController::turnGatewayOver(Control&) {
    // Without a navigation controller no form is made and the tap does nothing.
    if (auto nav = navigationController()) nav->push(makeForm(), true);
}

void HFGuideToBleLockViewController::back(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
