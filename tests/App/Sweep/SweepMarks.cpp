// The marks the lists of the flows show, against what the devices and the service hold.

#include "tests/App/Sweep/SweepMarks.h"

#include <algorithm>
#include <set>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/App/Sweep/SweepCoverage.h"
#include "tests/App/Sweep/SweepDerived.h"
#include "tests/App/Sweep/SweepRuns.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

namespace {

constexpr const char* kSelected = "*";
const std::vector<std::string> kSignals = {"image TTV_dev_list_wifi_0", "image TTV_dev_list_wifi_1",
                                           "image TTV_dev_list_wifi_2", "image TTV_dev_list_wifi_3",
                                           "image TTV_dev_list_wifi_4"};
constexpr const char* kLockOffline = "image HF_lock_home_wifi_disconnect";
constexpr const char* kGatewayOffline = "image TTV_dev_list_wifi_offline";

std::vector<std::string> with(std::vector<std::string> looks, std::initializer_list<const char*> more) {
    looks.insert(looks.end(), more.begin(), more.end());
    return looks;
}

// The rows of the query, each a name and what follows it, split at the tab between them.
std::vector<std::pair<std::string, std::string>> namedRows(const Truth& truth, const std::string& sql,
                                                           const std::string& bound) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& row : serviceColumn(truth, sql, bound)) {
        const auto tab = row.find('\t');
        rows.push_back({row.substr(0, tab), tab == std::string::npos ? "" : row.substr(tab + 1)});
    }
    return rows;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> listedLocks(const Truth& truth, const Account& account,
                                                             const std::string& more) {
    return namedRows(
        truth,
        "SELECT COALESCE(NULLIF(COALESCE(r.remark_name, json_extract(p.info, '$.remark_name')), ''),"
        " l.address) || char(9) || " +
            more +
            " FROM users u JOIN locks l"
            " LEFT JOIN lock_members m ON m.lock_id = l.lock_id AND m.user_id = u.user_id"
            " LEFT JOIN lock_profiles p ON p.lock_id = l.lock_id"
            " LEFT JOIN lock_remarks r ON r.lock_id = l.lock_id AND r.user_id = u.user_id"
            " WHERE u.account = ? AND (l.owner = u.user_id OR m.user_id IS NOT NULL)",
        account.mobile);
}

