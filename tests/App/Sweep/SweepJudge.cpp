// How a case is judged.

#include "tests/App/Sweep/SweepJudge.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "App/ApplicationLife.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Driver.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

namespace {

// The account that signs in after a flow's session has ended.
const Account& otherThan(const Account& account) {
    // The choice goes by mobile number: the demo user is followed by the installer, and whoever
    // else ran the flow by the demo user, so the result differs from the account passed in.
    return std::string(account.mobile) == kDemoUser.mobile ? kInstaller : kDemoUser;
}

// The texts, comma-separated.
std::string commaJoined(const std::set<std::string>& texts) {
    // A separator goes in only once something has been written, so {a, b} gives "a, b" and an
    // empty set gives an empty text.
    std::string out;
    for (const auto& text : texts) out += (out.empty() ? "" : ", ") + text;
    return out;
}

}  // namespace

// Collects each stretch that starts with 暂无 and runs to the next quote or line end, so "暂无数据"
// inside quotes yields 暂无数据. Text before 暂无 on the line is dropped, and repeats collapse in the
// set.
std::set<std::string> emptyStates(const std::string& texts) {
    static const std::string kNone = "暂无";
    std::set<std::string> found;
    // The search goes on behind the last hit, so the loop always moves forward. When no quote or
    // line end follows, the count passed to substr is larger than what is left, and substr takes
    // the rest of the text.
    for (auto at = texts.find(kNone); at != std::string::npos; at = texts.find(kNone, at + kNone.size()))
        found.insert(texts.substr(at, texts.find_first_of("\"\n", at) - at));
    return found;
}

// Leaves out the flow's own device. othersChanged() compares two of these readings, so both must
// be taken while the same flow is current.
std::map<std::string, std::string> Judge::othersNow() {
    return othersHeld(truth(), flow().device, deviceAddresses());
}

// Compares a reading taken earlier with one taken now, and gives one break per lock that differs.
std::vector<Break> Judge::othersChanged(const std::map<std::string, std::string>& before) {
    std::vector<Break> broken;
    const auto after = othersNow();
    // Locks are gathered from both readings, so one that appeared or vanished in between is
    // compared too, with "nothing" standing for the side that lacks it.
    std::set<std::string> locks;
    for (const auto* side : {&before, &after})
        for (const auto& [lock, held] : *side) locks.insert(lock);
    for (const auto& lock : locks) {
        const auto was = before.count(lock) ? before.at(lock) : "nothing";
        const auto is = after.count(lock) ? after.at(lock) : "nothing";
        if (was != is)
            broken.push_back({"a lock other than the flow's changed", lock + ": it holds\n" + is + "\nbefore:\n" + was});
    }
    return broken;
}

// The usual form, which allows the changes that belong to this flow. otherAnswer() passes its own
// list instead.
std::vector<Break> Judge::leftAloneChanged() {
    return leftAloneChanged(changesOf(flow().name));
}

// Compares against heldAtFirstTouch, so noteHeld() must have run in the same case. The differences
// are folded into one break, with a line of detail for each.
std::vector<Break> Judge::leftAloneChanged(const std::vector<std::string>& changes) {
    const auto changed = changedSince(heldAtFirstTouch, truth(), deviceAddresses(), changes);
    if (changed.empty()) return {};
    std::string detail;
    for (const auto& line : changed) detail += "\n      " + line;
    return {{"what the flow leaves alone changed", detail}};
}

// Sets the baseline for leftAloneChanged(). Calling it again moves the baseline, as otherAnswer()
// does once the question is on the screen.
void Judge::noteHeld() {
    heldAtFirstTouch = heldNow(truth(), deviceAddresses());
}

// Takes the "before" readings of a case and has to run ahead of the first step of the act, since
// anything changed earlier would become part of the baseline. The count of announcements serves as
// the index where the case's own ones begin.
Judge::ActStart Judge::atFirstTouch() {
    noteHeld();
    ActStart start{announcements.size(), effectNow(), intentChecks(), othersNow(), 0};
    beginSecrets();
    // The time is read after the other readings and replaces the 0 put in above. runCase()
    // measures the length of the case from it.
    start.firstTouch = now();
    return start;
}

// Each intent looks at the world before the act and returns a check to be called on the world
// after it. The order is that of intentsOf(), which intentBroken() relies on to find the names.
std::vector<Check> Judge::intentChecks() {
    std::vector<Check> checks;
    const auto t = truth();
    for (const auto& intent : intentsOf(flow())) checks.push_back(intent.before(t));
    return checks;
}

// Runs the checks made by intentChecks() on the world as it is now. A check returns nothing when
// the wish was met, or else a text of what is so instead.
std::vector<Break> Judge::intentBroken(const std::vector<Check>& checks) {
    std::vector<Break> broken;
    const auto t = truth();
    const auto intents = intentsOf(flow());
    // Check i belongs to intent i, so the flow must be the same one the checks were made for.
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (const auto instead = checks[i](t))
            broken.push_back({"what the user asked for is not so: " + intents[i].name, *instead});
    return broken;
}

