#pragma once
// The base of the two older key lists (the key holders of the current lock, the locks to authorise
// someone on): the screen's own bar, one table of 80-point rows under it with the pull-to-refresh
// header, whose refresh begins as the screen is built and is ended by each load, and when the
// screen leaves view.

#include <cstddef>
#include <memory>
#include <string>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/RefreshHeader.h"
#include "Platform/UIKit/TableView.h"

class KeyListViewController : public BaseViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
  public:
    static constexpr double kRowHeight = 80;

    ~KeyListViewController() override;
    void viewWillDisappear(bool animated) override;
    // Runs at each refresh; a load that asks nothing leaves the header refreshing.
    virtual void loadData() = 0;
    const std::shared_ptr<platform::ui::RefreshHeader>& refreshHeader() const { return refreshHeader_; }

    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }

  protected:
    // The bar titled `title` and the table of the given height under it, refreshing at once.
    platform::ui::TableViewPtr createListTable(const std::string& title, const std::string& tableName,
                                               double height);
    void beginRefreshing();
    void endRefreshing();
    // A reused or new clear `Cell` showing `rows[path.row]`, when there is such a row.
    template <class Cell, class Rows>
    platform::ui::TableViewCellPtr listCell(platform::ui::TableView& table, platform::ui::IndexPath path,
                                            const Rows& rows) {
        auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(Cell::kIdentifier));
        if (!cell) {
            cell = Cell::create();
            cell->setBackgroundColor(platform::ui::Color::clear());
            cell->selectionStyle = platform::ui::TableViewCell::SelectionStyle::None;
        }
        const auto row = static_cast<std::size_t>(path.row);
        if (row < rows.size()) cell->setModel(*rows[row]);
        return cell;
    }

  private:
    platform::ui::TableViewPtr table_;
    std::shared_ptr<platform::ui::RefreshHeader> refreshHeader_;
};
