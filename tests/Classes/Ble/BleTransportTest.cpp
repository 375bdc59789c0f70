// The peripheral link and the frame transport: profile by lock type, set-up, 20-byte pieces,
// gathered replies and the send and receive time-outs, seen through BleService.
#include "tests/Classes/Ble/BleLinkFixture.h"

#include "Classes/Ble/BleCoreServiceDeviceManager.h"

using namespace ble_test;

namespace {

using DM = BleCoreServicePeripheralDeviceManager;

// Reduces received pieces to their lengths, so a frame's whole split can be compared with an
// expected list in one assertion. That checks the number of pieces and their order as well as each
// size.
std::vector<std::size_t> sizes(const std::vector<Bytes>& pieces) {
    std::vector<std::size_t> out;
    for (auto& p : pieces) out.push_back(p.size());
    return out;
}

}  // namespace

// The mapping is static and needs no link, so it is checked as a plain table. Types 0xA0 and 0xB0
// differ from the rest in using one characteristic, 2FA3, for both writing and notifying. The
// config characteristic is FFF3 for every type listed, including those two.
TEST(BleProfile, ChosenByLockType) {
    struct Case {
        int type;
        const char *service, *write, *notify;
    };
    for (const auto& c : std::vector<Case>{{0, "FFF0", "FFF2", "FFF1"},
                                           {1, "FFF0", "FFF2", "FFF1"},
                                           {3, "FFF0", "FFF2", "FFF1"},
                                           {0x10, "FFF0", "FFF2", "FFF1"},
                                           {0x20, "FFF0", "FFF2", "FFF1"},
                                           {0x80, "FFF0", "FFF2", "FFF1"},
                                           {0xA0, "FFC2", "2FA3", "2FA3"},
                                           {0xB0, "FFC2", "2FA3", "2FA3"}}) {
        EXPECT_EQ(DM::serviceUUIDForLockerType(c.type), c.service) << c.type;
        EXPECT_EQ(DM::writeCharacteristicUUIDForLockerType(c.type), c.write) << c.type;
        EXPECT_EQ(DM::notifyCharacteristicUUIDForLockerType(c.type), c.notify) << c.type;
        EXPECT_EQ(DM::configCharacteristicUUIDForLockerType(c.type), "FFF3");
    }
}

TEST_F(BleLinkTest, ConnectsAndSetsUpTheProfileOfTheLockType) {
    for (int type : {1, 0x10, 0x20, 0xA0}) {
        // The address and the dotted string below name the same lock: type 0x10 gives 0x0A000110,
        // which is 10.0.1.16. Each type gets its own address, so a lock from an earlier round
        // cannot be matched by mistake.
        const std::uint32_t address = 0x0A000100u + static_cast<std::uint32_t>(type);
        auto lock = addLock(type, address);
        const std::string ip = "10.0.1." + std::to_string(type);
        auto device = connectLock(ip);
        ASSERT_TRUE(device) << type;
        EXPECT_EQ(device->lockType, type);
        // The main characteristic is the one that notifies. Only for 0xA0 is it also the one
        // written to.
        EXPECT_EQ(device->mainCharacteristic->uuid(), lock->notifyUUID);
        EXPECT_EQ(device->mainService()->uuid(), type == 0xA0 ? "FFC2" : "FFF0");
        EXPECT_TRUE(lock->isSubscribed(lock->notifyUUID));
        EXPECT_EQ(device->rssi(), -49);

        // A full exchange shows that the write characteristic was found too, which the checks
        // above do not cover.
        Calls calls;
        service->send(requestPacket(4), calls.replyHandler());
        ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
        EXPECT_FALSE(calls.reply[0].second) << type;

        // Each round must end disconnected and with its lock off the radio, because the next round
        // connects a different lock through the same service.
        Calls done;
        service->cancleconnect(device, done.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !done.device.empty(); }, 5));
        EXPECT_EQ(done.device[0].first, device);
        EXPECT_FALSE(done.device[0].second);
        radio->remove(lock);
        runFor(0.1);
    }
}

