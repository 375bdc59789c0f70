/*
 * Shows a paged list of records grouped by day, limited by a start and an end date picked in date
 * sheets. The refresh header, the load-more footer and the search button all go through pager_,
 * whose fetch calls requestPage with the range and whose answers arrive in showPage. There the
 * records are filed into dataArray, one group for each day, newest first. days_ maps a day to its
 * index in dataArray, so the two have to change together, and firstChangedDay_ remembers from
 * which section the table must be laid out again.
 */
#include "Classes/ViewControllers/Home/HFRecordListViewCtr.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"

using namespace platform::ui;
namespace date = platform::date;

namespace {

// The header view and the table's top reserve two of these from the start, so nothing moves when
// the second bar appears.
constexpr double kRecordSearchBarHeight = 50;

double nowSeconds() {
    return platform::phone_clock::nowSeconds();
}

// Start of the day a "yyyy-MM-dd" text names, in the device's zone (seconds).
std::optional<double> dayStart(const std::string& text) {
    // Both an empty text and one that does not parse give nothing, which the callers take as no
    // date chosen.
    if (text.empty()) return std::nullopt;
    auto when = date::parse(text + " 00:00:00", "yyyy-MM-dd HH:mm:ss");
    if (!when) return std::nullopt;
    return platform::toSeconds(date::startOfDay(*when));
}

std::int64_t toMillis(double seconds) {
    // Drops the fraction of a millisecond instead of rounding: 1.2345 seconds become 1234.
    return static_cast<std::int64_t>(std::trunc(seconds * 1000));
}

// "2017-05-03" as "2017年05月03日"; another text unchanged.
std::string headerTitle(const std::string& day) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Cuts at each dash and also pushes what follows the last one, so a text without a dash gives
    // one part. "2017-05" gives two and is returned as it came; the parts are not checked for
    // being numbers.
    while (true) {
        auto dash = day.find('-', start);
        parts.push_back(day.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    if (parts.size() != 3) return day;
    return parts[0] + "年" + parts[1] + "月" + parts[2] + "日";
}

double millisOf(const HFRecordListViewCtr::RecordPtr& record) {
    // The sort key of the whole list: the order of the days and that of the records within a day
    // both rest on it.
    return HFRecordTime::doubleValue(record->op_time());
}

}  // namespace

std::string HFRecordListViewCtr::lockKind() {
    return SaveUserDataHelp::readUserText("lock_kind").value_or("");
}

std::string HFRecordListViewCtr::shownLockKind() {
    // The home asks before its lock's details have stored "lock_kind" (until then the previous
    // lock's, or none): the kind is the current lock's own.
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    // The stored text still answers when there is no current lock, when it is of another type, or
    // when it carries no kind.
    return lock && lock->lock_kind ? *lock->lock_kind : lockKind();
}

void HFRecordListViewCtr::readAccessWindow() {
    // Turns stored milliseconds into seconds, the unit of the other dates here; toMillis turns
    // them back for a request. A key without a usable value clears its bound instead of keeping
    // the one read before.
    auto seconds = [](const char* key) -> std::optional<double> {
        const auto millis = reply_field::millis(SaveUserDataHelp::readUserText(key));
        if (!millis) return std::nullopt;
        return static_cast<double>(*millis / 1000);
    };
    auth_start_date = seconds("lockerStratTime");
    auth_end_date = seconds("lockerEndTime");
}

// --- Opening

void HFRecordListViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(screenTitle());
    // The records are cleared and the access window is read before the refresh at the end of this
    // method, which takes the start of its range from that window.
    forgetRecords();
    readAccessWindow();
    const double width = Screen::width();
    const double height = view()->bounds().height();

