/*
 * Makes a table's footer button and fits it to the table again whenever the table's size changes.
 * The install function builds the views, calls layout once and registers a bounds observer that
 * calls layout again and reloads the table.
 */
#include "Classes/Views/TableFooterButton.h"

#include <memory>

#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace table_footer_button {

void layout(TableView& table, const MaterialButtonPtr& button) {
    auto footer = button->superview();
    if (!footer) return;
    double width = table.bounds().width();
    // On a screen 320 wide, a table still 0 wide gets a 320-point footer and a 300-point button,
    // while one 200 wide is followed as it is.
    if (width < Screen::width() / 2) width = Screen::width();
    footer->setFrame({0, 0, width, kFooterHeight});
    button->setFrame({10, 2.5, width - 20, 45});
    table.setTableFooterView(footer);
}

MaterialButtonPtr install(const TableViewPtr& table, const std::string& title, const std::string& name) {
    auto footer = View::make<View>({0, 0, table->bounds().width(), kFooterHeight});
    footer->setBackgroundColor(Color::clear());
    auto button = footer->add<MaterialButton>({10, 2.5, table->bounds().width() - 20, 45}, name);
    button->setRaised(false);
    button->setTitle(title);
    button->setTitleColor(Color::black());
    button->setBackgroundColor(Color::clear());
    button->material.backgroundFadeColor = Color::white(1, 0.2);
    button->material.tapCircleColor = Color::white(0, 0.2);
    button->layer()->cornerRadius = 3;
    button->layer()->borderWidth = 1;
    button->layer()->borderColor = Color::black();
    layout(*table, button);
    // The table holds this observer, so a strong capture of the table would keep it alive through
    // its own callback.
    std::weak_ptr<TableView> weakTable = table;
    std::weak_ptr<MaterialButton> weakButton = button;
    table->observeBounds([weakTable, weakButton](const Rect& old, const Rect& now) {
        auto table = weakTable.lock();
        auto button = weakButton.lock();
        // A change of origin alone, as scrolling makes in UIKit, must not trigger a layout and
        // reload.
        if (!table || !button || (old.width() == now.width() && old.height() == now.height())) return;
        layout(*table, button);
        table->reloadData();
    });
    return button;
}

}  // namespace table_footer_button