namespace {

// The network a device is on, on its Wi-Fi list: every network it sees, and the one it is on, the only
// one marked.
MarkedRows networkOn(const Truth& truth, const Flow& flow) {
    const auto device = truth.device(flow.device);
    if (!device) return {};
    const auto& state = device->engine().state();
    MarkedRows rows;
    for (const auto& network : state.visibleNetworks) rows[network.ssid] = {};
    if (!state.wifiSsid.empty()) rows[state.wifiSsid] = {"\"已连接\""};
    return rows;
}

// The user's first-used lock, which the service keeps: marked on the lists of his locks when he has
// more than one.
MarkedRows firstUsed(const Truth& truth, const Flow& flow) {
    const auto locks = listedLocks(truth, flow.account,
                                   "EXISTS (SELECT 1 FROM lock_favourites f WHERE f.user_id = u.user_id"
                                   " AND f.lock_id = l.lock_id)");
    MarkedRows rows;
    for (const auto& [name, favourite] : locks)
        rows[name] = favourite == "1" && locks.size() > 1 ? std::vector<std::string>{kSelected}
                                                          : std::vector<std::string>{};
    return rows;
}

// The one-time passwords of the side door by holder: one that has ended carries its end as the list
// writes it, in China's time whatever the phone's zone ("12-16/13:08"; an earlier year's by its day).
MarkedRows passwordsEnded(const Truth& truth, const Flow&) {
    using namespace platform::date;
    const auto now = fromSeconds(double(truth.trueNow()));
    MarkedRows rows;
    for (const auto& [holder, end] :
         namedRows(truth,
                   "SELECT pwd_user_name || char(9) || IFNULL(valid_time_end, '') FROM keypad_passwords"
                   " JOIN locks USING (lock_id) WHERE address = ? AND pwd_type = '1' AND pwd_user_name <> ''",
                   DemoEnvironment::kSideLockAddress)) {
        rows[holder] = {};
        if (end.empty()) continue;
        const auto at = fromMillis(std::stoll(end));
        if (at >= now) continue;
        const bool earlierYear = format(at, "yyyy", kShanghai) != format(now, "yyyy", kShanghai);
        rows[holder] = {"\"" + format(at, earlierYear ? "yyyy-MM-dd" : "MM-dd/HH:mm", kShanghai) + "\""};
    }
    return rows;
}

// The gateways of the account as its gateway list names them (its remark, else its number), each
// with what follows the tab in `more`, a column of the gateway `g`.
std::vector<std::pair<std::string, std::string>> listedGateways(const Truth& truth, const Account& account,
                                                                const std::string& more) {
    return namedRows(
        truth,
        "SELECT COALESCE(NULLIF(json_extract(g.info, '$.remark_name'), ''), g.node_no) || char(9) || " +
            more + " FROM gateways g JOIN users u ON u.user_id = g.owner WHERE u.account = ?",
        account.mobile);
}

// No gateway is picked on the gateway list: a row the user tapped shows as any other once he is back.
MarkedRows noGatewayPicked(const Truth& truth, const Flow& flow) {
    MarkedRows rows;
    for (const auto& [name, node] : listedGateways(truth, flow.account, "''")) rows[name] = {};
    return rows;
}

// Whether a network state the service lists is the text of a whole number, and which.
std::optional<long long> wholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

// A lock's network state on the device list: online with a signal, or offline, as the service lists
// it; none for a state the phone does not know.
MarkedRows lockNetworkState(const Truth& truth, const Flow& flow) {
    MarkedRows rows;
    for (const auto& [name, status] :
         listedLocks(truth, flow.account, "IFNULL(json_extract(p.info, '$.comu_status'), '')")) {
        const auto state = wholeNumber(status);
        if (status.empty() || state == 1)
            rows[name] = {kLockOffline};
        else if (state == 0)
            rows[name] = kSignals;
        else
            rows[name] = {};
    }
    return rows;
}

// A lock's battery level on the device list: the newest reading uploaded, else the one the lock's
// profile holds, 0 for none.
MarkedRows lockBattery(const Truth& truth, const Flow& flow) {
    MarkedRows rows;
    for (const auto& [name, power] :
         listedLocks(truth, flow.account,
                     "COALESCE((SELECT CAST(h.power AS TEXT) FROM lock_power_history h WHERE h.lock_id = l.lock_id"
                     " ORDER BY h.id DESC LIMIT 1), json_extract(p.info, '$.power'), '')"))
        rows[name] = {"\"" + (power.empty() ? std::string("0") : power) + "%"};
    return rows;
}

// A member's name on the members tab: each row, known by the number it shows, carries the name the
// lock's members list gives it (the owner's name, a member's remark else the name), none for a member
// without either. A number named otherwise on two of the account's locks is not judged.
// The locks the account (`?1`) owns or holds a key to, as a list for SQL's IN.
const std::string kAccountsLocks =
    "(SELECT lock_id FROM locks WHERE owner = (SELECT user_id FROM users WHERE account = ?1) UNION"
    " SELECT lock_id FROM lock_members WHERE user_id = (SELECT user_id FROM users WHERE account = ?1))";

// Each row by its key, carrying the one look the truth gives its key; a key given two is not judged.
MarkedRows whereOneLook(const std::map<std::string, std::set<std::string>>& looks) {
    MarkedRows rows;
    for (const auto& [key, each] : looks)
        if (!key.empty() && each.size() == 1)
            rows[key] = each.begin()->empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{"\"" + *each.begin() + "\""};
    return rows;
}

MarkedRows memberNames(const Truth& truth, const Flow& flow) {
    const auto& locks = kAccountsLocks;
    std::map<std::string, std::set<std::string>> named;
    for (const auto& [mobile, name] :
         namedRows(truth,
                   "SELECT u.mobile || char(9) || IFNULL(IIF(u.user_id = l.owner, u.name,"
                   " COALESCE(m.remark_user_name, u.name)), '') FROM lock_members m JOIN locks l USING (lock_id)"
                   " JOIN users u ON u.user_id = m.user_id WHERE m.lock_id IN " + locks +
                       " UNION ALL SELECT u.mobile || char(9) || IFNULL(u.name, '') FROM locks l"
                       " JOIN users u ON u.user_id = l.owner WHERE l.lock_id IN " + locks,
                   flow.account.mobile))
        named[mobile].insert(name);
    return whereOneLook(named);
}

// A period password's window on its lists, in China's time whatever the phone's zone, each end to the
// minute ("2026-12-16 06:54\n2027-01-16 06:54" as the dump prints it), each row known by its holder's
// number. A number holding two windows is not judged.
MarkedRows periodWindows(const Truth& truth, const Flow& flow) {
    using namespace platform::date;
    const auto minute = [](const std::string& millis) {
        return format(fromMillis(std::stoll(millis)), "yyyy-MM-dd HH:mm", kShanghai);
    };
    std::map<std::string, std::set<std::string>> windows;
    for (const auto& [mobile, window] :
         namedRows(truth,
                   "SELECT pwd_user_mobile || char(9) || valid_time_start || ' ' || valid_time_end FROM keypad_passwords"
                   " WHERE pwd_type <> '1' AND valid_time_start IS NOT NULL AND valid_time_end IS NOT NULL"
                   " AND lock_id IN " + kAccountsLocks,
                   flow.account.mobile)) {
        const auto space = window.find(' ');
        windows[mobile].insert(minute(window.substr(0, space)) + "\\n" + minute(window.substr(space + 1)));
    }
    return whereOneLook(windows);
}

// A password's holder on its lists: each row, known by the number it was sent to, carries the name the
// service holds for it, none for one sent to a number alone. A number named otherwise on two passwords
// is not judged.
MarkedRows passwordHolders(const Truth& truth, const Flow& flow) {
    std::map<std::string, std::set<std::string>> named;
    for (const auto& [mobile, name] :
         namedRows(truth,
                   "SELECT pwd_user_mobile || char(9) || IFNULL(pwd_user_name, '') FROM keypad_passwords"
                   " WHERE lock_id IN " + kAccountsLocks,
                   flow.account.mobile))
        named[mobile].insert(name);
    return whereOneLook(named);
}

// Every level the device list may print, a reading of -1 (none taken) too.
std::vector<std::string> batteryLooks() {
    std::vector<std::string> looks;
    for (int level = -1; level <= 100; ++level) looks.push_back("\"" + std::to_string(level) + "%");
    return looks;
}

// The looks of a gateway's signal at the level the service holds: that level's, or any when it gives
// none the images tell apart ("-1": no reading).
std::vector<std::string> signalAt(const std::string& level) {
    const auto value = wholeNumber(level);
    if (level == "-1") return {kSignals.front()};
    return value && *value < long(kSignals.size()) ? std::vector<std::string>{kSignals[*value]} : kSignals;
}

// A gateway's network state on the gateway list: online at the signal level the service holds,
// offline, or none when the service lists none; a state it does not tell apart is not judged.
MarkedRows gatewayNetworkState(const Truth& truth, const Flow& flow) {
    MarkedRows rows;
    for (const auto& [name, state] :
         listedGateways(truth, flow.account,
                        "IFNULL(json_extract(g.info, '$.comu_status'), '') || ' ' ||"
                        " IFNULL(json_extract(g.info, '$.wifi_rssi'), '')")) {
        const auto status = state.substr(0, state.find(' '));
        if (status.empty())
            rows[name] = {};
        else if (status == "01")
            rows[name] = {kGatewayOffline};
        else if (status == "00")
            rows[name] = signalAt(state.substr(state.find(' ') + 1));
    }
    return rows;
}

// The flow's gateway on its details, as they read it when they open: its number's row offline, else at
// its signal level.
MarkedRows gatewayDetailsState(const Truth& truth, const Flow& flow) {
    const auto states =
        serviceColumn(truth,
                      "SELECT IFNULL(json_extract(info, '$.comu_status'), '') || ' ' ||"
                      " IFNULL(json_extract(info, '$.wifi_rssi'), '') FROM gateways WHERE node_no = ?",
                      flow.device);
    if (states.empty()) return {};
    const auto& state = states.front();
    return {{"网关编码:", state.substr(0, state.find(' ')) == "01"
                              ? std::vector<std::string>{kGatewayOffline}
                              : signalAt(state.substr(state.find(' ') + 1))}};
}

// From the device list, pulled afresh, to the details of the flow's gateway, by the name its list shows
// it by; none when the service lists no such gateway.
std::optional<Lines> toGatewayDetails(const Truth& truth, const Flow& flow) {
    const auto names = serviceColumn(truth,
                                     "SELECT COALESCE(NULLIF(json_extract(info, '$.remark_name'), ''), "
                                     "node_no) FROM gateways WHERE node_no = ?",
                                     flow.device);
    if (names.empty()) return std::nullopt;
    return Lines{"?tap 网关列表", "refresh", "scroll-to " + names.front(), "tap " + names.front(),
                 "wait-for WiFi设置"};
}

// From the device list to the Wi-Fi list of the flow's device: a gateway's through its details, a lock's
// through its settings; the list read and its word closed.
std::optional<Lines> toWifiList(const Truth& truth, const Flow& flow) {
    auto to = toGatewayDetails(truth, flow);
    if (to) {
        to->push_back("tap WiFi设置");
    } else {
        const auto locks = locksOf(*truth.service, flow.account.mobile);
        const auto lock = locks.find(flow.device);
        if (lock == locks.end()) return std::nullopt;
        to = Lines{"?tap 门锁列表",
                   "scroll-to " + lock->second,
                   "tap " + lock->second,
                   "wait-for 主页",
                   "tap 设置",
                   "wait-for 门锁设置",
                   "scroll wifi设置",
                   "tap wifi设置",
                   "wait-for WiFi设置说明",
                   "tap ensureButton"};
    }
    to->insert(to->end(), {"wait-for 获取WIFI列表成功", "alert 确定"});
    return to;
}

// A tab of the device list, pulled afresh, scrolled down to what the flow made when it makes something.
std::function<std::optional<Lines>(const Truth&, const Flow&)> onTab(const char* tab, bool pull) {
    return [tab, pull](const Truth&, const Flow& flow) -> std::optional<Lines> {
        Lines to = {std::string("?tap ") + tab};
        if (pull) to.push_back("refresh");
        if (flow.made) to.push_back(std::string("?scroll-to ") + flow.made);
        return to;
    };
}

// The row's name among the names: a text of the row, whole or before the role the device list adds
// (" (管理员)"); the longest when several are.
std::optional<std::string> rowName(const std::string& row, const MarkedRows& rows) {
    std::optional<std::string> found;
    for (const auto& [name, looks] : rows) {
        for (const auto& after : {"\"", " ("})
            if (row.find("\"" + name + after) != std::string::npos && (!found || name.size() > found->size()))
                found = name;
    }
    return found;
}

// Whether the row carries the look: "*", a selected row; a text (quoted) or an image as printed, whole
// ("image TTV_dev_list_wifi_1" is no part of a "…_10").
bool carries(const std::string& row, const std::string& look) {
    if (look == kSelected) return row.rfind(kSelected, 0) == 0;
    for (auto at = row.find(look); at != std::string::npos; at = row.find(look, at + 1)) {
        const auto end = at + look.size();
        if (look.back() == '"' || end == row.size() || row[end] == ' ') return true;
    }
    return false;
}

// Whether the dump shows one of the screens ("screen CLASS" heads what a window shows).
bool screenShown(const std::string& dump, const std::vector<std::string>& screens) {
    return std::any_of(screens.begin(), screens.end(), [&](const std::string& screen) {
        const auto heading = "screen " + screen + "\n";
        return dump.rfind(heading, 0) == 0 || dump.find("\n" + heading) != std::string::npos;
    });
}

// The rows in view as a RowsReadOnce read them, while one lives.
RowsReadOnce::Read* rowsReadOnce = nullptr;

// Every row of the lists on show that lies wholly in view, as the dump prints it: a row partly out of
// view prints only what shows of it, which may leave its mark out.
void forEachRowInView(const std::function<void(const std::shared_ptr<platform::ui::TableViewCell>&,
                                                const std::string&)>& each) {
    using namespace platform::ui;
    if (rowsReadOnce) {
        auto& read = *rowsReadOnce;
        if (!read) {
            read.emplace();
            const auto kept = std::exchange(rowsReadOnce, nullptr);
            forEachRowInView([&](const auto& cell, const std::string& row) { read->emplace_back(cell, row); });
            rowsReadOnce = kept;
        }
        for (const auto& [cell, row] : *read) each(cell, row);
        return;
    }
    std::function<void(const ViewPtr&)> walk = [&](const ViewPtr& view) {
        if (!view->isShown()) return;
        if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
            const Rect clip = table->frameInWindow().intersection(table->window()->bounds());
            for (const auto& sub : table->subviews()) {
                auto cell = std::dynamic_pointer_cast<TableViewCell>(sub);
                if (!cell || !cell->isShown()) continue;
                const Rect frame = cell->frameInWindow();
                if (uncoveredInList(*cell, frame.intersection(clip)).height() < frame.height() - 0.5)
                    continue;
                auto row = dumpView(cell);
                std::replace(row.begin(), row.end(), '\n', ' ');
                each(cell, row.substr(std::min(row.find_first_not_of(' '), row.size())));
            }
        }
        for (const auto& sub : view->subviews()) walk(sub);
    };
    for (const auto& window : Application::shared().windows())
        if (window->alpha() > 0.01) walk(window);
}

}  // namespace

