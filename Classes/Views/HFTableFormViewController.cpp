/*
 * Sets up the table and the fields that the form screens share, and ties ending an edit to a tap
 * on the table. A screen calls addFormTable with the lower edge of its bar and lays fields from
 * makeField over the rows. As the fields' delegate it then gets the begin and end calls that add
 * and remove the tap.
 */
#include "Classes/Views/HFTableFormViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;

HFTableFormViewController::~HFTableFormViewController() {
    // A screen destroyed before addFormTable ran has no table to detach.
    if (tableView) detachTable(*tableView, boundsObserver_);
}

void HFTableFormViewController::addFormTable(double top, const std::string& name) {
    tableView = view()->add<TableView>({0, top, Screen::width(), Screen::height() - top}, name);
    tableView->scrollEnabled = false;
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->setBackgroundColor(Color::clear());
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    // The destructor needs this number to detach the table.
    boundsObserver_ = reloadDataWhenResized(tableView);
}

TextFieldPtr HFTableFormViewController::makeField(const std::string& name, int tag, const Color& textColor) {
    auto field = TextField::create();
    field->name = name;
    field->tag = tag;
    field->setBackgroundColor(Color::clear());
    field->font = FontHelper::fontWithName(kAppFontName, 15);
    field->textColor = textColor;
    field->delegate = selfAs<TextFieldDelegate>();
    return field;
}

ViewPtr HFTableFormViewController::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.frame().width(), kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    // The line ends flush with the header's lower edge: 7 - 0.5 puts it at 6.5.
    header->add<View>({0, kHeaderHeight - 0.5, Screen::width(), 0.5})
        ->setBackgroundColor(HFColorsHelper::colorForType(4));
    return header;
}

bool HFTableFormViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

void HFTableFormViewController::textFieldDidBeginEditing(TextField&) {
    addEndEditGesture(tableView);
}

void HFTableFormViewController::textFieldDidEndEditing(TextField&) {
    removeEndEditGesture(tableView);
}
