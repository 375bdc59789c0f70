#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"

#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace password_screens {

void makeOwnBar(HFBaseViewController& screen, const std::string& title, ImageViewPtr& bar, ButtonPtr& back,
                LabelPtr& titleLabel) {
    screen.setTitle(title);
    bar = screen.createNavBarWith("HF_back_button_icon", title, 17, true);
    bar->name = "navBarView";
    for (const auto& sub : bar->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(sub)) back = button;
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) titleLabel = label;
    }
    if (back) back->name = "leftBarButton";
    bar->setBackgroundColor(HFColorsHelper::colorForType(1));
}

}  // namespace password_screens
