#pragma once
// The Wi-Fi set-up of the devices that carry a Wi-Fi module (a lock's own, a gateway), over Bluetooth
// LE: list the networks the device sees, and give it a network's name and password. A profile holds
// what differs between the devices: the reply wait of the list queries, how long the link is polled,
// the lock type given to the found device, and the texts.
//
//   class HFSettingWIFIVCModel : public WIFISetupVCModel {
//       HFSettingWIFIVCModel() : WIFISetupVCModel(lockProfile()) {}
//   };
//   model->listNetworksAt("10.0.2.1", [](platform::Result<std::vector<WIFIItem>> list) { ... });
//
// - One operation at a time: starting one replaces the one under way, whose steps then do nothing
//   and whose completion never runs. A model let go of mid-operation never calls back.
// - An operation ends once, on the main loop: the busy indicator goes, the lock operation ends
//   keeping the link, the ending's message shows in a dialog on the model's screen (it stays until
//   dismissed; the completion does not wait for it), and the completion runs.
// - A listing hands its list to the caller just before its ending, the network the device is on at
//   the top, and is not told again. A query not answered (lost, garbled, refused) counts as no
//   networks. When the networks in range did not come, or none came at all, the list (the current
//   network alone, or empty) still goes to the caller, and the dialog says "获取WIFI列表失败，请稍后重试".
//   A listing fails with "未发现设备" when the device is not found and "连接设备失败" when the link
//   fails or is lost.
// - A setting succeeds with "设置WIFI成功" once the device reports its link up. It fails with
//   "未发现设备", "设置WIFI密码失败" (the pair refused, or one the line cannot carry), "WIFI连接失败"
//   (no link within the profile's poll limit) or the profile's text when the outcome is not
//   acknowledged, or cannot be told: a poll that finds Bluetooth unavailable ends the setting at
//   once. A link lost between its steps is connected again by the next one.
// - A network is named to the device by the bytes the device listed it with (`WIFIItem::nameBytes`),
//   not by its shown text, so a name that is not valid UTF-8 can be joined too.
// - The password stays in memory and is never logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Ble/BleCmdHelper.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Result.h"
#include "Protocol/BleCmdAck.h"

struct WIFISetupProfile {
    double listReplyTimeout = 15;       // seconds the device has to answer 0x6010 and 0x601B
    double linkPollLimit = 12;          // a poll starting later than this after the 0x6011 reply gives up
    std::optional<int> deviceLockType;  // given to the found device (gateways: 160)
    std::string listAction;             // log line of a listing's start
    std::string findErrorDomain;        // the logged find error
    std::string listNotFound;           // log line of a device not found while listing
    std::string setNotFound;            // and while setting
    std::string resultNotAcknowledged;  // the ending when 0x6013 is not acknowledged
};

class WIFISetupVCModel : public BaseCMDVCModel {
  public:
    // The list, or the failure after its dialog (the error carries no text to show); a quiet failure
    // (platform::quiet) when no device was named, and nothing was sent or shown.
    using ListFinish = std::function<void(platform::Result<std::vector<WIFIItem>> list)>;
    // A step's result: the networks, or none.
    using ListStep = std::function<void(std::optional<std::vector<WIFIItem>> list)>;
    // Done, or why not: the send's error, the link error, or a reply not acknowledged (code 110 of
    // BleCmdHelper::kReplyErrorDomain).
    using Step = std::function<void(platform::Status done)>;

    static constexpr double kPollInterval = 3;
    static constexpr const char* kLinkErrorDomain = "WIFI连接失败";
    static constexpr int kLinkErrorCode = -1000;
    static constexpr const char* kSetFailed = "设置WIFI密码失败";

    // True: the model never asks its screen for a busy indicator (the screen shows its own); hiding
    // still goes on.
    bool hideLoadAlert = false;
    const WIFISetupProfile& profile() const { return profile_; }
    // The device address of the running (or last) operation.
    const std::string& deviceAddress() const { return address_; }

    // --- Operations, by the device's address text.
    void listNetworksAt(const std::string& address, ListFinish finish);
    void setNetworkAt(const WIFIItem& network, const std::string& address, const std::string& password,
                      FinishHandle finish);

