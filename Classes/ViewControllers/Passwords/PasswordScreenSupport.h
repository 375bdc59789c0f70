#pragma once
// What the password screens share: their side margin and their view models made on first use with
// the screen as theirs.

#include <memory>

#include "Platform/UIKit/UIKit.h"

namespace password_screens {

// The side margin of the password screens' forms and pop-ups.
inline constexpr double kMargin = 15;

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
