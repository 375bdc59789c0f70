#include "Platform/UIKit/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/OutOfView.h"
#include "Platform/UIKit/Pickers.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/ViewController.h"

namespace platform::ui {

namespace {

// Whether the view and every view above it are shown.
bool showsInWindow(const ViewPtr& view) {
    for (auto v = view; v; v = v->superview())
        if (!v->isShown()) return false;
    auto w = view->window();
    return w && w->isVisible();
}

// The part of a view that can be seen: its frame on the window, cut by the window and by every
// clipping superview.
Rect visibleFrame(const ViewPtr& view) {
    Rect r = view->frameInWindow();
    for (auto v = view->superview(); v; v = v->superview())
        if (v->clipsToBounds() || !v->superview()) r = r.intersection(v->frameInWindow());
    return r;
}

// The screen as a `Driver::Still` keeps it: read at the first question, and each view's texts.
struct StillReading {
    int holds = 0;
    std::optional<std::vector<ViewPtr>> views;
    std::optional<std::vector<std::vector<std::string>>> texts;
    void forget() {
        views.reset();
        texts.reset();
    }
};
StillReading& stillReading() {
    thread_local StillReading reading;
    return reading;
}

// The views a person can see, windows from the highest level down, each in reading order; or, with
// `scrolledAway`, the views in lists that a scroll has taken out of view instead.
std::vector<ViewPtr> readViews(bool scrolledAway = false) {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    std::vector<ViewPtr> out;
    auto windows = app.windows();
    // Kept from one reading to the next: a screen of many rows would grow it afresh every time.
    thread_local std::vector<std::pair<Rect, ViewPtr>> found;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        found.clear();
        // Each view's clip comes down with it: visibleFrame() per view would go up its ancestors again.
        std::function<void(const ViewPtr&, const Rect&, bool)> walk = [&](const ViewPtr& v, const Rect& clip,
                                                                          bool inList) {
            for (auto& s : v->subviews()) {
                if (!s->isShown()) continue;
                const Rect f = s->frameInWindow().intersection(clip);
                // A control beside a field's text is reached where it lies, as the field's own views are not.
                std::vector<ViewPtr> here{s};
                if (auto* field = dynamic_cast<TextField*>(s.get()))
                    for (const auto& side : field->sideControls()) here.push_back(side);
                for (const auto& view : here) {
                    const Rect g = view == s ? f : view->frameInWindow().intersection(clip);
                    if (!scrolledAway && !g.isEmpty()) found.emplace_back(g, view);
                    if (scrolledAway && inList && g.isEmpty()) found.emplace_back(view->frameInWindow(), view);
                }
                if (s->dumpsSubviews())
                    walk(s, s->clipsToBounds() ? f : clip,
                         inList || (scrolledAway && std::dynamic_pointer_cast<ScrollView>(s)));
            }
        };
        walk(*it, (*it)->frameInWindow(), false);
        std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) {
            long ay = std::lround(a.first.y()), by = std::lround(b.first.y());
            return ay != by ? ay < by : std::lround(a.first.x()) < std::lround(b.first.x());
        });
        for (auto& [f, v] : found) out.push_back(v);
    }
    found.clear();
    return out;
}

std::vector<ViewPtr> visibleViews() {
    auto& still = stillReading();
    if (!still.holds) return readViews();
    if (!still.views) still.views = readViews();
    return *still.views;
}

std::vector<std::string> textsOf(const View& v) {
    std::vector<std::string> texts;
    if (auto t = v.displayText(); !t.empty()) texts.push_back(t);
    if (auto* f = dynamic_cast<const TextField*>(&v); f && !f->placeholder.empty())
        texts.push_back(f->placeholder);
    return texts;
}

// Each view's texts, in the order of the views.
std::vector<std::vector<std::string>> textsOfEach(const std::vector<ViewPtr>& views) {
    std::vector<std::vector<std::string>> texts;
    texts.reserve(views.size());
    for (auto& v : views) texts.push_back(textsOf(*v));
    return texts;
}

// Whether a tap on the view does something by itself: a control, a table row, a view that takes
// taps or presses, or any of them around it (swipes and pans of a screen or its navigation do not
// count).
bool takesTapsItself(const ViewPtr& view) {
    for (auto v = view; v; v = v->superview()) {
        if (std::dynamic_pointer_cast<Control>(v) || std::dynamic_pointer_cast<TableViewCell>(v)) return true;
        if (!v->userInteractionEnabled) continue;
        for (auto& g : v->gestureRecognizers())
            if (g->enabled && (std::dynamic_pointer_cast<TapGestureRecognizer>(g) ||
                               std::dynamic_pointer_cast<LongPressGestureRecognizer>(g)))
                return true;
    }
    return false;
}

// Whether the view itself recognises taps or presses (a form whose blank ends the typing).
bool recognisesTaps(const View& view) {
    if (!view.userInteractionEnabled) return false;
    return std::any_of(view.gestureRecognizers().begin(), view.gestureRecognizers().end(), [](const auto& g) {
        return g->enabled && (std::dynamic_pointer_cast<TapGestureRecognizer>(g) ||
                              std::dynamic_pointer_cast<LongPressGestureRecognizer>(g));
    });
}

