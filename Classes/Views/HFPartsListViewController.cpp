/*
 * Shows a list of ready-made views in a clear table, one part per section. The section number is
 * the index into parts, and each part's own frame decides its row height, so a part needs its
 * height before the table asks for it.
 */
#include "Classes/Views/HFPartsListViewController.h"

using namespace platform::ui;

namespace {
constexpr const char* kCellID = "Cell";

ViewPtr clearView(double height) {
    auto view = View::create({0, 0, Screen::width(), height});
    view->setBackgroundColor(Color::clear());
    return view;
}
}  // namespace

void HFPartsListViewController::addPartsList() {
    const double width = Screen::width();
    tableView = view()->add<TableView>({0, kBarHeight, width, Screen::height() - kBarHeight}, "tableView");
    tableView->setBackgroundColor(Color::clear());
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    tableView->registerCell(kCellID,
                            [] { return TableViewCell::create(TableViewCell::Style::Default, kCellID); });
}

TableViewCellPtr HFPartsListViewController::cellForRow(TableView& table, IndexPath path) {
    // No null check is needed, since addPartsList registered a factory for this identifier.
    auto cell = table.dequeueReusableCell(kCellID);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::clear());
    const auto& part = parts.at(path.section);
    // Only the width is forced to the screen's; the height is kept because heightForRow reads it.
    part->setFrame({0, 0, Screen::width(), part->frame().height()});
    // A part already in this cell is not added again.
    if (part->superview() != cell->contentView()) cell->contentView()->addSubview(part);
    return cell;
}

double HFPartsListViewController::heightForRow(TableView&, IndexPath path) {
    return parts.at(path.section)->frame().height();
}

ViewPtr HFPartsListViewController::viewForHeader(TableView&, int section) {
    // Only the first section has space above it; between parts the footer alone makes the gap, so
    // it is one kSpacing and not two.
    return clearView(section == 0 ? kSpacing : 0);
}

ViewPtr HFPartsListViewController::viewForFooter(TableView&, int) {
    return clearView(kSpacing);
}
