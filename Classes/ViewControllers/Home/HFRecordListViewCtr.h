#pragma once
// What the unlock-record and message screens share: the current lock's records of a date range,
// newest first, one section per day; pull to reload the first page, scroll to the end for the next
// page of 20; two date sheets choose the range and the search button reloads it. The screens add
// their texts, their page request and their rows.
//
// The pages are read as paged_list reads them: a record is listed once, a range without an end date
// ends where the refresh (a pull, a search, the opening) found the clock, and a page whose total fell
// reads the pages again, keeping the list and its top row until they replace it. A load-more that
// brings nothing new (failed, or an empty or short page) asks for the same page again next time, so
// no page is skipped. Only a page the service answered without new records says "暂无…"; a failed
// read tells its failure (list_request::failureText) and leaves the list as it was.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/Models/RecordListModels.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/PagedList.h"
#include "Classes/Views/DatePickerView.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UIKit/UIKit.h"

class HFRecordListViewCtr : public HFBaseViewController,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate,
                            public DatePickerViewDelegate {
  public:
    using RecordPtr = std::shared_ptr<HFRecordTime>;
    using Records = std::vector<RecordPtr>;
    // The page's records with the list's total, or the error when nothing came (shown already, if at
    // all).
    using PageFinish = std::function<void(paged_list::Page<RecordPtr> page)>;

    static constexpr std::int32_t kPageSize = 20;
    static constexpr const char* kStartSheetTitle = "起始时间";
    static constexpr const char* kEndSheetTitle = "结束时间";
    // 2010-01-01 00:00 at UTC+8: the start of the default range of a lock of kind "2".
    static constexpr std::int64_t kKindTwoStart = 1262275200;

    // --- State (the day groups, newest day first, each newest record first).
    std::vector<Records> dataArray;
    // The last page that brought records (1 after a refresh).
    std::int32_t currentPage = 1;
    // Seconds since 1970.
    std::optional<double> auth_start_date, auth_end_date, search_start_date, search_end_date;
    DatePickerViewPtr datePickerView;

    // --- Views.
    platform::ui::TableViewPtr tableView;
    platform::ui::ViewPtr navBarView, headerSeacrhView, seacrhOneView, seacrhTwoView;
    platform::ui::LabelPtr navCenterTitle, searchstartLabel, seacrhEndLabel;
    platform::ui::ButtonPtr backButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Actions.
    void timeSelectShowAction(platform::ui::Control&) { setStartSearchTime(); }
    void startAction(platform::ui::Control&) { setStartSearchTime(); }
    void endAction(platform::ui::Control&) { setEndSearchTime(); }
    void searchAction(platform::ui::Control&);
    void backButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control&) override;

    void setStartSearchTime();
    void setEndSearchTime();
    // Reloads the first page / loads the next one.
    void refreshList();
    void loadMoreList();
    // The two newest records of the default range, for a screen that is never shown, or the failure
    // (a quiet one when nothing came). The lists are not touched.
    void getCurrentEarlyRecords(std::function<void(platform::Result<Records>)> completion);

    // The range of the next request, in milliseconds since 1970 (the default start by the lock kind;
    // without an end date the end is now, or for a page the moment its session began).
    std::int64_t searchStartMillis() const;
    std::int64_t searchStartMillis(const std::string& lockKind) const;
    std::int64_t searchEndMillis() const;
    std::int64_t pageEndMillis(double sessionStart) const;
    bool canGetOpenList() const;
    // The given date (or now) three calendar days back, the time of day kept.
    double getStartDataForEndDate(std::optional<double> date) const;
    const std::vector<Records>& currentDataArray() const { return dataArray; }

    // Files the records under their days (records without a date are left out); tells an empty page,
    // or a failure.
    void getClassifiedModel(const platform::Result<Records>& records);

    void datePickerViewDidDismissAtClickedButtonIndex(DatePickerView& sheet, long index) override;

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return static_cast<int>(dataArray.size()); }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return rowHeight(); }
    double heightForHeader(platform::ui::TableView&, int) override { return 55; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int section) override;

  protected:
    // --- What each screen gives.
    virtual std::string screenTitle() const = 0;
    virtual std::string emptyFirstPageText() const = 0;
    virtual std::string emptyLaterPageText() const = 0;
    // The usage event of a search for the lock kind ("" for none).
    virtual std::string searchEventFor(const std::string& lockKind) const = 0;
    virtual double rowHeight() const = 0;
    virtual platform::ui::TableViewCellPtr makeCell() const = 0;
    virtual void fillCell(const platform::ui::TableViewCellPtr& cell, const RecordPtr& record) = 0;
    virtual void requestPage(std::int64_t start, std::int64_t end, std::int32_t page, std::int32_t size,
                             PageFinish finish) = 0;
    // Whether the end sheet lets any day up to today be chosen.
    virtual bool endSheetAllowsAnyDay() const { return false; }
    // Whether the weekday label of a section header takes the application font.
    virtual bool weekdayInAppFont() const { return true; }
    // The look of the screen's bar and back button as it loads, and before every appearance (with
    // whether its own bar stands in for a hidden navigation bar); the unlock-record screen's by
    // default.
    virtual void prepareBar();
    virtual void barWillAppear(bool ownBar);
    // The colour of the table's lines (none: the table's own).
    virtual std::optional<platform::ui::Color> separatorColour() const;

    void readAccessWindow();
    static std::string lockKind();
    // The kind of the current lock record, else the stored one.
    static std::string shownLockKind();

  private:
    void buildSearchBars();
    void forgetRecords();
    void fileUnderItsDay(const RecordPtr& record);
    DatePickerViewPtr sheet();
    paged_list::Pager<RecordPtr>::Fetch fetchPages();
    void showPage(paged_list::Kind kind, paged_list::Page<RecordPtr> page);
    void fileRecords(const Records& records);
    void endRefreshing();

    // Where each day's group is in dataArray, and the first group that records filed since the
    // table's last reload changed (none: the largest size).
    std::map<std::string, std::size_t> days_;
    std::size_t firstChangedDay_ = 0;
    // A record's id ("id" of its row), which names it in the list.
    static std::optional<std::string> recordId(const RecordPtr& record);
    paged_list::Pager<RecordPtr> pager_{kPageSize, recordId};
};
