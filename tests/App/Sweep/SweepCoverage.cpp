/*
 * Turns a touched view into a stable text name, "screen: control", and keeps which names were
 * shown, which were operated and which flow showed each first. Both sides go through the same
 * naming, controlOf, because the sets are compared by string alone: a control named differently
 * when shown and when touched would count as never operated. noteShown walks the windows for
 * controls that can be touched now, while noteOperated starts from one touched view and climbs to
 * its control. All of it gathers in one shared object, which save writes as text lines and load
 * merges back in.
 */
#include "tests/App/Sweep/SweepCoverage.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/Pickers.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/ViewController.h"

namespace sweep {

namespace {

using platform::ui::ViewPtr;

// A view that takes taps through a recogniser of its own; not a list's or a scroll view's, whose taps
// only end the typing.
bool takesTapsOfItsOwn(const platform::ui::View& view) {
    // Scroll views are ruled out by type, so one with a recogniser is not taken for a control
    // here; operable names text views and pickers separately.
    if (!view.userInteractionEnabled || dynamic_cast<const platform::ui::ScrollView*>(&view)) return false;
    return std::any_of(view.gestureRecognizers().begin(), view.gestureRecognizers().end(), [](const auto& g) {
        return g->enabled && (std::dynamic_pointer_cast<platform::ui::TapGestureRecognizer>(g) ||
                              std::dynamic_pointer_cast<platform::ui::LongPressGestureRecognizer>(g));
    });
}

// Looks at the view and everything above it. Other roles do not count here: a control in such a
// panel is kept, and screenOf puts the role in its name.
bool inAlert(const ViewPtr& view) {
    for (auto v = view; v; v = v->superview())
        if (v->role == "alert" || v->role == "sheet") return true;
    return false;
}

// A list's row that a touch selects; whether selecting it does anything, only a tap tells.
bool selectable(const platform::ui::TableViewCell& cell) {
    // A cell that is in no table at the moment is not selectable.
    const auto table = cell.tableView();
    return cell.userInteractionEnabled && table && table->allowsSelection;
}

// The control itself: the view, or the one it lies in, that a touch there works; none inside an alert.
ViewPtr operable(const ViewPtr& view) {
    if (inAlert(view)) return nullptr;
    // Climbs from the inside out, so the innermost control wins: a label in a button gives the
    // button, and a button in a row gives the button, not the row.
    for (auto v = view; v; v = v->superview()) {
        if (std::dynamic_pointer_cast<platform::ui::Control>(v) ||
            std::dynamic_pointer_cast<platform::ui::PickerView>(v) ||
            std::dynamic_pointer_cast<platform::ui::TextView>(v) || takesTapsOfItsOwn(*v))
            return v;
        // The climb ends at the first cell either way. A row that cannot be selected gives null
        // rather than a control farther out that holds the list.
        if (auto cell = std::dynamic_pointer_cast<platform::ui::TableViewCell>(v))
            return selectable(*cell) ? v : nullptr;
    }
    return nullptr;
}

// The screen a view is on, and the panel over it that holds the view ("<pop-up>").
std::string screenOf(const ViewPtr& view) {
    std::string panel;
    for (auto v = view; v; v = v->superview()) {
        // Only the first role met is kept, so with nested panels the innermost names the pop-up.
        // The role is read before the controller check, so that a role on the controller's own
        // view counts too.
        if (panel.empty() && !v->role.empty()) panel = " <" + v->role + ">";
        if (const auto* controller = v->viewController()) return controller->className() + panel;
    }
    return "window" + panel;
}

// A row by what it holds when its list's rows are records (one stands for all), else by its first
// text, its numbers left out: rows that differ only there (a time, an address) are records as well.
std::string rowName(const ViewPtr& view) {
    if (const auto* list = recordListOf(std::static_pointer_cast<platform::ui::TableViewCell>(view)))
        return std::string("row (") + list->holds + ")";
    std::string text;
    platform::ui::forEachView(view, [&](const ViewPtr& v) {
        if (v != view) text = v->displayText();
        return text.empty();
    });
    std::string name;
    // Each run of digits becomes one '#': "Room 12, 08:30" gives "Room #, #:#". The cast keeps
    // isdigit defined for the bytes of UTF-8 text, which may be negative as char.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            name += text[i];
        else if (i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1])))
            name += '#';
    return "row " + name;
}

