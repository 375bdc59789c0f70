#pragma once
// Scroll views, the refresh control, and table views with their cells.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/UIKit/Controls.h"

namespace platform::ui {

class ScrollView;
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
};

// A control that a scroll view runs when it is pulled down past `threshold` at its top (edge Top,
// the pull-to-refresh header) or scrolled to the end of its content (edge Bottom, the load-more
// footer): it begins refreshing and sends value-changed. Subclass it for a header of your own.
class RefreshControl : public Control {
  public:
    enum class Edge { Top, Bottom };
    static std::shared_ptr<RefreshControl> create(Edge edge = Edge::Top);
    Edge edge = Edge::Top;
    double threshold = 60;
    bool isRefreshing() const { return refreshing_; }
    virtual void beginRefreshing();
    virtual void endRefreshing();
    // The scroll view moved: `pulled` is how far past its edge the content is (points).
    virtual void scrollViewPulled(double /*pulled*/) {}
    std::string dumpLine() const override { return refreshing_ ? "(refreshing)" : ""; }

  private:
    bool refreshing_ = false;
};
using RefreshControlPtr = std::shared_ptr<RefreshControl>;

class ScrollView : public View {
  public:
    static std::shared_ptr<ScrollView> create(const Rect& frame = {}) { return make<ScrollView>(frame); }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    // The offset is the bounds' origin.
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p, bool animated = false);
    EdgeInsets contentInset;
    EdgeInsets scrollIndicatorInsets;
    bool scrollEnabled = true;
    bool pagingEnabled = false;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    bool isDragging() const { return dragging_; }
    std::weak_ptr<ScrollViewDelegate> delegate;

    // Refresh controls at the top and the bottom (at most one each); added as subviews.
    void addRefreshControl(const RefreshControlPtr& control);
    void removeRefreshControl(RefreshControl::Edge edge);
    RefreshControlPtr refreshControl(RefreshControl::Edge edge = RefreshControl::Edge::Top) const;

    // A finger pulls the content down past the top and lets go (the driver's pull to refresh).
    // Returns whether a top refresh control was there to begin refreshing.
    bool pullDown(double distance = 100);
    // A finger drags the content by dy points (negative: towards the end) and lets go.
    void dragBy(double dy);

    void touchesBegan(const Touches& t) override;
    void touchesMoved(const Touches& t) override;
    void touchesEnded(const Touches& t) override;
    void layoutSubviews() override;

  protected:
    // Subclasses follow the offset here (tables lay out their visible rows).
    virtual void didScroll();

  private:
    void beginDrag();
    void moveDrag(double dy);
    void endDrag();
    Size contentSize_;
    bool dragging_ = false;
    Point dragStart_;
    RefreshControlPtr top_, bottom_;
};
using ScrollViewPtr = std::shared_ptr<ScrollView>;

struct IndexPath {
    int section = 0, row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

class TableView;

class TableViewCell : public View {
  public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class Accessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
    enum class SelectionStyle { None, Blue, Gray, Default };
    static std::shared_ptr<TableViewCell> create(Style style = Style::Default,
                                                 const std::string& reuseIdentifier = {});
    template <class T, class... Args>
    static std::shared_ptr<T> createAs(Style style, const std::string& reuseIdentifier, Args&&... args) {
        auto c = make<T>({0, 0, 320, 44}, std::forward<Args>(args)...);
        c->setup(style, reuseIdentifier);
        return c;
    }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    Style style() const { return style_; }
    const ViewPtr& contentView() const { return contentView_; }
    // The default styles' labels and image, made on first use.
    const LabelPtr& textLabel();
    const LabelPtr& detailTextLabel();
    const ImageViewPtr& imageView();
    Accessory accessoryType = Accessory::None;
    // What an accessory prints at the row's end (">", "✓", "(i)"; nothing for None).
    static const char* accessoryMark(Accessory accessory);
    ViewPtr accessoryView;
    SelectionStyle selectionStyle = SelectionStyle::Default;
    ViewPtr backgroundView, selectedBackgroundView;
    EdgeInsets separatorInset{0, 15, 0, 0};
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool /*animated*/ = false) { editing_ = editing; }
    // Called before the table hands the cell out again from its reuse queue.
    virtual void prepareForReuse() {}
    std::shared_ptr<TableView> tableView() const;

