/*
 * Runs the paging cycle of a table screen. A pull at one edge removes the control at the other,
 * records the kind of load in isReloadData and calls the subclass's hook. The subclass answers
 * through handleDataWithBlock or endRefreshingAndCorrectOffset, which read that flag, stop the
 * spinners and put a removed header back.
 */
#include "Classes/Views/BaseRefreshViewController.h"

#include <algorithm>

#include "Classes/Core/Screens/GGViewHUD.h"
#include "Classes/Views/ApplicationWindow.h"
#include "Platform/Foundation/RunLoop.h"

using namespace platform::ui;
using Edge = RefreshControl::Edge;

void BaseRefreshViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    dataArray.clear();
    // These defaults overwrite earlier values, so a subclass changes the page size or hides a
    // control after calling this method.
    rows = 15;
    showHeader = showFooter = true;
    // No separator lines under the last row: an empty footer view, on the next turn of the loop.
    auto weak = weakAs<BaseRefreshViewController>();
    platform::RunLoop::main().post([weak] {
        auto self = weak.lock();
        auto table = self ? self->tableView.lock() : nullptr;
        if (!table) return;
        table->separatorInset = {};
        auto footer = View::create();
        footer->setBackgroundColor(Color::clear());
        table->setTableFooterView(footer);
    });
    // A table set later gets its header from the first handleDataWithBlock.
    if (tableView.lock()) addHeader();
}

RefreshControlPtr BaseRefreshViewController::control(Edge edge) const {
    auto table = tableView.lock();
    return table ? table->refreshControl(edge) : nullptr;
}

void BaseRefreshViewController::addHeader() {
    auto table = tableView.lock();
    if (!table) return;
    auto weak = weakAs<BaseRefreshViewController>();
    // The table owns the control and its block, so a strong reference to the screen could form a
    // cycle.
    table->addRefreshControl(RefreshHeader::create([weak] {
        if (auto self = weak.lock()) self->refreshNewData();
    }));
    setHeaderStyle();
}

void BaseRefreshViewController::notShowHeader() {
    // The flag must fall too, or the next finished load would add the header again.
    showHeader = false;
    if (auto table = tableView.lock()) table->removeRefreshControl(Edge::Top);
}

void BaseRefreshViewController::refreshNewData() {
    if (auto table = tableView.lock()) {
        if (auto footer = table->refreshControl(Edge::Bottom)) footer->endRefreshing();
        table->removeRefreshControl(Edge::Bottom);
    }
    // Set before the hook, which may answer at once. offset is not touched here, so a hook that
    // pages by it must reset it.
    isReloadData = true;
    getNewData();
}

void BaseRefreshViewController::refreshMoreData() {
    if (auto table = tableView.lock()) {
        if (auto header = table->refreshControl(Edge::Top)) header->endRefreshing();
        table->removeRefreshControl(Edge::Top);
    }
    isReloadData = false;
    loadMoreData();
}

void BaseRefreshViewController::handleDataWithBlock(const std::function<void()>& block, std::int64_t count) {
    endRefreshing();
    // Cleared before the block runs, so a refresh replaces the list while a load-more extends it.
    if (isReloadData) dataArray.clear();
    auto table = tableView.lock();
    if (showHeader && table && !table->refreshControl(Edge::Top)) addHeader();
    if (showFooter && table) {
        // A short page ends the list: with 15 rows, 14 removes the footer and 15 keeps it. When
        // the last page is exactly full, one more load brings 0 rows and removes it.
        if (count < rows) {
            table->removeRefreshControl(Edge::Bottom);  // the last page
        } else if (!table->refreshControl(Edge::Bottom)) {
            auto weak = weakAs<BaseRefreshViewController>();
            table->addRefreshControl(RefreshAutoFooter::create([weak] {
                if (auto self = weak.lock()) self->refreshMoreData();
            }));
            setFooterStyle();
        }
    }
    if (block) block();
    if (table) table->reloadData();
    // Tests the whole list, not count, so an empty further page gives no notice.
    if (dataArray.empty()) {
        if (auto window = applicationWindow()) GGViewHUD::showTitle(kEmptyNotice, window, 1.0);
    }
}

void BaseRefreshViewController::endRefreshingAndCorrectOffset() {
    auto table = tableView.lock();
    if (showHeader && table && !table->refreshControl(Edge::Top)) addHeader();
    correctOffset();
    endRefreshing();
}

void BaseRefreshViewController::endRefreshing() {
    for (auto edge : {Edge::Top, Edge::Bottom})
        if (auto c = control(edge)) c->endRefreshing();
}

void BaseRefreshViewController::correctOffset() {
    // With 15 rows, a failed load at offset 30 goes back to 15, so the next try can ask for the
    // same page. A failed refresh leaves offset alone.
    if (!isReloadData) offset = std::max<std::int64_t>(0, offset - rows);
}
