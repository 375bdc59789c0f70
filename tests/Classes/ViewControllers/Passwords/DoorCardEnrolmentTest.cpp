// Enrolling a door card end to end on the virtual clock: the lock service emulator (in process) makes
// the add-card command and keeps the registration, the model relays the command to the simulated lock
// on the simulated radio, polls it until it has read a card, registers the card and tells the lock.
// Each run ends once, with at most one dialog, and leaves the service's cards as the run's outcome
// says.
#include "tests/Classes/Ble/CardModelFixture.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <set>

#include "Classes/ViewControllers/Passwords/HFAddDoorCardVCModel.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"
#include "tests/Classes/Ble/LinkCutSweep.h"

using namespace ble_test;
using lockservice::Json;

namespace {

namespace sc = server_commands;

constexpr std::uint32_t kHeldCard = 0xA1B2C3D4;  // on the lock and the service
constexpr std::uint32_t kNewCard = 305419896;
constexpr const char* kRegister = "lock/auth_device.do";
constexpr const char* kWithdraw = "lock/fk_device_del_success.do";

// A simulated lock that notes when each card query reached it.
class PolledLock : public locksim::SimulatedLock {
  public:
    static std::shared_ptr<PolledLock> make(locksim::LockState state, std::string identifier = {}) {
        return std::shared_ptr<PolledLock>(new PolledLock(std::move(state), std::move(identifier)));
    }
    std::vector<double> queries;  // seconds on the loop's clock

  protected:
    PolledLock(locksim::LockState state, std::string identifier)
        : SimulatedLock(std::move(state), std::move(identifier)) {}
    ErrorPtr didWrite(const std::string& service, const std::string& characteristic,
                      const Bytes& value) override {
        const auto before = engine().receivedPackets(kBleCmdQueryOpLockCard).size();
        auto error = SimulatedLock::didWrite(service, characteristic, value);
        if (engine().receivedPackets(kBleCmdQueryOpLockCard).size() > before)
            queries.push_back(platform::RunLoop::main().nowSeconds());
        return error;
    }
};

class DoorCardEnrolmentTest : public CardModelTest<HFAddDoorCardVCModel> {
  protected:
    DoorCardEnrolmentTest() : CardModelTest(kHeldCard, "住户卡") {}

    // The lock 10.0.2.1 of the type, holding the card the service knows too; a lock put in place of
    // another takes its identifier.
    std::shared_ptr<PolledLock> addCardLock(int type) {
        locksim::LockState state;
        state.address = 0x0A000201;
        state.lockType = type;
        state.cards[kHeldCard] = {kHeldCard, 1, 0, 0xFFFFFFFF};
        std::string identifier;
        if (simLock) {
            identifier = simLock->identifier();
            radio->remove(simLock);
        }
        simLock = PolledLock::make(state, identifier);
        radio->add(simLock);
        return simLock;
    }
    std::shared_ptr<KeyCMDModel> requestCommand() {
        bool done = false;
        std::shared_ptr<KeyCMDModel> command;
        model->requesetForAddCardCmdFor(lock, [&](platform::Result<std::shared_ptr<KeyCMDModel>> c) {
            done = true;
            command = c.valueOr(nullptr);
        });
        runUntil([&] { return done; }, 30);
        return command;
    }
    // Runs until the run has ended and its dialog (if any) has shown; the dialog's text.
    std::string run(const std::shared_ptr<KeyCMDModel>& command, Finished& finished,
                    const std::string& name = "门卡2") {
        started = platform::RunLoop::main().nowSeconds();
        model->addCardForLockData(lock, command, name, finished.handler());
        runUntil([&] { return !finished.calls.empty(); }, 120);
        ended = platform::RunLoop::main().nowSeconds();
        runFor(0.5);
        return screens->alerts.empty() ? std::string() : screens->alerts.front().message;
    }
    // The service's cards of lock 5, by remark.
    std::vector<std::string> serviceCards() {
        std::vector<std::string> out;
        const auto listed = server.call("lock/device_list.do",
                                        testing_support::signedIn(server, "owner", {{"lock_id", "5"}}));
        for (const auto& card : listed["data"])
            out.push_back(card.value("remark_name", "<" + card.value("name", std::string()) + ">"));
        return out;
    }
    // The service's id of the card of lock 5 with the remark ("" when there is none).
    std::string cardId(const std::string& remark) {
        const auto listed = server.call("lock/device_list.do",
                                        testing_support::signedIn(server, "owner", {{"lock_id", "5"}}));
        for (const auto& card : listed["data"])
            if (card.value("remark_name", "") == remark) return card["id"].get<std::string>();
        return "";
    }
    // Back to the start between the cases of a table: the seeded card only, a fresh lock in place of
    // the old one and without a link, a new model, no dialog.
    void reset() {
        while (screens->pressAlert()) {
        }
        canned.clear();
        held.clear();
        paths.clear();
        lock->Id = "5";
        lock->lock_no = testing_support::kFrontLockAddress;
        model = HFAddDoorCardVCModel::create();  // the old one closes its link
        model->setCurrentViewController(screen);
        runFor(2);
        server.withDatabase([](SQLite::Database& db) {
            SQLite::Statement remove(db, "DELETE FROM cards WHERE card_num <> ?");
            remove.bind(1, std::int64_t{kHeldCard});
            remove.exec();
        });
        addCardLock(simLock->engine().state().lockType);
    }
    std::size_t resultsSent() { return simLock->engine().receivedPackets(kBleCmdSetOpCardResult).size(); }

