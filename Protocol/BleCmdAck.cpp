/*
 * Turns a generic lock reply into the typed ack for its code and decodes the payload into that
 * ack's fields. handleResponseCMD lets makeAck choose the class, then sets the code and status
 * before the payload, because the setExtra overrides test them before decoding. An override stores
 * the raw bytes through the base class first, then reads fields from data() behind size checks, so
 * a short payload leaves fields at their defaults. Wi-Fi payloads are trimmed and split as raw
 * bytes and become text only field by field.
 */
#include "Protocol/BleCmdAck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Text.h"
#include "Protocol/BleByteOrder.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleCodes.h"
#include "Protocol/BleDebugLog.h"

using namespace ble_bytes;

namespace {

// The one table from reply code to class. A new typed ack needs a case here, or its replies come
// back as nothing. Codes without decoding of their own use the base class, while null marks an
// unknown code.
std::shared_ptr<BleCmdAck> makeAck(std::int32_t code) {
    switch (code) {
        case 0:
        case kBleReplyReset:
        case kBleReplyBeginUpdate:
        case kBleReplyExecUpdate:
        case kBleReplySetOpCardResult:
            return std::make_shared<BleCmdAck>();
        case kBleReplyFetchKeySucc:
            return std::make_shared<BleFetchKeySuccAck>();
        case kBleReplyFetchKey:
            return std::make_shared<BleFetchKeyAck>();
        case kBleReplySetTime:
            return std::make_shared<BleSetTimeAck>();
        case kBleReplyUnlock:
            return std::make_shared<BleUnlockAck>();
        case kBleReplySetFuncPW:
            return std::make_shared<BleSetFuncPWAck>();
        case kBleReplyGetHistory:
            return std::make_shared<BleHistoryAck>();
        case kBleReplyGetPower:
            return std::make_shared<BleGetLockPowerAck>();
        case kBleReplyQueryHistory:
            return std::make_shared<BleQueryHistoryAck>();
        // Both codes share one class, whose setExtra looks at cmdType to choose between the list
        // and the single-network layout.
        case kBleReplyQueryWifiSSID:
        case kBleReplyQueryWifiSSIDNow:
            return std::make_shared<BleQueryWifiSSIDAck>();
        case kBleReplyQueryWifiLinkStatus:
            return std::make_shared<BleQuerySetWifiPWResultAck>();
        case kBleReplyAddCard:
        case kBleReplyDeleteCard:
            return std::make_shared<BleCardOpertaionAck>();
        case kBleReplyQueryOpLockCard:
            return std::make_shared<BleQueryCardOpertaionAck>();
        case kBleReplyQueryLockAudioMode:
            return std::make_shared<BleQueryLockerAudioModeAck>();
        default:
            return nullptr;
    }
}

// Unicode categories Cc and Cf.
bool isControl(char32_t c) {
    // The first test takes in tab, CR and LF but not the space (0x20), so trimming leaves spaces
    // at the ends of a name.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    switch (c) {
        // Format characters that stand alone, such as the soft hyphen 0x00AD and the byte order
        // mark 0xFEFF; the contiguous runs are tested after the switch.
        case 0x00AD:
        case 0x061C:
        case 0x06DD:
        case 0x070F:
        case 0x08E2:
        case 0x180E:
        case 0xFEFF:
        case 0x110BD:
        case 0x110CD:
        case 0xE0001:
            return true;
        default:
            break;
    }
    return (c >= 0x0600 && c <= 0x0605) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0020 && c <= 0xE007F);
}

// The length of the control character that starts at byte `i`; 0 when none does (nor any character).
std::size_t controlAt(std::string_view s, std::size_t i) {
    const std::size_t n = platform::text::utf8SequenceLength(s, i);
    if (n == 0) return 0;
    const auto b = static_cast<unsigned char>(s[i]);
    // Masks the length marker off the lead byte: 0x7F >> 2 is 0x1F for two bytes, 0x0F for three
    // and 0x07 for four. Each continuation byte then adds six bits. C2 AD gives 2, then 2 << 6 |
    // 0x2D = 0xAD, a soft hyphen, so the result is 2.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return isControl(c) ? n : 0;
}

// The bytes without the control characters at both ends; a byte that starts no character stops the trim.
std::string trimControls(const std::string& s) {
    std::size_t begin = 0;
    // The size test comes first so controlAt is not asked about a position past the end. If
    // everything is a control character, `begin` reaches the end and the result is empty.
    for (std::size_t n; begin < s.size() && (n = controlAt(s, begin)) != 0;) begin += n;
    std::size_t end = s.size();
    while (end > begin) {
        // The character that ends at `end` starts at the one place in reach where a sequence of that length
        // does.
        std::size_t n = 1;
        while (n <= 4 && n <= end - begin && platform::text::utf8SequenceLength(s, end - n) != n) ++n;
        // Stops when no whole character ends at `end` or when the one that does is not a control.
        // For "ab" followed by EF BB BF, n grows to 3, the mark is recognised and `end` drops from
        // 5 to 2.
        if (n > 4 || n > end - begin || controlAt(s, end - n) != n) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

// The search resumes where the match was cut out, so a match formed across the gap from an earlier
// byte stays. `what` must not be empty, or the loop would never end.
std::string removeAll(std::string s, const std::string& what) {
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos))
        s.erase(pos, what.size());
    return s;
}

