#include "Classes/ViewControllers/Passwords/HFBlePWBaseViewCtr.h"

#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {
constexpr std::int64_t kLineColour = 6;
constexpr double kLineInset = 20;
}  // namespace

void HFBlePWBaseViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(screenTitle());
    navBarView = createNavBarWith("HF_back_button_icon", screenTitle(), 17, true);
    navBarView->name = "navBarView";
    for (const auto& sub : navBarView->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(sub)) leftBarButton = button;
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) titleLabel = label;
    }
    if (leftBarButton) leftBarButton->name = "leftBarButton";
    rightBarButton = navBarView->add<Button>({Screen::width() - 49, 20, 44, 44}, "rightBarButton");
    rightBarButton->setHidden(true);

    const double width = Screen::width();
    tableView = view()->add<TableView>(
        {0, kBarHeight, width, std::max(0.0, view()->bounds().height() - kBarHeight)}, "tableView");
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->separatorColor = HFColorsHelper::colorForType(kLineColour);
    tableView->separatorInset = {0, kLineInset, 0, kLineInset};
    tableView->setBackgroundColor(Color::clear());
    tableView->setTableFooterView(clearView(*tableView, 1));
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
}

void HFBlePWBaseViewCtr::buttonClicked(Control&) {
    goBack();
}

void HFBlePWBaseViewCtr::goBack() {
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
