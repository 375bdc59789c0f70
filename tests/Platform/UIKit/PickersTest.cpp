#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Platform/UIKit/UIKitTest.h"
#include "tests/support/ScopedTimeZone.h"

using namespace uikit_test;

namespace {
// Provinces and their cities: choosing a province reloads the cities, as the address pickers do.
class Regions : public PickerViewDataSource, public PickerViewDelegate {
  public:
    std::vector<std::pair<std::string, std::vector<std::string>>> data{{"北京", {"东城区", "朝阳区"}},
                                                                       {"广东", {"广州", "深圳", "珠海"}}};
    std::vector<std::pair<int, int>> chosen;
    int numberOfComponents(PickerView&) override { return 2; }
    int numberOfRows(PickerView& p, int c) override {
        return c == 0 ? static_cast<int>(data.size())
                      : static_cast<int>(data[p.selectedRow(0)].second.size());
    }
    std::string titleForRow(PickerView& p, int row, int c) override {
        return c == 0 ? data[row].first : data[p.selectedRow(0)].second[row];
    }
    void didSelectRow(PickerView& p, int row, int c) override {
        chosen.emplace_back(c, row);
        if (c == 0) {
            p.reloadComponent(1);
            p.selectRow(0, 1);
        }
    }
};
}  // namespace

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
    ASSERT_TRUE(ui.choose("广东")) << ui.error();
    ASSERT_TRUE(ui.choose("深圳")) << ui.error();
    EXPECT_EQ(regions->chosen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    EXPECT_EQ(picker->dumpLine(), "picker: 广东 | 深圳");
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
    picker->setDate(0);
    EXPECT_EQ(picker->date(), newYear);
    EXPECT_EQ(picker->text(), "2026-01-01");
    root->view()->addSubview(picker);
    double changed = 0;
    picker->addTarget([&](Control& c) { changed = static_cast<DatePicker&>(c).date(); }, ValueChanged);
    ASSERT_TRUE(ui.choose("2026-03-15")) << ui.error();
    EXPECT_EQ(picker->text(), "2026-03-15");
    EXPECT_EQ(changed, picker->date());
    EXPECT_FALSE(ui.choose("15/03/2026"));
    picker->mode = DatePicker::Mode::Time;
    EXPECT_EQ(picker->text(), "00:00");  // the time of day kept through the change of day
    ASSERT_TRUE(ui.choose("00:30")) << ui.error();
    picker->mode = DatePicker::Mode::Date;
    EXPECT_EQ(picker->text(), "2026-03-15");  // a new time keeps the day
}

// The wheels show and take the phone's own time zone (TZ), the zone every button and request of the
// screens uses: a picked 09:45 is 09:45 of the phone, in every zone.
struct PickerZoneCase {
    const char* zone;
    const char* shownAtNoonUtc;                  // 2026-01-01 12:00 UTC on the wheels
    double jan1At0945, mar15At0945, jul1At2330;  // seconds since 1970 of those local times
};
void PrintTo(const PickerZoneCase& c, std::ostream* out) {
    *out << c.zone;
}

class DatePickerZoneTest : public PickersTest, public testing::WithParamInterface<PickerZoneCase> {};

TEST_P(DatePickerZoneTest, TheWheelsShowAndTakeThePhonesLocalTime) {
    const auto& c = GetParam();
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
        return testing_support::zoneTestName(info.param.zone);
    });
