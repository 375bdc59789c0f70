#include "Platform/Foundation/Environment.h"
#include "tests/Platform/UIKit/UIKitTest.h"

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
    auto picker = DatePicker::create();
    picker->mode = DatePicker::Mode::Date;
    picker->minimumDate = 1767225600;  // 2026-01-01 00:00 UTC, 08:00 in Shanghai
    picker->setDate(0);
    EXPECT_EQ(picker->date(), 1767225600);
    EXPECT_EQ(picker->text(), "2026-01-01");
    root->view()->addSubview(picker);
    double changed = 0;
    picker->addTarget([&](Control& c) { changed = static_cast<DatePicker&>(c).date(); }, ValueChanged);
    ASSERT_TRUE(ui.choose("2026-03-15")) << ui.error();
    EXPECT_EQ(picker->text(), "2026-03-15");
    EXPECT_EQ(changed, picker->date());
    EXPECT_FALSE(ui.choose("15/03/2026"));
    picker->mode = DatePicker::Mode::Time;
    platform::Settings::shared().set("timeZoneOffset", "0");
    EXPECT_EQ(picker->text(), "00:00");  // the time kept, 08:00 in Shanghai, is 00:00 UTC
}