RowsReadOnce::RowsReadOnce() : outer_(std::exchange(rowsReadOnce, &rows_)) {}

RowsReadOnce::~RowsReadOnce() {
    rowsReadOnce = outer_;
}

std::vector<std::string> rowsInView(const std::string& cells) {
    std::vector<std::string> rows;
    forEachRowInView([&](const auto& cell, const std::string& row) {
        if (cells.empty() || platform::ui::className(typeid(*cell)) == cells) rows.push_back(row);
    });
    return rows;
}

std::set<std::string> screensOnShow() {
    std::set<std::string> screens;
    for (const auto& window : platform::ui::Application::shared().windows())
        if (const auto screen = window->alpha() > 0.01 ? platform::ui::screenOf(*window) : nullptr)
            screens.insert(screen->className());
    return screens;
}

namespace {

// The marks of the kind whose list shows now, by the class of the screens on show.
std::vector<const Mark*> marksOnShow(const std::function<bool(const Mark&)>& kind) {
    const auto screens = screensOnShow();
    std::vector<const Mark*> shown;
    for (const auto& mark : kMarks)
        if (kind(mark) &&
            std::any_of(mark.screens.begin(), mark.screens.end(), [&](const auto& s) { return screens.count(s); }))
            shown.push_back(&mark);
    return shown;
}

std::string shownOtherwise(const Mark& mark, const std::string& when) {
    return "the list shows " + mark.name + " otherwise than held " + when;
}

// A mark the rows of `cells` show on `screens`, read at every line wherever they show, so that it needs
// no way there; `lags` as `Mark::lags`.
Mark readAtEveryLine(std::string name, std::vector<std::string> screens,
                     std::function<MarkedRows(const Truth&, const Flow&)> rows, std::string cells,
                     bool lags) {
    return {.name = std::move(name),
            .screens = std::move(screens),
            .to = [](const Truth&, const Flow&) -> std::optional<Lines> { return std::nullopt; },
            .rows = std::move(rows),
            .lags = lags,
            .cells = std::move(cells),
            .everyLine = true};
}

// Where the rows on show carry the mark otherwise than `rows` say: each such row, with what it carries.
std::string misplaced(const Mark& mark, const std::vector<std::string>& shown, const MarkedRows& rows) {
    std::set<std::string> family(mark.looks.begin(), mark.looks.end());
    for (const auto& [name, looks] : rows) family.insert(looks.begin(), looks.end());
    std::string out;
    for (const auto& row : shown) {
        const auto name = rowName(row, rows);
        if (!name) continue;
        std::vector<std::string> carried;
        for (const auto& look : family)
            if (carries(row, look)) carried.push_back(look);
        const auto& may = rows.at(*name);
        const bool right = may.empty() ? carried.empty()
                                       : carried.size() == 1 &&
                                             std::find(may.begin(), may.end(), carried.front()) != may.end();
        if (right) continue;
        std::string held = may.empty() ? "none" : may.front() + (may.size() > 1 ? " or the like" : "");
        std::string has;
        for (const auto& look : carried) has += (has.empty() ? "" : ", ") + look;
        out += "\n    " + row + "\n      carries " + (has.empty() ? "none" : has) + "; the truth: " + held;
    }
    return out;
}

// Where the rows carry the mark otherwise than the truth says now, or, `asBefore`, than it said at the
// first touch as well.
std::string misplacedNow(const Mark& mark, const std::vector<std::string>& shown, const Truth& truth,
                         const Flow& flow, bool asBefore, const std::map<std::string, MarkedRows>& atFirstTouch) {
    auto wrong = misplaced(mark, shown, mark.rows(truth, flow));
    const auto before = atFirstTouch.find(mark.name);
    if (!wrong.empty() && asBefore && before != atFirstTouch.end() && misplaced(mark, shown, before->second).empty())
        wrong.clear();
    return wrong;
}

}  // namespace