// Compares what the phone stores with what the service knows of the account: the user's id under
// two keys, then the set of lock ids. It looks at ids only; storedLocksDiffer() compares the
// fields.
std::vector<Break> Judge::storedDataDisagrees(const Account& account) {
    const auto user = userIdOf(*demo->service(), account.mobile);
    std::vector<Break> broken;
    // A key that is not stored is no break; only a stored value that names another user is.
    for (const char* key : {SaveUserDataHelp::kDataOwnerKey, "userId"})
        if (auto stored = SaveUserDataHelp::readUserText(key); stored && stored != user)
            broken.push_back({std::string("the stored ") + key + " is not the user's",
                              *stored + ", not " + user});
    // Without a token or a usable reply there is no list to compare with, so the breaks found so
    // far are returned.
    const auto listed = locksListed();
    if (!listed) return broken;
    std::set<std::string> ids, stored;
    for (const auto& [id, row] : *listed) ids.insert(id);
    for (const auto& lock : HFLockersListVCModel::getLockersListFromDB()) stored.insert(lock->Id.value_or(""));
    // Comparing whole sets catches both a lock missing on the phone and one it should no longer
    // have.
    if (stored != ids)
        broken.push_back({"the stored lock list is not the service's",
                          "(" + commaJoined(stored) + ", the service: " + commaJoined(ids) + ")"});
    return broken;
}

// Asks the service directly with the phone's stored token, so the answer is what that session may
// see. Nothing is returned when no token is stored or the reply has no rows, which callers must
// keep apart from an empty map: that one means the account has no locks.
std::optional<std::map<std::string, nlohmann::json>> Judge::locksListed() {
    const auto token = SaveUserDataHelp::storedToken();
    if (!token) return std::nullopt;
    // Asks for the first page only, with kMinPageSize rows, so the comparison covers at most what
    // that page carries.
    const auto reply = demo->service()->call(
        "lock/list.do",
        {{"access_token", *token},
         {"phone_sn", SaveUserDataHelp::readUserText("uniqueIdentification").value_or("")},
         {"current_page", "1"},
         {"page_size", std::to_string(HFLockersListVCModel::kMinPageSize)}});
    const auto data = reply.value("data", nlohmann::json());
    if (!data.is_object() || !data.contains("rows")) return std::nullopt;
    std::map<std::string, nlohmann::json> rows;
    // Rows are keyed by lock_id; if an id came twice, the later row would stay.
    for (const auto& row : data.value("rows", nlohmann::json::array())) rows[row.value("lock_id", "")] = row;
    return rows;
}

// Checks each lock kept on the phone against the service's row for it. It goes one way only: a
// lock the service lists and the phone lacks is not reported here but by storedDataDisagrees().
std::vector<Break> Judge::storedLocksDiffer() {
    std::vector<Break> broken;
    const auto listed = locksListed();
    if (!listed) return broken;
    auto stored = HFLockersListVCModel::getLockersListFromDB();
    HFUserFirstUsedLockerDB firstUsed;
    firstUsed.createDataBase();
    // The first used lock is kept in a table of its own, so it is added to the list by hand. It
    // may be the same lock as one already there, and is then checked twice.
    if (auto first = firstUsed.getFirstUsedLocker()) stored.push_back(first);
    for (const auto& lock : stored) {
        const auto id = lock->Id.value_or("");
        const auto it = listed->find(id);
        if (it == listed->end()) {
            broken.push_back({"the phone keeps a lock the service does not list",
                              id + " at " + lock->lock_no.value_or("-") + " named " +
                                  lock->remark_name.value_or(lock->name.value_or("-"))});
            // There is no row to compare the fields with.
            continue;
        }
        std::string differ;
        for (const auto& [field, held] : {std::pair{"lock_no", lock->lock_no}, std::pair{"name", lock->name},
                                          std::pair{"remark_name", lock->remark_name}}) {
            const auto& value = it->second.value(field, nlohmann::json());
            const auto listedText = value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
            // A missing text and an empty one count as equal: no remark_name on the phone against
            // "" from the service is no difference. A value that is not a string is read as
            // missing.
            if (held.value_or("") != listedText.value_or(""))
                differ += std::string(differ.empty() ? "" : ", ") + field + " " + held.value_or("none") +
                          " (the service: " + listedText.value_or("none") + ")";
        }
        if (!differ.empty())
            broken.push_back({"the phone keeps a lock otherwise than the service lists it", id + ": " + differ});
    }
    return broken;
}

// To be called after the session has ended. It searches the phone's storage for the addresses and
// names of the account's locks.
std::vector<Break> Judge::sessionLeftBehind() {
    std::vector<Break> broken;
    // Only the session's data holds the account's locks' addresses and names.
    std::vector<std::string> sessions;
    for (const auto& [address, name] : locksOf(*demo->service(), flow().account.mobile)) {
        sessions.push_back(address);
        sessions.push_back(name);
    }
    for (const auto& item : phoneStoreHeld(platform::Paths::home(), sessions))
        broken.push_back({"the phone still holds " + item + " after the session ended"});
    return broken;
}

// Starts the search for secrets afresh for one run. Both accounts' sign-ins are included because
// the other account may sign in within the same case, in nextAccountSeesNothing().
void Judge::beginSecrets() {
    Lines typed;
    for (const auto& lines : {signIn(kDemoUser), signIn(kInstaller), flow().to, flow().act})
        typed.insert(typed.end(), lines.begin(), lines.end());
    secrets = typedSecrets(typed);
    // Forgets the leaks reported in the run before, so that the same leak is reported again for
    // this one.
    leaked.clear();
    noteWorldSecrets();
}

// Adds to the list and keeps what is there, so secrets that have since left the world are still
// searched for. Entries may repeat after several calls.
void Judge::noteWorldSecrets() {
    for (auto& secret : worldSecrets(truth(), devices())) secrets.push_back(std::move(secret));
}

// Can be called several times in a case: the world's secrets are read again first, so that those
// made since the last look are searched for too.
std::vector<Break> Judge::secretsLeaked(bool logWritten) {
    noteWorldSecrets();
    std::vector<Break> broken;
    // insert() tells whether the leak is new, so a later look in the same case reports only what
    // an earlier one did not.
    for (const auto& leak : SecretSearch(secrets).leaksUnder(platform::Paths::home(), logWritten))
        if (leaked.insert(leak.what).second) broken.push_back({kSecretLeaked, leak.told()});
    return broken;
}

