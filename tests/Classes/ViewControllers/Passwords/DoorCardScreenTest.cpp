// The add-card screen and its card name dialog through the driver, against the lock service emulator
// in process and the simulated lock 10.1.2.5 (type 16) on the virtual clock: the name proposed,
// cancelling, a failed and a successful run, the alert without a command, and what the log keeps.

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <utility>
#include <vector>

#include "Classes/Ble/BleService.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "Classes/ViewControllers/Passwords/HFCardRenameView.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"
#include "tests/support/LoggedText.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

// 0x12345678 in decimal. It also fits a signed 32-bit number, so the tests that use it do not
// depend on how the sign bit is treated; the edge values have their own test below.
constexpr std::uint32_t kCard = 305419896;

// The current lock saved on the app's side and the simulated lock on the radio must describe the
// same device, or the screen would look for a lock that is not in range.
class DoorCardScreenTest : public passwords_test::PasswordsTest {
  protected:
    // The base fixture comes first because the navigation and the service it provides are used
    // from here on. Registering the screen class is what lets open() make it by name.
    void SetUp() override {
        PasswordsTest::SetUp();
        ScreenMakers::registerScreens<HFAddDoorCardViewController>();
        // The adapter reports its state first, as it does in the running application.
        BleService::sharedInstance();
        // Lets the adapter's state report arrive before a test starts a Bluetooth run.
        runFor(0.01);
        auto current = std::make_shared<HFUserLockerModel>();
        current->setValuesForKeys({{"lock_id", "3"}, {"lock_no", "10.1.2.5"}, {"lock_kind", "2"}});
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(current);
        locksim::LockState state;
        // The same address as lock_no above, one byte per part: 0x0A is 10, then 01, 02 and 05,
        // giving 10.1.2.5. Change one and the other must follow.
        state.address = 0x0A010205;
        state.lockType = 16;
        lock = locksim::SimulatedLock::create(state);
        platform::bt::SimulatedRadio::shared()->add(lock);
        // Counts the success notification, so a test can tell a run that closed the screen from
        // one that also told the rest of the application.
        platform::NotificationCenter::defaultCenter().addObserver(
            observer, kAddCardSuccessNotification, [this](const platform::Notification&) { ++told; });
    }
    // Undoes SetUp in reverse: the fixture's hold on the screen goes first, then the lock leaves
    // the shared radio, and the base fixture ends last.
    void TearDown() override {
        screen.reset();
        platform::bt::SimulatedRadio::shared()->remove(lock);
        PasswordsTest::TearDown();
    }
    // A fresh add-card screen pushed over the lock's screen.
    void open(const Json& options = Json::object()) {
        // Drops the screen of an earlier case, so a loop can call open() repeatedly and have one
        // add-card screen above the root each time.
        nav->popToRoot(false);
        screen = std::dynamic_pointer_cast<HFAddDoorCardViewController>(
            ScreenMakers::make("HFAddDoorCardViewController", options));
        // A null here means that the name was not registered or that it made another type. The
        // assertion leaves only this helper, which has to return void for the macro to compile.
        ASSERT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
    }
    // "添加门卡" and, once the command has come, the name dialog's field.
    TextFieldPtr askForName() {
        if (!ui.tap(HFAddDoorCardViewController::kAddTitle)) return nullptr;
        ui.waitFor("renameTF", 10);
        return ui.find<TextField>("renameTF");
    }
    // Reads the cards back through the service's own list call, as the owner of lock 3, so the
    // result is what another client would see. A card without a remark gives an empty string, so
    // the number of entries still matches.
    std::vector<std::string> serviceCards() {
        std::vector<std::string> out;
        const auto listed = serviceCall("owner", "lock/device_list.do", {{"lock_id", "3"}});
        for (const auto& card : listed["data"]) out.push_back(card.value("remark_name", ""));
        return out;
    }

