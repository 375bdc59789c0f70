/*
 * Checks a button for requesting a code that gives way to a countdown label and is throttled
 * across screens. startGetMessage is called once a request has succeeded: it either stores the
 * start, hides the button and counts down, or returns false and raises an alert. The start lives
 * in the standard preferences under kMessageTimeKey, with kEnterAgainKey beside it, so separate
 * buttons share one throttle. The tests move the loop's clock forward and read both the parts and
 * the stored values.
 */
#include "Classes/Views/GBverifyButton.h"

#include "Platform/Foundation/Preferences.h"
#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

class GBverifyButtonTest : public ViewsTest {
  protected:
    GBverifyButtonPtr makeButton() {
        return GBverifyButton::create({200, 100, 100, 30}, screen->view(), [this](Control&) { ++taps; });
    }
    // The countdown shows instead of the button.
    static bool counting(const GBverifyButton& b) {
        // Both parts are checked, so a state where the two show together, or neither does, counts
        // as not counting.
        return b.get_verifyButton()->isHidden() && !b.tipLabel()->isHidden();
    }
    static long long storedStart() {
        return platform::Preferences::standard().integerForKey(GBverifyButton::kMessageTimeKey);
    }
    int taps = 0;
};

TEST_F(GBverifyButtonTest, TheButtonSitsInTheContainerAndActsOnTouchDown) {
    auto b = makeButton();
    EXPECT_EQ(b->get_verifyButton()->superview(), screen->view());
    EXPECT_EQ(b->tipLabel()->superview(), screen->view());
    EXPECT_TRUE(b->tipLabel()->isHidden());
    // The label's first text ends differently from the one the countdown writes, so the two can be
    // told apart. It is hidden, and the dump leaves it out.
    EXPECT_EQ(b->tipLabel()->text(), "120s后重新获取");
    EXPECT_EQ(ui.dump(), "screen ViewController\n  [获取验证码]\n");
    auto& inner = *b->get_verifyButton();
    // Only the beginning of a touch is sent and no end, so a handler bound to touch up would not
    // have run.
    inner.touchesBegan({Touch{}});
    EXPECT_EQ(taps, 1);  // before the finger lifts
}

TEST_F(GBverifyButtonTest, TheCountdownRunsFrom120AndTheButtonReturns119SecondsLater) {
    auto b = makeButton();
    double start = loop().nowSeconds();
    ASSERT_TRUE(b->startGetMessage());
    // Runs what is already due without moving the clock: the first tick comes at once and still
    // shows 120.
    runFor(0);
    EXPECT_EQ(b->tipLabel()->text(), "120s后重新发送");
    EXPECT_EQ(ui.dump(), "screen ViewController\n  \"120s后重新发送\"\n");
    runFor(1);
    EXPECT_EQ(b->tipLabel()->text(), "119s后重新发送");
    // 1 + 117 = 118 seconds have passed, and 120 - 118 leaves 2. The next tick brings the button
    // back, so a "1s" text is not expected.
    runFor(117);
    EXPECT_EQ(b->tipLabel()->text(), "2s后重新发送");
    EXPECT_TRUE(b->get_verifyButton()->isHidden());
    runUntil([&] { return !b->get_verifyButton()->isHidden(); }, 5);
    EXPECT_DOUBLE_EQ(loop().nowSeconds() - start, 119);
    EXPECT_TRUE(b->tipLabel()->isHidden());
    // The count is back at its full value, ready for another start.
    EXPECT_EQ(b->timeCount(), 120);
    auto& prefs = platform::Preferences::standard();
    EXPECT_TRUE(prefs.boolForKey(GBverifyButton::kEnterAgainKey));
    // The stored start outlives the countdown. The button returns after 119 s, while the throttle
    // still refuses at exactly 120 s.
    EXPECT_EQ(prefs.integerForKey(GBverifyButton::kMessageTimeKey), static_cast<long long>(start));
}

