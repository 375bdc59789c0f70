// The details of a period password of a kind-1 lock through the driver, against the lock service
// emulator in process: the editing condition, the presets, the pickers, the fields a save sends,
// revealing the text once, and deleting after the confirmation and the identity check.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWDetailViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/WindowPresetHelper.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

using passwords_test::kMinuteMillis;
using passwords_test::kNowMillis;
// 24 * 60 * 60000 = 86400000 ms. It is a fixed length, not a calendar day, so sums with it do not
// follow a change to summer time.
constexpr std::int64_t kPeriodDayMillis = 24 * 60 * kMinuteMillis;
constexpr const char* kPeriodAllocate = "pwd/edit_allocate.do";
// The alert expected for every window action while the editing condition does not hold.
constexpr const char* kPeriodRefusal = "门锁离线或离线密码不支持修改";
using PeriodTexts = std::vector<std::string>;

// The entry as the list hands it to the screen: it has no "pwd_text", so the screen must ask the
// service to reveal it. The window runs from 2026-01-01 08:00 to 2026-01-31 08:00 in Shanghai.
Json periodEntry(int pwdNo, const char* type) {
    return {{"lock_id", "3"},
            {"pwd_no", std::to_string(pwdNo)},
            {"pwd_type", type},
            {"valid_time_start", kNowMillis},
            {"valid_time_end", kNowMillis + 30 * kPeriodDayMillis},
            {"pwd_user_name", "王工"},
            {"pwd_user_mobile", "13900000001"}};
}

std::string periodMillisOf(const std::string& text) {
    return WindowPresetHelper::turnTime(text);
}

// value() throws on text that does not parse, so a mistyped moment in a test fails instead of
// comparing as something else.
platform::Micros periodMoment(const std::string& text) {
    return WindowPresetHelper::momentOf(text).value();
}

// Opens the details screen on an entry that the service holds as well, and counts the success
// notifications. Tests act through the driver, then compare the last form sent, the service's
// stored text and `told`.
class PeriodPasswordDetailsTest : public passwords_test::PasswordsTest {
  protected:
    void SetUp() override {
        PasswordsTest::SetUp();
        // One half of the editing condition; the other is the type "3" of the password seeded
        // next. Together they make the default screen editable.
        SaveUserDataHelp::saveUserMessage("00", "comu_status");
        seedEntry(21, "3");
        // Lets ScreenMakers::make find the screen by its class name in open().
        ScreenMakers::registerScreens<HFBleLongTimePWDetailViewCtr>();
        platform::NotificationCenter::defaultCenter().addObserver(
            observer, kSendPasswordSuccessNotification, [this](const platform::Notification&) { ++told; });
    }
    // Stores the same entry that open() shows, plus the text. Both are built by periodEntry(), so
    // a save finds nothing changed at the service unless a test changes it. Seeding a number again
    // puts its entry back.
    void seedEntry(int pwdNo, const char* type) {
        auto stored = periodEntry(pwdNo, type);
        stored["pwd_text"] = "24681357";
        service.seed({{"keypad_passwords", {stored}}});
    }
    // The number and type must be those of a seeded password, or the screen shows an entry that
    // the service does not hold.
    std::shared_ptr<HFBleLongTimePWDetailViewCtr> open(int pwdNo = 21, const char* type = "3") {
        screen = std::dynamic_pointer_cast<HFBleLongTimePWDetailViewCtr>(
            ScreenMakers::make("HFBleLongTimePWDetailViewCtr", {{"pwModel", periodEntry(pwdNo, type)}}));
        // Not a fatal assertion, because those can only be used in functions that return void.
        EXPECT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
        return screen;
    }
    // The start's day and time, then the end's day and time, as the buttons show them in the
    // phone's zone.
    PeriodTexts window() const {
        return {screen->startTimeDateButton->currentTitle(), screen->startTimeTimeButton->currentTitle(),
                screen->endTimeDateButton->currentTitle(), screen->endTimeTimeButton->currentTitle()};
    }
    std::string storedText(int pwdNo) {
        return service.withDatabase([pwdNo](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT pwd_text FROM keypad_passwords WHERE pwd_no = ?");
            // Parameters are numbered from 1, while the columns read below are numbered from 0.
            q.bind(1, pwdNo);
            return q.executeStep() ? q.getColumn(0).getString() : std::string("<none>");
        });
    }
    // Comparing the whole set of names catches a field that should have been left out as well as
    // one that is lacking.
    std::set<std::string> sentKeys() {
        std::set<std::string> keys;
        for (const auto& [key, value] : lastForms[kPeriodAllocate]) keys.insert(key);
        return keys;
    }

