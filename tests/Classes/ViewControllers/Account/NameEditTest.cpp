// The nickname and lock-remark editors, newer and older, against the emulator: typing limits in
// UTF-16 units, the fallbacks of the field's first text, blank refusals, and the value stored, the
// notification posted and the screen closed only once "修改成功" is closed (a nickname stored before it
// shows); the remark in the lock lists the phone keeps.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Account/ChangeNameViewController.h"
#include "Classes/ViewControllers/Account/HFChangeUserNameViewController.h"
#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"

namespace {

std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

class NameEditTest : public account_test::AccountFormTest {
  protected:
    void SetUp() override {
        account_test::AccountFormTest::SetUp();
        service.seed({{"locks",
                       {{{"lock_id", "5"},
                         {"address", "10.0.2.1"},
                         {"kind", "2"},
                         {"owner", "1"},
                         {"name", "门锁A"},
                         {"remark_name", "前门"}}}}});
        ScreenMakers::registerScreens<HFChangeUserNameViewController>();
        ScreenMakers::registerScreens<ChangeNameViewController>();
        testing_support::storeSignIn(service, account_test::kMobile, "1", account_test::kPassword);
    }
    std::string remarkOnService() {
        auto form = testing_support::signedIn(service, account_test::kMobile, {{"lock_id", "5"}},
                                              account_test::kPassword);
        return service.call("lock/view.do", form)["data"].value("remark_name", "");
    }
    std::string nameOnService() {
        auto form = testing_support::signedIn(service, account_test::kMobile, {}, account_test::kPassword);
        return service.call("common/user/view.do", form)["data"].value("name", "");
    }
};

}  // namespace

TEST_F(NameEditTest, TypingLimitsCountUtf16Units) {
    struct Case {
        const char* what;
        std::string className;
        nlohmann::json options;
        std::string field;
        std::string typed;
        bool accepted;
        const char* alert;
    };
    const Case cases[] = {
        {"nickname 45",
         "HFChangeUserNameViewController",
         {{"changeName", 1}},
         "nameTextField",
         repeated("名", 45),
         true,
         ""},
        {"nickname 46",
         "HFChangeUserNameViewController",
         {{"changeName", true}},
         "nameTextField",
         repeated("名", 46),
         false,
         "用户昵称过长"},
        {"remark 100",
         "HFChangeUserNameViewController",
         {{"changeName", 0}},
         "nameTextField",
         repeated("门", 100),
         true,
         ""},
        {"remark 101",
         "HFChangeUserNameViewController",
         {{"changeName", false}},
         "nameTextField",
         repeated("x", 101),
         false,
         "门锁备注过长"},
        {"older 20",
         "ChangeNameViewController",
         {{"name", ""}},
         "nameTextField",
         repeated("名", 20),
         true,
         ""},
        {"older 21",
         "ChangeNameViewController",
         {{"name", ""}},
         "nameTextField",
         repeated("名", 21),
         false,
         ""},
        // One emoji is two UTF-16 units.
        {"older emoji 11",
         "ChangeNameViewController",
         {{"name", ""}},
         "nameTextField",
         repeated("😀", 11),
         false,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        push<platform::ui::ViewController>(c.className, c.options);
        ui.clear(c.field);
        auto field = std::dynamic_pointer_cast<platform::ui::TextField>(ui.find(c.field));
        ASSERT_TRUE(field);
        // Pasted: the whole text offered as one change.
        EXPECT_EQ(field->replace({0, 0}, c.typed), c.accepted);
        EXPECT_EQ(field->text(), c.accepted ? c.typed : "");
        EXPECT_EQ(alertMessage(), c.alert);
        if (*c.alert) {
            ASSERT_TRUE(dismissTheOnlyAlert());
        }
        nav->pop(false);
        ui.settle();
    }
}

// A keyboard offers what the user sees as one character in one keystroke: a limit met inside it refuses
// it whole, never keeping a part (a family without its child, a letter without its accent).
TEST_F(NameEditTest, TypingOffersEachCharacterAsTheUserSeesItWhole) {
    struct Case {
        const char* what;
        std::string before;
        std::string typed;
        std::string kept;
    };
    const std::string family = "👨\u200D👩\u200D👧";
    const Case cases[] = {
        {"joined emoji past the limit", repeated("名", 40), family, repeated("名", 40)},
        {"joined emoji within it", repeated("名", 37), family, repeated("名", 37) + family},
        {"accented letter past the limit", repeated("x", 44), "e\u0301", repeated("x", 44)},
        {"accented letter at the limit", repeated("x", 43), "e\u0301", repeated("x", 43) + "e\u0301"},
    };
    auto screen = push<HFChangeUserNameViewController>("HFChangeUserNameViewController", {{"changeName", 1}});
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear("nameTextField");
        ASSERT_TRUE(ui.type("nameTextField", c.before + c.typed)) << ui.error();
        EXPECT_EQ(screen->nameTextField->text(), c.kept);
        const bool refused = c.kept.size() < c.before.size() + c.typed.size();
        EXPECT_EQ(ui.typingRefusal().find("refused \"" + c.typed + "\"") != std::string::npos, refused)
            << ui.typingRefusal();
        EXPECT_EQ(alertMessage(), refused ? "用户昵称过长" : "");
        if (refused) {
            ASSERT_TRUE(dismissTheOnlyAlert());
        }
    }
}

