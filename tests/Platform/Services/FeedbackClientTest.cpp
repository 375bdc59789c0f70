// The cloud feedback stand-in: files saved in the background under names of their own, a thread per
// user kept in the user's data folder, the unread count, the fault knobs, and the thread screen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/FeedbackClient.h"
#include "Platform/Services/FeedbackThreadViewController.h"
#include "tests/Platform/UIKit/UIKitTest.h"
#include "tests/support/FileText.h"

namespace {

using testing_support::fileText;
using namespace platform;

// Gives the tests the shared client and two helpers that turn its callbacks into values a test can
// check once the run loop has turned. Many callbacks in these tests capture locals by reference,
// so the loop has to run long enough for the answer while those locals are still alive.
class FeedbackClientTest : public uikit_test::UIKitTest {
  protected:
    FeedbackClient& client() { return FeedbackClient::shared(); }

    // What the two callbacks of one save report. It starts as not done and not succeeded, so a
    // completion that never comes cannot pass for a success.
    struct Saved {
        bool done = false, succeeded = false;
        ErrorPtr error;
        std::vector<int> progress;
        std::thread::id completedOn;
    };
    // Starts the save and returns without waiting. Both callbacks hold the shared_ptr by value, so
    // the record stays valid even if a test ends at a failed assertion before the completion
    // arrives. Callers wait for done before they read the other fields.
    std::shared_ptr<Saved> save(const FeedbackFilePtr& file) {
        auto saved = std::make_shared<Saved>();
        file->saveInBackground(
            [saved](Status ok) {
                saved->done = true;
                saved->succeeded = ok.ok();
                saved->error = ok.error();
                saved->completedOn = std::this_thread::get_id();
            },
            [saved](int percent) { saved->progress.push_back(percent); });
        return saved;
    }
    // The count, or -2 for a failed count (-1: no answer).
    int unreadCount() {
        // The callback writes to this local, so the answer has to arrive during the runFor below,
        // before the function returns.
        int count = -1;
        client().countUnreadFeedbackThreads([&](Result<int> n) { count = n ? *n : -2; });
        runFor(0.1);
        return count;
    }
};

TEST_F(FeedbackClientTest, AFileIsSavedInTheBackgroundUnderANameOfItsOwn) {
    // The given name never becomes a path.
    auto file = FeedbackFile::fileWithName("../../escape/7-1767225600000.log", toBytes("第一行\n"));
    file->metaData = {{"user_id", "7"}, {"os", "Linux"}};
    auto saved = save(file);
    EXPECT_FALSE(saved->done) << "the completion comes later, on the main queue";
    ASSERT_TRUE(runUntil([&] { return saved->done; }));
    EXPECT_TRUE(saved->succeeded);
    // The test's own thread turns the run loop, so equal ids show that the completion ran there
    // and not on another thread.
    EXPECT_EQ(saved->completedOn, std::this_thread::get_id());
    // The braces make a vector with the single element 100, so one progress call with 100 is
    // expected and an extra step such as 50 would fail.
    EXPECT_EQ(saved->progress, std::vector<int>{100});
    ASSERT_TRUE(file->objectId());

    const auto files = client().savedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].objectId, *file->objectId());
    EXPECT_EQ(files[0].name, "../../escape/7-1767225600000.log");
    EXPECT_EQ(files[0].metaData, file->metaData);
    // Only the parent is compared: the client is free in naming the stored file, as long as it
    // lies directly in files.
    EXPECT_EQ(files[0].dataPath.parent_path(), FeedbackClient::directory() / "files");
    EXPECT_EQ(fileText(files[0].dataPath), "第一行\n");
    // Masking with perms::all drops the set-id and sticky bits. What remains must be 0600, so
    // group and others get no access.
    EXPECT_EQ(fs::status(files[0].dataPath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(Paths::home() / "escape")) << "nothing is written where the name points";
    // This is where the given name would lead if it were resolved from directory() itself: two
    // levels up, then escape.
    EXPECT_FALSE(fs::exists(FeedbackClient::directory().parent_path().parent_path() / "escape"));

    auto second = FeedbackFile::fileWithName("7-1767225600000.log", toBytes("第二个"));
    auto again = save(second);
    ASSERT_TRUE(runUntil([&] { return again->done; }));
    ASSERT_EQ(client().savedFiles().size(), 2u) << "the same name twice keeps both files";
    // savedFiles lists in the order of saving, so the second save is at index 1.
    EXPECT_EQ(client().savedFiles()[1].objectId, *second->objectId());
}

