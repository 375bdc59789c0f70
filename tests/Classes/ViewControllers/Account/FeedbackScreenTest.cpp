// The feedback screens through the driver: the contact field, the metadata and name of the
// uploaded log, which log goes, what a success, a failure and no log do, the thread screen's error
// check, and the simpler form that only thanks.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/FeedbackViewController.h"
#include "Classes/ViewControllers/Account/HFFeedBackViewController.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/FeedbackClient.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/Classes/Core/ScreenTestSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/TypingCheck.h"

namespace {

using testing_support::fileText;
using namespace screen_test;
using nlohmann::json;
namespace fs = std::filesystem;

// Each case starts with a known phone, app version and user, which the metadata and the names of
// the uploaded files are checked against, and with the shared log helper set up anew.
class FeedbackScreenTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        auto& settings = platform::Settings::shared();
        settings.set("device.model", "iPhone");
        settings.set("device.systemName", "iOS");
        settings.set("device.systemVersion", "8.0");
        settings.set("bundleVersion", "42");
        settings.set("bundleShortVersion", "2.3.1");
        // This id starts the names of the uploaded files, as in "42-<milliseconds>.log".
        SaveUserDataHelp::saveUserMessage("42", "userId");
        SaveUserDataHelp::saveUserMessage("13800138000", "userName");
        DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    }
    void TearDown() override {
        // Closes the alerts a case left open before the base class tears the screen down. A press
        // that fails ends the loop too.
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        ScreenTest::TearDown();
    }
    // The screen is pushed onto a sample screen, so closing it leaves a stack of one. The short
    // run at the end lets the thread's first request finish, and a case can look for its error
    // alert as soon as this returns.
    template <class Screen = FeedbackViewController>
    std::shared_ptr<Screen> open() {
        nav = showInNavigation(ViewController::create<SampleScreen>());
        auto screen = ViewController::create<Screen>();
        nav->push(screen, false);
        ui.settle();
        runFor(0.1);
        return screen;
    }
    platform::FeedbackClient& client() { return platform::FeedbackClient::shared(); }
    std::shared_ptr<DDFileLogger> logger() { return DDLoggerHelper::shareHelper()->fileLogger(); }
    // Writes a line to the log file and waits until it is there.
    void logLine(const std::string& text) {
        DDLoggerHelper::logForSuccessWithMainActionMessage(text, "测试");
        logger()->waitForWrites();
    }
    // Newest first, by the start time in the file names, so front() is the log that an upload
    // sends.
    std::vector<fs::path> logFiles() { return logger()->sortedLogFilePaths(); }
    // Taps the upload button and waits for the save to finish (an alert comes).
    void upload() {
        ASSERT_TRUE(ui.tap(FeedbackViewController::kUploadButton)) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 10)) << ui.dump();
    }
    static std::string standardAlert(const std::string& message) { return alertDump({"温馨提示", message}); }

    std::shared_ptr<BaseNavigationController> nav;
};

TEST_F(FeedbackScreenTest, TheContactFieldTakesAMobileNumberOnly) {
    // The field takes the stored contact when the screen is made, so it has to be set before
    // open().
    client().setContact("139");
    auto screen = open();
    ASSERT_TRUE(screen->tableViewHeader);
    EXPECT_EQ(screen->tableViewHeader->text(), "139") << "the stored contact";
    EXPECT_EQ(screen->tableViewHeader->tag, FeedbackViewController::kContactTag);
    EXPECT_EQ(screen->tableViewHeader->placeholder, "手机号码");
    EXPECT_EQ(screen->tableViewHeader->keyboardType, KeyboardType::NumberPad);
    EXPECT_EQ(screen->tableViewHeader->frame().height(), 60);

    // The driver types one character after another and a refused one is skipped. Of "13a8-0 0号"
    // the digits 1, 3, 8, 0, 0 remain, and of twelve digits the first eleven.
    testing_support::expectTypingKeeps(
        ui, {
                {"contactField", "138001380001", "13800138000"},  // a twelfth digit is refused
                {"contactField", "13a8-0 0号", "13800"},          // letters and symbols at any length
                {"inputTextField", "门锁abc!@# 123456789012345", "门锁abc!@# 123456789012345"},
            });
    // Typing puts the field into editing, which the drag needs in order to have something to end.
    ASSERT_TRUE(ui.type("contactField", "1")) << ui.error();
    ASSERT_TRUE(screen->tableViewHeader->isEditing());
    ASSERT_TRUE(ui.drag({160, 300}, {160, 200})) << ui.error();
    EXPECT_FALSE(screen->tableViewHeader->isEditing()) << "dragging the thread closes the keyboard";

    auto& field = *screen->tableViewHeader;
    field.setText("");
    // A paste is one replacement and is refused as a whole; it is not cut to eleven digits as
    // typing is.
    EXPECT_FALSE(field.replace({0, 0}, "138001380001")) << "a pasted twelve digits";
    EXPECT_TRUE(field.replace({0, 0}, "13800138000"));
}