    // This reference keeps the screen alive after it has been popped, until the next open()
    // replaces it.
    std::shared_ptr<HFBleLongTimePWDetailViewCtr> screen;
    // Only identifies the observer to the notification center; its value is never read.
    std::shared_ptr<int> observer = std::make_shared<int>();
    // Counts the success notifications; a save and a delete each send one, a refused or held-back
    // action sends none.
    int told = 0;
};

}  // namespace

TEST_F(PeriodPasswordDetailsTest, TheFieldsShowTheEntryAndTheWindowInThePhonesZone) {
    open();
    EXPECT_EQ(screen->longTimePWDetailPhoneNumberTF->text(), "13900000001");
    EXPECT_FALSE(screen->longTimePWDetailPhoneNumberTF->isEnabled());
    EXPECT_EQ(screen->longTimePWDetailUserRemarkNameTF->text(), "王工");
    // Six zeros fill the field until the text is revealed; they are not the password.
    EXPECT_EQ(screen->longTimeCustomPWTF->text(), "000000");
    EXPECT_TRUE(screen->longTimeCustomPWTF->secureTextEntry);
    EXPECT_EQ(window(), (PeriodTexts{"2026-01-01", "08:00", "2026-01-31", "08:00"}));
    EXPECT_EQ(screen->titleLabel->text(), "时效密码详情");
    EXPECT_FALSE(screen->rightBarButton->isHidden());
    nav->popToRoot(false);
    ui.settle();

    // In another zone the same moments show and go back unchanged.
    testing_support::ScopedTimeZone berlin("Europe/Berlin");
    // Opened after the zone has changed, so the titles are made in Berlin's time: 00:00 UTC is
    // 01:00 there in January.
    open();
    EXPECT_EQ(window(), (PeriodTexts{"2026-01-01", "01:00", "2026-01-31", "01:00"}));
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    // at() throws if the field was not sent, so a missing field cannot pass for an empty one.
    EXPECT_EQ(lastForms[kPeriodAllocate].at("valid_time_start"), std::to_string(kNowMillis));
    EXPECT_EQ(lastForms[kPeriodAllocate].at("valid_time_end"),
              std::to_string(kNowMillis + 30 * kPeriodDayMillis));
}

// A window the service holds to the millisecond (set elsewhere) is sent back as it is held when the
// save leaves it alone: a holder's name changed alone moves neither end.
TEST_F(PeriodPasswordDetailsTest, AWindowLeftAloneIsSentAsHeldToTheMillisecond) {
    auto entry = periodEntry(21, "3");
    // 17.123 s and 42.999 s past the minute. The buttons show minutes only, so a window rebuilt
    // from their titles would lose both remainders.
    const auto start = kNowMillis + 17'123, end = kNowMillis + 30 * kPeriodDayMillis + 42'999;
    entry["valid_time_start"] = start;
    entry["valid_time_end"] = end;
    service.seed({{"keypad_passwords", {entry}}});
    // Made by hand, because open() would build its own entry with the window on full minutes.
    screen = std::dynamic_pointer_cast<HFBleLongTimePWDetailViewCtr>(
        ScreenMakers::make("HFBleLongTimePWDetailViewCtr", {{"pwModel", entry}}));
    ASSERT_TRUE(screen);
    nav->push(screen, true);
    ui.settle();
    ASSERT_TRUE(ui.clear("longTimePWDetailUserRemarkNameTF")) << ui.error();
    ASSERT_TRUE(ui.type("longTimePWDetailUserRemarkNameTF", "李工")) << ui.error();
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(lastForms[kPeriodAllocate].at("pwd_user_name"), "李工");
    // A start rebuilt from "2026-01-01" and "08:00" would be 17123 ms smaller than this.
    EXPECT_EQ(lastForms[kPeriodAllocate].at("valid_time_start"), std::to_string(start));
    EXPECT_EQ(lastForms[kPeriodAllocate].at("valid_time_end"), std::to_string(end));
}

