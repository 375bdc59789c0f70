#pragma once
// What the password screens share: their own 64-point bar (palette colour 1, the back image, the
// title) with its parts found, and their view models made on first use with the screen as theirs.

#include <memory>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/UIKit.h"

namespace password_screens {

// The side margin of the password screens' forms and pop-ups.
inline constexpr double kMargin = 15;

// Titles the screen and gives it its own bar; the bar's back button calls the screen's buttonClicked
// and is named "leftBarButton".
void makeOwnBar(HFBaseViewController& screen, const std::string& title, platform::ui::ImageViewPtr& bar,
                platform::ui::ButtonPtr& back, platform::ui::LabelPtr& titleLabel);

// The held model, made first when there is none, with the screen as its screen.
template <class Model>
const std::shared_ptr<Model>& modelOf(std::shared_ptr<Model>& held, platform::ui::ViewController& screen) {
    if (!held) {
        held = std::make_shared<Model>();
        held->setCurrentViewController(screen.selfAs<platform::ui::ViewController>());
    }
    return held;
}

}  // namespace password_screens