TEST_F(FeedbackScreenTest, TheMetadataLeavesOutWhatIsMissing) {
    // Compared as a whole, spelling of the keys included, so an added or renamed key fails too.
    EXPECT_EQ(FeedbackViewController::getMetaData(), (json{{"device_model", "iPhone"},
                                                           {"os", "iOS"},
                                                           {"os_version", "8.0"},
                                                           {"app_versiong", "42"},
                                                           {"app_build_version", "2.3.1"},
                                                           {"user_id", "42"},
                                                           {"user_name", "13800138000"}}));
    platform::Settings::shared().set("device.model", "");
    SaveUserDataHelp::removeUser("userName");
    const auto meta = FeedbackViewController::getMetaData();
    EXPECT_FALSE(meta.contains("device_model"));
    EXPECT_FALSE(meta.contains("user_name"));
    // Seven keys less the two that lost their source.
    EXPECT_EQ(meta.size(), 5u);
}

TEST_F(FeedbackScreenTest, TheNewestLogGoesWithItsMetadataAndIsCleared) {
    logLine("最新的日志");
    // Older files by the start time in their names.
    const auto dir = logger()->logsDirectory();
    // These files are written after the logger's own, yet their names carry earlier start times.
    // If the order went by the time of writing, one of them would be at the front.
    for (const char* name : {"lockapp 2025-12-30--08-00-00-000.log", "lockapp 2025-12-31--08-00-00-000.log"})
        std::ofstream(dir / name) << "2025/12/31 08:00:00:000  旧日志\n";
    // Read before the upload, because a successful one clears the files and the sent copy is
    // compared with this text later.
    const auto newest = fileText(logFiles().front());
    ASSERT_NE(newest.find("最新的日志"), std::string::npos);

    auto screen = open();
    // The file name carries the run loop's time at the click. The handler is called directly after
    // this reading, so both see the same millisecond and the save is still running when the busy
    // state is checked.
    const auto tappedAt = platform::RunLoop::main().nowMillis();
    screen->feedbackbuttonClicked(*screen->sendButton);
    EXPECT_TRUE(screen->hud()) << "busy while the save runs";
    EXPECT_TRUE(dumpHas("<busy>"));
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 10));
    EXPECT_EQ(ui.alertText(), standardAlert(FeedbackViewController::kUploaded));
    EXPECT_FALSE(screen->hud());
    EXPECT_FALSE(dumpHas("<busy>"));

    auto saved = client().savedFiles();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "42-" + std::to_string(tappedAt) + ".log");
    // Thirteen digits are milliseconds since 1970, for example 42-1767168000000.log.
    EXPECT_TRUE(std::regex_match(saved[0].name, std::regex(R"(42-\d{13}\.log)")));
    EXPECT_EQ(fileText(saved[0].dataPath), newest);
    EXPECT_EQ(saved[0].metaData, FeedbackViewController::getMetaData());
    // The two older files are gone as well, although just the newest was sent.
    EXPECT_TRUE(logFiles().empty()) << "the log is cleared";
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();

    // At once again: nothing was logged since, so nothing goes and nothing shows.
    ASSERT_TRUE(ui.tap(FeedbackViewController::kUploadButton)) << ui.error();
    runFor(1);
    // With the files cleared this is the same as a phone without a log: no busy indicator, no
    // alert, no new save.
    EXPECT_FALSE(screen->hud());
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_EQ(client().savedFiles().size(), 1u);

    // Not waited for: the upload takes the lines still on their way too.
    DDLoggerHelper::logForSuccessWithMainActionMessage("之后的日志", "测试");
    upload();
    saved = client().savedFiles();
    ASSERT_EQ(saved.size(), 2u);
    const auto second = fileText(saved[1].dataPath);
    EXPECT_NE(second.find("之后的日志"), std::string::npos);
    EXPECT_EQ(second.find("最新的日志"), std::string::npos) << "only what was logged since";

    // The user id given in the metadata names the file.
    logLine("再一次");
    // The id comes from the metadata passed in, not from the stored user 42.
    screen->uploadLogInfoWithMetaData({{"user_id", "7"}});
    // Waits for the third save and not for an alert, because the alert of the upload before is
    // still open and would end such a wait at once.
    ASSERT_TRUE(ui.waitUntil([&] { return client().savedFiles().size() == 3; }, 10));
    EXPECT_EQ(client().savedFiles()[2].name.substr(0, 2), "7-");
}

