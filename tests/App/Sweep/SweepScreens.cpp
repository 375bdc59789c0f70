// The settings a flow's screens show, against what the lock and the service hold.

#include "tests/App/Sweep/SweepScreens.h"

#include "Classes/ViewControllers/Update/FirmwareSupport.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Driver.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Platform/UIKit/TableView.h"
#include "Utils/WindowPresetHelper.h"
#include "tests/App/Sweep/SweepJudge.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

// The value is the view's own name followed by its state, so a view "sound" with the condition
// true gives "sound on"; settingsShown then looks for that text in the view's dump. The name is
// copied here, not moved, because both the setting and its function keep one. The condition runs
// at each call, against the truth passed then.
Shows switchShows(std::string name, std::string view, std::function<bool(const Truth&)> on, bool pending) {
    return {std::move(name), view,
            [view, on = std::move(on)](const Truth& truth) { return view + (on(truth) ? " on" : " off"); }, nullptr,
            nullptr, pending};
}

// A pending setting is passed over by settingsShown unless the caller says it must show, so a pick
// not yet saved is not held against the stored value.
Shows viewShows(std::string name, std::string view, std::function<std::string(const Truth&)> value, bool pending) {
    return {std::move(name), std::move(view), std::move(value), nullptr, nullptr, pending};
}

// The "row " prefix makes viewShown look for a table cell whose dump holds the text after it, not
// for a view of that name. `unknown`, when not null, is a text the row may show in place of the
// held value.
Shows rowShows(std::string name, std::string row, std::function<std::string(const Truth&)> value,
               const char* unknown) {
    return {std::move(name), "row " + std::move(row), std::move(value), nullptr, unknown};
}

// The empty view marks a setting of the device list: settingsShown reads it only with `onList`,
// and then looks for the held text on the screen as a whole.
Shows listShows(std::string name, std::function<std::string(const Truth&)> value) {
    return {std::move(name), "", std::move(value)};
}

// For a value that two sides hold, which may differ for a while: the screen passes when it shows
// either one. Only the value function of `other` is taken; its name, view and flags are dropped.
Shows withOtherSide(Shows setting, const Shows& other) {
    setting.also = other.value;
    return setting;
}

// The account is kept as a pointer and read at each call, so it must outlive the returned
// function. With a null account the query is not narrowed to a user, and the first row found
// decides.
std::function<bool(const Truth&)> reminderOn(std::string address, std::string kind, std::string name,
                                             const Account* account) {
    return [=](const Truth& truth) {
        std::string sql = "SELECT s.value FROM lock_reminder_settings s JOIN locks USING (lock_id) WHERE address = ?"
                          " AND s.kind = ? AND s.name = ?";
        // The values stand in the order of the question marks; the user's id goes last because its
        // condition is appended last.
        std::vector<std::string> bound = {address, kind, name};
        if (account) {
            sql += " AND s.user_id = ?";
            bound.push_back(userIdOf(*truth.service, account->mobile));
        }
        const auto values = serviceRowsOf(truth, sql, bound);
        // A reminder counts as on until it is turned off: no row gives true, and so does a first
        // value other than "N".
        return values.empty() || values.front() != "N";
    };
}

// Read from the simulated lock's own state at the moment of the call, so after an update it gives
// the new version even if the service has not been told.
std::function<std::string(const Truth&)> firmwareOf(std::string address) {
    return [address = std::move(address)](const Truth& truth) {
        return firmware_update::intValueToVersionString(truth.device(address)->engine().state().softwareVersion);
    };
}

// The service's side of the same version, from the profile it stores for the lock; "(none)" when
// it has no profile row. It can differ from firmwareOf until the new version is reported.
std::function<std::string(const Truth&)> firmwareToldOf(std::string address) {
    return [address = std::move(address)](const Truth& truth) {
        const auto told = serviceRowsOf(truth,
                                        "SELECT json_extract(info, '$.software_version') FROM lock_profiles"
                                        " JOIN locks USING (lock_id) WHERE address = ?",
                                        address);
        return told.empty() ? std::string("(none)")
                            : firmware_update::intValueToVersionString(std::stoll(told.front()));
    };
}