    void touchesBegan(const Touches& t) override;
    void touchesEnded(const Touches& t) override;
    void touchesCancelled(const Touches& t) override;
    void layoutSubviews() override;
    std::string dumpLine() const override;
    DumpStyle dumpStyle() const override { return DumpStyle::Inline; }

    TableViewCell();
    void setup(Style style, const std::string& reuseIdentifier);

  private:
    Style style_ = Style::Default;
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    LabelPtr accessoryMark_;
    LabelPtr textLabel_, detailTextLabel_;
    ImageViewPtr imageView_;
    bool selected_ = false, highlighted_ = false, editing_ = false;
    platform::tap_work::Holder tap_;  // a row takes no tap while its last tap's work is out
};
using TableViewCellPtr = std::shared_ptr<TableViewCell>;

enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual TableViewCellPtr cellForRow(TableView&, IndexPath) = 0;
    virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
    virtual std::string titleForFooter(TableView&, int /*section*/) { return {}; }
    virtual bool canEditRow(TableView&, IndexPath) { return true; }
    virtual void commitEditing(TableView&, TableViewCellEditingStyle, IndexPath) {}
};

// Heights below 0 mean "the table's own value".
class TableViewDelegate : public ScrollViewDelegate {
  public:
    virtual double heightForRow(TableView&, IndexPath) { return -1; }
    virtual double heightForHeader(TableView&, int /*section*/) { return -1; }
    virtual double heightForFooter(TableView&, int /*section*/) { return -1; }
    virtual ViewPtr viewForHeader(TableView&, int /*section*/) { return nullptr; }
    virtual ViewPtr viewForFooter(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, const TableViewCellPtr&, IndexPath) {}
    // May change the row that gets selected (return another) or refuse (return nullopt).
    virtual std::optional<IndexPath> willSelectRow(TableView&, IndexPath p) { return p; }
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
    virtual TableViewCellEditingStyle editingStyleForRow(TableView&, IndexPath) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmation(TableView&, IndexPath) { return "Delete"; }
};

class TableView : public ScrollView {
  public:
    enum class Style { Plain, Grouped };
    enum class SeparatorStyle { None, SingleLine };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    static std::shared_ptr<TableView> create(const Rect& frame = {}, Style style = Style::Plain);

    Style style() const { return style_; }
    std::weak_ptr<TableViewDataSource> dataSource;
    std::weak_ptr<TableViewDelegate> tableDelegate;
    // Sets both the table delegate and the scroll view delegate.
    void setDelegate(const std::shared_ptr<TableViewDelegate>& d);

    double rowHeight = 44;
    double sectionHeaderHeight = -1;  // -1: 22 plain, 10 grouped with a view, 0 without
    double sectionFooterHeight = -1;
    SeparatorStyle separatorStyle = SeparatorStyle::SingleLine;
    std::optional<Color> separatorColor;
    EdgeInsets separatorInset{0, 15, 0, 0};
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    void setTableHeaderView(ViewPtr v);
    void setTableFooterView(ViewPtr v);
    const ViewPtr& tableHeaderView() const { return header_; }
    const ViewPtr& tableFooterView() const { return footer_; }

    // Cells: a class registered for an identifier is made when the queue has none.
    void registerCell(const std::string& identifier, std::function<TableViewCellPtr()> make);
    // A cell from the reuse queue (prepared for reuse), else a registered one, else none.
    TableViewCellPtr dequeueReusableCell(const std::string& identifier);
    TableViewCellPtr dequeueReusableCell(const std::string& identifier, IndexPath) {
        return dequeueReusableCell(identifier);
    }

    // Asks the data source again and lays out the visible rows.
    void reloadData();
    // Asks the data source again from this section on, the sections before it kept as they are (their
    // rows, heights, views and cells): a list that grows at its end lays out only what it gained.
    void reloadSectionsFrom(int first);
    void reloadSections(const std::vector<int>&) { reloadData(); }
    void reloadRows(const std::vector<IndexPath>&) { reloadData(); }
    int numberOfSections();
    int numberOfRows(int section);
    Rect rectForRow(IndexPath p);
    Rect rectForSection(int section);
    // The visible cells and their rows, top first.
    std::vector<TableViewCellPtr> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    TableViewCellPtr cellForRow(IndexPath p);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // The section whose visible row, header or footer holds the view; none for another view.
    std::optional<int> sectionHolding(const View& view);
    // A section's header view (a titled header's label too), in the table while it shows, out of view
    // on the shelf meanwhile; none without one.
    ViewPtr headerViewOf(int section);
    std::optional<IndexPath> indexPathForRowAt(Point p);
    void scrollToRow(IndexPath p, ScrollPosition position = ScrollPosition::None, bool animated = false);

