// Every flow ends once under every fault at every step, and what it shows is what it did. A flow (a
// row of kFlows: how to reach it, the touches that make it, what it changes) runs once clean, drained
// of what it sends after the last touch, while its links and commands to the locks and its requests
// to the service are recorded; then, from a fresh world each time, it runs again with one fault armed
// at one of those steps (or at the user's first touch), and the case is judged (judge() and
// runCase()). Steps first met in a faulted run (a failure report, a withdrawal, the token check
// after a relaunch) are swept again one level deep, on top of the fault that led there. A new step
// in a flow is swept without editing the table; a lost one turns the flow red (its floor).

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/DemoEnvironment.h"
#include "App/TerminalCommand.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Controls.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepEdges.h"
#include "tests/App/Sweep/SweepJudge.h"
#include "tests/App/Sweep/SweepOtherPhone.h"
#include "tests/App/Sweep/SweepSecrets.h"
#include "tests/App/Sweep/SweepTruth.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"

namespace sweep {
// A flow is named by its name in a failed test's report.
void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }
}  // namespace sweep

namespace {

using namespace sweep;

// The phone's zone for every case, whatever the machine's: hours and a half from UTC and from the
// service's own zone, with no summer time, so that a time kept in the wrong zone (a lock's clock set,
// a record or a window sent) is hours off rather than right by chance on a machine kept in UTC.
const testing_support::ScopedTimeZone kPhoneZone(kPhoneZoneName);

// A flow's world, its runs and their judge (SweepWorld.h, SweepRuns.h, SweepJudge.h), for each flow.
class FlowSweepTest : public FlowWorldTest {};

TEST_P(FlowSweepTest, DoesWhatItShowsAndEndsOnceUnderEveryFaultAtEveryStep) {
    std::string failed;
    // The clean run, drained of what it sends after the last touch, gives the steps.
    ASSERT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump() << announced(0);
    beginAct();
    const auto countsBefore = countsNow();
    const auto [cleanFrom, before, checks, othersBefore, firstTouch] = atFirstTouch();
    const bool through = runActNoted(failed);
    ASSERT_TRUE(through) << failed << "\n" << session->dump() << announced(cleanFrom);
    // A flow that shows no success of its own has succeeded once its last change is made.
    const auto actDone = met.size();
    drain(firstTouch);
    clean.steps = stepsMet(met.size());
    for (const auto& m : met) clean.whats.insert({m.kind, m.what});
    clean.writes = writesMet(actTimeline, met.size());
    clean.effect = effectNow();
    // Where the success came: when its alert or message showed; for a success a screen tells (which
    // shows once the screen has moved, after the reads it makes as it opens) and for a flow that shows
    // none, once the last change before it was made.
    watchingSuccess = false;
    const auto told = std::find_if(announcements.begin() + std::ptrdiff_t(cleanFrom), announcements.end(),
                                   [&](const Announcement& a) { return tellsSuccess(a.text); });
    const auto successSteps = told == announcements.end() ? actDone : told->steps;
    clean.successAt = successSteps - actTimeline;
    if (told == announcements.end() || told->text == kSuccessScreen) {
        const auto writes = writesMet(actTimeline, successSteps);
        for (std::size_t i = actTimeline; i < successSteps; ++i)
            if (writes.count(met[i].what)) clean.successAt = i + 1 - actTimeline;
    }
    clean.emptyStates = emptyStates(session->dump() + announced(cleanFrom));
    // What the clean run shows is true too: its success once, no failure and nothing of the layers.
    const auto cleanShown = whatWasShown(cleanFrom, announcements.size());
    EXPECT_EQ(cleanShown.successes, flow().success ? 1 : 0)
        << "the clean run's successes shown:" << announced(cleanFrom);
    EXPECT_EQ(cleanShown.reports + cleanShown.layer, 0)
        << "the clean run showed a failure:" << announced(cleanFrom);
    if (std::getenv("LOCKAPP_SWEEP_SHOW")) {
        for (const auto& step : clean.steps) std::printf("clean step %s\n", step.name().c_str());
        std::printf("clean run's success after %zu steps; shown:%s\nclean run ends on:\n%s\n",
                    clean.successAt, announced(cleanFrom).c_str(), session->dump().c_str());
    }
    ASSERT_GE(int(clean.steps.size()), flow().floor) << "steps were lost from the clean run";
    for (const auto& b : intentBroken(checks))
        ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : storedLocksDiffer()) ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : othersChanged(othersBefore)) ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : leftAloneChanged()) ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : screenDisagrees(true))
        ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    backToList(true);
    for (const auto& b : screenDisagreesAgain()) ADD_FAILURE() << "after the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : pagedListsBroken()) ADD_FAILURE() << "after the clean run: " << b.kind << ": " << b.detail;
    for (const auto& b : secretsLeaked()) ADD_FAILURE() << "the clean run: " << b.kind << ": " << b.detail;
    EXPECT_NE(before, clean.effect) << "the clean run changed nothing it names";
    // What the clean run does is judged on its own too, not only as the measure of the faulted runs.
    const auto countsAfter = countsNow();
    for (std::size_t i = 0; i < flow().effect.size(); ++i) {
        if (const auto rises = flow().effect[i].rises) {
            EXPECT_EQ(countsAfter[i] - countsBefore[i], *rises)
                << flow().effect[i].name << ", counted, went from " << countsBefore[i] << " to " << countsAfter[i]
                << " in the clean run";
        }
    }
    for (const auto& [what, count] : clean.writes) {
        const auto& repeats = flow().repeats;
        if (count > 1 && std::find(repeats.begin(), repeats.end(), tableName(what)) == repeats.end())
            ADD_FAILURE() << tableName(what) << " sent " << count << " times in the clean run";
    }
    // What the tables name of this flow's steps, it sends: a name that matches no step strikes nothing.
    for (const auto& repeat : flow().repeats)
        EXPECT_TRUE(std::any_of(clean.writes.begin(), clean.writes.end(),
                                [&](const auto& write) { return tableName(write.first) == repeat && write.second > 1; }))
            << repeat << " is listed as sent more than once, but the clean run did not";
    for (const auto& row : kRefusalTexts)
        if (std::any_of(row.flows.begin(), row.flows.end(), [&](const char* f) { return flow().name == std::string(f); })) {
            EXPECT_TRUE(row.at == kFirstTouch ||
                        std::any_of(clean.whats.begin(), clean.whats.end(),
                                    [&](const auto& step) { return row.comesAt(step.first, step.second); }))
                << row.at << " has refusals this flow tells apart, but its clean run never sent it";
        }

    for (const auto& b : pacedWorkBroken()) ADD_FAILURE() << "after the clean run: " << b.kind << ": " << b.detail;

    // The user signs out after the clean run: what the flow wrote of the account goes with the session
    // as it does when the service ends it, and the next account sees none of it.
    backToList();
    ASSERT_TRUE(run(kSignOut, failed) && closeWhatIsOnTop())
        << "the sign-out after the clean run failed at " << failed << "\n"
        << session->dump();
    for (const auto& b : sessionLeftBehind()) ADD_FAILURE() << "after the clean run's sign-out: " << b.kind;
    for (const auto& b : nextAccountSeesNothing())
        ADD_FAILURE() << "after the clean run's sign-out: " << b.kind << ": " << b.detail;
    for (const auto& b : secretsLeaked())
        ADD_FAILURE() << "after the clean run's sign-out: " << b.kind << ": " << b.detail;

    // Cases excused by each entry, by the fault of the entry that met the strike (-1: any fault).
    std::map<std::pair<const Expected*, int>, int> excused;
    int cases = 0, faulty = 0, asItsRules = 0;
    const auto judgeCase = [&](const std::vector<Strike>& strikes) {
        auto c = runCase(strikes);
        if (HasFatalFailure()) return;
        ++cases;
        std::vector<Break> left;
        bool anyExcused = false;
        for (const auto& b : c.broken) {
            std::optional<std::pair<const Expected*, int>> by;
            for (const auto& entry : kExpected)
                for (const auto& strike : strikes) {
                    const bool late = b.kind == kFailureAfterSuccess && !afterTheSuccess(strikes.front()) &&
                                      !lasts(strike.fault);
                    if (by || late || !excuses(entry, flow().name, strike, b)) continue;
                    const auto fault = std::find_if(entry.faults.begin(), entry.faults.end(),
                                                    [&](const Struck& s) { return s.meets(strike); });
                    by = {&entry, fault == entry.faults.end() ? -1 : int(fault - entry.faults.begin())};
                }
            if (by) {
                ++excused[*by];
                anyExcused = true;
            } else {
                left.push_back(b);
            }
        }
        if (anyExcused) ++asItsRules;
        if (std::getenv("LOCKAPP_SWEEP_SHOW"))
            std::printf("%s%s\n    shown:%s\n", c.name.c_str(), c.succeeded ? " (went through)" : "", c.shown.c_str());
        if (left.empty()) return;
        ++faulty;
        std::string all;
        for (const auto& b : left) all += "\n    " + b.kind + (b.detail.empty() ? "" : ": " + b.detail);
        ADD_FAILURE() << c.name << (c.succeeded ? " (went through)" : " (failed at " + c.failed + ")") << all
                      << "\n    shown:" << c.shown << "\n"
                      << c.endScreen;
    };
    Turns turns(flow().name, clean.steps);
    for (const auto& step : clean.steps)
        for (const auto& strike : turns.at(strikesAt(step, exchangesKeys(step), flow().seenOnTheWay))) {
            judgeCase({strike});
            if (HasFatalFailure()) return;
        }
    const auto firstLevel = cases;
    for (const auto& d : deeper)
        for (const auto& strike : turns.at(strikesAt(d.step, exchangesKeys(d.step), flow().seenOnTheWay))) {
            judgeCase({d.base, strike});
            if (HasFatalFailure()) return;
        }

    std::printf("%s: %zu steps, %d cases (%d one level deeper, at %zu steps first met under a fault), %d as "
                "its rules make them, %d broken\n",
                flow().name, clean.steps.size(), cases, cases - firstLevel, deeper.size(), asItsRules, faulty);
    for (const auto& entry : kExpected) {
        if (std::none_of(entry.flows.begin(), entry.flows.end(),
                         [&](const char* f) { return std::string(f) == flow().name; }))
            continue;
        const std::string what = std::string(entry.breaks) + (entry.step ? std::string(" at ") + entry.step : "");
        int all = excused[{&entry, -1}];
        for (std::size_t i = 0; i < entry.faults.size(); ++i) {
            all += excused[{&entry, int(i)}];
            int by = 0;
            const auto* group = variedGroupOf(entry.faults[i].fault);
            for (std::size_t j = 0; j < entry.faults.size(); ++j)
                if (j == i || (group && namesWhole(entry, *group) && variedGroupOf(entry.faults[j].fault) == group))
                    by += excused[{&entry, int(j)}];
            EXPECT_GT(by, 0) << "a fault of an expected break that excused no case: " << what << " / "
                             << entry.faults[i].name();
        }
        std::printf("  %4d excused: %s\n", all, what.c_str());
        EXPECT_GT(all, 0) << "an expected break that no case met: " << what;
    }
}

