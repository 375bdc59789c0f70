/*
 * Scrolls content by moving the view's bounds and lays out a list that holds cells only for the
 * rows in view. The table keeps flat arrays of row tops and heights beside its section records, so
 * that questions about positions become binary searches. ensureData compares those records with
 * the data source and lays out again from the first section that differs; the queries that need
 * fresh geometry call it before they read the arrays. A reload request just sets a mark that the
 * next layout or query acts on. Scrolling passes through didScroll, which informs the refresh
 * controls and the delegate before cells and section views are exchanged. Cells that leave the
 * view wait in a queue by reuse identifier, and section views that leave it wait on shelf_.
 */
#include "Platform/UIKit/TableView.h"

#include <algorithm>

namespace platform::ui {

// --- Refresh control -------------------------------------------------------------------------

std::shared_ptr<RefreshControl> RefreshControl::create(Edge edge) {
    auto c = make<RefreshControl>({0, 0, 320, 60});
    c->edge = edge;
    return c;
}

// Sets the state without sending an action; endDrag sends ValueChanged itself. Until endRefreshing
// is called, endDrag does not start this control again.
void RefreshControl::beginRefreshing() {
    refreshing_ = true;
}
void RefreshControl::endRefreshing() {
    refreshing_ = false;
}

// --- Scroll view -----------------------------------------------------------------------------

void ScrollView::setContentOffset(Point p, bool) {
    // An unchanged offset ends here, so neither the delegate nor the refresh controls hear of it,
    // and a delegate that sets the same offset again from its callback causes no recursion.
    if (p == contentOffset()) return;
    setBounds({p, bounds().size});
    didScroll();
}

void ScrollView::didScroll() {
    // The delegate or a refresh control may drop the last outside reference to this view during
    // the calls below.
    auto keep = shared_from_this();
    // The pull is measured from the resting position, which is minus the top inset: with an inset
    // of 20, an offset of -70 is a pull of 50. Anywhere further down the content it is 0.
    if (top_) top_->scrollViewPulled(std::max(0.0, -(contentOffset().y + contentInset.top)));
    if (bottom_) {
        // The furthest resting offset: content 1000 high in a view 400 high without insets ends at
        // 600. Content shorter than the view ends where it starts, at minus the top inset.
        double end =
            std::max(contentSize_.height + contentInset.bottom - bounds().height(), -contentInset.top);
        bottom_->scrollViewPulled(std::max(0.0, contentOffset().y - end));
    }
    if (auto d = delegate.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::addRefreshControl(const RefreshControlPtr& control) {
    if (!control) return;
    // Each edge has one slot, so the control already on that edge leaves the view tree before the
    // new one takes its place.
    removeRefreshControl(control->edge);
    (control->edge == RefreshControl::Edge::Top ? top_ : bottom_) = control;
    addSubview(control);
    setNeedsLayout();
}

void ScrollView::removeRefreshControl(RefreshControl::Edge edge) {
    auto& slot = edge == RefreshControl::Edge::Top ? top_ : bottom_;
    if (slot) slot->removeFromSuperview();
    slot.reset();
}

RefreshControlPtr ScrollView::refreshControl(RefreshControl::Edge edge) const {
    return edge == RefreshControl::Edge::Top ? top_ : bottom_;
}

void ScrollView::layoutSubviews() {
    double w = bounds().width();
    // The top control lies just above the content, at y -60 for a height of 60, so it comes into
    // view when the content is pulled past its top. The bottom one begins where the content ends
    // and has to be placed again when the content size changes.
    if (top_) top_->setFrame({0, -top_->frame().height(), w, top_->frame().height()});
    if (bottom_) bottom_->setFrame({0, std::max(contentSize_.height, 0.0), w, bottom_->frame().height()});
}

void ScrollView::beginDrag() {
    layoutIfNeeded();  // a finger meets what is on the screen
    dragging_ = true;
    if (auto d = delegate.lock()) d->scrollViewWillBeginDragging(*this);
}

// A finger moving down (positive dy) lowers the offset: from offset 100, a dy of 30 gives 70. With
// bounces the offset may leave the range until endDrag brings it back; without, it is clamped
// here, so a top control with a positive threshold is not reached by pulling.
void ScrollView::moveDrag(double dy) {
    if (!scrollEnabled) return;
    Point o = contentOffset();
    double y = o.y - dy;
    double max = std::max(contentSize_.height + contentInset.bottom - bounds().height(), -contentInset.top);
    if (!bounces) y = std::clamp(y, -contentInset.top, max);
    setContentOffset({o.x, y});
}

// The finger lifts: a refresh control pulled far enough begins refreshing, then the content
// settles back within its range.
void ScrollView::endDrag() {
    auto keep = shared_from_this();
    dragging_ = false;
    if (auto d = delegate.lock()) d->scrollViewDidEndDragging(*this, false);
    double pulledTop = -(contentOffset().y + contentInset.top);
    double end = std::max(contentSize_.height + contentInset.bottom - bounds().height(), -contentInset.top);
    // One drag starts at most one refresh, and the top edge is tried first. The bottom control
    // needs no pull beyond the end: being within 1 point of it is enough, but an empty list or a
    // hidden control does not start it.
    if (top_ && !top_->isRefreshing() && top_->isEnabled() && pulledTop >= top_->threshold) {
        top_->beginRefreshing();
        top_->sendActions(ValueChanged);
    } else if (bottom_ && !bottom_->isRefreshing() && bottom_->isEnabled() && !bottom_->isHidden() &&
               contentOffset().y >= end - 1 && contentSize_.height > 0) {
        bottom_->beginRefreshing();
        bottom_->sendActions(ValueChanged);
    }
    Point o = contentOffset();
    // Settles an overpulled offset back into the range; an offset already inside it stays and
    // causes no further scroll callback.
    setContentOffset({o.x, std::clamp(o.y, -contentInset.top, end)});
    if (auto d = delegate.lock()) d->scrollViewDidEndDecelerating(*this);
}

// The result tells whether there is a top control, not whether a refresh began.
bool ScrollView::pullDown(double distance) {
    beginDrag();
    // The offset is read after beginDrag, whose layout or delegate call may have moved it. From
    // offset 200 without an inset, a distance of 80 gives a dy of 280 and so an offset of -80.
    moveDrag(contentOffset().y + contentInset.top + distance);  // to `distance` past the top
    endDrag();
    return top_ != nullptr;
}

void ScrollView::dragBy(double dy) {
    beginDrag();
    moveDrag(dy);
    endDrag();
}

// The drag itself starts with the first move, so a touch that lifts without moving sends no drag
// callbacks.
void ScrollView::touchesBegan(const Touches& t) {
    dragStart_ = t.front().windowLocation;
}

void ScrollView::touchesMoved(const Touches& t) {
    if (!dragging_) beginDrag();
    moveDrag(t.front().windowLocation.y - t.front().previousWindowLocation.y);
}

void ScrollView::touchesEnded(const Touches&) {
    if (dragging_) endDrag();
}

namespace {
// The cell's accessory mark (">", "✓"), dumped bare.
class AccessoryMark : public Label {
  public:
    std::string dumpLine() const override { return text(); }
};
}  // namespace

// --- Cell ------------------------------------------------------------------------------------

TableViewCell::TableViewCell() = default;

std::shared_ptr<TableViewCell> TableViewCell::create(Style style, const std::string& reuseIdentifier) {
    return createAs<TableViewCell>(style, reuseIdentifier);
}

// Must run before the label and image getters or a layout, which use contentView_ without checking
// it.
void TableViewCell::setup(Style style, const std::string& reuseIdentifier) {
    style_ = style;
    reuseIdentifier_ = reuseIdentifier;
    setBackgroundColor(Color::white());
    contentView_ = add<View>(bounds());
}

// The label is made on first request, with an empty frame until layoutSubviews places it. A cell
// whose label was not asked for has none, which is why the layout and dumpLine check for null.
const LabelPtr& TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = contentView_->add<Label>({});
        setNeedsLayout();
    }
    return textLabel_;
}

const LabelPtr& TableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = contentView_->add<Label>({});
        detailTextLabel_->font = Font::system(style_ == Style::Subtitle ? 12 : 17);
        detailTextLabel_->textColor = style_ == Style::Value1 ? Color::gray() : Color::black();
        setNeedsLayout();
    }
    return detailTextLabel_;
}

