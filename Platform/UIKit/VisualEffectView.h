#pragma once
// A visual-effect view (a blur over what lies behind it): it records its style and draws nothing.

#include <string>

#include "Platform/UIKit/View.h"

namespace platform::ui {

enum class BlurEffectStyle { ExtraLight, Light, Dark };

class VisualEffectView : public View {
  public:
    BlurEffectStyle style = BlurEffectStyle::Light;
    std::string describe() const override { return name.empty() ? "visual effect view" : name; }
};

}  // namespace platform::ui
