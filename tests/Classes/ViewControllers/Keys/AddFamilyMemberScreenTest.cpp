// The add-family-member screen through the driver, opened from the members tab of lock 5: its typing
// filters, the refusals before any request and the grant it sends (now to the viewer's own end,
// without the right to authorise).
#include "tests/Classes/ViewControllers/Keys/OtherMembersTestSupport.h"

#include "Platform/Services/AddressBook.h"
#include "tests/support/TypingCheck.h"

using namespace other_members_test;

namespace {

constexpr const char* kFamilyGrant = "lock/auth.do";
// 2027-01-01 08:00 in Shanghai.
constexpr const char* kOwnEnd = "1798761600000";

// Every test starts with the add screen already open on the members tab. `tab` and `screen` are
// kept so that a test can set fields directly and later check which of the two is on top. A fatal
// failure in SetUp keeps the test body from running, so the tests use `screen` without checking it
// again.
class AddFamilyMemberScreenTest : public OtherMembersTest {
  protected:
    void SetUp() override {
        OtherMembersTest::SetUp();
        viewAs("13800138000", "7");
        tab = openTab();
        // The grant's end is taken from this saved value as it stands. Without it the screen
        // refuses to send, as the last row of the missing-input test shows.
        SaveUserDataHelp::saveUserMessage(kOwnEnd, "lockerEndTime");
        ASSERT_TRUE(ui.tap("添加家庭成员")) << ui.error();
        ui.settle();
        screen = std::dynamic_pointer_cast<HFAddFamilyMemberViewController>(tabTop());
        ASSERT_TRUE(screen) << ui.dump();
    }
    // Sets the texts directly instead of typing them, so blank or short values can be put in
    // whatever the typing filters do.
    void fill(const std::string& phone, const std::string& remark) {
        screen->iphoneField->setText(phone);
        screen->remarkFiled->setText(remark);
    }
    // Counts copies of the text, not bytes or units: 22 copies of "中" are 22 characters, which the
    // remark filter below counts as 44 units.
    std::string repeat(const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    }

    std::shared_ptr<HFMenebersViewController> tab;
    std::shared_ptr<HFAddFamilyMemberViewController> screen;
};

}  // namespace

TEST_F(AddFamilyMemberScreenTest, TheFieldsRefuseWhatTheyCannotHold) {
    EXPECT_EQ(events(), Texts{"060509"});
    // The phone field stops at eleven digits, so the twelfth is dropped, and it skips letters:
    // "139ab00" leaves "13900".
    testing_support::expectTypingKeeps(
        ui, {{"iphoneField", "139001390041", "13900139004"}, {"iphoneField", "139ab00", "13900"}});
    const auto ascii44 = repeat("a", 44), chinese22 = repeat("中", 22);
    struct Case {
        std::string typed, kept;
    };
    // A letter counts one unit and "中" two. Letters alone stop at 44, while mixed text is kept up
    // to 45: 22 × 2 + 1 with one "a", or 20 × 2 + 5 with "abcde", where "f" is refused.
    const Case remarks[] = {{ascii44 + "b", ascii44},
                            {chinese22 + "a", chinese22 + "a"},
                            {chinese22 + "中", chinese22},
                            {repeat("中", 20) + "abcdef", repeat("中", 20) + "abcde"},
                            // U+4E00 has a zero byte: one unit each.
                            {repeat("一", 45), repeat("一", 44)}};
    for (const auto& c : remarks) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(ui.clear("remarkFiled")) << ui.error();
        ui.type("remarkFiled", c.typed);
        EXPECT_EQ(screen->remarkFiled->text(), c.kept);
        // A refused keystroke says why.
        EXPECT_EQ(ui.alertText(), c.typed == c.kept ? "" : alert("备注名过长"));
        // Presses until no alert is left, so that one refused keystroke cannot cover the screen
        // for the next case.
        while (ui.pressAlert("确定")) {
        }
    }
    // Deleting always works.
    ASSERT_TRUE(ui.clear("iphoneField")) << ui.error();
    EXPECT_EQ(screen->iphoneField->text(), "");

    // The address book's entries come as they are.
    platform::AddressBook::shared().addPerson(
        {0, repeat("王", 30), {{1, "手机", "+86 139-0013-9004-99"}}, std::nullopt});
    ASSERT_TRUE(ui.tap(screen->addContactButton)) << ui.error();
    ASSERT_TRUE(runUntil([&] { return screen->presentedViewController() != nullptr; }, 5));
    ui.settle();
    ASSERT_TRUE(ui.pickRow(repeat("王", 30))) << ui.dump();
    ASSERT_TRUE(ui.pickRow("手机 +86 139-0013-9004-99")) << ui.dump();
    ui.settle();
    // A picked number loses its country code and punctuation but is not cut: thirteen digits stay,
    // though typing stops at eleven. The remark likewise keeps 30 characters, 60 units.
    EXPECT_EQ(screen->iphoneField->text(), "1390013900499");
    EXPECT_EQ(screen->remarkFiled->text(), repeat("王", 30));
}