    // --- Steps of the running operation.
    void sendQueryWIFIListCMDFinish(ListStep finish);
    void sendQueryWIFINowCMDFinish(ListStep finish);
    // Done once the device acknowledged the pair; a pair the line cannot carry is not sent (parameter error).
    void sendSetWIFICMDWith(const std::string& ssid, const std::string& password, Step finish);
    // The bytes of "name,password\r\n": the name's bytes as given (the device's own, UTF-8 or not), the
    // password's UTF-8; none when a part holds CR or LF or the text is longer than 0x6011 carries.
    static std::optional<BleBytes> getWIFIInfoData(const std::string& ssid, const std::string& password);
    // One poll; done once the link is up, the link error when it starts past the limit, the adapter's
    // state error when Bluetooth is unavailable for its connection. Later polls follow on their own,
    // `start` being the moment the pair was acknowledged.
    void sendQueryWifiLinkStatusCmdStartTime(platform::Micros start, Step finish);
    void sendSetWIFIResultCMDStatus(std::uint32_t status, Step finish);

    // The connected entry at the top of the list: the first entry of its name (byte for byte) moved
    // there, else the entry itself added; the list as it is without one.
    static std::vector<WIFIItem> mergeConnectedNetwork(std::vector<WIFIItem> list,
                                                       const std::vector<WIFIItem>& connected);

    // --- Endings (once per operation).
    void getWIFIListSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    void getWIFIListFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    // Ends the lock operation keeping the link, runs `step` (the dialog), then `finishHandle`.
    void disConnectionLockForFinishSetLockWIFIPWActionSuccess(bool success, std::function<void()> step);

    void showHUD();
    void hidHUD() { BaseCMDVCModel::hidHUD(); }

  protected:
    explicit WIFISetupVCModel(WIFISetupProfile profile) : profile_(std::move(profile)) {}

    // The networks in range only: the list of an accepted reply, possibly empty, then
    // "获取WIFI列表成功"; else a failure after "获取WIFI列表失败，请稍后重试!".
    void listInRangeAt(const std::string& address, ListFinish finish);

  private:
    // What a read does with the networks in range (none: no accepted reply).
    using Listed = std::function<void(WIFISetupVCModel& self, std::uint64_t operation,
                                      std::optional<std::vector<WIFIItem>> list)>;
    // Starts a read: find, connect, 0x6010, then `listed` while the link is up.
    void startListing(const std::string& address, const ListFinish& finish, Listed listed);
    // connectLock for a read: `first` gets the first answer; a later one (the link lost) ends the read.
    void connectWatching(std::uint64_t operation, std::function<void(bool ok)> first);
    bool linkUp() const;
    // True while the read runs with its link up; a lost link ends it with "连接设备失败".
    bool stillLinked(std::uint64_t operation);
    // Starts an operation: its steps carry its number.
    std::uint64_t begin(const std::string& address, FinishHandle finish, const std::string& action);
    bool running(std::uint64_t operation) const { return operation == operation_ && !endClaimed(); }
    // Finds the device; `found` runs only when it was.
    void findDevice(std::uint64_t operation, const std::string& notFoundAction, std::function<void()> found);
    // The log line and frame values every command step starts with.
    void commandFrame(const char* action);
    // connectLock answering once, whatever the link reports later.
    void connectOnce(Done finish);
    // A sender of BleCmdHelper.
    using NetworkQuery = void (*)(const BleCmdHelper::Bytes&, const BleCmdHelper::Service&, BleCmdHelper::Response);
    // 0x6010 or 0x601B under the profile's reply wait: the networks of an accepted reply.
    void queryNetworks(NetworkQuery send, std::int32_t replyCode, bool statusOneToo, ListStep finish);
    // The connected network, then the ending; `inRange` none when the networks in range did not come.
    void afterList(std::uint64_t operation, ListFinish finish, std::optional<std::vector<WIFIItem>> inRange);
    void pollLink(std::uint64_t operation, platform::Micros start, Step finish);
    void reportResult(std::uint64_t operation, bool linked);
    void end(bool success, const std::string& message);

    WIFISetupProfile profile_;
    std::string address_;
    // The device found for the running operation; its steps connect it again after a lost link.
    BleDevicePtr device_;
    std::uint64_t operation_ = 0;
};
