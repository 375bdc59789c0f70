#pragma once
// The terminal's scroll command: the dump shows only what is on the screen, so rows below the fold
// are brought up as a finger would bring them.

#include <string>

#include "Platform/UIKit/Driver.h"

// Scrolls the list that holds the text or name until it shows (whole, when it fits). When no list
// on the screen holds it, every list is left as it was and `error` says so.
bool scrollUntilShown(platform::ui::Driver& ui, const std::string& query, std::string& error);

// Drags the first list on the screen that would bring something into view that way (its marker
// says so) by most of a page, no further than its edge; a drag that ends at the end lets the list
// load more, as on the phone.
bool scrollPage(platform::ui::Driver& ui, bool down, std::string& error);
