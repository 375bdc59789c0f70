/*
 * Carries out the terminal commands that change the world around the app: the simulated radio and
 * locks, the phone's clock, network, disk and hardware, and the demo's service. The functions the
 * terminal calls write straight to those shared objects, so a setting stays after its command, and
 * return an empty text when done or the reason for a refusal. A fault meant to strike once is also
 * put in the report as a OneTimeKnob, a name with a check that reads the fault back from where it
 * was set. Payloads are read as the shapes listed in TerminalCommand.h, with no check here.
 */
#include "App/TerminalKnobs.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "App/DemoEnvironment.h"
#include "Classes/Ble/BleCoreService.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/ImagePicker.h"
#include "Platform/Services/MessageComposer.h"
#include "Protocol/BleSecureFrame.h"

namespace terminal_knobs {

namespace {

// "near" brings a device back to the usual metre; "away" puts it at twice the radio's range.
constexpr double kNearMetres = 1;

// Walks the radio's peripherals and skips those that are not simulated locks, for which the cast
// gives null. The first with the address wins; null when there is none, which simulate turns into
// its refusal.
std::shared_ptr<locksim::SimulatedLock> simulatedAt(const std::string& address) {
    for (const auto& peripheral : platform::bt::SimulatedRadio::shared()->peripherals()) {
        auto lock = std::dynamic_pointer_cast<locksim::SimulatedLock>(peripheral);
        if (lock && lock->ipString() == address) return lock;
    }
    return nullptr;
}

// Four hex digits at least, so 257 reads 0x0101; a 16-bit code never needs more, and the six
// characters with their end fit the buffer.
std::string codeText(std::uint16_t code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", code);
    return hex;
}

// The paths in lines of at most kWidth columns, under a heading.
std::vector<std::string> pathLines(const std::vector<std::string>& paths) {
    constexpr std::size_t kWidth = 100;
    std::vector<std::string> lines = {"the service's paths (" + std::to_string(paths.size()) + "):"};
    std::string line;
    for (const auto& path : paths) {
        // The 1 is the blank between paths: a line of 90 columns still takes a path of 9 (90 + 1 +
        // 9 = 100), while one of 10 starts the next line. The exchange leaves the line empty,
        // which makes the next path begin with the two-blank indent.
        if (!line.empty() && line.size() + 1 + path.size() > kWidth) lines.push_back(std::exchange(line, {}));
        line += (line.empty() ? "  " : " ") + path;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A field's value as the other phone sends it: "now", or "now+N" / "now-N" with N ending in m, h or d,
// is the service's clock in milliseconds moved by N; any other value goes as it is.
std::string otherPhoneValue(const std::string& value, std::int64_t nowMillis) {
    if (value == "now") return std::to_string(nowMillis);
    static constexpr std::pair<char, std::int64_t> kUnits[] = {
        {'m', 60'000}, {'h', 3'600'000}, {'d', 86'400'000}};
    // The shortest form is now+2h, 6 characters, and 12 characters leave room for 7 digits. That
    // bound keeps stoll and the product in range: 9,999,999 days is about 8.6e14 milliseconds, far
    // inside 64 bits.
    if (value.size() < 6 || value.size() > 12 || value.rfind("now", 0) != 0 ||
        (value[3] != '+' && value[3] != '-'))
        return value;
    // What lies between the sign and the unit: the 4 characters before it and the 1 after it make
    // the 5 taken off. The pattern excludes a second sign, so now+-2h goes out unchanged.
    const auto digits = value.substr(4, value.size() - 5);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return value;
    for (const auto& [unit, millis] : kUnits) {
        if (value.back() != unit) continue;
        // With the clock at 1,000,000,000, now-2h gives 1,000,000,000 - 2 * 3,600,000 =
        // 992,800,000. A unit outside the table never gets here, and the value is returned as
        // typed.
        const auto moved = std::stoll(digits) * millis;
        return std::to_string(value[3] == '+' ? nowMillis + moved : nowMillis - moved);
    }
    return value;
}

// Another phone of the account the phone's session holds sends the request; the answer's code and
// message, or why it cannot.
std::string otherPhoneRequest(lockservice::LockService& service, const TerminalCommand& command,
                              KnobReport& report) {
    // The stored session holds a token, not the account's name, so the service is asked whose
    // token it is. Without a token no call is made and the empty profile leads to the refusal
    // below.
    const auto token = SaveUserDataHelp::storedToken();
    const auto profile =
        token ? service.call(
                    "common/user/view.do",
                    {{"access_token", *token},
                     {"phone_sn", SaveUserDataHelp::readUserText("uniqueIdentification").value_or("")}})
              : lockservice::Json();
    const auto data = profile.is_object() ? profile.value("data", lockservice::Json()) : lockservice::Json();
    std::string account;
    // The first of the two that is a text and not empty names the account; mobile counts only when
    // account gave nothing.
    for (const char* key : {"account", "mobile"})
        if (account.empty() && data.is_object() && data.contains(key) && data[key].is_string())
            account = data[key].get<std::string>();
    if (account.empty()) return "the phone holds no session of an account the service knows: sign in first";
    lockservice::Form form;
    // "now" is taken from the service's reported time rather than the phone's clock, so the two
    // can be set apart without shifting these values.
    for (const auto& [key, value] : command.payload.items())
        form[key] = otherPhoneValue(value.get<std::string>(), service.reportedTimeMillis());
    const auto phone = service.otherPhone(account);
    if (!phone) return "the service holds no account " + account;
    // Written after the command's own fields, so the other phone's values replace any typed under
    // the same keys.
    for (const auto& [key, value] : *phone) form[key] = value;
    const auto answer = service.call(command.target, form);
    const auto text = [&](const char* key) {
        return answer.is_object() && answer.contains(key) && answer[key].is_string()
                   ? answer[key].get<std::string>()
                   : std::string();
    };
    // A refusal by the service is still a result: its code and message go into the report, and the
    // command itself counts as done. A missing or non-text field prints as nothing.
    report.lines.push_back("other phone: " + text("rlt_code") + " " + text("rlt_msg"));
    return {};
}

// The one-time knob just set on the lock, watched through the lock held weakly; none for a lasting one.
std::optional<OneTimeKnob> oneTimeSimKnob(const TerminalCommand& command,
                                          const std::shared_ptr<locksim::SimulatedLock>& lock,
                                          std::uint16_t code) {
    const auto& what = command.text;
    using Waits = std::function<bool(locksim::SimulatedLock&)>;
    // Each branch must read the very fault that simulate sets for the same word; a new one-time
    // fault needs its line in both places.
    Waits waits;
    std::string detail = code ? codeText(code) : std::string();
    if (what == "fail") {
        detail = command.payload.get<std::string>();
        // 103 is a count over several links, so it goes on waiting until the count is back to 0.
        waits = detail == "103"   ? Waits([](auto& l) { return l.faults.failDiscoveryOnNextLinks > 0; })
                : detail == "106" ? Waits([](auto& l) { return l.faults.endNextLinksAtFirstEvent > 0; })
                                  : Waits([](auto& l) { return l.engine().faults().degeneratePrimeNext; });
    } else if (what == "drop") {
        waits = [code](auto& l) { return l.engine().faults().cutLinkOn.count(code) != 0; };
    } else if (what == "mute") {
        waits = [code](auto& l) { return l.engine().faults().muteNext.count(code) != 0; };
    } else if (what == "answer") {
        waits = [code](auto& l) { return l.engine().faults().answerOnNext.count(code) != 0; };
    } else if (what == "garble") {
        waits = [code](auto& l) { return l.engine().faults().garbleNext.count(code) != 0; };
        detail += " " + command.payload[1].get<std::string>();
    } else {
        // card, away, near, wifi and clock hold until they are set again, so there is nothing to
        // wait for.
        return std::nullopt;
    }
    // The check may be kept longer than the lock lives. It must not keep the lock alive, and a
    // lock that is gone reads as no longer waiting.
    std::weak_ptr<locksim::SimulatedLock> weak = lock;
    return OneTimeKnob{"sim " + command.target + " " + what + " " + detail, [weak, waits] {
                           auto held = weak.lock();
                           return held && waits(*held);
                       }};
}

}  // namespace

std::string bluetooth(const std::string& state) {
    using platform::bt::ManagerState;
    if (state == "silent") {
        // Not a state of the adapter: it returns before setAdapterState, so the state in force
        // stays as it was.
        platform::bt::SimulatedRadio::shared()->withholdFirstStateReports();
        return {};
    }
    // A word not named here falls through to Unauthorized; the words are not checked in this
    // function.
    const auto value = state == "on"            ? ManagerState::PoweredOn
                       : state == "off"         ? ManagerState::PoweredOff
                       : state == "resetting"   ? ManagerState::Resetting
                       : state == "unknown"     ? ManagerState::Unknown
                       : state == "unsupported" ? ManagerState::Unsupported
                                                : ManagerState::Unauthorized;
    platform::bt::SimulatedRadio::shared()->setAdapterState(value);
    return {};
}

std::string phoneClock(const TerminalCommand& command) {
    // The payload is in seconds and the clock counts microseconds: 60 becomes 60,000,000.
    platform::phone_clock::setOffset(command.payload.get<std::int64_t>() * platform::kMicrosPerSecond);
    return {};
}

std::string network(const std::string& state) {
    // On: the machine's own answer again (the demo's service, on loopback, is always reachable).
    platform::Reachability::setOverride(state == "off" ? std::optional(false) : std::nullopt);
    return {};
}

std::string disk(const std::string& state) {
    using platform::Disk;
    // Any word but the two named puts the disk back to Ok.
    Disk::shared().setState(state == "full"         ? Disk::State::Full
                            : state == "unwritable" ? Disk::State::Unwritable
                                                    : Disk::State::Ok);
    return {};
}

std::string phone(const TerminalCommand& command) {
    const bool present = command.text == "present";
    // The camera is switched through a stored setting, as the text 1 or 0; any other target is
    // taken as SMS and goes to the composer.
    if (command.target == "camera")
        platform::Settings::shared().set(platform::kPhotoCameraSetting, present ? "1" : "0");
    else
        platform::MessageComposeViewController::setCanSendText(present);
    return {};
}

// All refusals come before the first change, so a refused command leaves the lock as it was. After
// that the word picks one setting, and the report is filled last.
std::string simulate(const TerminalCommand& command, KnobReport& report) {
    auto lock = simulatedAt(command.target);
    if (!lock) return "no simulated lock or gateway is at " + command.target;
    auto& engine = lock->engine();
    const auto& what = command.text;
    std::uint16_t code = 0;
    if (what == "drop" || what == "mute" || what == "answer" || what == "garble") {
        // answer and garble carry an array that begins with the code, drop and mute the bare
        // number. For the other words the code stays 0, which keeps it out of the knob's name.
        code = (command.payload.is_array() ? command.payload[0] : command.payload).get<std::uint16_t>();
        if (!locksim::LockEngine::takesRequest(code))
            return "the simulated lock takes no request " + codeText(code);
    }
    // Only the exchange failure depends on the lock's type: 103 and 106 are faults of the link,
    // set on the lock and not on its engine.
    if (what == "fail" && command.payload == "exchange" && engine.state().lockType != kBleProtocolSecure)
        return "the simulated lock at " + command.target + " runs no key exchange (only type 16 does)";
    if (what == "card") {
        // Null takes the card away, and freshCardAfter is cleared along with it.
        if (command.payload.is_null()) {
            engine.removeCard();
            engine.state().freshCardAfter.reset();
        } else {
            engine.presentCard(command.payload.get<std::uint32_t>());
        }
    } else if (what == "away" || what == "near") {
        auto radio = platform::bt::SimulatedRadio::shared();
        // The range is read at this moment; changing it later does not move the lock.
        lock->setDistance(what == "away" ? 2 * radio->timing.range : kNearMetres);
    } else if (what == "wifi") {
        engine.state().wifiJoinFails = command.payload.get<std::string>() == "never";
    } else if (what == "clock") {
        // Assigned, not added: an offset of 60 given twice is still 60.
        engine.state().clockOffset = command.payload.get<std::int64_t>();
    } else if (what == "drop" || what == "mute") {
        auto& faults = engine.faults();
        (what == "drop" ? faults.cutLinkOn : faults.muteNext).insert(command.payload.get<std::uint16_t>());
    } else if (what == "fail") {
        const auto& failure = command.payload.get<std::string>();
        if (failure == "103") {
            // Every link of the next connection, until the lock link gives it up.
            lock->faults.failDiscoveryOnNextLinks = BleCoreService::kSetUpLinks;
        } else if (failure == "106") {
            lock->faults.endNextLinksAtFirstEvent = 1;
        } else {
            engine.faults().degeneratePrimeNext = true;
        }
    } else if (what == "answer") {
        // Kept by request code: a second answer for the same code replaces the first, while
        // answers for other codes wait beside it.
        engine.faults().answerOnNext[command.payload[0].get<std::uint16_t>()] = {
            command.payload[1].get<std::uint32_t>(), command.payload[2].get<BleBytes>()};
    } else if (what == "garble") {
        using locksim::Garble;
        const auto& how = command.payload[1].get<std::string>();
        engine.faults().garbleNext[command.payload[0].get<std::uint16_t>()] =
            how == "wrong"   ? Garble::WrongCode
            : how == "short" ? Garble::Short
                             : Garble::Broken;
    }
    // This must follow the settings above, since the check reads them; for a lasting setting it
    // leaves the report without a knob.
    report.oneTime = oneTimeSimKnob(command, lock, code);
    return {};
}

// down, up, clock and paths concern the whole service and return early. The rest act on one path,
// whose route is checked before anything is set, so a mistyped path cannot leave a fault that no
// request would ever use up.
std::string service(const TerminalCommand& command, DemoEnvironment* demo, KnobReport& report) {
    auto* lockService = demo ? demo->service() : nullptr;
    if (!lockService) return "the service switches work on the demo's service (lockapp --demo)";
    const auto& what = command.text;
    if (what == "down" || what == "up") return demo->setServiceUp(what == "up") ? "" : demo->error();
    if (what == "clock") {
        // Seconds in the command, milliseconds in the service: 90 becomes 90,000.
        lockService->setReportedTimeOffset(command.payload.get<std::int64_t>() * 1000);
        return {};
    }
    if (what == "paths") {
        report.lines = pathLines(lockService->routePaths());
        return {};
    }
    const auto& path = command.target;
    if (!lockService->hasRoute(path))
        return "the service has no route \"" + path + "\" (service paths lists them)";
    if (what == "other-phone") return otherPhoneRequest(*lockService, command, report);
    using Mishap = lockservice::LockService::Mishap;
    std::string name = "service " + what + " " + path;
    std::function<bool(const lockservice::LockService&)> waits;
    if (what == "hang" || what == "garble") {
        lockService->setNextMishap(path, what == "hang" ? Mishap::Hang : Mishap::Garble);
        // Asks by path alone, not which of the two mishaps was set.
        waits = [path](const auto& service) { return service.nextMishapWaits(path); };
    } else if (what == "short") {
        const auto rows = command.payload.get<int>();
        lockService->setNextShortPage(path, rows);
        name += " " + std::to_string(rows);
        waits = [path](const auto& service) { return service.nextShortPageWaits(path); };
    } else {
        // The payload is the code and then the message; only the code goes into the knob's name.
        const auto code = command.payload[0].get<std::string>();
        lockService->setNextReply(path, code, command.payload[1].get<std::string>());
        name += " " + code;
        waits = [path](const auto& service) { return service.nextReplyWaits(path); };
    }
    // The demo keeps its service while it is down: the knob waits for the next request all the same.
    report.oneTime = OneTimeKnob{std::move(name), [demo, waits] {
                                     // The service is asked for at each check instead of being
                                     // held. The demo itself is held by a plain pointer, so it
                                     // must outlive the knob.
                                     auto* current = demo->service();
                                     return current && waits(*current);
                                 }};
    return {};
}

}  // namespace terminal_knobs
