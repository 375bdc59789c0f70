/*
 * Shows Wi-Fi networks in a table and sends the one the user taps, with the password typed for it,
 * to be set. The refresh header drives reading: its block runs refreshData, and the reply reaches
 * showNetworks, which fills dataArray, the rows the table draws from. A tap opens the password
 * view, whose confirmation goes through startSet to setFinished, where the chosen network moves to
 * the top. Callbacks hold the controller weakly, so a reply that comes after it is gone does
 * nothing.
 */
#include "Classes/ViewControllers/LockSettings/HFWIFIListBaseViewCtr.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Classes/Views/XTAlertController.h"

using namespace platform::ui;

namespace {
// Marks the signal icon a cell carries, so a reused cell keeps one.
constexpr int kWifiSignalTag = 9208;
}  // namespace

// Unhooks the table so that one still held elsewhere can't call back into a destroyed controller.
// The check covers a controller destroyed before createViews made its table.
HFWIFIListBaseViewCtr::~HFWIFIListBaseViewCtr() {
    if (wifiTableView) {
        wifiTableView->dataSource.reset();
        wifiTableView->setDelegate(nullptr);
    }
}

void HFWIFIListBaseViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    dataArray.clear();
    navBarView = createNavBarWith(
                     {.title = kTitle, .titlesScreen = true, .systemBackButton = true, .name = "navBarView"})
                     .view;
    navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    createViews();
    // Has to follow createViews: it attaches the header to wifiTableView and starts it straight
    // away.
    setUpRefresh();
}

void HFWIFIListBaseViewCtr::createViews() {
    automaticallyAdjustsScrollViewInsets = false;
    const double width = Screen::width();
    wifiTableView = TableView::create({0, kBarHeight, width, Screen::height() - kBarHeight});
    wifiTableView->name = "wifiTableView";
    wifiTableView->separatorStyle = TableView::SeparatorStyle::None;
    wifiTableView->setBackgroundColor(Color::clear());
    wifiTableView->dataSource = selfAs<TableViewDataSource>();
    wifiTableView->setDelegate(selfAs<TableViewDelegate>());
    // Index 0 puts the table behind the view's other subviews.
    view()->insertSubview(wifiTableView, 0);

    headerView = View::create({0, 0, width, kHeaderHeight});
    headerView->name = "headerView";
    headerTopImg = headerView->add<ImageView>({0, 0, width, 10}, "headerTopImg");
    headerTopImg->setBackgroundColor(view()->backgroundColor());
    headerIconImg = headerView->add<ImageView>({(width - 60) / 2, 15, 60, 60}, "headerIconImg");
    headerIconImg->image = Image::named("HF_add_lock_list");
    headerIconImg->contentMode = ContentMode::Center;
    headerLabel = headerView->add<Label>({15, 78, width - 30, 40}, "headerLabel");
    headerLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    headerLabel->numberOfLines = 0;
    headerLabel->textAlignment = TextAlignment::Center;
    headerLabel->textColor = HFColorsHelper::colorForType(3);
    headerLabel->setText(headerText());
    restartSearchButton = headerView->add<Button>({width - 105, 115, 90, 25}, "restartSearchButton");
    restartSearchButton->setTitle(kRestartTitle);
    restartSearchButton->setTitleColor(HFColorsHelper::colorForType(3));
    restartSearchButton->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    restartSearchButton->addTarget(selfAs<HFWIFIListBaseViewCtr>(),
                                   &HFWIFIListBaseViewCtr::restartSearchButtonCLicked, TouchUpInside);
    headerBottomImg = headerView->add<ImageView>({0, kHeaderHeight - 5, width, 5}, "headerBottomImg");
    headerBottomImg->setBackgroundColor(HFColorsHelper::colorForType(6));
}

// The first load and the restart button both start the header instead of calling refreshData, so
// reading has one way in, and showNetworks can end the header in either case.
void HFWIFIListBaseViewCtr::setUpRefresh() {
    auto weak = weakAs<HFWIFIListBaseViewCtr>();
    // The controller owns the table, the table its header and the header this block, so a strong
    // capture would close a cycle and keep the screen alive.
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    wifiTableView->addRefreshControl(header);
    header->beginRefreshing();
}

void HFWIFIListBaseViewCtr::restartSearchButtonCLicked(Control&) {
    if (auto header = wifiTableView->refreshControl(RefreshControl::Edge::Top)) header->beginRefreshing();
}

