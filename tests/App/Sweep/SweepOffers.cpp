// What the screens fill in for the user, judged against the truth as they offer it. One row a kind of
// offer, and one judge a kind of truth: a name offered for a new item is one the lock or the service does
// not hold yet; a value prefilled is the one held; a preset window is what its label says, in the phone's
// calendar, from the minute it filled the window in.

#include "tests/App/Sweep/SweepOffers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include <SQLiteCpp/SQLiteCpp.h>

#include "App/DemoEnvironment.h"
#include "App/TerminalCommand.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/HFChangeUserNameViewController.h"
#include "Classes/Views/CustomSegmentControl.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/ScreenDump.h"
#include "tests/App/Sweep/SweepCoverage.h"
#include "tests/App/Sweep/SweepMarks.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

// A namespace of its own, not an anonymous one: the unity build puts other files' helpers beside these.
namespace offer_table {

using platform::ui::ViewPtr;

// What the truth holds that an offer is judged by, by a text that names its thing on the screen (a
// number a form shows beside the offer), "" for the one thing the screen is about.
using Held = std::map<std::string, std::set<std::string>>;

enum class Judged {
    // A name for a new item: none the truth holds.
    NewName,
    // A value prefilled: the one held for the thing the screen names (one of them when it names none).
    Prefilled,
};

// A field (or a text) a screen fills in.
struct FieldOffer {
    const char* name;
    // The screens it shows on, by class (a pop-up by the screen under it).
    std::vector<const char*> screens;
    // The view that shows the offer: a text field's text (its placeholder, `placeholder`, while it
    // holds no text), a label's text.
    const char* view;
    Judged judged;
    std::function<Held(const Truth&, const Flow&, const OffersRead&)> held;
    bool placeholder = false;
    // An empty field claims nothing: the sweep opens the screen without what its opener gives it.
    bool emptyClaimsNothing = false;
};

// A form whose presets fill in its window's four buttons.
struct PresetOffer {
    const char* name;
    const char* screen;
    // The presets: a segment control's name, or its buttons by name with their labels.
    const char* segment;
    std::vector<std::pair<const char*, const char*>> buttons;
    const char *startDay, *startTime, *endDay, *endTime;
    // Whether the form opens with its window filled in by its preset picked (a new key's, a new
    // password's), not with the window held (a password's details, which `Flow::shows` reads).
    bool opensOnItsPreset = true;
};

// ---- The truth.

Held one(std::set<std::string> values) {
    return {{"", std::move(values)}};
}

std::set<std::string> asSet(const Rows& rows) {
    return {rows.begin(), rows.end()};
}

// The names and remarks of the cards of the flow's lock.
Held cardNames(const Truth& truth, const Flow& flow, const OffersRead&) {
    return one(asSet(serviceColumn(
        truth,
        "SELECT name FROM cards JOIN locks USING (lock_id) WHERE address = ? AND name IS NOT NULL"
        " UNION SELECT remark_name FROM cards JOIN locks USING (lock_id) WHERE address = ?"
        " AND remark_name IS NOT NULL",
        flow.device)));
}

// The account's locks, as its device list names them.
Held lockNames(const Truth& truth, const Flow& flow, const OffersRead&) {
    std::set<std::string> names;
    for (const auto& [name, address] : listedLocks(truth, flow.account, "l.address")) names.insert(name);
    return one(names);
}

// The account's gateways, as its gateway list names them.
Held gatewayNames(const Truth& truth, const Flow& flow, const OffersRead&) {
    return one(
        asSet(serviceColumn(truth,
                            "SELECT COALESCE(NULLIF(json_extract(g.info, '$.remark_name'), ''), g.node_no)"
                            " FROM gateways g JOIN users u ON u.user_id = g.owner WHERE u.account = ?",
                            flow.account.mobile)));
}

// The flow's lock as the account's device list names it.
Held lockName(const Truth& truth, const Flow& flow, const OffersRead&) {
    return one({nameListed(flow.account, flow.device)(truth)});
}

// The signed-in account's name.
Held accountName(const Truth& truth, const Flow&, const OffersRead&) {
    const auto user = SaveUserDataHelp::readUserText("userId").value_or("");
    return one(asSet(serviceColumn(truth, "SELECT IFNULL(name, '') FROM users WHERE user_id = ?", user)));
}

// Where the flow's lock is, as its managers set it.
Held lockPlace(const Truth& truth, const Flow& flow, const OffersRead&) {
    return one(asSet(serviceColumn(truth,
                                   "SELECT IFNULL(json_extract(p.info, '$.address'), '') FROM locks l"
                                   " LEFT JOIN lock_profiles p USING (lock_id) WHERE l.address = ?",
                                   flow.device)));
}

// Rows "KEY\tVALUE" of the query (every `?` the flow's lock) as what each key holds.
Held keyed(const Truth& truth, const std::string& sql, const std::string& address) {
    Held held;
    for (const auto& row : serviceColumn(truth, sql, address)) {
        const auto tab = row.find('\t');
        if (tab != std::string::npos) held[row.substr(0, tab)].insert(row.substr(tab + 1));
    }
    return held;
}

// A member of the flow's lock by his number, with the name his details show: his remark, else his name.
Held memberNames(const Truth& truth, const Flow& flow, const OffersRead&) {
    return keyed(truth,
                 "SELECT u.mobile || char(9) || COALESCE(NULLIF(m.remark_user_name, ''), u.name, u.mobile)"
                 " FROM lock_members m JOIN locks USING (lock_id) JOIN users u ON u.user_id = m.user_id"
                 " WHERE address = ?",
                 flow.device);
}

// The holder of a keypad password of the flow's lock by the number it went to.
Held passwordHolders(const Truth& truth, const Flow& flow, const OffersRead&) {
    return keyed(truth,
                 "SELECT pwd_user_mobile || char(9) || IFNULL(pwd_user_name, '') FROM keypad_passwords"
                 " JOIN locks USING (lock_id) WHERE address = ? AND pwd_user_mobile IS NOT NULL",
                 flow.device);
}

// A member's or a card's details: a member by his number, which they show, with his remark, else his
// name, else his number; a card, by nothing they show, with its remark, else its name.
Held detailNames(const Truth& truth, const Flow& flow, const OffersRead&) {
    return keyed(truth,
                 "SELECT '' || char(9) || COALESCE(NULLIF(remark_name, ''), name) FROM cards JOIN locks"
                 " USING (lock_id) WHERE address = ?1 UNION SELECT u.mobile || char(9) ||"
                 " COALESCE(NULLIF(m.remark_user_name, ''), NULLIF(u.name, ''), u.mobile) FROM lock_members m"
                 " JOIN locks l USING (lock_id) JOIN users u ON u.user_id = m.user_id WHERE l.address = ?1"
                 " AND m.user_id <> l.owner",
                 flow.device);
}

// The remarks of the holders of the flow's lock, and the caption a holder without one is shown by.
Held holderRemarks(const Truth& truth, const Flow& flow, const OffersRead&) {
    auto remarks =
        asSet(serviceColumn(truth,
                            "SELECT IFNULL(NULLIF(m.remark_user_name, ''), '用户备注') FROM lock_members m"
                            " JOIN locks l USING (lock_id) WHERE l.address = ? AND m.user_id <> l.owner",
                            flow.device));
    return one(remarks);
}

// A gateway of the account by its number, with its name or its place.
Held gatewayField(const Truth& truth, const Flow& flow, const char* field) {
    Held held;
    const auto sql = std::string("SELECT g.node_no || char(9) || IFNULL(json_extract(g.info, '$.") + field +
                     "'), '') FROM gateways g JOIN users u ON u.user_id = g.owner WHERE u.account = ?";
    for (const auto& row : serviceColumn(truth, sql, flow.account.mobile)) {
        const auto tab = row.find('\t');
        held[row.substr(0, tab)].insert(row.substr(tab + 1));
    }
    return held;
}

// The network the user picked off the list: the row the last tap named.
Held networkPicked(const Truth&, const Flow&, const OffersRead& read) {
    return one({read.lastTapped});
}

Held gatewayName(const Truth& truth, const Flow& flow, const OffersRead&) {
    return gatewayField(truth, flow, "remark_name");
}

Held gatewayPlace(const Truth& truth, const Flow& flow, const OffersRead&) {
    return gatewayField(truth, flow, "address");
}

const std::vector<FieldOffer>& fieldOffers() {
    using enum Judged;
    static const std::vector<FieldOffer> rows = {
        {"a new card's name", {"HFAddDoorCardViewController"}, "renameTF", NewName, cardNames},
        {"a new lock's name", {"HFSearchAndAddLockerViewCtr"}, "renameTF", NewName, lockNames},
        {"a new gateway's name",
         {"HFSearchAndAddGatewayViewCtr"},
         "remarkNameTF",
         NewName,
         gatewayNames,
         true},
        {"a lock's name on its editor",
         {"HFChangeUserNameViewController:lock"},
         "nameTextField",
         Prefilled,
         lockName},
        {"the account's name on its editor",
         {"HFChangeUserNameViewController:account", "ChangeNameViewController"},
         "nameTextField",
         Prefilled,
         accountName,
         false,
         true},
        {"a lock's name on the older remark editor",
         {"LockerRemarkViewController"},
         "remarkField",
         Prefilled,
         lockName},
        {"a key holder's remark on the older remark editor",
         {"ChangeUserRemarkNameViewController"},
         "nameTextFile",
         Prefilled,
         holderRemarks},
        {"a member's or a card's remark on its details",
         {"HFMemberDetailsViewController"},
         "remarkFiled",
         Prefilled,
         detailNames},
        {"a member's name on a Bluetooth-only lock's details",
         {"HFBleDetailsMembersViewController"},
         "remarkNameField",
         Prefilled,
         memberNames},
        {"a period password's holder on its details",
         {"HFBleLongTimePWDetailViewCtr"},
         "longTimePWDetailUserRemarkNameTF",
         Prefilled,
         passwordHolders},
        {"a one-time password's holder on its details",
         {"HFBleOneTimePWDetailViewCtr"},
         "oneTimePWDetailUserRemarkNameTF",
         Prefilled,
         passwordHolders},
        {"a lock's place on its address",
         {"LocationPickerVC", "HFAddressViewController"},
         "addressTextField",
         Prefilled,
         lockPlace},
        {"a gateway's name on its details",
         {"HFGatewayDetailsViewController"},
         "remarkNameTextField",
         Prefilled,
         gatewayName},
        {"a gateway's place on its details",
         {"HFGatewayDetailsViewController"},
         "addressTextField",
         Prefilled,
         gatewayPlace},
        {"the network picked, on its password's pop-up",
         {"HFWiFiViewController", "HFGatewayWIFIListViewCtr"},
         "messageLabel",
         Prefilled,
         networkPicked},
    };
    return rows;
}

// A form's four buttons, in the period password's names.
constexpr const char* kStartDay = "startTimeDateButton";
constexpr const char* kStartTime = "startTimeTimeButton";
constexpr const char* kEndDay = "endTimeDateButton";
constexpr const char* kEndTime = "endTimeTimeButton";

const std::vector<PresetOffer>& presetOffers() {
    static const std::vector<PresetOffer> rows = {
        {"a period password's window",
         "HFBleSendPWViewCtr",
         "timeSegment",
         {},
         kStartDay,
         kStartTime,
         kEndDay,
         kEndTime},
        {"a period password's window on its details",
         "HFBleLongTimePWDetailViewCtr",
         "timeSegment",
         {},
         kStartDay,
         kStartTime,
         kEndDay,
         kEndTime,
         false},
        {"a member's window on a Bluetooth-only lock",
         "HFBleAddMembersViewController",
         nullptr,
         {{"oneDayBtn", "一天"},
          {"oneWeekBtn", "一周"},
          {"oneMonthBtn", "一月"},
          {"oneYearBtn", "一年"},
          {"customPeriodBtn", "自定义"}},
         "beginDateBtn",
         "beginTimeBtn",
         "endDateBtn",
         "endTimeBtn"},
        {"a key's window on the older send-key screen",
         "SendKeyViewController",
         nullptr,
         {{"oneDayButton", "一天"},
          {"hebdomadButtton", "一周"},
          {"oneMonthButton", "一月"},
          {"oneYearButton", "一年"},
          {"unlimitedButton", "不限"}},
         "stratButton",
         "stratMinthButton",
         "endButton",
         "endMinthButton"},
    };
    return rows;
}

// ---- Reading the screens.

// The view of that name on show (with every view above it), on the topmost window that has one.
ViewPtr shownView(const std::string& name) {
    std::function<ViewPtr(const ViewPtr&)> in = [&](const ViewPtr& view) -> ViewPtr {
        if (!view->isShown()) return nullptr;
        if (view->name == name) return view;
        for (const auto& sub : view->subviews())
            if (auto found = in(sub)) return found;
        return nullptr;
    };
    const auto windows = platform::ui::Application::shared().windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w)
        if (auto found = in(*w)) return found;
    return nullptr;
}