const std::vector<Mark> kMarks = {
    {.name = "the network the device is on",
     .screens = {"HFWiFiViewController", "HFGatewayWIFIListViewCtr"},
     .to = toWifiList,
     .looks = {"\"已连接\""},
     .rows = networkOn,
     .keptOnFailure = true,
     .single = true},
    {.name = "the first-used lock",
     .screens = {"HFLockerListViewCtr"},
     .to = onTab("门锁列表", false),
     .looks = {kSelected},
     .rows = firstUsed,
     .single = true},
    {.name = "the first-used lock on its own screen",
     .screens = {"HFSetFirstUsedLockerViewCtr"},
     .to = [](const Truth&, const Flow&) -> std::optional<Lines> {
         return Lines{"?tap 门锁列表", "tap setFirstUsedLockerButton",
                      "wait-for 设置常用锁后，每次登陆可以直接进入该锁主页"};
     },
     .looks = {kSelected},
     .rows = firstUsed,
     .pulled = true,
     .single = true},
    {.name = "a one-time password's end",
     .screens = {"HFBleOneTimePWListViewCtr"},
     .to = [](const Truth&, const Flow&) -> std::optional<Lines> {
         return Lines{"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 密码", "wait-for moreButton",
                      "tap moreButton", "wait-gone addNewMemeberButton"};
     },
     .rows = passwordsEnded},
    {.name = "a gateway picked",
     .screens = {"HFLockerListViewCtr"},
     .to = onTab("网关列表", false),
     .looks = {kSelected},
     .rows = noGatewayPicked},
    {.name = "a gateway's network state on its details",
     .screens = {"HFGatewayDetailsViewController"},
     .to = toGatewayDetails,
     .looks = with(kSignals, {kGatewayOffline}),
     .rows = gatewayDetailsState,
     .pulled = true},
    {.name = "a lock's network state",
     .screens = {"HFLockerListViewCtr"},
     .to = onTab("门锁列表", true),
     .looks = with(kSignals, {kLockOffline, "image HF_lock_home_add_WIFI"}),
     .rows = lockNetworkState,
     .pulled = true},
    {.name = "a lock's battery level",
     .screens = {"HFLockerListViewCtr"},
     .to = onTab("门锁列表", true),
     .looks = batteryLooks(),
     .rows = lockBattery,
     .pulled = true},
    readAtEveryLine("a member's name", {"HFBleMenebersViewController"}, memberNames,
                    "HFBleMembersTableViewCell", false),
    readAtEveryLine("a period password's window",
                    {"HFBleLongTimePWListViewCtr", "HFBleMenebersViewController"}, periodWindows,
                    "HFBleLongTimePWTableViewCell", true),
    // Each list of passwords shows its rows in one class, save the members tab's one-time rows.
    readAtEveryLine(
        "a password's holder",
        {"HFBleLongTimePWListViewCtr", "HFBleOneTimePWListViewCtr", "HFBleMenebersViewController"},
        passwordHolders, "HFBleLongTimePWTableViewCell", true),
    readAtEveryLine("a one-time password's holder on the members tab", {"HFBleMenebersViewController"},
                    passwordHolders, "HFBleOneTimePWTableViewCell", true),
    {.name = "a gateway's network state",
     .screens = {"HFLockerListViewCtr"},
     .to = onTab("网关列表", true),
     .looks = with(kSignals, {kGatewayOffline}),
     .rows = gatewayNetworkState,
     .pulled = true},
};

