/*
 * Plays the lock's end of a Bluetooth link. Bytes given to receive() collect until they hold a
 * whole request, which is unwrapped from its frame, deciphered once a key exchange has taken
 * place, and carried out by perform() on state_; the reply is wrapped the same way and handed to
 * the reply handler, at once or later through the run loop. The secure kind of lock expects a
 * hello and then a public key before enciphered packets, while the other kinds need no exchange.
 * Settings in faults_ can bend nearly every step, and many of them are used up by the request they
 * hit. The keys and the half-received bytes belong to one link; state_, an enrolment and a
 * firmware update outlast it.
 */
#include "Peers/LockSim/LockEngine.h"

#include <algorithm>
#include <utility>

#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/RunLoop.h"
#include "Protocol/BleByteOrder.h"
#include "Protocol/BleCodes.h"
#include "Protocol/BleLinkCipher.h"
#include "Protocol/BleSecureFrame.h"

namespace locksim {

using namespace ble_bytes;
namespace sc = server_commands;

namespace {

// All lie just below 2^32, so the values of an exchange fit a 32-bit word.
constexpr std::uint32_t kPrimes[] = {0xFFFFFFFB, 0xFFFFFFEF, 0xFFFFFFBF, 0xFFFFFF67};
constexpr std::uint32_t kGenerator = 5;
// Too small for a key exchange: a phone refuses it.
constexpr std::uint32_t kDegeneratePrime = 2;
// 0x200B statuses: no more records, more wait; each with the battery level changed.
constexpr std::uint32_t kHistoryDone = 0, kHistoryDonePowerChanged = 2;
constexpr std::uint32_t kHistoryMore = 4, kHistoryMorePowerChanged = 6;
// 0x608F: the count byte, then per record the marker, its time and four zero bytes.
constexpr std::size_t kNamedRecordLength = 10;
// Bounds the log of received packets; answerPacket drops the oldest once it is full.
constexpr std::size_t kMaxReceivedPackets = 4096;
constexpr std::uint32_t kWifiNotJoined = 2;
constexpr std::uint32_t kWifiResultLinked = 0;
// 0x2015 data: step status, slot, card number, start, end.
constexpr std::size_t kShortCardReply = 10;
// What a damaged reply has flipped in its middle byte, and what a short one lacks.
constexpr std::uint8_t kFlippedBits = 0x5A;
// As long as the status word, so a reply that carries only a status is left with no params at all.
constexpr std::size_t kCutBytes = 4;

// Gives 0 when the params are too short, which can't be told from a real 0. A caller for which
// that matters has to check the size first, as dropNamedRecords does.
std::uint32_t param32(const BleBytes& params, std::size_t at = 0) {
    return params.size() >= at + 4 ? le32(params.data() + at) : 0;
}

}  // namespace

LockEngine::LockEngine(LockState state) : state_(std::move(state)) {}

// Decides how inbound bytes are cut and unwrapped. wrapReply goes by state_.barePackets() instead,
// so both must agree on a lock type or replies would be wrapped differently from requests.
bool LockEngine::takesFrames() const {
    return state_.lockType == kBleProtocolSecure || state_.lockType == kBleProtocolPlainFrame;
}

// The sub-second part of the offset is added before the division. Say the clock was set to 100
// when now was 10.7 s: the offsets are 89 s and 300000 microseconds, so the sum is 11 + 89 = 100.
// Without that part it would read 10 + 89 = 99.
std::uint32_t LockEngine::lockTime() const {
    const auto micros = platform::RunLoop::main().now() + state_.clockOffsetMicros;
    return static_cast<std::uint32_t>(micros / platform::kMicrosPerSecond + state_.clockOffset);
}

// A prime of 0 makes a public key that comes before the next hello be refused, and with shared_
// gone the next link starts unenciphered. The clear keeps half a request from being joined to the
// next link's bytes.
void LockEngine::linkClosed() {
    inbound_.clear();
    prime_ = generator_ = 0;
    shared_.reset();
}

// Outside an enrolment the card is only remembered, and startEnrolment reads it as soon as one
// begins.
void LockEngine::presentCard(std::uint32_t card_num) {
    cardOnReader_ = card_num;
    if (enrolment_) readCard(card_num);
}

// Needs a running enrolment, whose validity window the card takes. The slot is one above the
// highest in use, not the first gap: cards in slots 1 and 4 give 5. The card isn't stored until
// the phone confirms it with kBleCmdSetOpCardResult.
void LockEngine::readCard(std::uint32_t card_num) {
    std::uint8_t slot = 1;
    for (const auto& [num, card] : state_.cards) slot = std::max<std::uint8_t>(slot, card.pwd_no + 1);
    cardRead_ = StoredCard{card_num, slot, enrolment_->valid_from, enrolment_->valid_until};
}

// Replaces any enrolment still running, along with the card it had read.
void LockEngine::startEnrolment(const sc::CardAdd& add) {
    enrolment_ = add;
    cardRead_.reset();
    // The number lets the timer below recognise its own enrolment; enrolment_ being set isn't
    // enough, since a later one may have begun.
    const auto enrolment = ++enrolments_;
    if (cardOnReader_) return readCard(*cardOnReader_);
    if (!state_.freshCardAfter) return;
    // The timer may fire after the engine is destroyed. The weak pointer has expired by then, and
    // it must be tested first because the other conditions read members.
    std::weak_ptr<int> alive = alive_;
    platform::RunLoop::main().postAfter(
        platform::RunLoop::kWorld, *state_.freshCardAfter, [this, alive, enrolment] {
            // Only into the same enrolment, and never over a card put on the reader meanwhile.
            if (alive.expired() || enrolment != enrolments_ || !enrolment_ || cardOnReader_) return;
            // Numbers already stored are skipped, as cardQuery would report such a card as
            // enrolled already: starting at 100 with 100 and 101 stored, the card is 102.
            std::uint32_t fresh = state_.firstFreshCard;
            while (state_.cards.count(fresh)) ++fresh;
            presentCard(fresh);
        });
}

// The size of the request at the front of the inbound bytes: nothing while too few bytes have come
// to tell, 0 when they start no request this lock takes.
std::optional<std::size_t> LockEngine::pendingRequestSize() const {
    // A frame needs its 4-byte magic and 2-byte length before it can be judged. The length leaves
    // out the 4 magic bytes, so a length of 20 means 24 bytes in all, and one below 4 is refused.
    if (takesFrames()) {
        if (inbound_.size() < 6) return std::nullopt;
        const std::uint32_t magic = le32(inbound_.data());
        if (magic != kBleFrameMagicSecure && magic != kBleFrameMagicPlain) return 0;
        const std::size_t length = le16(inbound_.data() + 4);
        return length < 4 ? 0 : length + 4;
    }
    // A bare packet has its body length at offset 7, so 9 bytes must be there before it can be
    // read.
    if (inbound_.size() < 9) return std::nullopt;
    const std::size_t body = le16(inbound_.data() + 7);
    // Without the limit, a damaged length would leave the engine waiting for bytes that never
    // come.
    return body > kBleCmdBodyCapacity ? 0 : kBleCmdHeaderLength + body;
}

// One call may bring part of a request or several at once; the loop answers each complete one and
// leaves the rest buffered.
void LockEngine::receive(std::span<const std::uint8_t> bytes) {
    inbound_.insert(inbound_.end(), bytes.begin(), bytes.end());
    // The loop ends on an empty optional only; a size of 0 still enters the body, where it means
    // refusal.
    while (auto size = pendingRequestSize()) {
        if (*size == 0) {
            ++refused_;
            // With no known request boundary there is nowhere to pick up again, so all buffered
            // bytes go.
            inbound_.clear();
            return;
        }
        if (inbound_.size() < *size) return;
        // Copied out and erased before it is answered, because the callbacks run further down
        // could come back into the engine and change inbound_.
        const BleBytes request(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(*size));
        inbound_.erase(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(*size));
        // Stays 0 unless the request parses and is addressed to this lock, so a code left by an
        // earlier request can't trigger the settings below.
        lastRequestCode_ = 0;
        auto reply = answer(request);
        // Kept in a local because a reply handler that sends the next request straight away would
        // overwrite the member.
        const std::uint16_t code = lastRequestCode_;
        // erase() returns how many entries it removed, so this both tests for the cut and uses it
        // up.
        if (reply && faults_.cutLinkOn.erase(code)) {
            // Carried out, and its reply lost with the link; the bytes after it go with the link too.
            inbound_.clear();
            if (linkCut_) linkCut_();
            if (std::exchange(firmwareJustInstalled_, false) && firmwareInstalled_) firmwareInstalled_();
            return;
        }
        // A muted request has been carried out all the same; only its reply is held back. A code
        // in muted keeps its muteNext entry, as the second erase is then not reached.
        if (reply && !faults_.muted.count(code) && !faults_.muteNext.erase(code)) {
            const auto extra = faults_.replyDelayFor.find(code);
            deliver(std::move(*reply),
                    faults_.replyDelay + (extra == faults_.replyDelayFor.end() ? 0 : extra->second));
        }
        // Told only after the last packet's reply was handed to deliver(), so an undelayed reply
        // reaches the phone first. The exchange makes it one call per installed image, even when
        // the reply was muted.
        if (std::exchange(firmwareJustInstalled_, false) && firmwareInstalled_) firmwareInstalled_();
    }
}

// No reply means the request was refused: it is counted and the phone hears nothing. A request
// that was understood but failed does get a reply, with a failure status, and isn't counted.
std::optional<BleBytes> LockEngine::answer(std::span<const std::uint8_t> request) {
    auto reply = takesFrames() ? answerFrame(request) : answerPacket(request);
    if (!reply) ++refused_;
    return reply;
}

std::optional<BleBytes> LockEngine::answerFrame(std::span<const std::uint8_t> bytes) {
    auto frame = ble_frame_decode(bytes.data(), bytes.size());
    if (!frame) return std::nullopt;
    BleBytes& payload = frame->payload;
    // This kind of lock has no key exchange, so a single frame type is taken and its payload is
    // the packet itself.
    if (state_.lockType == kBleProtocolPlainFrame)
        return frame->type == kBleFramePlain ? answerPacket(payload) : std::nullopt;

    switch (frame->type) {
        case kBleFrameHello: {
            // The degenerate prime is used once and goes before a fixed prime, which in turn goes
            // before a random choice. Each hello starts the exchange afresh and drops the key
            // agreed earlier.
            prime_ = std::exchange(faults_.degeneratePrimeNext, false)
                         ? kDegeneratePrime
                         : faults_.prime.value_or(kPrimes[platform::Random::uniform(std::size(kPrimes))]);
            generator_ = kGenerator;
            shared_.reset();
            BleBytes values;
            append32(values, prime_);
            append32(values, generator_);
            return exchangeFrame(kBleFramePrime, std::move(values));
        }
        case kBleFramePublicKey: {
            // prime_ is 0 before a hello and 2 after a degenerate one; in both cases prime_ - 3
            // below would wrap around to a huge range.
            if (payload.size() < 4 || prime_ < 3) return std::nullopt;
            const std::uint32_t secret = 2 + platform::Random::uniform(prime_ - 3);
            // Diffie-Hellman: the phone's value raised to the secret equals the value sent back
            // raised to the phone's secret. With prime 23, generator 5 and secret 6, a phone value
            // of 19 gives the shared key 2; the reply is 8, from which a phone with secret 15 also
            // gets 2.
            shared_ = dh_pow_mod(le32(payload.data()), secret, prime_);
            ++exchanges_;
            BleBytes value;
            append32(value, dh_pow_mod(generator_, secret, prime_));
            return exchangeFrame(kBleFramePeerKey, std::move(value));
        }
        case kBleFrameEncrypted:
            // Before an exchange the packet travels unenciphered.
            if (shared_) link_cipher_decrypt(payload.data(), payload.size(), *shared_);
            // The payload was deciphered in place, so answerPacket sees and logs the plain packet.
            return answerPacket(payload);
        default:
            return std::nullopt;
    }
}

// The short setting halves the payload before the frame is built: a prime reply shrinks from 8
// bytes to 4, a public key from 4 to 2.
BleBytes LockEngine::exchangeFrame(std::uint8_t type, BleBytes payload) const {
    if (faults_.shortExchangePayload) payload.resize(payload.size() / 2);
    return ble_frame_to_bytes(*ble_frame_new(type, kBleFrameMagicSecure, std::move(payload)));
}

// Parses the log again for each call and returns copies, oldest first. Packets addressed to
// another lock are included, because answerPacket logs them before it looks at the address.
std::vector<BleBytes> LockEngine::receivedPackets(std::uint16_t code) const {
    std::vector<BleBytes> out;
    for (const auto& packet : received_) {
        auto request = ble_cmd_parse_request(packet.data(), packet.size());
        if (request && request->code == code) out.push_back(packet);
    }
    return out;
}

std::optional<BleBytes> LockEngine::answerPacket(std::span<const std::uint8_t> bytes) {
    auto request = ble_cmd_parse_request(bytes.data(), bytes.size());
    if (!request) return std::nullopt;
    if (received_.size() == kMaxReceivedPackets) received_.erase(received_.begin());
    received_.emplace_back(bytes.begin(), bytes.end());
    // A packet for another lock is logged above but not carried out, and lastRequestCode_ stays 0.
    if (request->lock_id != state_.address) return std::nullopt;
    lastRequestCode_ = request->code;
    // Runs before perform(), so the hook can still change the state or the settings that this very
    // request meets.
    if (faults_.beforeRequest) faults_.beforeRequest(request->code);
    Reply reply = perform(request->code, request->params);
    if (auto limit = faults_.replyDataLimitFor.find(request->code); limit != faults_.replyDataLimitFor.end())
        reply.data.resize(std::min(reply.data.size(), limit->second));
    auto replyCode = static_cast<std::uint16_t>(request->code - kBleReplyOffset);
    if (auto other = faults_.replyCodeFor.find(request->code); other != faults_.replyCodeFor.end())
        replyCode = other->second;
    // extract() takes the entry out, so only one reply is garbled. The wrong code is made by
    // adding 1 to the code chosen above, a replaced one included.
    const auto garble = faults_.garbleNext.extract(request->code);
    if (garble && garble.mapped() == Garble::WrongCode) ++replyCode;
    BleBytes params;
    append32(params, reply.status);
    params.insert(params.end(), reply.data.begin(), reply.data.end());
    // Cut before the packet is built, which makes a proper packet with too little in it; Broken,
    // further down, damages the finished bytes instead.
    if (garble && garble.mapped() == Garble::Short)
        params.resize(params.size() - std::min(params.size(), kCutBytes));
    CMD_VALUES values;
    values.lock_id = state_.address;
    auto packet = ble_cmd_new(values, replyCode, params);
    auto wire = wrapReply(packet->serialize());
    if (garble && garble.mapped() == Garble::Broken) wire[wire.size() / 2] ^= kFlippedBits;
    return wire;
}

// Enciphers a copy, as the cipher works in place and packet is const. Before an exchange the
// secure lock's reply travels plain inside its frame, matching how its requests are read.
BleBytes LockEngine::wrapReply(const BleBytes& packet) const {
    if (state_.barePackets()) return packet;
    if (state_.lockType == kBleProtocolSecure) {
        BleBytes payload = packet;
        if (shared_) link_cipher_encrypt(payload.data(), payload.size(), *shared_);
        return ble_frame_to_bytes(
            *ble_frame_new(kBleFrameEncryptedReply, kBleFrameMagicSecure, std::move(payload)));
    }
    return ble_frame_to_bytes(*ble_frame_new(kBleFramePlainReply, kBleFrameMagicPlain, packet));
}

// A dropped reply returns first, so it doesn't use up one of corruptReplies. Both counts go down
// even when no handler is set.
void LockEngine::deliver(BleBytes reply, double delay) {
    if (faults_.dropReplies > 0) {
        --faults_.dropReplies;
        return;
    }
    if (faults_.corruptReplies > 0) {
        --faults_.corruptReplies;
        reply[reply.size() / 2] ^= kFlippedBits;
    }
    std::vector<BleBytes> pieces;
    // A cut of 0, or one at or past the end, leaves the reply whole; a 20-byte reply cut at 6 is
    // handed over as 6 and then 14 bytes.
    const std::size_t cut = faults_.splitReplyAt;
    if (cut > 0 && cut < reply.size()) {
        pieces.emplace_back(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(cut));
        pieces.emplace_back(reply.begin() + static_cast<std::ptrdiff_t>(cut), reply.end());
    } else {
        pieces.push_back(std::move(reply));
    }
    // The delayed call holds copies of the handler and the pieces and nothing of the engine, so it
    // still works after the engine is gone or its handler replaced. It also fires after the link
    // has closed.
    auto handler = replyHandler_;
    if (!handler) return;
    if (delay > 0) {
        platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, delay, [handler, pieces] {
            for (const auto& piece : pieces) handler(piece);
        });
    } else {
        for (const auto& piece : pieces) handler(piece);
    }
}

