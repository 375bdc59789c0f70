/*
 * Runs one exchange at a time with the connected lock: a frame goes out in pieces, each sent after
 * the previous one is confirmed, and the notified bytes are gathered until they parse as a reply.
 * The status moves from Idle through Sending, LastPieceWritten, AwaitingReply and Receiving back
 * to Idle, and callbacks that don't fit the current status are ignored. One timer guards the
 * confirmations and another the reply, so a silent peer ends in an error report. The base class
 * handles notified values until notifyData_ is set.
 */
#include "Classes/Ble/BleCoreServiceDeviceManager.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleLinkLog.h"
#include "Platform/Foundation/RunLoop.h"

namespace bt = platform::bt;
using platform::Bytes;
using platform::ErrorPtr;

std::shared_ptr<BleCoreServiceDeviceManager> BleCoreServiceDeviceManager::create() {
    std::shared_ptr<BleCoreServiceDeviceManager> self(new BleCoreServiceDeviceManager());
    self->init();
    self->sendFinishCountTimer_ =
        self->makeTimer(kSendTimeout, &BleCoreServiceDeviceManager::sendFinishCountTimerCount);
    // This timer may later be replaced by setReceiveDataTimeOutInterval, while the send timer
    // keeps its length.
    self->receiveFinishCountTimer_ =
        self->makeTimer(kDefaultReceiveTimeout, &BleCoreServiceDeviceManager::receiveFinishCountTimerCount);
    return self;
}

void BleCoreServiceDeviceManager::setConnectedDevice(BleDevicePtr device) {
    // Everything tied to the previous link is dropped here, so that a half-sent frame or a partial
    // reply can't carry over to the next device.
    notifyData_.reset();
    linkExchange_.reset();
    setCommunitationStatus(Idle);
    BleCoreServicePeripheralDeviceManager::setConnectedDevice(std::move(device));
    pause(sendFinishCountTimer_);
    pause(receiveFinishCountTimer_);
    uploadData_.clear();
    receiveData_.clear();
    stopFrame();
}

std::size_t BleCoreServiceDeviceManager::maxSendLengthForPeripher(const bt::PeripheralPtr& peripheral,
                                                                  std::size_t defaultLength) const {
    // A non-zero default wins over the peripheral's own limit, which is asked for just when the
    // caller passes 0.
    if (defaultLength != 0) return defaultLength;
    return peripheral ? peripheral->maximumWriteValueLength(bt::WriteType::WithResponse) : 0;
}

bt::ServicePtr BleCoreServiceDeviceManager::getService(const std::string& uuid,
                                                       const bt::PeripheralPtr& peripheral) {
    if (!peripheral) return nullptr;
    for (const auto& s : peripheral->services()) {
        if (bt::sameUUID(s->uuid(), uuid)) return s;
    }
    return nullptr;
}

bt::CharacteristicPtr BleCoreServiceDeviceManager::getCharacteristic(const std::string& uuid,
                                                                     const bt::ServicePtr& service) {
    // Accepting a null service lets callers nest getService inside this call and test one result
    // at the end.
    if (!service) return nullptr;
    for (const auto& c : service->characteristics()) {
        if (bt::sameUUID(c->uuid(), uuid)) return c;
    }
    return nullptr;
}

// ---- Sending

void BleCoreServiceDeviceManager::reportNotWritten(const std::string& reason) {
    // The refusal is posted rather than reported directly, so writeValue returns before its sender
    // hears of it.
    bleLinkLog(reason);
    std::weak_ptr<BleCoreServiceDeviceManager> weak =
        std::static_pointer_cast<BleCoreServiceDeviceManager>(shared_from_this());
    // The report belongs to this frame: a newer one written meanwhile has its own sender to answer.
    platform::RunLoop::main().post([weak, frame = frameSerial_] {
        auto self = weak.lock();
        // If frame 7 is refused and frame 8 is handed over before this runs, the serial reads 8
        // and the report for 7 is dropped.
        if (!self || self->frameSerial_ != frame) return;
        if (auto d = self->deviceManagerDelegate()) {
            d->bleCoreServicePeripheralDeviceManagerHasWrite(
                *self, false, platform::makeError(kNotWrittenCode, "发送数据失败"));
        }
    });
}