// Checks the split of a frame together with its timing, since one piece per connection interval is
// only possible if each write waits for the previous confirmation. The sizes cover a short last
// piece (27 = 20 + 7), an exact multiple that must not add an empty piece (40 = 20 + 20), and a
// long frame (289 = 14 * 20 + 9).
TEST_F(BleLinkTest, FramesGoInTwentyBytePiecesOneInFlight) {
    auto lock = addLock();
    auto device = connectLock();
    ASSERT_TRUE(device);
    auto dm = service->bleCoreService()->peripheralDeviceManager();
    struct Case {
        std::size_t params;
        std::vector<std::size_t> pieces;
    };
    // 27 + params bytes on the wire.
    for (const auto& c :
         std::vector<Case>{{0, {20, 7}},
                           {13, {20, 20}},
                           {18, {20, 20, 5}},
                           {262, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 9}}}) {
        // The lock keeps collecting pieces across rounds, so the list is emptied to hold this
        // frame alone.
        lock->pieces.clear();
        Calls calls;
        const auto frame = requestPacket(c.params);
        const auto start = loop().now();
        service->send(frame, calls.replyHandler());
        // Read before the loop runs again, so status and piece count must already be set when
        // send() returns.
        EXPECT_EQ(dm->communitationStatus(), c.pieces.size() == 1 ? DM::LastPieceWritten : DM::Sending);
        EXPECT_EQ(dm->sendCount(), static_cast<int>(c.pieces.size()));
        ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
        EXPECT_EQ(sizes(lock->pieces), c.pieces);
        ASSERT_EQ(lock->requests.back(), frame);
        EXPECT_EQ(dm->uploadData(), frame);
        // One write per connection interval, then the three reply pieces (a 47-byte reply).
        const double interval = radio->timing.connectionInterval;
        // With no parameters there are 2 pieces and 3 notifications, so the callback is due
        // exactly 5 intervals after the send. Exact equality works because the loop's own clock is
        // compared, and an extra wait anywhere in the exchange would fail it.
        EXPECT_EQ(calls.at[0] - start, platform::toMicros(interval * (c.pieces.size() + 3)));
        ASSERT_TRUE(calls.reply[0].first);
        EXPECT_EQ(calls.reply[0].first->size(), 47u);
        auto ack = BleCmdHelper::parseData(*calls.reply[0].first, 1, BleLinkExchange{});
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->cmdType(), 0x2010);
        EXPECT_TRUE(service->vaildateReceiveData(*calls.reply[0].first));
        // A reply just one byte short must not validate; otherwise a partly gathered reply could
        // pass for a whole one.
        EXPECT_FALSE(service->vaildateReceiveData(
            Bytes(calls.reply[0].first->begin(), calls.reply[0].first->end() - 1)));
        // The status has to be back to idle by the time the reply is delivered, or the next
        // round's send would be refused.
        EXPECT_EQ(dm->communitationStatus(), DM::Idle);
    }
}

// The first frame is 67 bytes, so it is still being written when the second send arrives. The
// refusal is delivered inside send() itself, as the loop does not run before it is checked, and
// the first exchange must still finish normally.
TEST_F(BleLinkTest, ASecondSendDuringAnExchangeIsRefused) {
    addLock();
    ASSERT_TRUE(connectLock());
    Calls first, second;
    service->send(requestPacket(40), first.replyHandler());
    service->send(requestPacket(4), second.replyHandler());
    ASSERT_EQ(second.reply.size(), 1u);
    EXPECT_EQ(second.reply[0].second->code, 102);
    EXPECT_EQ(second.reply[0].second->domain, "当前已连接，并在通讯中，请稍后在试。");
    ASSERT_TRUE(runUntil([&] { return !first.reply.empty(); }, 10));
    EXPECT_FALSE(first.reply[0].second);
}

