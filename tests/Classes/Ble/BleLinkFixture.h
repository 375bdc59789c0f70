#pragma once
// The lock link's test bench: the simulated radio with one lock that speaks bare packets, the
// recording screen seam, and helpers that connect and send through BleService.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Environment.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleSecureFrame.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/RecordingScreenServices.h"

namespace ble_test {

using platform::Bytes;
using platform::ErrorPtr;
namespace bt = platform::bt;

// Manufacturer data of a lock: address (byte 3 first in the text), versions, type.
inline Bytes manufacturerData(std::uint32_t address, std::int16_t soft, std::int16_t hard, int type) {
    return {static_cast<std::uint8_t>(address),       static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 24),
            static_cast<std::uint8_t>(soft),          static_cast<std::uint8_t>(soft >> 8),
            static_cast<std::uint8_t>(hard),          static_cast<std::uint8_t>(hard >> 8),
            static_cast<std::uint8_t>(type)};
}

// A request packet of `params` parameter bytes (15 + 12 + params bytes on the wire).
inline Bytes requestPacket(std::size_t params, std::uint16_t code = kBleCmdQueryWifiSSID) {
    CMD_VALUES values;
    Bytes p(params, 0x5A);
    return ble_cmd_new(values, code, p)->serialize();
}

// A lock that takes bare packets: it gathers the written pieces into a packet and answers with the
// reply code, status 0 and `replyData` (in a plain frame for types outside 0x03), notified in
// 20-byte pieces.
class ReplyingLock : public bt::SimulatedPeripheral {
  public:
    explicit ReplyingLock(int type = 1, std::uint32_t address = kBleDefaultLockId) : type_(type) {
        advertisement.serviceUUIDs = {"180A", "6958"};
        advertisement.manufacturerData = manufacturerData(address, 3, 2, type);
        const bool gateway = (type & ~0x10) != 0 && (type & ~0x03) != 0 && (type & 0xA0) == 0xA0;
        if (gateway) {
            services = {{"FFC2", {{"2FA3", bt::PropertyNotify | bt::PropertyRead | bt::PropertyWrite}}}};
        } else {
            services = {{"FFF0",
                         {{"FFF1", bt::PropertyNotify | bt::PropertyRead},
                          {"FFF2", bt::PropertyWrite},
                          {"FFF3", bt::PropertyRead}}}};
        }
        notifyUUID = gateway ? "2FA3" : "FFF1";
    }

    std::string notifyUUID;
    Bytes replyData = Bytes(16, 0x11);
    bool answer = true;
    std::optional<Bytes> readAnswer = Bytes{0x01};
    std::vector<Bytes> pieces;
    std::vector<Bytes> requests;
    int connects = 0;
    // Forgets a partly received packet (as a lock does after a pause).
    void forget() { inbound_.clear(); }

  protected:
    void didConnect() override {
        ++connects;
        inbound_.clear();
    }
    ErrorPtr didWrite(const std::string&, const std::string&, const Bytes& value) override {
        pieces.push_back(value);
        inbound_.insert(inbound_.end(), value.begin(), value.end());
        if (inbound_.size() < kBleCmdHeaderLength) return nullptr;
        const std::size_t length = kBleCmdHeaderLength + (inbound_[4] | (inbound_[5] << 8));
        if (inbound_.size() < length) return nullptr;
        Bytes request(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(length));
        inbound_.clear();
        requests.push_back(request);
        if (!answer) return nullptr;
        const std::uint16_t code = request[25] | (request[26] << 8);
        Bytes params = {0, 0, 0, 0};  // status 0
        params.insert(params.end(), replyData.begin(), replyData.end());
        Bytes reply = ble_cmd_new(CMD_VALUES{}, static_cast<std::uint16_t>(code - kBleReplyOffset), params)
                          ->serialize();
        // Types outside 0x03 answer in plain reply frames.
        if ((type_ & 0x03) != type_)
            reply = ble_frame_to_bytes(*ble_frame_new(kBleFramePlainReply, kBleFrameMagicPlain, reply));
        for (std::size_t i = 0; i < reply.size(); i += 20) {
            notify(notifyUUID,
                   Bytes(reply.begin() + static_cast<std::ptrdiff_t>(i),
                         reply.begin() + static_cast<std::ptrdiff_t>(std::min(i + 20, reply.size()))));
        }
        return nullptr;
    }
    std::optional<Bytes> valueForRead(const std::string&, const std::string&) override { return readAnswer; }

  private:
    int type_;
    Bytes inbound_;
};

// Everything a handler was called with, in order.
struct Calls {
    std::vector<std::pair<BleDevicePtr, ErrorPtr>> device;
    std::vector<std::pair<std::optional<Bytes>, ErrorPtr>> reply;
    std::vector<platform::Micros> at;

    BleService::DeviceHandler deviceHandler() {
        return [this](platform::Result<BleDevicePtr> d) {
            device.emplace_back(d.valueOr(nullptr), d.error());
            at.push_back(platform::RunLoop::main().now());
        };
    }
    BleService::ResponseHandler replyHandler() {
        return [this](platform::Result<Bytes> r) {
            reply.emplace_back(r ? std::optional<Bytes>(*r) : std::nullopt, r.error());
            at.push_back(platform::RunLoop::main().now());
        };
    }
    int lastCode() const {
        if (!reply.empty() && reply.back().second) return reply.back().second->code;
        if (!device.empty() && device.back().second) return device.back().second->code;
        return 0;
    }
};

class BleLinkTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        screens = testing_support::RecordingScreenServices::install();
        radio = bt::SimulatedRadio::shared();
        service = BleService::sharedInstance();
        runFor(0.01);  // the adapter reports its state
    }

    std::shared_ptr<ReplyingLock> addLock(int type = 1, std::uint32_t address = kBleDefaultLockId) {
        auto lock = std::make_shared<ReplyingLock>(type, address);
        radio->add(lock);
        return lock;
    }

    // Scans until the lock's address is seen; the device found.
    BleDevicePtr find(const std::string& ipString = "10.0.0.7") {
        BleDevicePtr found;
        service->scanMorvanesUpdateHandle([&](platform::Result<std::vector<BleDevicePtr>> devices) {
            for (const auto& d : devices.valueOr({})) {
                if (d->ipString == ipString) found = d;
            }
        });
        runUntil([&] { return found != nullptr; }, 15);
        service->stopMorvanesScan();
        return found;
    }

    // Finds and connects; the device once the link is ready.
    BleDevicePtr connectLock(const std::string& ipString = "10.0.0.7") {
        auto device = find(ipString);
        if (!device) return nullptr;
        Calls calls;
        service->connect(device, calls.deviceHandler());
        runUntil([&] { return !calls.device.empty(); }, 120);
        if (calls.device.empty() || calls.device[0].second) return nullptr;
        return calls.device[0].first;
    }

    std::shared_ptr<testing_support::RecordingScreenServices> screens;
    std::shared_ptr<bt::SimulatedRadio> radio;
    std::shared_ptr<BleService> service;
};

}  // namespace ble_test
