#include "Platform/UIKit/ScreenDump.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/ViewController.h"

namespace platform::ui {

namespace {

struct Item {
    Rect frame;
    std::vector<std::string> lines;
    std::size_t order = 0;
    bool overlay = false;  // covers the whole area it lies in (a cover, a pop-up): listed last
};

void sortItems(std::vector<Item>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.overlay != b.overlay) return b.overlay;
        if (a.overlay) return a.order < b.order;
        long ay = std::lround(a.frame.y()), by = std::lround(b.frame.y());
        if (ay != by) return ay < by;
        long ax = std::lround(a.frame.x()), bx = std::lround(b.frame.x());
        if (ax != bx) return ax < bx;
        return a.order < b.order;
    });
}

// The opaque bars of a window, which hide what scrolls under them: the navigation and tab bars with a
// colour or image of their own, and the bars a screen draws itself (an opaque view across the window
// along its top or bottom edge). Each bar keeps its place in drawing order: only what is drawn before
// it lies under it.
class Bars {
  public:
    explicit Bars(const View& window) : window_(window.bounds()) { find(window, 1); }
    // The part of an area of a list that no bar drawn in front of the list hides: a bar across it
    // cuts off its top or its bottom (empty when it lies wholly under one).
    Rect uncovered(const View& table, Rect area) const {
        auto end = listEnds_.find(&table);
        if (end == listEnds_.end()) return area;
        for (auto& [drawn, frame] : bars_) {
            if (area.isEmpty()) break;
            if (drawn <= end->second || area.minX() < frame.minX() - 0.5 || area.maxX() > frame.maxX() + 0.5)
                continue;
            double top = area.minY(), bottom = area.maxY();
            if (frame.minY() <= top + 0.5 && frame.maxY() > top)
                top = std::min(frame.maxY(), bottom);
            else if (frame.maxY() >= bottom - 0.5 && frame.minY() < bottom)
                bottom = std::max(frame.minY(), top);
            area = {area.x(), top, area.width(), bottom - top};
        }
        return area;
    }

  private:
    void find(const View& v, double alpha) {
        const std::size_t drawn = next_++;
        alpha *= v.alpha();
        if (alpha > 0.99 && isBar(v)) bars_.push_back({drawn, v.frameInWindow()});
        for (auto& s : v.subviews())
            if (s->isShown()) find(*s, alpha);
        // The list and everything in it are drawn by now.
        if (dynamic_cast<const TableView*>(&v)) listEnds_[&v] = next_ - 1;
    }
    bool isBar(const View& v) const {
        auto colour = v.backgroundColor();
        const bool opaque = colour && colour->alpha > 0.99;
        // A navigation or tab bar without a colour of its own lets the screen under it show through.
        if (auto* nav = dynamic_cast<const NavigationBar*>(&v)) return opaque || opaqueStyle(nav->style);
        if (auto* tabs = dynamic_cast<const TabBar*>(&v)) return opaque || opaqueStyle(tabs->style);
        if (!opaque) return false;
        const Rect f = v.frameInWindow();
        return f.minX() <= window_.minX() + 0.5 && f.maxX() >= window_.maxX() - 0.5 &&
               f.height() < window_.height() / 2 &&
               (f.minY() <= window_.minY() + 0.5 || f.maxY() >= window_.maxY() - 0.5);
    }
    static bool opaqueStyle(const BarStyle& style) {
        return !style.translucent || style.backgroundImage;
    }
    Rect window_;
    std::size_t next_ = 0;
    std::vector<std::pair<std::size_t, Rect>> bars_;
    std::map<const View*, std::size_t> listEnds_;  // the last drawing place within each list
};

void collect(const View& parent, const Rect& clip, std::vector<Item>& out, std::size_t& order,
             const Bars* bars);

