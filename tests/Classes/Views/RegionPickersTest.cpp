// The region pickers on a small region fixture: preselection, the cascade, the choice's text and code,
// the region text of a code, and the names-only picker over its property list.
#include "Classes/Views/HFLocationPickerView.h"
#include "Classes/Views/LocationPickerView.h"
#include "Classes/Views/RegionWheel.h"
#include "tests/Classes/Views/ViewsTest.h"
#include "tests/support/RegionFixture.h"

namespace views_test {
namespace {

class RegionPickersTest : public ViewsTest {
  protected:
    // The region data is made after the base set-up and released before the base tear-down, so it
    // lives strictly inside the base fixture's lifetime.
    void SetUp() override {
        ViewsTest::SetUp();
        regions = std::make_unique<testing_support::RegionFixture>();
    }
    void TearDown() override {
        regions.reset();
        ViewsTest::TearDown();
    }

    // The picker joins the screen's view so that the ui helper can find its rows and buttons. The
    // caller shares ownership and may remove it again.
    HFLocationPickerViewPtr makePicker() {
        auto picker = HFLocationPickerView::create({0, 200, 320, 282});
        screen->view()->addSubview(picker);
        return picker;
    }
    // The three shown rows, "|"-joined.
    static std::string shown(const HFLocationPickerView& picker) {
        auto wheel = picker.addressPickerView();
        std::string out;
        // A column without a selection can report a negative row, so row 0 is asked for instead.
        // An empty column then adds an empty text, which is why a province without cities reads
        // "无城省||".
        for (int c = 0; c < 3; ++c)
            out += (c ? "|" : "") + wheel->titleForRow(std::max(0, wheel->selectedRow(c)), c);
        return out;
    }

