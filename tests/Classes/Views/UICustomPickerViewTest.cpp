/*
 * Checks a picker whose columns depend on each other, using a delegate that reads real region
 * data. The delegate both supplies the rows and records what the picker asks of it: column
 * rebuilds, selection reports and button indexes. A choice by the user makes the picker request a
 * rebuild for each column to the right, then report the selected rows. Setting the delegate
 * already causes one rebuild, so the update counts in these tests start at one.
 */
#include "Classes/Views/UICustomPickerView.h"

#include "Classes/Core/Store/AddressDB.h"
#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

// Province, city and district columns from the region database, as the address screens feed it.
class RegionColumns : public UICustomPickerViewDelegate {
  public:
    // Braces with a single number give three empty columns here, not one column holding 3, so
    // indexing by component works before the first load.
    std::vector<std::vector<AddressModel>> columns{3};
    std::vector<std::pair<long, std::vector<long>>> updates;
    std::vector<std::vector<long>> reports;
    std::vector<long> buttons;

    long numberOfComponentsInPickerView(UICustomPickerView&) override { return 3; }
    long numberOfRowsInComponent(UICustomPickerView&, long c) override {
        return static_cast<long>(columns[static_cast<std::size_t>(c)].size());
    }
    std::string titleForRow(UICustomPickerView&, long row, long c) override {
        return columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(row)].name.value_or("");
    }
    double widthForComponent(UICustomPickerView&, long) override { return 100; }
    // Reloads the given column and those to its right, reading each parent's selected row from
    // rows. Component 0 also loads the provinces. With component 1 and rows {4, 0, 0}, column 1
    // gets the cities of province 4 and column 2 the districts of that province's first city.
    void updateDataSoureceForComponent(UICustomPickerView&, long component,
                                       const std::vector<long>& rows) override {
        updates.push_back({component, rows});
        if (component == 0) columns[0] = db.getProviences();
        // Columns must be filled from left to right, because column 2 looks up its parent in the
        // column 1 that was just rebuilt. Column 0 has no parent, hence the lower bound of 1.
        for (std::size_t c = static_cast<std::size_t>(std::max(component, 1L)); c < 3; ++c) {
            auto& parent = columns[c - 1];
            auto row = static_cast<std::size_t>(rows[c - 1]);
            // An empty parent column or a row past its end gives an empty column instead of an
            // out-of-range read.
            columns[c] = row < parent.size() ? db.getCityOrAreaFor(parent[row].code.value_or(""))
                                             : std::vector<AddressModel>{};
        }
    }
    void didSelectRowForRows(UICustomPickerView&, const std::vector<long>& rows) override {
        reports.push_back(rows);
    }
    void actionButtonClickedAtIndex(UICustomPickerView&, long index) override { buttons.push_back(index); }

  private:
    AddressDB db;
};

class UICustomPickerViewTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        regions = std::make_shared<RegionColumns>();
        picker = UICustomPickerView::create({0, 308, 320, 260});
        screen->view()->addSubview(picker);
        // This triggers the first load, so the columns are filled by the time a test body starts.
        picker->setDelegate(regions);
    }
    UICustomPickerViewPtr picker;
    std::shared_ptr<RegionColumns> regions;
};

TEST_F(UICustomPickerViewTest, LayoutAndFirstData) {
    EXPECT_EQ(picker->cancelButton()->frame(), Rect(0, 2, 80, 39));
    EXPECT_EQ(picker->ensureButton()->frame(), Rect(240, 2, 80, 39));
    // The wheel begins below the buttons, at 2 + 39 = 41, and takes the remaining 260 - 41 = 219.
    EXPECT_EQ(picker->pickerView()->frame(), Rect(0, 41, 320, 219));
    ASSERT_EQ(regions->updates.size(), 1u);
    EXPECT_EQ(regions->updates[0], (std::pair<long, std::vector<long>>{0, {0, 0, 0}}));
    ASSERT_EQ(picker->pickerView()->titleForRow(0, 0), "北京市");
    EXPECT_EQ(ui.dump(), "screen ViewController\n  [取消]\n  [确定]\n  picker: 北京市 | " +
                             regions->columns[1][0].name.value() + " | " +
                             regions->columns[2][0].name.value() + "\n");
}

TEST_F(UICustomPickerViewTest, ChoosingAProvinceRebuildsTheColumnsToItsRight) {
    // Moves the city column off row 0 first; otherwise the check that it returns to 0 would pass
    // without any reset.
    picker->setSelectedRow(1, 1, false);
    ASSERT_TRUE(ui.choose("河北省")) << ui.error();
    long hebei = picker->pickerView()->selectedRow(0);
    // One update from the first load, then one each for the city and district columns. Both carry
    // the rows already reset to 0.
    ASSERT_EQ(regions->updates.size(), 3u);
    EXPECT_EQ(regions->updates[1], (std::pair<long, std::vector<long>>{1, {hebei, 0, 0}}));
    EXPECT_EQ(regions->updates[2], (std::pair<long, std::vector<long>>{2, {hebei, 0, 0}}));
    EXPECT_EQ(regions->reports, (std::vector<std::vector<long>>{{hebei, 0, 0}}));
    EXPECT_EQ(picker->pickerView()->selectedRow(1), 0);
    EXPECT_EQ(picker->pickerView()->selectedRow(2), 0);
    EXPECT_EQ(ui.dump(), "screen ViewController\n  [取消]\n  [确定]\n  picker: 河北省 | 石家庄市 | " +
                             regions->columns[2][0].name.value() + "\n");

    ASSERT_TRUE(ui.choose("唐山市")) << ui.error();
    EXPECT_EQ(regions->updates.back(), (std::pair<long, std::vector<long>>{2, {hebei, 1, 0}}));
    // A new city adds a single update, since only the district column lies to its right.
    EXPECT_EQ(regions->updates.size(), 4u);
}

TEST_F(UICustomPickerViewTest, TheLastColumnOnlyReports) {
    // Row 1 is chosen below, so the first city needs at least two districts.
    ASSERT_GT(regions->columns[2].size(), 1u);
    ASSERT_TRUE(ui.choose(regions->columns[2][1].name.value())) << ui.error();
    EXPECT_EQ(regions->updates.size(), 1u);
    EXPECT_EQ(regions->reports, (std::vector<std::vector<long>>{{0, 0, 1}}));
}

TEST_F(UICustomPickerViewTest, SelectingInCodeDoesNotCascade) {
    picker->setSelectedRow(2, 2, false);
    picker->setSelectedRow(3, 0, true);
    EXPECT_EQ(picker->pickerView()->selectedRow(2), 2);
    EXPECT_EQ(regions->updates.size(), 1u);
    EXPECT_TRUE(regions->reports.empty());
}

TEST_F(UICustomPickerViewTest, TheButtonsReportTheirIndexes) {
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    // The confirm button reports 1 and the cancel button 0; the list is in the order of the taps.
    EXPECT_EQ(regions->buttons, (std::vector<long>{1, 0}));
    EXPECT_EQ(picker->superview(), screen->view());  // the picker does not hide itself
}

TEST_F(UICustomPickerViewTest, NoDelegateLoadsNothing) {
    auto other = UICustomPickerView::create({0, 0, 320, 260});
    other->setDelegate(nullptr);
    EXPECT_EQ(other->pickerView()->numberOfComponents(), 0);
}

}  // namespace
}  // namespace views_test