// The point of the frame (in the window) nearest its middle where a finger lands on the view itself
// or on what it shows inside (a label), not on a control inside it; none when controls cover it all.
std::optional<Point> ownSpot(const ViewPtr& view, const Rect& frame) {
    const auto window = view->window();
    constexpr int kSteps = 8;
    std::vector<Point> spots;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j)
            spots.push_back({frame.x() + frame.width() * (0.5 + i) / (kSteps + 1),
                             frame.y() + frame.height() * (0.5 + j) / (kSteps + 1)});
    const Point middle{frame.midX(), frame.midY()};
    std::stable_sort(spots.begin(), spots.end(), [&](const Point& a, const Point& b) {
        return std::hypot(a.x - middle.x, a.y - middle.y) < std::hypot(b.x - middle.x, b.y - middle.y);
    });
    for (const auto& spot : spots) {
        WindowPtr hitWindow;
        auto hit = Application::shared().hitTest({window->frame().x() + spot.x, window->frame().y() + spot.y}, &hitWindow);
        if (!hit || hitWindow != window) continue;
        auto v = hit;
        while (v && v != view && !std::dynamic_pointer_cast<Control>(v)) v = v->superview();
        if (v == view) return spot;
    }
    return std::nullopt;
}

// The control a plain label names, as a finger would read it: one the label lies on, else the one
// just above it (an icon with its name beneath). None for a label that takes taps itself.
ViewPtr controlCaptionedBy(const ViewPtr& label) {
    if (takesTapsItself(label)) return nullptr;
    const Rect l = visibleFrame(label);
    const auto window = label->window();
    constexpr double kMaxGap = 16;
    ViewPtr above;
    double aboveGap = kMaxGap + 1;
    for (auto& v : visibleViews()) {
        if (v->window() != window || !std::dynamic_pointer_cast<Control>(v)) continue;
        const Rect c = visibleFrame(v);
        // A control just above may touch the label's top and tie with the one under its centre.
        if (c.contains(l.center())) return v;
        if (l.midX() < c.minX() || l.midX() > c.maxX()) continue;
        const double gap = l.minY() - c.maxY();
        if (gap < -l.height() / 2 || gap >= aboveGap) continue;
        above = v;
        aboveGap = gap;
    }
    return above;
}

// The field a label names: the nearest on its row to its right, else the one just below it.
ViewPtr fieldLabelledBy(const ViewPtr& label) {
    const Rect l = visibleFrame(label);
    const auto window = label->window();
    ViewPtr beside, below;
    double besideGap = 1e9, belowGap = 40;
    for (auto& v : visibleViews()) {
        if (v->window() != window || !dynamic_cast<TextInput*>(v.get())) continue;
        const Rect f = visibleFrame(v);
        const double overlap = std::min(f.maxY(), l.maxY()) - std::max(f.minY(), l.minY());
        if (overlap >= l.height() / 2 && f.minX() >= l.midX() && f.minX() - l.maxX() < besideGap) {
            beside = v;
            besideGap = f.minX() - l.maxX();
        }
        const bool under = f.minX() < l.maxX() && f.maxX() > l.minX();
        if (under && f.minY() >= l.maxY() - 2 && f.minY() - l.maxY() < belowGap) {
            below = v;
            belowGap = f.minY() - l.maxY();
        }
    }
    return beside ? beside : below;
}

// Every view of the first pass by text that finds any, in the order of the views: exactly the query
// before containing it, and among views with the text, controls (and table rows) before plain labels.
std::vector<ViewPtr> textMatches(const std::vector<ViewPtr>& views,
                                 const std::vector<std::vector<std::string>>& texts,
                                 const std::string& query) {
    std::vector<ViewPtr> found;
    for (bool exact : {true, false})
        for (bool touchable : {true, false}) {
            for (std::size_t i = 0; i < views.size(); ++i) {
                const bool hasText = std::any_of(texts[i].begin(), texts[i].end(), [&](const std::string& t) {
                    return exact ? t == query : t.find(query) != std::string::npos;
                });
                if (hasText && (!touchable || std::dynamic_pointer_cast<Control>(views[i]) ||
                                ancestorOf<TableViewCell>(views[i])))
                    found.push_back(views[i]);
            }
            if (!found.empty()) return found;
        }
    return found;
}

// The first of the views (each with its texts) that the query finds, as Driver::find says.
ViewPtr firstMatch(const std::vector<ViewPtr>& views, const std::vector<std::vector<std::string>>& texts,
                   const std::string& query) {
    auto first = [&](auto&& match) -> ViewPtr {
        for (auto& v : views)
            if (match(*v)) return v;
        return nullptr;
    };
    if (auto byText = textMatches(views, texts, query); !byText.empty()) return byText.front();
    if (auto v = first([&](const View& v) { return v.name == query; })) return v;
    // A button as printed by its image when it has no title or name: "[HF_back_button_icon]".
    if (auto v = first([&](const View& v) {
            auto* button = dynamic_cast<const Button*>(&v);
            return button && button->printedName() == query;
        }))
        return v;
    // A role as the screen dump prints it: "<busy>".
    if (query.size() > 2 && query.front() == '<' && query.back() == '>') {
        const auto role = query.substr(1, query.size() - 2);
        if (auto v = first([&](const View& v) { return v.role == role; })) return v;
    }
    char* end = nullptr;
    long tag = std::strtol(query.c_str(), &end, 10);
    if (end && *end == '\0')
        if (auto v = first([&](const View& v) { return v.tag == tag; })) return v;
    return nullptr;
}