// Another phone of the owner cuts the password's window to a week while this one shows the month. A
// save of the holder's name alone must not put the month back, nor go as if saved: the screen tells
// that the password changed elsewhere and shows the service's entry, and the next save keeps both.
TEST_F(PeriodPasswordDetailsTest, ASaveNeverPutsBackWhatAnotherPhoneChanged) {
    // Opened before the other phone's call, so the screen still holds the month when the save is
    // tapped.
    open();
    const auto cutEnd = kNowMillis + 7 * kPeriodDayMillis;
    // Changes the service's entry without this screen hearing of it; the end moves from 2026-01-31
    // to 2026-01-08.
    ASSERT_EQ(otherPhoneCall("owner", kPeriodAllocate,
                             {{"lock_id", "3"},
                              {"pwd_no", "21"},
                              {"pwd_type", "3"},
                              {"pwd_user_name", "王工"},
                              {"valid_time_start", std::to_string(kNowMillis)},
                              {"valid_time_end", std::to_string(cutEnd)}})["rlt_code"],
              "KX0000");
    expectHeldBack("longTimePWDetailUserRemarkNameTF", "李工", "保存");
    // No allocation went out from this phone; the other phone's call is not part of this count.
    EXPECT_EQ(count(kPeriodAllocate), 0);
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(told, 0);
    // The typed name is gone, because the screen now shows the service's entry. That is why it is
    // typed again below.
    EXPECT_EQ(screen->longTimePWDetailUserRemarkNameTF->text(), "王工");
    EXPECT_EQ(window(), (PeriodTexts{"2026-01-01", "08:00", "2026-01-08", "08:00"}));
    retype("longTimePWDetailUserRemarkNameTF", "李工");
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(lastForms[kPeriodAllocate].at("pwd_user_name"), "李工");
    // The second save starts from the refreshed entry, so it carries the week and the new name
    // together.
    EXPECT_EQ(lastForms[kPeriodAllocate].at("valid_time_end"), std::to_string(cutEnd));
    EXPECT_EQ(told, 1);
}

// The text shown since it was revealed is not the service's once another phone changed it: a save
// that leaves it alone leaves the service's text alone too.
TEST_F(PeriodPasswordDetailsTest, ARevealedTextLeftAloneIsNotSentBack) {
    open();
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    ASSERT_EQ(screen->longTimeCustomPWTF->text(), "24681357");
    // Comes after the reveal, so the field goes on showing "24681357" while the service holds
    // "11223344".
    ASSERT_EQ(
        otherPhoneCall("owner", kPeriodAllocate,
                       {{"lock_id", "3"}, {"pwd_no", "21"}, {"pwd_type", "3"}, {"pwd_text", "11223344"}})
            .at("rlt_code"),
        "KX0000");
    retype("longTimePWDetailUserRemarkNameTF", "李工");
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    // The save goes through without the text. Unlike a changed window, a text changed elsewhere
    // does not hold the save back.
    EXPECT_EQ(lastForms[kPeriodAllocate].count("pwd_text"), 0u);
    EXPECT_EQ(storedText(21), "11223344");
    EXPECT_EQ(told, 1);
}