// A label and the value beside it read as one line ("门：" "已关闭"): texts next to each other on
// the same row are joined, in reading order.
void joinRows(std::vector<Item>& items) {
    const auto isText = [](const Item& it) {
        return !it.overlay && it.lines.size() == 1 && !it.lines[0].empty() && it.lines[0].front() == '"';
    };
    for (std::size_t i = 1; i < items.size();) {
        auto& left = items[i - 1];
        auto& right = items[i];
        const bool sameRow = std::abs(left.frame.midY() - right.frame.midY()) < 3 &&
                             right.frame.minX() >= left.frame.maxX() - 1;
        if (isText(left) && isText(right) && sameRow) {
            left.lines[0] += " " + right.lines[0];
            left.frame = {left.frame.x(), left.frame.y(), right.frame.maxX() - left.frame.x(),
                          left.frame.height()};
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool isCell(const View& v) {
    return dynamic_cast<const TableViewCell*>(&v) != nullptr;
}

// A row shows when part of its cell lies in the clip out from under the bars in front of its list,
// and, when only part of it is in view, something it holds shows there besides its accessory mark
// (which runs the cell's whole height): one whose texts lie out of view would print a bare "-", and
// counts among the rows out of view instead. What shows of a row is what a finger can reach.
bool rowShows(const View& table, const View& cell, const Rect& clip, const Bars* bars) {
    if (!cell.isShown()) return false;
    const Rect area = bars ? bars->uncovered(table, clip) : clip;
    const Rect frame = cell.frameInWindow();
    const Rect inView = frame.intersection(area);
    if (inView.isEmpty() || inView.height() < 0.5) return false;
    if (inView.width() >= frame.width() - 0.5 && inView.height() >= frame.height() - 0.5) return true;
    std::vector<Item> shown;
    std::size_t order = 0;
    collect(cell, cell.clipsToBounds() ? inView : area, shown, order, bars);
    const std::string mark = TableViewCell::accessoryMark(static_cast<const TableViewCell&>(cell).accessoryType);
    return std::any_of(shown.begin(), shown.end(),
                       [&mark](const Item& it) { return it.lines.size() != 1 || it.lines[0] != mark; });
}

// The table's rows that do not show, before and after the part that does.
std::pair<int, int> rowsOutOfView(const TableView& constTable, const Rect& clip, const Bars* bars) {
    auto& table = const_cast<TableView&>(constTable);
    std::vector<IndexPath> shown;
    for (auto& s : table.subviews())
        if (isCell(*s) && rowShows(table, *s, clip, bars))
            if (auto p = table.indexPathForCell(static_cast<const TableViewCell*>(s.get()))) shown.push_back(*p);
    const Rect frame = table.frameInWindow();
    const Rect visible = frame.intersection(clip);
    const double middle = visible.isEmpty() ? frame.midY() : visible.midY();
    int above = 0, below = 0;
    for (int section = 0; section < table.numberOfSections(); ++section)
        for (int row = 0; row < table.numberOfRows(section); ++row) {
            const IndexPath p{section, row};
            if (std::find(shown.begin(), shown.end(), p) != shown.end()) continue;
            const Rect r = table.rectForRow(p);
            const double y = frame.y() - table.contentOffset().y + r.midY();
            ++(y < middle ? above : below);
        }
    return {above, below};
}

// A line break in a text (a two-line label) prints as \n, so that the print keeps one line a view.
std::string oneLine(std::string line) {
    for (auto at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
        line.replace(at, 1, "\\n");
    return line;
}

// The items one view adds: its own line and, by its style, its subviews'.
void itemsOf(const View& v, const Rect& clip, std::vector<Item>& out, std::size_t& order, const Bars* bars) {
    Rect f = v.frameInWindow();
    bool onScreen = f.intersects(clip) || (f.isEmpty() && clip.contains(f.origin));
    std::vector<Item> kids;
    const Rect inner = v.clipsToBounds() ? clip.intersection(f) : clip;
    if (v.dumpsSubviews()) collect(v, inner, kids, order, bars);
    sortItems(kids);
    joinRows(kids);
    // A list says how many of its rows are scrolled out of view.
    if (auto* table = dynamic_cast<const TableView*>(&v); table && onScreen) {
        auto [above, below] = rowsOutOfView(*table, inner, bars);
        if (above > 0) kids.insert(kids.begin(), Item{f, {"(" + std::to_string(above) + " more above)"}, order++});
        if (below > 0) kids.push_back(Item{f, {"(" + std::to_string(below) + " more below)"}, order++});
    }
    std::string line = onScreen ? oneLine(v.dumpLine()) : std::string();
    auto style = v.dumpStyle();
    if (!v.role.empty()) {
        line = "<" + v.role + ">" + (line.empty() ? "" : " " + line);
        style = View::DumpStyle::Group;
    }
    bool overlay = f.minX() <= clip.minX() && f.minY() <= clip.minY() && f.maxX() >= clip.maxX() &&
                   f.maxY() >= clip.maxY();
    switch (style) {
        case View::DumpStyle::Item:
            if (!line.empty()) out.push_back({f, {line}, order++});
            for (auto& k : kids) out.push_back(std::move(k));
            break;
        case View::DumpStyle::Group: {
            if (line.empty() && kids.empty()) break;
            Item group{f, {line}, order++, overlay};
            for (auto& k : kids)
                for (auto& l : k.lines) group.lines.push_back((line.empty() ? "" : "  ") + l);
            if (line.empty()) group.lines.erase(group.lines.begin());
            out.push_back(std::move(group));
            break;
        }
        case View::DumpStyle::Inline: {
            std::string joined = line;
            for (auto& k : kids)
                for (auto& l : k.lines) {
                    auto part = l.substr(std::min(l.find_first_not_of(' '), l.size()));
                    joined += (joined.empty() ? "" : " ") + part;
                }
            if (!joined.empty()) out.push_back({f, {joined}, order++, overlay});
            break;
        }
    }
}

void collect(const View& parent, const Rect& clip, std::vector<Item>& out, std::size_t& order,
             const Bars* bars) {
    const bool list = dynamic_cast<const TableView*>(&parent) != nullptr;
    for (auto& s : parent.subviews())
        if (s->isShown() && !(list && isCell(*s) && !rowShows(parent, *s, clip, bars)))
            itemsOf(*s, clip, out, order, bars);
}

std::string render(const std::vector<Item>& items, int indent) {
    std::string out;
    std::string pad(2 * indent, ' ');
    for (auto& it : items)
        for (auto& l : it.lines) out += pad + l + "\n";
    return out;
}

// The screen a window shows: its visible controller, or, under an alert (which prints as one), the
// screen that presented it.
ViewControllerPtr screenOf(Window& window) {
    auto root = window.rootViewController();
    auto shown = root ? root->visibleViewController() : nullptr;
    if (!std::dynamic_pointer_cast<AlertController>(shown)) return shown;
    auto under = shown->presentingViewController();
    for (int depth = 0; under && depth < 16; ++depth) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(under))
            under = nav->topViewController();
        else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(under))
            under = tabs->selectedViewController();
        else
            break;
    }
    return under ? under : shown;
}

// What a window that shows no screen holds, as the dump prints it: the outermost view of each role
// ("<alert>"), in drawing order; else its first view's name or class.
std::string heldBy(const Window& window) {
    std::vector<std::string> roles;
    std::string first;
    std::function<void(const View&)> find = [&](const View& v) {
        for (auto& s : v.subviews()) {
            if (!s->isShown()) continue;
            if (first.empty()) first = s->describe();
            if (s->role.empty()) {
                find(*s);
            } else if (auto role = "<" + s->role + ">";
                       std::find(roles.begin(), roles.end(), role) == roles.end()) {
                roles.push_back(role);
            }
        }
    };
    find(window);
    std::string held;
    for (auto& r : roles) held += (held.empty() ? "" : " ") + r;
    return held.empty() ? first : held;
}

}  // namespace

