// The firmware upload in 256-byte packets against the simulated lock: images of one packet, many
// packets and a short last packet; refusals, a lost link, a cancel and the refused images.
#include "tests/Classes/Ble/SimLockFixture.h"

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Ble/BleCoreServiceDeviceManager.h"

using namespace ble_test;

namespace {

using H = BleCmdHelper;

// A failure is recorded with the share reached, the last one reported.
struct Report {
    double progress;
    ErrorPtr error;
};

class FirmwareUploadTest : public SimLockTest {
  protected:
    // A lock of the type, connected, exchanged where needed, told that an update begins.
    std::shared_ptr<SimLock> readyLock(int type = 1) {
        auto lock = addSimLock(type);
        device = connectLock(ipOf(lock));
        EXPECT_TRUE(device);
        if (type == 16) {
            EXPECT_TRUE(exchange().first);
        }
        BaseCMDVCModel::initializeBleCmdHelperForLockIp(ipOf(lock));
        Reply begin;
        H::sendBeginUpdateCmd({}, service, 7, 1, begin.handler());
        EXPECT_TRUE(await(begin));
        return lock;
    }

    // Starts the upload; `onReport` runs on every report before it is recorded.
    void upload(const BleBytes& image, std::function<void(const Report&)> onReport = nullptr) {
        reports.clear();
        H::sendExecUpdateCmdForService(service, device, image, [this, onReport](platform::Result<double> p) {
            reports.push_back({p.valueOr(reports.empty() ? 0.0 : reports.back().progress), p.error()});
            if (onReport) onReport(reports.back());
        });
    }
    bool ended() const {
        return !reports.empty() && (reports.back().error || reports.back().progress == 1.0);
    }
    bool runToEnd(double timeout = 600) {
        return runUntil([&] { return ended(); }, timeout);
    }
    double receiveTimeout() const {
        return service->bleCoreService()->peripheralDeviceManager()->receiveDataTimeOutInterval();
    }
    int onesReported() const {
        int n = 0;
        for (const auto& r : reports) n += r.progress == 1.0;
        return n;
    }

    static BleBytes image(std::size_t size) {
        BleBytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        return bytes;
    }

    BleDevicePtr device;
    std::vector<Report> reports;
};

class FirmwareUploadByType : public FirmwareUploadTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(FirmwareUploadByType, ImagesOfOneAndManyPackets) {
    auto lock = readyLock(GetParam());
    struct Case {
        std::size_t size;
        std::size_t packets;
    };
    for (const auto& c : std::vector<Case>{{100, 1}, {512, 2}, {1000, 4}, {256 * 9 + 1, 10}}) {
        Reply begin;
        H::sendBeginUpdateCmd({}, service, 7, 1, begin.handler());
        ASSERT_TRUE(await(begin));
        std::vector<double> seen;
        upload(image(c.size), [&](const Report& r) {
            seen.push_back(r.progress);
            // The long time-out of the upload is in force while it runs.
            if (r.progress < 1.0) {
                EXPECT_EQ(receiveTimeout(), 2.0);
            }
        });
        ASSERT_TRUE(runToEnd()) << c.size;
        EXPECT_FALSE(reports.back().error) << c.size;
        ASSERT_EQ(reports.size(), c.packets) << c.size;
        for (std::size_t i = 0; i < c.packets; ++i)
            EXPECT_DOUBLE_EQ(seen[i], static_cast<double>(i + 1) / static_cast<double>(c.packets)) << c.size;
        EXPECT_EQ(onesReported(), 1);
        EXPECT_EQ(lock->engine().state().updateBytes, c.size) << c.size;
        EXPECT_EQ(lock->engine().state().softwareVersion, 7);
        EXPECT_FALSE(lock->engine().state().updateTarget);
        EXPECT_EQ(receiveTimeout(), BleCoreServiceDeviceManager::kDefaultReceiveTimeout);
        lock->engine().state().softwareVersion = 1;
    }
}

// A lock that refuses a packet now and then, or whose reply is damaged, gets the same packet again.
TEST_P(FirmwareUploadByType, RefusedAndUnreadableRepliesResendThePacket) {
    auto lock = readyLock(GetParam());
    auto& faults = lock->engine().faults();
    int reportsSeen = 0;
    upload(image(256 * 12 + 40), [&](const Report&) {
        ++reportsSeen;
        faults.statusFor.erase(0x600D);
        if (reportsSeen % 4 == 1) faults.statusFor[0x600D] = 1;  // the next packet is refused
        if (reportsSeen % 5 == 2) faults.corruptReplies = 1;     // the next reply is damaged
    });
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(reports.back().error);
    EXPECT_EQ(onesReported(), 1);
    EXPECT_EQ(lock->engine().state().updateBytes, 256u * 12 + 40);
    // Resent packets report the same progress again; progress never goes back.
    EXPECT_GT(reports.size(), 13u);
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].progress, reports[i - 1].progress);
}