// The views lists hold out of view that a scroll of one of them would bring into view.
std::vector<ViewPtr> scrolledAway() {
    auto away = readViews(true);
    std::erase_if(away, [](const ViewPtr& v) { return revealedBy(*v) == Reveal::None; });
    return away;
}

// Where a view out of view lies and the scroll that brings it into view: "above: scroll up".
std::string scrollTowards(const View& view) {
    return revealedBy(view) == Reveal::Up ? "above: scroll up" : "below: scroll down";
}

// Why nothing on the screen answers the query, and how to reach it when a scroll would: a view a list
// holds out of view, else the lines lists hold out of view (rows not laid out have no view to find).
std::string notShown(const std::string& query) {
    const auto away = scrolledAway();
    if (auto v = firstMatch(away, textsOfEach(away), query))
        return "\"" + query + "\" is scrolled out of view " + scrollTowards(*v) + ", or scroll " + query;
    for (auto& v : readViews()) {
        auto list = std::dynamic_pointer_cast<ScrollView>(v);
        if (!list) continue;
        const auto hidden = outOfView(*list);
        if (hidden.above == 0 && hidden.below == 0) continue;
        std::string counts, ways;
        if (hidden.above > 0) {
            counts = std::to_string(hidden.above) + " more above";
            ways = "scroll up";
        }
        if (hidden.below > 0) {
            counts += (counts.empty() ? "" : " and ") + std::to_string(hidden.below) + " more below";
            ways += (ways.empty() ? "" : " or ") + std::string("scroll down");
        }
        return "nothing shows \"" + query + "\"; a list holds " + counts + ": " + ways + ", or scroll " + query +
               " to look for it";
    }
    return "nothing shows \"" + query + "\"";
}

// What lies over a view that a tap cannot reach, and how to be rid of it: an overlay with a role as
// the dump prints it ("<guide>", the touch's or else the first of the window above) with the buttons
// that may close it, else the view that takes the touch.
std::string whatCovers(const ViewPtr& hit, const WindowPtr& hitWindow, bool windowAbove) {
    if (!hit) return "nothing that takes touches";
    ViewPtr overlay;
    for (auto v = hit; v; v = v->superview())
        if (!v->role.empty()) overlay = v;
    if (!overlay && windowAbove)
        forEachView(hitWindow, [&](const ViewPtr& v) {
            if (!v->role.empty() && showsInWindow(v)) overlay = v;
            return !overlay;
        });
    const std::string above = windowAbove ? " of a window above" : "";
    if (!overlay) return hit->describe() + above;
    std::string text = "<" + overlay->role + ">" + (overlay->name.empty() ? "" : " " + overlay->name) + above;
    std::string buttons;
    forEachView(overlay, [&](const ViewPtr& v) {
        auto b = std::dynamic_pointer_cast<Button>(v);
        if (b && b->isEnabled() && showsInWindow(b))
            buttons += (buttons.empty() ? "" : " or ") +
                       (b->currentTitle().empty() ? b->describe() : b->currentTitle());
        return true;
    });
    if (buttons.empty()) return text + ": wait for it to go (wait-gone <" + overlay->role + ">)";
    const bool alert = overlay->role == "alert" || overlay->role == "sheet";
    return text + ": close it first (" + (alert ? "alert " : "tap ") + buttons + ")";
}

// Whether a wheel of the picker has a row with this title.
bool offers(PickerView& picker, const std::string& title) {
    for (int c = 0; c < picker.numberOfComponents(); ++c)
        for (int r = 0; r < picker.numberOfRows(c); ++r)
            if (picker.titleForRow(r, c) == title) return true;
    return false;
}

}  // namespace

bool Driver::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

ViewPtr Driver::find(const std::string& query) {
    if (query.empty()) return nullptr;
    auto views = visibleViews();
    // Each view's texts once: the passes of firstMatch would make them four times over.
    auto& still = stillReading();
    if (!still.holds) return firstMatch(views, textsOfEach(views), query);
    if (!still.texts) still.texts = textsOfEach(views);
    return firstMatch(views, *still.texts, query);
}

bool Driver::tap(const std::string& query, int taps) {
    auto v = find(query);
    if (!v) return fail(notShown(query));
    if (auto control = controlCaptionedBy(v)) v = control;
    return tapView(v, taps);
}

namespace {

// Whether a finger aimed at the middle of what shows of the view lands on it, on what holds it, or on
// its row: not on something over it.
bool reachable(const ViewPtr& view) {
    Rect f = visibleFrame(view);
    const auto window = view->window();
    if (f.isEmpty() || !window) return false;
    if (const Rect shown = uncoveredInList(*view, f); !shown.isEmpty()) f = shown;
    WindowPtr hitWindow;
    const auto hit = Application::shared().hitTest(
        {window->frame().x() + f.midX(), window->frame().y() + f.midY()}, &hitWindow);
    if (!hit || hitWindow != window) return false;
    const auto row = ancestorOf<TableViewCell>(view);
    return hit->isDescendantOf(view.get()) || view->isDescendantOf(hit.get()) ||
           (row && hit->isDescendantOf(row.get()));
}

// How far above a view's middle a text's top lies (a section's title lies above what the section holds,
// or beside it on its row); one below counts after every one above.
double gapAbove(double middle, double top) {
    return top <= middle ? middle - top : 1e9 + top - middle;
}

// How near the view lies to a view that shows `text`: first the steps up to the nearest view holding
// both (a row, a section's header), then how far above it the text lies. None when no view shows it.
std::optional<std::pair<int, double>> nearness(const ViewPtr& view, const std::string& text,
                                               const std::vector<ViewPtr>& views,
                                               const std::vector<std::vector<std::string>>& texts) {
    const double middle = visibleFrame(view).midY();
    int steps = 1;
    for (auto up = view->superview(); up; up = up->superview(), ++steps) {
        std::optional<double> gap;
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (!views[i]->isDescendantOf(up.get()) || views[i]->isDescendantOf(view.get()) ||
                std::find(texts[i].begin(), texts[i].end(), text) == texts[i].end())
                continue;
            const double g = gapAbove(middle, visibleFrame(views[i]).minY());
            gap = gap ? std::min(*gap, g) : g;
        }
        if (gap) return std::pair{steps, *gap};
    }
    return std::nullopt;
}