std::span<const DumpMarker> dumpLegend() {
    static constexpr DumpMarker kLegend[] = {
        {"screen CLASS", "a screen, by its class: open CLASS makes one, CLASS.cpp is its code"},
        {"window <alert>", "a window of its own over the screens, by what it holds"},
        {"nav:", "the navigation bar: its buttons and title"},
        {"tabs:", "the tab bar: tap a tab by its title"},
        {"\"TEXT\"", "a text (a line break in it prints as \\n); texts side by side on a row print on one line"},
        {"[TITLE]", "a button, by its title (its name or image when it has none); tap takes what it prints"},
        {"field NAME (HINT)", "an empty text field: its name and placeholder (type NAME TEXT)"},
        {"field NAME \"TEXT\"", "a text field and its text, a password's masked; a button beside the text follows"},
        {"text NAME \"TEXT\"", "a text view and its text"},
        {"switch NAME on", "a switch, on or off (tap NAME flips it)"},
        {"segments:", "a segmented control, the chosen segment *between stars* (tap one)"},
        {"check boxes:", "check boxes, (•) ticked and ( ) not (tap one)"},
        {"picker NAME:", "a picker: the row each wheel shows (choose TITLE)"},
        {"date picker", "date wheels and the date they show (choose 2030-01-02)"},
        {"pattern grid", "the gesture password's dots (draw DIGITS)"},
        {"web", "a web page: its address, loading, failed, or its title"},
        {"image", "an image that tells something: a signal's strength, a state"},
        {"table", "a list; its rows follow"},
        {"- ROW", "a row of a list and what it holds; * instead of -: the selected row"},
        {">", "a row's arrow: it opens something; ✓ a checkmark, (i) a details button"},
        {"(N more below)", "rows of the list out of view, or above: scroll down|up or scroll TEXT"},
        {"(refreshing)", "a list reloading after a pull"},
        {"(spinning)", "an activity spinner: something is under way"},
        {"(disabled)", "a control (a text field too) or row that takes no touch, or whose title is greyed"},
        {"(selected)", "a selected button or tab"},
        {"(editing)", "the field being typed in"},
        {"<alert>", "an alert: alert TITLE presses its button"},
        {"<sheet>", "an action sheet: alert TITLE presses its button"},
        {"<message>", "a message that goes by itself"},
        {"<busy>", "the busy indicator: wait-gone <busy>"},
        {"<hud>", "a progress indicator over the screen"},
        {"<pop-up>", "a panel over the screen with fields and buttons of its own"},
        {"<popover>", "a menu over the screen: tap an entry"},
        {"<date sheet>", "date wheels in a sheet: choose a date, then 确定"},
        {"<guide>", "a guide over the whole screen: its button closes it"},
    };
    return kLegend;
}