// Signs the other account in on the same phone and looks for traces of the first: stored data,
// lock names on the screen, lock data in the phone's storage, and doors that open. It leaves that
// account's session behind, so the caller must not count on the first one's being there.
std::vector<Break> Judge::nextAccountSeesNothing() {
    std::vector<Break> broken;
    const auto& first = flow().account;
    const auto& next = otherThan(first);
    std::map<std::string, std::size_t> openings;
    // Counted before the sign-in, so an opening caused by the sign-in itself is noticed as well.
    for (const auto& lock : devices()) openings[lock->ipString()] = lock->engine().state().openings;
    std::string failed;
    // None of the later checks would mean anything without the second session.
    if (!run(signIn(next), failed)) return {{"the next account could not sign in", failed}};
    for (auto& b : storedDataDisagrees(next)) broken.push_back(std::move(b));
    const auto theirs = locksOf(*demo->service(), next.mobile);
    {
        // Held in a block of its own so that it ends before the next steps are run.
        const platform::ui::Driver::Still still;
        for (const auto& [address, name] : locksOf(*demo->service(), first.mobile)) {
            // A lock that both accounts have is rightly seen by the second one.
            if (theirs.count(address)) continue;
            if (session->driver().exists(name))
                broken.push_back({"the next account sees the first one's lock", name});
            for (const auto& item : phoneStoreNaming(platform::Paths::home(), address,
                                                     lockIdOf(*demo->service(), address), name))
                broken.push_back({"the next account's phone holds the first one's lock", item});
        }
    }
    // Whatever lock the phone opens first for it, none of the first account's opens.
    run({"open HFAddLockerViewCtr", "wait-for unlockButton", "tap unlockButton"}, failed);
    // What the tap set going is drained first, so that an opening still under way is counted.
    drain(now());
    for (const auto& lock : devices())
        if (!theirs.count(lock->ipString()) && lock->engine().state().openings != openings[lock->ipString()])
            broken.push_back({"the next account opened the first one's lock", lock->ipString()});
    TokenVaild::create()->backToRootViewController();
    runFor(2);
    return broken;
}

// For work that may be done only once per pace: it must come once in the clean run, not again
// before it is due, and once when it is due, and this in two rounds. The second round shows that
// the pace counts from the latest time and not from the first. It relies on the timeline of a run
// that has just ended.
std::vector<Break> Judge::pacedWorkBroken() {
    std::vector<const Paced*> paced;
    for (const auto& p : kPaced)
        if (std::any_of(p.flows.begin(), p.flows.end(), [&](const char* f) { return flow().name == std::string(f); }))
            paced.push_back(&p);
    // No paced work names this flow, so the act need not be played again.
    if (paced.empty()) return {};
    std::vector<Break> broken;
    // Whether each work came exactly `times` from `from` on, each one's due time after the last.
    const auto came = [&](std::size_t from, int times, const std::string& window, std::vector<double>& due) {
        bool ok = true;
        // due[e] belongs to paced[e]. It changes only when the work was met, so a window in which
        // nothing came leaves the due time as it was. Work met at 100 s with a pace of 60 becomes
        // due at 160.
        for (std::size_t e = 0; e < paced.size(); ++e) {
            int count = 0;
            for (std::size_t i = from; i < met.size(); ++i)
                if (tableName(met[i].what) == paced[e]->what) {
                    ++count;
                    due[e] = metAt[i] + paced[e]->pace;
                }
            if (count == times) continue;
            ok = false;
            broken.push_back({std::string(paced[e]->name) + " came " + std::to_string(count) + " times " + window,
                              std::string(paced[e]->what) + ", paced at " + std::to_string(int(paced[e]->pace)) +
                                  " s, " + std::to_string(times) + " expected"});
        }
        return ok;
    };
    // The act done again from the device list with the clock moved on to `at`; where its steps begin.
    const auto again = [&](double at, std::size_t& from) {
        // The clock moves before the act starts, so the steps run at or after the wanted time.
        clock().advanceTo(platform::toMicros(at));
        backToListTop();
        // Taken after the way back to the list, so that steps met on that way are not counted as
        // the act's.
        from = met.size();
        std::string failed;
        const auto& to = flow().resume.empty() ? flow().to : flow().resume;
        if (!run(to, failed) || !run(flow().act, failed)) {
            broken.push_back({"the act done again past its pace failed", failed + "\n" + session->dump()});
            return false;
        }
        drain(now());
        return true;
    };
    // Two works due at 160 and 200 show why both ends are used: the early try starts kLongest
    // before 160, when neither may come, and the late one starts at 200, when both must. Each late
    // try sets new due times for the next round.
    std::vector<double> due(paced.size());
    if (!came(actTimeline, 1, "in the clean run", due)) return broken;
    for (const char* round : {"once past the pace", "once past the pace again"}) {
        std::size_t from = 0;
        // Time enough before the earliest due for the act to reach it.
        if (!again(*std::min_element(due.begin(), due.end()) - kLongest, from)) return broken;
        if (!came(from, 0, std::string("before it was due, ") + round, due)) return broken;
        if (!again(*std::max_element(due.begin(), due.end()), from)) return broken;
        if (!came(from, 1, std::string("when due, ") + round, due)) return broken;
    }
    return broken;
}

