// HFLockerSoundVCModel against the simulated lock on the simulated radio and the lock service in process,
// on the virtual clock: the query before any set, the set only when the mode differs, the endings (the
// dialog first, then one finish, the link left open; a success left for the caller to say), a model
// freed mid-operation, the mode read alone, and the report of the voice settings.
#include "tests/Classes/Ble/SimLockFixture.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSoundVCModel.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/LockSettingsRoutes.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/Classes/Ble/FinishCalls.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using namespace ble_test;
using lockservice::Json;

namespace {

// The same base goes into the app's setting and into the in-process transport's answers. The two
// must match for a request built by the model to be resolved to a service route.
constexpr const char* kSoundBase = "http://127.0.0.1:1/";

// Each test gets one simulated lock, a record pointing at it and a fresh model. Lock tests go
// through set() or a read of the mode and then look at the lock's own state and packet counts.
// Only the report test calls startService().
class LockSoundModelTest : public SimLockTest {
  protected:
    void SetUp() override {
        SimLockTest::SetUp();
        lock = addSimLock(16);
        record = std::make_shared<HFUserLockerModel>();
        // The model finds the lock by this field, so a record with an address that no simulated
        // lock has ends as not found.
        record->lock_no = ipOf(lock);
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
        model = HFLockerSoundVCModel::create();
        model->setCurrentViewController(screen);
        model->backForFinish = false;
    }
    void TearDown() override {
        // The installed transport captures this fixture and the session is shared by the process,
        // so it has to be removed before the fixture's members go away.
        platform::URLSession::shared().setTransport(nullptr);
        SimLockTest::TearDown();
    }

    // What one set ended in. The dialog is empty when none was up, and dialogsAtFinish gets one
    // entry per finish call, so its length counts the calls and its values show whether the dialog
    // came first.
    struct Outcome {
        Finished finished;
        std::string dialog;
        // The dialogs already up when the finish handle ran.
        std::vector<std::size_t> dialogsAtFinish;
    };
    // Sets the mode through the model and waits for its ending; the dialog is pressed.
    Outcome set(std::uint32_t mode, const std::shared_ptr<HFUserLockerModel>& which) {
        Outcome out;
        model->setLockerAudioMode(mode, which, [&](bool ok, ErrorPtr error) {
            out.dialogsAtFinish.push_back(screens->alerts.size());
            out.finished.calls.emplace_back(ok, error);
        });
        // The wait's result is not checked here. If no finish comes in time, the calls stay empty
        // and the caller's comparison of oks() with a one-element vector fails.
        runUntil([&] { return !out.finished.calls.empty(); }, 120);
        // The message has to be read before the press, which takes the dialog down.
        out.dialog = screens->alerts.empty() ? "" : screens->lastAlertMessage();
        screens->pressAlert();
        // Running on a little after the press gives a second, unwanted finish the chance to be
        // recorded.
        runFor(1);
        return out;
    }
    Outcome set(std::uint32_t mode) { return set(mode, record); }
    // Counts what reached the lock since the test began, not since the last set, so expected
    // counts add up over several operations in one test.
    std::size_t sent(std::uint16_t code) { return lock->engine().receivedPackets(code).size(); }
    locksim::LockState& lockState() { return lock->engine().state(); }
    // Faults stay in force until they are replaced or cleared, so one set up for a first operation
    // also affects the next ones.
    locksim::LockFaults& faults() { return lock->engine().faults(); }

    // The lock service in process, with the owner (user 7) of lock 5 signed in.
    void startService() {
        lockService.seed(testing_support::SeedWorld("2"));
        platform::Settings::shared().set(kServiceBaseURLSetting, kSoundBase);
        platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                // The form is kept before the service answers, so forms.size() counts the requests
                // that were really sent, including those the service then refuses.
                forms.push_back(testing_support::decodeForm(request.body));
                testing_support::answerFromService(lockService, kSoundBase, request, reply);
            });
        token = testing_support::storeSignIn(lockService, "owner", "7");
    }
    struct Reported {
        bool done = false;
        std::optional<Json> reply;
        NetWorkRemindResultPtr result;
    };
    // Each argument is optional so that a test can leave it out. The settings are passed by
    // pointer because the model writes the operation into them.
    Reported report(const std::optional<std::string>& operation, const std::optional<std::string>& lockId,
                    const std::optional<std::string>& withToken, Json* appendParams) {
        Reported out;
        model->requestForLockSoundWithoperation(operation, lockId, withToken, appendParams,
                                                [&](service::Answer answer) {
                                                    out.done = true;
                                                    if (answer) out.reply = *answer;
                                                    out.result = service::refusal(answer);
                                                });
        runUntil([&] { return out.done; }, 30);
        return out;
    }
    // Reads what is stored for lock 5 straight from the database, so a check does not depend on
    // what the service replied.
    Json voiceOnService() {
        return lockService.withDatabase(
            [](SQLite::Database& db) { return lockservice::voiceConfigOf(db, 5); });
    }

    std::shared_ptr<SimLock> lock;
    std::shared_ptr<HFUserLockerModel> record;
    std::shared_ptr<platform::ui::ViewController> screen;
    std::shared_ptr<HFLockerSoundVCModel> model;
    lockservice::LockService lockService;
    std::vector<lockservice::Form> forms;
    std::string token;
};

}  // namespace

