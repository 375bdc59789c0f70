#pragma once
// The protocol core of a simulated lock: bytes in, bytes out, no radio. It keeps a lock's state,
// runs the lock's half of the key exchange, and answers every command with its reply code (request
// code − 0x4000), a status and the reply data the application decodes. Fault knobs drop, delay,
// corrupt or split replies and make chosen commands answer with a chosen status.
//
// Wire format by lock type: 0–3 bare packets both ways; 16 hello/public-key/type-3 frames in and
// 0x11, 0x12, 0x13 frames out; 160 type-4 frames in and plain 0x14 frames out; any other type bare
// packets in and plain 0x14 frames out.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleCodes.h"

namespace locksim {

struct UnlockRecord {
    // 0 the application, 1 keypad password, 2 one-time password, 4 period password.
    std::uint8_t unlockerType = 1;
    std::uint16_t lockerPos = 0;
    std::uint32_t unlockTime = 0;
};

struct WifiNetwork {
    std::string ssid;
    std::string bssid;
    std::string security;
    int strength = 50;     // the list's fourth field
    std::string password;  // what joining it takes
};

// A name and password 0x6011 gave, waiting for the phone's 0x6013.
struct PendingWifi {
    std::string ssid;
    std::string password;
    std::int64_t since = 0;  // run-loop microseconds
};

struct StoredCard {
    std::uint32_t card_num = 0;
    std::uint8_t pwd_no = 0;
    std::uint32_t valid_from = 0;
    std::uint32_t valid_until = 0;
};

struct LockState {
    std::uint32_t address = kBleDefaultLockId;  // the lock id: a.b.c.d as (a<<24)|(b<<16)|(c<<8)|d
    int lockType = 1;
    // Types 0–3 speak in bare packets, the others in frames.
    bool barePackets() const { return (lockType & 0x03) == lockType; }
    std::array<std::uint8_t, 16> key{};
    // The lock's clock is the run loop's clock plus this many seconds and microseconds. A clock set
    // leaves microseconds (under a second either way): the lock's seconds start when it arrives, not
    // on the run loop's.
    std::int64_t clockOffset = 0;
    std::int64_t clockOffsetMicros = 0;
    std::uint8_t battery = 100;
    // Unlock records, oldest first; 0x6006 reads the first page. A bare-packet lock keeps none of the
    // application's openings (the phone that opened it keeps those) and drops the page read when asked
    // 0x600B (answering 4 while more wait, else 0); other types answer 0x600B with 0 and drop only the
    // records a 0x608F list names.
    std::vector<UnlockRecord> records;
    // How often the door has opened: the lock's own count, which no read of its records clears.
    std::size_t openings = 0;
    // How often each command was carried out, by request code (one a fault knob answered was not).
    std::map<std::uint16_t, std::size_t> performed;
    std::size_t historyPageSize = 0;  // records per 0x2006; 0: as many as one reply holds
    // The battery level changed since it was last read: the next 0x600B answers 2 (or 6 with more
    // records) instead of 0 (or 4).
    bool powerChanged = false;
    std::uint32_t audioMode = 0;
    // Wi-Fi: the networks in range; the one the lock is on (empty: none) and its password, as 0x601B
    // reports them; the pair 0x6011 gave. 0x6012 reports `wifiLinkedStatus` (a link that is up: 1, or
    // 0) once the pair names a network in range with its password and `wifiLinkDelay` seconds have
    // passed since it came, else 2; 0x6013 with 0 puts the lock on the pair, with 1 drops it.
    std::vector<WifiNetwork> visibleNetworks;
    std::string wifiSsid;
    std::string wifiPassword;
    std::optional<PendingWifi> pendingWifi;
    double wifiLinkDelay = 0;
    std::uint32_t wifiLinkedStatus = 1;
    bool wifiJoinFails = false;  // the link never comes up
    std::map<std::pair<std::uint8_t, std::uint8_t>, server_commands::Password> passwords;  // by (kind, slot)
    std::map<std::uint32_t, StoredCard> cards;                                             // by card number
    std::size_t cardCapacity = 100;
    // Seconds after an accepted 0x6014 until a fresh card (one the lock does not hold) is held to the
    // reader, unless a card lies on it already; none: no card comes by itself.
    std::optional<double> freshCardAfter;
    // The number of the first fresh card: the first from it that the lock does not hold comes.
    std::uint32_t firstFreshCard = 0x7E5A0001;
    std::int16_t softwareVersion = 1;
    std::int16_t hardwareVersion = 1;
    // Firmware update under way: target version, the next packet number, the bytes so far (their
    // count and the bytes themselves, kept after the last packet for tests to read).
    std::optional<std::int16_t> updateTarget;
    std::uint16_t nextUpdatePacket = 1;
    std::size_t updateBytes = 0;
    BleBytes firmwareImage;
    // With a value, the lock restarts after it took the last firmware packet (SimulatedLock): it drops
    // its link and stays silent this many seconds before it advertises the new version. None (the
    // default): it keeps its link and goes on as before.
    std::optional<double> restartTime;
    bool keyConfirmed = false;
};

// A reply's status and the data after it.
struct LockReply {
    std::uint32_t status = kBleStatusOk;
    BleBytes data;
    bool operator==(const LockReply&) const = default;
};

// How a reply is spoiled: it comes under another reply code (its own plus one), loses its last four
// bytes (data, or the status of a reply without data), or has a byte flipped so that it never parses.
enum class Garble { WrongCode, Short, Broken };

struct LockFaults {
    int dropReplies = 0;     // the next N replies are never sent
    int corruptReplies = 0;  // the next N replies have a byte flipped
    double replyDelay = 0;   // seconds before each reply (run loop time)
    // Request code → seconds before its reply, on top of `replyDelay`.
    std::map<std::uint16_t, double> replyDelayFor;
    std::size_t splitReplyAt = 0;  // replies come in two pieces cut here (0: whole)
    // Request code → status: the lock answers the command with this status. The door still opens
    // for 0x8006; every other status leaves the lock unchanged.
    std::map<std::uint16_t, std::uint32_t> statusFor;
    // The next N 0x2015 replies that carry a card read are cut to 10 bytes of data (no end time).
    int shortCardReplies = 0;
    // One time each, by request code: the next such command is carried out but never answered
    // (`muteNext`), answered with this reply and not carried out (`answerOnNext`), carried out and
    // answered with this status, its data kept (`statusOnNext`: a door that opened again, a card the
    // lock no longer holds), or carried out and its reply spoiled (`garbleNext`).
    std::set<std::uint16_t> muteNext;
    std::map<std::uint16_t, LockReply> answerOnNext;
    std::map<std::uint16_t, std::uint32_t> statusOnNext;
    std::map<std::uint16_t, Garble> garbleNext;
    // Request code → the reply code it is answered with instead of its own (status and data unchanged).
    std::map<std::uint16_t, std::uint16_t> replyCodeFor;
    // Request code → the most reply data bytes (after the status) its reply carries.
    std::map<std::uint16_t, std::size_t> replyDataLimitFor;
    // Request codes the lock carries out and never answers.
    std::set<std::uint16_t> muted;
    // Told of each request for this lock before it is carried out, by its code: a test may arm a
    // one-time fault above for exactly this request, whatever came of that code before.
    std::function<void(std::uint16_t code)> beforeRequest;
    // Request codes whose next command the lock carries out and then, instead of answering, ends its
    // link (once per code; the engine asks its link-cut handler).
    std::set<std::uint16_t> cutLinkOn;
    // 0x6001 is answered with the status 0x8002 and the key as data.
    bool keyReplyStatus8002 = false;
    // Key exchange: the prime the lock offers, and whether its 0x11/0x12 payloads are cut short.
    std::optional<std::uint32_t> prime;
    bool shortExchangePayload = false;
    // The next hello is answered with the prime 2, which no phone takes (once).
    bool degeneratePrimeNext = false;
    // Firmware: packet `refusePacket` (numbered from 1; 0 none) is refused the next
    // `refusePacketTimes` times it comes; after the last packet the lock never comes back, or comes
    // back with its old version.
    std::uint16_t refusePacket = 0;
    int refusePacketTimes = 0;
    bool neverComesBack = false;
    bool keepsOldVersion = false;
};

class LockEngine {
  public:
    using ReplyHandler = std::function<void(const BleBytes&)>;

