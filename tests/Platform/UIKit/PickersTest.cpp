/*
 * Checks the wheel pickers by choosing values through the ui helper, as a user would, and
 * comparing the text they show with the values they report. A picker with two dependent columns is
 * fed by Regions, which is both its data source and its delegate, so a choice in the first column
 * changes what the second is asked for. The date picker is tested for its lower limit, for keeping
 * the day or the time when its mode changes, and for refusing malformed or impossible input with
 * an exact message. A parameterised test repeats the date work in several time zones against fixed
 * seconds since 1970.
 */
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Platform/UIKit/UIKitTest.h"
#include "tests/support/ScopedTimeZone.h"

using namespace uikit_test;

namespace {
// Provinces and their cities: choosing a province reloads the cities, as the address pickers do.
class Regions : public PickerViewDataSource, public PickerViewDelegate {
  public:
    // The lists differ in length, two cities against three, so a city row that is valid for one
    // province may not exist for the other.
    std::vector<std::pair<std::string, std::vector<std::string>>> data{{"北京", {"东城区", "朝阳区"}},
                                                                       {"广东", {"广州", "深圳", "珠海"}}};
    // Pairs of component and row, in the order the delegate is told of them.
    std::vector<std::pair<int, int>> chosen;
    int numberOfComponents(PickerView&) override { return 2; }
    // The number of cities depends on the province selected at that moment, so the picker has to
    // ask again after component 0 changes. titleForRow reads the same selection, which keeps
    // counts and titles in step.
    int numberOfRows(PickerView& p, int c) override {
        return c == 0 ? static_cast<int>(data.size())
                      : static_cast<int>(data[p.selectedRow(0)].second.size());
    }
    std::string titleForRow(PickerView& p, int row, int c) override {
        return c == 0 ? data[row].first : data[p.selectedRow(0)].second[row];
    }
    // Records the choice, then resets the cities when the province changed. The reload comes first
    // so that row 0 is selected in the new list; keeping the old row could point past its end, as
    // row 2 of three would in a list of two. Selecting in code does not call back here, so the
    // reset is neither recorded nor recursive.
    void didSelectRow(PickerView& p, int row, int c) override {
        chosen.emplace_back(c, row);
        if (c == 0) {
            p.reloadComponent(1);
            p.selectRow(0, 1);
        }
    }
};
}  // namespace

// Only the root screen is shared. A picker has to be added to its view before ui.choose can find
// it.
class PickersTest : public UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        root = ViewController::create();
        show(root);
    }
    ViewControllerPtr root;
};

