// The simulated lock's fault knobs and its refusals.
#include <gtest/gtest.h>

#include "Classes/Ble/BleCmdHelper.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleSecureFrame.h"
#include "tests/Peers/LockSim/LockTestPhone.h"
#include "tests/support/LockAppTest.h"

namespace {

using namespace locksim_test;
namespace sc = server_commands;

// Gives each test a lock of the wanted type and a clock. A Phone works on the lock it was given,
// not on a copy: knobs turned through lock.faults() after the phone was made still act on its next
// command.
class LockFaultsTest : public testing_support::LockAppTest {
  protected:
    locksim::LockEngine makeLock(int type) {
        locksim::LockState state;
        state.lockType = type;
        return locksim::LockEngine(state);
    }
    // The loop's clock cut to whole seconds in 32 bits, the form in which the windows of the
    // server commands are written.
    std::uint32_t now() const { return static_cast<std::uint32_t>(platform::RunLoop::main().nowSeconds()); }
    // A read-only command that serves as the probe. Its whole reply carries five bytes, the level
    // and then the time, which the tests use to tell a full reply from a cut one.
    const BleBytes power = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
};

// send gives null in both failures; gathered() tells them apart. A dropped reply leaves nothing
// received, a corrupt one leaves bytes that do not parse. Both knobs count down, so the third
// command is answered as usual.
TEST_F(LockFaultsTest, DropAndCorrupt) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.faults().dropReplies = 1;
    EXPECT_FALSE(phone.send(power));
    EXPECT_TRUE(phone.gathered().empty());
    lock.faults().corruptReplies = 1;
    EXPECT_FALSE(phone.send(power));
    EXPECT_FALSE(phone.gathered().empty());
    EXPECT_TRUE(phone.send(power));
}

// Each one-time knob takes the next command of its code only; the lock carries out a dropped or muted
// command (its reply is what is lost) but not one answered with a forced status.
TEST_F(LockFaultsTest, OneTimeKnobsTakeTheNextCommandOfTheirCode) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    int cuts = 0;
    // The handler just counts, so the phone can go on talking to the lock after a cut.
    lock.setLinkCutHandler([&cuts] { ++cuts; });
    const CMD_VALUES v;
    const auto password = *sc::setPassword(v, {sc::kFunctionPassword, 0, 0, 0xFFFFFFFF, "1234"});
    lock.faults().cutLinkOn = {kBleCmdSetFuncPW};
    EXPECT_TRUE(phone.send(power));  // another code passes
    EXPECT_EQ(cuts, 0);
    EXPECT_FALSE(phone.send(password));
    EXPECT_EQ(cuts, 1);
    EXPECT_TRUE(phone.gathered().empty());
    // The password is stored although its reply was lost with the link.
    EXPECT_EQ(lock.state().passwords.size(), 1u);
    lock.faults().muteNext = {kBleCmdSetFuncPW};
    EXPECT_FALSE(phone.send(password));
    EXPECT_TRUE(phone.gathered().empty());
    // Muting loses the reply but leaves the link up, so the count of cuts stays at 1.
    EXPECT_EQ(cuts, 1);
    // The muted command was carried out too. The store is emptied so that finding it empty after
    // the next command shows that a forced answer keeps the command from running.
    lock.state().passwords.clear();
    lock.faults().answerOnNext = {{kBleCmdSetFuncPW, {kBleStatusFailed, {}}}};
    auto refused = phone.send(password);
    ASSERT_TRUE(refused);
    EXPECT_EQ(static_cast<std::uint32_t>(refused->status()), kBleStatusFailed);
    EXPECT_TRUE(lock.state().passwords.empty());
    auto accepted = phone.send(password);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status(), 0);
    // The knobs have emptied themselves, so a test need not reset them before it goes on.
    EXPECT_TRUE(lock.faults().cutLinkOn.empty() && lock.faults().muteNext.empty() &&
                lock.faults().answerOnNext.empty());
}