// A save the service refuses, or one the phone cannot send without network.
TEST_F(FeedbackScreenTest, AFailedUploadKeepsTheLog) {
    // Both ways to fail have to look the same to the user and leave the log files where they were.
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "no network" : "refused");
        logLine("要上传的日志");
        const auto before = logFiles();
        // Saves are refused in the first round alone; in the second the missing network is the one
        // cause of the failure.
        client().failSaves = !offline;
        auto screen = open();
        // The network goes after open(), so the alert seen belongs to the upload and not to the
        // loading of the thread.
        if (offline) platform::Reachability::setOverride(false);
        upload();
        EXPECT_EQ(ui.alertText(), standardAlert(FeedbackViewController::kRequestFailed));
        EXPECT_FALSE(screen->hud());
        EXPECT_EQ(logFiles(), before);
        EXPECT_NE(fileText(before.front()).find("要上传的日志"), std::string::npos);
        EXPECT_TRUE(client().savedFiles().empty());
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        // The override is static and would otherwise carry over into what runs next.
        platform::Reachability::setOverride(std::nullopt);
    }
}

TEST_F(FeedbackScreenTest, AnUploadEndingAfterTheScreenWentStillClearsTheLog) {
    logLine("日志");
    auto screen = open();
    screen->feedbackbuttonClicked(*screen->sendButton);
    // The save has started and is still running when its screen leaves the stack.
    nav->pop(false);
    std::weak_ptr<FeedbackViewController> gone = screen;
    // Drops the test's own reference. If the running upload held the screen, the weak pointer
    // would not expire.
    screen.reset();
    ASSERT_TRUE(gone.expired());
    ASSERT_TRUE(runUntil([&] { return client().savedFiles().size() == 1; }, 10));
    // The file can be saved a moment before the completion clears the log, so the loop gets a
    // little more time.
    runFor(0.1);
    EXPECT_TRUE(logFiles().empty());
    // The result is not shown once the screen is gone, yet the log is cleared just as after an
    // upload the user waited for.
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_FALSE(dumpHas("<busy>"));
}

TEST_F(FeedbackScreenTest, WithoutALogFileNothingHappens) {
    auto screen = open();
    // Setting up the logger makes no file; the first logged line does.
    ASSERT_TRUE(logFiles().empty());
    ASSERT_TRUE(ui.tap(FeedbackViewController::kUploadButton)) << ui.error();
    // Checked right after the tap, so the busy indicator must not even appear briefly.
    EXPECT_FALSE(screen->hud());
    runFor(1);
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_TRUE(client().savedFiles().empty());
}