    // The screen's own bar, shown when the navigation bar is hidden.
    navBarView = view()->add<View>({0, 0, width, kBarHeight});
    navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    backButton = navBarView->add<Button>({0, 20, 44, 44});
    backButton->addTarget(selfAs<HFRecordListViewCtr>(), &HFRecordListViewCtr::backButtonClicked,
                          TouchUpInside);
    navCenterTitle = navBarView->add<Label>({60, 20, width - 120, 44});
    navCenterTitle->textAlignment = TextAlignment::Center;
    prepareBar();

    headerSeacrhView = view()->add<View>({0, kBarHeight, width, 2 * kRecordSearchBarHeight});

    // The table starts under the bar and both search bars; the max keeps its height at 0 in a view
    // shorter than those.
    tableView = view()->add<TableView>({0, kBarHeight + 2 * kRecordSearchBarHeight, width,
                                        std::max(0.0, height - kBarHeight - 2 * kRecordSearchBarHeight)});
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    automaticallyAdjustsScrollViewInsets = false;
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->separatorColor = separatorColour();
    tableView->setBackgroundColor(Color::clear());
    // The blocks below are kept by the table, which the screen itself holds, so a strong capture
    // would form a cycle and keep both alive.
    auto weak = weakAs<HFRecordListViewCtr>();
    tableView->registerCell("Cell", [weak]() -> TableViewCellPtr {
        auto self = weak.lock();
        // If the screen is already gone, the table still gets a plain cell under the same
        // identifier.
        return self ? self->makeCell() : TableViewCell::create(TableViewCell::Style::Default, "Cell");
    });
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());

    buildSearchBars();

    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshList();
    });
    tableView->addRefreshControl(header);
    tableView->addRefreshControl(RefreshAutoFooter::create([weak] {
        if (auto self = weak.lock()) self->loadMoreList();
    }));
    // The first page loads as the screen opens.
    header->beginRefreshing();
}

void HFRecordListViewCtr::buildSearchBars() {
    const double width = Screen::width();
    // The first bar shows at once; the second joins it once an end date is chosen.
    auto makeBar = [&](double y, const ViewPtr& parent) {
        // Without a parent the bar is made detached, which is how the second one waits until an
        // end date has been confirmed.
        auto bar = parent ? parent->add<View>({0, y, width, kRecordSearchBarHeight})
                          : View::make<View>({0, y, width, kRecordSearchBarHeight});
        auto back = bar->add<View>({10, 8, width - 20, 34});
        back->setBackgroundColor(HFColorsHelper::colorForType(5));
        back->layer()->borderWidth = 1;
        back->layer()->borderColor = Color::clear();
        back->layer()->cornerRadius = 3;
        return std::make_pair(bar, back);
    };
    auto self = selfAs<HFRecordListViewCtr>();
    const auto firstBar = makeBar(0, headerSeacrhView);
    const ViewPtr one = firstBar.first, oneBack = firstBar.second;
    // Each date box takes half of the inner width. On a 320-point screen that is 150, so a box is
    // 142 wide and its label is 80, running from 62 to the box's right edge.
    const double half = (width - 20) / 2;
    auto dateBox = [&](double x, const char* title, void (HFRecordListViewCtr::*action)(Control&)) {
        auto box = oneBack->add<View>({x + 4, 3, half - 8, 28});
        box->layer()->borderWidth = 1;
        box->layer()->borderColor = Color::gray();
        box->layer()->cornerRadius = 3;
        auto button = box->add<Button>({0, 0, 60, 28});
        button->setTitle(std::string(title));
        button->addTarget(self, action, TouchUpInside);
        return box->add<Label>({62, 0, half - 70, 28});
    };
    searchstartLabel = dateBox(0, "开始日期", &HFRecordListViewCtr::startAction);
    seacrhEndLabel = dateBox(half, "结束日期", &HFRecordListViewCtr::endAction);
    seacrhOneView = one;

    // Its y of 50 already puts it right under the first bar, so adding it to the header later
    // needs no new frame.
    auto [two, twoBack] = makeBar(kRecordSearchBarHeight, nullptr);
    auto search = twoBack->add<Button>({0, 0, width - 20, 34});
    search->setTitle(std::string("搜索"));
    search->addTarget(self, &HFRecordListViewCtr::searchAction, TouchUpInside);
    seacrhTwoView = two;

    searchstartLabel->setText("");
    seacrhEndLabel->setText("");
}