// A one-time status may follow the command carried out: the card is gone, its data stays.
TEST_F(LockFaultsTest, AOneTimeStatusComesAfterTheCommandIsCarriedOut) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    // The fields are the card's number, its slot and the start and end of its window.
    lock.state().cards[7] = {7, 1, 0, 0xFFFFFFFF};
    const CMD_VALUES v;
    // Knobs for two commands are set at once and each waits for its own code. 0x5A shows that a
    // status passes through as given.
    lock.faults().statusOnNext = {{kBleCmdDeleteCard, kBleStatusNoSuchCard}, {kBleCmdGetPower, 0x5A}};
    auto deleted = phone.send(sc::deleteCard(v, {7}));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(static_cast<std::uint32_t>(deleted->status()), kBleStatusNoSuchCard);
    EXPECT_TRUE(lock.state().cards.empty());
    auto read = phone.send(power);
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<std::uint32_t>(read->status()), 0x5Au);
    // Unlike a forced answer, this knob changes the status alone: the five bytes of level and time
    // are still there.
    EXPECT_EQ(read->extra()->size(), 5u);
    EXPECT_TRUE(lock.faults().statusOnNext.empty());
    EXPECT_EQ(phone.send(power)->status(), 0);
}

// A one-time answer may carry data, as a key fetched before comes with the key.
TEST_F(LockFaultsTest, AOneTimeAnswerCarriesItsData) {
    auto lock = makeLock(16);
    Phone phone(lock, 16);
    const BleBytes key(16, 0x5A);
    lock.faults().answerOnNext = {{kBleCmdFetchKey, {kBleStatusKeyFetchedBefore, key}}};
    const BleBytes fetchKey = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey();
    auto fetched = phone.command<BleFetchKeyAck>(fetchKey);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(static_cast<std::uint32_t>(fetched->status()), kBleStatusKeyFetchedBefore);
    EXPECT_EQ(fetched->keyPassword(), key);
    // The knob is spent, so the lock answers the same packet by itself.
    EXPECT_EQ(phone.command<BleFetchKeyAck>(fetchKey)->status(), 0);
    // As much data as a reply holds.
    const BleBytes most(kBleCmdBodyCapacity - kBleCmdMinBodyLength, 0x33);
    // The fixed part of a reply's body takes kBleCmdMinBodyLength bytes; what remains of the
    // capacity is the most a reply can carry, and it must come back whole.
    lock.faults().answerOnNext = {{kBleCmdGetPower, {kBleStatusOk, most}}};
    auto whole = phone.send(power);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->extra(), most);
}

// A spoiled reply: the command is carried out all the same, and only the next one of its code is hit.
TEST_F(LockFaultsTest, AGarbledReplyComesUnderAnotherCodeShortOrBroken) {
    for (int type : {1, 16}) {
        SCOPED_TRACE(type);
        auto lock = makeLock(type);
        Phone phone(lock, type);
        // On type 16 the frames are enciphered once the exchange is done. Doing it first shows
        // that the spoiling also works under the wrapping and gives the same result on both types.
        if (type == 16) {
            ASSERT_TRUE(phone.exchange());
        }
        using locksim::Garble;
        lock.faults().garbleNext = {{kBleCmdGetPower, Garble::WrongCode}};
        auto wrong = phone.send(power);
        ASSERT_TRUE(wrong);
        // WrongCode raises the reply's code by one and leaves status and data alone, so the phone
        // reads a good reply to something it did not ask.
        EXPECT_EQ(wrong->cmdType(), kBleReplyGetPower + 1);
        EXPECT_EQ(wrong->status(), 0);
        EXPECT_EQ(wrong->extra()->size(), 5u);

        lock.faults().garbleNext = {{kBleCmdGetPower, Garble::Short}};
        auto cut = phone.send(power);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->cmdType(), kBleReplyGetPower);
        EXPECT_EQ(cut->extra()->size(), 1u);  // the level, not the time
        // A reply of its status alone loses the status: it never parses.
        lock.faults().garbleNext = {{kBleCmdQueryLockStatus, Garble::Short}};
        EXPECT_FALSE(phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockStatus()));
        EXPECT_FALSE(phone.gathered().empty());

        const auto opened = lock.state().openings;
        lock.faults().garbleNext = {{kBleCmdUnlock, Garble::Broken}};
        // The window reaches one second to either side of now. The lock really has to open here,
        // so the command must be valid by its clock.
        EXPECT_FALSE(phone.send(sc::openDoor(CMD_VALUES{}, {now() - 1, now() + 1})));
        EXPECT_FALSE(phone.gathered().empty());
        // The phone got bytes it could not read, yet the door opened once. A missing answer is no
        // proof that a command did nothing.
        EXPECT_EQ(lock.state().openings, opened + 1);

        EXPECT_TRUE(lock.faults().garbleNext.empty());
        auto whole = phone.send(power);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->cmdType(), kBleReplyGetPower);
        EXPECT_EQ(whole->extra()->size(), 5u);
    }
}

