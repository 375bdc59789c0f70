/*
 * Drives a date sheet through simulated taps and a loop that runFor moves forward, and checks what
 * the sheet shows and reports. The fixture listens on two channels: the finish block fills dates,
 * and the delegate fills indexes with the button that closed the sheet. Dates arrive at once,
 * while an index arrives only when the 0.3 s slide out has ended, so a test must run the loop
 * before it looks at indexes. Each test starts with a sheet that is made but not yet shown, its
 * picker set to jan1.
 */
#include "Classes/Views/DatePickerView.h"

#include "Platform/Foundation/Date.h"
#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

class DismissRecorder : public DatePickerViewDelegate {
  public:
    std::vector<long> indexes;
    void datePickerViewDidDismissAtClickedButtonIndex(DatePickerView&, long index) override {
        indexes.push_back(index);
    }
};

class DatePickerViewTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        sheet = DatePickerView::create();
        sheet->delegate = recorder;
        // Noon leaves twelve hours on either side, so a one-hour clock change between two days
        // cannot push jan1 + n * kDay onto another date.
        jan1 = platform::toSeconds(*platform::date::parse("2026-01-01 12:00", "yyyy-MM-dd HH:mm"));
        sheet->datePicker()->setDate(jan1);
    }
    void show() {
        sheet->showWithFinish([this](double d) { dates.push_back(d); });
        // Waits out the slide in. A tap sent earlier would begin while the sheet still moves and
        // would be taken by nothing.
        runFor(0.3);
    }
    double jan1 = 0;  // noon of new year's day in the phone's zone, whichever that is
    static constexpr double kDay = 86400;
    DatePickerViewPtr sheet;
    std::shared_ptr<DismissRecorder> recorder = std::make_shared<DismissRecorder>();
    std::vector<double> dates;
};

TEST_F(DatePickerViewTest, TheSheetSlidesUpOverTheWindow) {
    sheet->setTitle("开始时间");
    show();
    EXPECT_EQ(sheet->superview(), window);
    EXPECT_EQ(sheet->frame(), window->bounds());
    // The content fills the bottom 240 points of a 320 by 568 window: a 40-point title bar and the
    // 200-point picker below it. Its top is therefore at y = 328.
    EXPECT_EQ(sheet->contentView()->frame(), Rect(0, 568 - 240, 320, 240));
    EXPECT_EQ(sheet->titleLabel()->frame(), Rect(50, 0, 220, 40));
    EXPECT_EQ(sheet->datePicker()->frame(), Rect(0, 40, 320, 200));
    EXPECT_TRUE(sheet->isShow());
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  <date sheet>\n"
              "    \"开始时间\"\n"
              "    [取消]\n"
              "    [确定]\n"
              "    date picker 2026-01-01\n");
}

TEST_F(DatePickerViewTest, EveryChangeAndConfirmAreReported) {
    show();
    for (int i = 1; i <= 3; ++i) sheet->datePicker()->userSetDate(jan1 + i * kDay);
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    // Three changes give three values, and the confirm repeats the last one, so jan1 + 3 days
    // stands twice.
    EXPECT_EQ(dates, (std::vector<double>{jan1 + kDay, jan1 + 2 * kDay, jan1 + 3 * kDay, jan1 + 3 * kDay}));
    // 0.29 + 0.01 makes the whole 0.3 s slide: the delegate is told at its end and not at the tap.
    runFor(0.29);
    EXPECT_TRUE(recorder->indexes.empty());
    runFor(0.01);
    EXPECT_EQ(recorder->indexes, (std::vector<long>{1}));
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_FALSE(sheet->isShow());
}

TEST_F(DatePickerViewTest, CancelDropsTheBlockUnheard) {
    show();
    ASSERT_TRUE(ui.choose("2026-01-05")) << ui.error();
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    runFor(0.3);
    // The 5th is four days after jan1, and the value matches to the second because choosing a day
    // keeps the noon. Cancel adds no second value.
    EXPECT_EQ(dates, (std::vector<double>{jan1 + 4 * kDay}));
    EXPECT_EQ(recorder->indexes, (std::vector<long>{0}));
    sheet->datePicker()->userSetDate(jan1);  // the sheet is gone: nobody hears it
    EXPECT_EQ(dates.size(), 1u);
}