TEST_F(NameEditTest, ALongOlderNameShortensFromItsEndOnly) {
    auto screen = push<ChangeNameViewController>("ChangeNameViewController", {{"name", repeated("名", 25)}});
    ASSERT_TRUE(screen);
    auto& field = *screen->nameTextField;
    EXPECT_FALSE(field.replace({0, 1}, ""));  // not from the front
    EXPECT_FALSE(field.replace({24, 0}, "名"));
    for (int length = 25; length > 20; --length) {
        ASSERT_TRUE(field.replace({static_cast<std::size_t>(length - 1), 1}, ""));
        EXPECT_EQ(platform::ui::utf16Length(field.text()), static_cast<std::size_t>(length - 1));
    }
    EXPECT_TRUE(field.replace({0, 1}, ""));
}

TEST_F(NameEditTest, TheFieldsStartWithTheStoredValueOrItsFallbacks) {
    struct Case {
        const char* what;
        int changeName;
        std::map<std::string, std::string> stored;
        const char* shown;
    };
    const Case cases[] = {
        {"nickname", 1, {{"nickName", "小王"}}, "小王"},
        {"blank nickname", 1, {{"nickName", " \t"}}, "名字"},
        {"remark", 0, {{"remark_name", "前门"}, {"lock_name", "门锁A"}}, "前门"},
        {"no remark", 0, {{"remark_name", ""}, {"lock_name", "门锁A"}}, "门锁A"},
        {"neither", 0, {{"remark_name", ""}, {"lock_name", " "}}, "门锁备注名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* key : {"nickName", "remark_name", "lock_name"}) SaveUserDataHelp::removeUser(key);
        for (const auto& [key, value] : c.stored) SaveUserDataHelp::saveUserMessage(value, key);
        auto screen = push<HFChangeUserNameViewController>("HFChangeUserNameViewController",
                                                           {{"changeName", c.changeName}});
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->nameTextField->text(), c.shown);
        EXPECT_TRUE(dumpHas(c.changeName == 1 ? "用户名" : "门锁名称"));
        nav->pop(false);
        ui.settle();
    }
}

// The nickname is stored before "修改成功" tells it: a phone killed under the dialog kept the old one,
// though the service held the new. The notification and the way back wait for the dialog.
TEST_F(NameEditTest, ANicknameIsStoredBeforeItsDialogAndTheScreenClosesWithIt) {
    SaveUserDataHelp::saveUserMessage("演示用户", "nickName");
    auto posted = countPosts(kHFChangeUserNickNameSuccessNotification);
    auto screen = push<HFChangeUserNameViewController>("HFChangeUserNameViewController", {{"changeName", 1}});
    ASSERT_TRUE(screen);
    for (const char* blank : {"", "   "}) {
        ui.clear("nameTextField");
        if (*blank) {
            ASSERT_TRUE(ui.type("nameTextField", blank));
        }
        ASSERT_TRUE(ui.tap("footerEnterButton"));
        EXPECT_EQ(alertMessage(), "备注不能为空");
        ASSERT_TRUE(dismissTheOnlyAlert());
    }
    EXPECT_EQ(count("common/user/edit.do"), 0);
    ui.clear("nameTextField");
    ASSERT_TRUE(ui.type("nameTextField", "名字"));  // the fallback is sent as text
    ASSERT_TRUE(ui.tap("footerEnterButton"));
    EXPECT_EQ(alertMessage(), "修改成功");
    runFor(600);
    EXPECT_EQ(SaveUserDataHelp::readUserText("nickName"), "名字");
    EXPECT_EQ(*posted, 0);
    EXPECT_EQ(top<HFChangeUserNameViewController>(), screen);
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(SaveUserDataHelp::readUserText("nickName"), "名字");
    EXPECT_EQ(*posted, 1);
    EXPECT_NE(top<HFChangeUserNameViewController>(), screen);
    EXPECT_EQ(nameOnService(), "名字");
}

