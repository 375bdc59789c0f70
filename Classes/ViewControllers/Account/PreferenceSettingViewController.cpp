/*
 * Shows the preference rows as a table of switches under its own title bar. The models come from
 * the view model, cellForRow copies them into reusable cells, and each cell's switch reports back
 * through switchHandle to setSwitchOpen. Only the scanning row writes a preference, after which
 * initializeData builds the rows again and reloads the table, so the screen follows the store
 * rather than the last tap.
 */
#include "Classes/ViewControllers/Account/PreferenceSettingViewController.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/PreferenceSettingCell.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

void PreferenceSettingViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const double width = Screen::width();
    view()->setBackgroundColor(HFColorsHelper::colorForType(5));

    auto bar = view()->add<View>({0, 0, width, kBarHeight});
    bar->setBackgroundColor(HFColorsHelper::colorForType(1));
    backButton = bar->add<Button>({5, 20, 44, 44}, "back");
    backButton->setImage(Image::named("HF_back_button_icon"));
    backButton->imageEdgeInsets = {12, 10, 12, 24};
    backButton->addTarget(selfAs<PreferenceSettingViewController>(),
                          &PreferenceSettingViewController::backButtonClicked, TouchUpInside);
    titleLabel = bar->add<Label>({(width - 120) / 2, 22, 120, 40});
    titleLabel->setText(kTitle);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);
    titleLabel->textColor = Color::white();

    // The table takes what the bar leaves of the view's height, and its flexible mask lets it
    // follow later size changes.
    tableView =
        view()->add<TableView>({0, kBarHeight, width, view()->bounds().height() - kBarHeight}, "tableView");
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->setBackgroundColor(Color::clear());
    tableView->registerCell(kCellIdentifier, [] { return PreferenceSettingCell::create(kCellIdentifier); });
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());

    // Both calls use tableView, so they must come after its creation; the reload also needs the
    // cell class registered and the data source set.
    addFooterView();
    initializeData();
}

// Also runs after the scanning switch changes. The rows and the reload belong together, since
// numberOfRows and cellForRow both read dataArray.
void PreferenceSettingViewController::initializeData() {
    dataArray.clear();
    vcModel = std::make_shared<PreferenceSettingVCModel>();
    dataArray = vcModel->dataArray();
    tableView->reloadData();
}

void PreferenceSettingViewController::addFooterView() {
    const double width = Screen::width();
    auto footer = View::create({0, 0, width, 80});
    auto label = footer->add<Label>({20, 15, width - 40, 50});
    label->setText(kFooterText);
    label->numberOfLines = 0;
    label->textColor = Color::black();
    label->setBackgroundColor(Color::clear());
    label->font = FontHelper::fontWithName(kAppFontName, 13);
    tableView->setTableFooterView(footer);
}

// Storing the scanning choice rebuilds all rows, so the first three, whose models start on, show
// on again even if the user had switched them off.
void PreferenceSettingViewController::setSwitchOpen(bool open, IndexPath indexPath) {
    if (indexPath.row == PreferenceSettingVCModel::kScanBeforeConnectRow) {
        MorvaneUnlockHelper::setScanBeforeConnect(open);
        initializeData();
        return;
    }
    // Rows 0 to 2 answer only a change to on: switching row 1 off does nothing here, switching it
    // back on shows the message.
    if (indexPath.row < PreferenceSettingVCModel::kScanBeforeConnectRow && open)
        AlertViewHelp().showAletrViews(kNotOpenMessage, shared_from_this());
}

void PreferenceSettingViewController::backButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

double PreferenceSettingViewController::heightForRow(TableView&, IndexPath) {
    return PreferenceSettingCell::kRowHeight;
}

ViewPtr PreferenceSettingViewController::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.bounds().width(), 10});
    header->setBackgroundColor(Color::clear());
    return header;
}

TableViewCellPtr PreferenceSettingViewController::cellForRow(TableView& table, IndexPath indexPath) {
    // The unchecked cast relies on viewDidLoad having registered kCellIdentifier with a factory
    // that makes PreferenceSettingCell.
    auto cell = std::static_pointer_cast<PreferenceSettingCell>(table.dequeueReusableCell(kCellIdentifier));
    const auto& model = dataArray.at(static_cast<std::size_t>(indexPath.row));
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->headImg->image = Image::named(model->imageName.value_or(""));
    cell->contentLabel->setText(model->title.value_or("") + model->detailTitle.value_or(""));
    cell->contentLabel->adjustsFontSizeToFitWidth = true;
    cell->settingSwitch->setOn(model->openStatus, true);
    // One name per row, so a script can reach each switch.
    cell->settingSwitch->name = "settingSwitch" + std::to_string(indexPath.row);
    cell->topSeparatorLine->setHidden(false);
    // Each row shows its top line and only the last one its bottom line as well: with four rows,
    // row 3 shows it and rows 0 to 2 hide it, so neighbours do not draw two lines at one border.
    // It is set both ways because a reused cell may come from another position.
    cell->bottomSeparatorLine->setHidden(indexPath.row != static_cast<int>(dataArray.size()) - 1);
    // The cell keeps this handler, so capturing the cell strongly would make it own itself, and a
    // strong screen would be held by its own table's cells.
    std::weak_ptr<PreferenceSettingCell> weakCell = cell;
    auto weak = weakAs<PreferenceSettingViewController>();
    cell->switchHandle = [weakCell, weak](bool open) {
        auto self = weak.lock();
        auto cell = weakCell.lock();
        if (!self || !cell) return;
        // The row is looked up when the switch moves, not captured, because a cell can be reused
        // for another row; a cell that has no path at that moment is ignored.
        if (auto path = self->tableView->indexPathForCell(cell.get())) self->setSwitchOpen(open, *path);
    };
    return cell;
}
