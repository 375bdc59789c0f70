// The builders, senders and key exchange of BleCmdHelper.
#include "Classes/Ble/BleCmdHelper.h"

#include "Classes/Ble/BleCoreServiceDeviceManager.h"
#include "Classes/Ble/BleService.h"
#include "Platform/Foundation/RunLoop.h"
#include "Protocol/BleCmd.h"
#include "Protocol/BleDebugLog.h"

using Cmd = CN_Quorvex_Locker_Ble_BleCmd;

namespace {

// True when `t` has no bit outside `mask`, so 0 fits any mask. within(0x11, 0x10) compares 0x10
// with 0x11 and is false.
bool within(unsigned t, unsigned mask) {
    return (t & mask) == t;
}

// Every send of the front: the reply is handed on from a fresh turn of the main loop, once the
// transport has finished with the reply it delivered, so a callback may send the next frame at once.
void sendThrough(const BleCmdHelper::Service& service, const BleBytes& bytes,
                 BleCmdHelper::Response response) {
    // `service` is dereferenced unchecked, so each caller tests it first. The response runs after
    // this call has returned, so what it captures must still be valid then.
    service->send(bytes, [response = std::move(response)](platform::Result<BleBytes> reply) {
        if (!response) return;
        platform::RunLoop::main().post([response, reply = std::move(reply)] { response(reply); });
    });
}

// A sender's step: its debug text, the given bytes or the built packet, then sendCmd.
void sendBuilt(const char* debugText, const BleCmdHelper::Bytes& bytes, const BleCmdHelper::Service& service,
               BleCmdHelper::Response response, const std::function<BleBytes()>& build) {
    BleDebugLog("%s", debugText);
    // Bytes handed in win; only when they are absent or empty is `build` run. It runs before this
    // function returns, which is what lets some senders capture their arguments by reference. A
    // packet that comes out empty is answered by sendCmd with the parameter error.
    if (bytes && !bytes->empty()) {
        BleCmdHelper::sendCmd(bytes, service, std::move(response));
        return;
    }
    BleCmdHelper::sendCmd(build(), service, std::move(response));
}

// A relay's step: server bytes only.
void sendRelayed(const char* debugText, const BleCmdHelper::Bytes& bytes,
                 const BleCmdHelper::Service& service, BleCmdHelper::Response response) {
    BleDebugLog("%s", debugText);
    // There is no builder to fall back on: without bytes nothing is sent, and the error is
    // answered at once, on the caller's own stack, where a real reply comes in a later turn of the
    // main loop.
    if (!bytes || bytes->empty()) {
        if (response) response(BleCmdHelper::paramError());
        return;
    }
    BleCmdHelper::sendCmd(bytes, service, std::move(response));
}

}  // namespace

platform::ErrorPtr BleCmdHelper::paramError() {
    return platform::makeError(kErrorCode, kParamError);
}

void BleCmdHelper::initParams(std::uint32_t lockId, std::uint32_t encodeType, std::uint32_t lockPos,
                              const std::uint8_t* lockPosPre, std::uint32_t authFlag) {
    // The builders below take neither lock id nor position, so these values must be set before a
    // packet is built. BaseCMDVCModel::initializeBleCmdHelperForLockIp sets them for a lock
    // address, with zero for all but the id.
    Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(lockId, encodeType, lockPos, lockPosPre, authFlag);
}

