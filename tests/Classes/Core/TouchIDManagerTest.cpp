/*
 * Exercises the fingerprint check through a scripted reader: a test sets the availability code,
 * starts a check, supplies an answer and then runs the main loop before it looks at the outcome.
 * Three things are watched together: how often the completion ran and with what status, how many
 * prompts the reader was asked for, and how many subviews the window has, which shows whether the
 * cover is up. The manager, the reader, the preferences and the settings are reached through
 * shared accessors, so the order in which a test changes them matters. The remaining cases check
 * plain conversions of status codes and machine names to text.
 */
#include <gtest/gtest.h>

#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Services/FingerprintReader.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/support/LockAppTest.h"

namespace {

using platform::FingerprintReader;

class TouchIDManagerTest : public testing_support::LockAppTest {
  protected:
    // The base fixture is set up first, then a window is made key, because the tests measure the
    // cover as one extra subview on this window.
    void SetUp() override {
        LockAppTest::SetUp();
        window = platform::ui::Window::create();
        window->setRootViewController(platform::ui::ViewController::create<platform::ui::ViewController>());
        window->makeKeyAndVisible();
    }
    // Counts completions as well as keeping the last result, so a completion that ran twice would
    // show up as finishes being 2. The lambda captures the fixture, which outlives the loop turns
    // run inside a test.
    void verify() {
        TouchIDManager::sharedInstance().touchIDSecurityVerify([this](platform::Status ok) {
            ++finishes;
            passed = ok.ok();
        });
    }
    FingerprintReader& reader() { return FingerprintReader::shared(); }

