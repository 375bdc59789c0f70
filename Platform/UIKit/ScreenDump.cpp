#include "Platform/UIKit/ScreenDump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/UIKit/Application.h"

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

void collect(const View& parent, const Rect& clip, std::vector<Item>& out, std::size_t& order);

// The items one view adds: its own line and, by its style, its subviews'.
void itemsOf(const View& v, const Rect& clip, std::vector<Item>& out, std::size_t& order) {
    Rect f = v.frameInWindow();
    bool onScreen = f.intersects(clip) || (f.isEmpty() && clip.contains(f.origin));
    std::vector<Item> kids;
    if (v.dumpsSubviews()) collect(v, v.clipsToBounds() ? clip.intersection(f) : clip, kids, order);
    sortItems(kids);
    std::string line = onScreen ? v.dumpLine() : std::string();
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

void collect(const View& parent, const Rect& clip, std::vector<Item>& out, std::size_t& order) {
    for (auto& s : parent.subviews())
        if (s->isShown()) itemsOf(*s, clip, out, order);
}

std::string render(const std::vector<Item>& items, int indent) {
    std::string out;
    std::string pad(2 * indent, ' ');
    for (auto& it : items)
        for (auto& l : it.lines) out += pad + l + "\n";
    return out;
}

}  // namespace

std::string dumpView(const ViewPtr& view, int indent) {
    if (!view || !view->isShown()) return {};
    auto window = view->window();
    Rect clip = window ? window->bounds() : view->frameInWindow();
    std::vector<Item> items;
    std::size_t order = 0;
    itemsOf(*view, clip, items, order);
    sortItems(items);
    return render(items, indent);
}

std::string dumpScreen() {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    std::string out;
    for (auto& w : app.windows()) {
        if (w->alpha() <= 0.01) continue;
        char header[48];
        std::snprintf(header, sizeof header, "window %g\n", w->windowLevel());
        out += header;
        std::vector<Item> items;
        std::size_t order = 0;
        collect(*w, w->bounds(), items, order);
        sortItems(items);
        out += render(items, 1);
    }
    return out;
}

}  // namespace platform::ui