const Mark* markNamed(const std::string& name) {
    const auto it = std::find_if(kMarks.begin(), kMarks.end(), [&](const Mark& m) { return m.name == name; });
    return it == kMarks.end() ? nullptr : &*it;
}

std::map<std::string, MarkedRows> markedRows(const Truth& truth, const Flow& flow) {
    std::map<std::string, MarkedRows> out;
    for (const auto& mark : kMarks)
        if (mark.keptOnFailure || mark.lags) out[mark.name] = mark.rows(truth, flow);
    return out;
}

std::vector<Break> marksShown(const Flow& flow, const Truth& truth, const std::string& dump, bool failed,
                              const std::map<std::string, MarkedRows>& atFirstTouch,
                              const std::string& when) {
    std::vector<Break> broken;
    std::map<std::string, std::vector<std::string>> shown;  // the rows in view, by the class read
    for (const auto& mark : kMarks) {
        if (mark.pulled || !screenShown(dump, mark.screens)) continue;
        auto rows = shown.find(mark.cells);
        if (rows == shown.end()) rows = shown.emplace(mark.cells, rowsInView(mark.cells)).first;
        const auto wrong = misplacedNow(mark, rows->second, truth, flow, (failed && mark.keptOnFailure) || mark.lags,
                                        atFirstTouch);
        if (!wrong.empty()) broken.push_back({shownOtherwise(mark, when), wrong});
    }
    return broken;
}