TEST_F(NameEditTest, TheRemarkGoesToTheStoredLock) {
    auto posted = countPosts(kChangeLockerRemarkNameSuccessNotification);
    SaveUserDataHelp::saveUserMessage("前门", "remark_name");
    // With no lock stored the remark has nowhere to go.
    auto screen = push<HFChangeUserNameViewController>("HFChangeUserNameViewController", {{"changeName", 0}});
    ASSERT_TRUE(ui.tap("footerEnterButton"));
    EXPECT_EQ(alertMessage(), "参数不全");
    ASSERT_TRUE(dismissTheOnlyAlert());
    EXPECT_EQ(count("lock/edit.do"), 0);

    SaveUserDataHelp::saveUserMessage("5", "lock_id");
    // The phone keeps the lock in its list and as the first-used lock, to show offline.
    HFUserLockerModel stored;
    stored.Id = "5";
    stored.lock_no = "10.0.2.1";
    stored.remark_name = "前门";
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    lockers.updateLockerInfoWithEntity(stored);
    HFUserFirstUsedLockerDB firstUsed;
    firstUsed.createDataBase();
    firstUsed.addFirstUsedLocker(std::make_shared<HFUserLockerModel>(stored));
    ui.clear("nameTextField");
    ASSERT_TRUE(ui.type("nameTextField", "大门"));
    ASSERT_TRUE(ui.tap("footerEnterButton"));
    EXPECT_EQ(alertMessage(), "修改成功");
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "前门");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "大门");
    EXPECT_EQ(*posted, 1);
    EXPECT_EQ(remarkOnService(), "大门");
    EXPECT_EQ(lockers.getLocker("5")->remark_name, "大门");
    EXPECT_EQ(firstUsed.getFirstUsedLocker()->remark_name, "大门");
    auto fields = testing_support::decodeForm(transport->requests().back().body);
    EXPECT_EQ(fields.at("op_type"), "0");
    EXPECT_EQ(fields.at("lock_id"), "5");
}