    std::unique_ptr<testing_support::RegionFixture> regions;
};

// The expected rows fit a match level by level, with the first row taken wherever a level misses.
// For 130199 the province 13 and the city 1301 are found but no district is, so 长安区 is selected
// and the code reads back as 130102. The code reported is that of the selected rows, not the one
// passed in.
TEST_F(RegionPickersTest, PreselectionFromACode) {
    struct Case {
        // Optional, so that an absent code and a blank one are separate cases.
        std::optional<std::string> code;
        const char* rows;
        const char* regionCode;
        const char* text;
    };
    const Case cases[] = {
        // Blank, absent or too short: the row whose id is "2".
        {"", "河北省|唐山市|路南区", "130202", "河北省唐山市路南区"},
        {std::nullopt, "河北省|唐山市|路南区", "130202", "河北省唐山市路南区"},
        {"13", "河北省|唐山市|路南区", "130202", "河北省唐山市路南区"},
        {"130104", "河北省|石家庄市|桥西区", "130104", "河北省石家庄市桥西区"},
        // A city's first district and a district that matches nothing select alike.
        {"130102", "河北省|石家庄市|长安区", "130102", "河北省石家庄市长安区"},
        {"130199", "河北省|石家庄市|长安区", "130102", "河北省石家庄市长安区"},
        {"139999", "河北省|石家庄市|长安区", "130102", "河北省石家庄市长安区"},
        {"990000", "北京市|市辖区|东城区", "110101", "北京市市辖区东城区"},
        {"150000", "无城省||", "150000", "无城省"},
        {"310115", "上海市|市辖区|浦东新区", "310115", "上海市市辖区浦东新区"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("(none)"));
        // A new picker for each case keeps one preselection from hiding a failure in the next, and
        // removing it at the end keeps the pickers from piling up on the screen.
        auto picker = makePicker();
        picker->setDefaultCode(c.code);
        EXPECT_EQ(shown(*picker), c.rows);
        EXPECT_EQ(picker->regionCode(), c.regionCode);
        EXPECT_EQ(picker->regionAddress(), c.text);
        picker->removeFromSuperview();
    }
}

// Turning one wheel resets the wheels to its right to their first rows, and the handler hears of a
// choice only when 确定 is tapped.
TEST_F(RegionPickersTest, TheCascadeAndTheChoice) {
    auto picker = makePicker();
    std::vector<std::pair<std::optional<std::string>, std::string>> reported;
    picker->setFinishSelectedHandle(
        [&](std::optional<std::string> code, const std::string& text) { reported.emplace_back(code, text); });
    // The handler set above must survive this call, because the reports checked at the end come
    // through it.
    picker->setFinishSelectedHandle(nullptr);  // ignored
    picker->setDefaultCode("130104");
    ASSERT_TRUE(ui.choose("上海市")) << ui.error();
    EXPECT_EQ(shown(*picker), "上海市|市辖区|黄浦区");
    // Coming back to 河北省 selects its first city and district. The earlier 桥西区, preselected by
    // 130104, is not remembered.
    ASSERT_TRUE(ui.choose("河北省")) << ui.error();
    EXPECT_EQ(shown(*picker), "河北省|石家庄市|长安区");
    ASSERT_TRUE(ui.choose("唐山市")) << ui.error();
    EXPECT_EQ(shown(*picker), "河北省|唐山市|路南区");
    EXPECT_EQ(picker->regionCode(), "130202");
    // A district with a blank code gives its city's code; the text keeps all three names.
    ASSERT_TRUE(ui.choose("空码区")) << ui.error();
    // The blank district code is replaced by the code one level up, 130200 for 唐山市.
    EXPECT_EQ(picker->regionCode(), "130200");
    EXPECT_EQ(picker->regionAddress(), "河北省唐山市空码区");
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    // A province without cities: its own code and name.
    ASSERT_TRUE(ui.choose("无城省")) << ui.error();
    EXPECT_EQ(shown(*picker), "无城省||");
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    using Reported = std::vector<std::pair<std::optional<std::string>, std::string>>;
    // Two taps on 确定 give exactly two reports; the turns of the wheels in between add none.
    EXPECT_EQ(reported, (Reported{{"130200", "河北省唐山市空码区"}, {"150000", "无城省"}}));
    // The picker stays: its owner removes it.
    EXPECT_TRUE(picker->superview());
}

TEST_F(RegionPickersTest, NoProvinceRowsLeaveTheCodeAbsent) {
    // The old fixture is released first. Assigning the new one directly would build it while the
    // old one was still alive.
    regions.reset();
    regions = std::make_unique<testing_support::RegionFixture>(std::vector<testing_support::RegionRow>{});
    auto picker = makePicker();
    // The outer optional tells whether the handler ran, the inner one is the code it was given.
    // Assigning an absent code still fills the outer one, so "called without a code" and "never
    // called" stay apart.
    std::optional<std::optional<std::string>> reported;
    picker->setFinishSelectedHandle(
        [&](std::optional<std::string> code, const std::string&) { reported = code; });
    picker->setDefaultCode("310115");
    // Three empty texts joined by two bars.
    EXPECT_EQ(shown(*picker), "||");
    EXPECT_EQ(picker->regionCode(), std::nullopt);
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(reported);
    EXPECT_EQ(*reported, std::nullopt);
    AddressDB db;
    EXPECT_EQ(RegionWheel::regionCodeToRegionName("310115", db), "");
}

// The wheel itself substitutes nothing: a blank or short code selects the first rows.
TEST_F(RegionPickersTest, TheWheelWithoutAUsableCode) {
    // The wheel is used here without the picker view around it. The same blank code gives
    // 河北省唐山市路南区 through the picker, so that default comes from the picker and not from the wheel.
    auto picker = PickerView::create();
    auto wheel = RegionWheel::create(picker);
    for (const std::optional<std::string>& code :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("130")}) {
        // "130" selects 北京市 although its first two characters belong to 河北省: below four characters
        // nothing is looked up.
        wheel->getALlDBData(code);
        EXPECT_EQ(wheel->currentRegion().text, "北京市市辖区东城区");
        EXPECT_EQ(wheel->currentRegion().code, "110101");
    }
    wheel->getALlDBData("1301");  // four characters name a province and a city
    EXPECT_EQ(wheel->currentRegion().text, "河北省石家庄市长安区");
}

// Outside the municipalities the text stops as soon as a level lands on its first row. 130104
// gives only 河北省, because 石家庄市 is the first city, even though 桥西区 is not the first district.
// 130299 matches no district, falls to the first one, and so ends at 唐山市 just as 130202 does.
TEST_F(RegionPickersTest, TheRegionTextOfACode) {
    AddressDB db;
    const std::pair<const char*, const char*> cases[] = {
        {"310115", "上海市市辖区浦东新区"},
        {"310101", "上海市市辖区黄浦区"},  // first city and first district still named in a municipality
        {"110108", "北京市市辖区海淀区"},
        {"130104", "河北省"},        // elsewhere the first city ends the text
        {"130202", "河北省唐山市"},  // and so does the first district
        {"130299", "河北省唐山市"},
        {"150000", "无城省"},
        {"990000", "北京市市辖区东城区"},  // misses pick the first rows
        {"13", ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(RegionWheel::regionCodeToRegionName(code, db), text) << code;
}

TEST_F(RegionPickersTest, TheWheelLooksLikeTheForm) {
    auto picker = makePicker();
    picker->setDefaultCode("110108");
    EXPECT_EQ(picker->sureButton()->frame(), Rect(0, 0, 320, 40));
    EXPECT_EQ(picker->addressPickerView()->frame(), Rect(0, 51, 320, 216));
    EXPECT_TRUE(ui.exists("省／直辖市"));
    EXPECT_TRUE(ui.exists("区／县"));
    auto& wheel = *picker->addressPickerView();
    // The three columns share the picker's width of 320 equally.
    EXPECT_DOUBLE_EQ(picker->wheel()->widthForComponent(wheel, 0), 320.0 / 3);
    // Asks for row 1 of column 2, the second district of 北京市, with no old view offered for reuse.
    // The cast gives null if the row is not a label, hence the assertion before its text is read.
    auto row = std::dynamic_pointer_cast<Label>(picker->wheel()->viewForRow(wheel, 1, 2, nullptr));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "海淀区");
    EXPECT_EQ(row->font.pointSize, 14);
    // Row 0 is 北京市 in this fixture, so a full district code does not lead to the row of its
    // province 河北省 in this lookup.
    EXPECT_EQ(RegionWheel::getIntegerCountWithCode("130104", picker->wheel()->provinceArray), 0);
}

// --- The names-only picker

constexpr const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>河北省</key><array><string>130000</string><dict>
  <key>唐山市</key><array><string>路南区</string><string>路北区</string></array>
  <key>石家庄市</key><array><string>长安区</string></array>
</dict></array>
<key>北京市</key><array><dict>
  <key>北京市</key><array><string>东城区</string><string>海淀区</string></array>
</dict></array>
<key>空省</key><array/>
</dict></plist>)";

// Builds on the region fixture for its screen and for writing the property list. A test must write
// the list before calling open, since the titles are read from the picker right after it is
// created. The list mixes shapes on purpose for the parser: 河北省 has a text before its dictionary,
// 北京市 has the dictionary alone, and 空省 has an empty array.
class LocationPickerTest : public RegionPickersTest {
  protected:
    // The handler keeps a reference to the vector, so the vector must outlive the picker.
    LocationPickerViewPtr open(std::vector<std::vector<std::string>>& reports) {
        auto picker = LocationPickerView::create();
        picker->setDismissHandle(
            [&reports](const std::vector<std::string>& titles) { reports.push_back(titles); });
        return picker;
    }
    // Collects the titles from all pickers a test opens, in the order they were confirmed.
    std::vector<std::vector<std::string>> reports;
};

TEST_F(LocationPickerTest, FileOrderPreselectionAndTheResult) {
    regions->writeAddressPlist(kPlist);
    auto picker = open(reports);
    EXPECT_EQ(picker->frame(), Screen::bounds());
    // The titles keep the order of the file: 河北省 stands before 北京市 and is therefore what an
    // untouched picker selects.
    EXPECT_EQ(picker->provinceTitleArray(), (std::vector<std::string>{"河北省", "北京市", "空省"}));
    EXPECT_EQ(picker->cityTitleArray(), (std::vector<std::string>{"唐山市", "石家庄市"}));
    EXPECT_EQ(picker->areaTitleArray(), (std::vector<std::string>{"路南区", "路北区"}));
    picker->setSelectedTitles({"北京市", "北京市", "海淀区"});
    // 北京市 is the second province, its city of the same name the only one, and 海淀区 the second
    // district.
    EXPECT_EQ(picker->rows(), (std::vector<long>{1, 0, 1}));
    picker->show();
    // Gives the sliding panel time to reach its place before its frame is read.
    ui.wait(0.3);
    EXPECT_EQ(picker->customPicker()->frame(), Rect(0, Screen::height() - 255, Screen::width(), 255));
    EXPECT_NE(ui.dump().find("picker: 北京市 | 北京市 | 海淀区"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{{"北京市", "北京市", "海淀区"}}));
    ui.wait(0.3);
    EXPECT_FALSE(picker->superview());
}

// The titles are applied all together or not at all. A miss on the last level counts as much as
// one on the first, and so does a list with only two titles.
TEST_F(LocationPickerTest, ATitleNotFoundChangesNothing) {
    regions->writeAddressPlist(kPlist);
    const std::vector<std::vector<std::string>> misses = {{"河北省", "保定市", "竞秀区"},
                                                          {"河北省", "唐山市", "开平区"},
                                                          {"山西省", "唐山市", "路南区"},
                                                          {"河北省", "唐山市"}};
    for (const auto& titles : misses) {
        auto picker = open(reports);
        picker->setSelectedTitles(titles);
        EXPECT_EQ(picker->rows(), (std::vector<long>{0, 0, 0}));
        picker->show();
        ASSERT_TRUE(ui.tap("确定")) << ui.error();
        ui.wait(0.3);
    }
    // One report per miss; checking the count first keeps the loop below from passing on an empty
    // list.
    ASSERT_EQ(reports.size(), misses.size());
    for (const auto& report : reports)
        EXPECT_EQ(report, (std::vector<std::string>{"河北省", "唐山市", "路南区"}));
}

TEST_F(LocationPickerTest, TurningAWheelAndCancelling) {
    regions->writeAddressPlist(kPlist);
    auto picker = open(reports);
    picker->show();
    ui.wait(0.3);
    ASSERT_TRUE(ui.choose("石家庄市")) << ui.error();
    // The districts are reloaded for the new city, and the district row goes back to 0.
    EXPECT_EQ(picker->areaTitleArray(), (std::vector<std::string>{"长安区"}));
    EXPECT_EQ(picker->rows(), (std::vector<long>{0, 1, 0}));
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.3);
    EXPECT_FALSE(picker->superview());
    // A tap outside the picker cancels too.
    picker = open(reports);
    picker->show();
    ui.wait(0.3);
    // The panel takes only the lowest 255 points of the screen, and this point lies above it.
    ASSERT_TRUE(ui.tapAt({160, 100})) << ui.error();
    ui.wait(0.3);
    EXPECT_FALSE(picker->superview());
    // The vector is shared by both pickers, so this covers the button as well as the tap outside.
    EXPECT_TRUE(reports.empty());
}