std::vector<Break> marksShownNow(const Flow& flow, const Truth& truth,
                                 const std::map<std::string, MarkedRows>& atFirstTouch, const std::string& when) {
    std::vector<Break> broken;
    for (const auto* mark : marksOnShow([](const Mark& m) { return m.everyLine; }))
        if (const auto wrong = misplacedNow(*mark, rowsInView(mark->cells), truth, flow, mark->lags, atFirstTouch);
            !wrong.empty())
            broken.push_back({shownOtherwise(*mark, when), wrong});
    return broken;
}

namespace {

// The choices of one whose list shows now.
std::vector<const Mark*> choicesShown() {
    return marksOnShow([](const Mark& m) { return m.single; });
}

std::vector<Break> choicesDoubled(const std::string& when) {
    std::vector<Break> broken;
    std::optional<std::vector<std::string>> shown;
    for (const auto* choice : choicesShown()) {
        const auto& mark = *choice;
        if (!shown) shown = rowsInView();
        std::string carrying;
        int count = 0;
        for (const auto& row : *shown)
            if (std::any_of(mark.looks.begin(), mark.looks.end(), [&](const auto& look) { return carries(row, look); })) {
                ++count;
                carrying += "\n    " + row;
            }
        if (count > 1) broken.push_back({"the list marks " + mark.name + " on " + std::to_string(count) + " rows " + when, carrying});
    }
    return broken;
}

std::vector<Break> recordsDoubled(const std::string& when) {
    RecordsRead read;
    read.readInView();
    return read.doubled(when);
}

}  // namespace