const ImageViewPtr& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = contentView_->add<ImageView>({});
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
}
void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
}

// Walks up to the nearest enclosing table; null for a cell that is in none, such as one waiting in
// the reuse queue.
std::shared_ptr<TableView> TableViewCell::tableView() const {
    for (auto v = superview(); v; v = v->superview())
        if (auto t = std::dynamic_pointer_cast<TableView>(v)) return t;
    return nullptr;
}

void TableViewCell::touchesBegan(const Touches&) {
    setHighlighted(true);
}

void TableViewCell::touchesEnded(const Touches&) {
    setHighlighted(false);
    auto table = tableView();
    if (!table) return;
    // The row is looked up when the finger lifts, by the cell's identity: a cell handed back to
    // the queue during the touch has no row and selects nothing. A lift while tap_ is busy is
    // ignored too.
    auto p = table->indexPathForCell(this);
    if (!p || tap_.busy()) return;
    // Selecting the row can reload the table, which may let go of this cell while its own method
    // is still running.
    auto keep = shared_from_this();
    tap_.run([&] { table->userSelectRow(*p); });
}

void TableViewCell::touchesCancelled(const Touches&) {
    setHighlighted(false);
}

// The empty string stands for no mark; layoutSubviews tests its first character.
const char* TableViewCell::accessoryMark(Accessory accessory) {
    return accessory == Accessory::DisclosureIndicator ? ">"
           : accessory == Accessory::Checkmark         ? "✓"
           : accessory == Accessory::None              ? ""
                                                       : "(i)";
}

