#pragma once
// "一次性密码": the one-time passwords sent for the current lock, newest first, ten a page: who got
// each one, the number, and the time left or the end (grey once it has ended). Pull to load the first
// page again, pull up for the next one (none once a page came back short); the pages are read as
// paged_list reads them (each password once, the pages read again when the history shrank). The header's add
// button pushes the send screen; when it reports a sent password ("ZKSendOnePWSuccessNotificationName") the
// first page loads again. A page that brings nothing (empty, failed, or not answered) leaves the rows
// as they were. The empty state ("暂无一次性密码") says the lock has none: only a list the service
// answered shows it, never one whose read failed (the model tells that failure).

#include <memory>
#include <vector>

#include "Classes/Core/Models/PasswordRecords.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/PagedList.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWVCmodel.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Platform/UIKit/UIKit.h"

class HFOneTimePWViewCtr : public HFBaseViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "一次性密码";
    static constexpr int kPageSize = 10;
    static constexpr double kRowHeight = 55;

    LOCKAPP_SCREEN(HFOneTimePWViewCtr);
    ~HFOneTimePWViewCtr() override { dataArray.clear(); }

    // The loaded rows, in the service's order.
    std::vector<std::shared_ptr<HFOneTimePWDataModel>> dataArray;

    // --- Views.
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::TableViewPtr tableView;
    // The empty state, shown behind the table while the service's answer holds no row.
    platform::ui::ViewPtr addNewPWButtonBgView;
    platform::ui::ButtonPtr addNewPWButton;
    platform::ui::LabelPtr addNewPWLabel;

    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<HFSendOneTimePWVCmodel>& vcModel();

    void viewDidLoad() override;

    // --- Actions.
    void leftBarButtonClicked(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }
    void addNewPWButtonClicked(platform::ui::Control& sender);
    void sendOnePW() { refreshData(); }

    // --- Loading.
    void refreshData();
    // The next page, unless the last one came back short: then both indicators just stop.
    void loadMoreData();
    // The pages read whole.
    int getCurrentPage() const { return static_cast<int>(pager_.pagesRead()); }

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override;
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kRowHeight; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int) override;

  private:
    void creatTableView();
    void setUpRefresh();
    void buildEmptyState();
    // The empty state behind the table without rows once a page was answered, nothing with rows.
    void addCreateOneTimePWButton();
    void endRefreshing();
    using Row = std::shared_ptr<HFOneTimePWDataModel>;
    // Without a stored user id, token or lock id nothing is asked: a quiet failure.
    paged_list::Pager<Row>::Fetch fetchPages();
    void showPage(paged_list::Kind kind, paged_list::Page<Row> page);

    std::shared_ptr<HFSendOneTimePWVCmodel> vcModel_;
    paged_list::Pager<Row> pager_{kPageSize, [](const Row& row) { return row->Id; }};
    HFHomeTimeBaseHeaderViewPtr headerView_;
    platform::ui::ViewPtr emptyBackgroundView_;
    // The service has answered a page.
    bool answered_ = false;
};