    std::shared_ptr<locksim::SimulatedLock> lock;
    std::shared_ptr<HFAddDoorCardViewController> screen;
    // Only identifies the observer at registration; the number it holds is not used.
    std::shared_ptr<int> observer = std::make_shared<int>();
    // Not reset between the cases of a loop: a test that registers four cards expects 4 at its
    // end.
    int told = 0;
};

// The dialog alone, on screen through the pop-up manager.
class CardRenameViewTest : public passwords_test::PasswordsTest {
  protected:
    // The default name and the block are set before the manager shows the view. With withBlock
    // false the dialog has nobody to answer to, which the last part of the button test needs.
    std::shared_ptr<HFCardRenameView> show(bool withBlock = true) {
        auto view = HFCardRenameView::create();
        view->setCardDefaultName("门卡3");
        if (withBlock) {
            view->setActionButtonClickedBlock([this](long index, const std::any& name) {
                // The pointer form of any_cast gives null instead of throwing when the value holds
                // no string. An answer without text is therefore kept as nullopt and stays
                // distinct from an emptied field, which is kept as "".
                const auto* text = std::any_cast<std::string>(&name);
                answers.emplace_back(index, text ? std::optional<std::string>(*text) : std::nullopt);
            });
        }
        XTAlertControllerManager::shareManager()->showAlertView(view);
        runFor(0.3);
        ui.settle();
        return view;
    }
    // The buttons leave the dialog on screen, so a test has to take it down here before it shows
    // the next one.
    void close() {
        XTAlertControllerManager::shareManager()->dismissFinish(nullptr);
        runFor(0.3);
        ui.settle();
    }
    // One entry for each call of the block: the button's index, 1 for "确定" and 0 for "取消", and the
    // text if one came with it.
    std::vector<std::pair<long, std::optional<std::string>>> answers;
};

}  // namespace

// Reads the dialog's public views directly, because the driver finds controls by name or title and
// does not compare borders, corners or the caption's size.
TEST_F(CardRenameViewTest, TheFieldOpensWithTheProposedNameAndTheButtonsAreFlatAndBordered) {
    auto view = show();
    EXPECT_EQ(view->cardDefaultName(), "门卡3");
    EXPECT_EQ(view->renameTF->text(), "门卡3");
    EXPECT_EQ(view->renameTF->placeholder, "1~45位字符");
    ASSERT_TRUE(view->renameTF->leftView);
    EXPECT_EQ(view->renameTF->leftViewMode, TextField::ViewMode::Always);
    EXPECT_EQ(view->renameTF->leftView->frame().size, (Size{115, 35}));
    // The caption is the second subview of the left view, so adding or reordering subviews there
    // breaks this line. at() throws on a missing index, and the assertion above has already ruled
    // out a missing left view.
    const auto caption = std::dynamic_pointer_cast<Label>(view->renameTF->leftView->subviews().at(1));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "门卡备注名称：");
    for (const auto& button : {view->cancelButton, view->ensureButton}) {
        EXPECT_FALSE(button->isRaised());
        EXPECT_EQ(button->layer()->borderWidth, 0.5);
        EXPECT_EQ(button->layer()->cornerRadius, 3);
    }
    EXPECT_EQ(view->cancelButton->currentTitle(), "取消");
    EXPECT_EQ(view->ensureButton->currentTitle(), "确定");
}

