/*
 * Turns palette numbers and packed hexadecimal values into colours; a palette number takes its
 * value from a table and then the same path as a caller's own value.
 */
#include "Classes/Core/Screens/HFColorsHelper.h"

#include <array>

#include "Classes/Core/Store/SaveUserDataHelp.h"

using platform::ui::Color;

namespace {
// Components are computed in single precision, as the palette always was.
double component(std::uint32_t byte) {
    // The mask keeps the low byte, so callers only shift: 0xC8 gives 200 / 255, about 0.784.
    return static_cast<double>(static_cast<float>(byte & 0xFF) / 255.0f);
}
}  // namespace

Color HFColorsHelper::colorForType(std::int64_t type) {
    static constexpr std::array<std::uint32_t, 9> kPalette{0xC81626, 0x323C46, 0x323C46, 0x797979, 0xE2E1E6,
                                                           0xF5F4F9, 0xF5F4F9, 0x272C2E, 0xC1C1C1};
    // The sign is tested first, so the cast to an index below never meets a negative number.
    if (type < 0 || type >= static_cast<std::int64_t>(kPalette.size())) return Color::clear();
    return colorForRGBHex(kPalette[static_cast<std::size_t>(type)]);
}

Color HFColorsHelper::colorForRGBHex(std::uint32_t rgb) {
    return Color::rgb(component(rgb >> 16), component(rgb >> 8), component(rgb), 1);
}

Color HFColorsHelper::colorForRGBAHex(std::uint32_t rgba) {
    return Color::rgb(component(rgba >> 24), component(rgba >> 16), component(rgba >> 8), component(rgba));
}

std::optional<Color> HFColorsHelper::userRoleColor() {
    auto color = SaveUserDataHelp::userBgColor();
    if (!color) return std::nullopt;
    return Color::rgb(color->red, color->green, color->blue, color->alpha);
}