    explicit LockEngine(LockState state = {});
    // A fresh card still due would reach a copy it was not meant for.
    LockEngine(const LockEngine&) = delete;
    LockEngine& operator=(const LockEngine&) = delete;

    LockState& state() { return state_; }
    LockFaults& faults() { return faults_; }
    void setReplyHandler(ReplyHandler handler) { replyHandler_ = std::move(handler); }
    // Whether the lock carries out requests of that code (the others it refuses with a failure).
    static bool takesRequest(std::uint16_t code);
    // Told once the last firmware packet was taken, after its reply went out (the lock restarts).
    void setFirmwareInstalledHandler(std::function<void()> handler) {
        firmwareInstalled_ = std::move(handler);
    }
    // Told when a command of `cutLinkOn` came: the radio front ends the link.
    void setLinkCutHandler(std::function<void()> handler) { linkCut_ = std::move(handler); }
    // Told when the lock joined a network: a 0x6013 with 0 put it on a pair that names a network in
    // range with its password (and joining does not fail). Whoever stands for the service hears it
    // online there; the lock knows nothing of the service.
    using NetworkJoinedHandler = std::function<void(const WifiNetwork& network)>;
    void setNetworkJoinedHandler(NetworkJoinedHandler handler) { networkJoined_ = std::move(handler); }