// The dialog passes the field on unchecked: an emptied field still answers 1 with "", although the
// placeholder asks for 1 to 45 characters. Judging the name is left to whoever set the block.
TEST_F(CardRenameViewTest, TheButtonsAnswerWithTheFieldAsItIsOrNothing) {
    // The edit runs after the dialog is up and before the tap. A text of nullopt means that the
    // answer must carry no string at all.
    struct Case {
        const char* name;
        std::function<void(Driver&)> edit;
        const char* button;
        long index;
        std::optional<std::string> text;
    };
    // The cancelled case types an "x" first, to show that text entered before "取消" is not handed
    // over.
    const std::vector<Case> cases = {
        {"unchanged", [](Driver&) {}, "确定", 1, "门卡3"},
        {"retyped",
         [](Driver& ui) {
             ui.clear("renameTF");
             ui.type("renameTF", "车库卡");
         },
         "确定", 1, "车库卡"},
        {"emptied", [](Driver& ui) { ui.clear("renameTF"); }, "确定", 1, ""},
        {"cancelled", [](Driver& ui) { ui.type("renameTF", "x"); }, "取消", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison below is with a list of exactly one answer, so answers from the case
        // before have to go.
        answers.clear();
        show();
        c.edit(ui);
        ASSERT_TRUE(ui.tap(c.button)) << ui.error();
        // Comparing the whole list also catches a button that calls the block twice for one tap.
        EXPECT_EQ(answers, (std::vector<std::pair<long, std::optional<std::string>>>{{c.index, c.text}}));
        // The dialog leaves closing to its caller.
        EXPECT_TRUE(ui.exists("renameTF"));
        close();
    }
    // Without a block the buttons do nothing.
    answers.clear();
    // "取消" can be tapped after "确定" only because neither button closes the dialog.
    show(false);
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    EXPECT_TRUE(answers.empty());
    close();
}

// The proposed number is the opener's count plus one: no count gives 1, 2 gives 3, and 9 gives 10,
// which covers the step to two digits.
TEST_F(DoorCardScreenTest, TheNextCardNameIsProposedAndCancellingSendsNothing) {
    for (const auto& [options, proposed] :
         std::vector<std::pair<Json, std::string>>{{Json::object(), "门卡1"},
                                                   {{{"currentCardNumber", 2}}, "门卡3"},
                                                   {{{"currentCardNumber", 9}}, "门卡10"}}) {
        SCOPED_TRACE(proposed);
        open(options);
        EXPECT_EQ(screen->title(), "添加门卡成员");
        auto field = askForName();
        ASSERT_TRUE(field) << ui.dump();
        EXPECT_EQ(field->text(), proposed);
        ASSERT_TRUE(ui.tap("取消")) << ui.error();
        ui.wait(1);
        EXPECT_FALSE(ui.exists("renameTF"));
        // Cancelling closes the dialog only; the add-card screen stays on top and could be used
        // again.
        EXPECT_EQ(nav->topViewController(), screen);
    }
    // The command is fetched before the name is asked, once for each of the three openings.
    // Cancelling therefore leaves a fetched command unused, but neither the lock nor the service's
    // registration call hears of it.
    EXPECT_EQ(count("command/get_command.do"), 3);
    EXPECT_EQ(count("lock/auth_device.do"), 0);
    EXPECT_TRUE(lock->engine().receivedPackets(kBleCmdAddCard).empty());
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
}

// The opener's count may be older than the lock's cards (a list whose last read failed, another phone's
// card), and cards keep their names past a deletion or a remark: the name proposed is one no card of the
// lock holds, as its name or its remark, as the service lists them when the user taps.
TEST_F(DoorCardScreenTest, TheProposedNameIsOneNoCardOfTheLockHolds) {
    // The cards held are written to the service's database only; the simulated lock plays no part,
    // since each case ends with "取消".
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> held;  // name, remark
        std::int64_t opener;                                     // the opener's count
        std::optional<Json> listed;  // the card list's reply, when not the service's own
        const char* proposed;
    };
    // A refusal of the list call. The case using it has the same cards as the first two, but the
    // screen cannot learn of them and has just the opener's count to go on.
    const Json refused = {{"rlt_code", "KX9001"}, {"rlt_msg", "服务繁忙，请稍后再试"}};
    // In the fourth case the opener's count of 2 leads to 门卡3, which is already the first card's
    // remark, so 门卡4 is expected. In the third the same count leads to 门卡3, which is a card's
    // name, with the same result.
    const std::vector<Case> cases = {
        {"a list read before the second card", {{"门卡1", "住户卡"}, {"门卡2", "保洁卡"}}, 1, {}, "门卡3"},
        {"opened without a count", {{"门卡1", "住户卡"}, {"门卡2", "保洁卡"}}, 0, {}, "门卡3"},
        {"the first card deleted", {{"门卡2", "门卡2"}, {"门卡3", "门卡3"}}, 2, {}, "门卡4"},
        {"a remark like the next name", {{"门卡1", "门卡3"}, {"门卡2", "保洁卡"}}, 2, {}, "门卡4"},
        {"the list not read: the opener's count", {{"门卡1", "住户卡"}, {"门卡2", "保洁卡"}}, 2, refused, "门卡3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.withDatabase([&](SQLite::Database& db) {
            // The table is emptied for each case, so the cards listed are exactly those in held.
            db.exec("DELETE FROM cards");
            std::uint32_t slot = 0;
            for (const auto& [name, remark] : c.held) {
                SQLite::Statement insert(db,
                                         "INSERT INTO cards (lock_id, card_num, pwd_no, name, remark_name,"
                                         " valid_from, valid_until) VALUES (3, ?, ?, ?, ?, 0, 4102444800)");
                // The slot is raised here and reused by the next line, so the first card gets
                // kCard + 1 with pwd_no 1 and the second kCard + 2 with pwd_no 2. Swapping the two
                // binds would shift the numbers against each other.
                insert.bind(1, static_cast<std::int64_t>(kCard) + ++slot);
                insert.bind(2, static_cast<std::int64_t>(slot));
                insert.bind(3, name);
                insert.bind(4, remark);
                insert.exec();
            }
        });
        // A canned reply outlives its case, so it is removed before each one; otherwise a refusal
        // placed before another case would replace the real list there too.
        canned.erase("lock/device_list.do");
        if (c.listed) canned["lock/device_list.do"] = *c.listed;
        open({{"currentCardNumber", c.opener}});
        auto field = askForName();
        ASSERT_TRUE(field) << ui.dump();
        EXPECT_EQ(field->text(), c.proposed);
        ASSERT_TRUE(ui.tap("取消")) << ui.error();
        ui.wait(1);
        // A list that could not be read is not reported to the user: the refused case must end
        // without an alert, just like the others.
        EXPECT_EQ(ui.alertText(), "");
    }
    EXPECT_EQ(count("lock/auth_device.do"), 0);
}