// The one of the controls nearest a view that shows `text`; none when no one is nearer than the rest.
ViewPtr nearestTo(const std::vector<ViewPtr>& controls, const std::string& text,
                  const std::vector<ViewPtr>& views, const std::vector<std::vector<std::string>>& texts) {
    ViewPtr nearest;
    std::optional<std::pair<int, double>> best;
    bool tied = false;
    for (const auto& control : controls) {
        const auto near = nearness(control, text, views, texts);
        if (!near || (best && *near > *best)) continue;
        tied = best && *near == *best;
        if (!tied) nearest = control;
        best = near;
    }
    return tied ? nullptr : nearest;
}

// The texts a view shows, its own and those of the views it shows inside, in reading order: those a
// clipping view or a list's edge cuts off too, not those of `skip` and what it holds.
std::vector<std::string> textsInside(const ViewPtr& root, const ViewPtr& skip) {
    std::vector<std::pair<Rect, std::string>> found;
    std::function<void(const ViewPtr&)> walk = [&](const ViewPtr& v) {
        if (v == skip || !v->isShown()) return;
        for (auto& t : textsOf(*v)) found.emplace_back(v->frameInWindow(), std::move(t));
        if (v->dumpsSubviews())
            for (const auto& s : v->subviews()) walk(s);
    };
    walk(root);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const long ay = std::lround(a.first.y()), by = std::lround(b.first.y());
        return ay != by ? ay < by : std::lround(a.first.x()) < std::lround(b.first.x());
    });
    std::vector<std::string> texts;
    for (auto& [frame, text] : found) texts.push_back(std::move(text));
    return texts;
}

// A control's own row: the largest view around it that holds none of the other controls, inside the list
// that holds it (a table's row or a section's header, a panel of a form).
ViewPtr ownRow(const ViewPtr& control, const std::vector<ViewPtr>& controls) {
    ViewPtr row = control;
    for (auto up = control->superview(); up && up->superview() && !std::dynamic_pointer_cast<ScrollView>(up);
         up = up->superview()) {
        if (std::any_of(controls.begin(), controls.end(),
                        [&](const ViewPtr& c) { return c != control && c->isDescendantOf(up.get()); }))
            break;
        row = up;
    }
    return row;
}

// The texts of the header of the list's section that holds the view, shown or scrolled away; none
// outside a list's section.
std::vector<std::string> sectionTitlesOf(const ViewPtr& view) {
    const auto table = ancestorOf<TableView>(view);
    const auto section = table ? table->sectionHolding(*view) : std::nullopt;
    const auto header = section ? table->headerViewOf(*section) : nullptr;
    return header ? textsInside(header, nullptr) : std::vector<std::string>{};
}

// The only one of the controls of which `texts` tells the text; none when no one, or several, are.
ViewPtr onlyOneOf(const std::vector<ViewPtr>& controls, const std::string& text,
                  const std::function<std::vector<std::string>(const ViewPtr&)>& texts) {
    ViewPtr only;
    for (const auto& control : controls) {
        const auto told = texts(control);
        if (std::find(told.begin(), told.end(), text) == told.end()) continue;
        if (only) return nullptr;
        only = control;
    }
    return only;
}

// The one of the controls that `within` tells apart, as `tap QUERY in WITHIN` takes it: the one nearest a
// view that shows the text, else the only one whose own row holds it, else the only one in a list's section
// titled so (a title cut off at a list's foot or scrolled away, too). None when no one, or several, are.
ViewPtr toldApartBy(const std::vector<ViewPtr>& controls, const std::string& within,
                    const std::vector<ViewPtr>& views, const std::vector<std::vector<std::string>>& texts) {
    if (auto v = nearestTo(controls, within, views, texts)) return v;
    if (auto v = onlyOneOf(controls, within,
                           [&](const ViewPtr& c) { return textsInside(ownRow(c, controls), c); }))
        return v;
    return onlyOneOf(controls, within, sectionTitlesOf);
}

// Where the header of a section titled so lies out of view in a list on the screen, as scrollTowards says
// it; none when no list shows such a section's header out of view.
std::optional<std::string> sectionOutOfView(const std::string& title, const std::vector<ViewPtr>& views) {
    for (const auto& v : views) {
        const auto table = std::dynamic_pointer_cast<TableView>(v);
        for (int s = 0; table && s < table->numberOfSections(); ++s) {
            const auto header = table->headerViewOf(s);
            // A header in view is in the table, and so in its window; one out of view waits on a shelf.
            if (!header || header->window()) continue;
            const auto titles = textsInside(header, nullptr);
            if (std::find(titles.begin(), titles.end(), title) == titles.end()) continue;
            return table->rectForSection(s).minY() >= table->contentOffset().y ? "below: scroll down"
                                                                               : "above: scroll up";
        }
    }
    return std::nullopt;
}