TEST_F(PeriodPasswordDetailsTest, TheEditingConditionGuardsTheTextAndEveryWindowAction) {
    struct Case {
        // An empty value means that the key is not stored at all, which must block editing just as
        // "01" does.
        std::optional<std::string> comuStatus;
        const char* type;
    };
    const Case cases[] = {{"00", "3"}, {"00", "4"},         {"01", "3"},
                          {"01", "4"}, {std::nullopt, "3"}, {std::nullopt, "4"}};
    // Each case takes the next number, 41 to 46, so none meets a password that an earlier case has
    // saved.
    int pwdNo = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comuStatus.value_or("absent") + " " + c.type);
        if (c.comuStatus)
            SaveUserDataHelp::saveUserMessage(*c.comuStatus, "comu_status");
        else
            SaveUserDataHelp::removeUser("comu_status");
        // Both halves are needed, so of the six cases only the first, "00" with type "3", can be
        // edited.
        const bool editable = c.comuStatus == std::optional<std::string>("00") && std::string(c.type) == "3";
        seedEntry(++pwdNo, c.type);
        open(pwdNo, c.type);
        EXPECT_EQ(screen->longTimeCustomPWTF->isEnabled(), editable);
        const auto before = window();
        ASSERT_TRUE(ui.tap("一周")) << ui.error();
        ui.settle();
        // The segment moves even when the action is refused; only the type and the window tell
        // whether the preset was applied.
        EXPECT_EQ(screen->timeSegment->selectedIndex(), 2);
        if (editable) {
            EXPECT_EQ(ui.alertText(), "");
            EXPECT_EQ(screen->pwValidTimeSpaceType, 2);
            // A week from the start: 2026-01-01 08:00 plus 7 days is 2026-01-08 08:00.
            EXPECT_EQ(window(), (PeriodTexts{"2026-01-01", "08:00", "2026-01-08", "08:00"}));
        } else {
            EXPECT_EQ(ui.alertText(), alert(kPeriodRefusal));
            ASSERT_TRUE(ui.pressAlert("确定"));
            EXPECT_EQ(screen->pwValidTimeSpaceType, 0);
            EXPECT_EQ(window(), before);
            // The refusal covers the four picker buttons too. Each alert is closed before the next
            // tap, so every button has to raise its own.
            for (const char* button :
                 {"startTimeDateButton", "startTimeTimeButton", "endTimeDateButton", "endTimeTimeButton"}) {
                SCOPED_TRACE(button);
                ASSERT_TRUE(ui.tap(button)) << ui.error();
                ui.settle();
                EXPECT_EQ(ui.alertText(), alert(kPeriodRefusal));
                ASSERT_TRUE(ui.pressAlert("确定"));
            }
        }
        // Saving stays possible in every case, for the name can change even when the window
        // cannot.
        ASSERT_TRUE(ui.tap("保存")) << ui.error();
        ui.settle();
        auto expected = std::set<std::string>{"lock_id",      "pwd_type", "pwd_no",  "pwd_user_name",
                                              "access_token", "user_id",  "phone_sn"};
        // The window goes out only when it may be edited. "pwd_text" is in neither set, because
        // the text was never revealed.
        if (editable) expected.insert({"valid_time_start", "valid_time_end"});
        EXPECT_EQ(sentKeys(), expected);
        EXPECT_EQ(lastForms[kPeriodAllocate].at("pwd_type"), c.type);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
    // Six cases with one save each, the uneditable ones included.
    EXPECT_EQ(told, 6);
}