    std::shared_ptr<PolledLock> simLock;
    double started = 0, ended = 0;
};

class DoorCardByType : public DoorCardEnrolmentTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(DoorCardByType, TheCardReadIsRegisteredAndConfirmedToTheLock) {
    addCardLock(GetParam());
    // A fresh card comes 7 s after the add-card command; its first report is cut short.
    simLock->engine().state().freshCardAfter = 7;
    simLock->engine().faults().shortCardReplies = 1;
    auto command = requestCommand();
    ASSERT_TRUE(command);
    EXPECT_EQ(lastForms["command/get_command.do"].at("op_type"), "2");
    EXPECT_EQ(command->lock_no, testing_support::kFrontLockAddress);

    Finished finished;
    EXPECT_EQ(run(command, finished, "前台卡"), "");
    EXPECT_EQ(finished.oks(), std::vector<bool>{true});
    // The lock took the frame the service issued.
    const auto issued = lockservice::issuedCommands(server, 5, "2");
    const auto received = simLock->engine().receivedPackets(kBleCmdAddCard);
    ASSERT_EQ(issued.size(), 1u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(issued[0], received[0]);
    // Polls at about 0, 3, 6, 9 (the card, cut short) and 12 s, each 3 s after the last answer.
    const auto& polls = simLock->queries;
    ASSERT_EQ(polls.size(), 5u);
    for (std::size_t i = 1; i < polls.size(); ++i) {
        EXPECT_GE(polls[i] - polls[i - 1], 3.0) << i;
        EXPECT_LT(polls[i] - polls[i - 1], 3.5) << i;
    }
    // Registered as the lock read it, with its window in milliseconds as decimal texts.
    const auto add = sc::parseCardAdd(std::span(received[0]).subspan(kBleCmdHeaderLength + 12));
    ASSERT_TRUE(add);
    const auto& form = lastForms[kRegister];
    EXPECT_EQ(form.at("op_type"), "0");
    EXPECT_EQ(form.at("lock_id"), "5");
    EXPECT_EQ(form.at("key"), std::to_string(0x7E5A0001));
    EXPECT_EQ(form.at("pwd_no"), "2");
    EXPECT_EQ(form.at("remark_name"), "前台卡");
    EXPECT_EQ(form.at("valid_time_start"), std::to_string(std::int64_t{add->valid_from} * 1000));
    EXPECT_EQ(form.at("valid_time_end"), std::to_string(std::int64_t{add->valid_until} * 1000));
    EXPECT_EQ(serviceCards(), (std::vector<std::string>{"住户卡", "前台卡"}));
    EXPECT_EQ(simLock->engine().state().cards.count(0x7E5A0001), 1u);
    EXPECT_EQ(count(kWithdraw), 0);
    EXPECT_EQ(screens->busyVisible, 0);
    // The link stays for the next operation.
    auto connected = BleService::sharedInstance()->connectedDevice();
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->ipString, testing_support::kFrontLockAddress);
}
INSTANTIATE_TEST_SUITE_P(LockTypes, DoorCardByType, testing::Values(1, 16), lockTypeName);

TEST_F(DoorCardEnrolmentTest, EachFailureEndsTheRunOnceWithItsDialog) {
    struct Case {
        const char* name;
        std::function<void(KeyCMDModel&)> arrange;
        const char* message;
        std::vector<std::string> cards;  // the service's afterwards
        std::size_t results = 0;         // 0x6016 sent
    };
    const std::vector<std::string> before = {"住户卡"}, kept = {"住户卡", "门卡2"};
    const auto present = [this](std::uint32_t card) {
        return [this, card](KeyCMDModel&) { simLock->engine().presentCard(card); };
    };
    const std::vector<Case> cases = {
        {"not found", [this](KeyCMDModel&) { lock->lock_no = "10.0.2.9"; }, "未发现设备", before},
        {"connection failed", [this](KeyCMDModel&) { simLock->withholdReadValue = true; }, "连接设备失败",
         before},
        {"command undecodable", [](KeyCMDModel& c) { c.command = "!!!!"; }, "添加门卡失败", before},
        {"add-card reply missing", [this](KeyCMDModel&) { simLock->engine().faults().dropReplies = 1; },
         "通知门锁添加门卡失败", before},
        {"add-card reply broken", [this](KeyCMDModel&) { simLock->engine().faults().corruptReplies = 1; },
         "通知门锁添加门卡失败", before},
        {"reply of another kind",
         [](KeyCMDModel& c) {
             CMD_VALUES values;
             values.lock_id = 0x0A000201;
             c.command = base64Encode(ble_cmd_new(values, kBleCmdGetPower, {})->serialize());
         },
         "通知门锁添加门卡失败", before},
        {"no permission",
         [this](KeyCMDModel&) {
             simLock->engine().faults().statusFor[kBleCmdAddCard] = kBleStatusCardNoPermission;
         },
         "添加门卡失败，无添加权限", before},
        {"card store full", [this](KeyCMDModel&) { simLock->engine().state().cardCapacity = 1; },
         "添加门卡失败，门卡添加已满", before},
        {"card enrolled already", present(kHeldCard), "门卡已被添加过！", before},
        {"no card in 30 seconds", [](KeyCMDModel&) {}, "查询超时", before},
        {"registration refused",
         [this](KeyCMDModel&) {
             simLock->engine().state().cards.erase(kHeldCard);
             simLock->engine().presentCard(kHeldCard);
         },
         "上传门卡信息失败", before},
        {"registration failed on the way",
         [this, present](KeyCMDModel& c) {
             present(kNewCard)(c);
             canned[kRegister] = nullptr;
         },
         "上传门卡信息失败", before},
        {"registration with a value missing",
         [this, present](KeyCMDModel& c) {
             present(kNewCard)(c);
             lock->Id.reset();
         },
         "上传门卡信息失败", before},
        {"registration without a device id",
         [this, present](KeyCMDModel& c) {
             present(kNewCard)(c);
             canned[kRegister] = {{"rlt_code", "KX0000"}, {"rlt_msg", ""}, {"data", Json::object()}};
         },
         "添加门卡失败", before},
        {"result not acknowledged",
         [this, present](KeyCMDModel& c) {
             present(kNewCard)(c);
             simLock->engine().faults().statusFor[kBleCmdSetOpCardResult] = 1;
         },
         "添加门卡失败", before, 1},
        // Last: the lock that left is not set up again for another case.
        {"lock gone before the result",
         [this, present](KeyCMDModel& c) {
             present(kNewCard)(c);
             hold(kRegister);
         },
         "未发现设备", kept},
    };
    addCardLock(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto command = requestCommand();
        ASSERT_TRUE(command);
        c.arrange(*command);
        const auto results = resultsSent();
        Finished finished;
        std::string message;
        if (held.count(kRegister)) {
            // While the registration is out the link is closed and the lock leaves: nothing finds it.
            model->addCardForLockData(lock, command, "门卡2", finished.handler());
            runUntil([&] { return !held[kRegister].empty(); }, 60);
            auto ble = BleService::sharedInstance();
            ble->cancleconnect(ble->connectedDevice(), nullptr);
            runFor(1);
            radio->remove(simLock);
            ble->scanMorvanesUpdateHandle([](auto) {});  // a new scan forgets what the last one saw
            ble->stopMorvanesScan();
            release(kRegister);
            runUntil([&] { return !finished.calls.empty(); }, 120);
            runFor(0.5);
            message = screens->alerts.empty() ? std::string() : screens->alerts.front().message;
        } else {
            message = run(command, finished);
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(finished.oks(), std::vector<bool>{false});
        EXPECT_EQ(serviceCards(), c.cards);
        EXPECT_EQ(resultsSent() - results, c.results);
        EXPECT_EQ(count(kWithdraw), static_cast<int>(c.results));
        EXPECT_EQ(screens->busyVisible, 0);
        if (std::string(c.name) == "no card in 30 seconds") {
            EXPECT_GT(ended - started, 30);
            EXPECT_LT(ended - started, 34);
        }
        if (std::string(c.name) == "card enrolled already") {
            EXPECT_LT(ended - started, 3);
        }
        reset();
    }
}

TEST_F(DoorCardEnrolmentTest, ARefusedResultIsWithdrawnOnceThenFailsWhateverTheWithdrawalsAnswer) {
    struct Case {
        const char* name;
        std::optional<Json> withdrawal;  // none: the service's own answer; null: the request fails
        std::vector<std::string> cards;
    };
    const std::vector<Case> cases = {
        {"withdrawn", std::nullopt, {"住户卡"}},
        {"refused", Json{{"rlt_code", "CD0003"}, {"rlt_msg", "无权操作该门锁"}}, {"住户卡", "门卡2"}},
        {"failed on the way", Json(nullptr), {"住户卡", "门卡2"}},
    };
    addCardLock(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto command = requestCommand();
        ASSERT_TRUE(command);
        const auto results = resultsSent();
        simLock->engine().presentCard(kNewCard);
        hold(kRegister);
        hold(kWithdraw);
        Finished finished;
        model->addCardForLockData(lock, command, "门卡2", finished.handler());
        runUntil([&] { return !held[kRegister].empty(); }, 60);
        // The lock refuses the result: it keeps no card.
        simLock->answer(kBleCmdSetOpCardResult, 1);
        release(kRegister);
        runUntil([&] { return !held[kWithdraw].empty(); }, 60);
        runFor(5);
        // Reported only once the withdrawal has its answer.
        EXPECT_TRUE(finished.calls.empty());
        EXPECT_EQ(resultsSent() - results, 1u);
        EXPECT_EQ(lastForms[kWithdraw].at("device_id"), cardId("门卡2"));
        release(kWithdraw, c.withdrawal);
        runUntil([&] { return !finished.calls.empty(); }, 10);
        runFor(0.5);
        EXPECT_EQ(finished.oks(), std::vector<bool>{false});
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->alerts.front().message, "添加门卡失败");
        EXPECT_EQ(serviceCards(), c.cards);
        EXPECT_EQ(count(kWithdraw), 1);
        reset();
    }
}

// A result whose answer never comes leaves the lock's outcome unknown: the lock is asked (its card
// query) before anything is withdrawn. A lock that took the result (its enrolment is over) keeps the
// card and the run succeeds; a lock still waiting for it is told again; a lock that cannot be asked
// keeps the registration, so that a card the lock may hold stays on the owner's lists.
TEST_F(DoorCardEnrolmentTest, AResultWhoseAnswerIsLostAsksTheLockBeforeWithdrawing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool lockLeaves;  // out of range once the result reached it
        bool success;
        std::size_t results;  // 0x6016 the lock took
        bool lockHoldsTheCard;
    };
    const std::vector<Case> cases = {
        {"link cut instead of the answer", [this] { simLock->drop(kBleCmdSetOpCardResult); }, false, true, 1,
         true},
        {"answer never sent", [this] { simLock->mute(kBleCmdSetOpCardResult); }, false, true, 1, true},
        {"result lost on the way", [this] { simLock->faults.failNextWrites = 1; }, false, true, 1, true},
        {"link cut and the lock gone", [this] { simLock->drop(kBleCmdSetOpCardResult); }, true, false, 1,
         true},
    };
    addCardLock(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto command = requestCommand();
        ASSERT_TRUE(command);
        simLock->engine().presentCard(kNewCard);
        hold(kRegister);
        Finished finished;
        model->addCardForLockData(lock, command, "门卡2", finished.handler());
        ASSERT_TRUE(runUntil([&] { return !held[kRegister].empty(); }, 60));
        c.arrange();
        release(kRegister);
        if (c.lockLeaves) {
            ASSERT_TRUE(runUntil([&] { return resultsSent() == 1; }, 60));
            simLock->setDistance(100);
        }
        ASSERT_TRUE(runUntil([&] { return !finished.calls.empty(); }, 120));
        runFor(0.5);
        EXPECT_EQ(finished.oks(), std::vector<bool>{c.success});
        if (c.success) {
            EXPECT_TRUE(screens->alerts.empty());
        } else {
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_EQ(screens->alerts.front().message, "添加门卡失败");
        }
        EXPECT_EQ(resultsSent(), c.results);
        EXPECT_EQ(simLock->engine().state().cards.count(kNewCard), c.lockHoldsTheCard ? 1u : 0u);
        // Registered, never withdrawn.
        EXPECT_EQ(count(kWithdraw), 0);
        EXPECT_EQ(serviceCards(), (std::vector<std::string>{"住户卡", "门卡2"}));
        EXPECT_EQ(screens->busyVisible, 0);
        simLock->setDistance(1);
        reset();
    }
}