    // Bytes the phone wrote, a whole request or any piece of one. Each complete request is
    // answered through the reply handler, as the fault knobs say.
    void receive(std::span<const std::uint8_t> bytes);
    // The answer to one whole request, without faults; nothing when the lock refuses it (damaged,
    // another lock's id, a frame its type does not take).
    std::optional<BleBytes> answer(std::span<const std::uint8_t> request);
    // The link closed: partial bytes and the exchange are forgotten.
    void linkClosed();

    // A card put on the reader: read at once while an enrolment waits, and by every accepted 0x6014
    // until the 0x6016 of an enrolment that read it takes it off.
    void presentCard(std::uint32_t card_num);
    // The reader is empty again.
    void removeCard() { cardOnReader_.reset(); }
    const std::optional<std::uint32_t>& cardOnReader() const { return cardOnReader_; }
    // The lock's clock, Unix seconds.
    std::uint32_t lockTime() const;
    std::size_t refusedCount() const { return refused_; }
    // Every request packet the lock took apart, as it came (after the envelope and link cipher),
    // oldest first: tests compare them with the commands the service issued.
    const std::vector<BleBytes>& receivedPackets() const { return received_; }
    // The received packets of one command code.
    std::vector<BleBytes> receivedPackets(std::uint16_t code) const;
    bool hasSharedValue() const { return shared_.has_value(); }
    // Key exchanges that reached a shared value, over all links.
    std::size_t exchangeCount() const { return exchanges_; }

  private:
    using Reply = LockReply;
    std::optional<std::size_t> pendingRequestSize() const;
    std::optional<BleBytes> answerFrame(std::span<const std::uint8_t> bytes);
    std::optional<BleBytes> answerPacket(std::span<const std::uint8_t> bytes);
    Reply perform(std::uint16_t code, const BleBytes& params);
    BleBytes wrapReply(const BleBytes& packet) const;
    BleBytes exchangeFrame(std::uint8_t type, BleBytes payload) const;
    void deliver(BleBytes reply, double delay);
    bool takesFrames() const;

    Reply openDoor(const BleBytes& params, bool forcedAgain);
    Reply history();
    Reply queryHistory();
    Reply dropNamedRecords(const BleBytes& params);
    Reply wifiList() const;
    Reply wifiLinkStatus() const;
    // The network in range that the pair names with its password, unless joining fails.
    const WifiNetwork* joinableNetwork(const PendingWifi& pair) const;
    Reply cardQuery();
    void startEnrolment(const server_commands::CardAdd& add);
    void readCard(std::uint32_t card_num);
    Reply firmwarePacket(const BleBytes& params);

    LockState state_;
    LockFaults faults_;
    ReplyHandler replyHandler_;
    std::function<void()> firmwareInstalled_;
    std::function<void()> linkCut_;
    NetworkJoinedHandler networkJoined_;
    bool firmwareJustInstalled_ = false;
    BleBytes inbound_;
    std::size_t refused_ = 0;
    std::size_t exchanges_ = 0;
    std::vector<BleBytes> received_;
    // The code of the request answered last (the per-command delay picks by it).
    std::uint16_t lastRequestCode_ = 0;
    // The lock's half of the exchange on the current link.
    std::uint32_t prime_ = 0, generator_ = 0;
    std::optional<std::uint32_t> shared_;
    // Card enrolment: waiting since 0x6014, the card read, and the records sent by the last 0x2006.
    std::optional<server_commands::CardAdd> enrolment_;
    std::optional<StoredCard> cardRead_;
    std::optional<std::uint32_t> cardOnReader_;
    // Ends with the engine: a fresh card due later then finds nothing to reach.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::uint64_t enrolments_ = 0;
    std::size_t recordsSent_ = 0;
};

}  // namespace locksim
