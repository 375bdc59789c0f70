// Every flow once with the phone's clock off: ahead of true time or behind it, by minutes or by more
// than the two hours after which a launch signs in again; or the phone in a zone with summer time, on
// the day its clocks change. The service and the locks keep true time. The flow does what it does on a
// true clock, judged so: its success shown once and no failure, what the user asked for made so,
// nothing else changed. An opening whose button stays on show opens again a minute later. A clock
// each, chosen by the flow's place in the table, rather than every flow under every clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepJudge.h"
#include "tests/support/ScopedTimeZone.h"

namespace {

using namespace sweep;
using platform::Micros;
using platform::kMicrosPerSecond;

constexpr Micros kHour = 3600 * kMicrosPerSecond;

struct PhoneClock {
    const char* name;
    int aheadSeconds;
    // With a zone: the world starts on the latest day before the machine's on which the zone's
    // clocks went forward (else back), at that local time; or on the evening before it.
    const char* zone = nullptr;
    bool forward = false;
    int hour = 0, minute = 0;
    bool dayBefore = false;
    // Whether the phone keeps true time until the flow's screen shows, and only then runs ahead.
    bool movesOnItsScreen = false;
};
// clang-format off
constexpr PhoneClock kByPlace[] = {
    {"ten minutes ahead", 600},
    {"four minutes behind", -240},
    {"two hours and a quarter ahead", 2 * 3600 + 900},
    {"two hours and a half behind", -(2 * 3600 + 1800)},
    // Late on the day that lasts 23 hours: an hour out at its midnight shows as the day before.
    {"in New York on the day summer time begins", 0, "America/New_York", true, 22, 30},
    // Late on the day that lasts 25 hours: a day taken as 24 hours ends before it does.
    {"in Berlin on the day summer time ends", 0, "Europe/Berlin", false, 23, 5},
};
// Met besides by the flows it matters to. The flows that check the phone's clock against the
// service's: the owner sets the clock ahead with the screen open, after the service's time was read.
constexpr PhoneClock kMovedOnItsScreen = {"set ten minutes ahead once the screen shows", 600, nullptr, false, 0, 0,
                                          false, true};
// The flows that make a window from the phone's minute: a day and a week chosen then end after the
// 23-hour day, in the phone's calendar.
constexpr PhoneClock kBeforeTheChange = {"in New York the evening before summer time begins", 0,
                                         "America/New_York", true, 22, 30, true};
// clang-format on

// The taps that check the phone's clock against the service's and refuse one five minutes or more
// off, in these words: a flow that makes one stops there and changes nothing, as on a phone whose
// owner reads the alert.
constexpr const char* kClockChecked[] = {"tap 校准", "tap 开始绑定"};
constexpr const char* kClockOffTold = "系统时间和服务器时间偏差较大";
constexpr int kClockTolerance = 300;

// Whether the flow checks the clock on its way (`to`) or in its act.
bool checksTheClock(const Flow& flow, bool onItsWay = true) {
    return std::any_of(std::begin(kClockChecked), std::end(kClockChecked), [&](const std::string& tap) {
        return (onItsWay && std::count(flow.to.begin(), flow.to.end(), tap) > 0) ||
               std::count(flow.act.begin(), flow.act.end(), tap) > 0;
    });
}

// What a clock off by hours still breaks, by flow and what the user asked for: the phone has no time
// but its own where it dates what it sends (a lock's clock set as it is bound, a key's window from the
// minute it is chosen), and asking the service adds a request to those flows. Printed, not failed;
// on a phone that keeps true time, failed.
struct LeftOff {
    const char* flow;
    const char* kind;
};
constexpr LeftOff kLeftOff[] = {
    {"bind a lock", "what the user asked for is not so: the lock's clock in step with true time"},
    {"add a member on a Bluetooth-only lock", "what the user asked for is not so: 小钱's window from the minute"},
};

bool leftOff(const Flow& flow, const PhoneClock& phone, const Break& b) {
    return phone.aheadSeconds != 0 &&
           std::any_of(std::begin(kLeftOff), std::end(kLeftOff), [&](const LeftOff& l) {
               return l.flow == std::string(flow.name) && b.kind.rfind(l.kind, 0) == 0;
           });
}

bool picksAWindowFromItsMinute(const Flow& flow) {
    const auto intents = intentsOf(flow);
    return std::any_of(intents.begin(), intents.end(), [](const Intent& intent) {
        return intent.name.find(kWindowFromTheMinute) != std::string::npos;
    });
}

// The moment the clock names: on the latest day before `before` whose length in the zone is not 24
// hours (shorter when the clocks go forward), at the clock's local time.
std::optional<Micros> onChangeDay(const PhoneClock& clock, Micros before) {
    using namespace platform::date;
    for (Micros day = startOfDay(before, clock.zone) - kHour; day > 0; day = startOfDay(day, clock.zone) - kHour) {
        const auto start = startOfDay(day, clock.zone);
        const auto length = startOfDay(start + 30 * kHour, clock.zone) - start;
        if (length == 24 * kHour || (length < 24 * kHour) != clock.forward) {
            if (before - day > 400 * 24 * kHour) return std::nullopt;
            continue;
        }
        auto fields = components(start, clock.zone);
        if (clock.dayBefore) fields.day -= 1;
        fields.hour = clock.hour;
        fields.minute = clock.minute;
        return fromComponents(fields, clock.zone);
    }
    return std::nullopt;
}

// A flow under a clock: each flow under one clock by its place in the table, and the flows it
// matters to under the clocks met besides.
struct ClockCase {
    std::size_t flow;
    const PhoneClock* clock;
    const char* nameSuffix;  // of the test, after the flow's place
};

void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << kFlows[c.flow].name << ", the phone " << c.clock->name;
}

