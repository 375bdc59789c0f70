/*
 * Lays out the tester's pushed screens and supplies the small table, bar and button helpers they
 * share. The base's viewDidLoad asks the subclass for its title, builds the bar with it and
 * redirects the bar's back button to backButtonClicked. The helpers hold no state and work on the
 * views or sections handed to them.
 */
#include "Classes/ViewControllers/Test/TestToolViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

void TestToolViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(barTitle());
    view()->setBackgroundColor(Color::white());
    automaticallyAdjustsScrollViewInsets = false;
    // The targets the bar maker gave the button go first, so a tap runs backButtonClicked alone
    // and not a subclass's buttonClicked as well.
    if (auto back = test_tools::nameLeftBarButton(createNavBarWith("navBar_back", barTitle(), 17, true),
                                                  "back")) {
        back->removeTargets();
        back->addTarget(selfAs<TestToolViewController>(), &TestToolViewController::backButtonClicked,
                        TouchUpInside);
    }
}

void TestToolViewController::backButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

Rect TestToolViewController::contentFrame() {
    return {0, kBarHeight, Screen::width(), Screen::height() - kBarHeight};
}

namespace test_tools {

std::shared_ptr<MainDataModel> lockFromOptions(const nlohmann::json& options) {
    return ScreenMakers::modelOption<MainDataModel>(options, "dataModel");
}

ViewPtr clearSectionView(const TableView& table, double height) {
    auto view = View::create({0, 0, table.bounds().width(), height});
    view->setBackgroundColor(Color::clear());
    return view;
}

void styleFlatButton(MaterialButton& button, double borderWidth) {
    button.layer()->cornerRadius = 3;
    button.layer()->borderWidth = borderWidth;
    button.layer()->borderColor = Color::black();
    button.setBackgroundColor(Color::clear());
    button.material.backgroundFadeColor = Color::white(1, 0.2);
    button.material.tapCircleColor = Color::white(0, 0.2);
    button.setRaised(false);
    button.setTitleColor(Color::black(), StateNormal);
    button.setTitleColor(Color::black(), StateHighlighted);
}

ButtonPtr nameLeftBarButton(const ViewPtr& bar, const std::string& name) {
    for (const auto& view : bar->subviews()) {
        // The first Button among the subviews counts as the left one, so this depends on the order
        // in which the bar's views were added.
        if (auto button = std::dynamic_pointer_cast<Button>(view)) {
            button->name = name;
            return button;
        }
    }
    return nullptr;
}

int rowCount(const TextSections& sections, int section) {
    // at() throws for a section out of range; a negative one becomes a huge index through the cast
    // and throws too.
    return static_cast<int>(sections.at(static_cast<std::size_t>(section)).size());
}

TableViewCellPtr textCell(TableView& table, const TextSections& sections, IndexPath path,
                          TextAlignment alignment, int lines) {
    auto cell = table.dequeueReusableCell("cell");
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, "cell");
    // Alignment, line count and text are set on reused cells too, so nothing from the row shown
    // before remains.
    cell->textLabel()->textAlignment = alignment;
    cell->textLabel()->numberOfLines = lines;
    cell->textLabel()->setText(
        sections.at(static_cast<std::size_t>(path.section)).at(static_cast<std::size_t>(path.row)));
    return cell;
}

}  // namespace test_tools