// The reply of the last firmware packet lost by a knob: the lock installed the image all the same and
// restarts.
TEST_F(LockFaultsTest, ALostLastFirmwareReplyStillRestartsTheLock) {
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop);
        auto lock = makeLock(1);
        Phone phone(lock, 1);
        int restarts = 0;
        int cuts = 0;
        lock.setFirmwareInstalledHandler([&restarts] { ++restarts; });
        lock.setLinkCutHandler([&cuts] { ++cuts; });
        // The update is begun before the knob is set, and the knob waits for kBleCmdExecUpdate, so
        // the packet that follows is the one whose reply is lost.
        ASSERT_TRUE(
            phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(0x112, 1)));
        (drop ? lock.faults().cutLinkOn : lock.faults().muteNext) = {kBleCmdExecUpdate};
        EXPECT_FALSE(phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(
            1, 1, 1, 10, BleBytes(10, 0x42))));
        // The restart does not depend on the reply getting out: the handler runs once in both
        // rounds, while the link is cut just in the round that asks for it.
        EXPECT_EQ(restarts, 1);
        EXPECT_EQ(cuts, drop ? 1 : 0);
    }
}

// Works without a Phone, because the two pieces must be seen one by one; the packet is therefore
// wrapped for type 160 by hand. The first 11 bytes alone must not parse, and the same bytes with
// the rest appended must.
TEST_F(LockFaultsTest, SplitReplyCompletesWithItsSecondPiece) {
    auto lock = makeLock(160);
    std::vector<BleBytes> pieces;
    lock.setReplyHandler([&](const BleBytes& piece) { pieces.push_back(piece); });
    lock.faults().splitReplyAt = 11;
    const BleBytes frame =
        Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(160, power, {});
    lock.receive(frame);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 11u);
    EXPECT_FALSE(BleCmdHelper::parseData(pieces[0], 160, {}));
    BleBytes whole = pieces[0];
    whole.insert(whole.end(), pieces[1].begin(), pieces[1].end());
    EXPECT_TRUE(BleCmdHelper::parseData(whole, 160, {}));
}

// send returns null because the reply is not there yet, not because it is lost. With a delay of 4
// there is nothing at 3.9 seconds and a reply at 4.1, which reply() then holds.
TEST_F(LockFaultsTest, DelayedReplyComesOnTheLoopClock) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.faults().replyDelay = 4;
    EXPECT_FALSE(phone.send(power));
    runFor(3.9);
    EXPECT_FALSE(phone.reply());
    runFor(0.2);
    ASSERT_TRUE(phone.reply());
    EXPECT_EQ(phone.reply()->cmdType(), 0x2007);
}

// The delay belongs to one code, so the battery query still gets its reply within send while the
// other waits its 6 seconds.
TEST_F(LockFaultsTest, ReplyDelayOfOneCommand) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.faults().replyDelayFor = {{kBleCmdQueryWifiSSID, 6}};
    EXPECT_TRUE(phone.send(power));
    EXPECT_FALSE(phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSID()));
    runFor(5.9);
    EXPECT_FALSE(phone.reply());
    runFor(0.2);
    ASSERT_TRUE(phone.reply());
    EXPECT_EQ(phone.reply()->cmdType(), 0x2010);
}