TEST_F(DoorCardScreenTest, AFailedRunShowsItsDialogAndStaysAndASuccessPostsAndCloses) {
    // Started before the first run, so the log read at the end covers the failed attempt as well
    // as the successful one.
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    open();
    ASSERT_TRUE(askForName()) << ui.dump();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    // The enrolment starts once the dialog has gone.
    ASSERT_TRUE(ui.waitFor("<busy>", 5)) << ui.dump();
    EXPECT_FALSE(ui.exists("renameTF"));
    // No card comes to the reader.
    ASSERT_TRUE(ui.waitFor("查询超时", 60)) << ui.dump();
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
    // The alert is closed before the second run, which starts from the same screen object: a
    // failure must leave the screen ready for another attempt without being opened again.
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(told, 0);

    // Presented only now, so the first run could not have found it.
    lock->engine().presentCard(kCard);
    auto field = askForName();
    ASSERT_TRUE(field) << ui.dump();
    // The field opens with the proposed name; clearing it leaves only the typed name to be
    // registered.
    ASSERT_TRUE(ui.clear("renameTF"));
    ASSERT_TRUE(ui.type("renameTF", "前台卡"));
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    // Success shows no dialog, so the screen leaving the top of the stack is the sign to wait for.
    ASSERT_TRUE(ui.waitUntil([&] { return nav->topViewController() != screen; }, 30)) << ui.dump();
    ui.settle();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(ui.alertText().empty());
    // Comparing the whole list shows that the new name was used and also that the timed-out run
    // registered nothing.
    EXPECT_EQ(serviceCards(), std::vector<std::string>{"前台卡"});
    EXPECT_EQ(lock->engine().state().cards.count(kCard), 1u);
    const auto log = testing_support::loggedText();
    // Shows that the log was really captured; without it the next check would pass on an empty
    // log.
    EXPECT_NE(log.find("添加门卡"), std::string::npos);
    EXPECT_EQ(log.find(std::to_string(kCard)), std::string::npos) << log;
}

