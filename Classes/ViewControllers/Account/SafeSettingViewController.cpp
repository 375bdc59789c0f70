/*
 * Builds the security list and the base screen it shares with the fingerprint switch. The base
 * makes the bar and table in viewDidLoad and leaves the data to its subclasses, which fill
 * dataArray and reload after calling it. Rows are JSON objects: rowCell reads the text, and a tap
 * reads the class name of the screen to push. What the list offers depends on the fingerprint
 * status at the time addData runs.
 */
#include "Classes/ViewControllers/Account/SafeSettingViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
constexpr const char* kSafeSettingBackImage = "navBar_left_back";
constexpr const char* kSafeSettingScreenKey = "viewConteroler";
// Must equal the 70 that heightForRow returns, because rowCell lays out its content for this
// height while the table gives the row the other.
constexpr double kSafeSettingRowHeight = 70;
}  // namespace

// --- SafeSettingListViewController ------------------------------------------------------------

void SafeSettingListViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto bar = createNavBarWith(
                   {.title = screenTitle(), .image = kSafeSettingBackImage, .unlessNavigationBar = true})
                   .view;
    // Without a bar of its own the screen's list starts at 0. With one ending at 64 in a view 667
    // high, the list would start at 64 and be 603 high.
    const double top = bar ? bar->frame().maxY() : 0;
    tableView =
        view()->add<TableView>({0, top, Screen::width(), view()->bounds().height() - top}, "tableView");
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->setBackgroundColor(Color::clear());
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    // The table's frame already starts below the bar, so an automatic inset would push the rows
    // down a second time.
    automaticallyAdjustsScrollViewInsets = false;
}

void SafeSettingListViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void SafeSettingListViewController::buttonClicked(Control& sender) {
    leftBarAction(sender);
}

ViewPtr SafeSettingListViewController::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.bounds().width(), 5});
    header->setBackgroundColor(Color::clear());
    return header;
}

// Reuses a cell when the table has one of the right class and makes one otherwise. The caller
// supplies the accessory, and indexPath must lie within dataArray, since at() throws beyond it.
CustomSubTitleCellPtr SafeSettingListViewController::rowCell(TableView& table, IndexPath indexPath,
                                                             const ViewPtr& accessory) {
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = CustomSubTitleCell::create(TableViewCell::Style::Default, kCellIdentifier);
    // A reused cell still carries the content of its earlier row, so it is emptied before the new
    // accessory and text go in.
    cell->clearSubViews();
    cell->setBackgroundColor(Color::clear());
    cell->contentView()->setBackgroundColor(Color::clear());
    cell->customContentView()->setBackgroundColor(Color::rgb(250 / 255.0, 254 / 255.0, 254 / 255.0));
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setCustomAccessoryView(accessory);
    const auto& row = dataArray.at(static_cast<std::size_t>(indexPath.row));
    cell->customLeftTitleLabel()->setText(row.value("centerText", ""));
    cell->contentInset = {5, 0, 5, 0};
    // Comes last, so the layout works with the accessory, text and inset set above.
    cell->loadSubViewForCellRect({0, 0, table.bounds().width(), kSafeSettingRowHeight});
    return cell;
}

// --- SafeSettingViewController ----------------------------------------------------------------

void SafeSettingViewController::viewDidLoad() {
    // The base has to run first, because addData reloads the table it creates.
    SafeSettingListViewController::viewDidLoad();
    addData();
}

void SafeSettingViewController::addData() {
    // Emptying the list first lets addData run again without doubling the row. With any status
    // other than the two below, the list stays empty.
    dataArray.clear();
    // The row needs a sensor: a finger enrolled or not, as the last availability check found.
    const auto status = TouchIDManager::sharedInstance().touchIDstatu();
    if (status == TouchIDManager::kAvailable || status == TouchIDManager::kNotEnrolled)
        dataArray.push_back({{"centerText", kRowText}, {kSafeSettingScreenKey, "TouchIDSettingViewCtr"}});
    tableView->reloadData();
}

TableViewCellPtr SafeSettingViewController::cellForRow(TableView& table, IndexPath indexPath) {
    // Each cell gets its own arrow, as a view can sit in only one parent at a time.
    auto arrow = ImageView::create({0, 0, 40, 40}, Image::named("default_enter"));
    auto cell = rowCell(table, indexPath, arrow);
    cell->setAddPaperEffect(true);
    return cell;
}

void SafeSettingViewController::didSelectRow(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    const auto& row = dataArray.at(static_cast<std::size_t>(indexPath.row));
    // A row without a screen key asks for the empty name. The result is tested before the push, so
    // a name that yields no screen leaves the list as it is.
    auto screen = ScreenMakers::make(row.value(kSafeSettingScreenKey, ""));
    auto nav = navigationController();
    if (screen && nav) nav->push(screen, true);
}
