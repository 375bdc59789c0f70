#pragma once
// The palette: the application's colours by type number, and colours from hexadecimal values.

#include <cstdint>
#include <optional>

#include "Platform/UIKit/Graphics.h"

class HFColorsHelper {
  public:
    // 0 accent red, 1 and 2 dark slate, 3 grey, 4 light grey, 5 and 6 pale, 7 near black, 8 silver;
    // any other number the clear colour.
    static platform::ui::Color colorForType(std::int64_t type);
    // 0xRRGGBB (higher bits ignored), opaque.
    static platform::ui::Color colorForRGBHex(std::uint32_t rgb);
    // 0xRRGGBBAA.
    static platform::ui::Color colorForRGBAHex(std::uint32_t rgba);
    // The panel colour of the user's role on the current lock (SaveUserDataHelp::userBgColor).
    static std::optional<platform::ui::Color> userRoleColor();
};
