/*
 * Shows found locks in a table between a title and two buttons, and resizes itself and its
 * container to the number of rows. didCreate builds the controls with placeholder frames, and
 * layOut is the one place that positions the table and buttons. setDevicesArray replaces the rows
 * that the table callbacks read, then computes the new height and calls layOut again. isAddable
 * decides both how a row looks and whether a tap on it reaches cellBlock_.
 */
#include "Classes/ViewControllers/Bind/ScanedDeviceListView.h"

#include <algorithm>

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

namespace {
constexpr double kListTitleHeight = 50;
constexpr double kListButtonHeight = 40;
}  // namespace

std::shared_ptr<ScanedDeviceListView> ScanedDeviceListView::create() {
    return make<ScanedDeviceListView>({0, 0, 280 * Screen::width() / 320, 250 * Screen::height() / 568});
}

void ScanedDeviceListView::didCreate() {
    BaseView::didCreate();
    name = "ScanedDeviceListView";
    setBackgroundColor(Color::white());
    const double width = frame().width();
    titleLabel = add<Label>({15, 10, width - 30, 30}, "titleLabel");
    titleLabel->setText(kTitle);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);

    deviceListView = add<TableView>({0, kListTitleHeight, width, 0}, "deviceListView");
    auto self = selfAs<ScanedDeviceListView>();
    deviceListView->dataSource = std::static_pointer_cast<TableViewDataSource>(self);
    deviceListView->setDelegate(self);
    deviceListView->separatorStyle = TableView::SeparatorStyle::None;

    auto button = [&](const char* title, const char* buttonName,
                      void (ScanedDeviceListView::*action)(Control&)) {
        // The origin is a placeholder; layOut places both buttons at the end of didCreate.
        auto b = add<MaterialButton>({0, 0, (width - 45) / 2, kListButtonHeight}, buttonName);
        b->setTitle(title);
        b->setTitleColor(Color::black());
        b->setRaised(false);
        b->setBackgroundColor(Color::clear());
        b->material.backgroundFadeColor = Color::white(1, 0.2);
        b->layer()->borderColor = Color::black();
        b->layer()->borderWidth = 0.5;
        b->addTarget(self, action, TouchUpInside);
        return b;
    };
    cancelButton = button(kCancelTitle, "cancelButton", &ScanedDeviceListView::cancelButtonClicked);
    searchButton = button(kSearchTitle, "searchButton", &ScanedDeviceListView::searchButtonClicked);
    // Until locks are set, the table takes all the height the title and buttons leave: a 250-point
    // view gives it 150.
    layOut(frame().height() - kChromeHeight);
}

// Stacks a 50-point title area, the table, a 5-point gap and the 40-point buttons; with 5 points
// below them this makes up kChromeHeight. A table of 88 puts the buttons at 143 to 183 in a view
// of 188. Negative heights count as zero, so a very short view still gets valid frames.
void ScanedDeviceListView::layOut(double tableHeight) {
    const double width = frame().width();
    deviceListView->setFrame({0, kListTitleHeight, width, std::max(0.0, tableHeight)});
    const double buttonY = kListTitleHeight + std::max(0.0, tableHeight) + 5;
    const double buttonWidth = (width - 45) / 2;
    cancelButton->setFrame({15, buttonY, buttonWidth, kListButtonHeight});
    searchButton->setFrame({30 + buttonWidth, buttonY, buttonWidth, kListButtonHeight});
}

void ScanedDeviceListView::setDevicesArray(std::vector<BleDevicePtr> devices) {
    devicesArray_ = std::move(devices);
    deviceListView->reloadData();
    // Must be set before the height is computed, since that reads it back from the table.
    deviceListView->rowHeight = kRowHeight;
    const auto count = static_cast<int>(devicesArray_.size());
    const bool scrolls = count > kRowsShown;
    // Two locks give 88 points and no scrolling, four give 176 and still none, and six stay at 176
    // but scroll.
    const double tableHeight = (scrolls ? kRowsShown : count) * deviceListView->rowHeight;
    deviceListView->scrollEnabled = scrolls;
    // The container can be resized only once the view has been put in one; before that, just the
    // table and buttons move and the view keeps its own height.
    if (auto container = superview()) {
        const auto own = frame();
        container->setFrame({own.origin.x, own.origin.y, own.width(), tableHeight + kChromeHeight});
        setFrame(container->bounds());
    }
    layOut(tableHeight);
}

int ScanedDeviceListView::numberOfRows(TableView&, int) {
    return static_cast<int>(devicesArray_.size());
}

TableViewCellPtr ScanedDeviceListView::cellForRow(TableView& table, IndexPath path) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, kCellIdentifier);
    const auto& device = devicesArray_.at(static_cast<std::size_t>(path.row));
    auto& label = cell->textLabel();
    label->font = FontHelper::fontWithName(kAppFontName, 15);
    // A reused cell keeps what its former row set, so both branches assign colour, selection style
    // and text.
    if (isAddable(*device)) {
        label->textColor = Color::black();
        cell->selectionStyle = TableViewCell::SelectionStyle::Gray;
        label->setText(device->ipString);
    } else {
        label->textColor = Color::lightGray();
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        label->setText(device->ipString + "(" + device->statusDescription().value_or("") + ")");
    }
    return cell;
}

void ScanedDeviceListView::didSelectRow(TableView& table, IndexPath path) {
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= devicesArray_.size()) return;
    // Holding the shared pointer by value keeps the lock alive even if the block calls
    // setDevicesArray and replaces the list.
    const auto device = devicesArray_[static_cast<std::size_t>(path.row)];
    // A selection style of None only hides the highlight; the tap still arrives, so locks that
    // cannot be added are turned away here.
    if (!isAddable(*device)) return;
    table.deselectRow(path, true);
    if (auto block = cellBlock_) block(device);
}

void ScanedDeviceListView::cancelButtonClicked(Control&) {
    if (auto block = cancelBlock_) block();
}

void ScanedDeviceListView::searchButtonClicked(Control&) {
    if (auto block = searchBlock_) block();
}