// Runs whenever the screen goes out of view, also when another is pushed over it. The null
// callback means nothing here waits for the outcome.
void HFWIFIListBaseViewCtr::viewWillDisappear(bool animated) {
    HFBaseViewController::viewWillDisappear(animated);
    wifiModel().disConnectionLockForActionSuccess(false, nullptr);
}

void HFWIFIListBaseViewCtr::leftBarButtonClicked(Control& sender) {
    hidesBottomBarWhenPushed = true;
    leftBarAction(sender);
}

void HFWIFIListBaseViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Reading

void HFWIFIListBaseViewCtr::refreshData() {
    // The table isn't reloaded until the reply, so it can still show rows that are no longer in
    // the array. The range checks in cellForRow and didSelectRow cover that time.
    dataArray.clear();
    auto weak = weakAs<HFWIFIListBaseViewCtr>();
    if (!hasDevice()) {
        showDialog(kNoDevice, 0, [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->pop(true);
        });
        return;
    }
    auto& model = wifiModel();
    // Stays set while reading and is cleared in showNetworks, which also hides the HUB and ends
    // the header. fetchNetworks therefore has to call back on failure too.
    model.hideLoadAlert = true;
    model.backForFinish = false;
    showHUB();
    fetchNetworks([weak](platform::Result<std::vector<WIFIItem>> list) {
        if (auto self = weak.lock()) self->showNetworks(list);
    });
}

void HFWIFIListBaseViewCtr::showNetworks(const platform::Result<std::vector<WIFIItem>>& list) {
    // A failed reading and an empty list are treated alike: the table ends up without new rows.
    if (list && !list->empty()) {
        // Clears again because two readings may overlap; without it the second reply would append
        // to the first one's rows.
        dataArray.clear();
        for (const auto& network : *list) dataArray.push_back(rowFor(network));
    }
    // Also without networks: the rows emptied at the start must leave the screen.
    wifiTableView->reloadData();
    endRefreshing(*wifiTableView);
    wifiModel().hideLoadAlert = false;
    hideHUB();
}

// Pairs what the cell draws with the network itself, which is needed later for the connected mark
// and for setting it.
HFWIFIListBaseViewCtr::WIFIRow HFWIFIListBaseViewCtr::rowFor(const WIFIItem& network) {
    return {makeCellDictionary({{"userLabelText", ""},
                                {"headImg", kRowHeadImage},
                                {"arrowImg", getINDOCATORImageName(indicatorValue(network.INDOCATOR))},
                                {"detailLabelText", network.SSID}}),
            network};
}