// The user's other answers, each from a fresh world: two fields that ask for the same password typed
// differently, and each question the flow asks on its way (a text of its `along` answered in an alert,
// or by a tap on a pop-up or a screen) answered with the alert's or pop-up's other button, or the
// screen's back. Neither reaches the lock or the service, shows
// a success or changes what the flow changes; a mismatch is told ("不一致": the two differ).
TEST_P(FlowSweepTest, ChangesNothingOnAMismatchOrTheOtherAnswer) {
    const auto& act = flow().act;
    int answered = 0;
    if (const auto mismatched = mismatchedAct(act)) {
        ++answered;
        const auto broken = otherAnswer("two passwords that differ", *mismatched, {});
        for (const auto& b : *broken)
            ADD_FAILURE() << "two passwords that differ: " << b.kind << (b.detail.empty() ? "" : ": " + b.detail);
    }
    for (std::size_t i = 0; i < act.size(); ++i) {
        const auto& line = act[i];
        // The start may leave the question on show for the act's first line to answer; a pop-up's
        // question may be filled in (typed into) before it is answered.
        auto at = i;
        while (at > 0 && (act[at - 1].rfind("type ", 0) == 0 || act[at - 1].rfind("clear ", 0) == 0)) --at;
        const auto& asked = at > 0 ? act[at - 1] : flow().to.empty() ? line : flow().to.back();
        const bool inAlert = line.rfind("alert ", 0) == 0;
        if ((!inAlert && line.rfind("tap ", 0) != 0) || asked.rfind("wait-for ", 0) != 0 ||
            std::find(flow().along.begin(), flow().along.end(), asked.substr(9)) == flow().along.end())
            continue;
        const auto name = "the other answer to " + asked.substr(9);
        const auto broken = otherAnswer(name, Lines(act.begin(), act.begin() + std::ptrdiff_t(i)),
                                        line.substr(inAlert ? 6 : 4), inAlert);
        if (!broken) continue;
        ++answered;
        for (const auto& b : *broken)
            ADD_FAILURE() << name << ": " << b.kind << (b.detail.empty() ? "" : ": " + b.detail);
    }
    std::printf("%s: %d other answers\n", flow().name, answered);
}

// Locks that differ: from a fresh world, the user opens the flow's start on B, a lock that leaves out
// what the service may leave out (SweepDiffer.h), as the measure of B's screens; then on the flow's own
// lock A, whose values show nowhere else; then on B again, and back on A. B's screens show none of A's
// values and as they showed before A, the device list shows B's row as B's, and what was sent while on
// B names B; A's screens show A's own again.
TEST_P(FlowSweepTest, ShowsNothingOfOneLockOnAnother) {
    const auto index = std::size_t(std::find_if(kFlows.begin(), kFlows.end(),
                                                [&](const Flow& f) { return f.name == std::string(flow().name); }) -
                                   kFlows.begin());
    const auto change = switchOf(flow(), index, truth());
    if (!change) GTEST_SKIP() << "its start opens no lock by its name, or is taken once a session";
    ASSERT_TRUE(change->differing) << "no lock of the world differs beside " << change->a;
    const auto& account = flow().account;
    const auto a = shownOf(truth(), account, change->a);
    const auto b = shownOf(truth(), account, change->b);
    const auto rowA = listedRow(truth(), account, change->a);
    const auto rowB = listedRow(truth(), account, change->b);
    std::set<std::string> onlyA, onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(onlyA, onlyA.end()));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::inserter(onlyB, onlyB.end()));
    std::printf("%s: %s, then %s, which leaves out %s\n", flow().name, change->a.c_str(), change->b.c_str(),
                change->differing->lacks);

    std::size_t alone = 0, after = 0;
    const auto first = onB(*change, alone);
    ASSERT_TRUE(first) << change->b << "'s screens could not be reached: " << alone << " of its start's lines\n"
                       << session->dump();
    const auto keptAlone = currentLockKept();
    std::string failed;
    const auto ownA = onA(failed);
    ASSERT_TRUE(failed.empty()) << failed << "\n" << session->dump();
    backToListTop();
    const auto from = met.size();
    const auto second = onB(*change, after);
    const auto sent = met.size();
    const auto keptAfter = currentLockKept();
    ASSERT_TRUE(second) << change->b << "'s screens could not be reached after " << change->a << "'s: " << after
                        << " of its start's lines\n" << session->dump();
    EXPECT_EQ(after, alone) << change->b << "'s start went otherwise after " << change->a << "'s";
    for (const auto& text : onlyA)
        EXPECT_FALSE(showsValue(*second, text))
            << change->b << "'s screen shows " << change->a << "'s " << text << "\n" << *second;
    // The same but for the numbers (times, counts) that the virtual clock moved on.
    const auto shape = [](const std::string& dump) {
        std::string out;
        for (char c : dump)
            if (!std::isdigit(static_cast<unsigned char>(c)) || out.empty() || out.back() != '#')
                out += std::isdigit(static_cast<unsigned char>(c)) ? '#' : c;
        return out;
    };
    if (shape(*second) != shape(*first))
        ADD_FAILURE() << change->b << "'s screen shows otherwise after " << change->a << "'s:\n"
                      << *second << "alone, it showed:\n" << *first;
    for (const auto& [key, value] : keptOtherwise(keptAlone, keptAfter))
        ADD_FAILURE() << "the phone keeps " << key << " of " << change->b << " otherwise after " << change->a
                      << "'s: " << value;
    for (const auto& broken : sentForOther(from, sent, *change, rowB, rowA))
        ADD_FAILURE() << broken.kind << ": " << broken.detail;
    for (const auto& broken : listShowsEachAsItself(*change, onlyA))
        ADD_FAILURE() << broken.kind << ": " << broken.detail;

    const auto againA = onA(failed);
    ASSERT_TRUE(failed.empty()) << failed << "\n" << session->dump();
    for (const auto& text : a)
        if (showsValue(ownA, text)) {
            EXPECT_TRUE(showsValue(againA, text))
                << change->a << "'s screen no longer shows its " << text << "\n" << againA;
        }
    for (const auto& text : onlyB)
        if (!showsValue(ownA, text)) {
            EXPECT_FALSE(showsValue(againA, text))
                << change->a << "'s screen shows " << change->b << "'s " << text << "\n" << againA;
        }
    if (std::getenv("LOCKAPP_SWEEP_SHOW"))
        std::printf("%s alone:\n%s\n%s:\n%s\n%s after:\n%s\n", change->b.c_str(), first->c_str(), change->a.c_str(),
                    ownA.c_str(), change->b.c_str(), second->c_str());
}