// Forces the statuses the server's commands may meet. statusFor stays in force until changed, so
// each round assigns the whole map and thereby drops the entry of the round before.
TEST_F(LockFaultsTest, EachServerCommandStatusIsAKnob) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    const CMD_VALUES v;
    struct Case {
        std::uint16_t code;
        std::uint32_t status;
        BleBytes packet;
    } cases[] = {
        {kBleCmdUnlock, kBleStatusCommandExpired, sc::openDoor(v, {0, 0xFFFFFFFF})},
        {kBleCmdSetFuncPW, kBleStatusFailed, *sc::setPassword(v, {sc::kFunctionPassword, 0, 0, 0, "1234"})},
        {kBleCmdDeletePassword, kBleStatusFailed, sc::deletePassword(v, {sc::kCustomPassword, sc::kAllSlots})},
        {kBleCmdReset, kBleStatusFailed, sc::resetSecret(v)},
        {kBleCmdAddCard, kBleStatusCardNoPermission, sc::addCard(v, {0, 1})},
        {kBleCmdAddCard, kBleStatusCardStoreFull, sc::addCard(v, {0, 1})},
        {kBleCmdDeleteCard, kBleStatusFailed, sc::deleteCard(v, {5})},
        {kBleCmdSetOpCardResult, kBleStatusNoSuchCard,
         Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(0)},
    };
    for (const auto& c : cases) {
        lock.faults().statusFor = {{c.code, c.status}};
        auto reply = phone.send(c.packet);
        ASSERT_TRUE(reply) << std::hex << c.code;
        // A reply's code is its command's less 0x4000: the open-door reply 0x2004 belongs to the
        // command 0x6004.
        EXPECT_EQ(reply->cmdType(), c.code - 0x4000);
        EXPECT_EQ(static_cast<std::uint32_t>(reply->status()), c.status) << std::hex << c.code;
    }
    // The open-door window of 0 to 0xFFFFFFFF and the password would do for a lock left to itself.
    // The empty stores show that a forced refusal keeps the lock from acting.
    EXPECT_TRUE(lock.state().records.empty());
    EXPECT_TRUE(lock.state().passwords.empty());
}

// This status is the exception among the forced ones: it reports a door opened once more, so the
// lock opens all the same. The window must hold the present moment, since the command is really
// carried out.
TEST_F(LockFaultsTest, DoorOpenedAgainStillOpens) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.faults().statusFor = {{kBleCmdUnlock, kBleStatusDoorOpenedAgain}};
    auto reply = phone.send(sc::openDoor(CMD_VALUES{}, {now() - 1, now() + 1}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(static_cast<std::uint32_t>(reply->status()), kBleStatusDoorOpenedAgain);
    EXPECT_EQ(lock.state().openings, 1u);
}

// The 0x8002 knob answers with the key still as data; a forced status answers with none.
TEST_F(LockFaultsTest, KeyReplyWith8002CarriesTheKey) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.state().key.fill(0x5A);
    lock.faults().keyReplyStatus8002 = true;
    auto reply = phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey());
    ASSERT_TRUE(reply);
    EXPECT_EQ(static_cast<std::uint32_t>(reply->status()), kBleStatusKeyFetchedBefore);
    EXPECT_EQ(reply->extra(), BleBytes(16, 0x5A));

    // Resets the knobs together, so that the 0x8002 knob set above cannot supply the key for the
    // second reply.
    lock.faults() = {};
    lock.faults().statusFor = {{kBleCmdFetchKey, kBleStatusKeyFetchedBefore}};
    reply = phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey());
    ASSERT_TRUE(reply);
    EXPECT_EQ(static_cast<std::uint32_t>(reply->status()), kBleStatusKeyFetchedBefore);
    // No data may show as a null pointer or as an empty buffer; a reader has to allow for both.
    EXPECT_TRUE(!reply->extra() || reply->extra()->empty());
}