TEST_F(PickersTest, ChoosingARowCascades) {
    auto regions = std::make_shared<Regions>();
    auto picker = PickerView::create({0, 300, 320, 216});
    picker->dataSource = regions;
    picker->delegate = regions;
    picker->reloadAllComponents();
    root->view()->addSubview(picker);
    EXPECT_EQ(picker->dumpLine(), "picker: 北京 | 东城区");
    // The choice is made by title: 广东 is row 1 of component 0 and 深圳 is row 1 of component 1,
    // which gives {0, 1} and {1, 1}. The second title exists only once the cities have been
    // reloaded for the new province.
    ASSERT_TRUE(ui.choose("广东")) << ui.error();
    ASSERT_TRUE(ui.choose("深圳")) << ui.error();
    EXPECT_EQ(regions->chosen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    EXPECT_EQ(picker->dumpLine(), "picker: 广东 | 深圳");
    // No row has this title, so the choice fails.
    EXPECT_FALSE(ui.choose("上海"));
    picker->selectRow(0, 0);  // in code: no delegate call
    EXPECT_EQ(regions->chosen.size(), 2u);
}

TEST_F(PickersTest, TheDatePickerKeepsItsLimits) {
    // Midnight of new year's day in the phone's zone, whichever that is.
    const double newYear =
        platform::toSeconds(*platform::date::parse("2026-01-01 00:00", "yyyy-MM-dd HH:mm"));
    auto picker = DatePicker::create();
    picker->mode = DatePicker::Mode::Date;
    picker->minimumDate = newYear;
    // Zero is the start of 1970, far below the minimum, so the picker moves to the minimum instead
    // of keeping it.
    picker->setDate(0);
    EXPECT_EQ(picker->date(), newYear);
    EXPECT_EQ(picker->text(), "2026-01-01");
    root->view()->addSubview(picker);
    double changed = 0;
    // Takes the date from inside the callback, so the later comparison shows that the new value
    // was already in place when the change was announced.
    picker->addTarget([&](Control& c) { changed = static_cast<DatePicker&>(c).date(); }, ValueChanged);
    ASSERT_TRUE(ui.choose("2026-03-15")) << ui.error();
    EXPECT_EQ(picker->text(), "2026-03-15");
    EXPECT_EQ(changed, picker->date());
    EXPECT_FALSE(ui.choose("15/03/2026"));
    // Changing the mode alters what is shown and what ui.choose accepts, while the date underneath
    // stays.
    picker->mode = DatePicker::Mode::Time;
    EXPECT_EQ(picker->text(), "00:00");  // the time of day kept through the change of day
    ASSERT_TRUE(ui.choose("00:30")) << ui.error();
    picker->mode = DatePicker::Mode::Date;
    EXPECT_EQ(picker->text(), "2026-03-15");  // a new time keeps the day
}

// A date the wheels cannot show, or one written another way, was turned into another date in silence
// (2030-02-30 into 2030-03-02, the day-first 02-01-2030 into the year 7): it is refused, naming the form
// the wheels take, and the wheels stay.
TEST_F(PickersTest, TheDatePickerRefusesADateThatDoesNotExistOrIsWrittenAnotherWay) {
    auto picker = DatePicker::create();
    root->view()->addSubview(picker);
    // Eight in the morning, not midnight, so that a refused entry which still reset the time would
    // show as a changed date.
    const double start = platform::toSeconds(*platform::date::parse("2026-01-01 08:00", "yyyy-MM-dd HH:mm"));
    using Mode = DatePicker::Mode;
    // One row per entry: the mode it is typed in, the text, and the full message expected. The
    // refusals are of two kinds, text in the right form that names no real date or time, and text
    // in another form.
    const struct {
        Mode mode;
        const char* text;
        std::string error;  // empty: taken
    } cases[] = {
        {Mode::Date, "2030-02-30",
         "\"2030-02-30\" is no date: February 2030 has 28 days (choose yyyy-MM-dd, as 2030-01-02)"},
        {Mode::Date, "2028-02-30",
         "\"2028-02-30\" is no date: February 2028 has 29 days (choose yyyy-MM-dd, as 2030-01-02)"},
        {Mode::Date, "2030-04-31",
         "\"2030-04-31\" is no date: April 2030 has 30 days (choose yyyy-MM-dd, as 2030-01-02)"},
        {Mode::Date, "2030-13-01",
         "\"2030-13-01\" is no date: a month is 01 to 12 (choose yyyy-MM-dd, as 2030-01-02)"},
        {Mode::Date, "2030-00-10",
         "\"2030-00-10\" is no date: a month is 01 to 12 (choose yyyy-MM-dd, as 2030-01-02)"},
        {Mode::Date, "2030-01-00",
         "\"2030-01-00\" is no date: January 2030 has 31 days (choose yyyy-MM-dd, as 2030-01-02)"},
        {Mode::Date, "02-01-2030",
         "\"02-01-2030\" is not written yyyy-MM-dd: the date picker takes it so (choose 2030-01-02)"},
        {Mode::Date, "2030-1-2",
         "\"2030-1-2\" is not written yyyy-MM-dd: the date picker takes it so (choose 2030-01-02)"},
        {Mode::Date, "2030-01-02 09:45",
         "\"2030-01-02 09:45\" is not written yyyy-MM-dd: the date picker takes it so (choose 2030-01-02)"},
        {Mode::Date, "2028-02-29", ""},
        {Mode::Time, "24:00", "\"24:00\" is no time: an hour is 00 to 23 (choose HH:mm, as 09:45)"},
        {Mode::Time, "09:60", "\"09:60\" is no time: a minute is 00 to 59 (choose HH:mm, as 09:45)"},
        {Mode::Time, "9:45", "\"9:45\" is not written HH:mm: the date picker takes it so (choose 09:45)"},
        {Mode::Time, "23:59", ""},
        {Mode::DateAndTime, "2030-02-29 10:00",
         "\"2030-02-29 10:00\" is no date: February 2030 has 28 days (choose yyyy-MM-dd HH:mm, as 2030-01-02 "
         "09:45)"},
        {Mode::DateAndTime, "2030-01-02",
         "\"2030-01-02\" is not written yyyy-MM-dd HH:mm: the date picker takes it so (choose 2030-01-02 "
         "09:45)"},
        {Mode::DateAndTime, "2030-12-31 00:00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        picker->mode = c.mode;
        // Put back for each row, so an accepted entry cannot leak into the next and start is the
        // right value to compare with after a refusal.
        picker->setDate(start);
        const bool taken = ui.choose(c.text);
        EXPECT_EQ(taken, c.error.empty()) << ui.error();
        if (c.error.empty()) {
            // An accepted text has to come back from the wheels exactly as it was written.
            EXPECT_EQ(picker->text(), c.text);
        } else {
            EXPECT_EQ(ui.error(), c.error);
            EXPECT_EQ(picker->date(), start);
        }
    }
}

// The wheels show and take the phone's own time zone (TZ), the zone every button and request of the
// screens uses: a picked 09:45 is 09:45 of the phone, in every zone.
struct PickerZoneCase {
    const char* zone;
    // The same instant read in the case's zone: 12:00 UTC is 07:00 in New York and 17:30 in
    // Kolkata.
    const char* shownAtNoonUtc;                  // 2026-01-01 12:00 UTC on the wheels
    // For 09:45 on 1 January, UTC gives 1767260700; New York, five hours behind, is 18000 more,
    // and Kolkata, five and a half ahead, is 19800 less.
    double jan1At0945, mar15At0945, jul1At2330;  // seconds since 1970 of those local times
};
// GoogleTest finds this by its name and argument types and uses it to print the parameter; without
// it a failure would show the struct as raw bytes.
void PrintTo(const PickerZoneCase& c, std::ostream* out) {
    *out << c.zone;
}

// Takes the shown root screen from PickersTest and adds the parameter, so the suite runs once for
// each zone listed below.
class DatePickerZoneTest : public PickersTest, public testing::WithParamInterface<PickerZoneCase> {};

TEST_P(DatePickerZoneTest, TheWheelsShowAndTakeThePhonesLocalTime) {
    const auto& c = GetParam();
    // Set before the picker is made and kept to the end of the test, so that showing, choosing and
    // reading the date all happen in the same zone.
    testing_support::ScopedTimeZone phone(c.zone);
    auto picker = DatePicker::create();
    root->view()->addSubview(picker);
    picker->setDate(1767268800);
    EXPECT_EQ(picker->text(), c.shownAtNoonUtc);
    EXPECT_NE(ui.dump().find("date picker " + std::string(c.shownAtNoonUtc)), std::string::npos) << ui.dump();

    picker->mode = DatePicker::Mode::Time;
    ASSERT_TRUE(ui.choose("09:45")) << ui.error();
    EXPECT_EQ(picker->date(), c.jan1At0945);
    EXPECT_EQ(picker->text(), "09:45");

    // A new day keeps the time of day, across a change to summer time too.
    picker->mode = DatePicker::Mode::Date;
    ASSERT_TRUE(ui.choose("2026-03-15")) << ui.error();
    // In New York the offset is four hours by this date, not five: 1773582300 is 14400 above the
    // UTC value. Adding whole days of 86400 seconds to the January date would miss by an hour.
    EXPECT_EQ(picker->date(), c.mar15At0945);
    EXPECT_EQ(picker->text(), "2026-03-15");

    picker->mode = DatePicker::Mode::DateAndTime;
    ASSERT_TRUE(ui.choose("2026-07-01 23:30")) << ui.error();
    EXPECT_EQ(picker->date(), c.jul1At2330);
    EXPECT_EQ(picker->text(), "2026-07-01 23:30");
}

INSTANTIATE_TEST_SUITE_P(
    Zones, DatePickerZoneTest,
    testing::Values(PickerZoneCase{"UTC", "2026-01-01 12:00", 1767260700, 1773567900, 1782948600},
                    PickerZoneCase{"America/New_York", "2026-01-01 07:00", 1767278700, 1773582300,
                                   1782963000},
                    PickerZoneCase{"Asia/Kolkata", "2026-01-01 17:30", 1767240900, 1773548100, 1782928800}),
    [](const testing::TestParamInfo<PickerZoneCase>& info) {
        // Test names may hold only letters, digits and underscores, so a zone such as Asia/Kolkata
        // cannot be used as it stands.
        return testing_support::zoneTestName(info.param.zone);
    });