void HFRecordListViewCtr::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    auto nav = navigationController();
    // Decided at each appearance, since the navigation bar may have been shown or hidden in the
    // meantime. Without a navigation controller the screen's own bar is the one to use.
    const bool ownBar = !nav || nav->isNavigationBarHidden();
    navBarView->setHidden(!ownBar);
    barWillAppear(ownBar);
}

void HFRecordListViewCtr::prepareBar() {
    // A first look, set while the view loads; barWillAppear replaces the image and the insets when
    // the screen's own bar is in use.
    backButton->contentEdgeInsets = {};
    backButton->imageEdgeInsets = {};
    backButton->setImage(Image::named("HF_navigation_left_back_icon"));
    backButton->imageEdgeInsets = {0, 0, 0, 20};
}

void HFRecordListViewCtr::barWillAppear(bool ownBar) {
    if (ownBar) {
        navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
        navCenterTitle->setText(screenTitle());
        navCenterTitle->textColor = Color::lightGray();
        backButton->setImage(Image::named("HF_back_button_icon"));
        backButton->imageEdgeInsets = {12, 11, 12, 23};
        backButton->contentEdgeInsets = {-12, -12, -12, -12};
    } else {
        setTitle(screenTitle());
        createLeftNavBarButton("HF_back_button_icon", "");
        preferredStatusBarStyle = 1;
    }
}

std::optional<Color> HFRecordListViewCtr::separatorColour() const {
    return HFColorsHelper::colorForType(6);
}

void HFRecordListViewCtr::viewWillDisappear(bool animated) {
    HFBaseViewController::viewWillDisappear(animated);
    // The sheet lives over the window: it goes with the screen.
    if (datePickerView) {
        // The delegate goes first, so that closing the sheet here reports nothing back and cannot
        // open the end sheet on a screen that is leaving. Once the pointer is dropped, sheet()
        // makes a new one when next asked.
        datePickerView->delegate.reset();
        if (datePickerView->isShow()) datePickerView->dismiss();
        datePickerView.reset();
    }
    // Just the picked moments are forgotten. The labels keep their texts, and as the range is read
    // from the labels, it stays as chosen when the screen returns.
    search_start_date.reset();
    search_end_date.reset();
}

void HFRecordListViewCtr::backButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFRecordListViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Range and pages

std::int64_t HFRecordListViewCtr::searchStartMillis() const {
    return searchStartMillis(lockKind());
}

std::int64_t HFRecordListViewCtr::searchStartMillis(const std::string& kind) const {
    // A chosen start day wins, then the fixed start of kind "2", then the start of the access
    // window, and 0 when none of these is known. A lock of kind "2" therefore does not use
    // auth_start_date here.
    if (searchstartLabel) {
        if (auto start = dayStart(searchstartLabel->text())) return toMillis(*start);
    }
    if (kind == "2") return kKindTwoStart * 1000;
    return auth_start_date ? toMillis(*auth_start_date) : 0;
}

std::int64_t HFRecordListViewCtr::searchEndMillis() const {
    // The chosen end day is included whole. 36 hours after its midnight lies within the next day
    // even if this one lasts 23 or 25 hours: from 3 May 00:00 it is about noon on 4 May, and
    // startOfDay takes that back to 4 May 00:00.
    if (seacrhEndLabel) {
        // The next midnight, not 24 hours on: a day of 23 or 25 hours ends where its zone says.
        if (auto end = dayStart(seacrhEndLabel->text()))
            return toMillis(platform::toSeconds(date::startOfDay(platform::toMicros(*end + 36 * 3600))));
    }
    return toMillis(nowSeconds());
}

