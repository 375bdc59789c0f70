// Texts the screens derive from what is held, against the same texts derived from the truth.

#include "tests/App/Sweep/SweepDerived.h"

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "tests/App/Sweep/SweepMarks.h"
#include "tests/App/Sweep/SweepRuns.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

namespace {

// Between the texts that together name a thing.
constexpr char kPart = '\x1f';
// The service lists a window without an end as ending then.
constexpr std::int64_t kUnlimitedEndMillis = 4102444800000;

// What the truth holds of the thing a row shows, by the text the row knows it by (a number, a name):
// one value a thing, a key holding several when several things share it.
using HeldTexts = std::map<std::string, std::set<std::string>>;

HeldTexts heldBy(const Truth& truth, const std::string& sql, const std::string& bound = "") {
    HeldTexts held;
    for (const auto& row : serviceColumn(truth, sql, bound)) {
        const auto tab = row.find('\t');
        if (tab != std::string::npos && tab > 0) held[row.substr(0, tab)].insert(row.substr(tab + 1));
    }
    return held;
}

// "a b" → {a, b}, each a number of milliseconds.
std::pair<std::int64_t, std::int64_t> twoMillis(const std::string& value) {
    const auto space = value.find(' ');
    return {std::stoll(value.substr(0, space)), std::stoll(value.substr(space + 1))};
}

// A key's window as the service lists it: seconds held, milliseconds listed.
std::int64_t listedMillis(std::int64_t seconds) {
    if (seconds >= kUnlimitedEndMillis / 1000) return kUnlimitedEndMillis;
    return seconds <= 0 ? 0 : seconds * 1000;
}

// A one-time password's end in China's time, for one that has ended: its day when it ended in an
// earlier year than `at`'s.
std::string endedText(std::int64_t end, std::int64_t at) {
    using namespace platform::date;
    const bool earlierYear = components(fromMillis(end)).year < components(fromMillis(at)).year;
    return format(fromMillis(end), earlierYear ? "yyyy-MM-dd" : "MM-dd/HH:mm", kShanghai);
}

std::string passwordLeft(const std::string& end, std::int64_t at) {
    const auto millis = std::stoll(end);
    return millis - at >= 1 ? timeLeftText(millis - at) : endedText(millis, at);
}

// A key's days left: whole days, at least one, while its window runs.
std::string daysLeft(const std::string& window, std::int64_t at) {
    const auto [start, end] = twoMillis(window);
    if (start < at && end > at) return "剩余" + std::to_string(end - at >= kDayMillis ? (end - at) / kDayMillis : 1) + "天";
    if (start > at && end > at) return "暂未生效";
    return "已失效";
}

const std::string kOneTimeEnds =
    "SELECT pwd_user_mobile || char(9) || CAST(valid_time_end AS TEXT) FROM keypad_passwords"
    " WHERE pwd_type = '1' AND valid_time_end IS NOT NULL";

// The members of every lock but its owner, each by the name the holders' list shows (the remark, else
// the account's name, else the number) or by the number, with the window in seconds.
std::string membersBy(const std::string& key) {
    return "SELECT " + key +
           " || char(9) || m.valid_from || ' ' || m.valid_until FROM lock_members m JOIN users u USING (user_id)"
           " JOIN locks l USING (lock_id) WHERE l.owner <> m.user_id";
}

HeldTexts memberWindows(const Truth& truth, const std::string& key) {
    HeldTexts held;
    for (const auto& [name, windows] : heldBy(truth, membersBy(key)))
        for (const auto& window : windows) {
            const auto [from, until] = twoMillis(window);
            held[name].insert(std::to_string(listedMillis(from)) + " " + std::to_string(listedMillis(until)));
        }
    return held;
}

// The account signed in on the phone, as the service knows it ("" when the phone holds no session).
std::string signedIn(const Truth& truth) {
    const auto user = SaveUserDataHelp::readUserText("userId").value_or("");
    const auto accounts = serviceColumn(truth, "SELECT account FROM users WHERE user_id = ?", user);
    return accounts.size() == 1 ? accounts.front() : "";
}

// A key's window on its details, known by the lock's name as the account lists it and the holder's
// number.
HeldTexts windowsOnDetails(const Truth& truth) {
    const auto account = signedIn(truth);
    if (account.empty()) return {};
    const auto windows = memberWindows(truth, "l.lock_id || char(31) || u.mobile");
    HeldTexts held;
    for (const auto& [name, lock] : listedLocks(truth, {account.c_str(), "", ""}, "l.lock_id"))
        for (const auto& [key, each] : windows)
            if (key.substr(0, key.find(kPart)) == lock)
                held[name + kPart + key.substr(key.find(kPart) + 1)].insert(each.begin(), each.end());
    return held;
}

// One kind of derived text.
struct Derived {
    std::string name;
    // The screens that show it, by class.
    std::vector<std::string> screens;
    // The text as the dump prints it; its first group the text.
    std::regex shown;
    // Where the row's thing is named: in the row itself, or anywhere on the screen (its details).
    bool keyOnScreen;
    std::function<HeldTexts(const Truth&)> held;
    // The text of a held value at a moment (milliseconds).
    std::function<std::string(const std::string& value, std::int64_t at)> text;
    // The lists whose reads it is derived at (the moment it may show is any since the first of them was
    // asked for), and whether at the phone's clock or the service's; none: it does not change with time.
    std::vector<std::string> readBy = {};
    bool phoneClock = true;
    // The text names its thing itself, before what it adds to the name (" (管理员)"); texts naming no
    // thing held are not judged.
    bool namesItself = false;
};

const std::string kTimeLeft = "剩余 [0-9]+(?:小时(?:[0-9]+分钟)?|分钟)";

// A key's start or end on its details, to the second in the phone's zone.
Derived windowEdgeOnDetails(bool end) {
    const std::string caption = end ? "结束时间：" : "开始时间：";
    return {std::string("a key's ") + (end ? "end" : "start") + " on its details",
            {"CommonBasicKeyMassageViewController"},
            std::regex("\"(" + caption + "[^\"]*)\""),
            true,
            windowsOnDetails,
            [caption, end](const std::string& window, std::int64_t) {
                const auto [start, until] = twoMillis(window);
                const auto edge = (end ? until : start) / 1000 * 1000;
                return caption + platform::date::format(platform::date::fromMillis(edge), "yyyy-MM-dd HH:mm:ss");
            }};
}

const std::vector<Derived>& derivedKinds() {
    static const std::vector<Derived> kinds = {
        {"a one-time password's time left",
         {"HFBleOneTimePWListViewCtr", "HFBleMenebersViewController"},
         std::regex("\"(" + kTimeLeft + ")\""),
         false,
         [](const Truth& truth) { return heldBy(truth, kOneTimeEnds); },
         passwordLeft,
         {"pwd/list.do"}},
        // The history takes the time left the service counted as it answered.
        {"a one-time password's time left by the service's count",
         {"HFOneTimePWViewCtr"},
         std::regex("\"(" + kTimeLeft + ")\""),
         false,
         [](const Truth& truth) { return heldBy(truth, kOneTimeEnds); },
         passwordLeft,
         {"pwd/once_his_list.do"},
         false},
        // The details show the list's text from its blank on.
        {"a one-time password's time left on its details",
         {"HFBleOneTimePWDetailViewCtr"},
         std::regex(R"re(field oneTimePWDetailVaildTimeTF "([^"]*)")re"),
         true,
         [](const Truth& truth) { return heldBy(truth, kOneTimeEnds); },
         [](const std::string& end, std::int64_t at) {
             auto text = passwordLeft(end, at);
             return text.rfind("剩余", 0) == 0 ? text.substr(std::string("剩余").size()) : text;
         },
         {"pwd/list.do"}},
        {"a key's days left",
         {"KeyViewController"},
         std::regex(R"re("(剩余[0-9]+天|暂未生效|已失效)")re"),
         false,
         [](const Truth& truth) {
             return memberWindows(truth, "COALESCE(NULLIF(m.remark_user_name, ''), NULLIF(u.name, ''), u.mobile)");
         },
         daysLeft,
         {"lock/auth_user.do"}},
        windowEdgeOnDetails(false),
        windowEdgeOnDetails(true),
        // The locks the signed-in account holds a key to, each as its device list names it.
        {"a lock's name with its role",
         {"HFLockerListViewCtr"},
         std::regex(R"re("([^"]+)")re"),
         false,
         [](const Truth& truth) {
             const auto account = signedIn(truth);
             HeldTexts held;
             if (account.empty()) return held;
             for (const auto& [name, role] : listedLocks(truth, {account.c_str(), "", ""},
                                                         "IIF(l.owner = u.user_id, 'owner', 'member')"))
                 held[name].insert(role + " " + name);
             return held;
         },
         [](const std::string& listed, std::int64_t) {
             const auto tab = listed.find(' ');
             return listed.substr(tab + 1) + (listed.substr(0, tab) == "owner" ? " (管理员)" : "");
         },
         {},
         true,
         true},
    };
    return kinds;
}

// The texts the dump prints in quotes.
std::set<std::string> quoted(const std::string& text) {
    static const std::regex kQuoted("\"([^\"]*)\"");
    std::set<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), kQuoted), end; it != end; ++it) out.insert((*it)[1]);
    return out;
}

// Whether every part of the key (a thing named by several texts, kPart between them) is among the texts.
bool shownWhole(const std::string& key, const std::set<std::string>& texts) {
    for (std::size_t from = 0;;) {
        const auto to = key.find(kPart, from);
        if (!texts.count(key.substr(from, to - from))) return false;
        if (to == std::string::npos) return true;
        from = to + 1;
    }
}

// The moments a text derived at may show, by the clock it is derived at: every half minute from the
// first ask to now (the texts change at most once a minute), and now.
std::vector<std::int64_t> momentsOf(const Derived& kind, const AskedAt& asked) {
    const auto phoneAhead = platform::phone_clock::offset() / 1000;
    const auto ahead = kind.phoneClock ? phoneAhead : 0;
    const auto now = platform::phone_clock::nowMillis() - phoneAhead + ahead;
    if (kind.readBy.empty()) return {now};
    std::optional<std::int64_t> first;
    for (const auto& path : kind.readBy)
        for (const auto at : asked(path)) first = std::min(first.value_or(at), at);
    if (!first) return {};
    std::vector<std::int64_t> moments;
    constexpr std::int64_t kStep = 30'000;
    constexpr std::size_t kMost = 2000;
    for (auto at = *first + ahead; at < now && moments.size() < kMost; at += kStep) moments.push_back(at);
    moments.push_back(now);
    return moments;
}

}  // namespace

std::string timeLeftText(std::int64_t millis) {
    if (millis < 0) millis = 0;
    auto hours = millis / kHourMillis;
    const auto intoHour = millis / 1000 % 3600;
    auto minutes = intoHour / 60 + (intoHour % 60 > 30 ? 1 : 0);
    if (minutes > 59) {
        minutes = 0;
        ++hours;
    }
    if (hours == 0) return "剩余 " + std::to_string(minutes) + "分钟";
    return "剩余 " + std::to_string(hours) + "小时" + (minutes ? std::to_string(minutes) + "分钟" : "");
}

std::vector<Break> derivedOtherwise(const Truth& truth, const AskedAt& asked, const std::string& when) {
    std::vector<Break> broken;
    const auto screens = screensOnShow();
    std::optional<std::vector<std::string>> rows;
    for (const auto& kind : derivedKinds()) {
        if (std::none_of(kind.screens.begin(), kind.screens.end(), [&](const auto& s) { return screens.count(s); }))
            continue;
        if (!rows) rows = rowsInView();
        std::optional<HeldTexts> held;
        std::optional<std::vector<std::int64_t>> moments;
        std::set<std::string> onScreen;
        if (kind.keyOnScreen)
            for (const auto& row : *rows) onScreen.merge(quoted(row));
        for (const auto& row : *rows)
        for (std::sregex_iterator it(row.begin(), row.end(), kind.shown), end; it != end; ++it) {
            const auto text = (*it)[1].str();
            if (!held) held = kind.held(truth);
            // The thing the row shows, known by one text of it; a row naming none, or several, is not judged.
            std::set<std::string> keys;
            if (kind.namesItself) {
                for (auto named = text;; named.erase(named.rfind(" ("))) {
                    if (held->count(named)) keys.insert(named);
                    if (named.rfind(" (") == std::string::npos) break;
                }
            } else {
                const auto texts = kind.keyOnScreen ? onScreen : quoted(row);
                for (const auto& [key, values] : *held)
                    if (shownWhole(key, texts)) keys.insert(key);
            }
            if (keys.size() != 1) continue;
            if (!moments) moments = momentsOf(kind, asked);
            std::set<std::string> expected;
            for (const auto& value : held->at(*keys.begin()))
                for (const auto at : *moments) expected.insert(kind.text(value, at));
            if (expected.empty() || expected.count(text)) continue;
            std::string texts;
            for (const auto& each : expected) texts += (texts.empty() ? "" : " or ") + ("\"" + each + "\"");
            broken.push_back({"a derived text is not what the truth gives " + when,
                              " (" + kind.name + ")\n    " + row + "\n      shows \"" + text + "\"; the truth: " + texts});
        }
    }
    return broken;
}

AskedAt Runs::askedAt() const {
    return [this](const std::string& path) {
        std::vector<std::int64_t> at;
        for (std::size_t i = 0; i < met.size() && i < metAt.size(); ++i)
            if (met[i].kind == Step::Request && met[i].what.size() >= path.size() &&
                met[i].what.compare(met[i].what.size() - path.size(), path.size(), path) == 0)
                at.push_back(static_cast<std::int64_t>(metAt[i] * 1000));
        return at;
    };
}

}  // namespace sweep
