#pragma once
// The application font "Roboto Condensed": applied to whole view trees (only the face changes, every
// size stays) and to the navigation bar's title, with a fallback to the system font.

#include <optional>
#include <string>

#include "Platform/UIKit/View.h"

inline constexpr const char* kAppFontName = "Roboto Condensed";

class FontHelper {
  public:
    // A name of no installed font, or an absent view, changes nothing.
    static void resetSubViewsNewFontName(const std::string& name, const platform::ui::ViewPtr& view);
    // Labels, text fields and text views take the face at their own size; a button's title label too.
    // Every view's subviews are visited, depth first.
    static void resetSubViewsNewFont(const std::optional<platform::ui::Font>& font,
                                     const platform::ui::ViewPtr& view);
    // The navigation bars' shared title attributes become exactly that font at 17 points.
    static void resetNavigationBarFontForFontName(const std::string& name);
    // The font of that name, else the system font of that size.
    static platform::ui::Font fontWithName(const std::string& name, double size);
};
