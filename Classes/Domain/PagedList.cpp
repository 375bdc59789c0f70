/*
 * Reads a list's total from a page's data, and holds a table's place across a reload:
 * keepingTopRow notes the keys and positions of the visible rows before `replace` runs, then
 * scrolls by the first key still listed.
 */
#include "Classes/Domain/PagedList.h"

#include <algorithm>
#include <map>

#include "Classes/Core/Network/ReplyFields.h"

using namespace platform::ui;

namespace paged_list {

std::optional<std::int64_t> totalOf(const nlohmann::json& data) {
    if (!data.is_object() || !data.contains("total")) return std::nullopt;
    // A count, written as the service writes its milliseconds.
    auto total = reply_field::millis(data["total"]);
    if (total && *total < 0) return std::nullopt;
    return total;
}

void keepingTopRow(TableView& table, const std::function<std::optional<std::string>(IndexPath)>& keyAt,
                   const std::function<void()>& replace) {
    table.layoutIfNeeded();
    // The rows in view, top first, and how far below the list's top each lies.
    std::vector<std::pair<std::string, double>> inView;
    for (const auto& path : table.indexPathsForVisibleRows())
        if (auto key = keyAt(path))
            inView.emplace_back(*key, table.rectForRow(path).y() - table.contentOffset().y);
    replace();
    table.layoutIfNeeded();
    if (inView.empty()) return;
    std::map<std::string, IndexPath> now;
    for (int section = 0; section < table.numberOfSections(); ++section)
        for (int row = 0; row < table.numberOfRows(section); ++row)
            if (auto key = keyAt({section, row})) now.emplace(*key, IndexPath{section, row});
    // A row at 500 seen with offset 480 lies 20 below the top; if it moves to 580, the new offset
    // is 560.
    for (const auto& [key, below] : inView) {
        const auto found = now.find(key);
        if (found == now.end()) continue;
        const double end = table.contentSize().height + table.contentInset.bottom - table.bounds().height();
        const double top = -table.contentInset.top;
        // std::clamp needs a low bound no higher than the high one, and a short list breaks that
        // without the max: content 200, height 600 and no insets give end -400, so y becomes 0.
        const double y = std::clamp(table.rectForRow(found->second).y() - below, top, std::max(top, end));
        table.setContentOffset({table.contentOffset().x, y});
        return;
    }
}

}  // namespace paged_list