// The order of the checks decides the name: segments and rows come before the control's own name,
// and what holds a nameless control comes before a field's placeholder.
std::string nameOf(const ViewPtr& control, std::optional<platform::ui::Point> at) {
    using namespace platform::ui;
    if (auto segments = std::dynamic_pointer_cast<SegmentedControl>(control)) {
        const auto& items = segments->items();
        if (items.empty()) return "segments " + control->name;
        // Without a touch point the selected segment is named; a negative index, for none
        // selected, becomes the first.
        std::size_t index = std::size_t(std::max(segments->selectedSegmentIndex(), 0));
        if (at) {
            const auto frame = control->frameInWindow();
            const double width = frame.width() / double(items.size());
            // Three segments over 300 points from x = 20 are 100 wide, so a touch at 250 gives
            // 2.3, the third. The clamp keeps a touch on the right edge, 3.0, in the third as
            // well. With no width the selected segment stands.
            if (width > 0)
                index = std::size_t(std::clamp((at->x - frame.x()) / width, 0.0, double(items.size() - 1)));
        }
        return "segment " + items[index];
    }
    if (std::dynamic_pointer_cast<TableViewCell>(control)) return rowName(control);
    // A list's refresh control by its kind ("QVRefreshGifHeader", "RefreshAutoFooter"), not by its list.
    if (std::dynamic_pointer_cast<RefreshControl>(control)) return control->describe();
    if (!control->name.empty()) {
        if (std::dynamic_pointer_cast<DatePicker>(control) || std::dynamic_pointer_cast<PickerView>(control))
            return "picker " + control->name;
        if (dynamic_cast<TextInput*>(control.get())) return "field " + control->name;
        if (std::dynamic_pointer_cast<Switch>(control)) return "switch " + control->name;
        return "[" + control->name + "]";
    }
    // A button by its title or image; one with neither (a segment's) is no "[button]" of its own.
    if (auto button = std::dynamic_pointer_cast<Button>(control);
        button && (!button->currentTitle().empty() || button->currentImage()))
        return "[" + button->printedName() + "]";
    // A control without a name of its own goes by what holds it (a segment by its title).
    for (auto v = control->superview(); v && !v->viewController(); v = v->superview()) {
        if (!v->displayText().empty()) return "[" + v->displayText() + "]";
        if (!v->name.empty()) return "[" + v->name + "]";
    }
    if (auto field = std::dynamic_pointer_cast<TextField>(control))
        return "field (" + field->placeholder + ")";
    if (std::dynamic_pointer_cast<DatePicker>(control) || std::dynamic_pointer_cast<PickerView>(control))
        return "picker";
    return control->describe();
}

// One hidden ancestor hides the view, and a view outside any window is not on show even if nothing
// above it is hidden.
bool showsOnScreen(const ViewPtr& view) {
    for (auto v = view; v; v = v->superview())
        if (!v->isShown()) return false;
    return view->window() != nullptr;
}

}  // namespace

std::optional<std::string> controlOf(const ViewPtr& view, std::optional<platform::ui::Point> at) {
    const auto control = operable(view);
    if (!control) return std::nullopt;
    return screenOf(control) + ": " + nameOf(control, at);
}

// Built at the first call and kept until the process ends, so notes from successive flows add up.
Coverage& Coverage::shared() {
    static Coverage coverage;
    return coverage;
}

namespace {

// Every control on show that takes a touch, by its name.
std::vector<std::pair<std::string, ViewPtr>> controlsOnShow() {
    std::vector<std::pair<std::string, ViewPtr>> controls;
    for (const auto& window : platform::ui::Application::shared().windows())
        platform::ui::forEachView(window, [&](const ViewPtr& view) {
            // Keeps a view only when it is itself the control; labels and images inside one
            // resolve to their holder, which the walk meets on its own.
            const auto control = operable(view);
            if (control != view) return true;
            auto asControl = std::dynamic_pointer_cast<platform::ui::Control>(view);
            if ((asControl && !asControl->isEnabled()) || !showsOnScreen(view)) return true;
            if (auto segments = std::dynamic_pointer_cast<platform::ui::SegmentedControl>(view)) {
                // One entry for each segment, all with the same view, worded as nameOf words a
                // touched segment so that the two match.
                for (const auto& item : segments->items())
                    controls.emplace_back(screenOf(view) + ": segment " + item, view);
                return true;
            }
            // Safe to dereference: operable has just returned this very view, so controlOf has a
            // name for it.
            controls.emplace_back(*controlOf(view), view);
            return true;
        });
    return controls;
}

}  // namespace