// The fault knob, or the phone without network.
TEST_F(FeedbackClientTest, AFailedSaveStoresNothing) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "no network" : "fault knob");
        // One cause per pass: first the knob is on and the network untouched, then the knob is off
        // and the network forced away. Each has to give the same error by itself.
        client().failSaves = !offline;
        if (offline) Reachability::setOverride(false);
        auto file = FeedbackFile::fileWithName("7-1.log", toBytes("x"));
        auto saved = save(file);
        ASSERT_TRUE(runUntil([&] { return saved->done; }));
        EXPECT_FALSE(saved->succeeded);
        ASSERT_TRUE(saved->error);
        EXPECT_EQ(saved->error->code, FeedbackClient::kErrorNetwork);
        // A failed save makes no progress call and leaves the file without an object id, so a
        // caller can tell from the file alone that it was not stored.
        EXPECT_TRUE(saved->progress.empty());
        EXPECT_FALSE(file->objectId());
        EXPECT_TRUE(client().savedFiles().empty());
    }
    Reachability::setOverride(std::nullopt);
}

// The phone without network: the thread's requests fail as the fault knob makes them fail, nothing is
// stored, and with the network back a save goes through.
TEST_F(FeedbackClientTest, WithoutNetworkTheThreadsRequestsFail) {
    Reachability::setOverride(false);
    ErrorPtr sendError, fetchError;
    client().sendMessage("门锁连不上", "13800138000", [&](Status sent) { sendError = sent.error(); });
    client().fetchThread([&](Result<FeedbackThread> thread) { fetchError = thread.error(); });
    // This call also gives the send and the fetch above their time to answer, since only its
    // runFor turns the loop. It has to stay ahead of the checks on the two errors.
    EXPECT_EQ(unreadCount(), -2);
    ASSERT_TRUE(sendError);
    EXPECT_EQ(sendError->code, FeedbackClient::kErrorNetwork);
    ASSERT_TRUE(fetchError);
    EXPECT_TRUE(client().thread().messages.empty());

    // An empty override takes the forced answer away, which is not the same as forcing true.
    Reachability::setOverride(std::nullopt);
    auto again = save(FeedbackFile::fileWithName("7-1.log", toBytes("x")));
    ASSERT_TRUE(runUntil([&] { return again->done; }));
    EXPECT_TRUE(again->succeeded);
    EXPECT_EQ(client().savedFiles().size(), 1u);
}