TEST_F(LocationPickerTest, AnUnreadableListGivesThreeEmptyTexts) {
    // Confirming with nothing to choose from still reports three titles, so a handler can index
    // them without checking the size.
    regions->writeAddressPlist("not a property list");
    auto picker = open(reports);
    EXPECT_TRUE(picker->provinceTitleArray().empty());
    picker->show();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{{"", "", ""}}));
}

// The shipped list names a municipality's city after it, as the installer's form presets it.
TEST(ShippedAddressList, MunicipalitiesNameTheirCityAfterThemselves) {
    // Reads the bundled resource rather than a list written by the fixture, so changing that file
    // can fail this test.
    auto file = platform::Bundle::pathForResource("Address", "plist");
    ASSERT_TRUE(file);
    auto provinces = readAddressPlist(*file);
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(provinces.size(), 31u);
    EXPECT_EQ(provinces[0].name, "北京市");
    ASSERT_EQ(provinces[0].cities.size(), 1u);
    EXPECT_EQ(provinces[0].cities[0].name, "北京市");
    EXPECT_EQ(provinces[0].cities[0].areas[5], "海淀区");
    EXPECT_EQ(provinces[2].name, "河北省");
    EXPECT_EQ(provinces[2].cities[0].name, "石家庄市");
}

}  // namespace
}  // namespace views_test