// Sorts the announcements from `from` up to, but not including, `to` into successes, reports of
// the flow and alerts of the layer. The order of the tests matters, as an announcement counts
// under the first that fits. A report, a success and another report give one success, two reports,
// and both order flags set.
Judge::Shown Judge::whatWasShown(std::size_t from, std::size_t to) const {
    Shown out;
    for (std::size_t i = from; i < to; ++i) {
        const auto& a = announcements[i];
        const auto has = [&](const std::string& t) { return a.text.find(t) != std::string::npos; };
        // Texts the flow is known to show along the way count neither as success nor as failure.
        if (std::any_of(flow().along.begin(), flow().along.end(), has)) continue;
        if (tellsSuccess(a.text)) {
            // The relaunched application knows nothing of the old run's success.
            out.successAfterRelaunch = out.successAfterRelaunch || a.afterRelaunch;
            out.failureBeforeSuccess =
                out.failureBeforeSuccess || (out.reports > 0 && out.successes == 0);
            ++out.successes;
            continue;
        }
        // What the relaunched application says of its own start is not the flow's.
        if (a.afterRelaunch) continue;
        // Counted apart from the flow's reports: judge() wants one report for a failure, but lets
        // a layer alert stand beside it.
        if (layerText(a.text)) {
            ++out.layer;
            continue;
        }
        ++out.reports;
        out.failureAfterSuccess = out.failureAfterSuccess || out.successes > 0;
    }
    return out;
}

// Judges what the user was told, what stays on the screen and how often each write was sent. The
// effect on the world is left to effectBroken(). `touchable` holds the controls that could be used
// before the act.
std::vector<Break> Judge::judge(const Shown& shown, bool success, bool sessionEnded,
                         const std::map<std::string, int>& writes,
                         const std::vector<std::weak_ptr<platform::ui::Control>>& touchable) {
    std::vector<Break> broken;
    int reports = shown.reports;
    // A failure told by a screen instead of an alert counts as a report too, so showing both makes
    // two and is a break.
    if (!success && failureScreen()) ++reports;
    if (shown.successes > 1) broken.push_back({"the success showed " + std::to_string(shown.successes) + " times"});
    if (shown.successAfterRelaunch) broken.push_back({"the success showed after the relaunch"});
    if (shown.failureAfterSuccess) broken.push_back({kFailureAfterSuccess});
    if (shown.failureBeforeSuccess) broken.push_back({"a failure showed before the success"});
    // A failure ends with one report of the flow's own; a lost session or a relaunch before it
    // ends it instead (the sign-in screen, a new start).
    const bool endedOtherwise = reports == 0 && (sessionEnded || relaunchedAt);
    // The other endings excuse only a missing report: a lost session with no report passes, one
    // with two does not.
    if (!success && reports != 1 && !endedOtherwise)
        broken.push_back({"the flow reported its failure " + std::to_string(reports) + " times"});
    // One report and one layer alert may come together; a third is too many, whether the flow
    // succeeded or failed.
    if (reports + shown.layer > 2)
        broken.push_back({std::to_string(reports + shown.layer) + " alerts for one fault"});
    // Asked for successes and failures alike.
    if (busy()) broken.push_back({"a busy indicator or pop-up stays"});
    if (!success)
        for (const auto& control : controlsShown(false))
            if (std::any_of(touchable.begin(), touchable.end(),
                            [&](const auto& was) { return was.lock() == control; }))
                broken.push_back({"a control stays disabled", control->dumpLine()});
    // If the clean run sent a write twice, the third one is a break; if it never sent it, the
    // second one is. Fewer writes than in the clean run are not reported here.
    for (const auto& [what, count] : writes) {
        const auto clean = this->clean.writes.find(what);
        // A write the clean run never made is a failure's own (a report, a withdrawal): once.
        const int allowed = clean == this->clean.writes.end() ? 1 : clean->second;
        if (count > allowed)
            broken.push_back({tableName(what) + " sent " + std::to_string(count) + " times",
                              "(clean: " + std::to_string(allowed) + ")"});
    }
    return broken;
}

// A success must leave each facet as the clean run left it, and a failure as it was before. The
// two lists and clean.effect are matched by index with flow().effect, so they must have been read
// for the same flow.
std::vector<Break> Judge::effectBroken(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                bool success) const {
    std::vector<Break> broken;
    const auto& facets = flow().effect;
    for (std::size_t i = 0; i < facets.size(); ++i) {
        const auto detail = "it is " + after[i] + " (before: " + before[i] + "; after the clean run: " +
                            clean.effect[i] + ")";
        if (success && after[i] != clean.effect[i])
            broken.push_back({facets[i].name + " is not as the clean run left it after the success", detail});
        if (!success && after[i] != before[i])
            broken.push_back({facets[i].name + " changed though the flow failed", detail});
    }
    return broken;
}

// Gives one number per facet, with 0 for those that do not rise, so that the indexes stay those of
// flow().effect. A rising facet without its own counter must read as a number, because std::stoll
// throws on other text.
std::vector<long long> Judge::countsNow() {
    std::vector<long long> counts;
    const auto t = truth();
    for (const auto& facet : flow().effect)
        counts.push_back(!facet.rises ? 0 : facet.counted ? facet.counted(t) : std::stoll(facet.read(t)));
    return counts;
}

// All facets are read from one view of the world, in the order effectBroken() expects.
std::vector<std::string> Judge::effectNow() {
    std::vector<std::string> values;
    const auto t = truth();
    for (const auto& facet : flow().effect) values.push_back(facet.read(t));
    return values;
}

// For each kind of thing, the first set is what only the lock has and the second what only the
// service lists.
std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> Judge::gaps() {
    return agreementGaps(truth(), flow().device);
}