// An audio mode of 0 is sound on; every other mode reads as off.
std::function<bool(const Truth&)> soundOn(std::string address) {
    return [address = std::move(address)](const Truth& truth) {
        return truth.device(address)->engine().state().audioMode == 0;
    };
}

// The table is chosen once, when the function is built; the row is looked up afresh at each call,
// by the lock's address and the holder's name. With no such row the text is "(none)".
std::function<std::string(const Truth&)> windowEdgeOf(std::string address, std::string holder, bool end, bool time,
                                                      WindowsOf of) {
    const bool members = of == WindowsOf::Members;
    const std::string sql = members ? std::string("SELECT ") + (end ? "valid_until" : "valid_from") +
                                          " * 1000 FROM lock_members JOIN locks USING (lock_id) WHERE address = ?"
                                          " AND remark_user_name = ?"
                                    : std::string("SELECT ") + (end ? "valid_time_end" : "valid_time_start") +
                                          " FROM keypad_passwords JOIN locks USING (lock_id) WHERE address = ?"
                                          " AND pwd_user_name = ?";
    return [=](const Truth& truth) {
        const auto edges = serviceRowsOf(truth, sql, std::vector<std::string>{address, holder});
        if (edges.empty()) return std::string("(none)");
        // Both queries yield milliseconds: the members' columns hold seconds and are multiplied by
        // 1000 in the SQL. A member's 1700000000 comes out as 1700000000000 and becomes
        // 1700000000000000 microseconds here. Changing one factor without the other puts the
        // window's dates far off.
        const platform::Micros when = std::stoll(edges.front()) * 1000;
        return time ? WindowPresetHelper::timeText(when) : WindowPresetHelper::dateText(when);
    };
}

// A keypad password stored without its digits reads as an empty text, which keeps it apart from
// "(none)", the answer when the holder has no row.
std::function<std::string(const Truth&)> keypadDigitsOf(std::string address, std::string holder) {
    return [=](const Truth& truth) {
        const auto digits = serviceRowsOf(truth,
                                          "SELECT IFNULL(pwd_text, '') FROM keypad_passwords JOIN locks USING (lock_id)"
                                          " WHERE address = ? AND pwd_user_name = ?",
                                          std::vector<std::string>{address, holder});
        return digits.empty() ? std::string("(none)") : digits.front();
    };
}

// The newest password of the kind on that lock whose state is not failed, newest meaning the
// highest id. With ids 4 (good) and 7 (failed), the digits of 4 are returned, since a failed
// attempt replaces nothing.
std::function<std::string(const Truth&)> passwordDigitsOf(std::string address, int kind) {
    return [=](const Truth& truth) {
        const auto digits = serviceRowsOf(truth,
                                          "SELECT IFNULL(pwd_text, '') FROM passwords p JOIN locks USING (lock_id)"
                                          " WHERE address = ? AND p.kind = ? AND p.id = (SELECT MAX(id) FROM passwords q"
                                          " WHERE q.lock_id = p.lock_id AND q.kind = p.kind AND q.state <> 'failed')",
                                          std::vector<std::string>{address, std::to_string(kind)});
        return digits.empty() ? std::string("(none)") : digits.front();
    };
}

// The account's number is copied into the function, so unlike in reminderOn the account need not
// outlive it.
std::function<std::string(const Truth&)> nameListed(const Account& account, std::string address) {
    return [mobile = std::string(account.mobile), address = std::move(address)](const Truth& truth) {
        const auto locks = locksOf(*truth.service, mobile);
        const auto it = locks.find(address);
        return it == locks.end() ? std::string("(not listed)") : it->second;
    };
}

