/*
 * Gives screens a common look and a few helpers. Loading runs the base's set-up first, then
 * colours the view and turns off automatic scroll insets. The rest works on request: finding the
 * lock to use in the saved user data, drawing lines at a view's edges, and styling a button.
 */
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
    // A blank id counts like a missing record, so the first used lock stands in; with no such lock
    // either, the caller gets an empty string.
    if (StringNull::isBlankString(id)) {
        auto first = helper->getCurrentFirstUsedLockerData();
        id = first ? first->Id : std::nullopt;
    }
    return id.value_or("");
}

void HFBaseViewController::addSeparatorLineViewForView(const ViewPtr& view) {
    if (!view) return;
    // The view's address as text is the key, so a second call on the same view finds its lines
    // instead of adding two more.
    char key[32];
    std::snprintf(key, sizeof key, "%p", static_cast<const void*>(view.get()));
    // A copy: new lines are remembered only because the entry is written back at the end.
    SeparatorLines entry = viewSeperateLinesDict_[key];
    const Color colour = HFColorsHelper::colorForType(kSeparatorColour);
    // Lines kept from an earlier call come to the front again.
    if (!entry.upLine)
        entry.upLine = view->add<View>({0, 0, Screen::width(), kLine});
    else
        view->addSubview(entry.upLine);
    entry.upLine->setBackgroundColor(colour);
    // In a view 44 points high the line starts at 43.5 and ends on the bottom edge.
    if (!entry.downLine)
        entry.downLine = view->add<View>({0, view->frame().height() - kLine, Screen::width(), kLine});
    else
        view->addSubview(entry.downLine);
    entry.downLine->setBackgroundColor(colour);
    viewSeperateLinesDict_[key] = entry;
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