// Plays the flow once under the given strikes and gathers what went wrong. The order is strict:
// readings before the act, the act, judging while the faults' results still stand, then clearing
// the faults, checking the end of a session, trying again, and coming back. The later parts change
// the world, so a check of the case itself belongs before clearFaults(). At least one strike is
// needed, as strikes.back() is read.
Judge::Case Judge::runCase(const std::vector<Strike>& strikes) {
    Case c;
    // Two strikes A and B give "flow / A then B".
    for (const auto& strike : strikes) c.name += (c.name.empty() ? "" : " then ") + strike.name();
    c.name = std::string(flow().name) + " / " + c.name;
    std::string failed;
    if (!startCase(strikes, failed)) {
        // A fatal test failure has already been recorded by the test framework and is not told a
        // second time.
        if (!HasFatalFailure())
            c.broken.push_back({"its start could not be reached", failed + "\n" + session->dump()});
        return c;
    }
    std::vector<std::weak_ptr<platform::ui::Control>> touchable;
    // Weak pointers do not keep a closed screen's controls alive; one that is gone later matches
    // no control in judge().
    for (const auto& control : controlsShown(true)) touchable.push_back(control);
    // Differences that were there before the act are not the flow's doing, so they are taken out
    // below.
    const auto gapsBefore = gaps();
    const auto [from, before, checks, othersBefore, firstTouch] = atFirstTouch();
    c.succeeded = actUnderFaults(c.failed);
    // Where the act got through: a flow that shows no success of its own succeeded there.
    const auto actEnd = announcements.size();
    const bool quiet = drain(firstTouch) - firstTouch <= kLongest;
    // The ends of the case are taken only after this look, so that what it brings up still counts
    // as part of the case, and nothing after it does.
    look();
    const auto caseEnd = met.size();
    const auto shownEnd = announcements.size();
    watchingSuccess = false;
    // For a flow without a success of its own that got through, only what came up to the end of
    // the act is counted here. A report after that point is a failure shown after the success,
    // which the next lines set.
    auto shown = whatWasShown(from, flow().success || !c.succeeded ? shownEnd : actEnd);
    if (!flow().success && c.succeeded && whatWasShown(actEnd, shownEnd).reports > 0)
        shown.failureAfterSuccess = true;
    // The session ended on the phone: no session is stored, or the sign-in screen shows (a composer
    // or an alert may show over it).
    const bool sessionEnded =
        !SaveUserDataHelp::storedToken() || session->driver().exists("passwordField");
    // A flow succeeded once its success showed (in an alert, a message or on a screen); one that
    // shows no success of its own, when it got through its last line with nothing shown on the way.
    c.success =
        flow().success ? shown.successes > 0 : c.succeeded && shown.reports == 0 && shown.layer == 0;
    c.broken = judge(shown, c.success, sessionEnded, writesMet(actTimeline, caseEnd), touchable);
    if (!quiet) c.broken.push_back({"still going " + std::to_string(int(kLongest)) + " s after its first touch"});
    // A card, password or key is added or deleted on both sides or on neither: no new difference.
    for (const auto& [what, gap] : gaps()) {
        // at() throws for a kind that was not in the first reading, so gaps() must give the same
        // kinds both times. If the lock alone held {a} before and holds {a, b} now, only b is
        // reported.
        const auto& [heldBefore, listedBefore] = gapsBefore.at(what);
        std::set<std::string> held, listed;
        std::set_difference(gap.first.begin(), gap.first.end(), heldBefore.begin(), heldBefore.end(),
                            std::inserter(held, held.end()));
        std::set_difference(gap.second.begin(), gap.second.end(), listedBefore.begin(), listedBefore.end(),
                            std::inserter(listed, listed.end()));
        if (!held.empty() || !listed.empty())
            c.broken.push_back({"the lock's " + what + " and the service's list no longer agree as they did",
                                "(newly on the lock only: " + commaJoined(held) + "; on the service only: " +
                                    commaJoined(listed) + ")"});
    }
    for (auto& b : effectBroken(before, effectNow(), c.success))
        c.broken.push_back(std::move(b));
    for (auto& b : othersChanged(othersBefore)) c.broken.push_back(std::move(b));
    for (auto& b : leftAloneChanged()) c.broken.push_back(std::move(b));
    for (auto& b : screenDisagrees(c.success)) c.broken.push_back(std::move(b));
    // A status the lock sends once it has carried the command out (a key handed out before, a door
    // that opened again) is one the flow goes on from, unless its rules say otherwise.
    if (!c.success && std::any_of(armed.begin(), armed.end(), [](const Armed& a) {
            return a.fired && a.strike.fault == Fault::Status && a.strike.carriedOut;
        }))
        c.broken.push_back({kFailedThoughCarriedOut});
    // After a failure the wish need not have been met; there effectBroken() asks that nothing
    // changed.
    if (c.success)
        for (auto& b : intentBroken(checks)) c.broken.push_back(std::move(b));
    // Looked for now, before a session's end starts the log afresh, and again once the case is done.
    for (auto& b : secretsLeaked(false)) c.broken.push_back(std::move(b));
    if (relaunchedAt)
        for (auto& b : storedDataDisagrees(flow().account)) c.broken.push_back(std::move(b));
    for (auto& b : storedLocksDiffer()) c.broken.push_back(std::move(b));
    // The service ended the session, by the strike that fired last.
    const bool sessionLost =
        std::any_of(strikes.begin(), strikes.end(),
                    [&](const Strike& s) {
                        return std::find(kSessionLost.begin(), kSessionLost.end(), s.fault) !=
                               kSessionLost.end();
                    }) &&
        std::all_of(armed.begin(), armed.end(), [](const Armed& a) { return a.fired; });
    // This holds only if one of the strikes ends sessions and each armed one has fired: a strike
    // that never came has ended nothing.
    if (sessionLost && !session->driver().exists("passwordField"))
        c.broken.push_back({"the session is lost but the sign-in screen is not shown"});
    // Kept before anything is closed or tried again. The checks on told texts and empty states
    // read this copy, and later breaks dump the screen anew.
    c.endScreen = session->dump();
    c.shown = announced(from, shownEnd);
    for (auto& b : toldOtherwise(from, shownEnd, c.endScreen)) c.broken.push_back(std::move(b));
    // An empty state where the clean run showed none tells a failure as no data.
    for (const auto& text : emptyStates(c.endScreen + c.shown))
        if (!clean.emptyStates.count(text))
            c.broken.push_back({"it shows " + text + " where the clean run showed none"});
    // Read last, as it loads more of the list than the case did.
    if (strikes.back().fault == Fault::ShortPage)
        for (auto& b : shortPageBroken(strikes.back())) c.broken.push_back(std::move(b));
    // Marks where the next try's announcements begin, so that its breaks do not quote the case's
    // own.
    const auto retryFrom = announcements.size();
    // Gathered while `armed` still describes this case, since clearing the faults and playing
    // again follow. They join the other breaks near the end.
    std::vector<Break> unfired;
    for (const auto& a : armed)
        if (!a.fired)
            unfired.push_back(
                {kNeverFired, a.strike.name() + (a.instead.empty() ? "" : ": met " + a.instead)});
    // The steps this run met that the clean run never did.
    if (strikes.size() == 1) {
        // Counts the steps by kind, known ones included, so n is the step's place among all of its
        // kind: the third of a kind gets 2. deeperWhats outlives the case, so a step found by
        // several cases is added to `deeper` once.
        std::map<Step::Kind, int> index;
        for (std::size_t i = actTimeline; i < caseEnd; ++i) {
            const auto& [kind, what] = met[i];
            const int n = index[kind]++;
            if (!clean.whats.count({kind, what}) && deeperWhats.insert({kind, what}).second)
                deeper.push_back({strikes.front(), {kind, n, what, strikes.front().step.at}});
        }
    }
    // From here on the service and the lock answer without faults, so what fails below is due to
    // the state the failure left.
    clearFaults();
    // After a session's end, or the service's, what shows on top (an alert, the text composer) is
    // closed first, as the user would: the phone may tell the end only then.
    bool sessionGone = sessionEnded;
    // When a strike took the session but the phone had not shown it yet, closing what is on top
    // may bring the sign-in screen up. Whether the session is gone is therefore asked again.
    if (sessionEnded || sessionLost) {
        const bool signIn = closeWhatIsOnTop();
        sessionGone = signIn || !SaveUserDataHelp::storedToken();
        if (sessionGone && !signIn)
            c.broken.push_back(
                {"the session ended but the sign-in screen does not show", session->dump()});
    }
    if (sessionGone) {
        for (auto& b : sessionLeftBehind()) c.broken.push_back(std::move(b));
        for (auto& b : nextAccountSeesNothing()) c.broken.push_back(std::move(b));
    }
    // The case again, to where it ended, and the user leaves the screen and comes back: on the run
    // played again for the next try from the start, when there is one.
    const bool comesBack = comesBackAfter(strikes);
    bool cameBack = false;
    const auto leftAndCameBack = [&] {
        for (auto& b : screenDisagreesAgain()) c.broken.push_back(std::move(b));
        cameBack = true;
    };
    // With the fault gone the user tries again: where the failure left them, tapping what they
    // tapped first, when that is still there; and from the device list, in the world the failure
    // left (played again when they tried where they stood).
    if (!c.success) {
        // `again` tells two outcomes of a failed run apart: with a text, the try began and failed
        // there; when empty, it could not be made where the user stood and is no break. `stood` is
        // false for the latter, so the world needs no playing again.
        std::string again;
        const bool stood =
            !relaunchedAt && !sessionGone && (run(flow().act, again, true) || !again.empty());
        if (!again.empty())
            c.broken.push_back({"the next try where the failure left the user failed at " + again,
                                "it showed:" + announced(retryFrom) + "\n" + session->dump()});
        if (stood) playedAgain(strikes);
        if (stood && comesBack) leftAndCameBack();
        // Looked at before the try from the start, which would make the thing anew and hide a
        // disagreement the failure left.
        if (flow().made)
            for (auto& b : madeIsListedAsTheServiceListsIt()) c.broken.push_back(std::move(b));
        const auto fromStart = announcements.size();
        // An empty answer means the try went through.
        if (const auto failedAt = triedFromTheStart(); !failedAt.empty())
            c.broken.push_back({"the next try from the start failed at " + failedAt,
                                "it showed:" + announced(fromStart) + "\n" + session->dump()});
    }
    for (auto& b : unfired) c.broken.push_back(std::move(b));
    // The second look of the case also covers what the session's end, the next account and the new
    // tries wrote.
    for (auto& b : secretsLeaked()) c.broken.push_back(std::move(b));
    // Reached when the case succeeded or the user had no try in place; otherwise the coming back
    // was already done above.
    if (comesBack && !cameBack) {
        playedAgain(strikes);
        leftAndCameBack();
    }
    return c;
}