BleBytes BleCmdHelper::fetchKey() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKey();
}
BleBytes BleCmdHelper::fetchKeySucc(std::uint32_t status) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_fetchKeySucc(status);
}
BleBytes BleCmdHelper::reset() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_reset();
}
BleBytes BleCmdHelper::unlock() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_unlock();
}
BleBytes BleCmdHelper::setTime() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setTime();
}
BleBytes BleCmdHelper::getPower() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getPower();
}
BleBytes BleCmdHelper::getHistory() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getHistory();
}
BleBytes BleCmdHelper::queryHistory() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryHistory();
}
BleBytes BleCmdHelper::queryLockStatus() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockStatus();
}
BleBytes BleCmdHelper::queryWifiSSIDNow() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSIDNow();
}
BleBytes BleCmdHelper::queryWifiSSID() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiSSID();
}
BleBytes BleCmdHelper::setWifiPwd(std::uint16_t dataLength, std::span<const std::uint8_t> packData) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(dataLength, packData);
}
BleBytes BleCmdHelper::queryWifiLinkStatus() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryWifiLinkStatus();
}
BleBytes BleCmdHelper::setWifiResult(std::uint32_t status) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(status);
}
BleBytes BleCmdHelper::queryOpLockCard() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryOpLockCard();
}
BleBytes BleCmdHelper::setOpCardResult(std::uint32_t status) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setOpCardResult(status);
}
BleBytes BleCmdHelper::setLockAudioMode(std::uint32_t mode) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setLockAudioMode(mode);
}
BleBytes BleCmdHelper::queryLockAudioMode() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_queryLockAudioMode();
}
BleBytes BleCmdHelper::getSetCmdSucWithStatus(std::uint32_t status, std::uint16_t dataLength,
                                              std::span<const std::uint8_t> packData) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_getSetCmdSuc(status, dataLength, packData);
}
BleBytes BleCmdHelper::beginUpdateForSoftVersion(std::uint16_t softVersion, std::uint16_t hardwareVersion) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_beginUpdateForSoftVersion(softVersion, hardwareVersion);
}
BleBytes BleCmdHelper::execUpdateWithPack_type(std::uint8_t packType, std::uint16_t packSeq,
                                               std::uint32_t endFlag, std::uint16_t endLength,
                                               std::span<const std::uint8_t> packData) {
    // packSeq has 16 bits, so an update can number at most 65536 packs before a number repeats;
    // endLength travels beside packData and is not taken from it.
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_execUpdateWithPack_type(packType, packSeq, endFlag,
                                                                             endLength, packData);
}
BleBytes BleCmdHelper::startSecretExchange() {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_startSecretExchange();
}
BleBytes BleCmdHelper::sendPublicKey(BleLinkExchange& link) {
    // Unlike the other builders this one works on the link's exchange state, so the lock's first
    // reply has to be accepted into it before. The result may be empty, which
    // sendPublicKeyForService tests for.
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_sendPublicKey(link);
}

int BleCmdHelper::decoratorProtocolForLockType(int lockType) {
    const auto t = static_cast<unsigned>(lockType);
    // Masks are tried in order and the first that holds every bit of the type wins. Types 0 to 3
    // take the packet framing, 16 the secure one, and 32, 128 and 160 stand for themselves. 48
    // (0x30) fits no mask and falls back to the packet framing. Type 0 fits all three masks, so
    // the order decides its result.
    if (within(t, 0x03)) return kBleProtocolPacket;
    if (within(t, 0x10)) return kBleProtocolSecure;
    if (within(t, 0xA0)) return static_cast<int>(t & 0xFF);
    return kBleProtocolPacket;
}

BleBytes BleCmdHelper::cmdDecorator(std::span<const std::uint8_t> packet, int lockType,
                                    const BleLinkExchange& link) {
    return Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_cmdDecoratorProtocol_type(
        decoratorProtocolForLockType(lockType), packet, link);
}

// ---- senders ----

