/*
 * Runs two settings screens for the gesture pattern on one shared set of flows. A screen makes a
 * short-lived GestureFlow through flowOf; the flow asks the user, opens the CLLockVC screen, tells
 * the outcome and then calls the screen's rebuild method. The stored pattern decides what is
 * shown: the switch and the rows are set from CLLockVC::hasPwd on appearing and after an outcome.
 * The path for a forgotten pattern first sends the login password to the server and starts the
 * same flow for a new pattern if it is accepted.
 */
#include "Classes/ViewControllers/Account/HFGestruePassWordViewController.h"

#include <functional>

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/CLLockVC.h"
#include "Classes/Views/FormCells.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr const char* kTitle = "温馨提示";
constexpr const char* kOK = "确定";
constexpr const char* kCellID = "changeGestrueCell";
constexpr double kDismissDelay = 0.5;

// The callback-based alert views: in a window of their own, so they show over the gesture screen
// that the settings screen presents.
void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
               std::function<void(int)> pressed = nullptr) {
    // The cancel title is passed empty and the buttons all go in the list, so the index handed to
    // pressed counts from 0 in list order.
    auto alert = AlertView::create(title, message, {}, "", buttons);
    alert->onDismiss = std::move(pressed);
    alert->show();
}

// The switch and change flows both settings screens share. `rebuild` shows the stored state again.
class GestureFlow {
  public:
    GestureFlow(const ViewControllerPtr& screen, std::function<void()> rebuild)
        : screen_(screen), rebuild_(std::move(rebuild)) {}

    // Whether the pattern is set is read again when "确定" is pressed.
    void switchChanged(std::function<void()> switchOff) const {
        const auto message = CLLockVC::hasPwd() ? "是否需要关闭手势" : "是否需要设置手势密码";
        // The flow is a temporary of the caller and is gone by the time the alert is answered, so
        // the handler takes a copy. The copy holds the screen weakly and does not keep it alive.
        auto flow = *this;
        showAlert(kTitle, message, {kOK, AlertViewHelp::kCancel},
                  [flow, switchOff = std::move(switchOff)](int index) {
                      // Index 0 is "确定", the first of the two buttons given above; the cancel
                      // button ends here with nothing changed.
                      if (index != 0) return;
                      if (CLLockVC::hasPwd())
                          flow.verifyThenRemove(switchOff);
                      else
                          flow.setNew();
                  });
    }

    void setNew() const {
        // Alerts can outlive the screen, so it is locked again here; if it has gone, no gesture
        // screen is opened.
        auto screen = screen_.lock();
        if (!screen) return;
        // Two outcomes are wired up: the callback given here tells success, and toldWhenNotStored
        // adds the block for a pattern that was not kept. Both capture a copy of rebuild_, since
        // the flow itself does not live that long.
        toldWhenNotStored(CLLockVC::showSettingLockVCInVC(
            screen, [rebuild = rebuild_](const CLLockVCPtr& lock, const std::string&) {
                told("密码设置成功", lock, rebuild);
            }));
    }

    void change() const {
        auto screen = screen_.lock();
        if (!screen) return;
        // Wired as in setNew, but through the modify screen and with its own success text.
        toldWhenNotStored(CLLockVC::showModifyLockVCInVC(
            screen, [rebuild = rebuild_](const CLLockVCPtr& lock, const std::string&) {
                told("密码修改成功", lock, rebuild);
            }));
    }

  private:
    void verifyThenRemove(const std::function<void()>& turnOff) const {
        auto screen = screen_.lock();
        if (!screen) return;
        // Removal sits in the callback of the verify screen, so the confirmation alert alone does
        // not delete the pattern.
        CLLockVC::showVerifyLockVCInVC(
            screen, true, [] {},
            [rebuild = rebuild_, turnOff](const CLLockVCPtr& lock, const std::string&) {
                // Removed before it is told, so that what is told is what the phone keeps.
                const bool removed = GesturePasswordStore::removePassword();
                told(removed ? "关闭手势密码成功" : CLLockVC::kNotStored, lock, [rebuild, turnOff, removed] {
                    // The switch is turned off only when the pattern really went, while the
                    // rebuild runs either way. After a failed removal it therefore sets the switch
                    // back to what is stored.
                    if (removed && turnOff) turnOff();
                    if (rebuild) rebuild();
                });
            });
    }

    // A new pattern the disk did not keep is told as a success would be, and the list shows the
    // pattern kept.
    void toldWhenNotStored(const CLLockVCPtr& lock) const {
        // The show calls may give back no screen, and then there is nothing to attach the block
        // to.
        if (lock)
            lock->notStoredBlock = [rebuild = rebuild_](const CLLockVCPtr& screen) {
                told(CLLockVC::kNotStored, screen, rebuild);
            };
    }