TEST_F(DoorCardEnrolmentTest, AModelReleasedWhileWaitingPollsNoMoreAndReportsNothing) {
    addCardLock(1);
    auto command = requestCommand();
    ASSERT_TRUE(command);
    Finished finished;
    model->addCardForLockData(lock, command, "门卡2", finished.handler());
    runUntil([&] { return simLock->queries.size() == 2; }, 30);
    runFor(1);
    model.reset();
    runFor(40);
    EXPECT_EQ(simLock->queries.size(), 2u);
    EXPECT_TRUE(finished.calls.empty());
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_EQ(serviceCards(), std::vector<std::string>{"住户卡"});
}

TEST_F(DoorCardEnrolmentTest, ALinkLostWhilePollingIsMadeAgainByTheNextPoll) {
    addCardLock(16);
    auto command = requestCommand();
    ASSERT_TRUE(command);
    Finished finished;
    model->addCardForLockData(lock, command, "门卡2", finished.handler());
    runUntil([&] { return simLock->queries.size() == 1; }, 30);
    runFor(1);
    radio->dropLink(simLock);
    runFor(0.5);
    simLock->engine().presentCard(kNewCard);
    runUntil([&] { return !finished.calls.empty(); }, 60);
    EXPECT_EQ(finished.oks(), std::vector<bool>{true});
    EXPECT_TRUE(screens->alerts.empty());
    EXPECT_EQ(serviceCards(), (std::vector<std::string>{"住户卡", "门卡2"}));
    EXPECT_EQ(simLock->engine().state().cards.count(kNewCard), 1u);
}