void RecordsRead::readInView() {
    forEachRowInView([&](const std::shared_ptr<platform::ui::TableViewCell>& cell, const std::string& row) {
        if (!recordListOf(cell)) return;
        const auto table = cell->tableView();
        const auto path = table ? table->indexPathForCell(cell.get()) : std::nullopt;
        if (path) rows_[{table.get(), path->section}][row].insert(path->row);
    });
}

std::vector<Break> RecordsRead::doubled(const std::string& when) const {
    std::vector<Break> broken;
    for (const auto& [list, rows] : rows_)
        for (const auto& [row, at] : rows)
            if (at.size() > 1)
                broken.push_back({"the list shows a record on " + std::to_string(at.size()) + " rows " + when, "\n    " + row});
    return broken;
}

bool recordsInView() {
    bool shown = false;
    forEachRowInView([&](const std::shared_ptr<platform::ui::TableViewCell>& cell, const std::string&) {
        shown = shown || recordListOf(cell);
    });
    return shown;
}

bool picksAChoice(platform::ui::ViewPtr view) {
    if (choicesShown().empty()) return false;
    for (; view; view = view->superview())
        if (std::dynamic_pointer_cast<platform::ui::TableViewCell>(view)) return true;
    return false;
}

std::vector<Break> doubledInLists(const std::string& when) {
    auto broken = choicesDoubled(when);
    for (auto& b : recordsDoubled(when)) broken.push_back(std::move(b));
    return broken;
}