    platform::ui::WindowPtr window;
    int finishes = 0;
    bool passed = false;
};

TEST_F(TouchIDManagerTest, AvailabilityCodesGiveTheStatus) {
    auto& manager = TouchIDManager::sharedInstance();
    // Each pair is the reader's code and the status expected after asking. Distinct codes may
    // share a status: -8 and -5 both give 3.
    const std::pair<int, long long> cases[] = {{0, 0}, {-7, 1}, {-6, 2}, {-8, 3}, {-5, 3}};
    for (auto [code, status] : cases) {
        reader().availability = code;
        auto available = manager.touchIDAvaliable();
        EXPECT_EQ(available.ok(), code == 0);
        EXPECT_EQ(manager.touchIDstatu(), status) << code;
        EXPECT_EQ(available ? 0 : available.error()->code, code);
    }
}

TEST_F(TouchIDManagerTest, TheSwitchIsStoredOnlyWhenACheckCanRun) {
    auto& manager = TouchIDManager::sharedInstance();
    reader().availability = FingerprintReader::kErrorBiometryNotEnrolled;
    manager.setSecurityVerifyStatusOpen(true);
    // A refused switch leaves no stored value at all, rather than a stored false.
    EXPECT_FALSE(platform::Preferences::standard().objectForKey("securityVerifyStatusKey"));
    EXPECT_FALSE(manager.securityVerifyStatusOpen());
    reader().availability = 0;
    manager.setSecurityVerifyStatusOpen(true);
    EXPECT_TRUE(manager.securityVerifyStatusOpen());
    // The switch was stored as on just above, yet it reads as off once the reader is unavailable:
    // the getter depends on the reader's present state as well as on the preference.
    reader().availability = FingerprintReader::kErrorBiometryNotAvailable;
    EXPECT_FALSE(manager.securityVerifyStatusOpen());
}

TEST_F(TouchIDManagerTest, SwitchedOffPassesWithoutAPrompt) {
    verify();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(passed);
    EXPECT_EQ(reader().evaluations(), 0);
}

TEST_F(TouchIDManagerTest, PromptsUntilAFingerMatches) {
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    // Baseline taken before the check starts; the cover makes it one more, and it must return to
    // this number once the check passes.
    const auto viewsBefore = window->subviews().size();
    verify();
    // Neither a cancel nor a wrong finger ends the check. Each one leads to a new prompt with the
    // cover still up, so the ASSERT at the top of the next round sees the reader evaluating again.
    for (auto answer : {FingerprintReader::Answer::Cancel, FingerprintReader::Answer::Fail,
                        FingerprintReader::Answer::Cancel}) {
        ASSERT_TRUE(reader().isEvaluating());
        EXPECT_EQ(reader().reason(), "验证指纹进入应用");
        EXPECT_EQ(window->subviews().size(), viewsBefore + 1);
        reader().answer(answer);
        runFor(0);
        EXPECT_EQ(finishes, 0);
    }
    reader().answer(FingerprintReader::Answer::Pass);
    runFor(0);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(passed);
    // Three refused prompts plus the one that passed make four evaluations.
    EXPECT_EQ(reader().evaluations(), 4);
    EXPECT_EQ(window->subviews().size(), viewsBefore);
}

TEST_F(TouchIDManagerTest, TheCoverGoesOnTheApplicationWindowUnderABottomMessage) {
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    const auto viewsBefore = window->subviews().size();
    XTDialogHelper::showBottomMessage("已保存", 2);  // its own window is key while it shows
    // Without this the test would prove nothing: the message's window has to be the key one for
    // the cover to have a wrong window to land on.
    ASSERT_NE(platform::ui::Application::shared().keyWindow(), window);
    verify();
    EXPECT_EQ(window->subviews().size(), viewsBefore + 1);
    reader().answer(FingerprintReader::Answer::Pass);
    runFor(0);
    EXPECT_EQ(window->subviews().size(), viewsBefore);
    // Runs the loop for longer than the 2 given to the message.
    runFor(3);
}

TEST_F(TouchIDManagerTest, ACheckThatCannotPromptAgainFailsWithTheReadersError) {
    // Locked out after wrong fingers, fingers removed, the sensor gone: once prompting, the check
    // fails closed instead of letting the user in.
    for (int code : {FingerprintReader::kErrorBiometryLockout, FingerprintReader::kErrorBiometryNotEnrolled,
                     FingerprintReader::kErrorBiometryNotAvailable}) {
        SCOPED_TRACE(code);
        // The previous round left an error code in the reader, and the switch is stored only while
        // a check can run, so availability goes back to 0 first.
        reader().availability = 0;
        TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
        const auto viewsBefore = window->subviews().size();
        finishes = 0;
        platform::ErrorPtr error;
        TouchIDManager::sharedInstance().touchIDSecurityVerify([&](platform::Status ok) {
            ++finishes;
            passed = ok.ok();
            error = ok.error();
        });
        // The wrong finger is answered while the reader is still available, and the code changes
        // before the loop runs. The attempt to prompt again therefore meets the new code and ends
        // the check with it.
        reader().answer(FingerprintReader::Answer::Fail);
        reader().availability = code;
        runFor(0);
        EXPECT_EQ(finishes, 1);
        EXPECT_FALSE(passed);
        // Stops here on a missing error, since the next lines dereference it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, code);
        EXPECT_EQ(error->domain, FingerprintReader::kErrorDomain);
        EXPECT_FALSE(reader().isEvaluating());
        EXPECT_EQ(window->subviews().size(), viewsBefore);
    }
}

TEST_F(TouchIDManagerTest, KeychainStatusesAndTheMachineModelAsText) {
    // Codes with a known name give that name; others, such as -34018 and 1, come back as their
    // decimal digits.
    const std::pair<long long, const char*> statuses[] = {{0, "SUCCESS"},
                                                          {-25299, "ERROR_ITEM_ALREADY_EXISTS"},
                                                          {-25300, "ERROR_ITEM_NOT_FOUND"},
                                                          {-26276, "ERROR_ITEM_AUTHENTICATION_FAILED"},
                                                          {-34018, "-34018"},
                                                          {1, "1"}};
    for (auto [status, text] : statuses) EXPECT_EQ(TouchIDManager::keychainErrorToString(status), text);

    auto& settings = platform::Settings::shared();
    // The model is the part before the first comma in lower case, so "iPad4,1,x" gives "ipad4". A
    // name with no comma is kept whole, and an empty one stays empty.
    const std::pair<const char*, const char*> machines[] = {
        {"iPhone7,2", "iphone7"}, {"iPad4,1,x", "ipad4"}, {"x86_64", "x86_64"}, {"", ""}};
    for (auto [machine, model] : machines) {
        settings.set("device.machine", machine);
        EXPECT_EQ(TouchIDManager::getModel(), model) << machine;
    }
    settings.remove("device.machine");
    EXPECT_FALSE(TouchIDManager::getModel().empty()) << "the host's machine name";
}

}  // namespace

namespace {

TEST_F(TouchIDManagerTest, AReaderThatRefusesAfterTheSwitchWasReadFails) {
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    const auto viewsBefore = window->subviews().size();
    // Successive availability reads take these values in turn: the switch sees 0 and counts as on,
    // then the check itself sees -8. It fails without a prompt and leaves no cover behind.
    reader().nextAvailability = {0, -8};
    verify();
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(passed);
    EXPECT_EQ(reader().evaluations(), 0);
    EXPECT_EQ(window->subviews().size(), viewsBefore);
}

}  // namespace

// A manager dropped with its prompt up (the program ending, the registry emptied) is not called back
// into: the reader's late answer fails the check closed, once.
TEST_F(TouchIDManagerTest, ALateAnswerAfterTheManagerWentFailsTheCheck) {
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    verify();
    ASSERT_TRUE(reader().isEvaluating());
    // Installing a new manager replaces the one whose prompt is still up, while the completion
    // still refers to this fixture.
    platform::Registry::install(std::make_shared<TouchIDManager>());
    reader().answer(FingerprintReader::Answer::Fail);
    runFor(0);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(passed);
    // A wrong finger would normally bring another prompt; with its manager gone the check ends
    // instead.
    EXPECT_FALSE(reader().isEvaluating());
}