// Empty parts are kept: "a,,b" gives three parts and an empty string gives one. The result thus
// has at least one element, which decodeConnectedNetwork relies on for front() and back().
std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t pos; (pos = s.find(separator, start)) != std::string::npos; start = pos + 1)
        parts.push_back(s.substr(start, pos - start));
    parts.push_back(s.substr(start));
    return parts;
}

// The lock's text bytes without its zero bytes.
std::string bytesOf(BleBytes::const_iterator begin, BleBytes::const_iterator end) {
    std::string bytes;
    std::copy_if(begin, end, std::back_inserter(bytes), [](std::uint8_t b) { return b != 0; });
    return bytes;
}

// The round trip through UTF-16 is what replaces ill-formed UTF-8, so the result can differ from
// the input bytes.
std::string asText(const std::string& bytes) {
    return platform::text::fromUtf16(platform::text::toUtf16(bytes));
}

// The leading decimal integer (white space and a sign allowed); 0 without one.
long long intValue(const std::string& s) {
    // Parsing stops at the first character that is no digit, so "85abc" gives 85; a number too
    // large for the type is clamped to its limit.
    return std::strtoll(s.c_str(), nullptr, 10);
}

}  // namespace

// -1 stands for not set. After this data() may not be called until setExtra has run, since it
// dereferences the empty optional.
void BleCmdAck::initParam() {
    cmdType_ = -1;
    status_ = -1;
    length_ = -1;
    extra_.reset();
}

std::shared_ptr<BleCmdAck> BleCmdAck::handleResponseCMD() const {
    auto typed = makeAck(cmdType_);
    if (!typed) {
        // The cast matches what %x expects; an ack whose code was never set prints as ffffffff.
        BleDebugLog("%x ACK format error!", static_cast<unsigned>(cmdType_));
        return nullptr;
    }
    // Code and status must go in before extra: set later, the overrides would still see -1 and
    // decode nothing.
    typed->setCmdType(cmdType_);
    typed->setStatus(status_);
    // The payload is copied, so this ack keeps its own. If none was set, no decoding takes place
    // and the typed fields keep their defaults.
    if (extra_) typed->setExtra(*extra_);
    return typed;
}

void BleFetchKeyAck::setExtra(BleBytes extra) {
    // The parameter is moved from here, so the code after it reads the bytes through data(). The
    // other overrides follow the same pattern.
    BleCmdAck::setExtra(std::move(extra));
    // Any length other than 16 leaves keyPassword empty, though the raw bytes stay available in
    // extra().
    if (cmdType() == kBleReplyFetchKey && data().size() == 16) keyPassword_ = data();
}

void BleHistoryAck::setExtra(BleBytes extra) {
    BleCmdAck::setExtra(std::move(extra));
    const BleBytes& d = data();
    // The empty check also protects d.size() - 1 below, which would wrap round to a huge count.
    if (cmdType() != kBleReplyGetHistory || d.empty()) return;
    const std::size_t claimed = d[0];
    const std::size_t whole = (d.size() - 1) / kBleHistoryEntryLength;
    if (whole < claimed) BleDebugLog("获取开门历史错误");
    // Takes the smaller of the claim and what fits. With entries of 7 bytes, a claim of 3 in 19
    // bytes leaves 18 / 7 = 2 whole entries, so two are read and the 4 spare bytes are ignored.
    const std::size_t n = std::min(claimed, whole);
    historyCount_ = static_cast<std::int32_t>(n);
    historyItems_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* entry = d.data() + 1 + kBleHistoryEntryLength * i;
        // An entry is the type in byte 0, the position in bytes 1 and 2 and the time in bytes 3 to
        // 6, so kBleHistoryEntryLength must be at least 7 to keep the reads inside the data.
        historyItems_.push_back({entry[0], le16(entry + 1), static_cast<std::int32_t>(le32(entry + 3))});
    }
}

void BleGetLockPowerAck::setExtra(BleBytes extra) {
    BleCmdAck::setExtra(std::move(extra));
    // The layout is exactly five bytes, the level and then a 32-bit time; with any other size
    // power stays empty rather than showing a false 0.
    if (cmdType() != kBleReplyGetPower || data().size() != 5) return;
    power_ = data()[0];
    time_ = static_cast<std::int32_t>(le32(data().data() + 1));
}

std::string BleQueryWifiSSIDAck::stringForData(const BleBytes& data) {
    return asText(bytesOf(data.begin(), data.end()));
}

bool BleQueryWifiSSIDAck::scanWIFIRSSIValue(const std::string& text) {
    // A hexadecimal scan succeeds on its first digit; an "0x" prefix starts with one too.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // A sign is not skipped, so "-70" gives false, as does blank text. The cast to unsigned char
    // is needed because isxdigit is undefined for negative values.
    return i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]));
}