namespace {

// What the view of the setting shows, as the screen dump prints it; nothing when it is not on show.
std::optional<std::string> viewShown(const std::string& view, platform::ui::Driver& ui) {
    // rfind from position 0 tests only the start of the text, so a view whose name has "row "
    // further in is still looked up by name.
    if (view.rfind("row ", 0) != 0) {
        auto found = ui.find(view);
        if (!found || !found->isShown()) return std::nullopt;
        return platform::ui::dumpView(found);
    }
    const auto text = view.substr(4);
    std::optional<std::string> row;
    for (const auto& window : platform::ui::Application::shared().windows())
        platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& v) {
            // The first matching cell stands. The walk starts anew for each window, and without
            // this check a match in a later window would replace it.
            if (row) return false;
            if (!v->isShown() || !std::dynamic_pointer_cast<platform::ui::TableViewCell>(v)) return true;
            auto dump = platform::ui::dumpView(v);
            if (dump.find(text) == std::string::npos) return true;
            row = std::move(dump);
            return false;
        });
    return row;
}

}  // namespace

// One call judges either the device list's settings or those of the flow's own screens, never
// both, as `onList` says. With `mustShow` a view that is not on show is a break and pending
// settings are judged too; without it both are passed over, since a case may end on another
// screen.
std::vector<Break> settingsShown(const Flow& flow, const Truth& truth, platform::ui::Driver& ui, bool onList,
                                 bool mustShow, const std::string& when) {
    std::vector<Break> broken;
    for (const auto& setting : flow.shows) {
        if (setting.view.empty() != onList) continue;
        const auto held = setting.value(truth);
        if (onList) {
            if (!ui.exists(held))
                broken.push_back({"the device list does not show " + setting.name + " as held " + when,
                                  "they hold \"" + held + "\"\n" + ui.dump()});
            continue;
        }
        if (setting.pending && !mustShow) continue;
        const auto shown = viewShown(setting.view, ui);
        if (!shown) {
            if (mustShow) broken.push_back({setting.name + " does not show " + when, setting.view + "\n" + ui.dump()});
            continue;
        }
        // Without a second side `other` is the held value again, so the test below needs no case
        // of its own and the message names the value once.
        const auto other = setting.also ? setting.also(truth) : held;
        if (shown->find(held) == std::string::npos && shown->find(other) == std::string::npos &&
            !(setting.unknown && shown->find(setting.unknown) != std::string::npos))
            broken.push_back({"the screen shows " + setting.name + " otherwise than held " + when,
                              "it shows: " + *shown + "\nthe lock and the service hold: " + held +
                                  (other == held ? "" : " / " + other)});
    }
    return broken;
}

// The window of the holder's period password, on its detail screen: a pick stays there to be saved again.
std::vector<Shows> windowShown(const std::string& address, const std::string& holder, WindowsOf of) {
    // The period password's detail names its buttons by edge and kind, the member's form by edge.
    const auto button = [of](bool end, bool time) {
        // A member's start day gives "beginDateBtn" and its end time "endTimeBtn"; a period
        // password's give "startTimeDateButton" and "endTimeTimeButton". These must match the
        // names the screens give their buttons, or viewShown finds nothing.
        if (of == WindowsOf::Members) return std::string(end ? "end" : "begin") + (time ? "TimeBtn" : "DateBtn");
        return std::string(end ? "end" : "start") + (time ? "TimeTimeButton" : "TimeDateButton");
    };
    std::vector<Shows> shown;
    for (const bool end : {false, true})
        for (const bool time : {false, true})
            shown.push_back(viewShows(std::string("the window's ") + (end ? "end" : "start") + (time ? " time" : " day"),
                                      button(end, time), windowEdgeOf(address, holder, end, time, of), true));
    return shown;
}

// ---- The judge's reading of the screens: the settings and marks they show, the paged lists.