// Must be kept in step with perform(): a code added there but not here would be carried out yet
// reported as not taken.
bool LockEngine::takesRequest(std::uint16_t code) {
    // The cases of perform().
    static constexpr std::uint16_t kCodes[] = {kBleCmdFetchKeySucc,
                                               kBleCmdFetchKey,
                                               kBleCmdSetTime,
                                               kBleCmdUnlock,
                                               kBleCmdSetFuncPW,
                                               kBleCmdGetHistory,
                                               kBleCmdGetPower,
                                               kBleCmdReset,
                                               kBleCmdQueryHistory,
                                               kBleCmdQueryLockStatus,
                                               kBleCmdSetWifiResult,
                                               kBleCmdBeginUpdate,
                                               kBleCmdExecUpdate,
                                               kBleCmdDeletePassword,
                                               kBleCmdQueryWifiSSID,
                                               kBleCmdSetWifiPwd,
                                               kBleCmdQueryWifiLinkStatus,
                                               kBleCmdAddCard,
                                               kBleCmdQueryOpLockCard,
                                               kBleCmdSetOpCardResult,
                                               kBleCmdDeleteCard,
                                               kBleCmdSetLockAudioMode,
                                               kBleCmdQueryLockAudioMode,
                                               kBleCmdQueryWifiSSIDNow,
                                               kBleCmdGetSetCmdSuc};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// The settings are tried in order. answerOnNext replaces the reply and statusFor refuses the
// request, both without doing the work; statusOnNext does the work and then changes the status.
LockEngine::Reply LockEngine::perform(std::uint16_t code, const BleBytes& params) {
    if (auto once = faults_.answerOnNext.extract(code)) return once.mapped();
    if (auto once = faults_.statusOnNext.extract(code)) {
        // The entry has been extracted already, so this inner call doesn't meet it again; it still
        // passes through statusFor.
        auto reply = perform(code, params);
        reply.status = once.mapped();
        return reply;
    }
    bool doorOpenedAgain = false;
    if (auto forced = faults_.statusFor.find(code); forced != faults_.statusFor.end()) {
        // This one forced status doesn't stop the work: the door must really open, so openDoor
        // puts the status on its own success.
        doorOpenedAgain = code == kBleCmdUnlock && forced->second == kBleStatusDoorOpenedAgain;
        if (!doorOpenedAgain) return {forced->second, {}};
    }
    // Counts requests that reach the switch, failing ones included, but not those answered by a
    // setting above.
    ++state_.performed[code];
    switch (code) {
        case kBleCmdFetchKeySucc:
            state_.keyConfirmed = true;
            return {};
        case kBleCmdFetchKey:
            // The key goes out with either status, so a phone told that it was fetched before
            // still receives it.
            return {faults_.keyReplyStatus8002 ? kBleStatusKeyFetchedBefore : kBleStatusOk,
                    BleBytes(state_.key.begin(), state_.key.end())};
        case kBleCmdSetTime: {
            // The lock reads the given second now and counts on from this moment.
            const auto offset = static_cast<std::int64_t>(param32(params)) * platform::kMicrosPerSecond -
                                platform::RunLoop::main().now();
            // Division and remainder share the offset's sign, so the two parts add up to it even
            // when it is negative; lockTime() relies on that.
            state_.clockOffset = offset / platform::kMicrosPerSecond;
            state_.clockOffsetMicros = offset % platform::kMicrosPerSecond;
            return {};
        }
        case kBleCmdUnlock:
            return openDoor(params, doorOpenedAgain);
        case kBleCmdSetFuncPW: {
            auto password = sc::parsePassword(params);
            if (!password) return {kBleStatusFailed, {}};
            // Keyed by kind and slot, so a password set again for the same slot replaces the old
            // one.
            state_.passwords[{password->kind, password->slot}] = *password;
            return {};
        }
        case kBleCmdGetHistory:
            return history();
        case kBleCmdGetPower: {
            BleBytes data = {state_.battery};
            append32(data, lockTime());
            return {kBleStatusOk, data};
        }
        case kBleCmdReset: {
            // Made under the old key: the keypad passwords go; the function password and the cards stay.
            std::erase_if(state_.passwords,
                          [](const auto& entry) { return entry.first.first != sc::kFunctionPassword; });
            const BleBytes key = platform::Random::bytes(state_.key.size());
            std::copy(key.begin(), key.end(), state_.key.begin());
            state_.keyConfirmed = false;
            return {};
        }
        case kBleCmdQueryHistory:
            return queryHistory();
        case kBleCmdQueryLockStatus:
            return {};
        case kBleCmdSetWifiResult: {
            // Taken out whatever the result says, so a repeated request finds nothing pending and
            // changes nothing.
            auto pending = std::exchange(state_.pendingWifi, std::nullopt);
            if (pending && param32(params) == kWifiResultLinked) {
                state_.wifiSsid = pending->ssid;
                state_.wifiPassword = pending->password;
                const auto* network = joinableNetwork(*pending);
                // The credentials are kept even if no visible network matches them, but the
                // callback needs a match. It gets a copy, since network points into
                // visibleNetworks, which the callback might change.
                if (network && networkJoined_) networkJoined_(WifiNetwork(*network));
            }
            return {};
        }
        case kBleCmdBeginUpdate:
            if (params.size() < 4) return {kBleStatusFailed, {}};
            state_.updateTarget = static_cast<std::int16_t>(le16(params.data()));
            // Beginning again discards a half-received image, and the phone has to start over from
            // packet 1.
            state_.nextUpdatePacket = 1;
            state_.updateBytes = 0;
            state_.firmwareImage.clear();
            return {};
        case kBleCmdExecUpdate:
            return firmwarePacket(params);
        case kBleCmdDeletePassword: {
            auto deletion = sc::parsePasswordDeletion(params);
            if (!deletion) return {kBleStatusFailed, {}};
            std::erase_if(state_.passwords, [&](const auto& entry) {
                return entry.first.first == deletion->kind &&
                       (deletion->slot == sc::kAllSlots || entry.first.second == deletion->slot);
            });
            return {};
        }
        case kBleCmdQueryWifiSSID:
            return wifiList();
        case kBleCmdSetWifiPwd: {
            const std::size_t n = params.size() >= 2 ? le16(params.data()) : 0;
            if (params.size() < 2 + n) return {kBleStatusFailed, {}};
            std::string text(params.begin() + 2, params.begin() + 2 + static_cast<std::ptrdiff_t>(n));
            if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
                text.resize(text.size() - 2);
            // Splits at the first comma, so a password may contain one but a network name may not:
            // "home,pa,ss" gives "home" and "pa,ss".
            const auto comma = text.find(',');
            if (comma == std::string::npos) return {kBleStatusFailed, {}};
            state_.pendingWifi =
                PendingWifi{text.substr(0, comma), text.substr(comma + 1), platform::RunLoop::main().now()};
            return {};
        }
        case kBleCmdQueryWifiLinkStatus:
            return wifiLinkStatus();
        case kBleCmdAddCard: {
            auto add = sc::parseCardAdd(params);
            if (!add) return {kBleStatusFailed, {}};
            // Checked before startEnrolment, so a full store leaves a running enrolment and the
            // card it read as they were.
            if (state_.cards.size() >= state_.cardCapacity) return {kBleStatusCardStoreFull, {}};
            startEnrolment(*add);
            return {};
        }
        case kBleCmdQueryOpLockCard:
            return cardQuery();
        case kBleCmdSetOpCardResult: {
            if (!enrolment_ || !cardRead_) return {kBleStatusNoSuchCard, {}};
            // Only a result of 0 stores the card; any other discards it, and the enrolment ends
            // both ways. Missing params read as 0 and so store it too.
            if (param32(params) == 0) state_.cards[cardRead_->card_num] = *cardRead_;
            // The enrolment is over and its card taken off the reader.
            enrolment_.reset();
            cardRead_.reset();
            cardOnReader_.reset();
            return {};
        }
        case kBleCmdDeleteCard: {
            auto deletion = sc::parseCardDeletion(params);
            if (!deletion) return {kBleStatusFailed, {}};
            return {state_.cards.erase(deletion->card_num) ? kBleStatusOk : kBleStatusNoSuchCard, {}};
        }
        case kBleCmdSetLockAudioMode:
            state_.audioMode = param32(params);
            return {};
        case kBleCmdQueryLockAudioMode: {
            BleBytes data;
            append32(data, state_.audioMode);
            return {kBleStatusOk, data};
        }
        case kBleCmdQueryWifiSSIDNow: {
            BleBytes data = {0, 0};
            if (state_.wifiSsid.empty()) return {kBleStatusFailed, data};
            const std::string text = state_.wifiSsid + "," + state_.wifiPassword + "\r\n";
            data.insert(data.end(), text.begin(), text.end());
            return {kBleStatusOk, data};
        }
        case kBleCmdGetSetCmdSuc:
            return dropNamedRecords(params);
        default:
            return {kBleStatusFailed, {}};
    }
}

// The window is judged by the lock's own clock, with both ends included: for 100 to 160, a lock
// time of 160 opens the door and 161 has expired.
LockEngine::Reply LockEngine::openDoor(const BleBytes& params, bool forcedAgain) {
    auto command = sc::parseOpenDoor(params);
    if (!command) return {kBleStatusFailed, {}};
    const std::uint32_t now = lockTime();
    if (now < command->valid_from || now > command->valid_until) return {kBleStatusCommandExpired, {}};
    // A lock that speaks in bare packets keeps no record of the application's openings: the phone
    // that opened it keeps one.
    if (!state_.barePackets()) state_.records.push_back({0, 0, now});
    ++state_.openings;
    return {forcedAgain ? kBleStatusDoorOpenedAgain : kBleStatusOk, {}};
}

LockEngine::Reply LockEngine::history() {
    // A page size of 0 means the protocol's maximum, and a larger setting is cut down to it.
    const std::size_t page = state_.historyPageSize == 0
                                 ? kBleMaxHistoryEntries
                                 : std::min(state_.historyPageSize, kBleMaxHistoryEntries);
    const std::size_t n = std::min(state_.records.size(), page);
    BleBytes data = {static_cast<std::uint8_t>(std::min<std::size_t>(n, 0xFF))};
    // Sends from the front of the list, 7 bytes a record after the count byte: 3 records make 22
    // bytes.
    for (std::size_t i = 0; i < n; ++i) {
        const UnlockRecord& r = state_.records[i];
        data.push_back(r.unlockerType);
        append16(data, r.lockerPos);
        append32(data, r.unlockTime);
    }
    // Nothing is erased here, so asking again sends the same page; queryHistory() uses this number
    // to drop it.
    recordsSent_ = n;
    return {kBleStatusOk, data};
}

LockEngine::Reply LockEngine::queryHistory() {
    // Locks that speak in bare packets page: the page just read is done with, and the next 0x6006
    // reads the one after it. The others keep their records until a 0x608F names them.
    if (!state_.barePackets()) return {kHistoryDone, {}};
    // With 12 records and pages of 5, the calls that follow each page leave 7, then 2, then 0,
    // answering "more" twice and "done" at the end. The min keeps the erase inside the list if it
    // has shrunk since the page was sent.
    const auto read = static_cast<std::ptrdiff_t>(std::min(recordsSent_, state_.records.size()));
    state_.records.erase(state_.records.begin(), state_.records.begin() + read);
    recordsSent_ = 0;
    const bool more = !state_.records.empty();
    // Read and cleared together, so a change of battery level is reported once.
    const bool power = std::exchange(state_.powerChanged, false);
    if (more) return {power ? kHistoryMorePowerChanged : kHistoryMore, {}};
    return {power ? kHistoryDonePowerChanged : kHistoryDone, {}};
}

LockEngine::Reply LockEngine::dropNamedRecords(const BleBytes& params) {
    // The status word 0, the count, then exactly that many well-formed entries; anything else is
    // refused whole and drops nothing.
    if (params.size() < 5 || param32(params) != 0) return {kBleStatusFailed, {}};
    const std::size_t n = params[4];
    // Requires the exact size: two entries make 25 bytes, and a count of 0 needs exactly 5 and
    // drops nothing.
    if (params.size() != 5 + kNamedRecordLength * n) return {kBleStatusFailed, {}};
    std::vector<std::uint32_t> times;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* entry = params.data() + 5 + kNamedRecordLength * i;
        if (le16(entry) != kBleNamedRecordMarker || le32(entry + 6) != 0) return {kBleStatusFailed, {}};
        // Only collected here; erasing waits until every entry has passed, so a bad last entry
        // can't leave the list half dropped.
        times.push_back(le32(entry + 2));
    }
    // One record per entry, the oldest of that time; an entry naming no record held is passed over
    // (a list sent again after its records went).
    for (const auto time : times) {
        auto found = std::find_if(state_.records.begin(), state_.records.end(),
                                  [&](const UnlockRecord& r) { return r.unlockTime == time; });
        if (found != state_.records.end()) state_.records.erase(found);
    }
    // The page sent earlier no longer lines up with the front of the list, so its count must not
    // be used for a later erase.
    recordsSent_ = 0;
    return {};
}

