/*
 * Shows a page with only a title bar and works out from how it was opened whether a back button
 * makes sense. isPushed drives both the button's visibility at load and the action on a tap: pop
 * when pushed, dismiss when presented, nothing at a tab's root.
 */
#include "Classes/Core/Screens/StandInViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"

using namespace platform::ui;

// Options that are null, an array or a plain value become an empty object, so options() hands out
// an object.
StandInViewController::StandInViewController(std::string className, std::string title, nlohmann::json options)
    : className_(std::move(className)),
      pageTitle_(std::move(title)),
      options_(options.is_object() ? std::move(options) : nlohmann::json::object()) {}

std::int64_t StandInViewController::homeViewType() const {
    return ScreenMakers::intOption(options_, "homeViewType", 0);
}

std::int64_t StandInViewController::lockerType() const {
    return ScreenMakers::intOption(options_, "lockerType", 0);
}

bool StandInViewController::isFromFirstUsedLocker() const {
    return ScreenMakers::intOption(options_, "isFromFirstUsedLocker", 0) != 0;
}

// The root of a navigation stack counts as not pushed, since popping cannot remove it.
bool StandInViewController::isPushed() const {
    auto nav = navigationController();
    return nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() != this;
}

void StandInViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(pageTitle_);
    auto bar = createNavBarWith("HF_back_button_icon", pageTitle_, 17, true);
    // A tab's root has nothing to go back to.
    if (!bar || isPushed() || presentingViewController()) return;
    for (auto& sub : bar->subviews())
        if (std::dynamic_pointer_cast<Button>(sub)) sub->setHidden(true);
}

void StandInViewController::buttonClicked(Control&) {
    if (auto nav = navigationController(); nav && isPushed()) {
        // Pops only while this screen is on top; otherwise a second tap during the transition
        // could take away a different screen.
        if (nav->topViewController().get() == this) nav->pop(true);
        return;
    }
    if (presentingViewController()) dismiss(true);
}