// The frames are 45 and 27 bytes, so in both rounds there is more to write behind the unconfirmed
// piece. The piece count staying at 1 shows that nothing is sent without a confirmation.
TEST_F(BleLinkTest, SendTimeOutWhileAPieceOrTheLastPieceIsUnconfirmed) {
    auto lock = addLock();
    ASSERT_TRUE(connectLock());
    for (std::size_t params : {18u, 0u}) {  // three pieces: the first unconfirmed; one piece: the last
        lock->pieces.clear();
        lock->faults.withholdNextWriteResponses = 1;
        Calls calls;
        const auto start = loop().now();
        service->send(requestPacket(params), calls.replyHandler());
        ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
        EXPECT_EQ(calls.lastCode(), 107);
        EXPECT_EQ(calls.reply[0].second->domain, "发送指令超时");
        EXPECT_EQ(calls.at[0] - start, platform::toMicros(2));
        EXPECT_EQ(lock->pieces.size(), 1u);  // the writer stopped at once
        // Ten seconds outlasts both the 2 s send limit and the 6 s receive limit, so a timer left
        // running would show up as a second callback.
        runFor(10);
        EXPECT_EQ(calls.reply.size(), 1u);
        EXPECT_EQ(lock->pieces.size(), 1u);
        lock->forget();
    }
    // The link is usable again.
    Calls calls;
    service->send(requestPacket(4), calls.replyHandler());
    ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
    EXPECT_FALSE(calls.reply[0].second) << calls.lastCode();
}

TEST_F(BleLinkTest, AFailedWriteStopsTheFrameAtOnce) {
    auto lock = addLock();
    ASSERT_TRUE(connectLock());
    // Only the first write fails. The other three pieces of this 67-byte frame would succeed if
    // they were tried, so an empty piece list proves that the writer gave up.
    lock->faults.failNextWrites = 1;
    lock->faults.writeErrorCode = bt::ATTErrorUnlikelyError;
    Calls calls;
    service->send(requestPacket(40), calls.replyHandler());
    ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
    EXPECT_EQ(calls.lastCode(), bt::ATTErrorUnlikelyError);  // outside the core's codes: unchanged
    runFor(10);
    EXPECT_EQ(calls.reply.size(), 1u);
    EXPECT_TRUE(lock->pieces.empty());
    Calls again;
    service->send(requestPacket(4), again.replyHandler());
    ASSERT_TRUE(runUntil([&] { return !again.reply.empty(); }, 10));
    EXPECT_FALSE(again.reply[0].second);
}

TEST_F(BleLinkTest, FramesThatCannotBeWrittenAreReported) {
    auto lock = addLock();
    // Removed before connecting: set-up still succeeds without a write characteristic, and the
    // problem is reported only when a frame is sent.
    lock->services[0].characteristics.erase(lock->services[0].characteristics.begin() + 1);  // no FFF2
    ASSERT_TRUE(connectLock());
    // An empty frame, one of 5101 bytes that would need 256 pieces, and a well-formed one that
    // only the missing characteristic can stop. After each, the status must be 0 again so that the
    // next send is not refused as busy.
    for (const Bytes& frame : {Bytes{}, Bytes(20 * 255 + 1, 0x01), requestPacket(4)}) {
        Calls calls;
        service->send(frame, calls.replyHandler());
        ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
        EXPECT_EQ(calls.lastCode(), BleCoreServiceDeviceManager::kNotWrittenCode);
        EXPECT_EQ(calls.reply[0].second->domain, "发送数据失败");
        EXPECT_EQ(service->bleCoreService()->communitationStatus(), 0);
    }
    EXPECT_TRUE(lock->pieces.empty());
}

TEST_F(BleLinkTest, RepliesAreGatheredAcrossNotificationsUntilTheyParse) {
    auto lock = addLock();
    ASSERT_TRUE(connectLock());
    // The 91 bytes arrive as four notifications of 20 and one of 11. The callback must wait for
    // the last and then fire once.
    lock->replyData = Bytes(60, 0x22);  // a 91-byte reply: five notifications
    Calls calls;
    service->send(requestPacket(4), calls.replyHandler());
    ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
    ASSERT_TRUE(calls.reply[0].first);
    EXPECT_EQ(calls.reply[0].first->size(), 91u);
    runFor(10);
    EXPECT_EQ(calls.reply.size(), 1u);
}

