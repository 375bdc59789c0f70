/*
 * Passes a title and three bar view pointers straight on to the screen's own makeOwnBar, adding no
 * layout.
 */
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"

using namespace platform::ui;

namespace password_screens {

void makeOwnBar(HFBaseViewController& screen, const std::string& title, ImageViewPtr& bar, ButtonPtr& back,
                LabelPtr& titleLabel) {
    screen.makeOwnBar(title, bar, back, titleLabel);
}

}  // namespace password_screens