// A card number is the lock's 32 bits, unsigned: each read at the edges of a signed and an unsigned
// number is registered and kept on both sides as the lock read it, never as a negative number the
// service refuses.
TEST_F(DoorCardScreenTest, ACardReadAtTheEdgeOfItsNumberIsRegisteredAsTheLockReadIt) {
    // Reads the stored numbers straight from the table as 64-bit integers, so a negative value
    // would show as such. Ordering by id gives the order of registration, which the comparison
    // below relies on.
    const auto serviceNumbers = [this] {
        return service.withDatabase([](SQLite::Database& db) {
            std::vector<std::int64_t> out;
            SQLite::Statement q(db, "SELECT card_num FROM cards WHERE lock_id = 3 ORDER BY id");
            while (q.executeStep()) out.push_back(q.getColumn(0).getInt64());
            return out;
        });
    };
    std::vector<std::int64_t> registered;
    // 0x7FFFFFFF is the largest number a signed 32-bit value can hold. The others would turn
    // negative if read as signed: 0x80000000 as -2147483648, 3000000000 as -1294967296 and
    // 0xFFFFFFFF as -1.
    for (const std::uint32_t card : {0x7FFFFFFFu, 0x80000000u, 3000000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(card);
        lock->engine().presentCard(card);
        open();
        ASSERT_TRUE(askForName()) << ui.dump();
        ASSERT_TRUE(ui.tap("确定")) << ui.error();
        // Waits for either outcome, so a refusal ends the wait at once and its text is reported by
        // the check that follows.
        ASSERT_TRUE(ui.waitUntil([&] { return nav->topViewController() != screen || !ui.alertText().empty(); },
                                 30))
            << ui.dump();
        EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
        // Closes whatever alerts a failed case left, so they do not cover the screen of the next
        // one.
        while (ui.pressAlert("确定")) {
        }
        // Widening an unsigned 32-bit number to 64 bits keeps its value, so this list holds the
        // numbers as the lock read them. It grows with the loop because the service keeps the
        // earlier cards.
        registered.push_back(card);
        EXPECT_EQ(serviceNumbers(), registered);
        EXPECT_EQ(lock->engine().state().cards.count(card), 1u);
    }
    EXPECT_EQ(told, 4);
}

// The lock's refusal of the add-card command is told with its own text when it has one; the lock is
// not asked for a card and nothing is registered.
TEST_F(DoorCardScreenTest, ARefusedAddCardCommandIsToldWithTheLocksReason) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    // Returns an action instead of setting the status at once, because the loop resets the faults
    // just before it runs each case's arrange.
    const auto answers = [this](std::uint32_t status) {
        return [this, status] { lock->engine().faults().statusFor[kBleCmdAddCard] = status; };
    };
    const Case cases[] = {
        {"no right to add", answers(kBleStatusCardNoPermission), "添加门卡失败，无添加权限"},
        {"card store full", answers(kBleStatusCardStoreFull), "添加门卡失败，门卡添加已满"},
        {"every slot taken",
         [this] {
             // Fills the store up to its capacity with cards numbered from kCard + 1. The store is
             // empty when this runs and each number is new, so it grows by one per step and the
             // loop ends. The refusal then comes from the lock's own rule, not from a forced
             // status.
             auto& state = lock->engine().state();
             for (std::uint32_t slot = 1; state.cards.size() < state.cardCapacity; ++slot)
                 state.cards[kCard + slot] = {kCard + slot, static_cast<std::uint8_t>(slot), 0, 0xFFFFFFFF};
         },
         "添加门卡失败，门卡添加已满"},
        {"a status the lock's rules do not know", answers(7), "通知门锁添加门卡失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lock is shared by the cases: a status or a full store left over would decide the
        // next case's answer.
        lock->engine().faults() = {};
        lock->engine().state().cards.clear();
        c.arrange();
        open();
        ASSERT_TRUE(askForName()) << ui.dump();
        ASSERT_TRUE(ui.tap("确定")) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 30)) << ui.dump();
        // Compares the whole alert, so an extra title or a second button would fail as well.
        EXPECT_EQ(ui.alertText(), "<alert>\n  \"" + std::string(c.message) + "\"\n  [确定]\n");
        EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.wait(1);
        // A second alert could appear once the first is closed; the refusal must be told only
        // once.
        EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
        EXPECT_EQ(nav->topViewController(), screen);
    }
    // Checked after the loop, so one packet or call from any of the four cases fails the test.
    EXPECT_TRUE(lock->engine().receivedPackets(kBleCmdQueryOpLockCard).empty());
    EXPECT_EQ(count("lock/auth_device.do"), 0);
    EXPECT_EQ(told, 0);
}