// Takes the accessory's width off the right side first, then places image and texts in what is
// left. In a cell 320 wide, a mark sits at x 295 and leaves the content 287; an accessory view 50
// wide sits at x 260 and leaves 255.
void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    const char* mark = accessoryMark(accessoryType);
    double accessoryWidth = 0;
    if (accessoryView) {
        Rect f = accessoryView->frame();
        accessoryWidth = f.width() + 15;
        accessoryView->setFrame(
            {b.width() - f.width() - 10, (b.height() - f.height()) / 2, f.width(), f.height()});
        // The accessory view goes on the cell itself, not on contentView_, and is added once,
        // since layout runs many times.
        if (accessoryView->superview().get() != this) addSubview(accessoryView);
    } else if (*mark) {
        if (!accessoryMark_) accessoryMark_ = add<AccessoryMark>({});
        accessoryMark_->setText(mark);
        accessoryMark_->setFrame({b.width() - 25, 0, 15, b.height()});
        accessoryWidth = 33;
    }
    // The mark view is kept once made, so a reused cell that no longer has a mark, or now has an
    // accessory view, must hide it.
    if (accessoryMark_) accessoryMark_->setHidden(accessoryView || !*mark);
    contentView_->setFrame({0, 0, b.width() - accessoryWidth, b.height()});
    Rect c = contentView_->bounds();
    double x = 15;
    if (imageView_ && imageView_->image) {
        Size s = imageView_->image->size();
        imageView_->setFrame({15, (c.height() - s.height) / 2, s.width, s.height});
        // An image 40 wide moves the texts from x 15 to x 70; with a content width of 287 they
        // then have 202 left.
        x += s.width + 15;
    }
    double w = c.width() - x - 15;
    // The two-line form needs a detail text: in a row 44 high the title takes y 2 to 22 and the
    // detail starts at 22. A Subtitle cell with an empty detail falls to the other branch, which
    // centres the title over the full height.
    if (style_ == Style::Subtitle && detailTextLabel_ && !detailTextLabel_->text().empty()) {
        if (textLabel_) textLabel_->setFrame({x, c.height() / 2 - 20, w, 20});
        detailTextLabel_->setFrame({x, c.height() / 2, w, 16});
    } else {
        if (textLabel_) textLabel_->setFrame({x, 0, w, c.height()});
        if (detailTextLabel_) {
            // The detail keeps its natural width and ends 15 points before the content's right
            // edge: 60 wide in a content of 287, it starts at x 212.
            Size s = detailTextLabel_->sizeThatFits({});
            detailTextLabel_->setFrame({c.width() - 15 - s.width, 0, s.width, c.height()});
        }
    }
}

std::string TableViewCell::dumpLine() const {
    // A row that takes no touch, or whose title is greyed out.
    const bool disabled = !userInteractionEnabled || (textLabel_ && !textLabel_->enabled);
    return std::string(selected_ ? "*" : "-") + (disabled ? " (disabled)" : "");
}

// --- Table view ------------------------------------------------------------------------------

// A list shows its rows only within its frame: one scrolled past its edge is out of view and out
// of reach, not drawn over what lies beside the list (a screen's own bar above it).
TableView::TableView(Style style) : style_(style) {
    setClipsToBounds(true);
}

std::shared_ptr<TableView> TableView::create(const Rect& frame, Style style) {
    return make<TableView>(frame, style);
}

// Stored twice: tableDelegate serves the row and section calls, and the inherited delegate the
// scroll calls. Setting just one of them silences the other group.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& d) {
    tableDelegate = d;
    delegate = d;
}

// The sections start below this view, so replacing it moves them and asks for a full reload.
void TableView::setTableHeaderView(ViewPtr v) {
    if (header_) header_->removeFromSuperview();
    header_ = std::move(v);
    if (header_) addSubview(header_);
    reloadData();
}

void TableView::setTableFooterView(ViewPtr v) {
    if (footer_) footer_->removeFromSuperview();
    footer_ = std::move(v);
    if (footer_) addSubview(footer_);
    reloadData();
}

void TableView::registerCell(const std::string& identifier, std::function<TableViewCellPtr()> make) {
    registered_[identifier] = std::move(make);
}

// Takes the cell queued last and resets it; with an empty queue the registered maker builds a new
// one. Null when the identifier has neither, so the caller has to make the cell itself.
TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
    auto& q = queue_[identifier];
    if (!q.empty()) {
        auto cell = q.back();
        q.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto it = registered_.find(identifier);
    return it == registered_.end() ? nullptr : it->second();
}

