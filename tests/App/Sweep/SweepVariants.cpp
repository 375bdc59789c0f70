// The ways through the flows' screens other than their acts', and the controls no case operates.

#include <algorithm>
#include <deque>
#include <limits>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Services/AddressBook.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepScreens.h"
#include "tests/App/Sweep/SweepTruth.h"
#include "tests/App/Sweep/SweepWorld.h"

namespace sweep {

namespace {

using D = DemoEnvironment;

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ---- A period password of a Bluetooth-only lock: its presets, and windows picked past, today and far
// ahead, or ending before they start.
constexpr const char* kPeriodFlow = "send a period password";
constexpr const char* kHolder = "小王";
const Lines kPeriodHolder = {"clear sendLongTimePWPhoneNumberTF", "type sendLongTimePWPhoneNumberTF 13900002222",
                             "clear sendLongTimePWUserRemarkNameTF", std::string("type sendLongTimePWUserRemarkNameTF ") + kHolder};
const Lines kPeriodSend = {"tap longTimePWSendButton", "wait-gone 发送密码"};

// The holder's password's details, where its window shows.
Lines detailsOf(const std::string& holder) {
    return {"tap 侧门", "wait-for 主页", "open HFBleLongTimePWListViewCtr", "wait-for " + holder, "tap " + holder,
            "wait-for 时效密码详情"};
}

Variant shownOnItsDetails(Variant variant, const std::string& holder = kHolder) {
    variant.shows = windowShown(D::kSideLockAddress, holder);
    variant.backTo = detailsOf(holder);
    return variant;
}

Variant periodPreset(const Preset& preset) {
    return shownOnItsDetails({kPeriodFlow, preset.name.c_str(), joined({kPeriodHolder, {"tap " + preset.name}, kPeriodSend}),
                              {presetWindow(D::kSideLockAddress, kHolder, preset)}});
}

// A window picked on the four buttons of a form (after `before`), then saved (`save`: the tap, and what
// its success does): held as picked and shown so on the holder's details; or refused as the screen tells.
struct WindowForm {
    const char* flow;
    Lines before, save;
    std::string holder;
};
Variant windowPickedOn(const WindowForm& form, const char* name, std::int64_t start, std::int64_t end,
                       const char* refused = nullptr) {
    const auto from = pickedOn("startTimeDateButton", "startTimeTimeButton", start);
    const auto to = pickedOn("endTimeDateButton", "endTimeTimeButton", end);
    if (refused)
        return {.flow = form.flow, .name = name,
                .act = joined({form.before, from.lines, to.lines,
                               {form.save.front(), std::string("wait-for ") + refused, "alert 确定"}}),
                .changesNothing = true, .told = refused};
    return shownOnItsDetails({form.flow, name, joined({form.before, from.lines, to.lines, form.save}),
                              {windowPicked(D::kSideLockAddress, form.holder, from.text, to.text)}},
                             form.holder);
}
const WindowForm kPeriodForm = {kPeriodFlow, joined({kPeriodHolder, {"tap 自定义"}}), kPeriodSend, kHolder};

const std::vector<Preset> kPresets = {{"一天", 1}, {"一周", 7}, {"一月", 0, 1}, {"一年", 0, 0, 1}};
// "自定义" alone: to the end of the user's own key.
constexpr const char* kCustom = "自定义";

// A person in the phone's address book, picked in its person picker for the number and the name.
constexpr const char* kContact = "周小明";
constexpr const char* kContactMobile = "13900139008";
void seedContact(DemoEnvironment&) {
    platform::AddressBook::shared().addPerson({0, kContact, {{1, "手机", "+86 139-0013-9008"}}, std::nullopt});
}
Lines contactPicked(const std::string& button) {
    return {"tap " + button, "wait-for 所有联系人", std::string("tap ") + kContact, "wait-for +86 139-0013-9008",
            "tap +86 139-0013-9008", "wait-gone 所有联系人"};
}

// ---- A period password's details: its digits revealed and changed, its name, each preset, and a
// day turned on the wheel with the sheet closed by a tap beside it.
constexpr const char* kDetailsFlow = "change a period password's window";
constexpr const char* kDetailsHolder = "王工";
const Lines kDetailsSave = {"tap 保存", "wait-gone 时效密码详情"};

Variant detailsPreset(const std::string& name, Intent window) {
    static std::deque<std::string> names;  // the variants' names, which outlive every run
    return shownOnItsDetails({kDetailsFlow, names.emplace_back("its details set to " + name).c_str(),
                              joined({{"tap " + name}, kDetailsSave}), {std::move(window)}},
                             kDetailsHolder);
}

// ---- The one-time passwords sent by text message.
constexpr const char* kBleOneTimeFlow = "send a one-time password over Bluetooth";
const Lines kBleOneTimeTyped = {"clear sendOneTimePWPhoneNumberTF", "type sendOneTimePWPhoneNumberTF 13900001111",
                                "clear sendOneTimePWUserRemarkNameTF", "type sendOneTimePWUserRemarkNameTF 小李"};

// ---- The lock's own passwords: the one held, shown after the security gate.
Lines revealed(const Lines& to) { return joined({to, {"tap showOldPWButton", "wait-for 隐藏"}}); }
const Lines kFunctionPasswordScreen = {"tap 前门", "wait-for unlockButton", "open SetLockerPWViewCtr", "wait-for 设置功能密码"};
const Lines kUnlockPasswordScreen = {"tap 前门", "wait-for unlockButton", "open SetCustomizePWViewCtr", "wait-for setPWButton"};

// ---- The records of "前门" from the service, for ranges of days picked in the phone's zone.
constexpr const char* kRecordsFlow = "read a lock's unlock records from the service";
std::string dayOf(std::int64_t micros) { return platform::date::format(micros, "yyyy-MM-dd", kPhoneZoneName); }
std::int64_t dayStartMillis(const std::string& day) {
    return *platform::date::parse(day + " 00:00", "yyyy-MM-dd HH:mm", kPhoneZoneName) / 1000;
}
constexpr std::int64_t kDayMillis = 24LL * 3600 * 1000;
// The day the list's own range starts for a lock of kind "2" (2010-01-01 00:00 at UTC+8), and one
// before it.
constexpr std::int64_t kDefaultStartMillis = 1262275200000;
constexpr const char* kBeforeDefaultStart = "2009-12-31";

// Records a few minutes inside and outside the edges of the days the ranges pick (the phone's days,
// hours off the service's), one now, one before the list's own range, and one before the first day
// its sheet offers.
void seedRecordDays(DemoEnvironment& demo) {
    const auto lockId = lockIdOf(*demo.service(), D::kLockAddress);
    nlohmann::json records = nlohmann::json::array();
    const auto at = [&](std::int64_t millis) {
        records.push_back({{"lock_id", lockId}, {"op_time", millis}, {"op_way", 0}, {"open_user_id", "1"}});
    };
    for (const int day : {-5, -1})
        for (const int minutes : {-7, 7}) at(dayStartMillis(dayOf(fromNow(day))) + minutes * 60'000);
    at(fromNow(0) / 1000);
    at(dayStartMillis(kBeforeDefaultStart) + 12 * 3600'000);
    at(dayStartMillis(dayOf(0)) - 60 * 60'000);
    demo.service()->seed({{"unlock_records", records}});
}

// The records of the days from the start to the end picked, as the sheets take them: neither after
// today nor before the first day of 1970 (UTC), the end not before the start.
std::function<Rows(const Truth&)> recordsOfDays(std::string start, std::string end) {
    return [=](const Truth& truth) {
        const auto today = dayOf(truth.phoneNow() * platform::kMicrosPerSecond);
        const auto first = std::clamp(start, dayOf(0), today);
        const auto last = std::max(std::min(end, today), first);
        return recordsListed(truth, D::kLockAddress, dayStartMillis(first), dayStartMillis(last) + kDayMillis);
    };
}

const Lines kRecordsOpened = {"tap 更多", "wait-for 开门记录", "wait-for 门禁卡开门"};

// The start picked, and the end in the sheet that follows it; or first another end there, and then
// the end picked again on its own button.
Variant recordsPicked(const char* name, const std::string& start, const std::string& end,
                      const std::string& endFirst = "") {
    Lines act = joined({kRecordsOpened,
                        {"tap 开始日期", "wait-for 起始时间", "choose " + start, "tap 确定", "wait-for 结束时间",
                         "choose " + (endFirst.empty() ? end : endFirst), "tap 确定", "wait-gone <date sheet>"}});
    if (!endFirst.empty())
        act = joined({act, {"tap 结束日期", "wait-for 结束时间", "choose " + end, "tap 确定", "wait-gone <date sheet>"}});
    return {.flow = kRecordsFlow, .name = name, .act = joined({act, {"tap 搜索", "wait-gone <busy>"}}),
            .seed = seedRecordDays, .lists = recordsOfDays(start, end)};
}

std::vector<Variant> passwordVariants() {
    std::vector<Variant> all;
    for (const auto& preset : kPresets) all.push_back(periodPreset(preset));
    all.push_back(shownOnItsDetails({kPeriodFlow, kCustom, joined({kPeriodHolder, {std::string("tap ") + kCustom}, kPeriodSend}),
                                     {accessEndWindow(D::kSideLockAddress, kHolder, kDemoUser)}}));
    all.push_back(windowPickedOn(kPeriodForm, "a window begun yesterday", fromNow(-1, -7 * 60), fromNow(2, 3 * 60 + 1)));
    all.push_back(windowPickedOn(kPeriodForm, "a window of today", fromNow(0, 5), fromNow(0, 4 * 60 + 17)));
    all.push_back(windowPickedOn(kPeriodForm, "a window ending in thirty years", fromNow(3, 11), fromNow(30 * 365, 13)));
    all.push_back(windowPickedOn(kPeriodForm, "a window ending before it begins", fromNow(9, 0), fromNow(8, 23 * 60),
                                 "结束时间须晚于开始时间"));
    // A pick cancelled changes nothing: the preset's window goes out.
    all.push_back({kPeriodFlow, "a pick cancelled",
                   joined({kPeriodHolder,
                           {"tap 一周", "tap startTimeDateButton", "choose " + pickedOn("", "", fromNow(40)).text.substr(0, 10),
                            "tap 取消", "wait-gone <date sheet>"},
                           kPeriodSend}),
                   {presetWindow(D::kSideLockAddress, kHolder, {"一周", 7})}});
    // The person picked fills the tab on show: the period one.
    all.push_back({.flow = kPeriodFlow, .name = "a contact picked on its tab",
                   .act = joined({contactPicked("通讯录"), {"tap 一周"}, kPeriodSend}),
                   .intent = {keypadPasswordSent(D::kSideLockAddress, kContactMobile, kContact, ToldBy::Nobody),
                              presetWindow(D::kSideLockAddress, kContact, {"一周", 7})},
                   .seed = seedContact});

    // Its digits seen after the gate, then changed with its name: what the details show once it is
    // opened and revealed again.
    {
        auto edited = shownOnItsDetails(
            {kDetailsFlow, "its digits revealed and changed, and its name",
             joined({{"tap showPWButton", "wait-for 隐藏密码", "clear longTimeCustomPWTF", "type longTimeCustomPWTF 97531024",
                      "clear longTimePWDetailUserRemarkNameTF", "type longTimePWDetailUserRemarkNameTF 王师傅"},
                     kDetailsSave}),
             {keypadPasswordEdited(D::kSideLockAddress, kDetailsHolder, "王师傅", "97531024")}},
            "王师傅");
        edited.shows.push_back(viewShows("its digits", "longTimeCustomPWTF", keypadDigitsOf(D::kSideLockAddress, "王师傅")));
        edited.backTo = joined({edited.backTo, {"tap showPWButton", "wait-for 隐藏密码"}});
        all.push_back(std::move(edited));
    }
    // Its window moved back to yesterday and thirty years on, to today, and to end before it begins.
    const WindowForm details = {kDetailsFlow, {}, kDetailsSave, kDetailsHolder};
    all.push_back(windowPickedOn(details, "its window from yesterday to thirty years on", fromNow(-1, -3 * 60 - 19),
                                 fromNow(30 * 365, 7 * 60 + 3)));
    all.push_back(windowPickedOn(details, "its window of today", fromNow(0, 3), fromNow(0, 2 * 60 + 41)));
    all.push_back(windowPickedOn(details, "its window ending before it begins", fromNow(12, 9 * 60), fromNow(11, 8 * 60),
                                 "结束时间须晚于开始时间"));
    for (const auto& preset : kPresets)
        all.push_back(detailsPreset(preset.name, presetWindow(D::kSideLockAddress, kDetailsHolder, preset)));
    all.push_back(detailsPreset(kCustom, accessEndWindow(D::kSideLockAddress, kDetailsHolder, kDemoUser)));
    {
        // The wheel writes the button as it turns; a tap beside the sheet closes it, keeping the day.
        const auto start = fromNow(61, 9 * 60 + 44);
        const auto from = pickedOn("startTimeDateButton", "startTimeTimeButton", start);
        const auto to = pickedOn("endTimeDateButton", "endTimeTimeButton", fromNow(75, 17 * 60 + 2));
        all.push_back(shownOnItsDetails(
            {kDetailsFlow, "a day turned and its sheet closed beside it",
             joined({{"tap startTimeDateButton", "choose " + dayOf(start), "tap <date sheet>", "wait-gone <date sheet>"},
                     Lines(from.lines.begin() + 4, from.lines.end()), to.lines, kDetailsSave}),
             {windowPicked(D::kSideLockAddress, kDetailsHolder, from.text, to.text)}},
            kDetailsHolder));
    }
    // The list pulled again on the way back to the password.
    all.push_back({"delete a period password", "the list pulled again on the way",
                   {"back", "wait-gone 时效密码详情", "refresh", "wait-for 王工", "tap 王工", "wait-for 时效密码详情",
                    "tap rightBarButton", "wait-for 确认删除该密码?", "alert 是", "wait-gone 时效密码详情"}});

    // The one-time tab left for the period tab and back, its texts kept; the form tapped to end typing.
    all.push_back({.flow = kBleOneTimeFlow, .name = "its tab left and come back to",
                   .act = joined({kBleOneTimeTyped,
                                  {"tap 时效密码", "wait-for 一周", "tap 一次性密码", "wait-for sendOneTimePWPhoneNumberTF",
                                   "tap sendOneTimePWBgView", "tap 下发", "wait-for 【岚启智能】您的开锁密码是：", "sms sent"}}),
                   .intent = {keypadPasswordSent(D::kSideLockAddress, "13900001111", "小李", ToldBy::Phone)}});
    // The text message cancelled: the password stays made, the screen open with its texts.
    all.push_back({.flow = kBleOneTimeFlow, .name = "its text message cancelled",
                   .act = joined({kBleOneTimeTyped,
                                  {"tap 下发", "wait-for 【岚启智能】您的开锁密码是：", "sms cancelled",
                                   "wait-gone 【岚启智能】您的开锁密码是：", "wait-for 13900001111", "wait-for 小李"}}),
                   .intent = {keypadPasswordSent(D::kSideLockAddress, "13900001111", "小李", ToldBy::Phone)}});
    // The picker left without a person (back from the numbers, then cancelled): what was typed goes.
    all.push_back({.flow = kBleOneTimeFlow, .name = "the contacts opened and cancelled",
                   .act = joined({kBleOneTimeTyped,
                                  {"tap 通讯录", "wait-for 所有联系人", std::string("tap ") + kContact,
                                   "wait-for +86 139-0013-9008", "back", "wait-for 所有联系人", "tap 取消",
                                   "wait-gone 所有联系人", "tap 下发", "wait-for 【岚启智能】您的开锁密码是：", "sms sent"}}),
                   .intent = {keypadPasswordSent(D::kSideLockAddress, "13900001111", "小李", ToldBy::Phone)},
                   .seed = seedContact});
    all.push_back({.flow = "send a one-time password of a networked lock", .name = "a contact picked, its name typed over",
                   .act = joined({contactPicked("contactBtn"),
                                  {"clear userNameTF", "type userNameTF 小周", "tap 下发", "wait-for 确认继续下发密码？",
                                   "alert 确定", "wait-for 【岚启智能】您的开锁密码是：", "sms sent"}}),
                   .intent = {keypadPasswordSent(D::kLockAddress, kContactMobile, "小周", ToldBy::Phone)},
                   .seed = seedContact});

    // The password held, shown after the gate; the unlock password once it is set.
    all.push_back({.flow = "set the function password", .name = "the password held shown",
                   .act = {"tap showOldPWButton", "wait-for 隐藏"},
                   .changesNothing = true,
                   .shows = {viewShows("the function password", "oldPasswordTF",
                                       passwordDigitsOf(D::kLockAddress, server_commands::kFunctionPassword))},
                   .backTo = revealed(kFunctionPasswordScreen)});
    all.push_back({.flow = "set the unlock password on the older screen", .name = "the password shown once set",
                   .act = {"clear setNewPasswordTF", "type setNewPasswordTF 024680", "clear ensureNewPasswordTF",
                           "type ensureNewPasswordTF 024680", "tap setPWButton", "wait-for 设置开锁密码成功", "alert 确定",
                           "tap showOldPWButton", "wait-for 隐藏"},
                   .intent = {passwordIs(D::kLockAddress, server_commands::kCustomPassword, "024680")},
                   .shows = {viewShows("the unlock password", "oldPasswordTF",
                                       passwordDigitsOf(D::kLockAddress, server_commands::kCustomPassword))},
                   .backTo = revealed(kUnlockPasswordScreen)});

    // The records of days past (their edges in the phone's zone), of all days from before the sheet's
    // first (1970) and the list's own start, of days ahead (today), and of a range ending before it
    // starts (its first day).
    all.push_back(recordsPicked("days past", dayOf(fromNow(-5)), dayOf(fromNow(-2)), dayOf(fromNow(-1))));
    all.push_back(recordsPicked("from before the sheet's first day to today", "1969-07-20", dayOf(fromNow(0))));
    all.push_back(recordsPicked("days ahead", dayOf(fromNow(3)), dayOf(fromNow(400))));
    all.push_back(recordsPicked("a range ending before it starts", dayOf(fromNow(-5)), dayOf(fromNow(-8))));
    all.push_back({.flow = kRecordsFlow, .name = "pulled again, left and opened again",
                   .act = joined({kRecordsOpened, {"refresh", "wait-gone <busy>", "tap HF_back_button_icon", "wait-for unlockButton"},
                                  kRecordsOpened}),
                   .seed = seedRecordDays,
                   .lists = [](const Truth& truth) {
                       return recordsListed(truth, D::kLockAddress, kDefaultStartMillis, std::numeric_limits<std::int64_t>::max());
                   }});

    // A lock deleted on the service alone, by a long press on the screen's first panel.
    all.push_back({.flow = "delete a lock", .name = "on the service alone",
                   .act = {"long-press backOneView", "wait-for 确认删除该门锁在服务器中的数据?", "alert 是", "wait-for 删除成功",
                           "alert 确定"},
                   .along = {"确认删除该门锁在服务器中的数据?"}});
    return all;
}

// ---- Keys and members.
std::vector<Variant> keyVariants() { return {}; }

// ---- Gateways, networks, a lock's home and settings.
std::vector<Variant> deviceVariants() { return {}; }

}  // namespace

const std::vector<Variant> kVariants = [] {
    std::vector<Variant> all;
    for (auto part : {passwordVariants(), keyVariants(), deviceVariants()})
        all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return all;
}();

// By screen, in the order of the variants' parts.
const std::vector<LeftAlone> kLeftAlone = {
};

std::vector<Flow> variantFlows() {
    std::vector<Flow> flows;
    for (const auto& variant : kVariants) {
        const auto base = std::find_if(kFlows.begin(), kFlows.end(),
                                       [&](const Flow& f) { return f.name == std::string(variant.flow); });
        if (base == kFlows.end()) continue;
        Flow flow = *base;
        static std::deque<std::string> names;  // the flows' names, which outlive every run
        flow.name = names.emplace_back(std::string(variant.flow) + ": " + variant.name).c_str();
        flow.act = variant.act;
        if (!variant.intent.empty()) flow.intent = variant.intent;
        if (variant.seed)
            flow.seed = [base = flow.seed, own = variant.seed](DemoEnvironment& demo) {
                if (base) base(demo);
                own(demo);
            };
        if (variant.success) flow.success = variant.success;
        flow.along.insert(flow.along.end(), variant.along.begin(), variant.along.end());
        if (!variant.shows.empty()) {
            flow.shows = variant.shows;
            flow.backTo = [lines = variant.backTo](const Truth&) { return lines; };
        }
        flows.push_back(std::move(flow));
    }
    return flows;
}

const Variant* variantOf(const std::string& flowName) {
    const auto it = std::find_if(kVariants.begin(), kVariants.end(), [&](const Variant& v) {
        return flowName == std::string(v.flow) + ": " + v.name;
    });
    return it == kVariants.end() ? nullptr : &*it;
}

}  // namespace sweep
