/*
 * Follows the choice of a contact from opening the picker, through person and number, to the
 * report that reaches the delegate. SetUp fills the shared address book with one complete person
 * and one without name or photo, and installs services that log the busy indicator. open()
 * presents the picker, the tests tap its rows, and InfoRecorder keeps what the manager tells. Two
 * tests go around the picker and call the lookup of a number and the cleaning of its text
 * directly.
 */
#include "Classes/Views/ContactManager.h"

#include "Platform/Foundation/Environment.h"
#include "tests/Classes/Views/ViewsTest.h"
#include "tests/support/RecordingScreenServices.h"

namespace views_test {
namespace {

class InfoRecorder : public ContactManagerDelegate {
  public:
    // Two things are told apart here: no element means the delegate has not been called yet, an
    // element without a value means it was told that nothing was chosen.
    std::vector<std::optional<PersonInfo>> calls;
    void contactManagerFinishSelectedPersonWithPersonInfo(ContactManager&,
                                                          const std::optional<PersonInfo>& info) override {
        calls.push_back(info);
    }
};

// A 1 × 1 PNG: enough for a photo that decodes.
std::string tinyPng() {
    static const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,    0,
                                          13,   'I', 'H', 'D', 'R',  0,    0,    0,    1,    0,    0,
                                          0,    1,   8,   6,   0,    0,    0,    0x1f, 0x15, 0xc4, 0x89};
    // The length is passed because the data contains zero bytes; built from the pointer alone, the
    // string would end at the first of them.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class ContactManagerTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        services = testing_support::RecordingScreenServices::install();
        manager = ContactManager::create();
        manager->delegate = recorder;
        manager->personInfoOption = 2;
        auto& book = platform::AddressBook::shared();
        // The numbers are stored with country code, hyphens and spaces so that the cleaning shows
        // in the report: "+86 139 0000 0002" has to arrive as 13900000002. The ids 1 and 2 are
        // what a number is looked up by.
        book.addPerson(
            {0, "张三", {{1, "手机", "+86 138-0000-0001"}, {2, "住宅", "+86 139 0000 0002"}}, tinyPng()});
        book.addPerson({0, std::nullopt, {{7, "手机", "13600000003"}}, std::nullopt});
    }
    // The picker may come up some time after the call, hence the wait of up to 5 seconds. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void open() {
        manager->showAdressBookBaseViewController(screen);
        ASSERT_TRUE(runUntil([&] { return screen->presentedViewController() != nullptr; }, 5)) << ui.dump();
        ui.settle();
    }
    std::shared_ptr<testing_support::RecordingScreenServices> services;
    ContactManagerPtr manager;
    std::shared_ptr<InfoRecorder> recorder = std::make_shared<InfoRecorder>();
};

TEST_F(ContactManagerTest, AccessDeniedShowsTheAlertThenTellsNothing) {
    platform::AddressBook::shared().setAnswerWhenAsked(false);
    open();
    // The busy indicator has to go on this path too, although no picker ever appears.
    EXPECT_EQ(services->log, (std::vector<std::string>{"busy", "hide-busy"}));
    EXPECT_EQ(
        ui.alertText(),
        "<alert>\n  \"温馨提示\"\n  \"请到设置->隐私->通讯录中允许\"岚启蓝牙锁app\"访问通讯录\"\n  [确定]\n");
    // The delegate hears nothing while the alert is up; the call comes after it is closed.
    EXPECT_TRUE(recorder->calls.empty());
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_FALSE(recorder->calls[0]);
    EXPECT_EQ(platform::AddressBook::shared().authorizationStatus(),
              platform::AddressBook::Authorization::Denied);
}

TEST_F(ContactManagerTest, ThePickerShowsPeopleThenTheChosenPersonsNumbers) {
    open();
    EXPECT_EQ(services->busyVisible, 0);  // off once the picker is on screen
    auto picker = manager->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->prompt, "选择联系人");
    // False keeps a tapped person from counting as the choice, so the picker goes on to that
    // person's details, and the displayed properties limit those to phone numbers.
    EXPECT_EQ(picker->predicateForSelectionOfPerson, std::optional<bool>(false));
    EXPECT_EQ(picker->displayedProperties, (std::vector<int>{platform::kAddressBookPhoneProperty}));
    EXPECT_NE(ui.dump().find("\"所有联系人\" [取消]"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.pickRow("张三")) << ui.error();
    EXPECT_TRUE(recorder->calls.empty());  // a person alone does not end the choice
    ASSERT_TRUE(ui.pickRow("住宅 +86 139 0000 0002")) << ui.dump();
    ui.settle();
    ASSERT_EQ(recorder->calls.size(), 1u);
    ASSERT_TRUE(recorder->calls[0]);
    EXPECT_EQ(recorder->calls[0]->personName, "张三");
    EXPECT_EQ(recorder->calls[0]->personPhoneNumber, "13900000002");
    ASSERT_NE(recorder->calls[0]->personImage, nullptr);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ContactManagerTest, APersonWithoutNameOrPhotoGivesTheNumberOnly) {
    open();
    ASSERT_TRUE(ui.pickRow("无姓名")) << ui.error();
    ASSERT_TRUE(ui.pickRow("手机 13600000003")) << ui.dump();
    ASSERT_EQ(recorder->calls.size(), 1u);
    ASSERT_TRUE(recorder->calls[0]);
    // 无姓名 is only the picker's text for a missing name. The report leaves the name unset and does
    // not pass that text on.
    EXPECT_FALSE(recorder->calls[0]->personName);
    EXPECT_EQ(recorder->calls[0]->personPhoneNumber, "13600000003");
    EXPECT_EQ(recorder->calls[0]->personImage, nullptr);
}