void TableView::reloadData() {
    reloadSectionsFrom(0);
}

// Merges with a reload still pending by keeping the lower section: 5 pending and 2 asked gives 2,
// and so does 2 pending and 5 asked. The source is not asked here but at the next layout or query.
void TableView::reloadSectionsFrom(int first) {
    first = std::max(first, 0);
    reloadFrom_ = needsReload_ ? std::min(reloadFrom_, first) : first;
    needsReload_ = true;
    setNeedsLayout();
}

// The delegate's answer comes first, where a negative height means it has none and 0 means no
// header; then a non-negative sectionHeaderHeight; then the style's default. A grouped section
// without a title still gets 10 points of space.
double TableView::headerHeightFor(int section, bool hasView, bool hasTitle) {
    if (auto d = tableDelegate.lock()) {
        double h = d->heightForHeader(*this, section);
        if (h >= 0) return h;
    }
    if (sectionHeaderHeight >= 0) return sectionHeaderHeight;
    if (style_ == Style::Grouped) return hasTitle ? 38 : 10;
    return hasView || hasTitle ? 22 : 0;
}

double TableView::footerHeightFor(int section, bool hasView, bool hasTitle) {
    if (auto d = tableDelegate.lock()) {
        double h = d->heightForFooter(*this, section);
        if (h >= 0) return h;
    }
    if (sectionFooterHeight >= 0) return sectionFooterHeight;
    if (style_ == Style::Grouped) return 10;
    return hasView || hasTitle ? 22 : 0;
}