void BleCmdHelper::sendFetchKeyCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取密钥", bytes, service, std::move(response), [] { return fetchKey(); });
}
void BleCmdHelper::sendFetchKeySuccCmd(const Bytes& bytes, const Service& service, std::uint32_t status,
                                       Response response) {
    sendBuilt("获取密钥成功", bytes, service, std::move(response), [status] { return fetchKeySucc(status); });
}
void BleCmdHelper::sendResetCmd(const Bytes& bytes, const Service& service, Response response) {
    sendRelayed(bytes ? "发送指令" : "发送重置指令", bytes, service, std::move(response));
}
void BleCmdHelper::sendUnlockCmd(const Bytes& bytes, const Service& service, Response response) {
    // The local unlock() is not a fallback here: without bytes from the caller the door command is
    // not sent and the response gets the parameter error.
    sendRelayed("开门", bytes, service, std::move(response));
}
void BleCmdHelper::sendSetTimeCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("设置门锁时间", bytes, service, std::move(response), [] { return setTime(); });
}
void BleCmdHelper::sendGetPowerCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取电量", bytes, service, std::move(response), [] { return getPower(); });
}
void BleCmdHelper::sendGetHistoryCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取历史记录", bytes, service, std::move(response), [] { return getHistory(); });
}
void BleCmdHelper::sendQueryHistoryCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("查找历史记录", bytes, service, std::move(response), [] { return queryHistory(); });
}
void BleCmdHelper::sendQueryLockStatusCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取门锁的状态", bytes, service, std::move(response), [] { return queryLockStatus(); });
}
void BleCmdHelper::sendQueryWifiSSIDNowCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取门锁已经连接的wifi", bytes, service, std::move(response),
              [] { return queryWifiSSIDNow(); });
}
void BleCmdHelper::sendQueryWifiSSIDCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取门锁搜索到的wifi信号", bytes, service, std::move(response),
              [] { return queryWifiSSID(); });
}
void BleCmdHelper::sendSetWifiPwdCmd(const Bytes& bytes, std::uint16_t dataLength,
                                     std::span<const std::uint8_t> packData, const Service& service,
                                     Response response) {
    // Capturing by reference holds only because sendBuilt runs the builder before it returns; a
    // builder kept for later would read a dead span and length.
    sendBuilt("设置门锁连接的wifi信号", bytes, service, std::move(response),
              [&] { return setWifiPwd(dataLength, packData); });
}
void BleCmdHelper::sendQueryWifiLinkStatusCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取门锁跟wifi无线连接的情况", bytes, service, std::move(response),
              [] { return queryWifiLinkStatus(); });
}
void BleCmdHelper::sendSetWifiResultCmd(const Bytes& bytes, std::uint32_t status, const Service& service,
                                        Response response) {
    sendBuilt("告知门锁wifi连接的结果，该命令实际可以不用到(因为实际没有用到和服务器端的同步)", bytes,
              service, std::move(response), [status] { return setWifiResult(status); });
}
void BleCmdHelper::sendQueryOpLockCardCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取操作门卡(删除或者增加)结果", bytes, service, std::move(response),
              [] { return queryOpLockCard(); });
}
void BleCmdHelper::sendSetOpCardResultCmd(const Bytes& bytes, std::uint32_t status, const Service& service,
                                          Response response) {
    sendBuilt("告知门锁操作门卡(删除或者增加)结果，来同步跟服务器端的数据", bytes, service,
              std::move(response), [status] { return setOpCardResult(status); });
}
void BleCmdHelper::sendSetLockAudioModeCmd(const Bytes& bytes, std::uint32_t audioMode,
                                           const Service& service, Response response) {
    sendBuilt("设置门锁端的语音设置模式", bytes, service, std::move(response),
              [audioMode] { return setLockAudioMode(audioMode); });
}
void BleCmdHelper::sendQueryLockAudioModeCmd(const Bytes& bytes, const Service& service, Response response) {
    sendBuilt("获取门锁端的语音导航模式", bytes, service, std::move(response),
              [] { return queryLockAudioMode(); });
}
void BleCmdHelper::sendGetSetCmdSuc(const Bytes& bytes, std::uint32_t status, std::uint16_t dataLength,
                                    std::span<const std::uint8_t> packData, const Service& service,
                                    Response response) {
    // By reference for the same reason as in sendSetWifiPwdCmd: the builder is used up before this
    // call returns.
    sendBuilt("通知门锁已经收到的开门时间", bytes, service, std::move(response),
              [&] { return getSetCmdSucWithStatus(status, dataLength, packData); });
}
void BleCmdHelper::sendBeginUpdateCmd(const Bytes& bytes, const Service& service, std::uint16_t softVersion,
                                      std::uint16_t hardwareVersion, Response response) {
    sendBuilt("通知软件更新", bytes, service, std::move(response),
              [=] { return beginUpdateForSoftVersion(softVersion, hardwareVersion); });
}

// ---- sending ----

void BleCmdHelper::sendCmd(const Bytes& bytes, const Service& service, Response response) {
    // The service is tested before connectedDevice() is asked of it, and empty bytes are stopped
    // here because the overload below does not test for them.
    if (!bytes || bytes->empty() || !service) {
        if (response) response(paramError());
        return;
    }
    BleDebugLog("发送指令");
    // The framing follows the device connected at this moment, not the one the caller had in mind
    // when the bytes were made.
    sendCmd(*bytes, service->connectedDevice(), service, std::move(response));
}

void BleCmdHelper::sendCmd(const BleBytes& bytes, const Device& device, const Service& service,
                           Response response) {
    if (!service) {
        if (response) response(paramError());
        return;
    }
    // No device and a device without a type come out the same: the bytes go out unframed.
    const std::optional<int> type = device ? device->lockType : std::nullopt;
    if (type) {
        const auto t = static_cast<unsigned>(*type);
        // Whole values are compared here, not bits: 16, 32, 128 and 160 get a frame around the
        // packet, while 0, 1 and the rest are sent as they are, without going through
        // cmdDecorator.
        if (t == 16 || t == 160 || t == 32 || t == 128) {
            sendCmdDecorator(bytes, service, *type, std::move(response));
            return;
        }
    }
    sendThrough(service, bytes, std::move(response));
}

void BleCmdHelper::sendCmdDecorator(const BleBytes& bytes, const Service& service, int lockType,
                                    Response response) {
    if (!service) {
        if (response) response(paramError());
        return;
    }
    // The frame is made with the exchange values the link holds now, so for the secure framing the
    // key exchange has to be over before.
    sendThrough(service, cmdDecorator(bytes, lockType, linkOf(service)), std::move(response));
}