bool seen(std::vector<std::weak_ptr<platform::ui::View>>& views, const ViewPtr& view) {
    return std::any_of(views.begin(), views.end(), [&](const auto& w) { return w.lock() == view; });
}

// The texts the screens on show print: in quotes, and an empty field's placeholder.
std::set<std::string> textsOnShow() {
    static const std::regex kShown(R"re("([^"]*)"|field \S+ \(([^)]*)\))re");
    std::set<std::string> texts;
    for (const auto& window : platform::ui::Application::shared().windows()) {
        const auto dump = platform::ui::dumpView(window);
        for (std::sregex_iterator it(dump.begin(), dump.end(), kShown), end; it != end; ++it) {
            auto text = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            // A label may pad its text ("  13900139001").
            const auto from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
            texts.insert(from == std::string::npos ? std::string() : text.substr(from, to - from + 1));
        }
    }
    return texts;
}

// The screens on show, a screen that is one of several modes by its mode too ("CLASS:MODE").
std::set<std::string> screensWithModes() {
    auto screens = screensOnShow();
    if (!screens.count("HFChangeUserNameViewController")) return screens;
    for (const auto& window : platform::ui::Application::shared().windows())
        if (const auto editor = std::dynamic_pointer_cast<HFChangeUserNameViewController>(
                window->alpha() > 0.01 ? platform::ui::screenOf(*window) : nullptr))
            screens.insert(std::string("HFChangeUserNameViewController:") +
                           (editor->changeName == 1 ? "account" : "lock"));
    return screens;
}

std::string listed(const std::set<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "\"" : ", \"") + v + "\"";
    return out.empty() ? "nothing" : out;
}