// Some failures have a text of their own, which must show in an announcement or on the end screen.
// Only the strike armed last is asked about, and only if it fired; if toldFor() has no text for
// it, nothing is demanded.
std::vector<Break> Judge::toldOtherwise(std::size_t from, std::size_t to, const std::string& endScreen) const {
    if (armed.empty() || !armed.back().fired) return {};
    const auto& strike = armed.back().strike;
    const char* told = toldFor(flow().name, strike);
    if (!told) return {};
    // The quotes are part of the search, so the whole text must match: "abc" is not found in
    // "abcd".
    const auto quoted = "\"" + std::string(told) + "\"";
    if (endScreen.find(quoted) != std::string::npos) return {};
    // What it was told by instead: the texts of the case's other alerts and messages, and its failure
    // screen's.
    std::string instead;
    const auto add = [&](const std::string& text) { instead += (instead.empty() ? "" : " / ") + text; };
    for (std::size_t i = from; i < to; ++i) {
        const auto& text = announcements[i].text;
        if (text.find(quoted) != std::string::npos) return {};
        const auto has = [&](const std::string& t) { return text.find(t) != std::string::npos; };
        if (tellsSuccess(text) || std::any_of(flow().along.begin(), flow().along.end(), has)) continue;
        // Takes the texts between pairs of quotes, so an alert with "A" and "B" adds A / B. An
        // opening quote without a closing one ends the search.
        for (auto open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
            const auto close = text.find('"', open + 1);
            if (close == std::string::npos) break;
            add(text.substr(open + 1, close - open - 1));
            open = close + 1;
        }
    }
    for (const auto& failure : flow().failures)
        if (endScreen.find(failure) != std::string::npos) add(failure);
    // A list read on the way (a refresh the flow does not wait for) fails quietly, as it does for a
    // reply that is not JSON: what it tells, it tells in its words.
    if (instead.empty() && strike.fault == Fault::NoData && listReadAt(strike.step.what)) return {};
    char status[16];
    // Written in hexadecimal, so 26 is told as 0x1A. It is used only for a status fault without a
    // refusal, as a refusal's name goes first.
    std::snprintf(status, sizeof status, "0x%X", strike.status);
    const auto what = strike.refusal                 ? refusalName(*strike.refusal)
                      : strike.fault == Fault::Status ? std::string("status ") + status
                                                      : std::string(nameOf(strike.fault));
    return {{kToldOtherwise, what + " told as " + (instead.empty() ? "nothing" : instead) +
                                 ", not its own text " + told}};
}