// The service learns of a lock after the device list read it (`changedOnService`: a battery reading
// from another phone, the lock gone offline): its screen, once open, shows it as the service holds it
// now, just as when the list read it so. Once a lock: the first flow whose start opens its home screen.
TEST_P(FlowSweepTest, OpensOnTheLockAsTheServiceHoldsItNow) {
    const auto opensHome = [](const std::string& line) { return line == "wait-for 主页" || line == "wait-for unlockButton"; };
    const auto home = std::find_if(flow().to.begin(), flow().to.end(), opensHome);
    const auto first = std::find_if(kFlows.begin(), kFlows.end(), [&](const Flow& f) {
        return f.device == flow().device && f.resume.empty() && std::any_of(f.to.begin(), f.to.end(), opensHome);
    });
    if (home == flow().to.end() || !flow().resume.empty() || first->name != std::string(flow().name))
        GTEST_SKIP() << "another flow opens this lock's home screen first, or this one opens none";
    const Lines to(flow().to.begin(), home + 1);
    std::string failed;
    changedOnService(truth(), flow().device);
    ASSERT_TRUE(run({"?tap 门锁列表", "refresh"}, failed) && run(to, failed)) << failed << "\n" << session->dump();
    drain(now());
    const auto readSo = session->dump();
    freshWorld();
    changedOnService(truth(), flow().device);
    ASSERT_TRUE(run(to, failed)) << failed << "\n" << session->dump();
    drain(now());
    if (const auto shown = session->dump(); shown != readSo)
        ADD_FAILURE() << "the lock's screen shows what the device list read before the service learned more:\n"
                      << shown << "where, read after, it shows:\n" << readSo;
}

// A second phone on the account changes, between two lines of the flow, what its screens show or
// will send, or takes away what it acts on (kOtherPhone): the flow then shows what the service holds
// once it has read again, sends nothing back that the other phone changed, and fails, told, on what is
// gone. One run a row, from a fresh world; not crossed with the faults.
class OtherPhoneTest : public FlowSweepTest {};

TEST_P(OtherPhoneTest, ShowsAndSendsWhatTheServiceHoldsAfterAnotherPhoneChangedIt) {
    const auto& change = *otherPhoneChangeOf(flow().name);
    for (const auto& b : withOtherPhone(change))
        ADD_FAILURE() << "the other phone " << change.does << ": " << b.kind
                      << (b.detail.empty() ? "" : ": " + b.detail);
}

INSTANTIATE_TEST_SUITE_P(Flows, OtherPhoneTest, ::testing::ValuesIn(otherPhoneFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "phone" + std::to_string(info.index);
                         });

// A quick double tap on each button of a flow does one tap's work, and so does a tap again while its
// work is out. Against a clean run of the flow: every tap of its act made twice at once (`tap X x2`),
// and, from a fresh world, each tap whose work sends (a request or a lock command, as the clean run
// shows) made again once its first send has gone out, its answer held a second on the virtual clock.
// Either run sends each request and command as often as the clean run, leaves what the flow changes
// as it left it, shows its success once and no failure, and leaves no pop-up; then the buttons take a
// tap again: some flows done once more from the device list (another member; the door once it has
// closed).
class DoubleTapTest : public FlowSweepTest {
  protected:
    // How long the answer of a tap's first send is held: within every wait of the lock link's and the
    // request layer's for an answer.
    static constexpr double kHeldFor = 1;

    // A tap of the act whose work sends: its line, the line its first send came in (the act's size:
    // after the last line) and that send's place among the steps from the first touch.
    struct Sending {
        std::size_t line, sentIn, step;
    };