std::vector<Break> markReadBack(const Mark& mark, const Flow& flow, const Truth& truth,
                                const std::string& dump, const std::string& when) {
    if (!screenShown(dump, mark.screens))
        return {{"the list of " + mark.name + " does not show " + when, dump}};
    const auto wrong = misplaced(mark, rowsInView(mark.cells), mark.rows(truth, flow));
    if (wrong.empty()) return {};
    return {{shownOtherwise(mark, when), wrong + "\n" + dump}};
}

// ---- The lists on show read at every line of a run.

void Runs::readDown(const std::string& when) {
    RecordsRead read;
    read.readInView();
    for (int page = 0; page < kMarkPages && recordsInView() && session->run("scroll down").ok; ++page) {
        drain(now());
        read.readInView();
        listsReadNow(when);
    }
    for (const auto& b : read.doubled(when))
        ADD_FAILURE() << flow().name << ": " << b.kind << b.detail << "\n" << session->dump();
}

void Runs::listsReadNow(const std::string& when) {
    if (listsWrongTold) return;
    const RowsReadOnce once;
    auto broken = doubledInLists(when);
    for (auto& b : marksShownNow(flow(), truth(), marksAtFirstTouch, when)) broken.push_back(std::move(b));
    for (auto& b : derivedOtherwise(truth(), askedAt(), when)) broken.push_back(std::move(b));
    for (const auto& b : broken) ADD_FAILURE() << flow().name << ": " << b.kind << b.detail << "\n" << session->dump();
    listsWrongTold = !broken.empty();
}
}  // namespace sweep
