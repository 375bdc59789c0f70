#pragma once
// The command front of the lock link: the one entry through which the application talks to a lock at
// the command level. Packet builders forward to the command class; senders take the bytes a server
// made (relays) or build their own packet, wrap it for the connected lock's type and hand it to
// BleService; the key exchange and the firmware upload run several steps over the link.
//
// The reply parsers are the codec's (ble_reply_parse) by the lock's type (within 0x03: bare packet;
// any other type: envelope frame). They are pure and cheap, so the transport may ask after every
// received piece whether the gathered bytes form a whole reply. The link's exchange state is passed
// in: enciphered replies of a lock of type 16 are deciphered with that link's shared value only.
//
// Every callback runs on the main run loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Protocol/BleCmdAck.h"
#include "Protocol/BleLinkCipher.h"

class BleService;
class BleDevice;

class BleCmdHelper {
  public:
    BleCmdHelper() = delete;

    using Service = std::shared_ptr<BleService>;
    using Device = std::shared_ptr<BleDevice>;
    using Bytes = std::optional<BleBytes>;
    // The lock's reply bytes, or the error of the send (the parameter error when nothing was sent).
    using Response = std::function<void(platform::Result<BleBytes> reply)>;
    // Done once both exchange steps took on the link, or the step's error.
    using ExchangeResponse = std::function<void(platform::Status done)>;
    // Called several times: the share of packets the lock accepted so far (1 ends the upload), or the
    // error that ended it (the share reached is the last one given).
    using Progress = std::function<void(platform::Result<double> progress)>;

    static constexpr int kErrorCode = -100;
    static constexpr const char* kParamError = "参数错误";
    static constexpr const char* kExchangeHelloError = "SecretExchangeFail";
    static constexpr const char* kExchangeKeyError = "sendPublicKeyFail";
    static constexpr const char* kUpdateCancelled = "取消门锁固件升级";
    // A firmware packet the lock refused (wrong reply or non-zero status) or a reply that did not parse.
    static constexpr const char* kReplyErrorDomain = "BSErrorCodeDomain";
    static constexpr int kReplyIncompleteCode = 109;
    static constexpr int kReplyWrongCode = 110;
    static constexpr int kLinkLostCode = 106;
    // The link is taken by another exchange.
    static constexpr int kLinkBusyCode = 102;
    static constexpr unsigned kUpdateFailureLimit = 20;
    static constexpr double kUpdateReceiveTimeout = 2;
    static constexpr std::size_t kMaxUpdatePackets = 0xFFFF;

    // ---- set-up and builders (the command class's packets) ----
    static void initParams(std::uint32_t lockId, std::uint32_t encodeType, std::uint32_t lockPos,
                           const std::uint8_t* lockPosPre /*8 bytes*/, std::uint32_t authFlag);
    static BleBytes fetchKey();
    static BleBytes fetchKeySucc(std::uint32_t status);
    static BleBytes reset();
    static BleBytes unlock();
    static BleBytes setTime();
    static BleBytes getPower();
    static BleBytes getHistory();
    static BleBytes queryHistory();
    static BleBytes queryLockStatus();
    static BleBytes queryWifiSSIDNow();
    static BleBytes queryWifiSSID();
    static BleBytes setWifiPwd(std::uint16_t dataLength, std::span<const std::uint8_t> packData);
    static BleBytes queryWifiLinkStatus();
    static BleBytes setWifiResult(std::uint32_t status);
    static BleBytes queryOpLockCard();
    static BleBytes setOpCardResult(std::uint32_t status);
    static BleBytes setLockAudioMode(std::uint32_t mode);
    static BleBytes queryLockAudioMode();
    static BleBytes getSetCmdSucWithStatus(std::uint32_t status, std::uint16_t dataLength,
                                           std::span<const std::uint8_t> packData);
    static BleBytes beginUpdateForSoftVersion(std::uint16_t softVersion, std::uint16_t hardwareVersion);
    static BleBytes execUpdateWithPack_type(std::uint8_t packType, std::uint16_t packSeq,
                                            std::uint32_t endFlag, std::uint16_t endLength,
                                            std::span<const std::uint8_t> packData);
    static BleBytes startSecretExchange();
    // A new public-key frame on the link (a new private exponent each time).
    static BleBytes sendPublicKey(BleLinkExchange& link);
    // The packet wrapped for lock type t: protocol 1 within 0x03, 16 within 0x10, the low byte of t
    // within 0xA0, else 1 (only 16 and 160 change the bytes).
    static BleBytes cmdDecorator(std::span<const std::uint8_t> packet, int lockType,
                                 const BleLinkExchange& link);
    static int decoratorProtocolForLockType(int lockType);

