/*
 * Builds the shared one-form screen: viewDidLoad makes the bar, the footer and the table, then
 * lets the subclass fill in its rows through addData. The rows own their fields and accessories,
 * while cells are made anew and merely host them, so typed text outlives a reload. The confirm
 * button leads to the subclass's footerEnterAction, and the bar's button pops the screen.
 */
#include "Classes/ViewControllers/Account/HFChangeFormViewController.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Views/FormCells.h"

using namespace platform::ui;

namespace {
constexpr const char* kHFChangeFormCellIdentifier = "changeiphoneNumberCell";
}  // namespace

void HFChangeFormViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    const double width = Screen::width();
    const auto title = screenTitle();
    const double top =
        createNavBarWith(
            {.title = title, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);

    // The footer is made before addData runs, because a subclass may restyle footerEnterButton
    // there.
    footerBackVIew = View::create({0, 0, width, kFooterHeight});
    footerBackVIew->name = "footerBackVIew";
    footerEnterButton = footerBackVIew->add<MaterialButton>({30, 20, width - 60, 44}, "footerEnterButton");
    footerEnterButton->setTitle("确定");
    setButtonBorderAttribute(footerEnterButton);
    footerEnterButton->layer()->cornerRadius = 2;
    footerEnterButton->setClipsToBounds(true);
    footerEnterButton->material.backgroundFadeColor = Color::white(1, 0.2);
    footerEnterButton->material.tapCircleColor = Color::white(0, 0.2);
    // footerEnterAction is virtual, so the pointer named here still reaches the subclass's
    // version.
    footerEnterButton->addTarget(selfAs<HFChangeFormViewController>(),
                                 &HFChangeFormViewController::footerEnterAction, TouchUpInside);

    addFormTable(top, "tableView");
    // addRow appends, so running addData a second time would double the rows. The reload
    // afterwards makes the table count the rows just added.
    addData();
    tableView->reloadData();
}

void HFChangeFormViewController::leftButtonClicked(Control&) {
    popIfOnTop();
}

// pop removes whatever is on top, so without this test a late call would close a screen pushed
// over this one.
void HFChangeFormViewController::popIfOnTop() {
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

// The qualified call is needed because this overload hides the base class's makeField of the same
// name.
TextFieldPtr HFChangeFormViewController::makeField(const std::string& name, int tag,
                                                   const std::string& placeholder) {
    auto field = HFTableFormViewController::makeField(name, tag, HFColorsHelper::colorForType(2));
    field->placeholder = placeholder;
    field->placeholderAttributes.color = HFColorsHelper::colorForType(2);
    return field;
}

// --- Table

TableViewCellPtr HFChangeFormViewController::cellForRow(TableView& table, IndexPath path) {
    // A new cell each time: a reused one would keep the line and field of its last row.
    auto cell = HFChangeUserNameTableViewCell::create(kHFChangeFormCellIdentifier);
    cell->setBackgroundColor(Color::white());
    // The tap effect would lie over the field.
    cell->setAddPaperEffect(false);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    // The bounds-checked at() throws for a row that was never added, where plain indexing would be
    // undefined behaviour.
    const auto& row = rows_.at(static_cast<std::size_t>(path.row));
    cell->setModelDic(makeCellDictionary({{"HFChangeUserNameImgView", row.icon},
                                          {"HFChangeUserNamelabel", ""},
                                          {"HFRigthLable", ""},
                                          {"HFChangeIphoneNumberTextField", row.field->name}}));
    const double width = table.frame().width();
    cell->setFrame({0, 0, width, kRowHeight});
    // The line and the field go into the view that holds the centre label, so they share its
    // coordinates; the panel stands in when the label has no parent.
    auto holder = cell->centerLabel->superview();
    if (!holder) holder = cell->panel();
    auto line = holder->add<ImageView>({layout_.lineX, layout_.lineY, 0.5, 20}, "verticalLine");
    line->setBackgroundColor(HFColorsHelper::colorForType(0));
    // With a 375-point table, fieldX 30 and fieldRightInset 70, the field is 275 wide and ends at
    // x = 305.
    row.field->setFrame({layout_.fieldX, 0, width - layout_.fieldX - layout_.fieldRightInset, kRowHeight});
    holder->addSubview(row.field);
    // Added after the field, so the accessory lies on top and takes the touches wherever the two
    // overlap.
    if (row.accessory) holder->addSubview(row.accessory);
    return cell;
}

void HFChangeFormViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
}
