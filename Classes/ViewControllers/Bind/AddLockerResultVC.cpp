/*
 * Lays out one result page for three outcomes. Subclasses supply the text through message() and
 * the way out through leave(), where both the confirm button and the own bar's back button end.
 */
#include "Classes/ViewControllers/Bind/AddLockerResultVC.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"

using namespace platform::ui;

void AddLockerResultVC::viewDidLoad() {
    AddLockerBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    addOwnBar();
    messageLabel = view()->add<Label>({20, kBarHeight + 120, Screen::width() - 40, 40}, "messageLabel");
    messageLabel->setText(message());
    messageLabel->textAlignment = TextAlignment::Center;
    messageLabel->font = FontHelper::fontWithName(kAppFontName, 20);
    ensureButton = addFlowButton(kEnsureTitle, "ensureButton", &AddLockerResultVC::ensureButtonClicked);
}

void AddLockerResultVC::viewWillAppear(bool animated) {
    AddLockerBaseViewController::viewWillAppear(animated);
    thinBottomLine();
}

void AddLockerResultVC::ensureButtonClicked(Control&) {
    leave();
}

void AddLockerResultVC::backButtonClicked(Control&) {
    leave();
}

// Failure's leave() comes here: popping by class name goes back to a progress screen already on
// the stack instead of making another.
void AddLockerFailedVC::popToBindProgressViewController() {
    popToFirstOf({kProgressClass});
}