TEST_F(PeriodPasswordDetailsTest, PresetsEndFromTheStartWithTheCalendarsRollOver) {
    struct Case {
        int type;
        const char* from;
        const char* end;
    };
    // Type 1 adds a day, 2 a week, 3 a month, 4 a year, and 0 a thousand years when no end is
    // stored. A day the month lacks rolls over: 2025-01-31 plus a month is February 31, 3 days
    // past the 28th, so March 3; in 2024, with 29 days, it is March 2. Likewise 2024-02-29 plus a
    // year gives 2025-03-01. The seconds are dropped.
    const Case cases[] = {
        {1, "2025-01-31 10:20:30", "2025-02-01 10:20:00"}, {2, "2025-01-31 10:20:30", "2025-02-07 10:20:00"},
        {3, "2025-01-31 10:20:30", "2025-03-03 10:20:00"}, {3, "2024-01-31 10:20:30", "2024-03-02 10:20:00"},
        {4, "2024-02-29 10:20:30", "2025-03-01 10:20:00"}, {0, "2025-01-31 10:20:30", "3025-01-31 10:20:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.type));
        EXPECT_EQ(HFBleLongTimePWDetailViewCtr::getDateWithValidTimeSpaceType(c.type, periodMoment(c.from)),
                  periodMoment(c.end));
    }
    // The user's own end, its seconds cleared, whatever the start.
    SaveUserDataHelp::saveUserMessage(periodMillisOf("2026-03-04 05:06:07"), "lockerEndTime");
    EXPECT_EQ(
        HFBleLongTimePWDetailViewCtr::getDateWithValidTimeSpaceType(0, periodMoment("2025-01-31 10:20:30")),
        periodMoment("2026-03-04 05:06:00"));
}

// The phone's zone, the entry's window (2026-01-01 00:00 UTC for 30 days) as it shows there, and what a
// save sends after picking 2026-01-05 for the start's day and 09:45 for the end's time.
struct PeriodPickCase {
    const char* zone;
    // In the order of window(): start day, start time, end day, end time.
    PeriodTexts shown;
    std::int64_t startOnJan5, endAt0945;  // milliseconds since 1970
};
// The test library finds this by the argument's type and prints the zone in its messages instead
// of the raw bytes of the struct.
void PrintTo(const PeriodPickCase& c, std::ostream* out) {
    *out << c.zone;
}

class PeriodPasswordPickingTest : public PeriodPasswordDetailsTest,
                                  public testing::WithParamInterface<PeriodPickCase> {};

TEST_P(PeriodPasswordPickingTest, PickersWriteEveryTurnAndCancelKeepsWhatWasWritten) {
    const auto& c = GetParam();
    // Set before the screen opens, so that titles, pickers and the saved moments all use this
    // zone.
    phoneZone.emplace(c.zone);
    open();
    EXPECT_EQ(window(), c.shown);
    ASSERT_TRUE(ui.tap("startTimeDateButton")) << ui.error();
    // The picker opens on the day the button shows, not on today.
    ASSERT_NE(ui.dump().find("date picker " + c.shown[0]), std::string::npos) << ui.dump();
    // Writes to the button at once, before any confirmation; cancelling below closes the picker
    // but does not restore the old day.
    ASSERT_TRUE(ui.choose("2026-01-05")) << ui.error();
    EXPECT_EQ(window()[0], "2026-01-05");
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.5);
    EXPECT_EQ(window()[0], "2026-01-05");
    ASSERT_TRUE(ui.tap("endTimeTimeButton")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker " + c.shown[3]), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("09:45")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    // Each picker changes one half only: the start keeps its time and the end keeps its day.
    EXPECT_EQ(window(), (PeriodTexts{"2026-01-05", c.shown[1], c.shown[2], "09:45"}));
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(lastForms[kPeriodAllocate].at("valid_time_start"), std::to_string(c.startOnJan5));
    EXPECT_EQ(lastForms[kPeriodAllocate].at("valid_time_end"), std::to_string(c.endAt0945));
    EXPECT_EQ(told, 1);
}

// The moments follow from the zone. In New York the start shows 19:00, so January 5 at 19:00 is
// January 6 00:00 UTC: 1767225600000 + 5 * 86400000 = 1767657600000. The end keeps January 30
// there, and 09:45 is 14:45 UTC, giving 1769784300000. In Shanghai the start becomes January 5
// 00:00 UTC, only 4 days later.
INSTANTIATE_TEST_SUITE_P(
    Zones, PeriodPasswordPickingTest,
    testing::Values(
        PeriodPickCase{
            "Asia/Shanghai", {"2026-01-01", "08:00", "2026-01-31", "08:00"}, 1767571200000, 1769823900000},
        PeriodPickCase{"UTC", {"2026-01-01", "00:00", "2026-01-31", "00:00"}, 1767571200000, 1769852700000},
        PeriodPickCase{
            "America/New_York", {"2025-12-31", "19:00", "2026-01-30", "19:00"}, 1767657600000, 1769784300000},
        PeriodPickCase{
            "Asia/Kolkata", {"2026-01-01", "05:30", "2026-01-31", "05:30"}, 1767571200000, 1769832900000}),
    [](const testing::TestParamInfo<PeriodPickCase>& info) {
        // Test names may hold only letters, digits and underscores, so a zone's slash cannot go in
        // as it is.
        return testing_support::zoneTestName(info.param.zone);
    });

TEST_F(PeriodPasswordDetailsTest, RevealingSendsOneRequestAndARevealedTextIsSaved) {
    open();
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->longTimeCustomPWTF->text(), "24681357");
    ASSERT_TRUE(ui.tap("隐藏密码")) << ui.error();
    EXPECT_EQ(screen->longTimeCustomPWTF->text(), "000000");
    // Shown again from what the first reveal brought; the count below stays at one request.
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    EXPECT_EQ(screen->longTimeCustomPWTF->text(), "24681357");
    EXPECT_EQ(count("pwd/pwd_no.do"), 1);

    ASSERT_TRUE(ui.clear("longTimeCustomPWTF")) << ui.error();
    ASSERT_TRUE(ui.type("longTimeCustomPWTF", "13572468")) << ui.error();
    ASSERT_TRUE(ui.clear("longTimePWDetailUserRemarkNameTF")) << ui.error();
    ASSERT_TRUE(ui.type("longTimePWDetailUserRemarkNameTF", "王师傅")) << ui.error();
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    // The text goes out because it was edited while it was shown.
    EXPECT_EQ(lastForms[kPeriodAllocate].at("pwd_text"), "13572468");
    EXPECT_EQ(lastForms[kPeriodAllocate].at("pwd_user_name"), "王师傅");
    EXPECT_EQ(storedText(21), "13572468");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(told, 1);

    // Hidden again, the text is not sent (the entry opened as the service holds it again).
    seedEntry(21, "3");
    open();
    ASSERT_TRUE(ui.tap("查看密码")) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.tap("隐藏密码")) << ui.error();
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    // After hiding, the field holds the zeros again; sending them would overwrite the real
    // password.
    EXPECT_EQ(lastForms[kPeriodAllocate].count("pwd_text"), 0u);
}