// The offer of the row's view as it shows: its text, or its placeholder while it holds none.
std::optional<std::string> offerOf(const FieldOffer& row, const ViewPtr& view) {
    if (const auto* input = dynamic_cast<const platform::ui::TextInput*>(view.get())) {
        if (input->text().empty() && row.placeholder)
            if (const auto* field = dynamic_cast<const platform::ui::TextField*>(view.get()))
                return field->placeholder;
        return input->text();
    }
    if (const auto* label = dynamic_cast<const platform::ui::Label*>(view.get())) return label->text();
    return std::nullopt;
}

std::optional<Break> judgeField(const FieldOffer& row, const std::string& offer, const Truth& truth,
                                const Flow& flow, const OffersRead& read) {
    const auto held = row.held(truth, flow, read);
    if (row.judged == Judged::NewName) {
        const auto it = held.find("");
        if (it == held.end() || !it->second.count(offer)) return std::nullopt;
        return Break{"a screen offered a name for a new item that is held already",
                     " (" + std::string(row.name) + "): the field offered \"" + offer +
                         "\"; the truth holds " + listed(it->second)};
    }
    // The thing the screen names, by a text it shows; else any thing the truth holds.
    std::set<std::string> expected;
    std::string thing;
    const auto texts = textsOnShow();
    for (const auto& [key, values] : held)
        if (!key.empty() && texts.count(key)) {
            if (!thing.empty()) {
                thing.clear();
                expected.clear();
                break;
            }
            thing = key;
            expected = values;
        }
    if (std::getenv("LOCKAPP_SWEEP_SHOW") && !thing.empty()) std::printf("    held for %s\n", thing.c_str());
    if (thing.empty() && held.count("")) expected = held.at("");
    if (thing.empty() && !held.count(""))
        for (const auto& [key, values] : held) expected.insert(values.begin(), values.end());
    if (expected.empty() || expected.count(offer)) return std::nullopt;
    return Break{"a screen prefilled a value otherwise than held",
                 " (" + std::string(row.name) + "): the field offered \"" + offer + "\"; the truth holds " +
                     listed(expected) + (thing.empty() ? "" : " for " + thing)};
}