TEST_F(BleLinkTest, ReplyTimeOutWithNothingOrPartOfAReply) {
    auto lock = addLock();
    ASSERT_TRUE(connectLock());
    auto dm = service->bleCoreService()->peripheralDeviceManager();

    // No reply at all: one receive interval after the last confirmation.
    lock->answer = false;
    Calls none;
    const auto start = loop().now();
    service->send(requestPacket(0), none.replyHandler());  // two pieces, confirmed at +60 ms
    ASSERT_TRUE(runUntil([&] { return !none.reply.empty(); }, 20));
    EXPECT_EQ(none.at[0] - start, platform::toMicros(0.06 + 6));
    EXPECT_EQ(none.lastCode(), 108);
    EXPECT_EQ(none.reply[0].second->domain, "接收数据超时");

    // The second reply piece never comes: the window restarts after the first.
    lock->answer = true;
    lock->faults.dropNextNotifications = 0;
    Calls part;
    service->send(requestPacket(0), part.replyHandler());
    // At 30 ms per interval the writes are confirmed at 30 and 60 ms and the reply pieces are due
    // at 90, 120 and 150 ms. Stopping at 100 ms lands between the first and the second, so the
    // fault set next hits the second.
    runFor(0.1);  // two pieces written and confirmed, the first reply piece arrived
    lock->faults.dropNextNotifications = 1;
    const auto firstPiece = loop().now();
    ASSERT_TRUE(runUntil([&] { return !part.reply.empty(); }, 20));
    EXPECT_EQ(part.lastCode(), 108);
    // The start was taken at 100 ms, 10 ms after the piece came in, so a 6 s window opened at 90
    // ms ends 5.99 s later. The bound leaves room for that gap.
    EXPECT_GT(part.at[0] - firstPiece, platform::toMicros(5.9));
    EXPECT_EQ(dm->communitationStatus(), DM::Idle);
}

// An interval of 0.5 or 0 gives 6, while 15 is kept. The final call shows that 0 replaces an
// earlier 15 with 6 instead of leaving it in place.
TEST_F(BleLinkTest, ReceiveTimeOutCanBeChangedOnlyWhileNoReplyIsAwaited) {
    auto lock = addLock();
    ASSERT_TRUE(connectLock());
    auto dm = service->bleCoreService()->peripheralDeviceManager();
    service->setReceiveDataTimeOutInterval(0.5);
    EXPECT_EQ(dm->receiveDataTimeOutInterval(), 6);
    service->setReceiveDataTimeOutInterval(15);
    EXPECT_EQ(dm->receiveDataTimeOutInterval(), 15);
    lock->answer = false;
    Calls calls;
    service->send(requestPacket(0), calls.replyHandler());
    // Both pieces are confirmed after about 60 ms, so one second in, the exchange is waiting for
    // its reply.
    runFor(1);
    service->setReceiveDataTimeOutInterval(0);  // a reply is awaited: ignored
    EXPECT_EQ(dm->receiveDataTimeOutInterval(), 15);
    // The limit has to exceed the 15 s interval now in force.
    ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 30));
    service->setReceiveDataTimeOutInterval(0);
    EXPECT_EQ(dm->receiveDataTimeOutInterval(), 6);
}

TEST_F(BleLinkTest, LinkLostInTheMiddleOfAFrame) {
    auto lock = addLock();
    auto device = find();
    ASSERT_TRUE(device);
    Calls connect, interrupt, disconnect;
    // Connected by hand because the test needs its own interrupt handler. A lost link must reach
    // both that handler and the pending send, each with code 106.
    service->connect(device, connect.deviceHandler(), interrupt.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
    lock->faults.dropLinkAfterEvents = 1;  // the second piece is lost with the link
    Calls calls;
    service->send(requestPacket(18), calls.replyHandler());
    ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
    EXPECT_EQ(calls.lastCode(), 106);
    EXPECT_EQ(calls.reply[0].second->domain, "当前连接的门锁中断连接");
    ASSERT_EQ(interrupt.device.size(), 1u);
    EXPECT_EQ(interrupt.lastCode(), 106);
    EXPECT_EQ(lock->pieces.size(), 1u);
    // During an exchange the core does not reconnect by itself.
    runFor(10);
    EXPECT_EQ(lock->connects, 1);
}