void BleQueryWifiSSIDAck::setExtra(BleBytes extra) {
    BleCmdAck::setExtra(std::move(extra));
    const BleBytes& d = data();
    if (cmdType() == kBleReplyQueryWifiSSID && status() == 0) {
        // The first two bytes are a number kept as text: 03 00 becomes "3". The network text
        // starts at byte 2, so a payload of just two bytes sets the number and leaves the list
        // empty.
        if (d.size() >= 2) SSID_NUM_ = std::to_string(le16(d.data()));
        if (d.size() > 2) decodeNetworkList(bytesOf(d.begin() + 2, d.end()));
    } else if (cmdType() == kBleReplyQueryWifiSSIDNow && (status() == 0 || status() == 1)) {
        // Same two-byte head, skipped here.
        if (d.size() > 2) decodeConnectedNetwork(bytesOf(d.begin() + 2, d.end()));
    }
}

void BleQueryWifiSSIDAck::decodeNetworkList(const std::string& raw) {
    // Splitting the bytes is safe: no byte of a multi-byte UTF-8 character is ASCII.
    for (const auto& line : split(trimControls(removeAll(raw, "\r")), '\n')) {
        const auto fields = split(line, ',');
        // Blank or cut-off lines have fewer than four fields and are dropped; fields after the
        // fourth are ignored.
        if (fields.size() < 4) continue;
        // Positional initialisation, so the order must follow the members of WIFIItem. The last
        // value keeps the name's raw bytes, which asText may have altered in the first.
        WIFIItem item{asText(fields[0]), asText(fields[1]), asText(fields[2]), asText(fields[3]), false, {},
                      fields[0]};
        // A line without a readable strength is left out, so the list can be shorter than SSID_NUM
        // says.
        if (scanWIFIRSSIValue(item.INDOCATOR)) wifiListArray_.push_back(std::move(item));
    }
    // Equal strengths keep the lock's order.
    std::stable_sort(wifiListArray_.begin(), wifiListArray_.end(), [](const WIFIItem& a, const WIFIItem& b) {
        // Compares as numbers, strongest first: as text, "9" would come before "100".
        return intValue(a.INDOCATOR) > intValue(b.INDOCATOR);
    });
}

void BleQueryWifiSSIDAck::decodeConnectedNetwork(const std::string& raw) {
    const std::string text = trimControls(removeAll(raw, "\r\n"));
    // Without this check an empty reply would add a nameless network marked as connected.
    if (text.empty()) return;
    const auto fields = split(text, ',');
    WIFIItem item;
    item.SSID = asText(fields.front());
    item.ssidBytes = fields.front();
    item.pw = asText(fields.back());
    item.isConnected = true;
    // The strength is not read from the reply: it is 61 plus a random number, so it can differ
    // from one decoding to the next and says nothing about the real signal.
    item.INDOCATOR = std::to_string(61 + platform::Random::uniform(40));
    wifiListArray_.push_back(std::move(item));
}

void BleQuerySetWifiPWResultAck::setExtra(BleBytes extra) {
    BleCmdAck::setExtra(std::move(extra));
    if (cmdType() != kBleReplyQueryWifiLinkStatus || status() != 0) return;
    // Each field has its own size check, so a payload of 4 to 7 bytes sets ble_status and leaves
    // now_time at 0.
    if (data().size() >= 4) ble_status_ = le32(data().data());
    if (data().size() >= 8) now_time_ = le32(data().data() + 4);
}

void BleQueryCardOpertaionAck::setExtra(BleBytes extra) {
    BleCmdAck::setExtra(std::move(extra));
    if (cmdType() != kBleReplyQueryOpLockCard) return;
    const BleBytes& d = data();
    // The fields follow one another and each needs the payload to reach its last byte: a 6-byte
    // reply sets the step, number and card and leaves both times empty. The status is not tested
    // here, unlike in the Wi-Fi and audio decoders.
    if (d.size() >= 1) step_status_ = d[0];
    if (d.size() >= 2) pwd_no_ = d[1];
    if (d.size() >= 6) card_num_ = le32(d.data() + 2);
    // Widened to 64 bits before multiplying, because 1,700,000,000 seconds times 1000 does not fit
    // in 32 bits.
    if (d.size() >= 10) start_time_ = std::int64_t{le32(d.data() + 6)} * 1000;
    if (d.size() >= 14) end_time_ = std::int64_t{le32(d.data() + 10)} * 1000;
}

void BleQueryLockerAudioModeAck::setExtra(BleBytes extra) {
    BleCmdAck::setExtra(std::move(extra));
    // A failed or short reply leaves audio_mode at 0, which looks the same as a reported mode of
    // 0; check status() and the size of extra() to tell them apart.
    if (cmdType() == kBleReplyQueryLockAudioMode && status() == 0 && data().size() >= 4)
        audio_mode_ = le32(data().data());
}