    // Selection in code: no delegate calls.
    void selectRow(std::optional<IndexPath> p, bool animated = false,
                   ScrollPosition position = ScrollPosition::None);
    void deselectRow(IndexPath p, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
    // A row tapped: the delegate's will-select, the selection, did-select (what a tap on a cell does).
    void userSelectRow(IndexPath p);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // The swipe-to-delete button of a row pressed: commits the row's editing style.
    bool commitEditing(IndexPath p);

    // Rows of at least half a point without a cell (out of view), counted by where they lie in the
    // content: those whose bottom lies in (after, upTo], resp. whose top lies in [from, before).
    int rowsWithoutCellEndingIn(double after, double upTo);
    int rowsWithoutCellStartingIn(double from, double before);
    // The lines the header and footer views of the sections out of view print, for those that lie
    // within [from, to) of the content: a section's views are in the table only while they show, as
    // a row's cell is, so `linesOf` counts each once, when it is first asked for out of view.
    int sectionLinesOutOfView(double from, double to, const std::function<int(const View&)>& linesOf);

    void layoutSubviews() override;
    bool needsLayout() const override { return View::needsLayout() || needsReload_; }
    std::string dumpLine() const override { return "table"; }
    DumpStyle dumpStyle() const override { return DumpStyle::Group; }

    explicit TableView(Style style = Style::Plain);

  protected:
    void didScroll() override;

  private:
    // A header or footer view of a section and where it lies; in the table only while it shows, on
    // the shelf meanwhile.
    struct SectionView {
        ViewPtr view;
        double top = 0, height = 0;
        bool placed = false;
        int lines = -1;  // what it prints, once counted out of view
    };
    struct SectionGeometry {
        double top = 0, headerHeight = 0, footerHeight = 0, bottom = 0;
        int firstRow = 0, rows = 0;  // into rowTops_ and rowHeights_
        std::string headerTitle, footerTitle;
        SectionView header, footer;
    };
    // Reloads when asked to, or when the data source now counts other sections or rows than the
    // laid-out ones (its data changed before the reload); true when it reloaded.
    bool ensureData();
    // The first section whose count of rows the data source now gives otherwise (the count of laid
    // out sections when none, -1 when the count of sections differs).
    int firstChangedSection();
    void layoutSection(int s, double& y);
    void layoutVisibleRows();
    void placeSectionViews();
    void enqueue(const TableViewCellPtr& cell);
    double headerHeightFor(int section, bool hasView, bool hasTitle);
    double footerHeightFor(int section, bool hasView, bool hasTitle);
    // The section holding a row of rowTops_.
    int sectionOfRow(int index) const;
    // The rows of rowTops_ from lo up to hi of half a point or more that have no cell.
    int rowsWithoutCell(std::size_t lo, std::size_t hi) const;

    Style style_;
    ViewPtr header_, footer_;
    std::vector<SectionGeometry> sections_;
    // Every section's rows in order, where each lies (content coordinates), and how many rows under
    // half a point tall come before each (one more entry, for the end).
    std::vector<double> rowTops_, rowHeights_;
    std::vector<int> thinBefore_ = {0};
    bool needsReload_ = true;
    int reloadFrom_ = 0;
    double laidWidth_ = 0, laidHeader_ = 0;
    bool askingSource_ = false;  // a reload or a count under way: the source may ask the table back
    std::map<IndexPath, TableViewCellPtr> visible_;
    std::set<int> placedSections_;  // those with a view in the table
    // Holds the section views out of view, out of the window: a view still has a superview while its
    // section lasts, as those who hand them out again take that to mean it is in use.
    ViewPtr shelf_ = View::create();
    std::map<std::string, std::vector<TableViewCellPtr>> queue_;
    std::map<std::string, std::function<TableViewCellPtr()>> registered_;
    std::set<IndexPath> selected_;
    bool editing_ = false;
};
using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace platform::ui
