#pragma once
// The menu shown inside the popover by the lock home screen (and by other lock screens): one 40-point
// row per entry {"title", "image"}; choosing a row calls the row block with its number and closes
// nothing itself. It lives with LockTabMenu, which alone shows it.

#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "Platform/UIKit/UIKit.h"

class HomePagePoperContentViewCtr : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    static constexpr double kRowHeight = 40;
    using RowSelectedHandle = std::function<void(std::int64_t row)>;

    // Set before the view loads to replace the default entries ("锁列表", "系统设置").
    void setDataArray(nlohmann::json entries) { dataArray_ = std::move(entries); }
    const nlohmann::json& dataArray() const { return dataArray_; }
    void setRowSelectedHandle(RowSelectedHandle handle) { rowSelectedHandle_ = std::move(handle); }
    const platform::ui::TableViewPtr& tableView() const { return tableView_; }

    void viewDidLoad() override;

    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath path) override;

  private:
    nlohmann::json dataArray_;
    RowSelectedHandle rowSelectedHandle_;
    platform::ui::TableViewPtr tableView_;
};