TEST_F(DatePickerViewTest, ATapOutsideKeepsTheLastClickedIndex) {
    show();
    // y = 100 lies above the content's top at 328, so the tap lands on the blank area.
    ASSERT_TRUE(ui.tapAt({160, 100})) << ui.error();
    runFor(0.3);
    show();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    runFor(0.3);
    show();
    ASSERT_TRUE(ui.tapAt({160, 100})) << ui.error();
    runFor(0.3);
    // The first outside tap reports 0 because no button was clicked before it. The confirm reports
    // 1, and the last outside tap repeats that 1, so a delegate cannot take index 1 alone as proof
    // of a confirm.
    EXPECT_EQ(recorder->indexes, (std::vector<long>{0, 1, 1}));
    EXPECT_EQ(dates.size(), 1u);  // the confirm only
}

// The sheet is a pop-up moving in: as on the phone, a touch that begins while it slides up is taken
// by nothing, so the second tap of a quick double tap on what shows it does not close it again.
TEST_F(DatePickerViewTest, TheSecondTapOfADoubleTapThatShowsItLeavesItShown) {
    auto button = Button::create(Button::Type::Custom, {10, 80, 100, 40});
    button->name = "pick";
    button->addTarget([this](Control&) { sheet->showWithFinish([this](double d) { dates.push_back(d); }); },
                      TouchUpInside);
    screen->view()->addSubview(button);
    ASSERT_TRUE(ui.tap("pick", 2)) << ui.error();
    runFor(1);
    EXPECT_TRUE(sheet->isShow());
    EXPECT_EQ(sheet->superview(), window);
    EXPECT_TRUE(recorder->indexes.empty());
}

TEST_F(DatePickerViewTest, WithBlankAreaTapsDisabledOnlyTheButtonsClose) {
    sheet->disableDismissWhenClickedBlankArea = true;
    show();
    ASSERT_TRUE(ui.tapAt({160, 100})) << ui.error();
    // One second is well over the 0.3 s slide, so a dismissal started by the tap would have ended
    // by now.
    runFor(1);
    EXPECT_TRUE(sheet->isShow());
    EXPECT_EQ(sheet->superview(), window);
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    runFor(0.3);
    EXPECT_FALSE(sheet->isShow());
}

TEST_F(DatePickerViewTest, ShowingAgainWhileShownKeepsTheNewSheetAndItsBlock) {
    show();
    std::vector<double> second;
    sheet->showWithFinish([&](double d) { second.push_back(d); });
    runFor(1);  // the dismissal asked for by the new showing has long ended
    EXPECT_TRUE(sheet->isShow());
    EXPECT_EQ(sheet->superview(), window);
    EXPECT_EQ(sheet->contentView()->frame().y(), 568 - 240);
    sheet->datePicker()->userSetDate(jan1 + kDay);
    // The second showing replaces the block: the new date reaches second, and dates stays empty.
    // The delegate hears nothing of the first showing's end either.
    EXPECT_EQ(second, (std::vector<double>{jan1 + kDay}));
    EXPECT_TRUE(dates.empty());
    EXPECT_TRUE(recorder->indexes.empty());
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    runFor(0.3);
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(recorder->indexes, (std::vector<long>{1}));
}

// A sheet left open, or still sliding away, goes with its window: nothing on the loop keeps it.
TEST_F(DatePickerViewTest, AnOpenSheetGoesWithItsWindow) {
    for (bool dismissing : {false, true}) {
        SCOPED_TRACE(dismissing ? "sliding away" : "open");
        show();
        if (dismissing) sheet->dismiss();
        std::weak_ptr<DatePickerView> gone = sheet;
        // The test's own reference and the window's both have to go before the weak pointer can
        // expire.
        sheet.reset();
        window.reset();
        EXPECT_TRUE(gone.expired());
        runFor(1);  // the slide's end finds no sheet
        EXPECT_TRUE(recorder->indexes.empty());
        // The next pass needs a sheet and a visible window again. The recorder is carried over, so
        // its emptiness is checked across both passes.
        sheet = DatePickerView::create();
        sheet->delegate = recorder;
        window = Window::create();
        window->makeKeyAndVisible();
    }
}

}  // namespace
}  // namespace views_test
