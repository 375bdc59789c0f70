/*
 * Supplies the building blocks of the editor tables. A caller takes a neutral cell from dequeue(),
 * fills it, for the head row through fillHead(), and then has the cell lay itself out.
 * addCaption() puts a styled label into any content view. Nothing is stored between calls.
 */
#include "Classes/Views/OlderEditorRows.h"

using namespace platform::ui;

namespace older_editor_rows {

// Reuse succeeds only if the queued cell really is a CustomSubTitleCell; any other type, or an
// empty queue, leads to a new one.
CustomSubTitleCellPtr dequeue(TableView& table, const std::string& identifier, double rowHeight) {
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell(identifier));
    if (cell) {
        // Removes what the previous row put in, so that its content does not show up under the new
        // one.
        cell->clearSubViews();
    } else {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, identifier);
    }
    // From here on new and reused cells are treated alike, which resets whatever a previous row
    // changed.
    cell->setAddPaperEffect(false);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::clear());
    cell->contentInset = {1, 10, 1, 10};
    cell->setFrame({0, 0, table.frame().width(), rowHeight});
    return cell;
}

void fillHead(CustomSubTitleCell& cell, const std::string& imageName, const std::string& title,
              const std::string& address, const std::optional<Color>& background) {
    // Without a role colour the content view turns clear and the row's background shows through.
    cell.customContentView()->setBackgroundColor(background.value_or(Color::clear()));
    cell.contentSeparatorlineColor = Color::white();
    if (!imageName.empty()) cell.customImageView()->image = Image::named(imageName);
    auto titleLabel = cell.customLeftTitleLabel();
    titleLabel->setText(title);
    titleLabel->textColor = Color::white();
    auto subtitle = cell.customLeftSubTitleLabel();
    subtitle->setText(address.empty() ? kNoAddress : address);
    subtitle->textColor = address.empty() ? Color::white(1, 0.6) : Color::white();
}

// The frame is in the coordinates of the content view, which takes the label as a child; the
// returned pointer allows further changes.
LabelPtr addCaption(const ViewPtr& content, const Rect& frame, const std::string& text) {
    auto caption = content->add<Label>(frame, "caption");
    caption->setText(text);
    caption->textAlignment = TextAlignment::Right;
    caption->font = Font::system(12);
    caption->textColor = Color::rgb(125 / 255.0, 209 / 255.0, 224 / 255.0);
    caption->setBackgroundColor(Color::clear());
    return caption;
}

}  // namespace older_editor_rows