// "yyyy-MM-dd" and "HH:mm" on two buttons, as a moment in the phone's zone.
std::optional<platform::Micros> edge(const char* day, const char* time) {
    const auto d = std::dynamic_pointer_cast<platform::ui::Button>(shownView(day));
    const auto t = std::dynamic_pointer_cast<platform::ui::Button>(shownView(time));
    if (!d || !t) return std::nullopt;
    return platform::date::parse(d->currentTitle() + " " + t->currentTitle(), "yyyy-MM-dd HH:mm");
}

// The end a preset's label promises from the start, in the phone's calendar: so many days, months or
// years on, or (a custom one) where the account's own key to the flow's lock ends, its seconds cleared.
std::optional<platform::Micros> promisedEnd(const std::string& label, platform::Micros start,
                                            const Truth& truth, const Flow& flow) {
    auto fields = platform::date::components(start);
    if (label == "一天") {
        fields.day += 1;
    } else if (label == "一周") {
        fields.day += 7;
    } else if (label == "一月") {
        fields.month += 1;
    } else if (label == "一年") {
        fields.year += 1;
    } else if (label == "自定义" || label == "不限") {
        const auto until =
            serviceRowsOf(truth,
                          "SELECT m.valid_until FROM lock_members m JOIN locks USING (lock_id)"
                          " JOIN users u ON u.user_id = m.user_id WHERE address = ? AND u.account = ?",
                          std::vector<std::string>{flow.device, flow.account.mobile});
        if (until.size() != 1) return std::nullopt;
        return platform::date::fromSeconds(double(std::stoll(until.front()) / 60 * 60));
    } else {
        return std::nullopt;
    }
    return platform::date::fromComponents(fields);
}