std::int64_t HFRecordListViewCtr::pageEndMillis(double sessionStart) const {
    // Records newer than the first page would push its last ones onto the next.
    if (!seacrhEndLabel || seacrhEndLabel->text().empty()) return toMillis(sessionStart);
    // A chosen end day is a fixed bound already, so it needs no help from the session's start.
    return searchEndMillis();
}

bool HFRecordListViewCtr::canGetOpenList() const {
    // Asks for both dates, although the range methods themselves manage with either one missing.
    return searchstartLabel && seacrhEndLabel && !searchstartLabel->text().empty() &&
           !seacrhEndLabel->text().empty();
}

double HFRecordListViewCtr::getStartDataForEndDate(std::optional<double> when) const {
    auto c = date::components(platform::toMicros(when.value_or(nowSeconds())));
    // Counts back on the calendar instead of subtracting 72 hours, so the clock time is carried
    // over. On the 2nd of a month the day becomes −1, and the result relies on fromComponents
    // rolling that into the month before.
    c.day -= 3;
    return platform::toSeconds(date::fromComponents(c));
}

void HFRecordListViewCtr::refreshList() {
    // Refreshing and loading more share one fetch and one receiver; showPage tells them apart by
    // the kind it is given.
    auto weak = weakAs<HFRecordListViewCtr>();
    pager_.refresh(fetchPages(), paged_list::shownBy(weak, &HFRecordListViewCtr::showPage));
}

void HFRecordListViewCtr::loadMoreList() {
    auto weak = weakAs<HFRecordListViewCtr>();
    pager_.loadMore(fetchPages(), paged_list::shownBy(weak, &HFRecordListViewCtr::showPage));
}

paged_list::Pager<HFRecordListViewCtr::RecordPtr>::Fetch HFRecordListViewCtr::fetchPages() {
    return [weak = weakAs<HFRecordListViewCtr>()](std::int64_t page, std::int64_t size, double since,
                                                  paged_list::Pager<RecordPtr>::Done done) {
        auto self = weak.lock();
        // A screen that is gone has nothing left to show, so done is dropped without being called.
        if (!self) return;
        // The range is worked out anew for each page from the labels as they stand at that moment;
        // the session's start matters only while no end date is set.
        self->requestPage(self->searchStartMillis(), self->pageEndMillis(since),
                          static_cast<std::int32_t>(page), static_cast<std::int32_t>(size), std::move(done));
    };
}

std::optional<std::string> HFRecordListViewCtr::recordId(const RecordPtr& record) {
    return record ? record->rowId() : std::nullopt;
}

void HFRecordListViewCtr::showPage(paged_list::Kind kind, paged_list::Page<RecordPtr> page) {
    hideHUB();
    // Held at 1 or above even if the pager reports a lower page.
    currentPage = static_cast<std::int32_t>(std::max<std::int64_t>(1, pager_.lastPage()));
    if (kind == paged_list::Kind::Reload) {
        // A reload swaps the data under a list the user may have scrolled, so the top row is
        // tracked by its record's id and not by its position, which may change. The first function
        // answers nothing for a path outside the data; the second does the swap.
        paged_list::keepingTopRow(
            *tableView,
            [this](IndexPath path) -> std::optional<std::string> {
                if (path.section >= static_cast<int>(dataArray.size())) return std::nullopt;
                const auto& day = dataArray[static_cast<std::size_t>(path.section)];
                if (path.row >= static_cast<int>(day.size())) return std::nullopt;
                return recordId(day[static_cast<std::size_t>(path.row)]);
            },
            [&] {
                forgetRecords();
                // Files the rows directly and not through getClassifiedModel, so a reload shows
                // none of its dialogs.
                fileRecords(page.rows);
                // forgetRecords has set the mark to 0, but the full reload below covers that. Back
                // at the maximum, it lets the next page's min find that page's own first day.
                firstChangedDay_ = std::numeric_limits<std::size_t>::max();
                tableView->reloadData();
            });
        return endRefreshing();
    }
    const bool refreshing = kind == paged_list::Kind::First;
    const auto records = std::move(page).result();
    // The old records go only once a first page has brought new ones, so a refresh that fails or
    // finds nothing leaves the list on show. This has to come before the filing, or the old rows
    // would stay among the new.
    if (refreshing && records && !records->empty()) forgetRecords();
    // Nothing new short of the list's end is no end: the next drag reads on.
    if (!refreshing && records && records->empty() && !pager_.atEnd()) return endRefreshing();
    getClassifiedModel(records);
    // The days before the first one this page changed stay as the table laid them out.
    const auto changed = std::min(firstChangedDay_, dataArray.size());
    firstChangedDay_ = std::numeric_limits<std::size_t>::max();
    // A first page lays out from section 0. A later page whose topmost change is in section 4
    // leaves 0 to 3 alone. If nothing was filed, changed equals the number of days, which is just
    // past the last section.
    if (tableView) tableView->reloadSectionsFrom(refreshing ? 0 : static_cast<int>(changed));
    endRefreshing();
}