LockEngine::Reply LockEngine::wifiList() const {
    BleBytes data(2);  // the count, then the lines
    std::uint16_t count = 0;
    for (const auto& n : state_.visibleNetworks) {
        const std::string line =
            n.ssid + "," + n.bssid + "," + n.security + "," + std::to_string(n.strength) + "\r\n";
        // Stops at the first line that would not fit instead of cutting it, so the count always
        // matches the whole lines sent.
        if (data.size() + line.size() > kBleCmdMaxReplyDataLength) break;
        data.insert(data.end(), line.begin(), line.end());
        ++count;
    }
    put16(data.data(), count);
    return {kBleStatusOk, data};
}

// Needs both name and password to match. The pointer leads into state_.visibleNetworks and holds
// only until that list changes.
const WifiNetwork* LockEngine::joinableNetwork(const PendingWifi& pair) const {
    if (state_.wifiJoinFails) return nullptr;
    const auto found = std::find_if(
        state_.visibleNetworks.begin(), state_.visibleNetworks.end(),
        [&](const WifiNetwork& n) { return n.ssid == pair.ssid && n.password == pair.password; });
    return found == state_.visibleNetworks.end() ? nullptr : &*found;
}

LockEngine::Reply LockEngine::wifiLinkStatus() const {
    const auto& pending = state_.pendingWifi;
    // Judged afresh at each query: with a delay of 2 seconds, a matching pair reads as not joined
    // at 1.9 s and as linked from 2 s on, while a pair that matches no visible network never
    // links.
    const bool linked = pending && joinableNetwork(*pending) &&
                        platform::RunLoop::main().now() - pending->since >=
                            static_cast<std::int64_t>(state_.wifiLinkDelay * platform::kMicrosPerSecond);
    BleBytes data;
    append32(data, linked ? state_.wifiLinkedStatus : kWifiNotJoined);
    append32(data, lockTime());
    return {kBleStatusOk, data};
}

