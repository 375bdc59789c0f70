#pragma once
// How a case is judged: what the user was shown against what the flow did to the lock and the
// service, what every other lock and the phone's store hold after it, and what the user meets on
// trying again. The checks of the screens (SweepScreens.cpp) and of the locks that differ
// (SweepDiffer.cpp) are the judge's too.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepDiffer.h"
#include "tests/App/Sweep/SweepRuns.h"
#include "tests/App/Sweep/SweepSecrets.h"

namespace sweep {

// Break kinds the judge and the expected table share.
inline constexpr const char* kFailureAfterSuccess = "a failure showed after the success";
inline constexpr const char* kFailedThoughCarriedOut = "the flow failed though the lock carried the command out";
inline constexpr const char* kToldOtherwise = "a failure is not told by its own text";
inline constexpr const char* kNeverFired = "the fault never fired";
inline constexpr const char* kSecretLeaked = "a secret is in a file outside the secure store";

// The empty states ("暂无开门记录！") in the texts: each from its "暂无" to the end of its quoted text.
std::set<std::string> emptyStates(const std::string& texts);

// What the clean run of a flow did.
struct CleanRun {
    std::vector<Step> steps;
    std::set<std::pair<Step::Kind, std::string>> whats;
    std::map<std::string, int> writes;
    std::vector<std::string> effect;
    std::size_t successAt = 0;  // the steps met before its success showed
    std::set<std::string> emptyStates;  // those it showed ("暂无…")
};

// A step first met in a faulted run, and the strike that led there.
struct Deeper {
    Strike base;
    Step step;
};

// The judge of a flow's runs, against its clean run.
class Judge : public Runs {
  protected:
    std::map<std::string, std::string> othersNow();
    // Every lock but the flow's holds on the service and on the device what it held before the act.
    std::vector<Break> othersChanged(const std::map<std::string, std::string>& before);
    // Every field of the service's records and of the devices that `changes` (by default what the flow
    // may change, changesOf) does not name holds what it held at the first touch; `heldAtFirstTouch`,
    // read then (or again, where what comes before is not the case's to judge).
    std::vector<Break> leftAloneChanged();
    std::vector<Break> leftAloneChanged(const std::vector<std::string>& changes);
    Snapshot heldAtFirstTouch;
    void noteHeld();
    // Each paged list of the flow's world, reached from the device list and scrolled to its end: every
    // row the service lists shows once, in its order.
    std::vector<Break> pagedListsBroken();
    // The list on show, scrolled down to its end a page at a time (loading more), against the rows it
    // should hold, each once and in order.
    std::optional<std::string> listDiffers(const Rows& expected);
    // The rows of the list on show that holds the most of the texts, once scrolled down to its end.
    Rows listReadToItsEnd(const Rows& texts);
    // After a page cut short (the strike's), the paged list its path reads, when on show, goes on past
    // it as the user scrolls to its end: every row the service lists shows once, in order, but maybe
    // one, the row the page left out (read again only as the list is read again).
    std::vector<Break> shortPageBroken(const Strike& strike);
    // The rows of the table on screen that holds the most of the texts.
    Rows listShown(const Rows& texts);
    // What an act is judged against, read at its first touch (the secrets it handles watched from then):
    // where its alerts and messages begin, what the flow's effect and the other locks held, the intent's
    // checks, and the moment.
    struct ActStart {
        std::size_t from;
        std::vector<std::string> before;
        std::vector<Check> checks;
        std::map<std::string, std::string> othersBefore;
        double firstTouch;
    };
    ActStart atFirstTouch();
    // The intents' checks, read from the world before the act.
    std::vector<Check> intentChecks();
    // What the user asked for that is not so: the intent's name, and what is so instead.
    std::vector<Break> intentBroken(const std::vector<Check>& checks);
    // After a relaunch: what the application keeps is the signed-in user's, and the locks it keeps
    // listed are the ones the service lists for him (the page the device list reads).
    std::vector<Break> storedDataDisagrees(const Account& account);
    // The rows the service lists for the stored session, by lock id; none when it lists nothing to it.
    std::optional<std::map<std::string, nlohmann::json>> locksListed();
    // Each lock the phone keeps of the account (its list, its first-used lock) is one the service
    // lists, by the same address and names: a lock the service no longer lists, or one named
    // otherwise, is what the phone shows offline. A lock not pulled yet is no disagreement.
    std::vector<Break> storedLocksDiffer();
    // After a session has ended: the phone keeps nothing of the account but what a sign-out keeps
    // for the same account's next sign-in.
    std::vector<Break> sessionLeftBehind();
    // The secrets the case handles: what it types into a password's field (signing in as either
    // account too) and what the world holds, read again at each look, since a secret the case took off
    // the lock or the service (a password deleted, a session ended) is one it handled.
    void beginSecrets();
    void noteWorldSecrets();
    // Every file under the home (the logs, rolled ones too), but the secure store's, searched for each
    // secret; a leak is told once a case. With `logWritten`, once what was handed to the log is written:
    // not before a session's end is judged, which reads the log as it stands.
    std::vector<Break> secretsLeaked(bool logWritten = true);
    // Another account signs in after the session ended: it sees none of the first one's locks and
    // what they hold, and cannot open them; then its session ends too.
    std::vector<Break> nextAccountSeesNothing();
    // The paced work of this flow (`kPaced`), watched past its pace after the clean run: the act done
    // again from the device list just before the work is due must not set it off; done once it is due,
    // it sets each work off once; and so once more, from then.
    std::vector<Break> pacedWorkBroken();
    // What the user was shown in [from, to), and what it says of the case's end.
    struct Shown {
        int successes = 0;
        int reports = 0;  // the flow's own failure reports
        int layer = 0;    // the layers' alerts
        bool failureBeforeSuccess = false;
        bool failureAfterSuccess = false;
        bool successAfterRelaunch = false;
    };
    Shown whatWasShown(std::size_t from, std::size_t to) const;
    // What the case broke of the user's view: how it ended, what it left busy or disabled, what it
    // sent more often than the clean run.
    std::vector<Break> judge(const Shown& shown, bool success, bool sessionEnded,
                             const std::map<std::string, int>& writes,
                             const std::vector<std::weak_ptr<platform::ui::Control>>& touchable);
    // What the flow changed, against what it showed: a success shown leaves the change the clean run
    // made, once; a failure leaves nothing changed.
    std::vector<Break> effectBroken(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                    bool success) const;
    // The counts of the facets with a known rise (0 for the others).
    std::vector<long long> countsNow();
    std::vector<std::string> effectNow();
    // Where the lock and the service disagree on what the lock holds, by kind of thing.
    std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> gaps();
    // One case: the strikes armed from a fresh world, the flow run and drained, and every break
    // found, excused or not.
    struct Case {
        std::string name;
        bool succeeded = false;  // every line of the act was carried out
        bool success = false;    // the flow showed its success
        std::string failed;
        std::vector<Break> broken;
        std::string shown;
        std::string endScreen;
    };
    Case runCase(const std::vector<Strike>& strikes);
    // A refusal, status or radio fault the flow's screens tell by a text of their own (`kRefusalTexts`) is told by
    // it: in an alert or a message of the case, or on the screen it ends on. Judged for the last strike,
    // as one before it may keep the text from showing (a relaunch).
    std::vector<Break> toldOtherwise(std::size_t from, std::size_t to, const std::string& endScreen) const;
    // The act with its second password typed otherwise than its first, up to the touch that sends them:
    // none when the act types no password twice.
    static std::optional<Lines> mismatchedAct(const Lines& act);
    // The line that answers a question on a pop-up or a screen the other way: the pop-up's other
    // button, else the screen's back; none when it has neither.
    std::optional<std::string> otherTap(const std::string& accepting);
    // From a fresh world, the lines of the act, then (when `accepting` is given) the question on show
    // answered with its other button, and the world drained: what the answer broke; none when the
    // question has no other button. The question is an alert's, else a pop-up's or a screen's.
    std::optional<std::vector<Break>> otherAnswer(const std::string& name, const Lines& lines, const std::string& accepting,
                                                  bool inAlert = true);
    // After a failure that made something (a lock bound, a gateway added): once the user pulls the list
    // again, it is listed when the service lists it, and then it works.
    std::vector<Break> madeIsListedAsTheServiceListsIt();
    // Whether the strike's step came after the clean run's success (a step first met in a faulted
    // run: whether the step that led there did).
    bool afterTheSuccess(const Strike& strike) const;
    // --- The settings the screens show (Flow::shows) and the marks their lists show (kMarks).
    // The screen as it stands, its alerts closed: each view of a setting on show shows it as held,
    // each list of a mark on show carries it on the rows the truth says (after a failure, a list that
    // keeps what it read may show the truth of the first touch), and no list holds a row twice.
    std::vector<Break> screenDisagrees(bool succeeded);
    // The user leaves to the device list and comes back: the list shows its settings and marks as
    // held; each list of a mark of the flow, reached from there, carries it as held; and then every view
    // of a setting of the flow's screens shows it as held.
    std::vector<Break> screenDisagreesAgain();
    // Coming back is judged after the first case of each kind of fault (the lock's statuses carried
    // out apart from the refusals).
    bool comesBackAfter(const std::vector<Strike>& strikes);
    std::set<std::pair<Fault, bool>> screensSampled;
    // --- Locks that differ (SweepDiffer.h): the user goes from the flow's lock to one that leaves out
    // what it has, and back.
    // How far along B's start the user gets, each line given half a minute (B is on nobody's radio);
    // what the screens show then, once all is done; none short of its `reach`.
    std::optional<std::string> onB(const Switch& change, std::size_t& reached);
    // The flow's start on its own lock, what its screen shows once all is done.
    std::string onA(std::string& failed);
    // What the phone keeps of its current lock: the keys the store's table names as the current lock's
    // or its details', and the details listed as kept (StoreScopes.h).
    static std::map<std::string, std::string> currentLockKept();
    // Each key kept otherwise than before, with both values.
    static std::map<std::string, std::string> keptOtherwise(const std::map<std::string, std::string>& before,
                                                            const std::map<std::string, std::string>& now);
    // What the requests, links and commands in [from, to) name of `a` while the user was on `b`.
    std::vector<Break> sentForOther(std::size_t from, std::size_t to, const Switch& change, const nlohmann::json& rowB,
                                    const nlohmann::json& rowA);
    // On the device list, scrolled down to B: B's row shows once, by its own name, with none of A's
    // values, and A's row alone shows A's name; each row's network state and battery level as the
    // service holds them.
    std::vector<Break> listShowsEachAsItself(const Switch& change, const std::set<std::string>& onlyA);
    // --- A second phone on the account (SweepOtherPhone.h): the flow from its start, the other phone's
    // change made before the row's line, and what the flow then showed, sent and left.
    std::vector<Break> withOtherPhone(const OtherPhoneChange& change);
    CleanRun clean;
    std::vector<Deeper> deeper;
    std::set<std::pair<Step::Kind, std::string>> deeperWhats;
    std::vector<Secret> secrets;  // those the case handles
    std::set<std::string> leaked;  // the leaks told in the case
};

// A flow's world (its account signed in) started before each test and ended after it, the flow the
// test's parameter.
class FlowWorldTest : public Judge, public ::testing::WithParamInterface<Flow> {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        startWorld();
    }
    void TearDown() override {
        endWorld();
        LockAppTest::TearDown();
    }
    const Flow& flow() const override { return GetParam(); }
};

}  // namespace sweep