Rect uncoveredInList(const View& view, const Rect& area) {
    auto window = view.window();
    auto list = view.superview();
    while (list && !dynamic_cast<const TableView*>(list.get())) list = list->superview();
    if (!window || !list) return area;
    return Bars(*window).uncovered(*list, area);
}

std::string dumpView(const ViewPtr& view, int indent) {
    if (!view || !view->isShown()) return {};
    auto window = view->window();
    Rect clip = window ? window->bounds() : view->frameInWindow();
    std::vector<Item> items;
    std::size_t order = 0;
    std::optional<Bars> bars;
    if (window) bars.emplace(*window);
    itemsOf(*view, clip, items, order, bars ? &*bars : nullptr);
    sortItems(items);
    joinRows(items);
    return render(items, indent);
}

std::string dumpScreen() {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    std::string out;
    for (auto& w : app.windows()) {
        if (w->alpha() <= 0.01) continue;
        // The class of the screen that shows (what `open` takes and the code is named by); a window
        // without one by what it holds.
        auto shown = screenOf(*w);
        out += shown ? "screen " + shown->className() + "\n" : "window " + heldBy(*w) + "\n";
        std::vector<Item> items;
        std::size_t order = 0;
        const Bars bars(*w);
        collect(*w, w->bounds(), items, order, &bars);
        sortItems(items);
        joinRows(items);
        out += render(items, 1);
    }
    return out;
}

}  // namespace platform::ui