std::vector<Break> Judge::pagedListsBroken() {
    // Each list of this flow is read twice: once whole, then with its second page one row short. A
    // list that cannot be reached is reported and the next one is tried.
    std::vector<Break> broken;
    for (const auto& list : kPagedLists) {
        if (flow().name != std::string(list.flow)) continue;
        backToList();
        std::string failed;
        if (!run(list.to, failed)) {
            broken.push_back({std::string(list.name) + " could not be reached", failed});
            continue;
        }
        // Taken once the list is reached and used for both readings. The size check that follows
        // passes 45 rows at 20 a page, but reports 40 (no third page) and 60 (a full last page).
        // It does not stop the reading.
        const auto expected = list.rows(truth(), flow().account);
        // Past a full page after the first, to a last page part full: a full page is not the last.
        if (expected.size() <= 2 * list.page || expected.size() % list.page == 0)
            broken.push_back({std::string(list.name) + " holds " + std::to_string(expected.size()) +
                              " rows, not two full pages of " + std::to_string(list.page) + " and part of a third"});
        if (const auto differ = listDiffers(expected))
            broken.push_back({std::string(list.name) + " does not show every row once, in order", *differ});
        // Read again with its second page cut short (a row the service filtered out, its total kept):
        // the list still reads on to the part-full page past it.
        // From its top, pulled, so that its pages are read afresh.
        backToList();
        // Scrolls until the command fails, at most 12 times, letting the world run after each
        // step.
        for (int i = 0; i < 12 && session->run("scroll up").ok; ++i) runFor(2);
        if (!run(list.to, failed) || !run({"refresh", "wait-gone <busy>"}, failed)) {
            broken.push_back({std::string(list.name) + " could not be read again", failed});
            continue;
        }
        // The refresh's requests must be over before the short page is armed; otherwise the
        // refresh itself could use it up, and not the page that scrolling loads next.
        drain(now());
        demo->service()->setNextShortPage(list.path, 1);
        const auto shown = listReadToItsEnd(expected);
        // One row missing is what the cut itself causes, so it is accepted; more than that means
        // the list took the short page for its last.
        if (const auto differ = rowsDiffer(shown, expected); differ && !showsAllButOne(shown, expected))
            broken.push_back({std::string(list.name) + " stops at its second page cut short", *differ});
    }
    backToList();
    return broken;
}

// Leaves out one expected row at a time and compares the rest. With A, B, C expected, A, C passes
// once B is left out, while A alone never does. An empty expectation gives false. It does not ask
// whether the full list shows, so callers compare that first.
bool showsAllButOne(const Rows& shown, const Rows& expected) {
    for (std::size_t left = 0; left < expected.size(); ++left) {
        auto but = expected;
        but.erase(but.begin() + std::ptrdiff_t(left));
        if (!rowsDiffer(shown, but)) return true;
    }
    return false;
}

std::optional<std::string> Judge::listDiffers(const Rows& expected) {
    return rowsDiffer(listReadToItsEnd(expected), expected);
}

// Scrolls down until the command fails, at most 12 times, so that further pages load. The texts do
// not filter the rows: they only tell listShown which table is meant.
Rows Judge::listReadToItsEnd(const Rows& texts) {
    for (int i = 0; i < 12; ++i) {
        if (!session->run("scroll down").ok) break;
        runFor(2);
    }
    return listShown(texts);
}

// Judges a case whose strike cut a page short, matching the struck path to a paged list. A strike
// on another path yields nothing.
std::vector<Break> Judge::shortPageBroken(const Strike& strike) {
    const auto list = std::find_if(kPagedLists.begin(), kPagedLists.end(), [&](const PagedList& l) {
        return l.path == tableName(strike.step.what);
    });
    if (list == kPagedLists.end()) return {};
    const auto expected = list->rows(truth(), flow().account);
    // The case may have ended on a screen without this list; with none of its rows on show there
    // is nothing to judge.
    if (listShown(expected).empty()) return {};
    const auto shown = listReadToItsEnd(expected);
    const auto differ = rowsDiffer(shown, expected);
    if (!differ || showsAllButOne(shown, expected)) return {};
    return {{std::string(list->name) + " stops at a page cut short", *differ + "\n" + session->dump()}};
}