namespace {

// The first of n indices at which `beyond` holds, for a `beyond` that holds from some index on.
template <class Beyond>
std::size_t firstWhere(std::size_t n, Beyond beyond) {
    // Indices below lo fail the test and those from hi on pass it, until the two meet. The result
    // is n when no index passes, so callers check for it before indexing.
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (beyond(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

}  // namespace

// Brings sections and row geometry in line with the source. True means it laid out again, visible
// rows included; false means nothing had changed or a call is already under way. Even with no
// reload pending it asks for the counts, so rows that were added or removed without a reload are
// noticed.
bool TableView::ensureData() {
    // The source and the delegate may query the table from their callbacks. Such a query is
    // answered from the geometry as it stands at that moment instead of starting a second layout
    // inside the first.
    if (askingSource_) return false;
    askingSource_ = true;
    // Clears the flag on every way out, the early return and an exception included.
    struct Asking {
        bool& flag;
        ~Asking() { flag = false; }
    } asking{askingSource_};
    auto source = dataSource.lock();
    const int count = source ? std::max(0, source->numberOfSections(*this)) : 0;
    const int laid = static_cast<int>(sections_.size());
    // The laid-out sections from the top that the source still counts alike (up to the first one
    // asked for again).
    int same = 0;
    // With 10 sections before and after and a reload from 4, sections 0 to 3 may stay; if section
    // 2 has a new row count, just 0 and 1 do. Without a source the count is 0, so the loop below
    // does not touch the null pointer.
    const int limit = std::min({count, laid, needsReload_ ? reloadFrom_ : laid});
    while (same < limit && std::max(0, source->numberOfRows(*this, same)) == sections_[same].rows) ++same;
    if (!needsReload_) {
        if (count == laid && same == laid) return false;
        same = 0;  // the data changed without a reload: all of it is asked for again
    }
    const double width = bounds().width();
    const double headerHeight = header_ ? header_->frame().height() : 0;
    // A new width may change the row heights a delegate gives, and a new header height moves every
    // section, so nothing laid out earlier can be kept.
    if (width != laidWidth_ || headerHeight != laidHeader_) same = 0;
    // Cleared before the callbacks below, so a reload that one of them asks for stays pending for
    // the next layout.
    needsReload_ = false;
    reloadFrom_ = 0;
    auto keep = shared_from_this();
    // Cells of the kept sections stay with their rows. The others are queued before new cells are
    // asked for, so the reloaded rows can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first.section < same) {
            ++it;
            continue;
        }
        enqueue(it->second);
        it = visible_.erase(it);
    }
    // A view that its owner has meanwhile put somewhere else is left there.
    for (int s = same; s < laid; ++s)
        for (auto* v : {&sections_[s].header, &sections_[s].footer})
            if (v->view && (v->view->superview().get() == this || v->view->superview() == shelf_))
                v->view->removeFromSuperview();
    // placeSectionViews indexes sections_ with these numbers, so the ones about to be cut off must
    // go first.
    placedSections_.erase(placedSections_.lower_bound(same), placedSections_.end());
    sections_.resize(static_cast<std::size_t>(same));
    const std::size_t rows =
        same > 0 ? static_cast<std::size_t>(sections_.back().firstRow + sections_.back().rows) : 0;
    rowTops_.resize(rows);
    rowHeights_.resize(rows);
    // Holds one entry more than there are rows: entry i counts the rows before i that are thinner
    // than 0.5. Heights 44, 0, 44 give 0, 0, 1, 1. layoutSection reads its last entry, so the
    // leading 0 must exist even for an empty table.
    thinBefore_.resize(rows + 1);
    laidWidth_ = width;
    laidHeader_ = headerHeight;
    if (header_) header_->setFrame({0, 0, width, headerHeight});
    double y = same > 0 ? sections_.back().bottom : headerHeight;
    for (int s = same; s < count; ++s) layoutSection(s, y);
    if (footer_) {
        footer_->setFrame({0, y, width, footer_->frame().height()});
        y += footer_->frame().height();
    }
    setContentSize({width, y});
    // A selection survives a reload by its position, not by its content; the ones whose row no
    // longer exists are dropped.
    for (auto it = selected_.begin(); it != selected_.end();)
        it = (it->section < count && it->row < sections_[it->section].rows) ? std::next(it)
                                                                            : selected_.erase(it);
    layoutVisibleRows();
    return true;
}

// Appends section s from y down and moves y to its end. A plain section with a title and three
// rows of 44, starting at 100 with default heights, has its header at 100, rows at 122, 166 and
// 210, and ends at 254. Sections must be laid in order, since firstRow is the number of rows
// appended so far.
void TableView::layoutSection(int s, double& y) {
    auto source = dataSource.lock();
    auto d = tableDelegate.lock();
    const double width = bounds().width();
    SectionGeometry g;
    g.headerTitle = source->titleForHeader(*this, s);
    g.footerTitle = source->titleForFooter(*this, s);
    g.header.view = d ? d->viewForHeader(*this, s) : nullptr;
    g.footer.view = d ? d->viewForFooter(*this, s) : nullptr;
    g.top = y;
    // Views and titles are fetched before this, because the default height depends on whether
    // there are any.
    g.headerHeight = headerHeightFor(s, g.header.view != nullptr, !g.headerTitle.empty());
    y += g.headerHeight;
    g.firstRow = static_cast<int>(rowTops_.size());
    g.rows = std::max(0, source->numberOfRows(*this, s));
    for (int r = 0; r < g.rows; ++r) {
        double h = d ? d->heightForRow(*this, {s, r}) : -1;
        // A negative height from the delegate, or no delegate, means the table's rowHeight.
        if (h < 0) h = rowHeight;
        rowTops_.push_back(y);
        rowHeights_.push_back(h);
        thinBefore_.push_back(thinBefore_.back() + (h < 0.5 ? 1 : 0));
        y += h;
    }
    g.footerHeight = footerHeightFor(s, g.footer.view != nullptr, !g.footerTitle.empty());
    // Section headers and footers: the delegate's views, else labels with the titles.
    auto made = [&](SectionView& v, const std::string& title, double top, double height) {
        if (!v.view && !title.empty()) {
            auto label = Label::create({}, title);
            label->font = Font::system(style_ == Style::Grouped ? 14 : 17);
            v.view = label;
        }
        // A height of 0 drops the view even if the delegate supplied one, so the placing code need
        // not deal with empty section views.
        if (!v.view || height <= 0) {
            v.view = nullptr;
            return;
        }
        v.view->setFrame({0, top, width, height});
        v.top = top;
        v.height = height;
        // Waits on the shelf until placeSectionViews finds it in view.
        shelf_->addSubview(v.view);
    };
    made(g.header, g.headerTitle, g.top, g.headerHeight);
    made(g.footer, g.footerTitle, y, g.footerHeight);
    y += g.footerHeight;
    g.bottom = y;
    sections_.push_back(std::move(g));
}

void TableView::enqueue(const TableViewCellPtr& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    // A cell without an identifier is not queued, as no request could find it again.
    if (!cell->reuseIdentifier().empty()) queue_[cell->reuseIdentifier()].push_back(cell);
}

// Turns a flat row index into its section and passes over empty ones: with sections of 3, 0 and 2
// rows, index 3 lies in section 2. An index past the last row gives the number of sections.
int TableView::sectionOfRow(int index) const {
    auto it = std::partition_point(sections_.begin(), sections_.end(), [index](const SectionGeometry& g) {
        return g.firstRow + g.rows <= index;
    });
    return static_cast<int>(it - sections_.begin());
}

// Puts the section views that show into the table and takes out those that left the view.
void TableView::placeSectionViews() {
    const Rect visible = bounds();
    // Compares in content coordinates, as the bounds move with the scroll offset. A view that
    // merely touches an edge does not show.
    const auto shows = [&](const SectionView& v) {
        return v.view && v.top + v.height > visible.minY() && v.top < visible.maxY();
    };
    // Goes through the sections that have a view in the table rather than through the whole list,
    // and forgets a section once neither its header nor its footer is left there.
    for (auto it = placedSections_.begin(); it != placedSections_.end();) {
        bool any = false;
        for (auto* v : {&sections_[*it].header, &sections_[*it].footer}) {
            if (v->placed && !shows(*v)) {
                shelf_->addSubview(v->view);
                v->placed = false;
            }
            any = any || v->placed;
        }
        it = any ? std::next(it) : placedSections_.erase(it);
    }
    const auto first =
        std::partition_point(sections_.begin(), sections_.end(),
                             [&](const SectionGeometry& g) { return g.bottom <= visible.minY(); });
    for (auto it = first; it != sections_.end() && it->top < visible.maxY(); ++it)
        for (auto* v : {&it->header, &it->footer})
            if (!v->placed && shows(*v)) {
                addSubview(v->view);
                v->placed = true;
                v->lines = -1;  // it may change while it shows
                placedSections_.insert(static_cast<int>(it - sections_.begin()));
            }
}

// Makes the cells of the rows in view, and hands back those that left it.
void TableView::layoutVisibleRows() {
    auto source = dataSource.lock();
    const Rect visible = bounds();
    std::set<IndexPath> wanted;
    const std::size_t n = rowTops_.size();
    // The first row that ends below the top edge. With rows of 44 from 0 and a view showing 100 to
    // 300, that is row 2 (88 to 132), and the loop runs on to row 6, which starts at 264.
    std::size_t i =
        firstWhere(n, [&](std::size_t r) { return rowTops_[r] + rowHeights_[r] > visible.minY(); });
    for (int s = i < n ? sectionOfRow(static_cast<int>(i)) : 0; i < n && rowTops_[i] < visible.maxY(); ++i) {
        while (static_cast<int>(i) >= sections_[s].firstRow + sections_[s].rows) ++s;
        // Rows of height 0 get no cell, and the source is not asked for one.
        if (rowHeights_[i] > 0) wanted.insert({s, static_cast<int>(i) - sections_[s].firstRow});
    }
    // Cells that left are queued before new ones are asked for, so one scroll step can reuse them
    // at the other end.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
        } else {
            enqueue(it->second);
            it = visible_.erase(it);
        }
    }
    placeSectionViews();
    // Without a source, the rows that left have been taken out but none can be made.
    if (!source) return;
    auto d = tableDelegate.lock();
    for (auto& p : wanted) {
        const std::size_t r = static_cast<std::size_t>(sections_[p.section].firstRow + p.row);
        Rect frame{0, rowTops_[r], bounds().width(), rowHeights_[r]};
        auto found = visible_.find(p);
        if (found != visible_.end()) {
            found->second->setFrame(frame);
            continue;
        }
        auto cell = source->cellForRow(*this, p);
        // A row the source gives no cell for stays blank and is asked for again at the next pass,
        // since it does not enter visible_.
        if (!cell) continue;
        cell->setFrame(frame);
        // A reused cell carries the state of its former row, so selection and editing are set from
        // the table's own record.
        cell->setSelected(selected_.count(p) != 0);
        cell->setEditing(editing_);
        // Inserted at the back, so that section views and refresh controls are drawn over the
        // rows.
        insertSubview(cell, 0);
        // Recorded before willDisplayCell, so a delegate that looks up this row or cell from there
        // finds it.
        visible_[p] = cell;
        if (d) d->willDisplayCell(*this, cell, p);
    }
}