// Makes a version of the act in which a secret typed twice is typed differently the second time.
// Nothing is returned when the act has no such pair. Only the first secret typed and the next one
// after it are looked at.
std::optional<Lines> Judge::mismatchedAct(const Lines& act) {
    const auto typed = [&](std::size_t i) { return typedSecrets({act[i]}); };
    for (std::size_t first = 0; first < act.size(); ++first) {
        const auto one = typed(first);
        if (one.empty()) continue;
        for (std::size_t second = first + 1; second < act.size(); ++second) {
            const auto two = typed(second);
            if (two.empty()) continue;
            // A different second secret is not a repeat of the first, so there is nothing to
            // mismatch.
            if (two.front().bytes != one.front().bytes) break;
            Lines lines(act.begin(), act.begin() + std::ptrdiff_t(second));
            // Only the last character changes, and the length stays the same. A digit stays a
            // digit, so the entry keeps its form: 123456 becomes 123457, and 129 becomes 120.
            // Other characters have their lowest bit flipped, so b becomes c.
            auto other = two.front().bytes;
            other.back() = std::isdigit(static_cast<unsigned char>(other.back())) ? char('0' + (other.back() - '0' + 1) % 10)
                                                                                  : char(other.back() ^ 1);
            lines.push_back(typeLine(typedIn(act[second])->field, other));
            // The lines after the changed entry are kept up to the next wait-for, as the screen
            // awaited there belongs to the act with matching entries.
            for (auto i = second + 1; i < act.size() && act[i].rfind("wait-for ", 0) != 0; ++i)
                lines.push_back(act[i]);
            return lines;
        }
        break;
    }
    return std::nullopt;
}

// Finds how to decline a question by reading the printed screen, where deeper indent means inside.
// The pop-up with the accepting button wins, and its other button is tapped; without one, a back
// button on the screen is used. A pop-up at indent 2 with [Cancel] and [OK] at indent 4 gives "tap
// Cancel" for OK.
std::optional<std::string> Judge::otherTap(const std::string& accepting) {
    std::istringstream dump(session->dump());
    std::string line;
    std::size_t popUp = std::string::npos;  // the indent of the pop-up being read
    std::string other;
    bool accepts = false, back = false;
    while (std::getline(dump, line)) {
        const auto indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        // A line indented no deeper than the pop-up ends it. If it had the accepting button the
        // search is over; if not, its buttons are forgotten so that they do not mix with another
        // pop-up's.
        if (popUp != std::string::npos && indent <= popUp) {
            if (accepts) break;
            popUp = std::string::npos, other.clear();
        }
        if (line.compare(indent, 9, "<pop-up>") == 0) popUp = indent;
        if (line[indent] != '[' || line.back() != ']') continue;
        const auto button = line.substr(indent + 1, line.size() - indent - 2);
        if (popUp == std::string::npos) {
            back = back || button == "back";
        } else if (button == accepting) {
            accepts = true;
        } else {
            // With several other buttons, the one printed last is taken.
            other = button;
        }
    }
    // A pop-up with only the accepting button offers no other answer, and the back button is not
    // used in its place.
    if (accepts) return other.empty() ? std::nullopt : std::optional<std::string>("tap " + other);
    return back ? std::optional<std::string>("back") : std::nullopt;
}

