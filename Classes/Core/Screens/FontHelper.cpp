/*
 * Swaps the typeface of text while leaving its size alone. The name-based resets look the font up
 * first and do nothing when it is not found; the tree walk then resizes that one font for each
 * text it meets. Only fontWithName falls back to another font.
 */
#include "Classes/Core/Screens/FontHelper.h"

#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/ViewController.h"

using namespace platform::ui;

namespace {
// For view trees only a lookup size, since withSize replaces it; for the navigation bar's title it
// is the final size.
constexpr double kProbeSize = 17;
}

void FontHelper::resetSubViewsNewFontName(const std::string& name, const ViewPtr& view) {
    if (!view) return;
    if (auto font = Font::named(name, kProbeSize)) resetSubViewsNewFont(font, view);
}

void FontHelper::resetSubViewsNewFont(const std::optional<Font>& font, const ViewPtr& view) {
    if (!font || !view) return;
    if (auto label = std::dynamic_pointer_cast<Label>(view)) {
        // The size comes from the font being replaced: a 12-point label given the 17-point font
        // stays at 12.
        label->font = font->withSize(label->font.pointSize);
    } else if (auto field = std::dynamic_pointer_cast<TextField>(view)) {
        field->font = font->withSize(field->font.pointSize);
    } else if (auto text = std::dynamic_pointer_cast<TextView>(view)) {
        text->font = font->withSize(text->font.pointSize);
    } else if (auto button = std::dynamic_pointer_cast<Button>(view)) {
        auto& title = button->titleLabel();
        if (title) title->font = font->withSize(title->font.pointSize);
    }
    // A copy: nothing here changes the tree, but a subclass's layout might.
    auto subviews = view->subviews();
    for (auto& subview : subviews) resetSubViewsNewFont(font, subview);
}

void FontHelper::resetNavigationBarFontForFontName(const std::string& name) {
    if (auto font = Font::named(name, kProbeSize))
        NavigationBar::appearance().titleTextAttributes = {std::nullopt, font};
}

Font FontHelper::fontWithName(const std::string& name, double size) {
    return Font::withName(name, size);
}