TEST_F(LockSoundModelTest, AModeTheLockHasAlreadySendsOnlyTheQuery) {
    lockState().audioMode = 1;
    auto out = set(1);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kSetDone);
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{true});
    EXPECT_EQ(sent(kBleCmdQueryLockAudioMode), 1u);
    EXPECT_EQ(sent(kBleCmdSetLockAudioMode), 0u);
    // The link stays open for the screen to close.
    EXPECT_TRUE(lock->isConnected());
    EXPECT_TRUE(model->currentLock());
    // The model holds the link after a finished set, and this call is what gives it up. The lock
    // sees the disconnection only once the clock has run on.
    model->disConnectionLockForFinish(nullptr);
    runFor(3);
    EXPECT_FALSE(lock->isConnected());
}

TEST_F(LockSoundModelTest, ADifferentModeIsSetOrItsRefusalFails) {
    auto out = set(1);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kSetDone);
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{true});
    EXPECT_EQ(lockState().audioMode, 1u);
    EXPECT_EQ(sent(kBleCmdSetLockAudioMode), 1u);

    faults().statusFor = {{kBleCmdSetLockAudioMode, 1}};
    // The lock now holds mode 1, so asking for 0 differs and a second set packet goes out. The
    // lock answers it with status 1 and keeps mode 1.
    out = set(0);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kSetFailed);
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{false});
    EXPECT_EQ(lockState().audioMode, 1u);
    EXPECT_EQ(sent(kBleCmdSetLockAudioMode), 2u);
}

TEST_F(LockSoundModelTest, ACallerThatSaysTheSuccessItselfStillHearsTheLocksFailures) {
    model->showsSuccess = false;
    auto out = set(1);
    EXPECT_EQ(out.dialog, "");
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{true});
    EXPECT_EQ(lockState().audioMode, 1u);

    faults().statusFor = {{kBleCmdSetLockAudioMode, 1}};
    out = set(0);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kSetFailed);
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{false});
    EXPECT_EQ(out.dialogsAtFinish, std::vector<std::size_t>{1});
}

TEST_F(LockSoundModelTest, AQueryAnsweredUnderAnotherCodeFailsEvenWithStatusZero) {
    // Only the code of the reply is changed, its status stays good. The mode then counts as
    // unknown, so no set may follow.
    faults().replyCodeFor = {{kBleCmdQueryLockAudioMode, 0x2019}};
    auto out = set(1);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kQueryFailed);
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{false});
    EXPECT_EQ(sent(kBleCmdSetLockAudioMode), 0u);
    EXPECT_EQ(lockState().audioMode, 0u);
}

TEST_F(LockSoundModelTest, AShortQueryReplyReadsModeZero) {
    lockState().audioMode = 1;
    // The reply is cut to 3 bytes, which loses the mode. The lock holds 1 but the model reads 0,
    // so set(0) finds nothing to change and ends as done without sending a set.
    faults().replyDataLimitFor = {{kBleCmdQueryLockAudioMode, 3}};
    auto out = set(0);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kSetDone);
    EXPECT_EQ(sent(kBleCmdSetLockAudioMode), 0u);

    // The outer optional tells whether the callback has run, the inner one holds the mode or is
    // empty on failure. A wait on has_value() therefore ends in both cases.
    std::optional<std::optional<std::uint32_t>> read;
    model->getLockerAudioModeForLockerMode(record, [&](platform::Result<std::uint32_t> mode) {
        read = mode.ok() ? std::optional(*mode) : std::nullopt;
    });
    runUntil([&] { return read.has_value(); }, 60);
    EXPECT_EQ(read, std::optional<std::optional<std::uint32_t>>(0u));
    // With the whole reply back, the same read gives 1, which shows that the 0 came from the cut
    // reply and not from the lock's state.
    faults().replyDataLimitFor.clear();
    read.reset();
    model->getLockerAudioModeForLockerMode(record, [&](platform::Result<std::uint32_t> mode) {
        read = mode.ok() ? std::optional(*mode) : std::nullopt;
    });
    runUntil([&] { return read.has_value(); }, 60);
    EXPECT_EQ(read, std::optional<std::optional<std::uint32_t>>(1u));
    EXPECT_TRUE(screens->alerts.empty());  // reading shows nothing
}