void TableView::layoutSubviews() {
    // A true result means the visible rows were placed during the reload; otherwise they are
    // fitted here to the current width and offset.
    if (!ensureData()) {
        for (auto& [p, cell] : visible_)
            cell->setFrame({0, cell->frame().y(), bounds().width(), cell->frame().height()});
        layoutVisibleRows();
    }
    // After the reload: the load-more footer follows the new content size.
    ScrollView::layoutSubviews();
}

// The delegate is told first, so a reload it asks for from its callback is already marked when the
// test below runs.
void TableView::didScroll() {
    ScrollView::didScroll();
    // A reload asked for waits for the layout; rows gone meanwhile are not asked for.
    if (!needsReload_ && !ensureData()) layoutVisibleRows();
}

int TableView::numberOfSections() {
    ensureData();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section) {
    ensureData();
    return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[section].rows : 0;
}

Rect TableView::rectForRow(IndexPath p) {
    // numberOfRows runs ensureData, so the check comes before the arrays are indexed. A row that
    // does not exist gives an empty rectangle.
    if (p.row >= numberOfRows(p.section) || p.row < 0) return {};
    const std::size_t r = static_cast<std::size_t>(sections_[p.section].firstRow + p.row);
    return {0, rowTops_[r], bounds().width(), rowHeights_[r]};
}