TEST_F(LockFaultsTest, FullCardStoreAndCardEnrolledAlready) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.state().cards[77] = {77, 1, 0, 0};
    lock.state().cardCapacity = 1;
    // One card held and room for one: the enrolment itself is refused with status 2. With room for
    // two it starts.
    EXPECT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {0, 1}))->status(), 2);
    lock.state().cardCapacity = 2;
    EXPECT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {0, 1}))->status(), 0);
    lock.presentCard(77);
    auto query =
        phone.command<BleQueryCardOpertaionAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard());
    ASSERT_TRUE(query);
    // Step 2 says that the card on the reader is held already. It comes in the step field of an
    // accepted query, not as the status of the reply.
    EXPECT_EQ(query->step_status(), 2u);
}

// Follows the card on the reader through a refused enrolment, two accepted ones and a result. In
// the query's reply step 0 means a card was read and step 1 that the lock still waits for one.
TEST_F(LockFaultsTest, ACardOnTheReaderIsReadByEachEnrolmentUntilTheResultOfOneTakesItOff) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    const auto query = [&] {
        return phone.command<BleQueryCardOpertaionAck>(
            Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard());
    };
    lock.presentCard(0x12345678);
    EXPECT_EQ(lock.cardOnReader(), 0x12345678u);
    // A refused enrolment reads nothing.
    lock.faults().statusFor = {{kBleCmdAddCard, kBleStatusCardNoPermission}};
    EXPECT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 1);
    EXPECT_EQ(lock.cardOnReader(), 0x12345678u);
    lock.faults().statusFor.clear();
    EXPECT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    auto read = query();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->step_status(), 0u);
    EXPECT_EQ(read->card_num(), 0x12345678u);
    // The reply gives milliseconds. The sum is widened to 64 bits before it is multiplied, since
    // present-day seconds times 1000 do not fit in 32 bits.
    EXPECT_EQ(read->end_time(), std::int64_t{now() + 60} * 1000);
    // A new enrolment reads it again; the result takes it off the reader.
    EXPECT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    EXPECT_EQ(query()->card_num(), 0x12345678u);
    EXPECT_EQ(phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(0))->status(), 0);
    EXPECT_FALSE(lock.cardOnReader());
    EXPECT_EQ(lock.state().cards.count(0x12345678), 1u);
    EXPECT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    // The enrolment was accepted, but the result before it took the card off the reader, so this
    // one waits.
    EXPECT_EQ(query()->step_status(), 1u);
}

TEST_F(LockFaultsTest, AFreshCardComesAfterAnAcceptedEnrolmentUnlessOneLiesOnTheReader) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.state().freshCardAfter = 6;
    // The card held decides the next fresh one: after number 0x7E5A0001 in slot 4 comes 0x7E5A0002
    // in slot 5.
    lock.state().cards[0x7E5A0001] = {0x7E5A0001, 4, 0, 0};
    const auto query = [&] {
        return phone.command<BleQueryCardOpertaionAck>(
            Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard());
    };
    ASSERT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    runFor(5.9);
    // The fresh card is due 6 seconds after the enrolment: at 5.9 the lock still waits, at 6.0 the
    // card is read.
    EXPECT_EQ(query()->step_status(), 1u);
    runFor(0.1);
    auto read = query();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->step_status(), 0u);
    EXPECT_EQ(read->card_num(), 0x7E5A0002u);  // one the lock does not hold
    EXPECT_EQ(read->pwd_no(), 5u);

    // A card put on the reader is read instead, and no fresh card replaces it later.
    lock.presentCard(0xCAFE);
    ASSERT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    // Waits past the 6 seconds in which a fresh card would have come, so the card read is shown to
    // have stayed.
    runFor(7);
    EXPECT_EQ(query()->card_num(), 0xCAFEu);
    // A fresh card due to an enrolment that has ended comes to nothing.
    ASSERT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    lock.presentCard(0xBEEF);
    EXPECT_EQ(phone.send(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(0))->status(), 0);
    runFor(7);
    // With no enrolment open the query itself is refused, status 1. That is not the step 1 of an
    // enrolment waiting for its card.
    EXPECT_EQ(query()->status(), 1);  // no enrolment waits
    EXPECT_FALSE(lock.cardOnReader());
    // The card seeded and one more. Three enrolments were accepted, but a single result was sent:
    // a card that is read and gets no result is not kept.
    EXPECT_EQ(lock.state().cards.size(), 2u);
}