    // The act with each tap made twice at once, but a switch's or a choice's row: two taps on either
    // are two wishes.
    Lines doubled(const std::set<std::size_t>& switches) const {
        Lines out = flow().act;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].rfind("tap ", 0) == 0 && !switches.count(i)) out[i] += " x2";
        return out;
    }
    static bool waits(const std::string& line) { return line.rfind("wait", 0) == 0; }

    // Every request and lock command met from the first touch, by path or by device and code.
    std::map<std::string, int> sendsMet() const {
        std::map<std::string, int> sends;
        for (std::size_t i = actTimeline; i < met.size(); ++i)
            if (met[i].kind == Step::Request || met[i].kind == Step::Command) ++sends[met[i].what];
        return sends;
    }
    // What the clean run did.
    struct Clean {
        std::map<std::string, int> sends;
        std::vector<std::string> effect;
        std::vector<Sending> taps;
        std::vector<Met> steps;  // from the first touch
        std::set<std::size_t> switches;  // the lines that tap a switch or a choice's row
    };
    // Up to the flow's start; the first touch's time, and the announcements shown before it.
    double start(std::size_t& from) {
        std::string failed;
        EXPECT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump();
        beginAct();
        from = announcements.size();
        return now();
    }
    // The act once, a line at a time, drained; each send of a tap's work is the work of the last tap
    // before it.
    Clean cleanRun() {
        std::size_t from = 0;
        const double firstTouch = start(from);
        const auto& act = flow().act;
        std::vector<std::size_t> before;  // the steps met before each line, and before the drain
        std::set<std::size_t> switches;
        for (const auto& line : act) {
            if (const auto tap = parseTerminalCommand(line).command; tap && tap->kind == TerminalCommand::Kind::Tap)
                if (const auto view = session->driver().find(tap->target);
                    std::dynamic_pointer_cast<platform::ui::Switch>(view) || picksAChoice(view))
                    switches.insert(before.size());
            before.push_back(met.size() - actTimeline);
            std::string failed;
            EXPECT_TRUE(run({line}, failed)) << failed << "\n" << session->dump() << announced(from);
        }
        before.push_back(met.size() - actTimeline);
        drain(firstTouch);
        Clean clean{sendsMet(), effectNow(), {}, {met.begin() + std::ptrdiff_t(actTimeline), met.end()}, switches};
        for (std::size_t i = 0; i < act.size(); ++i) {
            if (act[i].rfind("tap ", 0) != 0) continue;
            auto next = i + 1;
            while (next < act.size() && act[next].rfind("tap ", 0) != 0) ++next;
            const auto end = next < act.size() ? before[next] : met.size() - actTimeline;
            for (auto step = before[i]; step < end; ++step) {
                const auto kind = met[actTimeline + step].kind;
                if (kind != Step::Request && kind != Step::Command) continue;
                auto in = i;
                while (in < act.size() && before[in + 1] <= step) ++in;
                clean.taps.push_back({i, in, step});
                break;
            }
        }
        return clean;
    }
    // One tap's work against the clean run's.
    void judgeAgainst(const Clean& clean, std::size_t from, const std::string& what) {
        EXPECT_EQ(sendsMet(), clean.sends) << what << ": the requests and lock commands";
        EXPECT_EQ(effectNow(), clean.effect) << what << ": what the flow changes";
        const auto shown = whatWasShown(from, announcements.size());
        EXPECT_EQ(shown.successes, flow().success ? 1 : 0) << what << announced(from);
        EXPECT_EQ(shown.reports + shown.layer, 0) << what << announced(from);
        EXPECT_FALSE(busy()) << what << ": a busy indicator or pop-up stays\n" << session->dump();
        EXPECT_EQ(session->dump().find("<pop-up>"), std::string::npos) << what << "\n" << session->dump();
        for (const auto& b : doubledInLists(what)) ADD_FAILURE() << b.kind << b.detail << "\n" << session->dump();
    }

    // Holds for kHeldFor the answer of the next step that is the clean run's `step` (from the first
    // touch): a request's, or a lock command's reply; `held` once it has come.
    void holdNext(const Met& step) {
        holding = step;
        held = false;
    }
    void installHolds() {
        holds = [this](const std::string& path, const platform::URLRequest& request,
                       const platform::InProcessTransport::Responder& reply, std::size_t at) {
            if (!takeHeld()) return false;
            platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kHeldFor,
                                                [this, path, request, reply, at] { answer(path, request, reply, at); });
            return true;
        };
        for (const auto& lock : devices()) {
            auto& faults = lock->engine().faults();
            faults.beforeRequest = [this, mine = std::move(faults.beforeRequest),
                                    weak = std::weak_ptr<locksim::SimulatedLock>(lock)](std::uint16_t code) {
                mine(code);
                auto lock = weak.lock();
                if (!lock || !takeHeld()) return;
                // This command's reply only: the delay is read as the reply is sent, right after.
                lock->engine().faults().replyDelayFor[code] = kHeldFor;
                platform::RunLoop::main().post(platform::RunLoop::kWorld, [weak, code] {
                    if (auto lock = weak.lock()) lock->engine().faults().replyDelayFor.erase(code);
                });
            };
        }
    }
    // Whether the step just met is the one to hold.
    bool takeHeld() {
        if (!holding || met.back().kind != holding->kind || met.back().what != holding->what) return false;
        holding.reset();
        held = true;
        return true;
    }
    // Once the tap's first send has gone out, the tap made again; whether it took the tap (a button
    // covered or gone does not: why, in `missed`).
    bool tapAgainWhileOut(const Sending& tap, std::string& missed) {
        const auto& line = flow().act[tap.line];
        const double until = now() + kLongest;
        while (!held && now() < until) runFor(0.05);
        EXPECT_TRUE(held) << line << ": its work never sent what it sent in the clean run\n" << session->dump();
        if (!held) return false;
        const auto done = session->run(line);
        if (!done.ok) missed += "\n  " + line + ": " + done.error.substr(0, done.error.find('\n'));
        return done.ok;
    }

    std::optional<Met> holding;
    bool held = false;
};

// A flow done once more after its success, from the device list: another member, the door once it has
// closed, else as it is; none when its act cannot be done twice (what it made or took is so already).
std::optional<Lines> onceMore(const Flow& flow) {
    static const std::set<std::string> kAgain = {"add a family member", "add a door card",
                                                 "unlock on the lock's home screen",
                                                 "send a one-time password over Bluetooth", "send a period password"};
    if (!kAgain.count(flow.name)) return std::nullopt;
    const bool member = flow.name == std::string("add a family member");
    const Flow again = member ? addFamilyMember("13900139005", "孙七") : flow;
    Lines lines = {flow.name == std::string("unlock on the lock's home screen") ? "wait 20" : "wait 0"};
    lines.insert(lines.end(), again.to.begin(), again.to.end());
    lines.insert(lines.end(), again.act.begin(), again.act.end());
    return lines;
}

TEST_P(DoubleTapTest, EachButtonTappedTwiceAtOnceDoesOneTapsWork) {
    const auto clean = cleanRun();
    if (clean.taps.empty()) GTEST_SKIP() << "its taps send no request or lock command";
    freshWorld();
    std::size_t from = 0;
    const double firstTouch = start(from);
    std::string failed;
    EXPECT_TRUE(run(doubled(clean.switches), failed)) << failed << "\n" << session->dump() << announced(from);
    drain(firstTouch);
    judgeAgainst(clean, from, "tapped twice at once");
    if (const auto again = onceMore(flow())) {
        backToList();
        EXPECT_TRUE(run(*again, failed)) << failed << "\n" << session->dump();
    }
}

TEST_P(DoubleTapTest, EachButtonTappedAgainWhileItsWorkIsOutDoesOneTapsWork) {
    const auto clean = cleanRun();
    if (clean.taps.empty()) GTEST_SKIP() << "its taps send no request or lock command";
    freshWorld();
    installHolds();
    std::size_t from = 0;
    const double firstTouch = start(from);
    const auto& act = flow().act;
    int took = 0;
    std::string missed;
    for (std::size_t line = 0; line <= act.size(); ++line) {
        const auto tap = std::find_if(clean.taps.begin(), clean.taps.end(),
                                      [&](const Sending& t) { return t.sentIn == line; });
        const bool again = tap != clean.taps.end();
        const bool first = line == act.size() || waits(act[line]);
        if (again) holdNext(clean.steps[tap->step]);
        if (again && first) took += tapAgainWhileOut(*tap, missed);
        std::string failed;
        if (line < act.size() && !run({act[line]}, failed)) {
            ADD_FAILURE() << failed << "\n" << session->dump() << announced(from);
            break;
        }
        if (again && !first) took += tapAgainWhileOut(*tap, missed);
    }
    drain(firstTouch);
    judgeAgainst(clean, from, "tapped again while its work was out");
    std::printf("%s: %zu taps that send, %d tapped again while out%s\n", flow().name, clean.taps.size(), took,
                missed.c_str());
}

// Every flow, those only typed too.
std::vector<Flow> doubleTapFlows() {
    std::vector<Flow> flows = kFlows;
    flows.insert(flows.end(), kTypedOnly.begin(), kTypedOnly.end());
    return flows;
}

INSTANTIATE_TEST_SUITE_P(Flows, DoubleTapTest, ::testing::ValuesIn(doubleTapFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "flow" + std::to_string(info.index);
                         });

// Each step the tables name by its path is one the service serves: a step matches its path exactly,
// so a name the service does not serve would strike and excuse nothing. A refusal's row names flows
// that are, whose clean runs are checked to send what it names.
class SweepTablesTest : public testing_support::LockAppTest {};