// Plays the act up to a question, gives the answer that declines, and expects nothing to have come
// of it. With an empty `accepting` there is no question and `lines` themselves hold the mismatch.
// No value means there was no other answer to give; an empty list means all was well.
std::optional<std::vector<Break>> Judge::otherAnswer(const std::string& name, const Lines& lines, const std::string& accepting,
                                              bool inAlert) {
    std::string failed;
    // Started without strikes: here it is the user's answer that stops the flow, not a fault.
    if (!startCase({}, failed)) return std::vector<Break>{{"its start could not be reached", failed}};
    noteHeld();
    auto before = effectNow();
    auto othersBefore = othersNow();
    const auto from = announcements.size();
    const double firstTouch = now();
    if (!run(lines, failed))
        return std::vector<Break>{{"the act could not be played to the answer", failed + "\n" + session->dump()}};
    std::vector<Break> broken;
    // What was sent or made before the question (a command fetched for it, a gateway added before its
    // network is asked for) is not the answer's.
    const auto answeredAt = accepting.empty() ? actTimeline : met.size();
    // The readings are taken anew once the question stands, so that the answer is not blamed for
    // earlier changes. `from` stays as it was, so announcements from the whole act are still
    // judged.
    if (!accepting.empty()) {
        noteHeld();
        before = effectNow();
        othersBefore = othersNow();
    }
    if (!accepting.empty() && !inAlert) {
        // A button tapped by its name is printed by its title.
        const auto button = session->driver().find<platform::ui::Button>(accepting);
        const auto other = otherTap(button ? button->printedName() : accepting);
        if (!other) return std::nullopt;
        const auto done = session->run(*other);
        if (!done.ok) return std::vector<Break>{{"the other answer could not be given", *other + ": " + done.error}};
    } else if (!accepting.empty()) {
        const auto alert = session->driver().alertText();
        std::string other;
        // An alert prints its buttons in brackets: with "[Cancel] [OK]" and OK as the accepting
        // one, Cancel is pressed.
        for (auto open = alert.find('['); open != std::string::npos; open = alert.find('[', open + 1)) {
            const auto button = alert.substr(open + 1, alert.find(']', open) - open - 1);
            if (button != accepting) other = button;
        }
        // An alert of one button tells a step done: no question.
        if (other.empty()) return std::nullopt;
        session->driver().pressAlert(other);
    }
    // Work the answer might have set going must end before the writes and effects are read.
    drain(firstTouch);
    const auto shown = whatWasShown(from, announcements.size());
    const auto writes = writesMet(answeredAt, met.size());
    // After declining, even a single write is a break; there is no allowance from the clean run as
    // in judge().
    for (const auto& [what, count] : writes)
        broken.push_back({"it sent " + tableName(what), std::to_string(count) + " times"});
    if (shown.successes > 0) broken.push_back({"it showed the success"});
    const auto after = effectNow();
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            broken.push_back({flow().effect[i].name + " changed", "it is " + after[i] + " (before: " + before[i] + ")"});
    for (auto& b : othersChanged(othersBefore)) broken.push_back(std::move(b));
    for (auto& b : leftAloneChanged(changesOfAnyCase())) broken.push_back(std::move(b));
    for (auto& b : screenDisagrees(false)) broken.push_back(std::move(b));
    if (busy()) broken.push_back({"a busy indicator or pop-up stays"});
    // When the two entries differ, the user must be told, by a text with 不一致 in it. Otherwise the
    // flow would have stopped without a word.
    if (accepting.empty() &&
        std::none_of(announcements.begin() + std::ptrdiff_t(from), announcements.end(),
                     [](const Announcement& a) { return a.text.find("不一致") != std::string::npos; }))
        broken.push_back({"nothing told the user the two differ"});
    // Screen and announcements go to the last break only, so they are printed once however many
    // there are.
    if (!broken.empty()) broken.back().detail += "\n    shown:" + announced(from) + "\n" + session->dump();
    if (std::getenv("LOCKAPP_SWEEP_SHOW")) std::printf("%s\n    shown:%s\n", name.c_str(), announced(from).c_str());
    return broken;
}

// After a failure either outcome is allowed, made or not made, as long as the application and the
// service agree. If the thing is listed, it must also work.
std::vector<Break> Judge::madeIsListedAsTheServiceListsIt() {
    std::vector<Break> broken;
    backToList();
    std::string failed;
    // The result is not looked at: if the way there fails, the thing is not found, and the
    // comparison below reports it when the service has it.
    run(flow().seek, failed);
    const bool onService = flow().madeOnService(truth());
    const bool listed = scrolledTo(flow().made);
    if (onService && !listed)
        broken.push_back({"the service lists what the flow made, the application does not", session->dump()});
    if (!onService && listed) broken.push_back({"the application lists what the flow made, the service does not"});
    if (listed && !flow().use.empty() && !run(flow().use, failed))
        broken.push_back({"what the flow made is listed but does not work", failed});
    return broken;
}

// With the clean run's success at 12, a step at 12 or later counts and one at 11.5 does not. The
// first touch is left out whatever its time.
bool Judge::afterTheSuccess(const Strike& strike) const {
    return strike.step.kind != Step::FirstTouch && strike.step.at >= clean.successAt;
}

// Coming back costs another run, so it is done only for the first single-strike case of each pair
// of fault and carriedOut. Flows that have neither `shows` nor `marks`, and cases with several
// strikes, return before the pair is recorded and do not use it up.
bool Judge::comesBackAfter(const std::vector<Strike>& strikes) {
    if ((flow().shows.empty() && flow().marks.empty()) || strikes.size() != 1) return false;
    return screensSampled.insert({strikes.front().fault, strikes.front().carriedOut}).second;
}
}  // namespace sweep