// What the line taps, as the terminal reads it; none for a line that taps nothing.
std::optional<std::string> tappedIn(const std::string& line) {
    const auto parsed = parseTerminalCommand(line).command;
    if (!parsed || parsed->kind != TerminalCommand::Kind::Tap) return std::nullopt;
    return parsed->target;
}

// The label of the preset the line taps on the row's form; none when it taps none.
std::optional<std::string> presetTapped(const PresetOffer& row, const std::string& line) {
    const auto tapped = tappedIn(line);
    if (!tapped) return std::nullopt;
    const auto& target = *tapped;
    for (const auto& [button, label] : row.buttons)
        if (target == button || target == label) return std::string(label);
    if (row.segment)
        if (const auto segment = std::dynamic_pointer_cast<CustomSegmentControl>(shownView(row.segment)))
            for (const auto& title : segment->titlesArray())
                if (target == title) return title;
    return std::nullopt;
}

// The label of the preset picked on the form as it shows.
std::optional<std::string> presetPicked(const PresetOffer& row) {
    if (row.segment) {
        const auto segment = std::dynamic_pointer_cast<CustomSegmentControl>(shownView(row.segment));
        if (!segment) return std::nullopt;
        const auto index = segment->selectedIndex();
        const auto& titles = segment->titlesArray();
        if (index < 0 || std::size_t(index) >= titles.size()) return std::nullopt;
        return titles[std::size_t(index)];
    }
    for (const auto& [button, label] : row.buttons)
        if (const auto b = std::dynamic_pointer_cast<platform::ui::Button>(shownView(button));
            b && b->isSelected())
            return std::string(label);
    return std::nullopt;
}

