#include "App/TerminalScroll.h"

#include <algorithm>
#include <vector>

#include "Platform/UIKit/OutOfView.h"
#include "Platform/UIKit/TableView.h"

namespace {

using namespace platform::ui;

// Whether a finger put on the middle of the list's visible part would land in it (so it shows, and
// nothing lies on top).
bool reachable(const ScrollViewPtr& scroll) {
    auto window = scroll->window();
    Rect visible = scroll->frameInWindow().intersection(window->bounds());
    if (visible.isEmpty()) return false;
    WindowPtr hitWindow;
    auto hit = Application::shared().hitTest(
        {window->frame().x() + visible.midX(), window->frame().y() + visible.midY()}, &hitWindow);
    return hit && hitWindow == window && hit->isDescendantOf(scroll.get());
}

// The lists a finger can reach, windows from the highest level down, outer lists first.
std::vector<ScrollViewPtr> reachableLists() {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    std::vector<ScrollViewPtr> lists;
    auto windows = app.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        forEachView(*it, [&](const ViewPtr& v) {
            if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
                scroll && scroll->scrollEnabled && reachable(scroll))
                lists.push_back(scroll);
            return true;
        });
    }
    return lists;
}

// Moves the list the least that shows the view (its row, when in one) whole, or its top when it
// is taller than the list.
void bringIntoView(const ScrollViewPtr& scroll, ViewPtr view) {
    if (auto cell = ancestorOf<TableViewCell>(view); cell && cell->isDescendantOf(scroll.get())) view = cell;
    const Rect list = scroll->frameInWindow().intersection(scroll->window()->bounds());
    const Rect shape = view->frameInWindow();
    const double top = list.minY() + scroll->contentInset.top;
    const double bottom = list.maxY() - scroll->contentInset.bottom;
    double dy = 0;
    if (shape.minY() < top || shape.height() > bottom - top)
        dy = shape.minY() - top;
    else if (shape.maxY() > bottom)
        dy = shape.maxY() - bottom;
    const Point offset = scroll->contentOffset();
    scroll->setContentOffset({offset.x, std::clamp(offset.y + dy, scrollTop(*scroll), scrollEnd(*scroll))});
}

// Makes the move; a load-more footer it sets off at the list's end was worked by the finger.
template <class Move>
void moveList(Driver& ui, const ScrollViewPtr& scroll, Move move) {
    const auto footer = scroll->refreshControl(RefreshControl::Edge::Bottom);
    const bool loading = footer && footer->isRefreshing();
    move();
    if (footer && !loading && footer->isRefreshing()) ui.noteOperated(footer);
}

}  // namespace

bool scrollUntilShown(Driver& ui, const std::string& query, std::string& error) {
    if (auto view = ui.find(query)) {
        if (auto scroll = ancestorOf<ScrollView>(view)) bringIntoView(scroll, view);
        ui.settle();
        return true;
    }
    for (auto& scroll : reachableLists()) {
        const Point start = scroll->contentOffset();
        const double step = std::max(scroll->bounds().height() / 2, 1.0);
        for (double y = scrollTop(*scroll);; y += step) {
            // The content may grow as rows load: the end is read again at each step.
            y = std::min(y, scrollEnd(*scroll));
            moveList(ui, scroll, [&] { scroll->setContentOffset({start.x, y}); });
            if (auto view = ui.find(query); view && view->isDescendantOf(scroll.get())) {
                bringIntoView(scroll, view);
                ui.settle();
                return true;
            }
            if (y >= scrollEnd(*scroll)) break;
        }
        scroll->setContentOffset(start);
    }
    error = "no list on the screen holds \"" + query + "\"";
    return false;
}

bool scrollPage(Driver& ui, bool down, std::string& error) {
    for (auto& scroll : reachableLists()) {
        // As the screen's marker says: a list that would bring nothing into view that way stays.
        const auto hidden = outOfView(*scroll);
        if (!(down ? hidden.anyBelow() : hidden.anyAbove())) continue;
        const double y = scroll->contentOffset().y;
        const double room = down ? scrollEnd(*scroll) - y : y - scrollTop(*scroll);
        const double page = std::max(scroll->bounds().height() * 0.8, 1.0);
        // A finger moving up moves the content towards its end.
        moveList(ui, scroll, [&] { scroll->dragBy(down ? -std::min(page, room) : std::min(page, room)); });
        ui.settle();
        return true;
    }
    error = down ? "no list on the screen can scroll further down"
                 : "no list on the screen can scroll further up";
    return false;
}
