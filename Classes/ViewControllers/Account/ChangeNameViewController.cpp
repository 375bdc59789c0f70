/*
 * Lets the user edit their name in a one-row table and saves it in two steps. saveAction first
 * reads the service's current name and compares it with the one the screen opened with, then send
 * submits the text, stores it locally and reports success. The name field is created once and
 * outlives the cells that show it. The bar builder shared by the older account screens is defined
 * here too.
 */
#include "Classes/ViewControllers/Account/ChangeNameViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/AccountRequest.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

namespace older_account_screen {

// A visible navigation bar already takes up its own space, so the content starts at 0. With a
// hidden bar, or no navigation controller at all, the screen draws its own and the content starts
// below it.
double makeBar(BaseViewController& screen, const std::string& title) {
    if (auto nav = screen.navigationController(); nav && !nav->isNavigationBarHidden()) {
        screen.setTitle(title);
        screen.createLeftNavBarButton("navBar_left_back", "");
        return 0;
    }
    screen.createNavBarWith("navBar_left_back", title, 17, true);
    return BaseViewController::kBarHeight;
}

}  // namespace older_account_screen

std::shared_ptr<ChangeNameViewController> ChangeNameViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<ChangeNameViewController>();
    if (options.is_object()) {
        screen->name = options.value("name", "");
        // Kept apart from the text because an empty name is still a name: {"name": ""} gives true
        // and is compared on saving, while options without the key give false and skip the
        // comparison.
        screen->nameShown = options.contains("name");
        screen->mobile = options.value("mobile", "");
    }
    return screen;
}

void ChangeNameViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const double width = Screen::width();
    const double top = older_account_screen::makeBar(*this, "修改姓名");

    // Made before the table, because cellForRow puts this field into the row and needs it to exist
    // by the reload below.
    nameTextField = TextField::create();
    nameTextField->name = "nameTextField";
    nameTextField->font = FontHelper::fontWithName(kAppFontName, 15);
    nameTextField->textColor = Color::lightGray();
    nameTextField->setText(name);
    // A longer name given earlier can still be shortened, from its end.
    nameTextField->setLimit({.maxLength = kNameMaxLength, .shortensAtEndOnly = true});
    nameTextField->placeholder = "请输入新名字";
    nameTextField->delegate = selfAs<TextFieldDelegate>();

    // The height is exactly the 20-point header plus the single 70-point row, 90 in all, which is
    // why scrolling can be off. A second row would need a larger frame here.
    tableView = view()->add<TableView>({0, top, width, 20 + kRowHeight}, "tableView");
    tableView->scrollEnabled = false;
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->setBackgroundColor(Color::clear());
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());

    saveButton = view()->add<MaterialButton>({(width - 150) / 2, tableView->frame().maxY() + 10, 150, 45},
                                             "saveButton");
    saveButton->setRaised(false);
    saveButton->setTitle("保存");
    saveButton->setTitleColor(Color::black());
    saveButton->setTitleColor(Color::black(), StateHighlighted);
    saveButton->setBackgroundColor(Color::clear());
    saveButton->material.backgroundFadeColor = Color::white(1, 0.2);
    saveButton->material.tapCircleColor = Color::white(0, 0.2);
    saveButton->layer()->borderColor = Color::black();
    saveButton->layer()->borderWidth = 1;
    saveButton->layer()->cornerRadius = 3;
    saveButton->addTarget(selfAs<ChangeNameViewController>(), &ChangeNameViewController::saveAction,
                          TouchUpInside);
    tableView->reloadData();
}

void ChangeNameViewController::leftBarAction(Control&) {
    // A tap or dialog callback that comes once another screen is on top must not pop that one.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

// Builds a new cell on each call and puts the one shared field into it. The typed text lives in
// the field, so a reload does not lose it.
TableViewCellPtr ChangeNameViewController::cellForRow(TableView& table, IndexPath) {
    auto cell = AllTableViewCell::create("changeNameCell");
    cell->setBackgroundColor(Color::clear());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setArrowIsHidden(true);
    cell->setBottomIsHidden(true);
    cell->setModelDic(
        makeCellDictionary({{"allCellImageName", "default_changeName"}, {"allCellLabelContent", ""}}));
    const double width = table.frame().width();
    cell->setFrame({0, 0, width, kRowHeight});
    nameTextField->setFrame({70, 0, width - 70, 60});
    cell->addSubview(nameTextField);
    return cell;
}

ViewPtr ChangeNameViewController::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.frame().width(), 20});
    header->setBackgroundColor(Color::clear());
    return header;
}

bool ChangeNameViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

void ChangeNameViewController::textFieldDidBeginEditing(TextField&) {
    // Paired with the removal in textFieldDidEndEditing, so the table carries the gesture only
    // while the field is being edited.
    addEndEditGesture(tableView);
}

void ChangeNameViewController::textFieldDidEndEditing(TextField&) {
    removeEndEditGesture(tableView);
}

// The text and token are read once, before the keyboard is closed, and captured; what the user
// types during the read of the service's name does not alter this save.
void ChangeNameViewController::saveAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID("050701");
    // The device id and user id only have to be present; the request carries just the name and the
    // token.
    const auto device = SaveUserDataHelp::readUserText("uniqueIdentification").value_or("");
    const auto userId = SaveUserDataHelp::readUserText("userId").value_or("");
    const auto token = SaveUserDataHelp::storedToken().value_or("");
    const auto text = nameTextField->text();
    if (text.empty() || device.empty() || userId.empty() || token.empty())
        return account_request::alert(*this, "填写错误");
    nameTextField->endEditing(true);
    // Opened without the name, the screen showed none of the service's to send back.
    if (!nameShown) return send(text, token);
    auto weak = weakAs<ChangeNameViewController>();
    // Say the screen opened with A and the user typed B. If the service still holds A, B is sent.
    // If it now holds C, the show callback puts C in the field, B is not sent, and the user has to
    // type it again.
    fresh_save::saveUnlessChanged(
        *this,
        {.shown = {{"name", name}},
         .keys = {"name"},
         .read = fresh_save::dataOf(*this, "%@common/user/view.do", nlohmann::json::object()),
         .show =
             [weak](const nlohmann::json& now) {
                 auto self = weak.lock();
                 if (!self) return;
                 // The name to compare with moves along with the field; otherwise the next save
                 // would be measured against the old name and stopped again. A reply without a
                 // name counts as empty.
                 self->name = platform::json::textOf(now, "name").value_or("");
                 self->nameTextField->setText(self->name);
             }},
        [weak, text, token] {
            if (auto self = weak.lock()) self->send(text, token);
        });
}

// Reached directly when no name was given, or after the comparison has passed. The text travels
// with the reply handler, so what gets stored is what was sent, not what the field holds by then.
void ChangeNameViewController::send(const std::string& text, const std::string& token) {
    account_request::submit(
        *this, "%@common/user/edit.do", {{"name", text}, {"access_token", token}},
        [weak = weakAs<ChangeNameViewController>(), text](service::Answer answer) {
            auto self = weak.lock();
            if (!self || !answer.ok()) return;
            // Stored before the dialog tells it: killed under it, the phone still shows the service's.
            SaveUserDataHelp::saveUserMessage(text, "nickName");
            self->showDialog("修改姓名成功", kDialogForever, [weak] {
                // Posted even if the screen has gone by now, since listeners need to know of the
                // change either way; only going back needs the screen.
                platform::NotificationCenter::defaultCenter().post(kChangeNameSucessNotification);
                // leftBarAction ignores its argument; the button merely fills the parameter.
                if (auto self = weak.lock()) self->leftBarAction(*self->saveButton);
            });
        });
}
