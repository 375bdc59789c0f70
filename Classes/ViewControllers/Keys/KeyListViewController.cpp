/*
 * Builds the list's table and ties its refresh header to loadData, which the derived screen
 * supplies. createListTable has to run before the refresh calls have any effect; it starts the
 * first refresh itself.
 */
#include "Classes/ViewControllers/Keys/KeyListViewController.h"

#include "Classes/Views/QVRefreshGifHeader.h"

using namespace platform::ui;

KeyListViewController::~KeyListViewController() {
    // The table may never have been built; if it was, it is detached so it cannot call back into a
    // destroyed screen.
    if (table_) {
        table_->dataSource.reset();
        table_->setDelegate(nullptr);
    }
}

TableViewPtr KeyListViewController::createListTable(const std::string& title, const std::string& tableName,
                                                    double height) {
    // The table's frame already starts below the bar, so an automatic inset would shift the rows
    // down twice.
    automaticallyAdjustsScrollViewInsets = false;
    createNavBarWith("HF_back_button_icon", title, 17, false);
    table_ =
        view()->add<TableView>({0, NavigationController::kBarHeight, Screen::width(), height}, tableName);
    table_->separatorStyle = TableView::SeparatorStyle::None;
    table_->setBackgroundColor(Color::clear());
    table_->dataSource = selfAs<TableViewDataSource>();
    table_->setDelegate(selfAs<TableViewDelegate>());
    // The screen holds the header and the header holds this block, so a strong capture would keep
    // the screen alive for ever.
    refreshHeader_ = QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<KeyListViewController>()] {
        if (auto self = weak.lock()) self->loadData();
    });
    table_->addRefreshControl(refreshHeader_);
    beginRefreshing();
    return table_;
}

void KeyListViewController::beginRefreshing() {
    if (refreshHeader_) refreshHeader_->beginRefreshing();
}

void KeyListViewController::endRefreshing() {
    if (refreshHeader_) refreshHeader_->endRefreshing();
}

void KeyListViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // Stops the header only; a load still running is not cancelled here.
    endRefreshing();
}