// The last packet's reply is awaited and checked like any other: a refused last packet is sent again,
// and progress 1 comes only once the lock took it.
TEST_P(FirmwareUploadByType, TheLastPacketIsCheckedAndRetried) {
    auto lock = readyLock(GetParam());
    upload(image(600), [&](const Report& r) {
        if (r.progress == 2.0 / 3.0 && !lock->engine().faults().statusFor.count(0x600D))
            lock->engine().faults().statusFor[0x600D] = 1;
        else
            lock->engine().faults().statusFor.clear();
    });
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(reports.back().error);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_DOUBLE_EQ(reports[2].progress, 2.0 / 3.0);  // the refused last packet
    EXPECT_EQ(onesReported(), 1);
    EXPECT_EQ(lock->engine().state().softwareVersion, 7);
}

TEST_P(FirmwareUploadByType, TwentyRefusalsInARowEndTheUpload) {
    auto lock = readyLock(GetParam());
    lock->engine().faults().statusFor[0x600D] = 1;
    upload(image(2000));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(reports.size(), 20u);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_FALSE(reports[i].error);
    ASSERT_TRUE(reports.back().error);
    EXPECT_EQ(reports.back().error->code, 110);
    EXPECT_EQ(reports.back().error->domain, "BSErrorCodeDomain");
    EXPECT_EQ(reports.back().progress, 0.0);
    EXPECT_EQ(receiveTimeout(), BleCoreServiceDeviceManager::kDefaultReceiveTimeout);
}

TEST_P(FirmwareUploadByType, ALinkLostHalfWayEndsAtOnce) {
    auto lock = readyLock(GetParam());
    upload(image(256 * 8), [&](const Report& r) {
        if (r.progress == 0.5 && !r.error) lock->faults.dropLinkAfterEvents = 3;
    });
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(reports.back().error);
    EXPECT_EQ(reports.back().error->code, 106);
    EXPECT_DOUBLE_EQ(reports.back().progress, 0.5);
    EXPECT_EQ(onesReported(), 0);
    EXPECT_EQ(receiveTimeout(), BleCoreServiceDeviceManager::kDefaultReceiveTimeout);
    runFor(30);  // nothing more comes
    EXPECT_EQ(reports.size(), 5u);
}

// A cancel is seen before the next packet, and applies to that transfer only.
TEST_P(FirmwareUploadByType, CancelEndsThisTransferOnly) {
    auto lock = readyLock(GetParam());
    upload(image(256 * 6), [&](const Report& r) {
        if (r.progress == 0.5 && !r.error) service->setCancelSendData(true);
    });
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(reports.back().error);
    EXPECT_EQ(reports.back().error->code, -100);
    EXPECT_EQ(reports.back().error->domain, "取消门锁固件升级");
    EXPECT_DOUBLE_EQ(reports.back().progress, 0.5);
    EXPECT_EQ(lock->engine().state().updateBytes, 256u * 3);
    EXPECT_FALSE(service->cancelSendData());
    EXPECT_EQ(receiveTimeout(), BleCoreServiceDeviceManager::kDefaultReceiveTimeout);

    // A cancel asked for while nothing runs is not meant for the next transfer.
    service->setCancelSendData(true);
    Reply begin;
    H::sendBeginUpdateCmd({}, service, 8, 1, begin.handler());
    ASSERT_TRUE(await(begin));
    upload(image(300));
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(reports.back().error);
    EXPECT_EQ(lock->engine().state().softwareVersion, 8);
}