// Bluetooth lost while the lock is polled ends the run at the next poll (expectBluetoothLostWhilePolling)
// as a failed connection does; nothing is registered.
TEST_F(DoorCardEnrolmentTest, BluetoothLostWhilePollingEndsTheRunAtTheNextPoll) {
    addCardLock(1);
    expectBluetoothLostWhilePolling({
        .start =
            [this](std::function<void(bool)> ended) {
                auto command = requestCommand();
                ASSERT_TRUE(command);
                model->addCardForLockData(lock, command, "门卡2",
                                          [ended](bool ok, platform::ErrorPtr) { ended(ok); });
            },
        .polls = [this] { return simLock->queries.size(); },
        .pollsBeforeTheLoss = 2,
        .pollInterval = HFAddDoorCardVCModel::kPollInterval,
        .pollLimit = HFAddDoorCardVCModel::kPollLimit,
        .ending = "连接设备失败",
        .check =
            [this] {
                EXPECT_EQ(serviceCards(), std::vector<std::string>{"住户卡"});
                EXPECT_EQ(screens->busyVisible, 0);
            },
        .reset = [this] { reset(); },
    });
}

// The link cut at each link event of a run in turn (of a lock of type 16, with its key exchange):
// every run ends exactly once, a failure with its one dialog, and a card the lock holds afterwards is
// always one the service lists.
TEST_F(DoorCardEnrolmentTest, ARunWhoseLinkIsCutAtAnyEventEndsOnceAndLeavesNoCardUnlisted) {
    addCardLock(16);
    Finished finished;
    int added = 0;
    const auto serviceCardNumbers = [this] {
        return server.withDatabase([](SQLite::Database& db) {
            std::set<std::uint32_t> out;
            SQLite::Statement q(db, "SELECT card_num FROM cards WHERE lock_id = 5");
            while (q.executeStep()) out.insert(static_cast<std::uint32_t>(q.getColumn(0).getInt64()));
            return out;
        });
    };
    LinkCutSweep sweep;
    sweep.run = [&](int) {
        auto command = requestCommand();
        ASSERT_TRUE(command);
        simLock->engine().presentCard(kNewCard);
        finished = {};
        model->addCardForLockData(lock, command, "门卡2", finished.handler());
        ASSERT_TRUE(runUntil([&] { return !finished.calls.empty(); }, 300)) << "the run never ended";
    };
    sweep.settle = [&](int) {
        runFor(40);
        ASSERT_EQ(finished.calls.size(), 1u);
        if (finished.calls[0].first) {
            ++added;
            EXPECT_TRUE(screens->alerts.empty());
        } else {
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_FALSE(screens->alerts.front().message.empty());
        }
        const auto listed = serviceCardNumbers();
        for (const auto& [card, stored] : simLock->engine().state().cards)
            EXPECT_EQ(listed.count(card), 1u) << "card " << card << " on the lock but on no list";
        if (finished.calls[0].first) {
            EXPECT_EQ(simLock->engine().state().cards.count(kNewCard), 1u);
        }
        EXPECT_EQ(screens->busyVisible, 0);
        // Back to the start with the same lock: the seeded card only, no card on the reader.
        while (screens->pressAlert()) {
        }
        model = HFAddDoorCardVCModel::create();
        model->setCurrentViewController(screen);
        runFor(2);
        simLock->engine().state().cards.erase(kNewCard);
        server.withDatabase([](SQLite::Database& db) {
            SQLite::Statement remove(db, "DELETE FROM cards WHERE card_num <> ?");
            remove.bind(1, std::int64_t{kHeldCard});
            remove.exec();
        });
    };
    const int runs = sweep.over(*simLock);
    EXPECT_GT(runs, 20);
    EXPECT_GT(added, 0);
}