// A person without a number, on current and older systems: the picker opens an empty list of numbers,
// nothing is told until the user goes back and cancels, and then only that nothing was chosen.
TEST_F(ContactManagerTest, APersonWithoutANumberOffersNothingToChoose) {
    platform::AddressBook::shared().addPerson({0, "李四", {}, tinyPng()});
    for (const char* system : {"", "7.1"}) {
        if (*system) platform::Settings::shared().set("systemVersion", system);
        // Both passes share one recorder, and each has to end with exactly one call of its own.
        recorder->calls.clear();
        open();
        ASSERT_TRUE(ui.pickRow("李四")) << ui.error();
        ui.settle();
        // The person's numbers: none.
        EXPECT_EQ(ui.dump(), "screen RowsScreen\n  nav: [< 返回] \"李四\"\n  table\n") << system;
        EXPECT_TRUE(recorder->calls.empty()) << system;
        ASSERT_TRUE(ui.goBack()) << ui.error();
        ui.settle();
        ASSERT_TRUE(ui.tap("取消")) << ui.error();
        ui.settle();
        ASSERT_EQ(recorder->calls.size(), 1u) << system;
        EXPECT_FALSE(recorder->calls[0]) << system;
        EXPECT_EQ(screen->presentedViewController(), nullptr) << system;
    }
}

TEST_F(ContactManagerTest, CancelTellsNothingAndThePickerGoes) {
    open();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.settle();
    // Cancelling still makes one call, with no value in it, so the delegate learns that the choice
    // is over.
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_FALSE(recorder->calls[0]);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ContactManagerTest, ANumberThatCannotBeFoundLeavesNameAndPhotoOnly) {
    auto& zhang = platform::AddressBook::shared().people()[0];
    // 99 matches neither of the ids 1 and 2. The lookup then drops the number alone and still
    // returns the rest.
    auto info = manager->personInfoForSelectingPerson(zhang, platform::kAddressBookPhoneProperty, 99);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->personName, "张三");
    EXPECT_FALSE(info->personPhoneNumber);
    EXPECT_NE(info->personImage, nullptr);
    platform::AddressBookPerson nobody;
    // A person with no name, photo or number gives no info at all, not a PersonInfo with empty
    // fields.
    EXPECT_FALSE(manager->personInfoForSelectingPerson(nobody, platform::kAddressBookPhoneProperty, 1));
}

TEST_F(ContactManagerTest, OlderSystemsGoOnFromThePersonAndReportTheNumber) {
    platform::Settings::shared().set("systemVersion", "7.1");
    open();
    // On 7.1 the predicate is left unset, yet a tapped person still leads on to the numbers.
    EXPECT_FALSE(manager->picker()->predicateForSelectionOfPerson);
    ASSERT_TRUE(ui.pickRow("张三")) << ui.error();
    ASSERT_TRUE(ui.pickRow("手机 +86 138-0000-0001")) << ui.dump();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0]->personPhoneNumber, "13800000001");
    EXPECT_NE(screen->presentedViewController(), nullptr);  // the manager does not close it
}

// The prefix goes even when a digit follows it directly: "+861 23" becomes 123. With "+86+86 1"
// the cut is made after the second one, leaving 1. Without a plus sign nothing is cut, so "0086
// 138" keeps its zeros as 0086138, and a text without digits gives an empty string.
TEST(ContactManagerNumbers, CleaningKeepsTheDigitsAfterTheLastPlus86) {
    struct Case {
        const char* stored;
        const char* cleaned;
    };
    for (auto c :
         {Case{"+86 1-2-3", "123"}, Case{"+861 23", "123"}, Case{"(0) 1 2", "012"}, Case{"+86+86 1", "1"},
          Case{"1 2 ext. 3", "123"}, Case{"无号码", ""}, Case{"0086 138", "0086138"}})
        EXPECT_EQ(ContactManager::filiterPhoneNumber(c.stored), c.cleaned) << c.stored;
}

}  // namespace
}  // namespace views_test