    // The outcome's alert; its "确定" shows the new state and closes the gesture screen.
    static void told(const std::string& message, const CLLockVCPtr& lock, std::function<void()> then) {
        // Weak, so an open alert does not hold on to a gesture screen that was closed in another
        // way.
        std::weak_ptr<CLLockVC> weak = lock;
        showAlert(kTitle, message, {kOK}, [weak, then = std::move(then)](int) {
            // The rebuild comes before the dismissal, so the list already shows the new state when
            // the gesture screen uncovers it. The test is needed because calling an empty
            // std::function throws.
            if (then) then();
            if (auto lock = weak.lock()) lock->dismiss(kDismissDelay);
        });
    }

    // Weak because flows are copied into alert handlers, which must not prolong the life of the
    // settings screen.
    std::weak_ptr<ViewController> screen_;
    std::function<void()> rebuild_;
};

// Binds a flow to a screen and to the method that redraws it. The method pointer is called only if
// the weak reference still locks, so an outcome told after the screen has gone redraws nothing.
// The screen must already be owned by a shared_ptr, so this cannot be used in a constructor.
template <class T>
GestureFlow flowOf(T& screen, void (T::*rebuild)()) {
    std::weak_ptr<T> weak = screen.template selfAs<T>();
    return GestureFlow(screen.shared_from_this(), [weak, rebuild] {
        if (auto self = weak.lock()) ((*self).*rebuild)();
    });
}

SwitchPtr makeSwitch() {
    // Placed against the right edge: on a 320-point screen it spans 260 to 320.
    auto toggle = Switch::create({Screen::width() - 60, 10, 60, 30});
    toggle->name = "gestrueSwitch";
    toggle->setOn(CLLockVC::hasPwd());
    return toggle;
}

// A list without separators under the 64-point bar, fed and told by the screen.
template <class T>
TableViewPtr addTable(T& screen, const std::string& name) {
    // The table fills what the bar leaves: on a 568-point screen it starts at 64 and is 504 high.
    auto table = screen.view()->template add<TableView>(
        {0, ViewController::kBarHeight, Screen::width(), Screen::height() - ViewController::kBarHeight},
        name);
    table->setBackgroundColor(Color::clear());
    table->separatorStyle = TableView::SeparatorStyle::None;
    table->dataSource = screen.template selfAs<TableViewDataSource>();
    table->setDelegate(screen.template selfAs<TableViewDelegate>());
    return table;
}

// The own bar's back button: pops a pushed screen, dismisses a presented one.
void popOrDismiss(ViewController& screen) {
    // Having a navigation controller is what counts as pushed here.
    if (auto nav = screen.navigationController())
        nav->pop(true);
    else
        screen.dismiss(true);
}

ViewPtr line(double y, double height, std::int64_t colour) {
    auto view = View::create({0, y, Screen::width(), height});
    view->setBackgroundColor(HFColorsHelper::colorForType(colour));
    return view;
}

}  // namespace

// --- HFGestruePassWordViewController ----------------------------------------------------------

void HFGestruePassWordViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // The notification and the third row of the list lead to the same method, so a forgotten
    // pattern is handled alike from both.
    observe(kForgetPassWordNotification, &HFGestruePassWordViewController::forgetPassWod);

    auto bar = createNavBarWith({.title = "手势密码", .name = "navBarView"});
    navBarView = bar.view;
    leftBarButton = bar.back;
    titleLabel = bar.title;
    // A back button is added to the navigation bar only where that bar is visible.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
        createLeftNavBarButton("HF_back_button_icon", "");
    // The order matters: cellForRow puts gestrueSwitch into the first row and reads dataArray, so
    // both have to be ready before the table can ask for cells.
    createSwitch();
    addData();
    createTableView();
}

void HFGestruePassWordViewController::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    // The pattern may have been set, changed or removed while another screen was in front, so the
    // rows are made anew on each appearance.
    addData();
}

void HFGestruePassWordViewController::leftButtonClicked(Control&) {
    popOrDismiss(*this);
}

void HFGestruePassWordViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFGestruePassWordViewController::createSwitch() {
    gestrueSwitch = makeSwitch();
    gestrueSwitch->onTintColor = HFColorsHelper::colorForType(0);
    gestrueSwitch->addTarget(selfAs<HFGestruePassWordViewController>(),
                             &HFGestruePassWordViewController::switchAction, ValueChanged);
}

void HFGestruePassWordViewController::createTableView() {
    automaticallyAdjustsScrollViewInsets = false;
    gestruePassWordTableView = addTable(*this, "gestruePassWordTableView");
}