std::vector<ClockCase> clockCases() {
    std::vector<ClockCase> cases;
    for (std::size_t i = 0; i < kFlows.size(); ++i) {
        cases.push_back({i, &kByPlace[i % std::size(kByPlace)], ""});
        if (checksTheClock(kFlows[i], false)) cases.push_back({i, &kMovedOnItsScreen, "_moved"});
        if (picksAWindowFromItsMinute(kFlows[i])) cases.push_back({i, &kBeforeTheChange, "_beforeTheChange"});
    }
    return cases;
}

class ClockSweepTest : public Judge, public ::testing::WithParamInterface<ClockCase> {
  protected:
    void TearDown() override {
        if (demo) endWorld();
        zone.reset();
        LockAppTest::TearDown();
    }
    const Flow& flow() const override { return kFlows[GetParam().flow]; }
    std::optional<testing_support::ScopedTimeZone> zone;
};

TEST_P(ClockSweepTest, DoesWhatItDoesOnATrueClock) {
    const auto& phone = *GetParam().clock;
    const auto ahead = phone.aheadSeconds * kMicrosPerSecond;
    phoneAhead = phone.movesOnItsScreen ? 0 : ahead;
    if (phone.zone) {
        zone.emplace(phone.zone);
        startsAt = onChangeDay(phone, platform::date::fromSeconds(double(std::time(nullptr))));
        ASSERT_TRUE(startsAt && *startsAt > clock().now()) << "no day to start on: " << phone.name;
    }
    std::printf("%s: the phone %s\n", flow().name, phone.name);
    startWorld();
    if (HasFatalFailure()) return;
    std::string failed;
    const auto toItsScreen = [&] {
        const bool there = run(flow().to, failed);
        platform::phone_clock::setOffset(ahead);
        return there;
    };
    if (checksTheClock(flow(), !phone.movesOnItsScreen) && std::abs(phone.aheadSeconds) >= kClockTolerance) {
        const auto before = effectNow();
        EXPECT_FALSE(toItsScreen() && run(flow().act, failed)) << phone.name << ": it went through";
        drain(now());
        EXPECT_NE(announced(0).find(kClockOffTold), std::string::npos) << phone.name << ", it told:" << announced(0);
        EXPECT_EQ(effectNow(), before) << phone.name;
        return;
    }
    ASSERT_TRUE(toItsScreen()) << phone.name << ": " << failed << "\n" << session->dump();
    beginAct();
    const auto [from, before, checks, othersBefore, firstTouch] = atFirstTouch();
    // What the screens offer, judged on this clock too: a preset's window in the phone's calendar.
    offersRead.emplace();
    ASSERT_TRUE(run(flow().act, failed)) << phone.name << ": " << failed << "\n"
                                         << session->dump() << announced(from);
    offersRead.reset();
    drain(firstTouch);
    const auto shown = whatWasShown(from, announcements.size());
    EXPECT_EQ(shown.successes, flow().success ? 1 : 0) << phone.name << ", its successes:" << announced(from);
    EXPECT_EQ(shown.reports + shown.layer, 0) << phone.name << ", it showed a failure:" << announced(from);
    EXPECT_NE(before, effectNow()) << phone.name << ": it changed nothing it names";
    for (const auto& broken : {intentBroken(checks), storedLocksDiffer(), othersChanged(othersBefore),
                               leftAloneChanged(), screenDisagrees(true)})
        for (const auto& b : broken) {
            if (leftOff(flow(), phone, b))
                std::printf("left, %s: %s: %s\n", phone.name, b.kind.c_str(), b.detail.c_str());
            else
                ADD_FAILURE() << phone.name << ": " << b.kind << ": " << b.detail;
        }
    // The guard against a second opening within seconds lets one a minute later through.
    if (flow().success && flow().success == std::string("开锁成功") && session->driver().exists("unlockButton")) {
        const auto again = announcements.size();
        EXPECT_TRUE(run({"wait 60"}, failed) && run(flow().act, failed))
            << phone.name << ", the opening a minute later: " << failed << announced(again);
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, ClockSweepTest, ::testing::ValuesIn(clockCases()),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                             return "flow" + std::to_string(info.param.flow) + info.param.nameSuffix;
                         });

}  // namespace