void HFRecordListViewCtr::endRefreshing() {
    // The leading colons reach the free function; without them the name would find this method,
    // which takes no argument.
    if (tableView) ::endRefreshing(*tableView);
}

void HFRecordListViewCtr::getCurrentEarlyRecords(std::function<void(platform::Result<Records>)> completion) {
    // Works before the view is loaded: the access window is read here, and the range methods
    // accept labels that do not exist yet. The answer goes to the completion alone, leaving
    // dataArray and pager_ as they were.
    readAccessWindow();
    currentPage = 1;
    requestPage(
        searchStartMillis(shownLockKind()), searchEndMillis(), 1, 2,
        [completion = std::move(completion)](paged_list::Page<RecordPtr> page) {
            if (!completion) return;
            if (page.failure) return completion(platform::Failure{page.failure});
            const auto& records = page.rows;
            // Cuts to two even if the page brings more than was asked for, and the min keeps the
            // end iterator inside a shorter page.
            completion(Records(records.begin(), records.begin() + std::min<std::size_t>(2, records.size())));
        });
}

void HFRecordListViewCtr::getClassifiedModel(const platform::Result<Records>& records) {
    // A read that failed says so, never that there are no records: the page model has shown the
    // service's own message, the rest is told here.
    if (!records && !platform::quiet(records)) {
        if (auto told = list_request::failureText(records.error()); told && !told->serviceMessage)
            showDialog(told->text);
        return;
    }
    if (!records || records->empty()) {
        // The text depends on what is on show, not on the page number: a refresh that finds
        // nothing while older days are still listed gets the later-page text.
        showDialog(dataArray.empty() ? emptyFirstPageText() : emptyLaterPageText());
        return;
    }
    fileRecords(*records);
}

void HFRecordListViewCtr::fileRecords(const Records& records) {
    // Each record finds its own place, so the page need not be sorted. Null entries are skipped,
    // but ids are not compared: a record filed twice is listed twice.
    for (const auto& record : records)
        // A record without a moment has no day to be filed under.
        if (record && !record->op_dateString().empty()) fileUnderItsDay(record);
}

void HFRecordListViewCtr::forgetRecords() {
    // These change together, since an index left in days_ would point into an emptied dataArray.
    // The 0 marks the table as changed from its first section.
    dataArray.clear();
    days_.clear();
    firstChangedDay_ = 0;
}