TEST_F(LockSoundModelTest, ALockNotFoundOrNotConnectedFailsWithItsDialog) {
    auto away = std::make_shared<HFUserLockerModel>();
    away->lock_no = "10.9.9.9";
    auto out = set(1, away);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kNotFound);
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{false});

    // So many failures in a row leave no room for a repeated attempt to get through. The query
    // count of 0 below confirms that the link never came up.
    lock->faults.failNextConnects = 100;
    out = set(1);
    EXPECT_EQ(out.dialog, HFLockerSoundVCModel::kConnectFailed);
    EXPECT_EQ(out.finished.oks(), std::vector<bool>{false});
    EXPECT_EQ(sent(kBleCmdQueryLockAudioMode), 0u);

    // Without a lock: (false, none) at once and nothing shown.
    Finished none;
    model->setLockerAudioMode(1, nullptr, none.handler());
    // Checked without running the clock, so the finish must have come before setLockerAudioMode
    // returned.
    EXPECT_EQ(none.oks(), std::vector<bool>{false});
    EXPECT_FALSE(none.calls[0].second);
    std::optional<std::optional<std::uint32_t>> read;
    model->getLockerAudioModeForLockerMode(away, [&](platform::Result<std::uint32_t> mode) {
        // Stored before the assertion, because a failed ASSERT leaves the lambda at once and the
        // wait below would then run to its limit.
        read = mode.ok() ? std::optional(*mode) : std::nullopt;
        ASSERT_FALSE(mode);
        EXPECT_EQ(mode.error()->domain, "未发现门锁");
    });
    runUntil([&] { return read.has_value(); }, 60);
    // The outer value is present and the inner one empty: the callback ran and reported a failure.
    EXPECT_EQ(read, std::make_optional(std::optional<std::uint32_t>()));
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(LockSoundModelTest, TheDialogShowsBeforeTheOneFinishAndTheHudIsGone) {
    auto out = set(1);
    // One entry of value 1 means one finish, made while the dialog was up. A finish ahead of the
    // dialog would have recorded 0.
    EXPECT_EQ(out.dialogsAtFinish, std::vector<std::size_t>{1});
    EXPECT_EQ(screens->log.back(), "dialog:" + std::string(HFLockerSoundVCModel::kSetDone));
    EXPECT_NE(std::find(screens->log.begin(), screens->log.end(), "hide-busy"), screens->log.end());
    // A link dropped after the end reports nothing more.
    lock->faults.dropLinkAfterEvents = 0;
    runFor(10);
    EXPECT_EQ(out.finished.calls.size(), 1u);
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(LockSoundModelTest, AModelFreedMidOperationDoesNothingMoreAndClosesTheLink) {
    // The delayed answer keeps the operation open after the lock has received the query, which is
    // the moment at which the model is freed.
    faults().replyDelayFor = {{kBleCmdQueryLockAudioMode, 5}};
    Finished finished;
    model->setLockerAudioMode(1, record, finished.handler());
    ASSERT_TRUE(runUntil([&] { return sent(kBleCmdQueryLockAudioMode) == 1; }, 60));
    EXPECT_TRUE(lock->isConnected());
    model.reset();
    // Runs well past the delay of 5, so the late answer arrives with no model left to act on it.
    runFor(20);
    EXPECT_TRUE(finished.calls.empty());
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_EQ(sent(kBleCmdSetLockAudioMode), 0u);
    EXPECT_FALSE(lock->isConnected());
}

TEST_F(LockSoundModelTest, TheReportSendsTheFiveSettingsWithTheOperation) {
    startService();
    // Four settings here. The model adds the operation as the fifth, and the parsed form is later
    // compared with this same object.
    Json params = {
        {"card_add", "Y"}, {"pwd_manytimes_error", "N"}, {"lock_broken", "Y"}, {"lock_no_power", "Y"}};
    auto out = report("N", "5", token, &params);
    ASSERT_TRUE(out.result);
    EXPECT_TRUE(out.result->isSuccess()) << out.result->message;
    EXPECT_EQ(params["operation"], "N");  // the caller's dictionary gained it
    ASSERT_EQ(forms.size(), 1u);
    const auto conf = forms[0]["params_conf"];
    EXPECT_NE(conf.find('\n'), std::string::npos);  // pretty-printed
    EXPECT_EQ(Json::parse(conf), params);
    EXPECT_EQ(voiceOnService(), (Json{{"operation", "N"},
                                      {"card_add", "Y"},
                                      {"pwd_manytimes_error", "N"},
                                      {"lock_broken", "Y"},
                                      {"lock_no_power", "Y"}}));

    // No token, lock id or operation: "参数不全" and nothing sent.
    for (int missing = 0; missing < 3; ++missing) {
        // Each pass leaves out one argument: the operation, then the lock id, then the token. The
        // other two stay valid, so each is shown to be required by itself.
        auto refused = report(missing == 0 ? std::nullopt : std::optional<std::string>("Y"),
                              missing == 1 ? std::nullopt : std::optional<std::string>("5"),
                              missing == 2 ? std::nullopt : std::optional<std::string>(token), &params);
        ASSERT_TRUE(refused.result);
        EXPECT_EQ(refused.result->message, HFLockerSoundVCModel::kMissingArguments);
        EXPECT_FALSE(refused.reply);
    }
    // Still the one form of the first report: the three refusals were made by the model itself.
    EXPECT_EQ(forms.size(), 1u);
    // Without the settings the operation is not sent, and the service refuses the request.
    auto bare = report("Y", "5", token, nullptr);
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[1].count("params_conf"), 0u);
    EXPECT_FALSE(bare.result->isSuccess());
    // The refused request asked for "Y", and the stored value is still the "N" of the first
    // report.
    EXPECT_EQ(voiceOnService()["operation"], "N");
}