TEST_F(PeriodPasswordDetailsTest, ASaveTheServiceRefusesShowsItsMessageAndStays) {
    open();
    ASSERT_TRUE(ui.tap("startTimeDateButton")) << ui.error();
    // Later than the entry's end of 2026-01-31, so the window would end before it starts.
    ASSERT_TRUE(ui.choose("2026-02-10")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("结束时间须晚于开始时间"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    // The screen stays up with the user's input, and no success is announced.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(told, 0);
}

TEST_F(PeriodPasswordDetailsTest, DeletingNeedsYesAndTheIdentityCheck) {
    open();
    ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
    ui.settle();
    EXPECT_NE(ui.alertText().find("确认删除该密码?"), std::string::npos) << ui.alertText();
    // Answering no ends it here: neither the identity check nor the request follows.
    ASSERT_TRUE(ui.pressAlert("否"));
    ui.settle();
    EXPECT_EQ(count("pwd/disable.do"), 0);

    // Signed out, the identity check fails and nothing is sent.
    const auto token = SaveUserDataHelp::storedToken();
    SaveUserDataHelp::removeUser("token");
    ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.pressAlert("是"));
    ui.settle();
    EXPECT_EQ(count("pwd/disable.do"), 0);
    EXPECT_EQ(nav->topViewController(), screen);
    SaveUserDataHelp::saveUserMessage(*token, "token");

    // The third try on the same screen, which shows that the two abandoned ones left it usable.
    ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.pressAlert("是"));
    ui.settle();
    EXPECT_EQ(lastForms["pwd/disable.do"].at("pwd_no"), "21");
    EXPECT_EQ(lastForms["pwd/disable.do"].at("lock_id"), "3");
    EXPECT_EQ(storedText(21), "<none>");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Only the delete that went through was announced, and it closed the screen.
    EXPECT_EQ(told, 1);
}