void BleCoreServiceDeviceManager::writeValue(const Bytes& bytes, const BleDevicePtr& device) {
    // Counted before the checks, so a refused frame also gets a serial of its own. The refusals
    // below leave an exchange already in progress untouched.
    ++frameSerial_;
    if (bytes.empty()) return reportNotWritten("发送数据为空");
    const auto peripheral = device ? device->peripheral() : nullptr;
    const std::size_t pieceLength = maxSendLengthForPeripher(peripheral, kPieceLength);
    const int type = lockTypeOf(device);
    auto characteristic = getCharacteristic(writeCharacteristicUUIDForLockerType(type),
                                            getService(serviceUUIDForLockerType(type), peripheral));
    if (!characteristic) return reportNotWritten("没有写入特征");
    // Rounds up: were the piece length 20, 45 bytes would give (45 + 19) / 20 = 3 pieces and 40
    // bytes would give 2.
    const std::size_t pieces = (bytes.size() + pieceLength - 1) / pieceLength;
    if (pieces > kMaxPieces) return reportNotWritten("发送数据过长");

    bleLinkLog("发送数据 " + std::to_string(bytes.size()) + " 字节, " + std::to_string(pieces) + " 包");
    sendCount_ = static_cast<int>(pieces);
    // From here the new frame takes over the shared exchange state, discarding what was left of an
    // earlier frame or reply.
    uploadData_.clear();
    receiveData_.clear();
    // stopFrame leaves this flag set, even after a successful frame, and writeNextPiece sends
    // nothing until it is cleared.
    uploadError_ = false;
    setCommunitationStatus(Idle);
    frame_ = bytes;
    nextPiece_ = 0;
    // Kept with the frame so that later pieces go to the same place as the first, without another
    // lookup.
    framePeripheral_ = peripheral;
    frameCharacteristic_ = characteristic;
    writeNextPiece();
}

void BleCoreServiceDeviceManager::writeNextPiece() {
    // Also the stop condition once the offset of the next piece reaches the end of the frame.
    if (!connectedDevice() || uploadError_ || !frameCharacteristic_ ||
        nextPiece_ * kPieceLength >= frame_.size()) {
        return;
    }
    setCommunitationStatus(Sending);
    const std::size_t begin = nextPiece_ * kPieceLength;
    // Cuts the last piece short. With pieces of 20, a frame of 45 bytes goes out as 0 to 20, 20 to
    // 40 and 40 to 45.
    const std::size_t end = std::min(begin + kPieceLength, frame_.size());
    const Bytes piece(frame_.begin() + static_cast<std::ptrdiff_t>(begin),
                      frame_.begin() + static_cast<std::ptrdiff_t>(end));
    ++nextPiece_;
    uploadData_.insert(uploadData_.end(), piece.begin(), piece.end());
    framePeripheral_->writeValue(piece, frameCharacteristic_, bt::WriteType::WithResponse);
    // Each confirmation pauses this timer, so the limit covers one piece and not the whole frame.
    if (!isArmed(sendFinishCountTimer_)) arm(sendFinishCountTimer_);
    // Tells the next confirmation that it closes the frame, rather than asking for another piece.
    if (end == frame_.size()) setCommunitationStatus(LastPieceWritten);
}

// Used after success as well as failure. The flag blocks further pieces, and releasing the
// peripheral and characteristic ends the frame's hold on them.
void BleCoreServiceDeviceManager::stopFrame() {
    uploadError_ = true;
    frame_.clear();
    nextPiece_ = 0;
    framePeripheral_.reset();
    frameCharacteristic_.reset();
}