// A text as a command line takes it: in double quotes when it has a blank at an end or inside.
std::string asWord(const std::string& text) {
    return text.find_first_of(" \t") == std::string::npos ? text : "\"" + text + "\"";
}

}  // namespace

ViewPtr Driver::tapTarget(const std::string& query, const std::string& within, int place) {
    const auto none = [&](std::string why) -> ViewPtr {
        fail(std::move(why));
        return nullptr;
    };
    if (query.empty()) return none("tap needs a text");
    const auto views = visibleViews();
    const auto texts = textsOfEach(views);
    // What a tap on each would reach, each once: the control a caption names, the row a text lies in.
    const auto reached = [](const ViewPtr& v) -> ViewPtr {
        if (auto row = std::dynamic_pointer_cast<Control>(v) ? nullptr : ancestorOf<TableViewCell>(v))
            return row;
        return v;
    };
    // The controls a text shows on, one that something covers only when every one is covered: such
    // is not what a finger on the screen could mean.
    const auto controlsShowing = [&](const std::string& text) {
        std::vector<ViewPtr> all, rows;
        auto found = textMatches(views, texts, text);
        if (found.empty())
            if (auto v = firstMatch(views, texts, text)) found.push_back(v);
        for (auto v : found) {
            if (auto control = controlCaptionedBy(v)) v = control;
            if (std::find(rows.begin(), rows.end(), reached(v)) != rows.end()) continue;
            rows.push_back(reached(v));
            all.push_back(v);
        }
        std::vector<ViewPtr> controls;
        std::copy_if(all.begin(), all.end(), std::back_inserter(controls), reachable);
        return controls.empty() ? all : controls;
    };
    const auto controls = controlsShowing(query);
    if (controls.empty()) return none(notShown(query));
    if (place > 0) {
        if (place > static_cast<int>(controls.size()))
            return none("only " + std::to_string(controls.size()) +
                        (controls.size() == 1 ? " control shows" : " controls show") + " \"" + query +
                        "\": there is no #" + std::to_string(place));
        return controls[static_cast<std::size_t>(place - 1)];
    }
    if (!within.empty()) {
        if (auto v = toldApartBy(controls, within, views, texts)) return v;
        const auto has = [&](const std::vector<std::string>& t) {
            return std::find(t.begin(), t.end(), within) != t.end();
        };
        const bool held = std::any_of(controls.begin(), controls.end(), [&](const ViewPtr& c) {
            return has(textsInside(ownRow(c, controls), c)) || has(sectionTitlesOf(c));
        });
        if (held || std::any_of(texts.begin(), texts.end(), has))
            return none("\"" + within + "\" does not tell apart the controls that show \"" + query +
                        "\": tap " + asWord(query) + " #N takes the N-th of them");
        // Out of view, it is said where, with the scroll that brings it back.
        std::optional<std::string> away;
        for (const auto& v : scrolledAway())
            if (has(textsOf(*v))) {
                away = scrollTowards(*v);
                break;
            }
        if (!away) away = sectionOutOfView(within, views);
        if (away)
            return none("\"" + within + "\", to tell \"" + query + "\" by, is scrolled out of view " + *away +
                        ", or scroll " + asWord(within));
        return none("nothing shows \"" + within + "\" to tell \"" + query + "\" by");
    }
    if (controls.size() == 1) return controls.front();
    // Several: each named with the ways that reach it alone: its name; its own text, when the query is
    // part of it; else the texts of its own row or its section's title, never those of the row above, nor
    // a newest record's, which the next opening changes; its place.
    std::string message =
        "\"" + query + "\" shows on " + std::to_string(controls.size()) + " controls; tap the one meant:";
    for (std::size_t n = 0; n < controls.size(); ++n) {
        const auto& control = controls[n];
        std::vector<std::string> ways;
        const auto named = std::count_if(views.begin(), views.end(), [&](const ViewPtr& v) {
            return !control->name.empty() && v->name == control->name;
        });
        if (named == 1 && find(control->name) == control) ways.push_back("tap " + control->name);
        std::string own;
        for (const auto& t : textsOf(*control)) {
            const auto alone = t == query ? std::vector<ViewPtr>{} : controlsShowing(t);
            if (alone.size() == 1 && reached(alone.front()) == reached(control)) {
                own = t;
                break;
            }
        }
        std::string section;
        if (own.empty()) {
            auto around = textsInside(ownRow(control, controls), control);
            for (auto& t : sectionTitlesOf(control)) around.push_back(std::move(t));
            for (const auto& t : around)
                if (!t.empty() && t != query && t.find('\n') == std::string::npos &&
                    toldApartBy(controls, t, views, texts) == control) {
                    section = t;
                    break;
                }
        }
        if (!own.empty()) ways.push_back("tap " + asWord(own));
        if (!section.empty()) ways.push_back("tap " + asWord(query) + " in " + asWord(section));
        ways.push_back("tap " + asWord(query) + " #" + std::to_string(n + 1));
        message += std::string(n == 0 ? " " : "; ") + "#" + std::to_string(n + 1) +
                   (section.empty() ? "" : " in " + section) + " (";
        for (std::size_t w = 0; w < ways.size(); ++w) message += (w == 0 ? "" : ", or ") + ways[w];
        message += ")";
    }
    return none(message);
}

