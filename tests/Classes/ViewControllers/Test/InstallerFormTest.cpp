// The installer's form through the driver: the area label built from the picker's titles, the two
// check-box rows, the input block, and the scroll view lifted above the keyboard for a covered field
// with the area row closed to touches while the keyboard is up.
#include "Classes/ViewControllers/Test/InstallerBandLockInfoVC.h"
#include "Classes/Views/LocationPickerView.h"
#include "tests/Classes/ViewControllers/Test/TestToolsFixture.h"

using namespace test_tools_test;

namespace {

class InstallerFormTest : public TestToolsTest {
  protected:
    std::shared_ptr<InstallerBandLockInfoVC> openForm() {
        auto form = open<InstallerBandLockInfoVC>("InstallerBandLockInfoVC");
        ui.settle();
        return form;
    }
    // The picker over the form, if one shows.
    std::shared_ptr<LocationPickerView> shownPicker() {
        for (const auto& view : window->subviews())
            if (auto picker = std::dynamic_pointer_cast<LocationPickerView>(view)) return picker;
        return nullptr;
    }
    bool pickArea(const std::vector<std::string>& titles) {
        if (!ui.tap("areaButton")) return false;
        ui.wait(0.3);
        auto picker = shownPicker();
        if (!picker) return false;
        for (const auto& title : titles)
            if (!ui.choose(title)) return false;
        if (!ui.tap("确定")) return false;
        ui.wait(0.3);
        return !shownPicker();
    }
    // Begins editing the field, waits for the lift, and returns the scroll view's offset.
    Point offsetEditing(const std::shared_ptr<InstallerBandLockInfoVC>& form, const std::string& field) {
        EXPECT_TRUE(ui.tap(field)) << ui.error();
        ui.wait(0.5);
        return form->contentScrollView->contentOffset();
    }
};

}  // namespace