void BleCoreServiceDeviceManager::peripheralDidWriteValue(const bt::PeripheralPtr& p,
                                                          const bt::CharacteristicPtr&, ErrorPtr error) {
    if (!holds(p)) return;
    // Read once up front, because writeNextPiece changes the status and the rest of the method
    // must judge by the value the confirmation met.
    const int status = communitationStatus();
    // Covers a confirmation that arrives after a time-out has already ended the exchange; acting
    // on it would disturb the state of the next one.
    if (status != Sending && status != LastPieceWritten) {
        bleLinkLog("多余的写入确认");
        return;
    }
    auto keep = shared_from_this();
    if (error) {
        // A failed piece ends the frame at once; the link stays usable for the next one.
        stopFrame();
        endExchange();
        if (auto d = deviceManagerDelegate())
            d->bleCoreServicePeripheralDeviceManagerHasWrite(*this, false, error);
        return;
    }
    pause(sendFinishCountTimer_);
    pause(receiveFinishCountTimer_);
    if (status == Sending) {
        writeNextPiece();
        return;
    }
    // Notified bytes are accepted from this point on; those arriving before the last confirmation
    // are dropped by peripheralDidUpdateValue.
    setCommunitationStatus(AwaitingReply);
    stopFrame();
    // Armed before the success report. That report means the pieces were confirmed, not that the
    // lock has answered.
    if (!isArmed(receiveFinishCountTimer_)) arm(receiveFinishCountTimer_);
    if (auto d = deviceManagerDelegate())
        d->bleCoreServicePeripheralDeviceManagerHasWrite(*this, true, nullptr);
}

// ---- Receiving

void BleCoreServiceDeviceManager::peripheralDidUpdateValue(const bt::PeripheralPtr& p,
                                                           const bt::CharacteristicPtr& c, ErrorPtr error) {
    // Without notifyData_ the link isn't in its exchange phase, so the base class gets the value.
    if (!notifyData_) return BleCoreServicePeripheralDeviceManager::peripheralDidUpdateValue(p, c, error);
    if (!holds(p)) return;
    const auto notifyUUID = notifyCharacteristicUUIDForLockerType(lockTypeOf(connectedDevice()));
    if (!bt::sameUUID(c->uuid(), notifyUUID) || !c->value()) {
        bleLinkLog("收到其他特征的数据: " + c->uuid());
        return;
    }
    const int status = communitationStatus();
    // Bytes outside an exchange would otherwise be placed in front of the next reply and spoil its
    // parsing.
    if (status != AwaitingReply && status != Receiving) {
        bleLinkLog("丢弃通讯外的数据 " + std::to_string(c->value()->size()) + " 字节");
        return;
    }
    appendData(*c->value());
}

void BleCoreServiceDeviceManager::appendData(const Bytes& value) {
    receiveData_.insert(receiveData_.end(), value.begin(), value.end());
    pause(sendFinishCountTimer_);
    // Each fragment stops the wait, and an incomplete reply starts it again below, so the limit
    // applies to the gap between fragments and not to the whole reply.
    pause(receiveFinishCountTimer_);
    setCommunitationStatus(Receiving);
    // The parser is the test of completeness: a reply record means the whole reply is here.
    const int type = lockTypeOf(connectedDevice()) & 0xFF;
    if (BleCmdHelper::parseData(receiveData_, type, linkExchange_)) {
        std::weak_ptr<BleCoreServiceDeviceManager> weak =
            std::static_pointer_cast<BleCoreServiceDeviceManager>(shared_from_this());
        // Completion runs on a later turn of the main loop. The status stays Receiving until then,
        // so a further fragment is still appended; the weak pointer covers a manager released
        // meanwhile.
        platform::RunLoop::main().post([weak] {
            if (auto self = weak.lock()) self->finishReceiveData();
        });
        return;
    }
    bleLinkLog("接收数据不完整继续定时接收");
    arm(receiveFinishCountTimer_);
}