TEST_F(DoorCardScreenTest, WithoutACommandTheStandardAlertSaysWhy) {
    // Without a reply the service emulator answers by its own rules, which is how the member comes
    // to be refused. The owner gets a success code whose data holds no command.
    struct Case {
        const char* account;
        const char* userId;
        std::optional<Json> reply;
        const char* message;
    };
    const Case cases[] = {
        {"member", "9", std::nullopt, "您没有添加门卡的权限"},
        {"owner", "7", Json{{"rlt_code", "KX0000"}, {"rlt_msg", ""}, {"data", Json::object()}},
         "网络请求出错了"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        signIn(c.account, c.userId);
        // Clears the replies before setting this case's own, so a case without one really reaches
        // the emulator.
        canned.clear();
        if (c.reply) canned["command/get_command.do"] = *c.reply;
        open();
        // Taps directly instead of using askForName(), which would spend its ten seconds waiting
        // for a dialog that must not come.
        ASSERT_TRUE(ui.tap("添加门卡")) << ui.error();
        ui.settle();
        EXPECT_EQ(ui.alertText(), alert(c.message));
        EXPECT_FALSE(ui.exists("renameTF"));
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(nav->topViewController(), screen);
    }
    EXPECT_TRUE(lock->engine().receivedPackets(kBleCmdAddCard).empty());
}

TEST_F(DoorCardScreenTest, TheStepsShowTheirPicturesAndASmallScreenMovesTheButtonUp) {
    open();
    EXPECT_EQ(screen->pictureView->image->name(), "add_Door_img_member");
    for (const auto& marker : {screen->RedRoundOneImg, screen->redRoundTwoImg})
        EXPECT_EQ(marker->image->name(), "HF_add_lock_WIFI");
    for (const auto& label : {screen->oneLabel, screen->twoLabel, screen->imgLabel, screen->stepLabel})
        EXPECT_EQ(label->font.pointSize, 15) << label->text();
    EXPECT_EQ(screen->buttonTopLayout, HFAddDoorCardViewController::kButtonTop);
    // Taken from the first screen at normal height, since the second open() replaces the screen it
    // was read from.
    const double normalTop = screen->addCardButton->frame().y();

    // Changed before the second opening, so the new screen is laid out for a height of 480.
    platform::Settings::shared().set("screenHeight", "480");
    open();
    EXPECT_EQ(screen->buttonTopLayout, HFAddDoorCardViewController::kSmallScreenButtonTop);
    // Checks the resulting frame and not just the chosen constant: the button has to end up
    // exactly 20 points higher.
    EXPECT_EQ(screen->addCardButton->frame().y(), normalTop - 20);
}