    // ---- senders: the given bytes when present, else the listed packet ----
    static void sendFetchKeyCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendFetchKeySuccCmd(const Bytes& bytes, const Service& service, std::uint32_t status,
                                    Response response);
    // Relays of server-made commands: never built here. Without bytes the response gets the
    // parameter error and nothing is sent.
    static void sendResetCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendUnlockCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendSetTimeCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendGetPowerCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendGetHistoryCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendQueryHistoryCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendQueryLockStatusCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendQueryWifiSSIDNowCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendQueryWifiSSIDCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendSetWifiPwdCmd(const Bytes& bytes, std::uint16_t dataLength,
                                  std::span<const std::uint8_t> packData, const Service& service,
                                  Response response);
    static void sendQueryWifiLinkStatusCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendSetWifiResultCmd(const Bytes& bytes, std::uint32_t status, const Service& service,
                                     Response response);
    static void sendQueryOpLockCardCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendSetOpCardResultCmd(const Bytes& bytes, std::uint32_t status, const Service& service,
                                       Response response);
    static void sendSetLockAudioModeCmd(const Bytes& bytes, std::uint32_t audioMode, const Service& service,
                                        Response response);
    static void sendQueryLockAudioModeCmd(const Bytes& bytes, const Service& service, Response response);
    static void sendGetSetCmdSuc(const Bytes& bytes, std::uint32_t status, std::uint16_t dataLength,
                                 std::span<const std::uint8_t> packData, const Service& service,
                                 Response response);
    static void sendBeginUpdateCmd(const Bytes& bytes, const Service& service, std::uint16_t softVersion,
                                   std::uint16_t hardwareVersion, Response response);

    // ---- sending ----
    // With bytes and a service: to the service's connected device. Otherwise the parameter error.
    static void sendCmd(const Bytes& bytes, const Service& service, Response response);
    // Wrapped by the device's lock type (16, 160, 32 and 128 through the decorator).
    static void sendCmd(const BleBytes& bytes, const Device& device, const Service& service,
                        Response response);
    static void sendCmdDecorator(const BleBytes& bytes, const Service& service, int lockType,
                                 Response response);

    // ---- key exchange ----
    // Hello, then public key; each reply's 0x11/0x12 values are applied to the link once. The response
    // gets done, or the error "SecretExchangeFail"/"sendPublicKeyFail" −100.
    static void startSecretExchangeAndSendPublicKeyBeforeLockOperationForService(const Service& service,
                                                                                 ExchangeResponse response);
    static void sendStartSecretExchangeForService(const Service& service, Response response);
    static void sendPublicKeyForService(const Service& service, Response response);

    // ---- firmware ----
    // The upload in 256-byte packets, one in flight, each sent on the reply to the last. Progress is the
    // share of packets the lock accepted; 1 comes once, when the lock accepted the last packet. 20
    // failures in a row (a lost link counts as 20) end it with the last error; a cancel (the service's
    // `cancelSendData`, read before each packet) ends it with "取消门锁固件升级". An empty image or one
    // of more than 65,535 packets gets the parameter error at once. Without a service nothing happens.
    static void sendExecUpdateCmdForService(const Service& service, const Device& device,
                                            const BleBytes& image, Progress response);
    static void sendPerExecUpdateCmdForService(const Service& service, const Device& device,
                                               std::uint8_t packType, std::uint16_t packSeq,
                                               std::uint32_t endFlag, std::uint16_t endLength,
                                               std::span<const std::uint8_t> packData, Response response);
    static std::size_t getSendPackDataLengthForPack_type(int packType);

    // The connected device's lock type (nothing without a device or type), and the service's link state.
    static std::optional<int> connectedLockType(const Service& service);
    static BleLinkExchange& linkOf(const Service& service);
    // A reply parsed as the connected lock speaks.
    static std::shared_ptr<BleCmdAck> parseReply(const Service& service,
                                                 const platform::Result<BleBytes>& reply);
    // The level a get-power reply (0x2007, status 0) carries; none otherwise, or when it carries none.
    static std::optional<int> powerLevelOf(const Service& service, const platform::Result<BleBytes>& reply);
    static platform::ErrorPtr paramError();

    // Protocol for a lock type: 1 within 0x03 (an absent type counts as 0), else 16.
    static int parseProtocolForLockType(std::optional<int> lock_type);

    // Nothing for empty, incomplete or damaged bytes.
    static std::shared_ptr<BleCmdAck> parseData(std::span<const std::uint8_t> data,
                                                std::optional<int> lock_type, const BleLinkExchange& link);
    // As parseData with protocol 1 whatever the lock type.
    static std::shared_ptr<BleCmdAck> parseBleData(std::span<const std::uint8_t> data);
    // As parseData with protocol 16 whatever the lock type.
    static std::shared_ptr<BleCmdAck> parseF1Data(std::span<const std::uint8_t> data,
                                                  const BleLinkExchange& link);
    // True for a non-empty byte buffer; false for nothing, an empty buffer or an error (with a debug line).
    static bool validateResponseData(const std::optional<BleBytes>& data);
    static bool validateResponseData(const platform::ErrorPtr& error);
};
