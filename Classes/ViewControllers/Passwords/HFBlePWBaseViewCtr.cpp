/*
 * Builds the frame shared by the password screens: a bar at the top and a table under it, with
 * this object as the table's data source and delegate. Subclasses supply the title through
 * screenTitle and the rows through the table methods, and call viewDidLoad here before they touch
 * tableView. The back button's handler and other code that ends a screen meet in goBack.
 */
#include "Classes/ViewControllers/Passwords/HFBlePWBaseViewCtr.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"

using namespace platform::ui;

namespace {
constexpr std::int64_t kPWTableLineColour = 6;
constexpr double kPWTableLineInset = 20;
}  // namespace

void HFBlePWBaseViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    createNavBarWith({.title = screenTitle(), .titlesScreen = true, .name = "navBarView"})
        .into(navBarView, leftBarButton, titleLabel);
    // With x at width - 49 and a width of 44, the button ends 5 points from the right edge.
    rightBarButton = navBarView->add<Button>({Screen::width() - 49, 20, 44, 44}, "rightBarButton");
    rightBarButton->setHidden(true);

    const double width = Screen::width();
    // The table takes what the bar leaves of the view. A view lower than the bar would give a
    // negative height, so that is cut to 0.
    tableView = view()->add<TableView>(
        {0, kBarHeight, width, std::max(0.0, view()->bounds().height() - kBarHeight)}, "tableView");
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->separatorColor = HFColorsHelper::colorForType(kPWTableLineColour);
    tableView->separatorInset = {0, kPWTableLineInset, 0, kPWTableLineInset};
    tableView->setBackgroundColor(Color::clear());
    // clearView reads the table's width, so the table must exist with its frame by now.
    tableView->setTableFooterView(clearView(*tableView, 1));
    // Set after the layout and colours, so the table first asks this screen for rows when it is
    // fully set up.
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
}

void HFBlePWBaseViewCtr::buttonClicked(Control&) {
    goBack();
}

void HFBlePWBaseViewCtr::goBack() {
    // A screen outside a navigation controller has nothing to pop and stays as it is.
    if (auto nav = navigationController()) nav->pop(true);
}

ViewPtr HFBlePWBaseViewCtr::clearView(TableView& table, double height) {
    auto view = View::create({0, 0, table.bounds().width(), height});
    view->setBackgroundColor(Color::clear());
    return view;
}

ViewPtr HFBlePWBaseViewCtr::viewForFooter(TableView& table, int) {
    return clearView(table, kSectionFooterHeight);
}