// A page's records come newest first, so each mostly joins the end of the last day, or opens a day
// after it: the records already filed are not sorted or copied again.
void HFRecordListViewCtr::fileUnderItsDay(const RecordPtr& record) {
    const auto& day = record->op_dateString();
    // Newest day first; days whose newest records are of one moment, by their date.
    const auto before = [](const Records& a, const Records& b) {
        // front() is a day's newest record and is read unchecked, so no group may be empty. That
        // holds because a group is created with one record and is not shrunk afterwards.
        const double ma = millisOf(a.front()), mb = millisOf(b.front());
        return ma != mb ? ma > mb : a.front()->op_dateString() < b.front()->op_dateString();
    };
    auto found = days_.find(day);
    std::size_t at;
    if (found == days_.end()) {
        // Serves both as the probe for the binary search, which needs dataArray in the order of
        // before, and as the new group itself.
        const Records opened{record};
        at = static_cast<std::size_t>(std::lower_bound(dataArray.begin(), dataArray.end(), opened, before) -
                                      dataArray.begin());
        dataArray.insert(dataArray.begin() + static_cast<std::ptrdiff_t>(at), opened);
        days_[day] = at;
        // Days behind the new one have moved down by one, and their indexes must follow. With 5
        // May at 0 and 3 May at 1, 4 May enters at 1 and 3 May goes to 2. The new day already has
        // its index and is left out; a day opened at the end moves no others, so the pass is
        // skipped.
        if (at + 1 < dataArray.size())
            for (auto& [other, index] : days_)
                if (index >= at && other != day) ++index;
    } else {
        at = found->second;
        auto& group = dataArray[at];
        // After the records of the same moment filed before it.
        const auto place = std::upper_bound(
            group.begin(), group.end(), record,
            [](const RecordPtr& a, const RecordPtr& b) { return millisOf(a) > millisOf(b); });
        // Asked before the insert, which may invalidate the iterator.
        const bool newest = place == group.begin();
        group.insert(place, record);
        // A day's newest record moves the day up among the days.
        for (; newest && at > 0 && before(dataArray[at], dataArray[at - 1]); --at) {
            // After the swap the overtaken day sits at this index and the climbing day one above
            // it, so both entries are corrected before the next comparison. A day at 2 that is now
            // newer than both others goes to 1 and then to 0.
            std::swap(dataArray[at], dataArray[at - 1]);
            days_[dataArray[at].front()->op_dateString()] = at;
            days_[day] = at - 1;
        }
    }
    // By now this is the topmost section the record touched, either where it was filed or where
    // its day climbed to; the min keeps the topmost one of the whole page.
    firstChangedDay_ = std::min(firstChangedDay_, at);
}

void HFRecordListViewCtr::searchAction(Control&) {
    // A kind without an event is simply not logged. The search itself is an ordinary refresh,
    // which reads the chosen dates from the labels; showPage takes the progress display down
    // again.
    const auto event = searchEventFor(lockKind());
    if (!event.empty()) StatisticsHelper::clickLogEventWithEventID(event);
    showHUB();
    refreshList();
}

// --- Date sheets

DatePickerViewPtr HFRecordListViewCtr::sheet() {
    // One sheet serves both dates, and its title tells which of them is being asked for.
    if (!datePickerView) {
        datePickerView = DatePickerView::create();
        datePickerView->delegate = selfAs<DatePickerViewDelegate>();
        datePickerView->disableDismissWhenClickedBlankArea = true;
    }
    return datePickerView;
}

void HFRecordListViewCtr::setStartSearchTime() {
    search_start_date.reset();
    search_end_date.reset();
    auto sheet = this->sheet();
    auto picker = sheet->datePicker();
    picker->mode = DatePicker::Mode::Date;
    // Kind "2" gets a real bound at 0, while the others get the start of the access window, or no
    // bound at all when that is unknown.
    picker->minimumDate = lockKind() == "2" ? std::optional<double>(0) : auth_start_date;
    picker->maximumDate = nowSeconds();
    picker->setDate(dayStart(searchstartLabel->text()).value_or(nowSeconds()));
    sheet->setTitle(kStartSheetTitle);
    auto weak = weakAs<HFRecordListViewCtr>();
    sheet->showWithFinish([weak](double when) {
        auto self = weak.lock();
        if (!self) return;
        // Requests read the label; the moment kept beside it sets the earliest day of the end
        // sheet.
        self->searchstartLabel->setText(date::format(platform::toMicros(when), "yyyy-MM-dd"));
        self->search_start_date = when;
    });
}

