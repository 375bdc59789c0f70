/*
 * Writes the head row's content into a cell the caller owns, without laying it out.
 */
#include "Classes/Views/LockHeadRow.h"

using namespace platform::ui;

namespace lock_head_row {

void fill(CustomSubTitleCell& cell, const std::string& imageName, const std::string& title,
          const std::string& address, const std::optional<Color>& background) {
    cell.customContentView()->setBackgroundColor(background.value_or(Color::clear()));
    cell.contentSeparatorlineColor = Color::white();
    // For a blank name customImageView() is not even called.
    if (!imageName.empty()) cell.customImageView()->image = Image::named(imageName);
    auto titleLabel = cell.customLeftTitleLabel();
    titleLabel->setText(title);
    titleLabel->textColor = Color::white();
    auto subtitle = cell.customLeftSubTitleLabel();
    // One emptiness test decides both text and colour, so the placeholder is faded and a real
    // address is fully white; keep the two conditions identical.
    subtitle->setText(address.empty() ? kNoAddress : address);
    subtitle->textColor = address.empty() ? Color::white(1, 0.6) : Color::white();
}

}  // namespace lock_head_row
