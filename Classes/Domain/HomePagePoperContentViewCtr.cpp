/*
 * Shows a small menu built from a JSON list and reports the chosen row number to one block.
 * Entries are read whenever the table asks for a cell, and one without a text title gives a blank
 * row.
 */
#include "Classes/Domain/HomePagePoperContentViewCtr.h"

using namespace platform::ui;
using nlohmann::json;

void HomePagePoperContentViewCtr::viewDidLoad() {
    ViewController::viewDidLoad();
    automaticallyAdjustsScrollViewInsets = false;
    // An empty array counts as set and gives an empty menu; only a value that is no array brings
    // in the defaults.
    if (!dataArray_.is_array())
        dataArray_ = json::array(
            {{{"title", "锁列表"}, {"image", "search"}}, {{"title", "系统设置"}, {"image", "game_rank"}}});
    tableView_ = view()->add<TableView>(view()->bounds());
    tableView_->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView_->dataSource = selfAs<TableViewDataSource>();
    tableView_->setDelegate(selfAs<TableViewDelegate>());
    tableView_->setBackgroundColor(Color::clear());
    // The table cannot scroll, so the view must be tall enough for its rows: the two default
    // entries at 40 points need 80.
    tableView_->scrollEnabled = false;
}

int HomePagePoperContentViewCtr::numberOfRows(TableView&, int) {
    return dataArray_.is_array() ? static_cast<int>(dataArray_.size()) : 0;
}

TableViewCellPtr HomePagePoperContentViewCtr::cellForRow(TableView& table, IndexPath path) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, "Cell");
    cell->setBackgroundColor(Color::clear());
    cell->contentView()->setBackgroundColor(Color::clear());
    cell->textLabel()->textColor = Color::black();
    std::string title;
    // Past the end, operator[] on a non-const JSON array would add null entries, so the row is
    // checked first.
    if (path.row < numberOfRows(table, 0)) {
        const auto& entry = dataArray_[static_cast<std::size_t>(path.row)];
        if (entry.is_object() && entry.contains("title") && entry["title"].is_string())
            title = entry["title"].get<std::string>();
    }
    // Set even when empty, so a reused cell does not keep its former title.
    cell->textLabel()->setText(title);
    return cell;
}

ViewPtr HomePagePoperContentViewCtr::viewForFooter(TableView&, int) {
    auto footer = View::create();
    footer->setBackgroundColor(Color::clear());
    return footer;
}

void HomePagePoperContentViewCtr::didSelectRow(TableView&, IndexPath path) {
    if (rowSelectedHandle_) rowSelectedHandle_(path.row);
}