// Of the tables on show, returns the rows of the one with the most rows that hold an expected
// text: with 3 in one and 5 in another, the second. A tie keeps the first met, and when no table
// has a match the result is empty, which shortPageBroken relies on.
Rows Judge::listShown(const Rows& texts) {
    Rows best;
    std::size_t most = 0;
    for (const auto& window : platform::ui::Application::shared().windows())
        platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
            auto table = std::dynamic_pointer_cast<platform::ui::TableView>(view);
            if (!table || !view->isShown()) return true;
            auto rows = tableRows(*table);
            const auto holds = std::count_if(rows.begin(), rows.end(), [&](const std::string& row) {
                return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return rowHolds(row, t); });
            });
            if (std::size_t(holds) > most) {
                most = std::size_t(holds);
                best = std::move(rows);
            }
            return true;
        });
    return best;
}

// Reads the screen as it stands, without navigating, so it has to run before screenDisagreesAgain,
// which leaves that screen. Views not on show and pending picks are no break here.
std::vector<Break> Judge::screenDisagrees(bool succeeded) {
    const auto when = "as the case left the screen";
    auto broken = settingsShown(flow(), truth(), session->driver(), false, false, when);
    for (auto& b : marksShown(flow(), truth(), session->dump(), !succeeded, marksAtFirstTouch, when))
        broken.push_back(std::move(b));
    for (auto& b : doubledInLists(when)) broken.push_back(std::move(b));
    return broken;
}

// Goes back to the device list and judges it, then opens and reads the list of each mark, and last
// returns to the flow's own screen. What was only shown but not stored comes to light once the
// screens are built again.
std::vector<Break> Judge::screenDisagreesAgain() {
    if (flow().shows.empty() && flow().marks.empty()) return {};
    const auto left = "once the user left the screen";
    backToList();
    auto broken = settingsShown(flow(), truth(), session->driver(), true, true, left);
    for (auto& b : marksShown(flow(), truth(), session->dump(), false, {}, left))
        broken.push_back(std::move(b));
    for (const auto& name : flow().marks) {
        const auto* mark = markNamed(name);
        // A mark that is not known by that name, or that has no way to its list in this truth, is
        // skipped without a break.
        const auto to = mark ? mark->to(truth(), flow()) : std::nullopt;
        if (!to) continue;
        backToList();
        std::string failed;
        if (!run(*to, failed)) {
            broken.push_back(
                {"the list of " + name + " could not be reached again", failed + "\n" + session->dump()});
            continue;
        }
        drain(now());
        for (auto& b : markReadBack(*mark, flow(), truth(), session->dump(), left))
            broken.push_back(std::move(b));
        // And down the list a page at a time, as the user reads on: rows shown again in reused
        // cells, and pages loaded on the way.
        for (int page = 1; page <= kMarkPages && session->run("scroll down").ok; ++page) {
            // Scrolling may have started a load; the world is drained first so that the dump is
            // not taken halfway through it.
            drain(now());
            for (auto& b : markReadBack(*mark, flow(), truth(), session->dump(),
                                        std::string(left) + ", " + std::to_string(page) + " pages down"))
                broken.push_back(std::move(b));
        }
    }
    // With no setting outside the device list there is nothing to compare on the flow's screen, so
    // it is not opened again.
    if (std::none_of(flow().shows.begin(), flow().shows.end(), [](const Shows& s) { return !s.view.empty(); }))
        return broken;
    backToList();
    std::string failed;
    // The way back is the flow's own `backTo` when it has one, worked out from the present truth;
    // else its resume lines; else, when those are empty, the lines that first led to it.
    const auto back = flow().backTo ? flow().backTo(truth()) : flow().resume.empty() ? flow().to : flow().resume;
    if (!run(back, failed)) {
        broken.push_back({"the flow's screen could not be reached again", failed + "\n" + session->dump()});
        return broken;
    }
    drain(now());
    // Now each view must show and pending settings count as well: the screen was opened afresh, so
    // a pick that was never saved no longer explains a difference.
    for (auto& b : settingsShown(flow(), truth(), session->driver(), false, true, "once the user came back"))
        broken.push_back(std::move(b));
    return broken;
}
}  // namespace sweep