TEST_F(FeedbackClientTest, TheThreadIsKeptAndRepliesCountUntilFetched) {
    EXPECT_EQ(unreadCount(), 0);
    // Success is a null error, so the variable starts with a real one. If the callback never ran,
    // the check below would fail instead of passing on an untouched null.
    ErrorPtr sendError = makeError(1, "not called");
    client().sendMessage("门锁连不上", "13800138000", [&](Status sent) { sendError = sent.error(); });
    runFor(0.1);
    EXPECT_FALSE(sendError);
    client().addReply("请靠近门锁再试");
    // Read straight after addReply, before the loop turns again, so the reply's createdAt can be
    // compared for equality with no tolerance.
    const auto repliedAt = RunLoop::main().nowMillis();
    // The thread now holds two messages, but the user's own does not count as unread.
    EXPECT_EQ(unreadCount(), 1);

    const auto stored = client().thread();
    EXPECT_EQ(stored.contact, "13800138000");
    ASSERT_EQ(stored.messages.size(), 2u);
    EXPECT_EQ(stored.messages[0].kind, FeedbackMessage::Kind::User);
    EXPECT_EQ(stored.messages[1].content, "请靠近门锁再试");
    EXPECT_EQ(stored.messages[1].createdAt, repliedAt);
    EXPECT_FALSE(stored.messages[1].read);
    EXPECT_EQ(fs::status(FeedbackClient::directory() / "thread.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // This one knob fails the fetch, the count and the send below.
    client().failRequests = true;
    ErrorPtr fetchError;
    client().fetchThread([&](Result<FeedbackThread> thread) {
        EXPECT_FALSE(thread);
        fetchError = thread.error();
    });
    runFor(0.1);
    ASSERT_TRUE(fetchError);
    EXPECT_EQ(unreadCount(), -2) << "a failed count answers its failure";
    // sendError is still null from the first send, so an error in it afterwards can only come from
    // this one.
    client().sendMessage("再试", "", [&](Status sent) { sendError = sent.error(); });
    runFor(0.1);
    EXPECT_TRUE(sendError);
    EXPECT_EQ(client().thread().messages.size(), 2u) << "a failed send stores nothing";

    client().failRequests = false;
    EXPECT_EQ(unreadCount(), 1) << "a failed fetch reads nothing";
    std::optional<FeedbackThread> fetched;
    client().fetchThread([&](Result<FeedbackThread> thread) {
        if (thread) fetched = *thread;
    });
    runFor(0.1);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->messages.size(), 2u);
    // The successful fetch is what marks the reply as read: the count was 1 just before it.
    EXPECT_EQ(unreadCount(), 0);
}

// One phone, two users: each sees his own thread and contact, and nobody signed in the device's own.
TEST_F(FeedbackClientTest, EachUserHasAThreadOfItsOwn) {
    std::optional<std::string> user = "1";
    // The lambda reads the local by reference, so assigning to user below switches the client to
    // another user with no further call.
    client().setUserSource([&] { return user; });
    client().sendMessage("前门的锁舌有点卡", "13800138000", [](Status) {});
    client().addReply("请靠近门锁再试");
    runFor(0.1);

    user = "3";
    EXPECT_EQ(unreadCount(), 0) << "the reply is the first user's";
    auto other = client().thread();
    EXPECT_EQ(other.contact, "");
    EXPECT_TRUE(other.messages.empty());
    // Sets a contact for a user who has no messages. It is read back further down, after two
    // switches, to show that it was kept under this user alone.
    client().setContact("13800138001");

    user.reset();
    EXPECT_EQ(client().thread().contact, "");
    EXPECT_TRUE(client().thread().messages.empty());

    user = "1";
    const auto own = client().thread();
    EXPECT_EQ(own.contact, "13800138000");
    ASSERT_EQ(own.messages.size(), 2u);
    EXPECT_EQ(own.messages[0].content, "前门的锁舌有点卡");
    user = "3";
    EXPECT_EQ(client().thread().contact, "13800138001");

    // An id is never a path.
    user = "../../escape";
    client().setContact("x");
    EXPECT_EQ(client().threadFile().parent_path(), FeedbackClient::directory() / "threads");
    // Taken as a path from threads, the id would climb two levels and end beside directory(), as
    // escape.json. That is the place checked here.
    EXPECT_FALSE(fs::exists(FeedbackClient::directory().parent_path() / "escape.json"));
    // The odd id still works as a key: what was stored under it is found again.
    EXPECT_EQ(client().thread().contact, "x");
}

class FeedbackThreadScreenTest : public FeedbackClientTest {
  protected:
    // Every screen test starts from one user message and one unread reply, stored before the
    // screen exists.
    void SetUp() override {
        FeedbackClientTest::SetUp();
        client().sendMessage("第一条", "13800138000", [](Status) {});
        client().addReply("收到");
        runFor(0.1);
    }
    // Kept out of SetUp so that a test can set a fault knob before the screen makes its first
    // request. The runFor gives that request time to answer.
    void open() {
        screen = ui::ViewController::create<FeedbackThreadViewController>();
        show(ui::NavigationController::create(screen));
        runFor(0.1);
    }
    std::shared_ptr<FeedbackThreadViewController> screen;
};

TEST_F(FeedbackThreadScreenTest, TheThreadWithTheContactAsHeaderAndSending) {
    open();
    EXPECT_EQ(screen->feedbackTableView->numberOfRows(0), 2);
    EXPECT_EQ(ui.find<ui::TextField>("contactField")->text(), "13800138000");
    EXPECT_TRUE(ui.exists("收到"));
    EXPECT_EQ(unreadCount(), 0) << "showing the thread reads the reply";

    ASSERT_TRUE(ui.type("inputTextField", "   ")) << ui.error();
    ASSERT_TRUE(ui.tap("发送")) << ui.error();
    runFor(0.1);
    EXPECT_EQ(client().thread().messages.size(), 2u) << "a blank message is not sent";

    // Removes the three blanks, so that the stored message can be compared exactly with the typed
    // text.
    ui.clear("inputTextField");
    ASSERT_TRUE(ui.type("inputTextField", "还是连不上")) << ui.error();
    ASSERT_TRUE(ui.pressReturn()) << ui.error();
    runFor(0.1);
    EXPECT_EQ(client().thread().messages.back().content, "还是连不上");
    // The two rows from SetUp and the new message. The blank attempt added none.
    EXPECT_EQ(screen->feedbackTableView->numberOfRows(0), 3);
    EXPECT_EQ(screen->inputTextField->text(), "");

    ui.clear("contactField");
    ASSERT_TRUE(ui.type("contactField", "me@example.com")) << ui.error();
    // Ends the edit without return or the send button. By then both the screen and the client must
    // hold the new contact.
    screen->view()->endEditing(true);
    EXPECT_EQ(screen->contact(), "me@example.com");
    EXPECT_EQ(client().thread().contact, "me@example.com");
}

TEST_F(FeedbackThreadScreenTest, AFailedRequestGoesThroughTheErrorCheck) {
    client().failRequests = true;
    open();
    // SetUp stored two messages, yet no row shows: after a failed fetch the screen does not fall
    // back on the stored thread.
    EXPECT_EQ(screen->feedbackTableView->numberOfRows(0), 0);
    EXPECT_NE(ui.alertText().find("网络连接失败"), std::string::npos) << ui.dump();
    // The alert of the fetch has to go first, so that the one checked below is known to come from
    // the send.
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();

    ASSERT_TRUE(ui.type("inputTextField", "你好")) << ui.error();
    ASSERT_TRUE(ui.tap("发送")) << ui.error();
    runFor(0.1);
    EXPECT_NE(ui.alertText().find("网络连接失败"), std::string::npos);
    EXPECT_EQ(screen->inputTextField->text(), "你好") << "the text stays for another try";
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
}

}  // namespace