TEST_F(AddFamilyMemberScreenTest, MissingInputsStopTheGrantInOrder) {
    struct Case {
        const char* phone;
        const char* remark;
        const char* removed;
        const char* message;
    };
    // Each row lacks just one thing. Spaces alone count as empty, and "139" passes as a phone
    // number, since the second row gets as far as the remark check.
    const Case cases[] = {{" ", "赵六", nullptr, "手机号码不能为空"},
                          {"139", "  ", nullptr, "备注不能为空"},
                          {"139", "赵六", "token", "输入不能为空"},
                          {"139", "赵六", "lock_id", "输入不能为空"},
                          // The member's window ends at the viewer's own end.
                          {"139", "赵六", "lockerEndTime", "输入不能为空"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Read before the removal and put back after the alert, so that the next row misses only
        // its own value.
        const auto kept = c.removed ? SaveUserDataHelp::readUserText(c.removed) : std::nullopt;
        if (c.removed) SaveUserDataHelp::removeUser(c.removed);
        fill(c.phone, c.remark);
        ASSERT_TRUE(ui.tap("添加")) << ui.error();
        EXPECT_EQ(ui.alertText(), alert(c.message));
        ASSERT_TRUE(ui.pressAlert("确定"));
        if (c.removed) SaveUserDataHelp::saveUserMessage(kept, c.removed);
    }
    EXPECT_EQ(count(kFamilyGrant), 0);
}

TEST_F(AddFamilyMemberScreenTest, TheGrantRunsFromNowToTheViewersEndAndTheTabReloads) {
    // Lets time pass after the screen opened. A start fixed at opening would then fall below
    // `before`.
    runFor(42.5);
    fill("13900139004", "赵六");
    // Counted just before the grant, so that the one extra load expected below is the tab's
    // reload.
    const auto loads = count("lock/auth_user.do");
    const auto before = platform::RunLoop::main().nowMillis();
    ASSERT_TRUE(ui.tap("添加")) << ui.error();
    const auto after = platform::RunLoop::main().nowMillis();
    ui.settle();
    // This is a reference into `lastForms`, so its fields are read before the second grant further
    // down goes out on the same path.
    const lockservice::Form& sent = lastForms[kFamilyGrant];
    EXPECT_EQ(sent.at("op_type"), "0");
    EXPECT_EQ(sent.at("mobile"), "13900139004");
    EXPECT_EQ(sent.at("remark_user_name"), "赵六");
    EXPECT_EQ(sent.at("allow_auth"), "N");
    const auto start = std::stoll(sent.at("auth_time_start"));
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);
    EXPECT_EQ(sent.at("auth_time_end"), kOwnEnd);
    EXPECT_EQ(sent.at("lock_id"), "5");
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"添加成功\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    runUntil([&] { return !tab->refreshHeader()->isRefreshing(); }, 10);
    EXPECT_EQ(tabTop(), tab);
    EXPECT_EQ(count("lock/auth_user.do"), loads + 1);
    EXPECT_EQ(rows(tab)[1], (Texts{"张三", "李四", "赵六"}));

    // The service's refusal shows in the standard alert and the screen stays.
    ASSERT_TRUE(ui.tap("添加家庭成员")) << ui.error();
    ui.settle();
    // The first add screen has closed, so the pointer must move to the new one before `fill` is
    // used again.
    screen = std::dynamic_pointer_cast<HFAddFamilyMemberViewController>(tabTop());
    ASSERT_TRUE(screen);
    // The number was granted a moment ago, and a different remark does not make it a new member.
    fill("13900139004", "又一个");
    ASSERT_TRUE(ui.tap("添加")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("该用户已是门锁成员"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(tabTop(), screen);
}