// The screen has sent its request and it succeeded: only the countdown may be refused.
TEST_F(GBverifyButtonTest, WithinTheThrottleASuccessShowsTheAlertInsteadOfTheCountdown) {
    auto b = makeButton();
    const auto first = static_cast<long long>(loop().nowSeconds());
    EXPECT_TRUE(b->startGetMessage());  // first use ever
    EXPECT_TRUE(counting(*b));
    // Ends this button's countdown but leaves the stored start, which is what the next button is
    // measured against.
    b->colseTimer();

    // Another screen within 120 s: the alert, no countdown, and the first start stays the one kept.
    auto other = makeButton();
    runFor(119);
    EXPECT_FALSE(other->startGetMessage());
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"提示\"\n  \"您的操作过于频繁请稍后再试\"\n  [确定]\n  [取消]\n");
    EXPECT_FALSE(counting(*other));
    EXPECT_NE(ui.dump().find("[获取验证码]"), std::string::npos) << ui.dump();
    EXPECT_EQ(storedStart(), first);
    ASSERT_TRUE(ui.pressAlert("取消"));
    runFor(1);  // exactly 120 s: still refused
    EXPECT_FALSE(other->startGetMessage());
    EXPECT_FALSE(counting(*other));
    ASSERT_TRUE(ui.pressAlert("确定"));
    // 119 + 1 + 1 = 121 seconds after the first start, the first whole second past the limit.
    runFor(1);
    EXPECT_TRUE(other->startGetMessage());
    EXPECT_TRUE(counting(*other));
    EXPECT_EQ(storedStart(), first + 121);
    EXPECT_TRUE(ui.alertText().empty());
}

TEST_F(GBverifyButtonTest, TheStartIsKeptAsA64BitNumberAndOlderTextsStillRead) {
    auto& prefs = platform::Preferences::standard();
    auto now = static_cast<long long>(loop().nowSeconds());
    // Set by hand to the state an earlier countdown leaves behind, so that the stored start
    // counts.
    prefs.setObject(GBverifyButton::kEnterAgainKey, true);
    auto b = makeButton();
    prefs.setObject(GBverifyButton::kMessageTimeKey, std::to_string(now - 60));  // as older builds wrote it
    EXPECT_FALSE(b->startGetMessage());
    ASSERT_TRUE(ui.pressAlert("确定"));
    // One second past the 120 limit, again as text: it has to be read as a number for the start to
    // be allowed.
    prefs.setObject(GBverifyButton::kMessageTimeKey, std::to_string(now - 121));
    EXPECT_TRUE(b->startGetMessage());
    auto stored = prefs.objectForKey(GBverifyButton::kMessageTimeKey);
    ASSERT_TRUE(stored && stored->is_number_integer());
    EXPECT_EQ(stored->get<long long>(), now);
}

TEST_F(GBverifyButtonTest, AStartInTheFutureIsNoStart) {
    // The clock was set back after a code was asked for: the stored start lies ahead of now.
    auto& prefs = platform::Preferences::standard();
    const auto now = static_cast<long long>(loop().nowSeconds());
    prefs.setObject(GBverifyButton::kEnterAgainKey, true);
    // One second and one year ahead. The elapsed time is then negative, for instance -1, and a
    // bare test for "120 or less" would refuse it, for a whole year in the second case.
    for (long long ahead : {1LL, 3600LL * 24 * 365}) {
        auto b = makeButton();
        prefs.setObject(GBverifyButton::kMessageTimeKey, now + ahead);
        EXPECT_TRUE(b->startGetMessage()) << ahead;
        EXPECT_TRUE(ui.alertText().empty());
        // The countdown starts again from now, and throttles as usual.
        EXPECT_EQ(storedStart(), now);
        // Stops this pass's countdown before the next button is made.
        b->colseTimer();
    }
    // 60 seconds after the start just stored, so a new button is refused as usual.
    runFor(60);
    EXPECT_FALSE(makeButton()->startGetMessage());
    EXPECT_TRUE(ui.pressAlert("确定"));
}

TEST_F(GBverifyButtonTest, AppearanceGoesToTheParts) {
    auto b = makeButton();
    b->setLayColor(Color::rgb(1, 0, 0));
    EXPECT_EQ(b->get_verifyButton()->layer()->borderWidth, 0.5);
    EXPECT_EQ(b->get_verifyButton()->layer()->cornerRadius, 2);
    EXPECT_EQ(b->tipLabel()->textColor, Color::rgb(1, 0, 0));
    b->setEnabled(false);
    EXPECT_FALSE(b->get_verifyButton()->isEnabled());
    EXPECT_EQ(b->get_verifyButton()->backgroundColor(),
              Color::rgb(210 / 255.0, 210 / 255.0, 210 / 255.0, 0.8));
    // Only the button moves; the label keeps the frame given at creation.
    b->setFrame({0, 0, 80, 20});
    EXPECT_EQ(b->get_verifyButton()->frame(), Rect(0, 0, 80, 20));
    EXPECT_EQ(b->tipLabel()->frame(), Rect(200, 100, 100, 30));
}

}  // namespace
}  // namespace views_test