Rect TableView::rectForSection(int section) {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& g = sections_[section];
    // Wraps around when no row precedes the end of the section; the next line does not use it for
    // a section without rows.
    const std::size_t last = static_cast<std::size_t>(g.firstRow + g.rows) - 1;
    double end = g.rows == 0 ? g.top + g.headerHeight : rowTops_[last] + rowHeights_[last];
    return {0, g.top, bounds().width(), end + g.footerHeight - g.top};
}

// Counts rows whose lower edge lies after the first bound and up to and including the second. With
// rows of 44 from 0, the range 0 to 100 covers the two that end at 44 and 88, less those that have
// a cell.
int TableView::rowsWithoutCellEndingIn(double after, double upTo) {
    ensureData();
    const auto bottom = [&](std::size_t r) { return rowTops_[r] + rowHeights_[r]; };
    return rowsWithoutCell(firstWhere(rowTops_.size(), [&](std::size_t r) { return bottom(r) > after; }),
                           firstWhere(rowTops_.size(), [&](std::size_t r) { return bottom(r) > upTo; }));
}

// Goes by the upper edge, with the first bound included and the second not: for rows of 44, the
// range 300 to 440 covers those starting at 308, 352 and 396, and leaves the one at 440 out.
int TableView::rowsWithoutCellStartingIn(double from, double before) {
    ensureData();
    return rowsWithoutCell(firstWhere(rowTops_.size(), [&](std::size_t r) { return rowTops_[r] >= from; }),
                           firstWhere(rowTops_.size(), [&](std::size_t r) { return rowTops_[r] >= before; }));
}

// Takes the thin rows off through the prefix counts and then the rows that have a cell. A thin row
// with a cell is skipped in the loop, as it would otherwise be taken off twice. A reversed range
// counts as empty.
int TableView::rowsWithoutCell(std::size_t lo, std::size_t hi) const {
    hi = std::max(lo, hi);
    int count = static_cast<int>(hi - lo) - (thinBefore_[hi] - thinBefore_[lo]);
    for (auto& [p, cell] : visible_) {
        const std::size_t r = static_cast<std::size_t>(sections_[p.section].firstRow + p.row);
        if (r >= lo && r < hi && rowHeights_[r] >= 0.5) --count;
    }
    return count;
}

int TableView::sectionLinesOutOfView(double from, double to, const std::function<int(const View&)>& linesOf) {
    ensureData();
    int lines = 0;
    const auto first = std::partition_point(sections_.begin(), sections_.end(),
                                            [&](const SectionGeometry& g) { return g.bottom <= from; });
    for (auto it = first; it != sections_.end() && it->top < to; ++it)
        for (auto* v : {&it->header, &it->footer}) {
            if (!v->view || v->placed || v->top + v->height <= from || v->top >= to) continue;
            // The count is kept until the view has been shown again, so linesOf runs once for a
            // view that stays out of sight. A different linesOf on a later call still gets the
            // stored number.
            if (v->lines < 0) v->lines = linesOf(*v->view);
            lines += v->lines;
        }
    return lines;
}