TEST_F(SweepTablesTest, EveryPathTheyNameIsOneTheServiceServes) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    const auto isPath = [](const std::string& step) {
        return step.rfind("0x", 0) != 0 && step.find_first_not_of("0123456789.") != std::string::npos;
    };
    std::set<std::string> named;
    for (const auto& entry : kExpected)
        if (entry.step) named.insert(entry.step);
    for (const auto& row : kRefusalTexts)
        if (row.byService() && row.at != kEveryRequest) named.insert(row.at);
    for (const auto& flow : kFlows) named.insert(flow.repeats.begin(), flow.repeats.end());
    for (const auto& paced : kPaced) named.insert(paced.what);
    for (const auto& step : named)
        if (isPath(step)) {
            EXPECT_TRUE(demo.service()->serves(step)) << step << " is not a path the service serves";
        }
    EXPECT_EQ(doubleTapFlows().size(), kFlows.size() + kTypedOnly.size()) << "the double taps leave a flow out";
    // A refusal's text that names no flow is judged nowhere; a flow misnamed, never.
    for (const auto& row : kRefusalTexts) {
        EXPECT_TRUE(!row.told || !row.flows.empty()) << row.at << ": " << row.told << " is told by no flow";
        for (const char* name : row.flows)
            EXPECT_TRUE(std::any_of(kFlows.begin(), kFlows.end(),
                                    [&](const Flow& flow) { return flow.name == std::string(name); }))
                << row.at << " is told apart by " << name << ", which is no flow";
    }
    // A paced work's flow misnamed would leave the work unwatched.
    for (const auto& paced : kPaced)
        for (const char* name : paced.flows)
            EXPECT_TRUE(std::any_of(kFlows.begin(), kFlows.end(),
                                    [&](const Flow& flow) { return flow.name == std::string(name); }))
                << paced.name << " is set off by " << name << ", which is no flow";
    // A mark misnamed would be read nowhere.
    for (const auto& flow : kFlows)
        for (const auto& mark : flow.marks)
            EXPECT_TRUE(markNamed(mark)) << flow.name << " reads " << mark << ", which is no mark";
}

// A row of what a flow changes that names no flow would let nothing change where it was meant to.
TEST_F(SweepTablesTest, EveryRowOfChangesNamesAFlowOnce) {
    std::set<std::string> named;
    for (const auto& row : kChanges) {
        EXPECT_TRUE(named.insert(row.flow).second) << row.flow << " twice";
        const auto isNamed = [&](const Flow& flow) { return flow.name == std::string(row.flow); };
        EXPECT_TRUE(std::any_of(kFlows.begin(), kFlows.end(), isNamed) ||
                    std::any_of(kTypedOnly.begin(), kTypedOnly.end(), isNamed))
            << row.flow << " is no flow";
    }
}

// An edge's flows are those whose checks judge it: one misnamed would leave it judged nowhere.
TEST_F(SweepTablesTest, EveryEdgeNamesFlowsThatAre) {
    for (const auto& edge : kEdges) {
        EXPECT_FALSE(edge.flows.empty()) << edge.value << " is read by no flow";
        for (const char* name : edge.flows) {
            const auto isNamed = [&](const Flow& flow) { return flow.name == std::string(name); };
            EXPECT_TRUE(std::any_of(kFlows.begin(), kFlows.end(), isNamed) ||
                        std::any_of(kTypedOnly.begin(), kTypedOnly.end(), isNamed))
                << edge.value << " is read by " << name << ", which is no flow";
        }
    }
}

// The sweep's world is a seed the service takes as it stands: its ids each once, each naming a user or
// a lock it holds. Refused, every flow would fail at its start and none would say why.
TEST_F(SweepTablesTest, TheWorldIsASeedTheServiceTakes) {
    constexpr std::int64_t kNowMillis = 1'800'000'000'000;
    auto seed = DemoEnvironment::seed(kNowMillis);
    amendWorld(seed, kNowMillis);
    lockservice::LockService service;
    EXPECT_NO_THROW(service.seed(seed));
}

// The service holding the sweep's world, seeded at a fixed moment.
std::unique_ptr<lockservice::LockService> worldService() {
    constexpr std::int64_t kNowMillis = 1'800'000'000'000;
    auto seed = DemoEnvironment::seed(kNowMillis);
    amendWorld(seed, kNowMillis);
    auto service = std::make_unique<lockservice::LockService>();
    service->seed(seed);
    return service;
}

// What a run leaves alone is compared whole, though only the tables whose rows differ are read field by
// field: a field changed, a row gone or added in any table is told, unless the changes name it.
TEST_F(SweepTablesTest, WhatIsLeftAloneIsComparedWholeButForWhatIsNamed) {
    const auto held = worldService();
    auto& service = *held;
    const Truth truth{.service = &service};
    const auto before = heldNow(truth, {});
    EXPECT_EQ(changedSince(before, truth, {}, {}), std::vector<std::string>{});
    service.withDatabase([](SQLite::Database& db) {
        db.exec("UPDATE gateways SET info = json_set(info, '$.address', '')");
        db.exec("DELETE FROM lock_members WHERE user_id = (SELECT MAX(user_id) FROM lock_members)");
        db.exec("INSERT INTO sms_codes (mobile, code, expires_at, wrong_tries) VALUES ('13900000000', '1', 1, 0)");
    });
    const auto changed = changedSince(before, truth, {}, {});
    for (const auto& told : {R"(].info.address: "中关村大街1号" → "")", R"(" → (none))", ".mobile: (none) → \"13900000000\""})
        EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                                [&](const std::string& line) { return line.find(told) != std::string::npos; }))
            << told << " is not told:\n" << ::testing::PrintToString(changed);
    EXPECT_EQ(changedSince(before, truth, {}, {"gateways.info.address", "lock_members", "sms_codes"}),
              std::vector<std::string>{});
}

// Tables whose pages are alike are not read; a field changed in place, on the pages it was on, is told
// all the same, and a row taken away and put back as it was is no change.
TEST_F(SweepTablesTest, WhatIsChangedInPlaceIsToldAndWhatIsPutBackIsNot) {
    const auto held = worldService();
    auto& service = *held;
    const Truth truth{.service = &service};
    const auto before = heldNow(truth, {});
    service.withDatabase([](SQLite::Database& db) {
        db.exec("UPDATE users SET name = '演示用戶' WHERE name = '演示用户'");
        db.exec("CREATE TEMP TABLE kept AS SELECT * FROM locks WHERE lock_id = (SELECT MIN(lock_id) FROM locks);"
                "DELETE FROM locks WHERE lock_id = (SELECT lock_id FROM kept);"
                "INSERT INTO locks SELECT * FROM kept");
    });
    const auto changed = changedSince(before, truth, {}, {});
    ASSERT_EQ(changed.size(), 1u) << ::testing::PrintToString(changed);
    EXPECT_NE(changed.front().find(R"(.name: "演示用户" → "演示用戶")"), std::string::npos) << changed.front();
}