LockEngine::Reply LockEngine::cardQuery() {
    constexpr std::uint8_t kCardRead = 0, kWaiting = 1, kEnrolledAlready = 2;
    // Waiting is sent with an OK status while an enrolment runs and with a failure when there is
    // none, so the phone can tell whether to keep asking.
    if (!enrolment_ || !cardRead_) return {enrolment_ ? kBleStatusOk : kBleStatusFailed, {kWaiting}};
    if (state_.cards.count(cardRead_->card_num)) return {kBleStatusOk, {kEnrolledAlready}};
    BleBytes data = {kCardRead, cardRead_->pwd_no};
    append32(data, cardRead_->card_num);
    append32(data, cardRead_->valid_from);
    append32(data, cardRead_->valid_until);
    if (faults_.shortCardReplies > 0) {
        --faults_.shortCardReplies;
        // A full answer has 14 bytes; cut to 10 it keeps the start of validity but lacks the end.
        data.resize(kShortCardReply);
    }
    return {kBleStatusOk, data};
}

// The params are the pack type, a 2-byte packet number, the last-packet flag, a 2-byte length, and
// the data from offset 6.
LockEngine::Reply LockEngine::firmwarePacket(const BleBytes& params) {
    if (!state_.updateTarget || params.size() < 6) return {kBleStatusFailed, {}};
    const std::uint8_t packType = params[0];
    const std::uint16_t seq = le16(params.data() + 1);
    const bool last = params[3] != 0;
    // Only the last packet goes by its own length field; the others have the fixed size of their
    // pack type. An empty last packet is therefore accepted, and an unknown type is not.
    const std::size_t length = last ? le16(params.data() + 4) : ble_cmd_pack_data_length(packType);
    if (length == 0 && !last) return {kBleStatusFailed, {}};
    if (params.size() < 6 + length) return {kBleStatusFailed, {}};
    // A packet sent again after a lost reply is taken once.
    if (seq + 1 == state_.nextUpdatePacket) return {};
    // While packet 4 is due, packet 3 is answered OK without being added again, and 2 or 5 fails,
    // so the image grows without gaps or repeats.
    if (seq != state_.nextUpdatePacket) return {kBleStatusFailed, {}};
    // Comes after the order checks, so only the packet that is due uses up a refusal.
    // nextUpdatePacket stays as it was, and the phone can send the same packet again.
    if (seq == faults_.refusePacket && faults_.refusePacketTimes > 0) {
        --faults_.refusePacketTimes;
        return {kBleStatusFailed, {}};
    }
    state_.updateBytes += length;
    state_.firmwareImage.insert(state_.firmwareImage.end(), params.begin() + 6,
                                params.begin() + 6 + static_cast<std::ptrdiff_t>(length));
    ++state_.nextUpdatePacket;
    if (last) {
        if (!faults_.keepsOldVersion) state_.softwareVersion = *state_.updateTarget;
        // Closes the update, so further packets fail until the next kBleCmdBeginUpdate.
        state_.updateTarget.reset();
        // Only a mark: receive() makes the callback once the reply to this packet has been dealt
        // with.
        firmwareJustInstalled_ = true;
    }
    return {};
}

}  // namespace locksim