void HFRecordListViewCtr::setEndSearchTime() {
    auto sheet = this->sheet();
    auto picker = sheet->datePicker();
    picker->mode = DatePicker::Mode::Date;
    // The end cannot lie before the picked start. With no start picked since the screen appeared,
    // the bound is the present moment, unless endSheetAllowsAnyDay removes it on the next line.
    picker->minimumDate = search_start_date.value_or(nowSeconds());
    if (endSheetAllowsAnyDay()) picker->minimumDate.reset();
    picker->maximumDate = nowSeconds();
    picker->setDate(dayStart(seacrhEndLabel->text()).value_or(nowSeconds()));
    sheet->setTitle(kEndSheetTitle);
    auto weak = weakAs<HFRecordListViewCtr>();
    sheet->showWithFinish([weak](double when) {
        auto self = weak.lock();
        if (!self) return;
        self->seacrhEndLabel->setText(date::format(platform::toMicros(when), "yyyy-MM-dd"));
        self->search_end_date = when;
    });
}

void HFRecordListViewCtr::datePickerViewDidDismissAtClickedButtonIndex(DatePickerView& sheet, long index) {
    if (index != 1) return;
    const auto title = sheet.title().value_or("");
    // Confirming a start leads straight to the end sheet, but not when an end date is already
    // there, so changing the start alone keeps the end.
    if (title == kStartSheetTitle && seacrhEndLabel->text().empty()) {
        setEndSearchTime();
    } else if (title == kEndSheetTitle && seacrhTwoView->superview() != headerSeacrhView) {
        // The test above lets this run only while the bar is outside the header, so picking
        // another end date does not add it again.
        headerSeacrhView->addSubview(seacrhTwoView);
    }
}

// --- Table

int HFRecordListViewCtr::numberOfRows(TableView&, int section) {
    // A section beyond the data has no rows, so the vector is not read past its end.
    return section < static_cast<int>(dataArray.size()) ? static_cast<int>(dataArray[section].size()) : 0;
}

TableViewCellPtr HFRecordListViewCtr::cellForRow(TableView& table, IndexPath p) {
    auto cell = table.dequeueReusableCell("Cell");
    // at() throws on a path the data does not hold, so the table has to be reloaded whenever
    // dataArray changes.
    fillCell(cell, dataArray.at(p.section).at(p.row));
    return cell;
}

ViewPtr HFRecordListViewCtr::viewForHeader(TableView&, int section) {
    auto header = HFHomeTimeBaseHeaderView::initWithReuseIdentifier("HeaderView");
    if (!header->accessoryView()) {
        auto label = Label::create();
        label->textAlignment = TextAlignment::Left;
        label->textColor = Color::black();
        if (weekdayInAppFont()) label->font = FontHelper::fontWithName(kAppFontName, 15);
        header->setAccessoryView(label);
    }
    // The records of a group share one date, so any of them can name the day; back() relies on
    // groups not being empty.
    const auto& last = dataArray.at(section).back();
    if (auto label = std::dynamic_pointer_cast<Label>(header->accessoryView()))
        label->setText(last->op_weekString() + "  ");
    header->setDotType(3);
    auto& title = header->titleLabel();
    title->textColor = Color::black();
    title->font = FontHelper::fontWithName(kAppFontName, 15);
    title->setText(headerTitle(last->op_dateString()));
    header->imageView()->image = Image::named("HF_record_List_Icon");
    return header;
}

ViewPtr HFRecordListViewCtr::viewForFooter(TableView& table, int) {
    auto footer = View::create({0, 0, table.bounds().width(), 7});
    // Clear like the table itself, so the gap between two days shows whatever lies behind the
    // list.
    footer->setBackgroundColor(Color::clear());
    return footer;
}