// Each refusal a step is answered with is told by its own row, else by the path's or command's other
// one, and only in the flows a row names.
TEST_F(SweepTablesTest, AStrikeIsToldByItsOwnRowElseByTheOtherOne) {
    struct Case {
        const char* flow;
        Step step;
        const char* answered;  // the strike's fault as the reports name it
        const char* told;      // none when nothing is judged
    };
    const Case cases[] = {
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX3017", "门锁不在出厂名单中"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX3016", "门锁已被安装"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX3016 without a message", "请求异常，请稍后重试！"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX9001", "服务繁忙，请稍后再试"},
        {"bind a lock", {Step::Request, 0, "lock/add.do"}, "service refuses KX9001 without a message", "请求异常，请稍后重试！"},
        {"bind a lock on the older screens", {Step::Request, 0, "lock/add.do"}, "service refuses KX3017", nullptr},
        {"delete a lock", {Step::Request, 0, "lock/delete.do"}, "service refuses KX9001 without a message", "删除门锁失败！"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6004"}, "lock answers 0x1001", "开锁失败，指令过期"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6004"}, "lock answers 0x5A", "开锁失败，其他错误"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6004"}, "lock answers 0x8006", nullptr},
        {"bind a lock", {Step::Command, 0, "10.1.9.1 0x6001"}, "lock answers 0x8002", nullptr},
        {"delete all passwords", {Step::Command, 0, "10.1.2.3 0x6001"}, "lock answers 0x8002", "请重新删除"},
        {"unlock on the lock's home screen", {Step::FirstTouch, 0, "10.1.2.3"}, "lock out of range", "连接门锁失败"},
        {"unlock on the lock's home screen", {Step::FirstTouch, 0, "10.1.2.3"}, "lock never seen", "未发现门锁"},
        {"set the lock's reminders", {Step::FirstTouch, 0, "10.1.2.3"}, "lock never seen", "未发现设备"},
        {"unlock on the lock's home screen", {Step::Link, 1, "10.1.2.3"}, "fail 106", "连接门锁中断"},
        {"unlock on the lock's home screen", {Step::Command, 0, "10.1.2.3 0x6006"}, "reply never comes", nullptr},
        {"update a lock's firmware", {Step::Command, 0, "10.1.2.3 0x600C"}, "reply never comes", "更新失败:接收数据超时"},
        {"update a lock's firmware", {Step::Command, 0, "10.1.2.3 0x600C"}, "reply after the link was cut",
         "更新失败:当前连接的门锁中断连接"},
        {"test the connection to a lock", {Step::Link, 0, "10.1.2.3"}, "fail 103", nullptr},
    };
    for (const auto& c : cases) {
        const auto strikes = strikesAt(c.step, false, false);
        const auto struck = std::find_if(strikes.begin(), strikes.end(), [&](const Strike& strike) {
            return strike.name() == c.step.name() + " / " + c.answered;
        });
        ASSERT_NE(struck, strikes.end()) << c.step.name() << " is never answered so: " << c.answered;
        const char* told = toldFor(c.flow, *struck);
        EXPECT_EQ(told ? std::string(told) : "nothing", c.told ? c.told : "nothing") << c.flow << ": " << struck->name();
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, FlowSweepTest, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "flow" + std::to_string(info.index);
                         });

// ---- The controls the acts leave alone ----
// Each variant (`kVariants`) from the flow's start in a fresh world, judged as a clean run: what its
// controls, presets and picks promise is what the lock and the service hold and what the screens show.
TEST_P(FlowSweepTest, TriesTheRowsOfItsScreens) {
    tryRows();
}

class VariantTest : public FlowSweepTest {};

TEST_P(VariantTest, TriesTheRowsOfItsScreens) {
    tryRows();
}

TEST_P(FlowSweepTest, KeepsWhatAPickerShowsConfirmedAsItOpens) {
    pickersConfirmedAsTheyOpen();
}

TEST_P(VariantTest, KeepsWhatAPickerShowsConfirmedAsItOpens) {
    pickersConfirmedAsTheyOpen();
}

TEST_P(VariantTest, DoesWhatItsControlsPromise) {
    const auto& variant = *variantOf(flow().name);
    std::string failed;
    ASSERT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump();
    beginAct();
    const auto [from, before, checks, othersBefore, firstTouch] = atFirstTouch();
    const bool through = runActNoted(failed);
    EXPECT_TRUE(through) << failed << "\n" << session->dump() << announced(from);
    drain(firstTouch);
    const auto shown = whatWasShown(from, announcements.size());
    const auto all = announced(from);
    for (const auto& b : leftAloneChanged()) ADD_FAILURE() << b.kind << ": " << b.detail << all;
    if (variant.changesNothing) {
        for (const auto& [what, count] : writesMet(actTimeline, met.size()))
            ADD_FAILURE() << "it sent " << tableName(what) << " " << count << " times" << all;
        const auto after = effectNow();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << flow().effect[i].name << " changed" << all;
        // A flow whose success is its screen closing shows it on any way out: one the act waits for is
        // no success.
        const auto& act = variant.act;
        const bool leaves = flow().success && std::string(flow().success).rfind("gone ", 0) == 0 &&
                            std::find(act.begin(), act.end(), "wait-" + std::string(flow().success)) != act.end();
        if (!leaves) {
            EXPECT_EQ(shown.successes, 0) << "it showed the success" << all;
        }
    } else {
        EXPECT_EQ(shown.successes, flow().success ? 1 : 0) << "its successes shown" << all;
        for (const auto& b : intentBroken(checks)) ADD_FAILURE() << b.kind << ": " << b.detail << all;
    }
    if (variant.told) {
        EXPECT_NE(all.find(variant.told), std::string::npos) << "it did not tell " << variant.told << all;
        EXPECT_EQ(shown.reports, 1) << "the refusal was told " << shown.reports << " times" << all;
    } else {
        EXPECT_EQ(shown.reports + shown.layer, 0) << "it showed a failure" << all;
    }
    for (const auto& b : othersChanged(othersBefore)) ADD_FAILURE() << b.kind << ": " << b.detail;
    for (const auto& b : screenDisagrees(!variant.changesNothing)) ADD_FAILURE() << b.kind << ": " << b.detail;
    for (const auto& b : secretsLeaked()) ADD_FAILURE() << b.kind << ": " << b.detail;
    EXPECT_FALSE(busy()) << "a busy indicator or pop-up stays\n" << session->dump();
    if (variant.lists)
        if (const auto differ = listDiffers(variant.lists(truth())))
            ADD_FAILURE() << "the list does not show every row once, in order: " << *differ << "\n" << session->dump();
    for (const auto& b : screenDisagreesAgain()) ADD_FAILURE() << b.kind << ": " << b.detail;
    if (std::getenv("LOCKAPP_SWEEP_SHOW")) std::printf("%s\n    shown:%s\n", flow().name, all.c_str());
}