// Makes one row without a pattern and three with one. The positions are a contract with cellForRow
// and didSelectRow: 0 carries the switch, 1 changes the pattern, 2 is for a forgotten one.
void HFGestruePassWordViewController::addData() {
    const auto row = [](const char* text, const char* image) {
        return json{
            {"HFChangeUserNameImgView", image}, {"HFRigthLable", ""}, {"HFChangeUserNamelabel", text}};
    };
    dataArray = {row("手势密码", "gestruePassWord_systemSetting_two")};
    const bool set = CLLockVC::hasPwd();
    if (set) {
        dataArray.push_back(row("修改手势密码", "changeGestruePassWord_systemSetting_two"));
        dataArray.push_back(row("忘记手势密码", "forgetGestruePassword_systemSetting_two"));
    }
    // Both tests are needed because viewDidLoad calls this before the table exists.
    if (gestrueSwitch) gestrueSwitch->setOn(set);
    if (gestruePassWordTableView) gestruePassWordTableView->reloadData();
}

TableViewCellPtr HFGestruePassWordViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<HFChangeUserNameTableViewCell>(table.dequeueReusableCell(kCellID));
    if (!cell) {
        cell = HFChangeUserNameTableViewCell::create(kCellID);
        cell->setBackgroundColor(Color::white());
    }
    cell->setModelDic(makeCellDictionary(dataArray.at(path.row)));
    const double width = Screen::width();
    if (path.row == 0) {
        // A recycled cell may still carry the arrow of another row, so it is cleared for the
        // switch row.
        cell->accessoryView = nullptr;
        // There is a single switch, and a view has one parent: adding it here takes it out of the
        // cell that held it before.
        cell->addSubview(gestrueSwitch);
    } else {
        auto arrow = ImageView::create({0, 0, 19, 20}, Image::named("back_member"));
        arrow->contentMode = ContentMode::Right;
        cell->accessoryView = arrow;
    }
    // With three rows, row 2 is the last since 2 + 1 == 3; with no pattern set, row 0 is. The last
    // row goes without its own line because the footer draws one.
    const bool last = path.row + 1 == static_cast<int>(dataArray.size());
    cell->setBottomImgIsHide(last);
    if (!last) {
        // The line sits at 54 in a row 55 high and is inset by 10 points on both sides.
        cell->bottomImg->setFrame({10, 54, width - 20, 0.5});
        cell->bottomImg->setBackgroundColor(HFColorsHelper::colorForType(6));
    }
    return cell;
}

ViewPtr HFGestruePassWordViewController::viewForHeader(TableView&, int) {
    auto header = View::create({0, 0, Screen::width(), 7});
    header->setBackgroundColor(Color::clear());
    // The line ends flush with the header: 6.5 + 0.5 makes the 7 points that heightForHeader
    // returns.
    header->add<View>({0, 6.5, Screen::width(), 0.5})->setBackgroundColor(HFColorsHelper::colorForType(4));
    return header;
}

ViewPtr HFGestruePassWordViewController::viewForFooter(TableView&, int) {
    return line(0, 0.5, 4);
}

void HFGestruePassWordViewController::didSelectRow(TableView&, IndexPath path) {
    // Rows 1 and 2 exist only while a pattern is set, so no further check is made here. Row 0 does
    // nothing on a tap; its switch has its own action.
    if (path.row == 1) flowOf(*this, &HFGestruePassWordViewController::addData).change();
    if (path.row == 2) forgetPassWod();
}

void HFGestruePassWordViewController::switchAction(Control&) {
    // The closure passes through the alert and the verify screen, so it holds the switch weakly
    // and does nothing once the switch has gone.
    std::weak_ptr<Switch> toggle = gestrueSwitch;
    flowOf(*this, &HFGestruePassWordViewController::addData).switchChanged([toggle] {
        if (auto s = toggle.lock()) s->setOn(false);
    });
}

void HFGestruePassWordViewController::forgetPassWod() {
    // A secure field: the login password is not shown while typed.
    auto alert = AlertView::create("请输入你的登陆密码！", "", {}, AlertViewHelp::kCancel, {kOK});
    // The style is set before the field is asked for, because a plain alert has no text field.
    alert->alertViewStyle = AlertView::Style::SecureTextInput;
    auto field = alert->textFieldAtIndex(0);
    field->name = "loginPasswordField";
    auto weak = weakAs<HFGestruePassWordViewController>();
    std::weak_ptr<TextField> weakField = field;
    // The handler is stored in the alert itself, so it takes a copy of the button index and a weak
    // field, not the alert. The index is needed here because this alert has a separate cancel
    // button, unlike those of showAlert.
    alert->onDismiss = [weak, weakField, ok = alert->firstOtherButtonIndex](int index) {
        auto self = weak.lock();
        auto field = weakField.lock();
        if (!self || !field || index != ok) return;
        const auto password = field->text();
        const auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
        const auto account = SaveUserDataHelp::readUserText("iphoneNumber");
        // An empty password, or a stored value that is absent or empty, ends the attempt before
        // anything is sent.
        if (password.empty() || !phoneSn || phoneSn->empty() || !account || account->empty()) return;
        // Shown after the early returns, so it is up only when a request follows; loginReply takes
        // it down.
        self->showHUB();
        const json params = {
            {"account", *account}, {"password", password}, {"phone_sn", *phoneSn}, {"source", "24"}};
        service::send(*self, serviceURL(kLoginPath), params,
                      [weak](service::Answer reply) {
                          if (auto self = weak.lock()) self->loginReply(reply);
                      },
                      {.judge = false});
    };
    alert->show();
}

