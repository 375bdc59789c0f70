// The faults each kind of step meets.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Protocol/BleCodes.h"
#include "tests/App/Sweep/Sweep.h"

namespace sweep {

const char* nameOf(Fault fault) {
    switch (fault) {
        case Fault::Fail103:
            return "fail 103";
        case Fault::Fail106:
            return "fail 106";
        case Fault::Exchange:
            return "fail exchange";
        case Fault::Mute:
            return "reply never comes";
        case Fault::Wrong:
            return "reply of the wrong type";
        case Fault::Short:
            return "reply short";
        case Fault::Broken:
            return "reply broken";
        case Fault::Cut:
            return "link cut for the reply";
        case Fault::Late:
            return "reply after the link was cut";
        case Fault::Away:
            return "lock out of range";
        case Fault::BluetoothOff:
            return "Bluetooth off";
        case Fault::BluetoothUnknown:
            return "Bluetooth unknown";
        case Fault::BluetoothResetting:
            return "Bluetooth resetting";
        case Fault::Status:
            return "lock answers";
        case Fault::Undone:
            return "lock takes it, but it never comes about";
        case Fault::Hang:
            return "service hangs";
        case Fault::NotJson:
            return "service answers no JSON";
        case Fault::Refused:
            return "service refuses";
        case Fault::SessionEnded:
            return "session ended (CM0001)";
        case Fault::SessionElsewhere:
            return "session ended (CM0003)";
        case Fault::NoData:
            return "service succeeds without data";
        case Fault::NetworkOff:
            return "network off";
        case Fault::Relaunch:
            return "relaunch";
    }
    return "?";
}

namespace {

const std::vector<Fault> kAtFirstTouch = {Fault::Away, Fault::BluetoothOff, Fault::BluetoothUnknown,
                                          Fault::BluetoothResetting};
const std::vector<Fault> kAtLink = {Fault::Fail103,      Fault::Fail106,          Fault::Exchange,
                                    Fault::Away,         Fault::BluetoothOff,     Fault::BluetoothUnknown,
                                    Fault::BluetoothResetting};
const std::vector<Fault> kAtCommand = {Fault::Mute,         Fault::Wrong,
                                       Fault::Short,        Fault::Broken,
                                       Fault::Cut,          Fault::Late,
                                       Fault::Away,         Fault::BluetoothOff,
                                       Fault::BluetoothUnknown, Fault::BluetoothResetting,
                                       Fault::Status,       Fault::Undone,
                                       Fault::Relaunch};
const std::vector<Fault> kAtRequest = {Fault::Hang,         Fault::NotJson,          Fault::Refused,
                                       Fault::SessionEnded, Fault::SessionElsewhere, Fault::NoData,
                                       Fault::NetworkOff,   Fault::Relaunch};

// At every request: busy, with its message and without one.
const Refusal kRefusals[] = {{"KX9001", "服务繁忙，请稍后再试"}, {"KX9001", nullptr}};

// A command a lock answers with any status: one no rule knows, or a plain failure.
constexpr std::uint16_t kAnyCommand = 0;
// A status no command's rules know.
constexpr std::uint32_t kUnknownStatus = 0x5A;

// The statuses a lock answers a command with instead of done, as the command's rules tell them
// apart: a refusal leaves the lock as it was; the others come once the lock has carried it out (a key
// handed out before, a door that opened again, records that wait or not, a card it holds no more).
const struct {
    std::uint16_t command;
    std::uint32_t status;
    bool carriedOut;
} kLockStatuses[] = {
    {kAnyCommand, kBleStatusFailed, false},
    {kBleCmdFetchKey, kBleStatusKeyFetchedBefore, true},
    {kBleCmdUnlock, kBleStatusCommandExpired, false},
    {kBleCmdUnlock, kBleStatusDoorOpenedAgain, true},
    {kBleCmdQueryHistory, 2, true},
    {kBleCmdQueryHistory, 4, true},
    {kBleCmdQueryHistory, 6, true},
    {kBleCmdAddCard, kBleStatusCardStoreFull, false},
    {kBleCmdDeleteCard, kBleStatusNoSuchCard, true},
    {kAnyCommand, kUnknownStatus, false},
};

// The commands whose work the lock does after its answer, so that it may never come about: an
// update's image (the lock restarts on it), a network to join.
constexpr std::uint16_t kWorkAfterAnswer[] = {kBleCmdBeginUpdate, kBleCmdSetWifiPwd};

}  // namespace

// At a lock's registration, by either bind, also each code the binds tell apart: installed already,
// or blocked.
const std::vector<RefusalsAt> kRefusalsAt = {
    {"lock/add.do",
     {{"KX3016", "门锁已被安装"},
      {"KX3018", "门锁已被安装"},
      {"KX3019", "门锁已被安装"},
      {"BLM03107", "门锁安装失败"}},
     "bind a lock"},
    {"blm/lock/install.do",
     {{"KX3016", "门锁已被安装"},
      {"KX3018", "门锁已被安装"},
      {"KX3019", "门锁已被安装"},
      {"BLM03107", "门锁安装失败"}},
     "bind a lock on the older screens"},
};

bool lasts(Fault fault) {
    return fault == Fault::NetworkOff || fault == Fault::Away ||
           std::find(kBluetooth.begin(), kBluetooth.end(), fault) != kBluetooth.end();
}

std::uint16_t commandCode(const std::string& what) {
    const auto space = what.rfind(' ');
    return static_cast<std::uint16_t>(std::stoul(what.substr(space + 1), nullptr, 16));
}

std::string tableName(const std::string& what) {
    const auto space = what.rfind(' ');
    return space == std::string::npos ? what : what.substr(space + 1);
}

bool changesLock(std::uint16_t code) {
    static constexpr std::uint16_t kReads[] = {
        kBleCmdFetchKey,       kBleCmdGetHistory,     kBleCmdGetPower,        kBleCmdQueryHistory,
        kBleCmdQueryLockStatus, kBleCmdQueryWifiSSID, kBleCmdQueryWifiLinkStatus, kBleCmdQueryOpLockCard,
        kBleCmdQueryLockAudioMode, kBleCmdQueryWifiSSIDNow};
    return std::find(std::begin(kReads), std::end(kReads), code) == std::end(kReads);
}

std::string Step::name() const {
    switch (kind) {
        case FirstTouch:
            return "first touch, at " + what;
        case Link:
            return "link to " + what + " #" + std::to_string(index);
        case Command:
            return "command " + what + " #" + std::to_string(index);
        case Request:
            return "request " + what + " #" + std::to_string(index);
    }
    return what;
}

std::string refusalName(const Refusal& refusal) {
    return std::string(refusal.code) + (refusal.message ? "" : " without a message");
}

namespace {

// A fault as the reports name it: "lock answers 0x8002", "service refuses KX9001".
std::string faultName(Fault fault, const std::string& refusal, std::uint32_t status) {
    std::string out = nameOf(fault);
    if (!refusal.empty()) out += " " + refusal;
    if (fault == Fault::Status && status) {
        char text[16];
        std::snprintf(text, sizeof text, " 0x%X", status);
        out += text;
    }
    return out;
}

}  // namespace

std::string Strike::name() const {
    return step.name() + " / " + faultName(fault, refusal ? refusalName(*refusal) : "", status);
}

std::vector<Strike> strikesAt(const Step& step, bool exchanges) {
    const auto& faults = step.kind == Step::FirstTouch ? kAtFirstTouch
                         : step.kind == Step::Link     ? kAtLink
                         : step.kind == Step::Command  ? kAtCommand
                                                       : kAtRequest;
    std::vector<Strike> strikes;
    for (const auto fault : faults) {
        if (fault == Fault::Exchange && !exchanges) continue;
        if (fault == Fault::Refused) {
            for (const auto& refusal : kRefusals) strikes.push_back({step, fault, &refusal});
            for (const auto& at : kRefusalsAt)
                if (step.what == at.path)
                    for (const auto& refusal : at.refusals) strikes.push_back({step, fault, &refusal});
        } else if (fault == Fault::Status) {
            const auto code = commandCode(step.what);
            for (const auto& answer : kLockStatuses)
                if (answer.command == kAnyCommand || answer.command == code)
                    strikes.push_back({step, fault, nullptr, answer.status, answer.carriedOut});
        } else if (fault == Fault::Undone) {
            if (std::find(std::begin(kWorkAfterAnswer), std::end(kWorkAfterAnswer), commandCode(step.what)) !=
                std::end(kWorkAfterAnswer))
                strikes.push_back({step, fault});
        } else {
            strikes.push_back({step, fault});
        }
    }
    return strikes;
}

bool excuses(const Expected& entry, const std::string& flow, const Strike& strike, const Break& broken) {
    if (std::none_of(entry.flows.begin(), entry.flows.end(), [&](const char* f) { return flow == f; }))
        return false;
    if (entry.step && tableName(strike.step.what) != entry.step) return false;
    if (!entry.faults.empty() &&
        std::none_of(entry.faults.begin(), entry.faults.end(), [&](const Struck& s) { return s.meets(strike); }))
        return false;
    return broken.kind == entry.breaks;
}

std::string Struck::name() const {
    return faultName(fault, refusal ? refusal : "", status);
}

bool Struck::meets(const Strike& strike) const {
    return fault == strike.fault && (!refusal || (strike.refusal && refusalName(*strike.refusal) == refusal)) &&
           (!status || status == strike.status);
}

}  // namespace sweep