void BleCoreServiceDeviceManager::finishReceiveData() {
    // Two fragments can each post a completion; the first one clears the buffer and the second
    // ends here.
    if (receiveData_.empty()) return;
    endExchange();
    bleLinkLog("接收完成 " + std::to_string(receiveData_.size()) + " 字节");
    auto keep = shared_from_this();
    if (auto d = deviceManagerDelegate())
        d->bleCoreServicePeripheralDeviceManagerFinishReceiveValue(*this, receiveData_, nullptr);
    // The delegate was given a reference to this buffer, so it must copy whatever it wants to keep
    // beyond the call.
    receiveData_.clear();
    setCommunitationStatus(Idle);
}

// ---- Time-outs

void BleCoreServiceDeviceManager::endExchange() {
    // Leaves receiveData_ alone, because the callers still have to hand over those bytes after the
    // exchange is closed.
    setCommunitationStatus(Idle);
    pause(sendFinishCountTimer_);
    pause(receiveFinishCountTimer_);
}

void BleCoreServiceDeviceManager::sendFinishCountTimerCount() {
    // Also while the last piece's confirmation is awaited: nothing may hang.
    const int status = communitationStatus();
    // The status check discards a tick that comes when no confirmation is awaited.
    if (status == Sending || status == LastPieceWritten) sendTimeOut();
}

void BleCoreServiceDeviceManager::sendTimeOut() {
    // The remaining pieces are discarded before the report, so a late confirmation can't resume
    // the frame.
    stopFrame();
    endExchange();
    auto keep = shared_from_this();
    if (auto d = deviceManagerDelegate()) {
        d->bleCoreServicePeripheralDeviceManagerHasWrite(*this, false,
                                                         platform::makeError(7, "发送数据超时"));
    }
    receiveData_.clear();
    setCommunitationStatus(Idle);
}

void BleCoreServiceDeviceManager::receiveFinishCountTimerCount() {
    const int status = communitationStatus();
    // Covers both a lock that hasn't answered and one that stopped partway through its reply.
    if (status == AwaitingReply || status == Receiving) receiveTimeout();
}

void BleCoreServiceDeviceManager::receiveTimeout() {
    endExchange();
    auto keep = shared_from_this();
    if (auto d = deviceManagerDelegate()) {
        // Hands over the bytes received so far along with code 8, so the delegate may get a
        // partial or empty reply and must look at the error.
        d->bleCoreServicePeripheralDeviceManagerFinishReceiveValue(*this, receiveData_,
                                                                   platform::makeError(8, "接收数据超时"));
    }
    receiveData_.clear();
    setCommunitationStatus(Idle);
}

void BleCoreServiceDeviceManager::setReceiveDataTimeOutInterval(double seconds) {
    // Values below 1 s select the default rather than being raised to 1: 0.5 gives
    // kDefaultReceiveTimeout.
    if (seconds < 1) seconds = kDefaultReceiveTimeout;
    // While a reply is awaited the call changes nothing, not even the stored interval, so the
    // running wait keeps its timer.
    if (isArmed(receiveFinishCountTimer_)) return;
    receiveInterval_ = seconds;
    // The old timer is invalidated before its pointer is overwritten, as it couldn't be reached to
    // stop it afterwards.
    receiveFinishCountTimer_->invalidate();
    receiveFinishCountTimer_ = makeTimer(seconds, &BleCoreServiceDeviceManager::receiveFinishCountTimerCount);
}

void BleCoreServiceDeviceManager::readValue(const BleDevicePtr& device) {
    const auto peripheral = device ? device->peripheral() : nullptr;
    const int type = lockTypeOf(device);
    // Reads the write characteristic, not the notifying one. When the device or the characteristic
    // is missing, the request is dropped without a report.
    auto characteristic = getCharacteristic(writeCharacteristicUUIDForLockerType(type),
                                            getService(serviceUUIDForLockerType(type), peripheral));
    if (peripheral && characteristic) peripheral->readValue(characteristic);
}