void HFGestruePassWordViewController::loginReply(const service::Answer& reply) {
    // Comes first so that the branches below, some of which return early, all leave the screen
    // usable.
    hideHUB();
    // Gives nothing when there is no reply, so the lookups below need no check of their own. An
    // empty optional compares unequal to "KX0000" and so never counts as accepted.
    const auto text = [&](const char* key) {
        return reply ? platform::json::textOf(*reply, key) : std::nullopt;
    };
    const auto code = text("rlt_code");
    // The new token of this check is not kept: the session in use stays as it is.
    SaveUserDataHelp::saveUserMessage(code, "tokeState");
    if (code == "KX0000") {
        // The accepted login password takes the place of the old pattern: setNew does not ask for
        // that one first.
        flowOf(*this, &HFGestruePassWordViewController::addData).setNew();
        return;
    }
    if (platform::quiet(reply)) return;
    // A reply with a code shows the server's own message, or an empty text if it has none. Without
    // a code the attempt is told as a failed network request.
    showAlert(kTitle, code ? text("rlt_msg").value_or("") : "网络请求失败", {kOK});
}

// --- GestureViewController --------------------------------------------------------------------

void GestureViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto nav = navigationController();
    // The own bar is made only when no navigation bar is visible; otherwise the title goes to that
    // bar, so the screen does not show two.
    if (!nav || nav->isNavigationBarHidden())
        createNavBarWith("navBar_left_back", "手势", 17, true);
    else
        setTitle("手势");
    // Made before the table, since cellForRow puts it into the first section.
    gestrueSwitch = makeSwitch();
    gestrueSwitch->addTarget(selfAs<GestureViewController>(), &GestureViewController::switchAction,
                             ValueChanged);
    tableView = addTable(*this, "tableView");
    reloadList();
}

void GestureViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    reloadList();
}

void GestureViewController::buttonClicked(Control&) {
    popOrDismiss(*this);
}

// Redraws from the stored state; it is also the method the flows call once an outcome has been
// told.
void GestureViewController::reloadList() {
    if (gestrueSwitch) gestrueSwitch->setOn(CLLockVC::hasPwd());
    if (tableView) tableView->reloadData();
}

int GestureViewController::numberOfSections(TableView&) {
    // The second section, with the row that changes the pattern, is there only while a pattern is
    // set. The value is read live, so a change of the pattern has to be followed by reloadList to
    // keep the table in step.
    return CLLockVC::hasPwd() ? 2 : 1;
}

TableViewCellPtr GestureViewController::cellForRow(TableView& table, IndexPath path) {
    const bool switchRow = path.section == 0;
    // Separate identifiers keep the two kinds of cell apart, so a cell with the switch is not
    // reused for the change row and no accessory needs clearing.
    const char* identifier = switchRow ? "safeCell" : "changeCell";
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, identifier);
    // The divisor is a double on purpose: 250 / 255.0 is about 0.98, while whole numbers would
    // give 0.
    cell->setBackgroundColor(Color::rgb(250 / 255.0, 254 / 255.0, 254 / 255.0));
    if (switchRow) {
        cell->textLabel()->setText("  手势");
        cell->addSubview(gestrueSwitch);
    } else {
        cell->textLabel()->setText("  修改手势");
        cell->accessoryView = ImageView::create({0, 0, 40, 40}, Image::named("default_enter"));
    }
    return cell;
}

ViewPtr GestureViewController::viewForHeader(TableView&, int) {
    auto header = View::create({0, 0, Screen::width(), 5});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr GestureViewController::viewForFooter(TableView& table, int section) {
    // Footers look like headers, so the two sections stand 10 points apart: a 5-point footer and a
    // 5-point header.
    return viewForHeader(table, section);
}

void GestureViewController::didSelectRow(TableView&, IndexPath path) {
    // Section 1 exists only with a pattern set, so change() has one to start from; a tap on the
    // switch row is ignored.
    if (path.section == 1) flowOf(*this, &GestureViewController::reloadList).change();
}

void GestureViewController::switchAction(Control&) {
    std::weak_ptr<Switch> toggle = gestrueSwitch;
    flowOf(*this, &GestureViewController::reloadList).switchChanged([toggle] {
        if (auto s = toggle.lock()) s->setOn(false);
    });
}