// A world may want its fresh cards at the top of the numbers: they start where it says, past those held,
// in the slot after the highest.
TEST_F(LockFaultsTest, FreshCardsStartAtTheFirstNumberGiven) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.state().freshCardAfter = 6;
    lock.state().firstFreshCard = 0x80000000;
    // The first fresh number is taken already, and by the card in slot 254, so the next card must
    // be 0x80000001 in slot 255. These numbers have the top bit set and would turn negative in a
    // signed 32-bit field.
    lock.state().cards[0x80000000] = {0x80000000, 254, 0, 0};
    ASSERT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    runFor(6);
    auto read = phone.command<BleQueryCardOpertaionAck>(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->card_num(), 0x80000001u);
    EXPECT_EQ(read->pwd_no(), 255u);
}

// The knob counts replies: the first query gives the step and the start but no end, the second is
// whole. The end is optional in the parsed reply, so a missing one is not mistaken for time 0.
TEST_F(LockFaultsTest, ShortCardRepliesLeaveTheEndOut) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    ASSERT_EQ(phone.send(sc::addCard(CMD_VALUES{}, {now(), now() + 60}))->status(), 0);
    lock.presentCard(0xCAFE);
    lock.faults().shortCardReplies = 1;
    const auto query = [&] {
        return phone.command<BleQueryCardOpertaionAck>(
            Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard());
    };
    auto cut = query();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->step_status(), 0u);
    EXPECT_EQ(cut->start_time(), std::int64_t{now()} * 1000);
    EXPECT_FALSE(cut->end_time());
    EXPECT_TRUE(query()->end_time());
}

TEST_F(LockFaultsTest, AReplyMayComeUnderAnotherCodeOrWithItsDataCut) {
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    lock.state().audioMode = 0x01020304;
    const BleBytes query = Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockAudioMode();
    // The mode takes four bytes. Cut to three it reads as 0 and not as a number made of the bytes
    // that came. The limit stays until cleared, so the second query reads 0 as well.
    lock.faults().replyDataLimitFor = {{kBleCmdQueryLockAudioMode, 3}};
    auto cut = phone.command<BleQueryLockerAudioModeAck>(query);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->audio_mode(), 0u);  // fewer than four bytes
    EXPECT_EQ(phone.command<BleQueryLockerAudioModeAck>(query)->audio_mode(), 0u);
    lock.faults().replyDataLimitFor.clear();
    EXPECT_EQ(phone.command<BleQueryLockerAudioModeAck>(query)->audio_mode(), 0x01020304u);
    lock.faults().replyCodeFor = {{kBleCmdQueryLockAudioMode, 0x2019}};
    auto other = phone.send(query);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->cmdType(), 0x2019);
    EXPECT_EQ(other->status(), 0);
    // Other commands keep their own code.
    EXPECT_EQ(phone.send(power)->cmdType(), 0x2007);
}

// Modulo 2 there are just the values 0 and 1, so an exchange over it could yield no secret. The
// phone gives up and must be left without a shared value.
TEST_F(LockFaultsTest, DegeneratePrimeIsRefusedByThePhone) {
    auto lock = makeLock(16);
    Phone phone(lock, 16);
    lock.faults().prime = 2;
    EXPECT_FALSE(phone.exchange());
    EXPECT_FALSE(phone.link().sharedValue());
}