// Needs a cell that is not null. It matches on the screen, pop-up included, and the reuse
// identifier. It must not ask controlOf for the screen, since rowName calls back here and the two
// would never end.
const RecordRows* recordListOf(const std::shared_ptr<platform::ui::TableViewCell>& cell) {
    const auto screen = screenOf(cell);
    for (const auto& list : kRecordRows)
        if (screen == list.screen && cell->reuseIdentifier() == list.cell) return &list;
    return nullptr;
}

void Coverage::noteShown(const std::string& flow) {
    for (const auto& [control, view] : controlsOnShow()) {
        // emplace leaves an existing entry alone, so the flow kept is the first that showed the
        // control.
        shown_.emplace(control, flow);
        if (std::dynamic_pointer_cast<platform::ui::TableViewCell>(view)) rows_.insert(control);
    }
}

void Coverage::noteOperated(const ViewPtr& view, std::optional<platform::ui::Point> at) {
    const auto control = controlOf(view, at);
    if (!control) return;
    operated_.insert(*control);
    const auto cell = std::dynamic_pointer_cast<platform::ui::TableViewCell>(operable(view));
    if (!cell || !recordListOf(cell)) return;
    const auto table = cell->tableView();
    const auto path = table ? table->indexPathForCell(cell.get()) : std::nullopt;
    // All records of a list share one name, so this remembers whether any touch fell below the
    // first row of a section. The entry is made even when it stays false, which is what
    // pickedFirstOnly looks for.
    records_[*control] |= path && path->row > 0;
}

std::vector<std::string> Coverage::pickedFirstOnly() const {
    std::vector<std::string> first;
    for (const auto& [row, below] : records_)
        if (!below) first.push_back(row);
    return first;
}

std::vector<std::pair<std::string, ViewPtr>> Coverage::rowsOnShow() {
    std::vector<std::pair<std::string, ViewPtr>> rows;
    for (const auto& [control, view] : controlsOnShow())
        if (std::dynamic_pointer_cast<platform::ui::TableViewCell>(view)) rows.emplace_back(control, view);
    return rows;
}

std::map<std::string, std::string> Coverage::neverOperated() const {
    std::map<std::string, std::string> never;
    // A shown row counts as missed only if works_ holds it, since being selectable does not prove
    // that a tap does anything. Other controls count as soon as they are shown.
    for (const auto& [control, flow] : shown_)
        if (!operated_.count(control) && (!rows_.count(control) || works_.count(control)))
            never.emplace(control, flow);
    return never;
}

// Replaces the file's contents. Fields are split by tabs and entries by line ends, so names must
// hold neither for load to read them back.
void Coverage::save(const std::string& file) const {
    std::ofstream out(file);
    for (const auto& [control, flow] : shown_) out << "shown\t" << control << "\t" << flow << "\n";
    for (const auto& control : operated_) out << "operated\t" << control << "\n";
    for (const auto& row : rows_) out << "row\t" << row << "\n";
    for (const auto& row : works_) out << "works\t" << row << "\n";
    for (const auto& [row, below] : records_) out << "record\t" << row << "\t" << below << "\n";
}

// Adds to what is already held: sets are joined, a known control keeps its flow, and a record once
// picked below the first row stays so. A file that cannot be opened adds nothing.
void Coverage::load(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        const auto kind = line.substr(0, tab);
        const auto rest = line.substr(tab + 1);
        if (kind == "operated") {
            operated_.insert(rest);
        } else if (kind == "row") {
            rows_.insert(rest);
        } else if (kind == "works") {
            works_.insert(rest);
        } else if (kind == "record") {
            const auto second = rest.find('\t');
            records_[rest.substr(0, second)] |= rest.substr(second + 1) == "1";
        } else if (kind == "shown") {
            const auto second = rest.find('\t');
            shown_.emplace(rest.substr(0, second), rest.substr(second + 1));
        }
    }
}

}  // namespace sweep