bool Driver::takesTaps(const std::string& query) {
    auto v = find(query);
    return v && (takesTapsItself(v) || controlCaptionedBy(v));
}

bool Driver::tap(const ViewPtr& view, int taps) {
    if (!view) return fail("no view to tap");
    Application::shared().layoutIfNeeded();
    return tapView(view, taps);
}

bool Driver::tapView(const ViewPtr& view, int taps) {
    if (!showsInWindow(view)) return fail(view->describe() + " is not on the screen");
    if (auto c = std::dynamic_pointer_cast<Control>(view); c && !c->isEnabled())
        return fail(view->describe() + " is disabled");
    Rect f = visibleFrame(view);
    if (f.isEmpty()) return fail(view->describe() + " is outside the screen");
    // A finger aims at what shows of a row partly under a bar, as the dump prints it.
    if (const Rect shown = uncoveredInList(*view, f); !shown.isEmpty()) f = shown;
    auto window = view->window();
    Point aim{f.midX(), f.midY()};
    // A view that takes taps of its own, or a list's row, is tapped where it is itself, not on a control
    // lying in it.
    if (!std::dynamic_pointer_cast<Control>(view) && (recognisesTaps(*view) || std::dynamic_pointer_cast<TableViewCell>(view)))
        aim = ownSpot(view, f).value_or(aim);
    Point screen{window->frame().x() + aim.x, window->frame().y() + aim.y};
    WindowPtr hitWindow;
    auto hit = Application::shared().hitTest(screen, &hitWindow);
    // The touch counts when it lands on the view or inside it, or falls through a view that takes
    // no touches to its container (a label in a cell), or lands on another view of the same table
    // row that passes touches on to the row (a ripple over a cell's label), but not when something
    // else lies on top.
    const bool plain = !std::dynamic_pointer_cast<Control>(view);
    auto row = plain ? ancestorOf<TableViewCell>(view) : nullptr;
    bool reaches = hit && hitWindow == window &&
                   (hit->isDescendantOf(view.get()) || (plain && view->isDescendantOf(hit.get())) ||
                    (row && !std::dynamic_pointer_cast<Control>(hit) && hit->isDescendantOf(row.get())));
    if (!reaches)
        return fail(view->describe() + " is covered by " + whatCovers(hit, hitWindow, hitWindow != window));
    Point local{screen.x - window->frame().x(), screen.y - window->frame().y()};
    noteOperated(hit, local);
    multiTap(window, local, taps);
    return true;
}

void Driver::multiTap(const WindowPtr& window, Point local, int taps) {
    for (int i = 1; i <= taps; ++i) {
        // The phone takes no touch while a screen or a pop-up moves in or out. Each command waits
        // for such moves to end, so only the later touches of one quick multi-tap can meet one: the
        // second touch of a double tap that asked a question cannot answer it.
        if (i > 1 && Application::shared().transitionsInFlight() > 0) continue;
        touchSequence(window, {local}, 0, i);
    }
    settle();
}

bool Driver::tapAt(Point screen, int taps) {
    WindowPtr window;
    if (!Application::shared().hitTest(screen, &window)) return fail("nothing takes a touch there");
    Point local{screen.x - window->frame().x(), screen.y - window->frame().y()};
    multiTap(window, local, taps);
    return true;
}

bool Driver::touchSequence(const WindowPtr& window, const std::vector<Point>& points, double seconds,
                           int tapCount) {
    auto keep = window;
    Touch t;
    t.tapCount = tapCount;
    t.windowLocation = points.front();
    window->sendTouches(Touch::Phase::Began, {t});
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (seconds > 0) RunLoop::main().runFor(seconds / (points.size() - 1));
        t.windowLocation = points[i];
        window->sendTouches(Touch::Phase::Moved, {t});
    }
    window->sendTouches(Touch::Phase::Ended, {t});
    return true;
}