// Whether the line picks on one of the form's four buttons (a day or a time of the user's own).
bool picksOnForm(const PresetOffer& row, const std::string& line) {
    const auto tapped = tappedIn(line);
    for (const auto* button : {row.startDay, row.startTime, row.endDay, row.endTime})
        if (tapped == button) return true;
    return false;
}

std::optional<Break> judgeWindow(const PresetOffer& row, const std::string& label, const Truth& truth,
                                 const Flow& flow, OffersRead& read) {
    const auto start = edge(row.startDay, row.startTime);
    const auto end = edge(row.endDay, row.endTime);
    if (!start || !end) return std::nullopt;
    const auto shown = platform::date::format(*start, "yyyy-MM-dd HH:mm") + " to " +
                       platform::date::format(*end, "yyyy-MM-dd HH:mm");
    if (!read.windowsJudged.insert(std::string(row.name) + ": " + label + " " + shown).second)
        return std::nullopt;
    Coverage::shared().noteOperated(std::string(kOfferJudged) + row.name);
    if (std::getenv("LOCKAPP_SWEEP_SHOW"))
        std::printf("offered, %s: %s %s\n", row.name, label.c_str(), shown.c_str());
    const auto promised = promisedEnd(label, *start, truth, flow);
    if (!promised) return std::nullopt;
    // From the minute it was picked, on the phone's clock (a lock off the network takes the whole hour).
    const auto now = platform::phone_clock::now();
    constexpr platform::Micros kHour = 3600LL * platform::kMicrosPerSecond;
    const auto zone = platform::date::deviceTimeZone();
    if (*start > now || *start <= now - 2 * kHour)
        return Break{"a preset window is not what its label says",
                     " (" + std::string(row.name) + "): " + label + " shows " + shown +
                         ", from a start that is not the minute it was picked: the phone's clock reads " +
                         platform::date::format(now, "yyyy-MM-dd HH:mm:ss") + " (" + zone + ")"};
    if (*end == *promised) return std::nullopt;
    return Break{"a preset window is not what its label says",
                 " (" + std::string(row.name) + "): " + label + " shows " + shown +
                     "; in the phone's calendar (" + zone + ") " + label + " from its start ends " +
                     platform::date::format(*promised, "yyyy-MM-dd HH:mm") +
                     (label == "自定义" || label == "不限" ? ", where the account's own key ends" : "")};
}

}  // namespace offer_table

using namespace offer_table;