INSTANTIATE_TEST_SUITE_P(Flows, VariantTest, ::testing::ValuesIn(variantFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "variant" + std::to_string(info.index);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VariantTest);

// A variant whose flow is misnamed would be left out without a word; two of one name, judged as one.
TEST_F(SweepTablesTest, EveryVariantNamesASweptFlowAndANameOfItsOwn) {
    EXPECT_EQ(variantFlows().size(), kVariants.size()) << "a variant names no flow of kFlows";
    std::set<std::string> names;
    for (const auto& flow : variantFlows()) EXPECT_TRUE(names.insert(flow.name).second) << flow.name << " twice";
}

// Each row names a flow that is, once, and lines of it: the other phone acts before a line the flow
// runs, and the screen is read after one that follows.
TEST_F(SweepTablesTest, EveryChangeOfTheOtherPhoneNamesAFlowAndItsLines) {
    EXPECT_EQ(otherPhoneFlows().size(), kOtherPhone.size()) << "a row names no flow, or one twice";
    std::set<std::string> named;
    for (const auto& flow : otherPhoneFlows()) {
        EXPECT_TRUE(named.insert(flow.name).second) << flow.name << " has two rows";
        const auto& change = *otherPhoneChangeOf(flow.name);
        Lines lines = flow.to;
        lines.insert(lines.end(), flow.act.begin(), flow.act.end());
        const auto at = std::find(lines.begin(), lines.end(), change.before);
        EXPECT_NE(at, lines.end()) << flow.name << " has no line " << change.before;
        if (change.readBy) {
            EXPECT_NE(std::find(at, lines.end(), change.readBy), lines.end())
                << flow.name << " reads again by no line " << change.readBy << " after " << change.before;
        }
        EXPECT_EQ(change.readBy == nullptr, change.shows.empty())
            << flow.name << ": what shows once read, and when";
        EXPECT_TRUE(!change.removes || change.shows.empty())
            << flow.name << ": a flow whose item is gone shows nothing of it";
    }
}

// ---- What people type ----
// Each field a flow types into meets every input of its kind (`inputsOf`): from a fresh world, one run
// per input, the inputs a field must keep rotated across the flow's fields together, those it may
// refuse one field at a time, and so each input the field must refuse (`refusalsOf`). A run that shows its
// success holds what was typed (or what the field's rules make of it) on the lock and the service, byte for
// byte; one that does not sent nothing to either, changed nothing they hold and told the user why (a field
// left empty of all typed into it tells it too). An input the field must refuse is told by its own text.
class TypingTest : public FlowSweepTest {
  protected:
    using Inputs = std::map<std::string, const Input*>;
    bool offersJudged = false;

    const Typing& typing() const {
        return *std::find_if(kTypings.begin(), kTypings.end(),
                             [&](const Typing& t) { return t.flow == std::string(flow().name); });
    }
    // The runs: the inputs to keep, rotated across the fields; then each input a field may refuse, alone.
    std::vector<Inputs> runs() const {
        const auto& fields = typing().fields;
        std::vector<Inputs> out;
        std::map<std::string, std::vector<const Input*>> toKeep;
        std::size_t most = 0;
        for (const auto& [field, kind] : fields) {
            for (const auto& input : inputsOf(kind))
                if (!input.mayRefuse) toKeep[field].push_back(&input);
            most = std::max(most, toKeep[field].size());
        }
        for (std::size_t i = 0; i < most; ++i) {
            Inputs run;
            for (const auto& [field, kind] : fields) run[field] = toKeep[field][(i + run.size()) % toKeep[field].size()];
            out.push_back(run);
        }
        for (const auto& [field, kind] : fields)
            for (const auto& input : inputsOf(kind))
                if (input.mayRefuse) out.push_back({{field, &input}});
        for (const auto& [field, kind] : fields)
            for (const auto& input : refusalsOf(flow().name, field)) out.push_back({{field, &input}});
        return out;
    }
    // A keystroke the field must refuse, after which it holds exactly what the input keeps.
    bool refusesAKeystroke(const std::string& field, const Input* input) const {
        const auto& rows = refusalsOf(flow().name, field);
        return !input->kept.empty() && std::any_of(rows.begin(), rows.end(), [&](const Input& r) { return &r == input; });
    }
    // The act with each field of the run typed (every field typed alike with it too: a confirmation).
    Lines typedAct(const Inputs& run) const {
        Lines act = flow().act;
        for (const auto& [field, input] : run) {
            const auto was = typedBy(flow(), field);
            for (auto& line : act) {
                if (field == kNetworkField) {
                    for (const std::string verb : {"tap ", "wait-for "})
                        if (line == verb + was) line = verb + terminalText(input->typed);
                    continue;
                }
                // A text typed again elsewhere (a confirmation, a sign-in) is what the field showed once
                // it refused a keystroke.
                const auto typed = typedIn(line);
                if (typed && typed->field == field)
                    line = typeLine(field, input->typed);
                else if (typed && typedBy(flow(), typed->field) == was)
                    line = typeLine(typed->field, refusesAKeystroke(field, input) ? input->kept.front() : input->typed);
            }
        }
        return act;
    }
    // The values each field may hand on: the input's, and with the field's kept text when that differs
    // (it refused keystrokes), that text when it is of the field's kind.
    std::vector<std::map<std::string, std::string>> heldOptions(const Inputs& run,
                                                                const std::map<std::string, std::string>& keptText) const {
        std::vector<std::map<std::string, std::string>> options = {{}};
        for (const auto& [field, kind] : typing().fields) {
            std::vector<std::string> values;
            const auto it = run.find(field);
            if (it == run.end()) {
                values = {typedBy(flow(), field)};
            } else {
                values = it->second->kept;
                if (const auto k = keptText.find(field); k != keptText.end() && validFor(kind, k->second))
                    values.push_back(k->second);
            }
            std::vector<std::map<std::string, std::string>> grown;
            for (const auto& option : options)
                for (const auto& value : values) {
                    auto o = option;
                    o[field] = value;
                    grown.push_back(o);
                }
            options = grown;
        }
        return options;
    }
    // Every whole-character prefix of the typed text, and its ASCII digits: what a field may keep of it.
    static std::vector<std::string> mayKeep(const std::string& typed) {
        std::vector<std::string> out;
        std::string digits;
        for (char c : typed)
            if (c >= '0' && c <= '9') digits += c;
        for (std::size_t n = 1; n <= digits.size(); ++n) out.push_back(digits.substr(0, n));
        for (std::size_t i = 1; i <= typed.size(); ++i)
            if (i == typed.size() || (static_cast<unsigned char>(typed[i]) & 0xC0) != 0x80) out.push_back(typed.substr(0, i));
        return out;
    }
    // What the run broke; the run named for the report.
    std::vector<Break> typedRun(const Inputs& inputs, std::string& name) {
        for (const auto& [field, input] : inputs) name += (name.empty() ? "" : ", ") + field + " " + input->name;
        std::string failed;
        if (!startCase({}, failed)) return {{"its start could not be reached", failed}};
        if (typing().prepare) {
            // Each field's value as the field must hold it (else as typed), the others' the act's own.
            std::map<std::string, std::string> values;
            for (const auto& [field, kind] : typing().fields) {
                const auto it = inputs.find(field);
                values[field] = it == inputs.end()            ? typedBy(flow(), field)
                                : it->second->kept.empty() ? it->second->typed
                                                           : it->second->kept.front();
            }
            typing().prepare(*demo, values);
        }
        noteHeld();
        const auto before = effectNow();
        const auto othersBefore = othersNow();
        // The checks of every value a field may hand on, read before the act.
        std::map<std::string, std::vector<std::string>> candidates;
        for (const auto& [field, input] : inputs) candidates[field] = mayKeep(input->typed);
        std::vector<std::pair<std::map<std::string, std::string>, std::vector<Check>>> checks;
        const auto t = truth();
        // What the flow means apart from what was typed.
        std::vector<Check> fixed;
        for (const auto& intent : flow().intent) fixed.push_back(intent.before(t));
        const auto checksOf = [&](const std::map<std::string, std::string>& values) {
            std::vector<Check> c;
            for (const auto& intent : typing().intent(values)) c.push_back(intent.before(t));
            checks.push_back({values, c});
        };
        // Each field's own values, and each field's prefixes with the others' own values.
        for (const auto& values : heldOptions(inputs, {})) checksOf(values);
        for (const auto& [field, input] : inputs)
            for (const auto& value : candidates[field])
                for (auto values : heldOptions(inputs, {})) {
                    values[field] = value;
                    checksOf(values);
                }
        const auto from = announcements.size();
        const double firstTouch = now();
        std::map<std::string, std::string> keptText;
        // What the screens offer is judged once, before the first run's typing replaces it.
        if (!offersJudged) offersRead.emplace();
        offersJudged = true;
        for (const auto& line : typedAct(inputs)) {
            if (!run(Lines{line}, failed)) {
                const auto typed = typedIn(line);
                if (!typed || failed.find(" refused ") == std::string::npos) break;
                const auto& field = typed->field;
                if (auto input = session->driver().find<platform::ui::TextInput>(field)) keptText[field] = input->text();
                // The user reads the keystroke's refusal and closes it, then goes on.
                if (const auto it = inputs.find(field); it != inputs.end() && it->second->told && !it->second->kept.empty())
                    run(Lines{"alert 确定"}, failed);
            }
        }
        offersRead.reset();
        drain(firstTouch);
        const auto shown = whatWasShown(from, announcements.size());
        std::vector<Break> broken;
        const auto options = heldOptions(inputs, keptText);
        const auto told = announced(from);
        for (const auto& [field, input] : inputs) {
            if (input->told && told.find(input->told) == std::string::npos)
                broken.push_back({field + " " + input->name + " was not told by \"" + input->told + "\""});
            if (refusesAKeystroke(field, input) && keptText.count(field) && keptText.at(field) != input->kept.front())
                broken.push_back({field + " " + input->name + " was cut elsewhere than at its limit",
                                  "it kept \"" + keptText.at(field) + "\""});
        }
        if (shown.successes > 0) {
            for (const auto& [field, input] : inputs)
                if (input->kept.empty() && !(keptText.count(field) && validFor(kindOf(field), keptText.at(field))))
                    broken.push_back({"it took " + field + " " + input->name + " (\"" + input->typed + "\")",
                                      "it must refuse it"});
            std::string instead;
            bool holds = false;
            for (const auto& [values, c] : checks) {
                if (std::find(options.begin(), options.end(), values) == options.end()) continue;
                std::string why;
                for (std::size_t i = 0; i < c.size(); ++i)
                    if (const auto is = c[i](truth())) why += "\n    " + typing().intent(values)[i].name + ": " + *is;
                if (why.empty()) holds = true;
                if (instead.empty()) instead = why;
            }
            if (!holds) broken.push_back({"what was typed is not what is held", instead});
            for (std::size_t i = 0; i < fixed.size(); ++i)
                if (const auto is = fixed[i](truth()))
                    broken.push_back({"what the user asked for is not so: " + flow().intent[i].name, *is});
        } else {
            const bool mayRefuse = std::any_of(inputs.begin(), inputs.end(), [&](const auto& r) {
                return r.second->mayRefuse || (keptText.count(r.first) && !refusesAKeystroke(r.first, r.second));
            });
            if (!mayRefuse) broken.push_back({"it refused what it must keep", failed});
            for (const auto& [what, count] : writesDone(actTimeline))
                broken.push_back({"it refused, yet sent " + tableName(what), std::to_string(count) + " times"});
            const auto after = effectNow();
            for (std::size_t i = 0; i < after.size(); ++i)
                if (after[i] != before[i])
                    broken.push_back({flow().effect[i].name + " changed", "it is " + after[i] + " (before: " + before[i] + ")"});
            // A field left empty of all that was typed into it tells the refusal itself, when nothing was sent.
            const bool fieldTells =
                std::any_of(keptText.begin(), keptText.end(), [](const auto& k) { return k.second.empty(); }) &&
                writesMet(actTimeline, met.size()).empty();
            if (shown.reports + shown.layer == 0 && !fieldTells) broken.push_back({"nothing told the user why it refused"});
        }
        for (auto& b : othersChanged(othersBefore)) broken.push_back(std::move(b));
        for (auto& b : leftAloneChanged(shown.successes > 0 ? changesOf(flow().name) : changesOfAnyCase()))
            broken.push_back(std::move(b));
        // What was typed into a password's field rests nowhere but in the secure store, in any form.
        for (const auto& leak : SecretSearch(typedSecrets(typedAct(inputs))).leaksUnder(platform::Paths::home(), true))
            broken.push_back({kSecretLeaked, leak.told()});
        if (!broken.empty()) broken.back().detail += "\n    shown:" + announced(from) + "\n" + session->dump();
        if (std::getenv("LOCKAPP_SWEEP_SHOW"))
            std::printf("%s: %s: %s%s\n    shown:%s\n", flow().name, name.c_str(), shown.successes > 0 ? "held" : "refused",
                        keptText.empty() ? "" : ", the field keeping what it took", announced(from).c_str());
        return broken;
    }
    // The writes from `from` on, by what they changed: each request that changed the service's records
    // (a path that wrote in an earlier run may be refused in this one) and each command that changes a lock.
    std::map<std::string, int> writesDone(std::size_t from) const {
        std::map<std::string, int> writes;
        for (std::size_t i = from; i < met.size(); ++i)
            if (met[i].kind == Step::Request ? wrote.count(i) > 0
                                             : met[i].kind == Step::Command && changesLock(commandCode(met[i].what)))
                ++writes[met[i].what];
        return writes;
    }
    FieldKind kindOf(const std::string& field) const {
        for (const auto& [f, kind] : typing().fields)
            if (f == field) return kind;
        return FieldKind::Name;
    }
};

TEST_P(TypingTest, HoldsWhatWasTypedOrSaysWhyNot) {
    int count = 0;
    for (const auto& run : runs()) {
        std::string name;
        for (const auto& b : typedRun(run, name))
            ADD_FAILURE() << name << ": " << b.kind << (b.detail.empty() ? "" : ": " + b.detail);
        ++count;
    }
    std::printf("%s: %d typed runs\n", flow().name, count);
}

std::vector<Flow> typingFlows() {
    std::vector<Flow> flows;
    for (const auto& typing : kTypings)
        for (const auto* table : {&kFlows, &kTypedOnly})
            for (const auto& flow : *table)
                if (flow.name == std::string(typing.flow)) flows.push_back(flow);
    return flows;
}

INSTANTIATE_TEST_SUITE_P(Flows, TypingTest, ::testing::ValuesIn(typingFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "flow" + std::to_string(info.index);
                         });

// Each input reaches the field as typed: the terminal reads back from the lines the sweep writes
// exactly the text, quotes, backslashes and blanks at its ends too; a picked network's name likewise.
TEST_F(SweepTablesTest, EveryInputIsReadBackFromItsLineAsTyped) {
    using Kind = TerminalCommand::Kind;
    for (const auto kind : {FieldKind::KeypadPassword, FieldKind::Mobile, FieldKind::Name, FieldKind::WifiPassword,
                            FieldKind::NetworkName, FieldKind::AccountPassword})
        for (const auto& input : inputsOf(kind)) {
            const auto typed = typedIn(typeLine("field", input.typed));
            ASSERT_TRUE(typed) << input.typed;
            EXPECT_EQ(typed->field, "field");
            EXPECT_EQ(typed->text, input.typed);
            for (const auto& [verb, read] : {std::pair{"tap ", Kind::Tap}, std::pair{"wait-for ", Kind::WaitFor}}) {
                const auto parsed = parseTerminalCommand(verb + terminalText(input.typed));
                ASSERT_TRUE(parsed.command) << verb << input.typed << ": " << parsed.error;
                EXPECT_EQ(parsed.command->kind, read);
                EXPECT_EQ(parsed.command->target, input.typed) << verb;
            }
        }
}

TEST_F(SweepTablesTest, EveryTypingNamesAFlowAndTheFieldsItTypes) {
    EXPECT_EQ(typingFlows().size(), kTypings.size()) << "a typing names no flow";
    for (const auto& flow : typingFlows()) {
        for (const auto& typed : typingOf(flow.name)->fields) {
            const auto& field = typed.first;
            EXPECT_TRUE(std::any_of(flow.act.begin(), flow.act.end(),
                                    [&](const std::string& line) {
                                        const auto typed = typedIn(line);
                                        return field == kNetworkField ? line == std::string("tap ") + kPickedNetwork
                                                                      : typed && typed->field == field;
                                    }))
                << flow.name << " types nothing into " << field;
        }
    }
    // Every field a flow types into is one the table names; a flow only typed is one the table names.
    for (const auto& flow : kTypedOnly)
        EXPECT_TRUE(std::any_of(kTypings.begin(), kTypings.end(),
                                [&](const Typing& t) { return t.flow == std::string(flow.name); }))
            << flow.name << " is typed by no row";
    for (const auto* table : {&kFlows, &kTypedOnly})
        for (const auto& flow : *table)
            for (const auto& line : flow.act) {
                const auto typed = typedIn(line);
                if (!typed) continue;
                if (std::find(std::begin(kGivenCodeFields), std::end(kGivenCodeFields), typed->field) !=
                    std::end(kGivenCodeFields))
                    continue;
                EXPECT_TRUE(std::any_of(kTypings.begin(), kTypings.end(), [&](const Typing& t) {
                    // A confirmation is typed alike with the field it confirms; a flow only typed may
                    // leave a field to the swept flow it varies.
                    return (t.flow == std::string(flow.name) || table == &kTypedOnly) &&
                           std::any_of(t.fields.begin(), t.fields.end(), [&](const auto& f) {
                               return f.first == typed->field || typedBy(flow, f.first) == typed->text;
                           });
                })) << flow.name << ": " << line << " is typed from no table";
            }
}

}  // namespace