bool Driver::drag(Point from, Point to, int steps, double seconds) {
    std::vector<Point> points;
    steps = std::max(steps, 1);
    for (int i = 0; i <= steps; ++i) {
        double k = double(i) / steps;
        points.push_back({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    }
    return drag(points, seconds);
}

bool Driver::drag(const std::vector<Point>& points, double seconds) {
    if (points.empty()) return fail("no points to drag through");
    WindowPtr window;
    if (!Application::shared().hitTest(points.front(), &window)) return fail("nothing takes a touch there");
    Point origin = window->frame().origin;
    std::vector<Point> local;
    local.reserve(points.size());
    for (auto& p : points) local.push_back({p.x - origin.x, p.y - origin.y});
    touchSequence(window, local, seconds, 1);
    settle();
    return true;
}

bool Driver::longPress(const std::string& query, double seconds) {
    auto v = find(query);
    if (!v) return fail(notShown(query));
    auto window = v->window();
    Rect f = visibleFrame(v);
    Point p = f.center();
    noteOperated(v, p);
    Touch t;
    t.windowLocation = p;
    window->sendTouches(Touch::Phase::Began, {t});
    RunLoop::main().runFor(seconds);
    window->sendTouches(Touch::Phase::Ended, {t});
    settle();
    return true;
}

bool Driver::swipe(const std::string& query, const std::string& direction) {
    auto v = find(query);
    if (!v) return fail(notShown(query));
    return swipe(v, direction);
}

bool Driver::swipe(const ViewPtr& v, const std::string& direction) {
    if (!v || !showsInWindow(v)) return fail("no view on the screen to swipe");
    Application::shared().layoutIfNeeded();
    Rect f = visibleFrame(v);
    Point o = v->window()->frame().origin;
    Point c{o.x + f.midX(), o.y + f.midY()};
    double dx = direction == "left" ? -1 : direction == "right" ? 1 : 0;
    double dy = direction == "up" ? -1 : direction == "down" ? 1 : 0;
    if (dx == 0 && dy == 0) return fail("no direction \"" + direction + "\"");
    double reach = std::max(60.0, (dx ? f.width() : f.height()) * 0.4);
    noteOperated(v, Point{f.midX(), f.midY()});
    return drag({c.x - dx * reach / 2, c.y - dy * reach / 2}, {c.x + dx * reach / 2, c.y + dy * reach / 2}, 6,
                0.15);
}

bool Driver::type(const std::string& query, const std::string& text) {
    auto v = find(query);
    if (!v) return fail(notShown(query));
    if (!dynamic_cast<TextInput*>(v.get()))
        if (auto field = fieldLabelledBy(v)) v = field;
    auto* input = dynamic_cast<TextInput*>(v.get());
    if (!input) return fail(v->describe() + " takes no text");
    if (!v->isFirstResponder()) {
        if (!tapView(v, 1)) return false;
        if (!v->isFirstResponder()) return fail(v->describe() + " does not start editing");
    }
    noteOperated(v);
    const bool hadText = !input->text().empty();
    std::string refused;
    std::size_t refusedCount = 0;
    // A keystroke is a character as the user sees it (an accented letter, a joined emoji): a limit met
    // inside it refuses it whole, as a phone's keyboard inserts it whole.
    for (auto& ch : platform::text::userCharacters(text)) {
        const auto before = input->text();
        // A delegate may take a keystroke by changing the text itself and answering no.
        if (!input->replace({utf16Length(before), 0}, ch) && input->text() == before) {
            refused += ch;
            ++refusedCount;
        }
    }
    typingRefusal_.clear();
    if (refusedCount == 0) return true;
    auto* field = dynamic_cast<TextField*>(v.get());
    if (field && field->secureTextEntry) {
        typingRefusal_ = v->describe() + " refused " + std::to_string(refusedCount) + " character" +
                         (refusedCount == 1 ? "" : "s") + " (it holds " +
                         std::to_string(platform::text::userCharacters(input->text()).size()) + ")";
        return true;
    }
    typingRefusal_ = v->describe() + " refused \"" + refused + "\" (it reads \"" +
                     (field ? field->displayText() : input->text()) + "\"";
    if (hadText) {
        const auto named = query.find(' ') == std::string::npos ? query : "\"" + query + "\"";
        typingRefusal_ += "; type adds to a field's text: clear " + named + " first to replace it";
    }
    typingRefusal_ += ")";
    return true;
}

bool Driver::clear(const std::string& query) {
    auto v = find(query);
    if (!v) return fail(notShown(query));
    auto* input = dynamic_cast<TextInput*>(v.get());
    if (!input) return fail(v->describe() + " takes no text");
    if (!v->isFirstResponder() && !tapView(v, 1)) return false;
    noteOperated(v);
    while (!input->text().empty()) {
        auto chars = utf8Characters(input->text());
        std::size_t last = utf16Length(chars.back());
        if (!input->replace({utf16Length(input->text()) - last, last}, ""))
            return fail(v->describe() + " refused a delete");
    }
    return true;
}

bool Driver::pressReturn() {
    auto* input = dynamic_cast<TextInput*>(Application::shared().firstResponder());
    if (!input) return fail("no field is being edited");
    input->returnKey();
    settle();
    return true;
}

bool Driver::pickRow(const std::string& text) {
    if (auto v = find(text); v && ancestorOf<TableViewCell>(v)) return tapView(v, 1);
    // Scroll every visible table page by page until a cell shows the text.
    for (auto& v : visibleViews()) {
        auto table = std::dynamic_pointer_cast<TableView>(v);
        if (!table) continue;
        Point start = table->contentOffset();
        for (double y = -table->contentInset.top; y < table->contentSize().height;
             y += table->bounds().height() / 2) {
            table->setContentOffset({start.x, y});
            if (auto hit = find(text);
                hit && ancestorOf<TableViewCell>(hit) && hit->isDescendantOf(table.get()))
                return tapView(hit, 1);
        }
        table->setContentOffset(start);
    }
    return fail("no table row shows \"" + text + "\"");
}

bool Driver::choose(const std::string& value) {
    std::string dateRefusal;
    for (auto& v : visibleViews()) {
        if (auto picker = std::dynamic_pointer_cast<PickerView>(v)) {
            if (picker->chooseTitle(value)) {
                settle();
                noteOperated(picker);
                return true;
            }
        } else if (auto date = std::dynamic_pointer_cast<DatePicker>(v)) {
            std::string why;
            if (date->chooseText(value, &why)) {
                settle();
                noteOperated(date);
                return true;
            }
            if (dateRefusal.empty()) dateRefusal = why;
        }
    }
    if (!dateRefusal.empty()) return fail(dateRefusal);
    // A picker scrolled out of view is turned once a scroll brings it back, as a finger would.
    for (auto& v : scrolledAway()) {
        const auto picker = std::dynamic_pointer_cast<PickerView>(v);
        if (picker ? offers(*picker, value) : std::dynamic_pointer_cast<DatePicker>(v) != nullptr)
            return fail("no picker that shows offers \"" + value + "\"; " + (picker ? "one" : "a date picker") +
                        " is scrolled out of view " + scrollTowards(*v) +
                        (v->name.empty() ? "" : ", or scroll " + v->name));
    }
    return fail("no picker offers \"" + value + "\"");
}

namespace {
ViewPtr topAlert() {
    auto views = visibleViews();
    for (auto& v : views)
        if (v->role == "alert" || v->role == "sheet") return v;
    return nullptr;
}
}  // namespace

bool Driver::pressAlert(const std::string& title) {
    auto alert = topAlert();
    if (!alert) return fail("no alert is up");
    ViewPtr button;
    forEachView(alert, [&](const ViewPtr& v) {
        if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->currentTitle() == title) button = b;
        return !button;
    });
    if (!button) return fail("the alert has no button \"" + title + "\":\n" + dumpView(alert));
    return tapView(button, 1);
}

std::string Driver::alertText() {
    auto alert = topAlert();
    return alert ? dumpView(alert) : std::string();
}

std::string Driver::refusalUnderAlert(const ViewPtr& view) {
    auto alert = topAlert();
    if (!alert) return {};
    if (!view) return "the screen is covered by " + whatCovers(alert, alert->window(), false);
    const auto window = view->window();
    const Rect f = visibleFrame(view);
    if (!window || f.isEmpty() || view->isDescendantOf(alert.get())) return {};
    // Where a finger aimed at the view lands, in the words of a tap that lands there.
    WindowPtr hitWindow;
    const auto hit =
        Application::shared().hitTest({window->frame().x() + f.midX(), window->frame().y() + f.midY()}, &hitWindow);
    if (!hit || !hit->isDescendantOf(alert.get())) return {};
    return view->describe() + " is covered by " + whatCovers(hit, hitWindow, hitWindow != window);
}

bool Driver::pullToRefresh(const std::string& query) {
    std::shared_ptr<ScrollView> scroll;
    if (!query.empty()) {
        scroll = ancestorOf<ScrollView>(find(query));
    } else {
        for (auto& v : visibleViews())
            if ((scroll = std::dynamic_pointer_cast<ScrollView>(v))) break;
    }
    if (!scroll) return fail("no list to pull");
    noteOperated(scroll->refreshControl());
    if (!scroll->pullDown()) return fail(scroll->describe() + " has no refresh control");
    settle();
    return true;
}

bool Driver::goBack() {
    auto& app = Application::shared();
    app.layoutIfNeeded();
    // The back button when one shows: the bar's, or one a screen draws in its own bar.
    // A covered one (a screen's own bar under the navigation bar) is passed over: tapView refuses it
    // before it touches anything. Why the first was refused says why nothing went back, if nothing
    // did: a pop-up over the screen takes the edge swipe too.
    std::string refused;
    for (auto& v : visibleViews()) {
        if (v->name != "back" || !std::dynamic_pointer_cast<Control>(v)) continue;
        if (tapView(v, 1)) return true;
        if (refused.empty()) refused = error_;
    }
    const auto failBack = [&](std::string why) { return fail(refused.empty() ? std::move(why) : refused); };
    auto key = app.keyWindow();
    if (!key || !key->rootViewController()) return failBack("no screen to go back from");
    auto before = key->rootViewController()->visibleViewController();
    // A swipe that nothing would take as going back would land on whatever lies under the finger
    // (a row of a list): no back button and no swipe back is no way back.
    if (auto nav = before ? before->navigationController() : nullptr) {
        bool swipes = false;
        for (auto& g : nav->view()->gestureRecognizers()) {
            if (!g->enabled || !std::dynamic_pointer_cast<PanGestureRecognizer>(g)) continue;
            auto delegate = g->delegate.lock();
            if (!delegate || delegate->gestureRecognizerShouldBegin(*g)) swipes = true;
        }
        if (!swipes) return fail("the screen shows no back button and cannot be swiped back");
    }
    Rect b = key->bounds();
    Point o = key->frame().origin;
    drag({o.x + 5, o.y + b.height() / 2}, {o.x + b.width() * 0.7, o.y + b.height() / 2}, 10, 0.3);
    settle();
    if (key->rootViewController()->visibleViewController() == before) return failBack("the screen did not go back");
    return true;
}

void Driver::wait(double seconds) {
    RunLoop::main().runFor(seconds);
    Application::shared().layoutIfNeeded();
}

bool Driver::waitUntil(const std::function<bool()>& condition, double timeout) {
    bool ok = RunLoop::main().runUntil(condition, timeout);
    Application::shared().layoutIfNeeded();
    return ok || fail("timed out after " + std::to_string(timeout) + " s");
}

bool Driver::waitFor(const std::string& query, double timeout) {
    return waitUntil([&] { return find(query) != nullptr; }, timeout) ||
           fail("\"" + query + "\" did not show");
}

void Driver::settle() {
    auto& loop = RunLoop::main();
    loop.runUntilIdle();
    loop.runUntil([] { return Application::shared().transitionsInFlight() == 0; }, 5);
    loop.runUntilIdle();
    Application::shared().layoutIfNeeded();
    stillReading().forget();
}

Driver::Still::Still() {
    ++stillReading().holds;
}

Driver::Still::~Still() {
    auto& still = stillReading();
    if (--still.holds == 0) still.forget();
}

std::string Driver::dump() {
    return dumpScreen();
}

}  // namespace platform::ui