std::optional<int> BleCmdHelper::connectedLockType(const Service& service) {
    auto device = service ? service->connectedDevice() : nullptr;
    if (!device || !device->lockType) return std::nullopt;
    // Only the low byte counts as the type: 0x110 gives 0x10, that is 16.
    return *device->lockType & 0xFF;
}

BleLinkExchange& BleCmdHelper::linkOf(const Service& service) {
    // A reference to the live object of the device manager, not a copy: sendPublicKey and
    // acceptExchangeFrame work on it directly. The service must not be null.
    return service->bleCoreService()->peripheralDeviceManager()->linkExchange();
}

std::shared_ptr<BleCmdAck> BleCmdHelper::parseReply(const Service& service,
                                                    const platform::Result<BleBytes>& reply) {
    // Null covers a missing service, a failed reply and an empty one alike; a caller that needs
    // the link's error takes it from `reply`.
    if (!service || !reply || reply->empty()) return nullptr;
    return parseData(*reply, connectedLockType(service), linkOf(service));
}

std::optional<int> BleCmdHelper::powerLevelOf(const Service& service,
                                              const platform::Result<BleBytes>& reply) {
    auto ack = parseReply(service, reply);
    auto power = ack ? std::dynamic_pointer_cast<BleGetLockPowerAck>(ack->handleResponseCMD()) : nullptr;
    // Class, reply code and status must all fit, so an answer to another command or a refusal
    // gives none. A level of 0 is a real value, apart from none.
    if (!power || power->cmdType() != kBleReplyGetPower || power->status() != 0) return std::nullopt;
    return power->power();
}

// ---- key exchange ----

namespace {

// One step of the exchange: the reply must be `code` with status 0, and its values must take on the link.
bool exchangeStepTook(const BleCmdHelper::Service& service, const platform::Result<BleBytes>& reply,
                      std::uint16_t code) {
    if (!reply || !service) return false;
    // Parsed first, with the link as it stood when the reply came; only a reply with the right
    // code and status 0 gets to change the link.
    auto ack = BleCmdHelper::parseReply(service, reply);
    if (!ack || ack->cmdType() != code || ack->status() != 0) return false;
    return BleCmdHelper::linkOf(service).acceptExchangeFrame(reply->data(), reply->size());
}

}  // namespace

void BleCmdHelper::startSecretExchangeAndSendPublicKeyBeforeLockOperationForService(
    const Service& service, ExchangeResponse response) {
    // Shared by both steps and copied into their callbacks. The response gets only the text of the
    // failed step, so a transport error behind it is not passed on.
    auto report = [response](bool ok, const char* failure) {
        if (!response) return;
        if (ok) return response({});
        response(platform::makeError(kErrorCode, failure));
    };
    if (!service) {
        report(false, kExchangeHelloError);
        return;
    }
    // The callbacks are handed to the service itself, and a strong pointer in them could make it
    // keep itself alive.
    std::weak_ptr<BleService> weak = service;
    sendStartSecretExchangeForService(
        service, [weak, report](const platform::Result<BleBytes>& reply) {
            auto service = weak.lock();
            if (!exchangeStepTook(service, reply, kBleFramePrimeCode)) {
                report(false, kExchangeHelloError);
                return;
            }
            // Sent only once the first reply is on the link, since the key frame is built from
            // that state. Sending from inside this callback works because sendThrough has already
            // put it in a new main loop turn.
            sendPublicKeyForService(
                service, [weak, report](const platform::Result<BleBytes>& reply) {
                    const bool ok = exchangeStepTook(weak.lock(), reply, kBleFramePeerCode);
                    report(ok, kExchangeKeyError);
                });
        });
}

void BleCmdHelper::sendStartSecretExchangeForService(const Service& service, Response response) {
    if (!service) {
        if (response) response(paramError());
        return;
    }
    // Uses sendThrough directly, not sendCmd: for a type 16 lock sendCmd would wrap the hello in a
    // frame that draws on the exchange it is meant to start.
    sendThrough(service, startSecretExchange(), std::move(response));
}

void BleCmdHelper::sendPublicKeyForService(const Service& service, Response response) {
    if (!service) {
        if (response) response(paramError());
        return;
    }
    BleBytes frame = sendPublicKey(linkOf(service));
    // An empty frame means no key frame could be built from the link; nothing is sent, and in the
    // exchange this error comes back as kExchangeKeyError.
    if (frame.empty()) {
        if (response) response(paramError());
        return;
    }
    sendThrough(service, frame, std::move(response));
}