// The flag clears itself after one exchange. The same phone then succeeds on the same lock, so a
// failed exchange leaves nothing behind that blocks the next.
TEST_F(LockFaultsTest, ADegeneratePrimeOnceSpoilsOneExchange) {
    auto lock = makeLock(16);
    Phone phone(lock, 16);
    lock.faults().degeneratePrimeNext = true;
    EXPECT_FALSE(phone.exchange());
    EXPECT_FALSE(lock.faults().degeneratePrimeNext);
    EXPECT_TRUE(phone.exchange());
}

TEST_F(LockFaultsTest, ShortExchangePayloadIsNeverRead) {
    auto lock = makeLock(16);
    Phone phone(lock, 16);
    lock.faults().shortExchangePayload = true;
    EXPECT_FALSE(phone.exchange());
    EXPECT_FALSE(phone.gathered().empty());  // the frame came but never parsed
}

// Before an exchange there is no shared value to encipher with, yet type 16 takes the command in
// its plain frame. The frame itself is still needed: a bare packet is refused in a test further
// down.
TEST_F(LockFaultsTest, PlainTypeThreeFrameBeforeAnExchange) {
    auto lock = makeLock(16);
    Phone phone(lock, 16);
    auto reply = phone.send(power);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->cmdType(), 0x2007);
}

TEST_F(LockFaultsTest, NewLinkForgetsTheExchange) {
    auto lock = makeLock(16);
    Phone first(lock, 16);
    ASSERT_TRUE(first.exchange());
    // Closing the link drops the shared value on the lock's side alone. The first phone still has
    // its own and enciphers with it, which is why its next command finds no answer and a new phone
    // has to make an exchange first.
    lock.linkClosed();
    EXPECT_FALSE(lock.hasSharedValue());
    // The old link's enciphered frame is no longer understood by the lock.
    EXPECT_FALSE(first.send(power));
    Phone second(lock, 16);
    ASSERT_TRUE(second.exchange());
    EXPECT_TRUE(second.send(power));
}

// write puts the bytes on the link as they are, where send wraps them for the lock's type. Type 16
// turns down two frames here and type 160 one, so the two counters add up to at least 3.
TEST_F(LockFaultsTest, FramesATypeDoesNotTakeAreRefused) {
    auto secure = makeLock(16);
    Phone phone16(secure, 16);
    EXPECT_FALSE(phone16.write(power));  // a bare packet
    EXPECT_FALSE(
        phone16.write(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(160, power, {})));
    auto plain = makeLock(160);
    Phone phone160(plain, 160);
    EXPECT_FALSE(phone160.write(Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange()));
    EXPECT_GE(secure.refusedCount() + plain.refusedCount(), 3u);
}

// Faults are caught at both ends. The builder gives nothing for a password of two digits or one
// with a letter. The parser gives nothing when the length byte says 9 and two digits follow, or
// when an open-door window has 7 bytes where two 32-bit times need 8.
TEST_F(LockFaultsTest, MalformedServerCommandsFail) {
    EXPECT_FALSE(sc::setPassword(CMD_VALUES{}, {sc::kCustomPassword, 1, 0, 0, "12"}));
    EXPECT_FALSE(sc::setPassword(CMD_VALUES{}, {sc::kCustomPassword, 1, 0, 0, "12a4"}));
    EXPECT_FALSE(sc::parsePassword(BleBytes{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 9, '1', '2'}));
    EXPECT_FALSE(sc::parseOpenDoor(BleBytes(7)));
    auto lock = makeLock(1);
    Phone phone(lock, 1);
    // The packet is sound as a frame and just its parameters are too short. The lock must answer
    // such a command with a failure, not with silence, which the phone could not tell from a lost
    // reply.
    auto reply = phone.send(ble_cmd_new(CMD_VALUES{}, kBleCmdSetFuncPW, BleBytes{0, 0})->serialize());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status(), static_cast<std::int32_t>(kBleStatusFailed));
}

}  // namespace