// The lock's screens store the current lock's model again as they appear (the home screen as the
// editor closes over it): the new remark must be the model's too, or it reverts on the phone.
TEST_F(NameEditTest, TheNewRemarkIsTheCurrentLocksAsItsScreensAppearAgain) {
    auto lock = std::make_shared<MainDataModel>();
    lock->Id = "5";
    lock->remark_name = "前门";
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    helper->saveCurrentLockerData(lock);
    push<HFChangeUserNameViewController>("HFChangeUserNameViewController", {{"changeName", 0}});
    ui.clear("nameTextField");
    ASSERT_TRUE(ui.type("nameTextField", "大门"));
    ASSERT_TRUE(ui.tap("footerEnterButton"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    helper->saveCurrentLockerData(helper->getCurrentLockerData());
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "大门");
    EXPECT_EQ(remarkOnService(), "大门");
}

TEST_F(NameEditTest, TheOlderScreenSendsSpacesAndAFailureKeepsTheText) {
    auto posted = countPosts(kChangeNameSucessNotification);
    auto screen = push<ChangeNameViewController>("ChangeNameViewController", {{"name", "演示用户"}});
    ui.clear("nameTextField");
    ASSERT_TRUE(ui.tap("保存"));
    EXPECT_EQ(alertMessage(), "填写错误");
    ASSERT_TRUE(dismissTheOnlyAlert());
    ASSERT_TRUE(ui.type("nameTextField", "  "));
    ASSERT_TRUE(ui.tap("保存"));
    // The emulator refuses a blank name with its own message, shown once; nothing is stored.
    EXPECT_EQ(alertMessage(), "昵称不能为空且不超过45个字");
    ASSERT_TRUE(dismissTheOnlyAlert());
    EXPECT_EQ(screen->nameTextField->text(), "  ");
    EXPECT_EQ(*posted, 0);
    ui.clear("nameTextField");
    ASSERT_TRUE(ui.type("nameTextField", "老王"));
    ASSERT_TRUE(ui.tap("保存"));
    EXPECT_EQ(alertMessage(), "修改姓名成功");
    EXPECT_EQ(SaveUserDataHelp::readUserText("nickName"), "老王");
    EXPECT_EQ(*posted, 0);
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(*posted, 1);
    EXPECT_EQ(SaveUserDataHelp::readUserText("nickName"), "老王");
    EXPECT_NE(top<ChangeNameViewController>(), screen);
    EXPECT_EQ(nameOnService(), "老王");
}

// Another phone of the account renames the user, or the lock, while an editor shows the old name: a
// name typed over it is not saved over the other phone's as if nothing had changed. The editor tells
// it and shows the service's; saved again, the new one goes.
TEST_F(NameEditTest, ASaveNeverGoesOverWhatAnotherPhoneChanged) {
    // The other phone's change of the name kept at `path`.
    const auto named = [](const std::string& path, const char* name) {
        return path == "lock/edit.do"
                   ? lockservice::Form{{"lock_id", "5"}, {"op_type", "0"}, {"remark_name", name}}
                   : lockservice::Form{{"name", name}};
    };
    const auto check = [&](const char* className, const nlohmann::json& options, const char* button,
                           const std::string& path, const char* saved) {
        SCOPED_TRACE(className + std::string(" ") + options.dump());
        // The phone stored what the service held when the editor opened.
        SaveUserDataHelp::saveUserMessage("演示用户", "nickName");
        SaveUserDataHelp::saveUserMessage("前门", "remark_name");
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        for (const auto& [kept, name] :
             {std::pair{"common/user/edit.do", "演示用户"}, std::pair{"lock/edit.do", "前门"}})
            ASSERT_EQ(otherPhoneCall(account_test::kMobile, kept, named(kept, name)).at("rlt_code"),
                      "KX0000");
        ASSERT_TRUE(push<ViewController>(className, options));
        ASSERT_EQ(otherPhoneCall(account_test::kMobile, path, named(path, "别名")).at("rlt_code"), "KX0000");
        const auto onService = [&] { return path == "lock/edit.do" ? remarkOnService() : nameOnService(); };
        paths.clear();
        expectHeldBack("nameTextField", "新名", button);
        EXPECT_EQ(count(path), 0);
        EXPECT_EQ(onService(), "别名");
        EXPECT_EQ(ui.find<TextField>("nameTextField")->text(), "别名");
        retype("nameTextField", "新名");
        ASSERT_TRUE(ui.tap(button)) << ui.error();
        EXPECT_EQ(alertMessage(), saved);
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(onService(), "新名");
        nav->popToRoot(false);
        ui.settle();
    };
    check("HFChangeUserNameViewController", {{"changeName", 1}}, "footerEnterButton", "common/user/edit.do",
          "修改成功");
    check("HFChangeUserNameViewController", {{"changeName", 0}}, "footerEnterButton", "lock/edit.do",
          "修改成功");
    check("ChangeNameViewController", {{"name", "演示用户"}}, "保存", "common/user/edit.do", "修改姓名成功");
}

// Opened by its name without the account's name, the older editor showed nothing of the service's:
// the name typed goes without a comparison.
TEST_F(NameEditTest, TheOlderScreenOpenedWithoutANameSendsWhatIsTyped) {
    ASSERT_EQ(otherPhoneCall(account_test::kMobile, "common/user/edit.do", {{"name", "别名"}}).at("rlt_code"),
              "KX0000");
    ASSERT_TRUE(push<ChangeNameViewController>("ChangeNameViewController"));
    retype("nameTextField", "新名");
    ASSERT_TRUE(ui.tap("保存"));
    EXPECT_EQ(alertMessage(), "修改姓名成功");
    EXPECT_EQ(count("common/user/view.do"), 0);
    EXPECT_EQ(nameOnService(), "新名");
}
