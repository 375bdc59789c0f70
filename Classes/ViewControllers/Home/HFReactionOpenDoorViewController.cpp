/*
 * Shows one switch row whose choice is kept under kStateKey, with a footer that appears while the
 * switch is on. addData is the centre: it reads the stored value, sets or removes the footer,
 * rebuilds the row and reloads the table. A flipped switch saves first and then calls addData, so
 * the screen is redrawn from the store and not from the control. The footer's views are built
 * once, before the first addData, and are kept for the screen's life.
 */
#include "Classes/ViewControllers/Home/HFReactionOpenDoorViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Classes/Views/RemindCells.h"

// Checked while building: moving the key out of the phone's scope stops the build instead of
// silently changing where the choice is kept.
static_assert(store::namedScope(store::Preference, HFReactionOpenDoorViewController::kStateKey) == store::Phone);

using namespace platform::ui;

namespace {

constexpr const char* kReactionCellID = "menebersCell";
constexpr double kFooterHeight = 360;

}  // namespace

void HFReactionOpenDoorViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    dataArray.clear();
    // The result is the height at which the content starts, and the table takes the rest: with a
    // top of 64 in a 667-point view it is 603 high. navBarView may stay empty, which is why it is
    // tested before it is coloured below.
    const double top =
        createNavBarWith(
            {.title = kTitle, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);
    reactionOpenDoorTableView = view()->add<TableView>(
        {0, top, Screen::width(), view()->bounds().height() - top}, "reactionOpenDoorTableView");
    // The order matters: createTableView configures the table just added and builds the footer,
    // and addData then hands that footer to the table.
    createTableView();
    addData();
    automaticallyAdjustsScrollViewInsets = false;
    if (navBarView) navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
}

void HFReactionOpenDoorViewController::createFooter() {
    const double width = Screen::width();
    // Created outside any parent and held by a member, so addData can take the footer off the
    // table and put the same views back later.
    footBackView = View::create({0, 0, width, kFooterHeight});
    footBackView->name = "footBackView";
    footBackView->setBackgroundColor(Color::white());
    iconImg = footBackView->add<ImageView>({15, 15, 20, 20}, "iconImg");
    iconLable = footBackView->add<Label>({45, 10, width - 60, 30}, "iconLable");
    topOneLabel = footBackView->add<Label>({30, 45, width - 45, 40}, "topOneLabel");
    topTwoLable = footBackView->add<Label>({30, 85, width - 45, 40}, "topTwoLable");
    footImg = footBackView->add<ImageView>({(width - 200) / 2, 130, 200, 120}, "footImg");
    bottomOneImg = footBackView->add<ImageView>({0, 255, width, 0.5}, "bottomOneImg");
    bottomOneLabel = footBackView->add<Label>({30, 260, width - 45, 30}, "bottomOneLabel");
    bottomTwolabel = footBackView->add<Label>({30, 290, width - 45, 30}, "bottomTwolabel");
    bottomThreeLabel = footBackView->add<Label>({30, 320, width - 45, 30}, "bottomThreeLabel");
    // The positions are fixed to kFooterHeight: the last label ends at 350 and this line fills 359
    // to 360. A taller label above means moving the ones below it and raising the constant.
    buttonBackImg = footBackView->add<ImageView>({0, kFooterHeight - 1, width, 1}, "buttonBackImg");
    footButton = footBackView->add<MaterialButton>({width - 110, 10, 95, 30}, "footButton");
    footButton->addTarget(selfAs<HFReactionOpenDoorViewController>(),
                          &HFReactionOpenDoorViewController::strartVerifyAction, TouchUpInside);
}

void HFReactionOpenDoorViewController::createTableView() {
    // Must come first, since the lines below use the footer's image, labels and button.
    createFooter();
    footImg->image = Image::named("reactionOpenDoor_system_two");
    bottomOneImg->setBackgroundColor(view()->backgroundColor().value_or(Color::white()));
    reactionOpenDoorTableView->separatorStyle = TableView::SeparatorStyle::None;
    reactionOpenDoorTableView->setBackgroundColor(Color::clear());
    // Scrolling stays off until viewWillAppear compares the content with the table.
    reactionOpenDoorTableView->scrollEnabled = false;
    reactionOpenDoorTableView->dataSource = selfAs<TableViewDataSource>();
    reactionOpenDoorTableView->setDelegate(selfAs<TableViewDelegate>());

    footButton->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    footButton->layer()->cornerRadius = 2;
    footButton->layer()->borderColor = Color::black();
    footButton->layer()->borderWidth = 0.5;
    footButton->setBackgroundColor(Color::clear());
    footButton->material.backgroundFadeColor = Color::white(1, 0.2);
    footButton->material.tapCircleColor = Color::white(0, 0.2);
    footButton->setRaised(false);
    for (const auto& label :
         {bottomOneLabel, bottomTwolabel, bottomThreeLabel, topOneLabel, topTwoLable, iconLable}) {
        label->font = FontHelper::fontWithName(kAppFontName, 15);
        // Zero lifts the limit on lines, so longer text wraps within the label's fixed frame.
        label->numberOfLines = 0;
        label->textColor = HFColorsHelper::colorForType(2);
    }
    iconImg->image = Image::named("HF_add_lock_lead_page_read");
    iconImg->contentMode = ContentMode::Center;
    buttonBackImg->setBackgroundColor(HFColorsHelper::colorForType(4));
    addSeparatorLineViewForView(footBackView);
}