std::vector<Break> offeredOtherwise(const Truth& truth, const Flow& flow, const std::string& line,
                                    OffersRead& read) {
    std::vector<Break> broken;
    const auto screens = screensWithModes();
    const bool typesInto = line.rfind("clear ", 0) == 0 || line.rfind("type ", 0) == 0;
    const auto typed = typedIn(line);
    const auto cleared = line.rfind("clear ", 0) == 0 ? line.substr(6) : std::string();
    for (const auto& row : fieldOffers()) {
        if (std::none_of(row.screens.begin(), row.screens.end(),
                         [&](const char* s) { return screens.count(s); }))
            continue;
        const auto view = shownView(row.view);
        if (!view || seen(read.fields, view)) continue;
        const auto offer = offerOf(row, view);
        if (!offer) continue;
        const bool touched = typesInto && ((typed && typed->field == row.view) || cleared == row.view);
        // A field still empty may be filled in yet, as its screen reads what it shows.
        if (offer->empty() && !touched) continue;
        read.fields.push_back(view);
        if (offer->empty() && row.emptyClaimsNothing) continue;
        Coverage::shared().noteOperated(std::string(kOfferJudged) + row.name);
        if (std::getenv("LOCKAPP_SWEEP_SHOW"))
            std::printf("%s: offered, %s: \"%s\"\n", flow.name, row.name, offer->c_str());
        if (auto b = judgeField(row, *offer, truth, flow, read)) broken.push_back(std::move(*b));
    }
    for (const auto& row : presetOffers()) {
        if (!screens.count(row.screen)) {
            read.presetFilled.erase(row.name);
            continue;
        }
        // The form as it opens: its own preset has filled the window in.
        const auto form = shownView(row.startDay);
        if (form && !seen(read.formsSeen, form)) {
            read.formsSeen.push_back(form);
            if (const auto picked = row.opensOnItsPreset ? presetPicked(row) : std::nullopt)
                read.presetFilled[row.name] = *picked;
        }
        if (const auto it = read.presetFilled.find(row.name); it != read.presetFilled.end())
            if (auto b = judgeWindow(row, it->second, truth, flow, read)) broken.push_back(std::move(*b));
        if (picksOnForm(row, line)) read.presetFilled.erase(row.name);
        if (const auto tapped = presetTapped(row, line)) read.presetFilled[row.name] = *tapped;
    }
    if (const auto tapped = tappedIn(line)) read.lastTapped = *tapped;
    return broken;
}

void seedCardsNamedAhead(DemoEnvironment& demo) {
    constexpr std::uint32_t kNumber = 0x5A3C0003;
    constexpr std::uint8_t kSlot = 3;
    demo.service()->withDatabase([&](SQLite::Database& db) {
        SQLite::Statement insert(
            db,
            "INSERT INTO cards (lock_id, card_num, pwd_no, name, remark_name, valid_from, valid_until)"
            " SELECT c.lock_id, ?, ?, '门卡3', '门卡4', c.valid_from, c.valid_until FROM cards c"
            " JOIN locks l USING (lock_id) WHERE l.address = ? ORDER BY c.id LIMIT 1");
        insert.bind(1, std::int64_t(kNumber));
        insert.bind(2, kSlot);
        insert.bind(3, DemoEnvironment::kLockAddress);
        insert.exec();
    });
    demo.lock()->engine().state().cards[kNumber] = {kNumber, kSlot, 0, 0xFFFFFFFF};
}

void seedLockPlaced(DemoEnvironment& demo) {
    demo.service()->withDatabase([](SQLite::Database& db) {
        SQLite::Statement lock(db, "SELECT lock_id FROM locks WHERE address = ?");
        lock.bind(1, DemoEnvironment::kLockAddress);
        if (!lock.executeStep()) return;
        const auto id = lock.getColumn(0).getInt64();
        SQLite::Statement placed(
            db,
            "INSERT INTO lock_profiles (lock_id, info) VALUES (?, json_object('address', ?))"
            " ON CONFLICT (lock_id) DO UPDATE SET info = json_set(info, '$.address', ?)");
        placed.bind(1, id);
        placed.bind(2, "文一路 1 号");
        placed.bind(3, "文一路 1 号");
        placed.exec();
    });
}

std::vector<std::string> offerKinds() {
    std::vector<std::string> kinds;
    for (const auto& row : fieldOffers()) kinds.push_back(row.name);
    for (const auto& row : presetOffers()) kinds.push_back(row.name);
    return kinds;
}

}  // namespace sweep
