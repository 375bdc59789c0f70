#include "Platform/UIKit/ScreenDump.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/OutOfView.h"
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

// The items of a view's subviews within `clip`; a list's rows within `rows` when given, else within
// the part of the clip no bar in front of the list hides.
void collect(const View& parent, const Rect& clip, std::vector<Item>& out, std::size_t& order,
             const Bars* bars, const std::optional<Rect>& rows = std::nullopt);
// The items one view adds: its own line and, by its style, its subviews'.
void itemsOf(const View& v, const Rect& clip, std::vector<Item>& out, std::size_t& order, const Bars* bars);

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

// A row shows when part of its cell lies in `area` (what of the list is in view, out from under the
// bars in front of it), and, when only part of it is in view, something it holds shows there besides
// its accessory mark (which runs the cell's whole height): one whose texts lie out of view would print
// a bare "-", and counts among what is out of view instead. What shows of a row is what a finger can
// reach.
bool rowShows(const View& cell, const Rect& area, const Bars* bars) {
    if (!cell.isShown()) return false;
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

// The part of `clip` where a list's rows show: what the bars in front of it leave.
Rect rowArea(const View& list, const Rect& clip, const Bars* bars) {
    return bars && dynamic_cast<const TableView*>(&list) ? bars->uncovered(list, clip) : clip;
}

// What a list says of itself: "(3 more above)", "(more below)" for the rest of a line cut off.
std::string markerLine(int count, bool part, const char* where) {
    if (count > 0) return "(" + std::to_string(count) + " more " + where + ")";
    return part ? std::string("(more ") + where + ")" : std::string();
}

bool isMarkerLine(const std::string& line) {
    const auto text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    const auto endsWith = [&text](std::string_view end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    return !text.empty() && text.front() == '(' && (endsWith("more above)") || endsWith("more below)"));
}

// The lines the items print, less what lists among them say of themselves.
std::vector<std::string> linesOf(const std::vector<Item>& items) {
    std::vector<std::string> lines;
    for (auto& it : items)
        for (auto& l : it.lines)
            if (!isMarkerLine(l)) lines.push_back(l);
    return lines;
}

// The lines a list's content prints within `clip`, its rows within `rows`.
std::vector<std::string> linesWithin(const View& list, const Rect& clip, const Rect& rows, const Bars* bars) {
    std::vector<Item> items;
    std::size_t order = 0;
    collect(list, clip, items, order, bars, rows);
    sortItems(items);
    joinRows(items);
    return linesOf(items);
}

// An area reaching further up and down.
Rect reaching(const Rect& area, double up, double down) {
    return {area.x(), area.y() - up, area.width(), area.height() + up + down};
}

// What a scroll of the list brings into view: `clip` is what the window and the views around it leave
// in view of it, its own frame too when it clips; `shown` the lines it prints there, when known. A
// scroll of the whole way up moves its content down by the room above it, so the content that moves
// into view is what shows in the area reaching that much further up (and so down): the lines it
// adds, and the rows beyond the list's bounds, which have no cell and are told by their place.
OutOfView outOfView(const ScrollView& list, const Rect& clip, const Bars* bars,
                    const std::vector<std::string>* shown) {
    OutOfView out;
    if (!list.scrollEnabled || clip.isEmpty()) return out;
    const double y = list.contentOffset().y;
    const double up = std::max(0.0, y - scrollTop(list)), down = std::max(0.0, scrollEnd(list) - y);
    if (up < 0.5 && down < 0.5) return out;
    auto* table = dynamic_cast<const TableView*>(&list);
    const Rect rows = rowArea(list, clip, bars);
    const Rect frame = list.frameInWindow();
    // Where a point of the window lies in the list's content.
    const double toContent = y - frame.y();
    // A table's section views out of view are not in it: each is counted by itself, as it would print
    // wholly in view, across the list's clip.
    const auto sectionLines = [&](double from, double to) {
        if (!table) return 0;
        const Rect across{clip.x() - frame.x() + list.contentOffset().x, -1e9, clip.width(), 2e9};
        return const_cast<TableView&>(*table).sectionLinesOutOfView(from, to, [&](const View& view) {
            if (!view.isShown()) return 0;
            std::vector<Item> items;
            std::size_t order = 0;
            itemsOf(view, across, items, order, bars);
            sortItems(items);
            joinRows(items);
            return static_cast<int>(linesOf(items).size());
        });
    };
    const auto now = shown ? *shown : linesWithin(list, clip, rows, bars);
    const auto reveal = [&](double above, double below, int& count, bool& part) {
        if (above + below < 0.5) return;
        const Rect reach = reaching(clip, above, below);
        const auto then = linesWithin(list, reach, reaching(rows, above, below), bars);
        const int unplaced = sectionLines(reach.minY() + toContent, reach.maxY() + toContent);
        count = std::max(0, static_cast<int>(then.size()) + unplaced - static_cast<int>(now.size()));
        part = count == 0 && then != now;
    };
    reveal(up, 0, out.above, out.partAbove);
    reveal(0, down, out.below, out.partBelow);
    // A drag to the end of a long list loads its next page, though its footer prints nothing.
    auto more = list.refreshControl(RefreshControl::Edge::Bottom);
    if (more && more->isEnabled() && !more->isHidden() && !more->isRefreshing() && down >= 0.5 &&
        list.contentInset.top + list.contentSize().height > list.bounds().height())
        out.partBelow = out.partBelow || out.below == 0;
    if (!table) return out;
    // The rows beyond the list's bounds, which have no cell, told by their place.
    auto& t = const_cast<TableView&>(*table);
    const double edgeAbove = rows.minY() + 0.5 + toContent, edgeBelow = rows.maxY() - 0.5 + toContent;
    out.above += t.rowsWithoutCellEndingIn(edgeAbove - up, edgeAbove);
    out.below += t.rowsWithoutCellStartingIn(edgeBelow, edgeBelow + down);
    return out;
}

// What the dump passes down to a view's subviews as their clip: the window, cut by every view around
// it that clips, and by itself when it clips.
Rect clipWithin(const View& view) {
    auto window = view.window();
    Rect clip = window ? window->bounds() : view.frameInWindow();
    for (auto up = view.superview(); up && up->superview(); up = up->superview())
        if (up->clipsToBounds()) clip = clip.intersection(up->frameInWindow());
    return view.clipsToBounds() ? clip.intersection(view.frameInWindow()) : clip;
}

// A line break in a text (a two-line label) prints as \n, so that the print keeps one line a view.
std::string oneLine(std::string line) {
    for (auto at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
        line.replace(at, 1, "\\n");
    return line;
}

void itemsOf(const View& v, const Rect& clip, std::vector<Item>& out, std::size_t& order, const Bars* bars) {
    Rect f = v.frameInWindow();
    bool onScreen = f.intersects(clip) || (f.isEmpty() && clip.contains(f.origin));
    std::vector<Item> kids;
    const Rect inner = v.clipsToBounds() ? clip.intersection(f) : clip;
    if (v.dumpsSubviews()) collect(v, inner, kids, order, bars);
    sortItems(kids);
    joinRows(kids);
    // A list says what a scroll of it would bring into view, at its top and at its bottom.
    if (auto* list = dynamic_cast<const ScrollView*>(&v); list && onScreen) {
        const auto shown = linesOf(kids);
        const auto hidden = outOfView(*list, inner, bars, &shown);
        double top = f.intersection(clip).minY(), bottom = f.intersection(clip).maxY();
        for (auto& k : kids) {
            top = std::min(top, k.frame.minY());
            bottom = std::max(bottom, k.frame.minY());
        }
        if (auto above = markerLine(hidden.above, hidden.partAbove, "above"); !above.empty())
            kids.insert(kids.begin(), Item{{f.x(), top - 1, f.width(), 0}, {above}, order++});
        if (auto below = markerLine(hidden.below, hidden.partBelow, "below"); !below.empty())
            kids.push_back(Item{{f.x(), bottom + 1, f.width(), 0}, {below}, order++});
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
             const Bars* bars, const std::optional<Rect>& rows) {
    const bool list = dynamic_cast<const TableView*>(&parent) != nullptr;
    const Rect area = rows ? *rows : list ? rowArea(parent, clip, bars) : clip;
    for (auto& s : parent.subviews())
        if (s->isShown() && !(list && isCell(*s) && !rowShows(*s, area, bars)))
            itemsOf(*s, clip, out, order, bars);
}

std::string render(const std::vector<Item>& items, int indent) {
    std::string out;
    std::string pad(2 * indent, ' ');
    for (auto& it : items)
        for (auto& l : it.lines) out += pad + l + "\n";
    return out;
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
        {"(N more below)", "lines a scroll of the list brings into view (rows, its header), or above: "
                           "scroll down|up or scroll TEXT"},
        {"(more below)", "more, no whole line: the rest of one cut off at the list's edge, or rows a drag to "
                         "its end loads; or above: scroll down|up"},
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

double scrollTop(const ScrollView& list) {
    return -list.contentInset.top;
}

double scrollEnd(const ScrollView& list) {
    return std::max(list.contentSize().height + list.contentInset.bottom - list.bounds().height(), scrollTop(list));
}

OutOfView outOfView(const ScrollView& list) {
    auto window = list.window();
    if (!window) return {};
    const Bars bars(*window);
    return outOfView(list, clipWithin(list), &bars, nullptr);
}

Reveal revealedBy(const View& view) {
    const Rect f = view.frameInWindow();
    for (auto up = view.superview(); up; up = up->superview()) {
        auto* list = dynamic_cast<const ScrollView*>(up.get());
        if (!list || !list->scrollEnabled) continue;
        const Rect clip = clipWithin(*list);
        if (clip.isEmpty() || f.intersects(clip)) continue;
        const double y = list->contentOffset().y;
        if (f.maxY() <= clip.minY() + 0.5)
            return f.maxY() > clip.minY() - (y - scrollTop(*list)) + 0.5 ? Reveal::Up : Reveal::None;
        if (f.minY() >= clip.maxY() - 0.5)
            return f.minY() < clip.maxY() + (scrollEnd(*list) - y) - 0.5 ? Reveal::Down : Reveal::None;
        return Reveal::None;
    }
    return Reveal::None;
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