void HFReactionOpenDoorViewController::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    auto& table = *reactionOpenDoorTableView;
    // Scrolling is allowed once the content is at least as high as the table: 420 points in a
    // 603-point table stay still, 603 or more scroll.
    table.scrollEnabled = table.contentSize().height >= table.bounds().height();
}

// An absent or blank value counts as "1", so the switch starts on for a user who has never touched
// it. A stored "0" is returned as it is and keeps it off.
std::string HFReactionOpenDoorViewController::readNotNullStr(const std::string& key) {
    const auto stored = SaveUserDataHelp::readUserText(key);
    if (!stored || stored->find_first_not_of(" \t\r\n") == std::string::npos) return "1";
    return *stored;
}

void HFReactionOpenDoorViewController::addData() {
    // Cleared on each call, so the table keeps its single row however often the switch is flipped.
    dataArray.clear();
    const auto state = readNotNullStr(kStateKey);
    // Just the exact text "1" shows the footer. Passing null takes it off the table, while the
    // member keeps the views for the next time.
    reactionOpenDoorTableView->setTableFooterView(state == "1" ? footBackView : nullptr);
    dataArray.push_back(
        makeCellDictionary({{"nameLabelText", std::string(9, ' ') + kTitle}, {"switchState", state}}));
    // Comes last, because the reload makes the table ask for cells, which read the array filled
    // above.
    reactionOpenDoorTableView->reloadData();
}

void HFReactionOpenDoorViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

TableViewCellPtr HFReactionOpenDoorViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<HFRemindTableViewCell>(table.dequeueReusableCell(kReactionCellID));
    // The icon is added just when a cell is made; adding it on every pass would stack another
    // picture on each reused cell.
    if (!cell) {
        cell = HFRemindTableViewCell::create(kReactionCellID);
        cell->setBackgroundColor(Color::white());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        auto icon = cell->contentView()->add<ImageView>({15, 15, 25, 25}, "reactionIcon");
        icon->image = Image::named("HF_lock_setting_inductive_unlock");
    }
    // An index outside the array throws here instead of reading past its end.
    cell->setModelDic(dataArray.at(static_cast<std::size_t>(path.row)));
    // The row's name starts with blanks that make room for the icon.
    cell->selectSwitch->name = std::string("selectSwitch-") + kTitle;
    const int row = path.row;
    // Set on every pass, so a reused cell gets a handler for its present row. The screen is
    // captured weakly because it holds the table and so its cells; a strong capture would close
    // the circle and keep them all alive.
    cell->switchState = [weak = weakAs<HFReactionOpenDoorViewController>(), row](bool on) {
        auto self = weak.lock();
        if (!self || row != 0) return;
        // Has to come before addData, which reads the value back: switching off stores "0", and
        // the reload then drops the footer.
        SaveUserDataHelp::saveUserMessage(on ? "1" : "0", kStateKey);
        self->addData();
    };
    return cell;
}

ViewPtr HFReactionOpenDoorViewController::viewForHeader(TableView&, int) {
    // An empty, clear view lets the screen's background show through in the header's space.
    auto header = View::create();
    header->setBackgroundColor(Color::clear());
    return header;
}

void HFReactionOpenDoorViewController::didSelectRow(TableView& table, IndexPath path) {
    // The row acts through its switch alone, so a tap on the rest of it leaves no highlight.
    table.deselectRow(path, false);
}

void HFReactionOpenDoorViewController::scrollViewDidScroll(ScrollView&) {
    // Scrolling closes an open keyboard anywhere in the window; a view not yet in a window has
    // none to ask.
    if (auto window = view()->window()) window->endEditing(true);
}
