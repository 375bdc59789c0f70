#pragma once
// The base of paged list screens: one table with the pull-to-refresh header and the load-more
// footer, the page size and the paging offset, and a short notice when a load leaves the list
// empty. Subclasses set `tableView`, fill the four hooks and report each page through
// handleDataWithBlock(), or a failed load through endRefreshingAndCorrectOffset().

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/RefreshHeader.h"

class BaseRefreshViewController : public BaseViewController {
  public:
    static constexpr const char* kEmptyNotice = "暂时没有数据";

    std::weak_ptr<platform::ui::TableView> tableView;
    std::vector<std::any> dataArray;
    std::int64_t rows = 15;  // page size
    std::int64_t offset = 0;
    // True while a pull-to-refresh load runs, false while a load-more runs.
    bool isReloadData = false;
    bool showHeader = true;
    bool showFooter = true;

    void viewDidLoad() override;
    void notShowHeader();
    void notShowFooter() { showFooter = false; }
    // The header's and the footer's actions.
    void refreshNewData();
    void refreshMoreData();
    // A page of `count` rows has come; `block` adds them to dataArray.
    void handleDataWithBlock(const std::function<void()>& block, std::int64_t count);
    // After a failed load.
    void endRefreshingAndCorrectOffset();
    void endRefreshing();
    // A failed load-more gives its page back: offset − rows, not below 0.
    void correctOffset();

  protected:
    virtual void getNewData() {}
    virtual void loadMoreData() {}
    virtual void setHeaderStyle() {}
    virtual void setFooterStyle() {}

  private:
    void addHeader();
    platform::ui::RefreshControlPtr control(platform::ui::RefreshControl::Edge edge) const;
};