std::vector<TableViewCellPtr> TableView::visibleCells() {
    ensureData();
    std::vector<TableViewCellPtr> out;
    for (auto& [p, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureData();
    std::vector<IndexPath> out;
    for (auto& [p, cell] : visible_) out.push_back(p);
    return out;
}

// Null also for a row that exists but is out of view, so callers check the result.
TableViewCellPtr TableView::cellForRow(IndexPath p) {
    ensureData();
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

// Does not call ensureData, so it names the row the cell was made for, even if the data has
// changed since. userSelectRow checks that row against the source again.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto& [p, c] : visible_)
        if (c.get() == cell) return p;
    return std::nullopt;
}

// Looks at the visible cells first, then at the section views, those on the shelf included. A view
// inside the table's own header or footer belongs to no section.
std::optional<int> TableView::sectionHolding(const View& view) {
    ensureData();
    for (auto& [p, cell] : visible_)
        if (view.isDescendantOf(cell.get())) return p.section;
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (auto* v : {&sections_[s].header, &sections_[s].footer})
            if (v->view && view.isDescendantOf(v->view.get())) return static_cast<int>(s);
    return std::nullopt;
}

// The view may be on the shelf; null when the section has no header or one of height 0.
ViewPtr TableView::headerViewOf(int section) {
    ensureData();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return nullptr;
    return sections_[static_cast<std::size_t>(section)].header.view;
}

std::optional<IndexPath> TableView::indexPathForRowAt(Point pt) {
    ensureData();
    const std::size_t n = rowTops_.size();
    // Rows lie one after the other: the first that ends below the point holds it, if any does.
    const std::size_t r = firstWhere(n, [&](std::size_t i) { return rowTops_[i] + rowHeights_[i] > pt.y; });
    // A point in a section header or footer finds the next row, which starts below it: with a
    // header from 100 to 122 and y 110, the row at 122 is found and refused.
    if (r == n || pt.y < rowTops_[r]) return std::nullopt;
    const int s = sectionOfRow(static_cast<int>(r));
    return IndexPath{s, static_cast<int>(r) - sections_[s].firstRow};
}

// With None the list moves just as far as needed: in a view 400 high at offset 0, a row from 440
// to 484 gives offset 84, and a row fully in view stays put. A missing row or one of height 0 does
// nothing.
void TableView::scrollToRow(IndexPath p, ScrollPosition position, bool) {
    Rect r = rectForRow(p);
    if (r.isEmpty()) return;
    Rect b = bounds();
    double y = b.y();
    if (position == ScrollPosition::Top || (position == ScrollPosition::None && r.minY() < b.minY()))
        y = r.minY();
    else if (position == ScrollPosition::Bottom || (position == ScrollPosition::None && r.maxY() > b.maxY()))
        y = r.maxY() - b.height();
    else if (position == ScrollPosition::Middle)
        y = r.midY() - b.height() / 2;
    // Rows near the end may not reach the place asked for: with content of 1000 in a view of 400,
    // a row at 880 asked to the top stops the list at 600.
    double max = std::max(contentSize().height + contentInset.bottom - b.height(), -contentInset.top);
    setContentOffset({b.x(), std::clamp(y, -contentInset.top, max)});
}

// Selection by code, which sends no selection callbacks to the delegate. No path clears the
// selection, even where several rows may be selected. Here None means no scrolling at all, unlike
// in scrollToRow.
void TableView::selectRow(std::optional<IndexPath> p, bool, ScrollPosition position) {
    // Drops selected rows that no longer exist before the loop, so that cellForRow does not do so
    // while selected_ is being walked.
    ensureData();
    if (!allowsMultipleSelection || !p) {
        for (auto& s : selected_)
            if (auto c = cellForRow(s)) c->setSelected(false);
        selected_.clear();
    }
    if (!p) return;
    selected_.insert(*p);
    // A row out of view has no cell to mark; layoutVisibleRows marks it when its cell is made.
    if (auto c = cellForRow(*p)) c->setSelected(true);
    if (position != ScrollPosition::None) scrollToRow(*p, position);
}

void TableView::deselectRow(IndexPath p, bool) {
    selected_.erase(p);
    if (auto c = cellForRow(p)) c->setSelected(false);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    return selected_.empty() ? std::nullopt : std::optional<IndexPath>(*selected_.begin());
}

// Selection by a tap, with the delegate's callbacks. Where several rows may be selected, a second
// tap on a selected row takes it off again. While editing, taps count just in that mode.
void TableView::userSelectRow(IndexPath p) {
    if (!allowsSelection || (editing_ && !allowsMultipleSelection)) return;
    // A row tapped as its data went is gone.
    if (p.row < 0 || p.row >= numberOfRows(p.section)) return;
    auto keep = shared_from_this();
    auto d = tableDelegate.lock();
    if (allowsMultipleSelection && selected_.count(p)) {
        deselectRow(p);
        if (d) d->didDeselectRow(*this, p);
        return;
    }
    // The delegate can refuse by returning nothing, or send the selection to another row; from
    // here on the target counts, not the tapped row.
    std::optional<IndexPath> target = d ? d->willSelectRow(*this, p) : std::optional<IndexPath>(p);
    if (!target) return;
    if (!allowsMultipleSelection) {
        // A copy, because deselectRow erases from selected_ during the loop. The target is passed
        // over, so tapping the selected row again sends didSelectRow without a deselection before
        // it.
        auto previous = selected_;
        for (auto& s : previous)
            if (s != *target) {
                deselectRow(s);
                if (d) d->didDeselectRow(*this, s);
            }
    }
    selected_.insert(*target);
    if (auto c = cellForRow(*target)) c->setSelected(true);
    if (d) d->didSelectRow(*this, *target);
}

// Cells made later get the state from editing_ in layoutVisibleRows.
void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    for (auto& [p, cell] : visible_) cell->setEditing(editing, animated);
}

// False when the source is gone, the row is past the end, the source refuses it, or the style is
// None. Without a delegate the style is Delete. The table removes nothing itself: the source
// changes its data, and the next ensureData notices a changed row count.
bool TableView::commitEditing(IndexPath p) {
    auto source = dataSource.lock();
    if (!source || p.row >= numberOfRows(p.section) || !source->canEditRow(*this, p)) return false;
    auto d = tableDelegate.lock();
    auto style = d ? d->editingStyleForRow(*this, p) : TableViewCellEditingStyle::Delete;
    if (style == TableViewCellEditingStyle::None) return false;
    source->commitEditing(*this, style, p);
    return true;
}

}  // namespace platform::ui