// Another exchange takes the link from an upload half way: it sends between two packets (the next packet
// then finds the link busy), or the operation ends the link while a packet's answer is awaited. The
// upload ends there, reported once with the reason and the reply time-out restored; the other exchange
// gets its own answer.
TEST_P(FirmwareUploadByType, AnUploadWhoseLinkIsTakenEndsOnce) {
    struct Case {
        const char* name;
        bool betweenPackets;  // else while the packet's answer is awaited
        int code;
    };
    for (const auto& c : {Case{"a send between packets", true, 102}, Case{"the link ended", false, 106}}) {
        SCOPED_TRACE(c.name);
        auto lock = readyLock(GetParam());
        Reply other;
        bool half = false;
        upload(image(256 * 6), [&](const Report& r) {
            if (r.progress != 0.5 || r.error || half) return;
            half = true;
            if (c.betweenPackets) H::sendGetPowerCmd({}, service, other.handler());
        });
        if (!c.betweenPackets) {
            ASSERT_TRUE(runUntil(
                [&] {
                    return half && service->bleCoreService()->communitationStatus() ==
                                       BleCoreServicePeripheralDeviceManager::AwaitingReply;
                },
                30));
            service->cancleconnect(device, nullptr);
        }
        ASSERT_TRUE(runToEnd());
        runFor(30);  // nothing more comes
        ASSERT_EQ(reports.size(), 4u);
        ASSERT_TRUE(reports.back().error);
        EXPECT_EQ(reports.back().error->code, c.code);
        EXPECT_DOUBLE_EQ(reports.back().progress, 0.5);
        EXPECT_EQ(onesReported(), 0);
        EXPECT_EQ(receiveTimeout(), BleCoreServiceDeviceManager::kDefaultReceiveTimeout);
        if (c.betweenPackets) {
            EXPECT_EQ(lock->engine().state().updateBytes, 256u * 3);
            ASSERT_TRUE(other.done);
            EXPECT_FALSE(other.error);
            ASSERT_TRUE(other.bytes);
            auto ack = BleCmdHelper::parseReply(service, *other.bytes);
            ASSERT_TRUE(ack);
            EXPECT_EQ(ack->cmdType(), kBleCmdGetPower - kBleReplyOffset);
        }
        Reply closed;
        service->cancleconnect(device, [&](platform::Result<BleDevicePtr>) { closed.done = true; });
        runUntil([&] { return closed.done; }, 10);
        radio->remove(lock);
        runFor(1);
    }
}

// A lock that does not advertise its type fails the key exchange cleanly, and an upload to it ends
// once, with an error, after the failure limit.
TEST_F(FirmwareUploadTest, AnUntypedLockFailsTheExchangeAndItsUploadEndsOnce) {
    auto lock = addSimLock(16, false);
    device = connectLock(ipOf(lock));
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->lockType);
    auto [ok, error] = exchange();
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, H::kExchangeHelloError);
    BaseCMDVCModel::initializeBleCmdHelperForLockIp(ipOf(lock));
    upload(image(600));
    ASSERT_TRUE(runToEnd());
    runFor(30);
    ASSERT_TRUE(reports.back().error);
    EXPECT_EQ(reports.back().progress, 0.0);
    EXPECT_EQ(onesReported(), 0);
    int errors = 0;
    for (const auto& r : reports) errors += r.error != nullptr;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(lock->engine().state().updateBytes, 0u);
    EXPECT_EQ(receiveTimeout(), BleCoreServiceDeviceManager::kDefaultReceiveTimeout);
}

TEST_F(FirmwareUploadTest, EmptyAndOversizedImagesAreRefusedAtOnce) {
    readyLock();
    const auto writes = radio->stats().writes;
    for (std::size_t size : {std::size_t{0}, std::size_t{256} * 65535 + 1}) {
        upload(image(size));
        ASSERT_EQ(reports.size(), 1u) << size;
        EXPECT_EQ(reports[0].progress, 0.0);
        ASSERT_TRUE(reports[0].error);
        EXPECT_EQ(reports[0].error->code, -100);
        EXPECT_EQ(reports[0].error->domain, "参数错误");
    }
    runFor(1);
    EXPECT_EQ(radio->stats().writes, writes);
    // Without a service nothing happens at all.
    bool called = false;
    H::sendExecUpdateCmdForService(nullptr, device, image(10), [&](platform::Result<double>) { called = true; });
    EXPECT_FALSE(called);
}

INSTANTIATE_TEST_SUITE_P(LockTypes, FirmwareUploadByType, testing::Values(1, 16, 32), lockTypeName);