TEST_F(FeedbackScreenTest, ARequestErrorOfTheThreadScreenShowsTheErrorCheck) {
    // Set before open(), since the thread is requested while the screen comes up.
    client().failRequests = true;
    auto screen = open();
    EXPECT_EQ(ui.alertText(), standardAlert(FeedbackViewController::kRequestFailed));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    client().failRequests = false;

    ASSERT_TRUE(ui.type("inputTextField", "开门很慢")) << ui.error();
    ASSERT_TRUE(ui.tap("发送")) << ui.error();
    runFor(0.1);
    EXPECT_TRUE(ui.alertText().empty());
    EXPECT_TRUE(ui.exists("开门很慢")) << ui.dump();
    ASSERT_TRUE(ui.tap("closeButton")) << ui.error();
    ui.settle();
    // In a plain navigation stack the close button pops the screen; inside the drawer the same
    // button toggles the drawer.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A message the disk does not keep is told; its text stays in the input and no row shows it. Sent
// again once the disk has room, it is kept.
TEST_F(FeedbackScreenTest, AMessageTheDiskDoesNotKeepIsToldAndStaysInTheInput) {
    auto screen = open();
    // The disk fills up after the screen has loaded, so sending the message is what meets it.
    platform::Disk::shared().setState(platform::Disk::State::Full);
    ASSERT_TRUE(ui.type("inputTextField", "开门很慢")) << ui.error();
    ASSERT_TRUE(ui.tap("发送")) << ui.error();
    runFor(0.1);
    EXPECT_EQ(ui.alertText(), standardAlert(platform::FeedbackClient::kMessageNotKept));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    // The text has to stay, because the second send below does not type it again.
    EXPECT_EQ(screen->inputTextField->text(), "开门很慢");
    EXPECT_EQ(screen->feedbackTableView->numberOfRows(0), 0);
    // The client's thread and the table are both checked: a row for a message that was not kept
    // would show something lost at the next load.
    EXPECT_TRUE(client().thread().messages.empty());

    platform::Disk::shared().setState(platform::Disk::State::Ok);
    ASSERT_TRUE(ui.tap("发送")) << ui.error();
    runFor(0.1);
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(screen->inputTextField->text(), "");
    EXPECT_EQ(client().thread().messages.size(), 1u);
    EXPECT_EQ(screen->feedbackTableView->numberOfRows(0), 1);
}

TEST_F(FeedbackScreenTest, TheSimplerFormThanksAndSendsNothing) {
    auto screen = open<HFFeedBackViewController>();
    EXPECT_TRUE(dumpHas("\"意见反馈\""));
    auto text = ui.find<TextView>("feedbackTextVIew");
    ASSERT_TRUE(text);
    // The prompt is the view's real text and no placeholder, so the screen has to take it away
    // when editing begins and put it back when editing ends with nothing typed.
    EXPECT_EQ(text->text(), HFFeedBackViewController::kPrompt);
    ASSERT_TRUE(ui.type("feedbackTextVIew", "希望支持指纹")) << ui.error();
    EXPECT_EQ(text->text(), "希望支持指纹") << "the prompt goes when editing begins";
    ASSERT_TRUE(ui.tap("enterButton")) << ui.error();
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(ui.alertText(),
              alertDump({HFFeedBackViewController::kThanksTitle, HFFeedBackViewController::kThanksMessage}));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    // The client's directory does not exist, so it has not stored a thing for this form.
    EXPECT_FALSE(fs::exists(platform::FeedbackClient::directory())) << "nothing is sent";

    text->setText("");
    // The tap begins editing, without which endEditing() below would have nothing to end and the
    // prompt would not return.
    ASSERT_TRUE(ui.tap("feedbackTextVIew")) << ui.error();
    screen->view()->endEditing(true);
    EXPECT_EQ(text->text(), HFFeedBackViewController::kPrompt) << "an empty text gets the prompt back";
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