TEST_F(InstallerFormTest, TheAreaLabelLeavesOutTitlesItAlreadyHolds) {
    struct Case {
        std::vector<std::string> titles;
        const char* text;
    };
    const Case cases[] = {
        {{"北京市", "北京市", "海淀区"}, "北京市海淀区"},
        {{"上海市", "上海市", "浦东新区"}, "上海市浦东新区"},
        {{"河北省", "石家庄市", "长安区"}, "河北省石家庄市长安区"},
        {{"河北省", "唐山市", "唐山"}, "河北省唐山市"},
    };
    for (const auto& c : cases) EXPECT_EQ(InstallerBandLockInfoVC::areaText(c.titles), c.text);

    auto form = openForm();
    EXPECT_EQ(form->titlesArray, (std::vector<std::string>{"北京市", "北京市", "海淀区"}));
    // The picker opens on the preset; confirming it gives the preset's text.
    ASSERT_TRUE(ui.tap("areaButton")) << ui.error();
    ui.wait(0.3);
    ASSERT_TRUE(shownPicker());
    EXPECT_NE(ui.dump().find("picker: 北京市 | 北京市 | 海淀区"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.3);
    EXPECT_EQ(form->addressAreaLabel->text(), "北京市海淀区");

    ASSERT_TRUE(pickArea({"河北省", "石家庄市", "长安区"})) << ui.dump();
    EXPECT_EQ(form->addressAreaLabel->text(), "河北省石家庄市长安区");
    EXPECT_EQ(form->titlesArray, (std::vector<std::string>{"河北省", "石家庄市", "长安区"}));
    // The next picker opens on the last choice; cancelling it changes nothing.
    ASSERT_TRUE(ui.tap("areaButton")) << ui.error();
    ui.wait(0.3);
    EXPECT_NE(ui.dump().find("picker: 河北省 | 石家庄市 | 长安区"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.3);
    EXPECT_EQ(form->addressAreaLabel->text(), "河北省石家庄市长安区");
}

TEST_F(InstallerFormTest, CheckBoxRowsAndTheHiddenInputBlock) {
    auto form = openForm();
    const auto sent = paths.size();
    EXPECT_EQ(form->doorTypeSegment->items(), (std::vector<std::string>{"外门", "内门"}));
    EXPECT_EQ(form->installTypeSegment->items(), (std::vector<std::string>{"左内", "左外", "右内", "右外"}));
    const auto holder = form->doorTypeCheckBoxBgView->bounds().size;
    // Placed at a sixth of its holder's height (the control sizes itself to its items).
    EXPECT_EQ(form->doorTypeSegment->frame().x(), 0);
    EXPECT_DOUBLE_EQ(form->doorTypeSegment->frame().y(), holder.height / 6);
    EXPECT_EQ(form->doorTypeSegment->superview(), form->doorTypeCheckBoxBgView);
    ASSERT_TRUE(ui.tap("内门")) << ui.error();
    ASSERT_TRUE(ui.tap("右外")) << ui.error();
    EXPECT_EQ(form->doorTypeSegment->selectedSegmentIndex, 1);
    EXPECT_EQ(form->installTypeSegment->selectedSegmentIndex, 3);
    EXPECT_EQ(ui.alertText(), "");

    EXPECT_TRUE(form->inputBgView->isHidden());
    EXPECT_FALSE(ui.exists("notesTF"));
    ASSERT_TRUE(ui.tap("安装完成")) << ui.error();
    EXPECT_TRUE(form->inputBgView->isHidden());
    ASSERT_TRUE(ui.tap("确认信息")) << ui.error();
    EXPECT_FALSE(form->inputBgView->isHidden());
    EXPECT_TRUE(ui.exists("notesTF"));
    EXPECT_EQ(paths.size(), sent) << "the form sends nothing";
}

TEST_F(InstallerFormTest, TheKeyboardLiftsExactlyTheCoveredPartOfTheField) {
    auto form = openForm();
    ASSERT_TRUE(ui.tap("确认信息")) << ui.error();
    const double keyboardTop = Screen::height() - Keyboard::kHeight;
    for (const char* field : {"receiveListIdTF", "houseSourceIdTF", "notesTF"}) {
        auto tf = ui.find<TextField>(field);
        ASSERT_TRUE(tf) << field;
        const double bottom = tf->frameInWindow().maxY();
        const auto offset = offsetEditing(form, field);
        EXPECT_EQ(offset, (Point{0, std::max(0.0, bottom - keyboardTop)})) << field;
        EXPECT_EQ(form->currentEditingTF.lock(), tf);
        // The lifted field's bottom meets the keyboard's top.
        if (bottom > keyboardTop) {
            EXPECT_DOUBLE_EQ(tf->frameInWindow().maxY(), keyboardTop) << field;
        }
        // A tap on the form beside the field ends editing: the keyboard goes and the offset returns
        // to (0, 0).
        ASSERT_TRUE(ui.tapAt({5, tf->frameInWindow().midY()})) << ui.error();
        ui.wait(0.5);
        EXPECT_FALSE(Keyboard::isVisible()) << field;
        EXPECT_EQ(form->contentScrollView->contentOffset(), (Point{0, 0})) << field;
        EXPECT_FALSE(form->currentEditingTF.lock());
    }
    // The rule alone: a field that ends above the keyboard leaves the offset where it was.
    EXPECT_EQ(InstallerBandLockInfoVC::offsetAboveKeyboard({0, 30}, {0, 100, 10, 40}, 216, 568),
              (Point{0, 30}));
    EXPECT_EQ(InstallerBandLockInfoVC::offsetAboveKeyboard({0, 30}, {0, 340, 10, 40}, 216, 568),
              (Point{0, 58}));
}

TEST_F(InstallerFormTest, TheAreaRowRefusesTapsWhileTheKeyboardIsUp) {
    auto form = openForm();
    ASSERT_TRUE(ui.tap("确认信息")) << ui.error();
    ASSERT_TRUE(ui.tap("receiveListIdTF")) << ui.error();
    ASSERT_TRUE(Keyboard::isVisible());
    auto area = ui.find<Button>("areaButton");
    ASSERT_TRUE(area);
    EXPECT_FALSE(ui.tap("areaButton"));
    const auto where = area->frameInWindow();
    ASSERT_TRUE(ui.tapAt({where.midX(), where.midY()})) << ui.error();
    ui.wait(0.3);
    EXPECT_FALSE(shownPicker());
    // Once the keyboard has gone the row takes taps again.
    ASSERT_FALSE(Keyboard::isVisible());
    ASSERT_TRUE(ui.tap("areaButton")) << ui.error();
    ui.wait(0.3);
    EXPECT_TRUE(shownPicker());
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.3);
}