// Reads the leading number and ignores what follows: " +72%" gives 72. Text without a number,
// empty text and a value too large for long give 0.
long HFWIFIListBaseViewCtr::indicatorValue(const std::string& text) {
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped by hand. The
    // unsigned char parameter keeps isspace defined for non-ASCII bytes.
    auto begin = std::find_if(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
    const char* first = text.data() + (begin - text.begin());
    if (first != text.data() + text.size() && *first == '+') ++first;
    long value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

// Upper bounds are inclusive: 25 is still the weakest band and 26 the next. Unreadable text, read
// as 0, shows as the weakest, and values above 100 get the middle image.
std::string HFWIFIListBaseViewCtr::getINDOCATORImageName(long indicator) {
    if (indicator <= 25) return "HF_add_lock_WIFI_signal_weekest";
    if (indicator <= 50) return "HF_add_lock_WIFI_signal_week";
    if (indicator <= 75) return "HF_add_lock_WIFI_signal_middle";
    if (indicator <= 100) return "HF_add_lock_WIFI_signal_strong";
    return "HF_add_lock_WIFI_signal_middle";
}

// --- Table

TableViewCellPtr HFWIFIListBaseViewCtr::cellForRow(TableView& table, IndexPath p) {
    auto cell = std::dynamic_pointer_cast<HFMembersTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = HFMembersTableViewCell::create(kCellIdentifier);
    cell->setBackgroundColor(Color::white());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setArrowIsHiden(true);
    cell->setIsCilckEffect(true);
    cell->setBottomImgIsHide(false);
    cell->setCellType(1);
    if (p.row < 0 || p.row >= static_cast<int>(dataArray.size())) return cell;
    const auto& row = dataArray[p.row];
    cell->setModelDic(row.dictionary);

    auto signal = std::dynamic_pointer_cast<ImageView>(cell->contentView()->viewWithTag(kWifiSignalTag));
    if (!signal) {
        signal = cell->contentView()->add<ImageView>({Screen::width() - 40, 12, 30, 30}, "signalImg");
        signal->tag = kWifiSignalTag;
    }
    // Set for new and reused cells alike, or a reused one would keep the signal of its former row.
    signal->image = Image::named(cellText(*row.dictionary, "arrowImg").value_or(""));

    const auto& center = cell->getCenterLabel();
    center->font = FontHelper::fontWithName(kAppFontName, 14);
    center->textColor = HFColorsHelper::colorForType(2);
    center->setBackgroundColor(Color::clear());
    center->setText(row.network.SSID);
    const auto& right = cell->getRightLabel();
    right->font = FontHelper::fontWithName(kAppFontName, 14);
    right->textColor = HFColorsHelper::colorForType(2);
    right->setBackgroundColor(Color::clear());
    // The empty text matters: it removes the mark from a cell last used for the connected network.
    right->setText(row.network.isConnected ? kConnectedText : "");
    return cell;
}

ViewPtr HFWIFIListBaseViewCtr::viewForFooter(TableView&, int) {
    auto line = View::create({0, 0, Screen::width(), 0.5});
    line->setBackgroundColor(HFColorsHelper::colorForType(4));
    return line;
}

void HFWIFIListBaseViewCtr::didSelectRow(TableView& table, IndexPath p) {
    table.deselectRow(p, false);
    if (p.row < 0 || p.row >= static_cast<int>(dataArray.size())) return;
    showSettingWifiView(dataArray[p.row]);
}

void HFWIFIListBaseViewCtr::scrollViewDidScroll(ScrollView&) {
    // Goes through the window to reach fields outside this view as well; there is no window while
    // the view is off screen.
    if (auto window = view()->window()) window->endEditing(true);
}

// --- Setting

void HFWIFIListBaseViewCtr::showSettingWifiView(const WIFIRow& row) {
    if (row.network.isConnected) return;
    settingWifiView = HFLockerSettingWIFIView::create();
    settingWifiView->setBackgroundColor(Color::white());
    settingWifiView->setWifiDefaultName(row.network.SSID);
    auto weak = weakAs<HFWIFIListBaseViewCtr>();
    settingWifiView->setActionButtonClickedBlock(
        [weak, row](long index, const std::optional<std::string>& text) {
            auto self = weak.lock();
            if (!self) return;
            self->dismissPasswordView();
            if (index == HFLockerSettingWIFIView::kEnsureIndex) self->startSet(row, text.value_or(""));
        });
    alertController = XTAlertController::initWithContentView(settingWifiView);
    alertController->show();
}

void HFWIFIListBaseViewCtr::dismissPasswordView() {
    // Moving the pointer out empties the member before dismiss runs, so a repeated call finds
    // nothing to dismiss, while the local keeps the controller alive until dismiss returns.
    if (auto controller = std::move(alertController)) controller->dismiss();
    alertController.reset();
}

void HFWIFIListBaseViewCtr::startSet(const WIFIRow& row, const std::string& password) {
    auto& model = wifiModel();
    model.hideLoadAlert = false;
    model.backForFinish = false;
    auto weak = weakAs<HFWIFIListBaseViewCtr>();
    setNetwork(row.network, password, [weak, row](bool success, platform::ErrorPtr) {
        if (auto self = weak.lock()) self->setFinished(row, success);
    });
}

void HFWIFIListBaseViewCtr::setFinished(const WIFIRow& row, bool success) {
    // Old marks go before the new one is set, so at most one row is marked as connected.
    resetWIFIItemConnectedStatus();
    // A failure shows the cleared marks at the next reload.
    if (!success) return;
    auto chosen = row;
    chosen.network.isConnected = true;
    // The old entry is removed before the marked copy goes in front, so the network isn't listed
    // twice: A, B, C with B chosen becomes B, A, C.
    std::erase_if(dataArray, [&](const WIFIRow& r) { return r.dictionary == row.dictionary; });
    dataArray.insert(dataArray.begin(), std::move(chosen));
    wifiTableView->reloadData();
    // Row 0 exists by now, because the insert and the reload came first.
    wifiTableView->scrollToRow({0, 0}, TableView::ScrollPosition::Top, true);
}

// Changes only the array; the marks on screen follow at the caller's next reload.
void HFWIFIListBaseViewCtr::resetWIFIItemConnectedStatus() {
    for (auto& row : dataArray) row.network.isConnected = false;
}
