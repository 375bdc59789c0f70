// The ways through the flows' screens other than their acts', and the controls no case operates.

#include <algorithm>
#include <deque>
#include <limits>

#include <SQLiteCpp/SQLiteCpp.h>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Services/AddressBook.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepCoverage.h"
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

// A person in the phone's address book: the name the phone gives him, his number as a phone writes it,
// and that number as the picker's row of it holds it.
struct Contact {
    const char* name;
    const char* number;
    const char* row;
};
std::function<void(DemoEnvironment&)> inAddressBook(Contact person) {
    return [person](DemoEnvironment&) {
        platform::AddressBook::shared().addPerson({0, person.name, {{1, "手机", person.number}}, std::nullopt});
    };
}
// The contact button tapped and the person picked with his number, as the picker lists them.
Lines pickedFromBook(const Contact& person, const std::string& button) {
    return {"tap " + button,
            std::string("wait-for ") + person.name,
            std::string("tap ") + person.name,
            std::string("wait-for ") + person.row,
            std::string("tap ") + person.row,
            std::string("wait-gone ") + person.row};
}

// A person picked for a password, for the number and the name.
constexpr Contact kPasswordContact = {"周小明", "+86 139-0013-9008", "+86 139-0013-9008"};
constexpr const char* kContact = kPasswordContact.name;
constexpr const char* kContactMobile = "13900139008";
const auto seedContact = inAddressBook(kPasswordContact);
Lines contactPicked(const std::string& button) { return pickedFromBook(kPasswordContact, button); }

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
// The day the list's own range starts for a lock of kind "2" (2010-01-01 00:00 at UTC+8), and one
// before it.
constexpr std::int64_t kDefaultStartMillis = 1262275200000;
constexpr const char* kBeforeDefaultStart = "2009-12-31";

// Records a few minutes inside and outside the edges of the days the ranges pick (the phone's days,
// hours off the service's), one now, and one before the list's own range. None comes before the first
// day the sheet offers (1970 in the phone's zone): the service takes no time before 1970.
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
    demo.service()->seed({{"unlock_records", records}});
}

// The records of the days from the start to the end picked, as the sheets take them: neither after
// today nor before the first day of 1970 (UTC), the end not before the start.
std::function<Rows(const Truth&)> recordsOfDays(std::string start, std::string end) {
    return [=](const Truth& truth) {
        const auto today = dayOf(truth.trueNow() * platform::kMicrosPerSecond);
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
                                     {presetWindow(D::kSideLockAddress, kHolder, {.name = kCustom, .toOwnEndOf = &kDemoUser})}}));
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
        edited.changes = {"keypad_passwords.pwd_text", "keypad_passwords.pwd_user_name",
                          "keypad_passwords.valid_time_end", "keypad_passwords.valid_time_start"};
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
    all.push_back(detailsPreset(kCustom, presetWindow(D::kSideLockAddress, kDetailsHolder, {.name = kCustom, .toOwnEndOf = &kDemoUser})));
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
constexpr platform::Micros kMinute = 60 * platform::kMicrosPerSecond;

// The minute of a moment, as a window's buttons show it ("yyyy-MM-dd HH:mm" in the phone's zone).
std::string minuteOf(platform::Micros when) {
    return platform::date::format(when, "yyyy-MM-dd HH:mm", kPhoneZoneName);
}

// The account's own key to the lock runs over the window given (kept in whole seconds).
std::function<void(DemoEnvironment&)> ownKey(const Account& account, std::string address, platform::Micros from,
                                             platform::Micros until) {
    return [=, mobile = std::string(account.mobile)](DemoEnvironment& demo) {
        demo.service()->withDatabase([&](SQLite::Database& db) {
            SQLite::Statement q(db,
                                "UPDATE lock_members SET valid_from = ?, valid_until = ? WHERE lock_id ="
                                " (SELECT lock_id FROM locks WHERE address = ?) AND user_id ="
                                " (SELECT user_id FROM users WHERE account = ?)");
            q.bind(1, static_cast<std::int64_t>(from / platform::kMicrosPerSecond));
            q.bind(2, static_cast<std::int64_t>(until / platform::kMicrosPerSecond));
            q.bind(3, address);
            q.bind(4, mobile);
            q.exec();
        });
    };
}

// The phone's address book holds the grantee under a name of the phone's own, not his account's.
constexpr Contact kGranteeContact = {"钱老九", "+86 139-0000-1111", "139-0000-1111"};
constexpr const char* kContactName = kGranteeContact.name;
constexpr const char* kContactDigits = kGranteeContact.row;
const auto granteeInAddressBook = inAddressBook(kGranteeContact);
Lines pickContact(const std::string& button) { return pickedFromBook(kGranteeContact, button); }

// The forms that give the grantee a key to the side door: the older send-key screen's, and the member
// form of the lock's members tab. The demo user's own key to it runs from two days ago to 400 days on,
// each at a second within its minute, so that a window clipped to it, or the preset that ends with it,
// shows how the seconds go; a year fits in it, whatever the year.
const platform::Micros kOwnFrom = fromNow(-2) / kMinute * kMinute + 31 * platform::kMicrosPerSecond;
const platform::Micros kOwnUntil = fromNow(400) / kMinute * kMinute + 29 * platform::kMicrosPerSecond;
constexpr const char* kRemark = "小钱";
struct KeyForm {
    const char* flow;
    Lines person;  // the form opened, the grantee's number and the remark typed
    Lines send;    // to the success shown
    const char *startDay, *startTime, *endDay, *endTime;  // the window's buttons
};
const KeyForm kSendKeyForm = {"grant a key on the older send-key screen",
                              {"clear iphoneField", std::string("type iphoneField ") + kGranteeMobile, "clear nameTextField",
                               std::string("type nameTextField ") + kRemark},
                              {"tap sendbutton", "wait-for 确认给用户", "alert 确定", "wait-for 授权成功"},
                              "stratButton", "stratMinthButton", "endButton", "endMinthButton"};
const Lines kOpenMemberForm = {"tap headerAddButton", "wait-for addBtn"};
const KeyForm kMemberForm = {"add a member on a Bluetooth-only lock",
                             joined({kOpenMemberForm,
                                     {"clear phoneField", std::string("type phoneField ") + kGranteeMobile,
                                      "clear remarkNameField", std::string("type remarkNameField ") + kRemark}}),
                             {"tap addBtn", "wait-for 授权成功", "alert 确定"},
                             "beginDateBtn", "beginTimeBtn", "endDateBtn", "endTimeBtn"};

// The key as the variant gives it: the grantee's, remarked, with the right to authorise others or not,
// and its window; read again on the member's details.
Variant keyGiven(const KeyForm& form, const char* name, Lines act, Intent window, const char* remark = kRemark,
                 bool mayAuthorise = false, const char* told = nullptr) {
    return {.flow = form.flow, .name = name, .act = std::move(act),
            .intent = {memberAdded(D::kSideLockAddress, kGrantee, remark, mayAuthorise), std::move(window)},
            .told = told,
            .shows = windowShown(D::kSideLockAddress, remark, WindowsOf::Members),
            .backTo = {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", std::string("tap ") + remark,
                       "wait-for 用户详情"},
            .seed = ownKey(kDemoUser, D::kSideLockAddress, kOwnFrom, kOwnUntil)};
}

// A preset tapped; with `permit`, the switch that lets the grantee authorise others turned on too.
Variant presetOn(const KeyForm& form, const char* name, const char* button, const Preset& preset,
                 const char* permit = nullptr) {
    Lines act = form.person;
    if (permit) act.push_back(std::string("tap ") + permit);
    act.push_back(std::string("tap ") + button);
    return keyGiven(form, name, joined({act, form.send}),
                    presetWindow(D::kSideLockAddress, kRemark, preset, WindowsOf::Members), kRemark, permit != nullptr);
}

// A window picked on the four buttons; `refused`, the refusal told of it: then, unless it changes
// nothing, the window as the screen amended it (`sentStart`, `sentEnd` as its buttons show it) is sent
// on the next tap.
struct Pick {
    const char* name;
    platform::Micros start, end;
    const char* refused = nullptr;
    bool amended = false;
    std::string sentStart = {}, sentEnd = {};
};
Variant pickedOnForm(const KeyForm& form, const Pick& pick) {
    const auto from = pickedOn(form.startDay, form.startTime, pick.start);
    const auto to = pickedOn(form.endDay, form.endTime, pick.end);
    const auto picked = joined({form.person, from.lines, to.lines});
    if (pick.refused && !pick.amended)
        return {.flow = form.flow, .name = pick.name,
                .act = joined({picked, {form.send.front(), std::string("wait-for ") + pick.refused, "alert 确定"}}),
                .changesNothing = true, .told = pick.refused,
                .seed = ownKey(kDemoUser, D::kSideLockAddress, kOwnFrom, kOwnUntil)};
    Lines act = picked;
    if (pick.refused) act.insert(act.end(), {form.send.front(), std::string("wait-for ") + pick.refused, "alert 确定"});
    return keyGiven(form, pick.name, joined({act, form.send}),
                    windowPicked(D::kSideLockAddress, kRemark, pick.sentStart.empty() ? from.text : pick.sentStart,
                                 pick.sentEnd.empty() ? to.text : pick.sentEnd, WindowsOf::Members),
                    kRemark, false, pick.refused);
}

// The variant with the grantee in the phone's address book too.
Variant withAddressBook(Variant variant) {
    variant.seed = [ownKeySeeded = variant.seed](DemoEnvironment& demo) {
        ownKeySeeded(demo);
        granteeInAddressBook(demo);
    };
    return variant;
}

// The grantee picked from the address book over what was typed: his number, and the phone's name for
// him as the remark; the window as the form opened with it.
Variant contactPicked(const KeyForm& form, const Lines& typedFirst, const char* button, const Preset& opened) {
    return withAddressBook(keyGiven(form, "the grantee picked from the address book",
                                    joined({typedFirst, pickContact(button), form.send}),
                                    presetWindow(D::kSideLockAddress, kContactName, opened, WindowsOf::Members),
                                    kContactName));
}

std::vector<Variant> keyVariants() {
    std::vector<Variant> all;
    // The older send-key screen's presets (its act takes a day), the first with the right to authorise
    // others; the unlimited one ends where the user's own key ends, its seconds cleared.
    const auto& send = kSendKeyForm;
    all.push_back(presetOn(send, "一周", "hebdomadButtton", {"一周", 7}, "manageSwith"));
    all.push_back(presetOn(send, "一月", "oneMonthButton", {"一月", 0, 1}));
    all.push_back(presetOn(send, "一年", "oneYearButton", {"一年", 0, 0, 1}));
    all.push_back(presetOn(send, "不限", "unlimitedButton", {.name = "不限", .toOwnEndOf = &kDemoUser}));
    // Its window picked within the user's own, far ahead, and an hour of today exactly, the least it
    // takes; less, or none, is refused.
    const auto today = fromNow(0, 30);
    all.push_back(pickedOnForm(send, {"a window ending in 300 days", fromNow(1, 6 * 60 + 7), fromNow(300, 11 * 60 + 31)}));
    all.push_back(pickedOnForm(send, {"an hour of today", today, today + 60 * kMinute}));
    all.push_back(pickedOnForm(send, {"59 minutes", today, today + 59 * kMinute, "授权有效期最少需要一个小时，请重新设置！"}));
    all.push_back(pickedOnForm(send, {"a window ending as it begins", today, today, "授权起始时间不能晚于授权结束时间！"}));
    // Past the user's own key at either end: refused, and the buttons moved to its edge (its start to
    // the next whole minute), which the next tap sends.
    all.push_back(pickedOnForm(send, {.name = "a window begun before the user's own", .start = fromNow(-3, -5 * 60),
                                      .end = fromNow(10), .refused = "授权起始时间不能早于", .amended = true,
                                      .sentStart = minuteOf((kOwnFrom + kMinute - 1) / kMinute * kMinute)}));
    all.push_back(pickedOnForm(send, {.name = "a window ending after the user's own", .start = fromNow(2, 15),
                                      .end = fromNow(500, 3 * 60), .refused = "授权结束时间不能晚于", .amended = true,
                                      .sentEnd = minuteOf(kOwnUntil)}));
    // Ending exactly as the user's own key ends (on a whole minute here) is within it.
    auto toOwnEnd = pickedOnForm(send, {"a window ending as the user's own ends", fromNow(2, 15), kOwnUntil / kMinute * kMinute});
    toOwnEnd.seed = ownKey(kDemoUser, D::kSideLockAddress, kOwnFrom, kOwnUntil / kMinute * kMinute);
    all.push_back(std::move(toOwnEnd));
    all.push_back(contactPicked(send,
                                {"clear iphoneField", "type iphoneField 13900002222", "clear nameTextField",
                                 "type nameTextField 小赵"},
                                "addContactButton", {.name = "一天", .days = 1, .asOpened = true}));

    // The member form's presets (it opens on a week): the custom one ends where the user's own key ends;
    // the week tapped again is unselected and still fills the window.
    const auto& member = kMemberForm;
    all.push_back(presetOn(member, "自定义", "customPeriodBtn", {.name = "自定义", .toOwnEndOf = &kDemoUser}));
    all.push_back(presetOn(member, "一天", "oneDayBtn", {"一天", 1}));
    all.push_back(presetOn(member, "一月", "oneMonthBtn", {"一月", 0, 1}));
    all.push_back(presetOn(member, "一年", "oneYearBtn", {"一年", 0, 0, 1}));
    all.push_back(presetOn(member, "一周 tapped again", "oneWeekBtn", {"一周", 7}, "permitSwitch"));
    // Its window picked past, today and far ahead; one ending before it begins is the service's to refuse.
    all.push_back(pickedOnForm(member, {"a window begun yesterday", fromNow(-1, -7 * 60), fromNow(2, 3 * 60 + 1)}));
    all.push_back(pickedOnForm(member, {"a window of today", fromNow(0, 5), fromNow(0, 4 * 60 + 17)}));
    all.push_back(pickedOnForm(member, {"a window ending in thirty years", fromNow(3, 11), fromNow(30 * 365, 13)}));
    all.push_back(pickedOnForm(member, {"a window ending before it begins", fromNow(9, 0), fromNow(8, 23 * 60),
                                        "结束时间须晚于开始时间"}));
    all.push_back(contactPicked(member,
                                joined({kOpenMemberForm, {"clear phoneField", "type phoneField 13900002222",
                                                          "clear remarkNameField", "type remarkNameField 小赵"}}),
                                "contactBtn", {"一周", 7}));
    // The address book opened, a person's numbers looked at and left, and the picker cancelled: what
    // was typed is sent.
    all.push_back(withAddressBook(keyGiven(
        member, "the address book left unpicked",
        joined({member.person,
                {"tap contactBtn", std::string("wait-for ") + kContactName, std::string("tap ") + kContactName,
                 std::string("wait-for ") + kContactDigits, "back", std::string("wait-gone ") + kContactDigits, "tap 取消",
                 std::string("wait-gone ") + kContactName},
                member.send}),
        presetWindow(D::kSideLockAddress, kRemark, {"一周", 7}, WindowsOf::Members))));
    // The form left half filled in, then filled in again from the tab; the tab's passwords browsed (their
    // full list opened, pulled, one looked at with its digits shown, and left) and the members chosen and
    // pulled again before the form opens: the flow's key.
    all.push_back({.flow = member.flow, .name = "the form left half filled in",
                   .act = joined({kOpenMemberForm, {"type phoneField 139", "tap leftBarBtn", "wait-gone addBtn", kItsAct}})});
    all.push_back({.flow = member.flow, .name = "the passwords browsed first",
                   .act = {"tap 密码", "wait-for moreButton", "tap moreButton", "wait-gone addNewMemeberButton",
                           "refresh", "tap 访客", "wait-for 一次性密码详情", "tap showPWButton",
                           "tap oneTimePWDetailBgView", "back", "wait-for 家政", "back", "wait-for moreButton",
                           "tap addNewMemeberButton", "wait-for 管理员用户", "refresh", "wait-for 管理员用户", kItsAct}});

    // A family member's or a card's details: a remark as wide as one may be (45 characters of one byte
    // each, or 22 Chinese ones), kept byte for byte; none is refused.
    const auto remarked = [](const char* flow, const char* name, const std::string& remark, Intent intent) {
        return Variant{.flow = flow, .name = name,
                       .act = {"clear remarkFiled", "type remarkFiled \"" + remark + "\"", "tap footerSaveButtonTwo",
                               "wait-for 修改成功", "alert 确定"},
                       .intent = {std::move(intent)}, .success = "修改成功"};
    };
    const std::string memberRemark = "Li Si (flat 2B), who waters the plants daily.";
    all.push_back(remarked("remove a family member", "a remark of 45 characters", memberRemark,
                           memberRemarked(D::kLockAddress, "李四", memberRemark)));
    const std::string cardRemark = "保洁阿姨每周二四六上午来打扫门厅和楼道卫生间";
    all.push_back(remarked("delete a door card", "a remark of 22 Chinese characters", cardRemark,
                           cardRemarked(D::kLockAddress, "门卡2", cardRemark)));
    all.push_back({.flow = "delete a door card", .name = "no remark",
                   .act = {"clear remarkFiled", "tap footerSaveButtonTwo", "wait-for 备注名不能为空", "alert 确定"},
                   .changesNothing = true, .told = "备注名不能为空"});
    // The older one-time password's text message cancelled: the password is issued all the same, and the
    // screen stays for another try.
    all.push_back({.flow = "send a one-time password on the older send-key screen", .name = "its message cancelled",
                   .act = {"clear nameTextField", "type nameTextField 小孙", "clear iphoneField",
                           "type iphoneField 13900139005", "tap 确认", "wait-for 确认继续下发密码？", "alert 确定",
                           "wait-for 侧门门锁的开锁密码是：", "sms cancelled", "wait-for 发送一次性密码"}});
    // The expired members left and looked at again before they are cleared.
    all.push_back({.flow = "clear the expired members", .name = "the list left and opened again",
                   .act = {"tap back", "wait-for 查看过期用户", "tap 查看过期用户", "wait-for 王五", kItsAct}});

    // The side door handed over with a work order looked up (it fills the form, the operator fixed), or
    // with the house typed and an operator and a region chosen; or the confirmation cancelled; or the form
    // and its guide left half way. A known operator takes the drop-down away.
    const char* handOver = "hand a Bluetooth-only lock over";
    const Lines opened = {"tap handOverButton", "wait-for 开始移交", "tap changeBtn", "wait-for 派工单号:"};
    const Lines granteeTwice = {std::string("type mobileField ") + kGranteeMobile,
                                std::string("type mobileAgainField ") + kGranteeMobile};
    const Lines asked = {"tap 移交门锁", "scroll 确认移交", "tap changeBtn", "wait-for 确认移交门锁给用户"};
    const Lines sent = {"tap ensureButton", "wait-for 移交成功", "alert 确定"};
    const auto handedTo = [&](const char* name, Lines filled, const char* to, const std::string& given) {
        return Variant{.flow = handOver, .name = name, .act = joined({opened, filled, asked, sent}),
                       .intent = {handedOver(D::kSideLockAddress, to, given),
                                  notListedFor(kDemoUser, D::kSideLockAddress)}};
    };
    all.push_back(handedTo("a work order looked up", {"type workNum WO260000001", "wait-gone downPullBtn"}, "张三",
                           "13900139001, order WO260000001, operator OP01, house HC-0101/H-01/R-01, region 310115,"
                           " address 张江路88号"));
    all.push_back(handedTo("the house typed, an operator and a region chosen",
                           joined({granteeTwice,
                                   {"tap downPullBtn", "wait-for 乐居公寓", "tap 乐居公寓", "wait-gone 安居运营",
                                    "type houseCodeField HC-0902", "type houseIdField H-09", "type roomCodeField R-902",
                                    "scroll 地区信息:", "tap 地区信息:", "wait-for addressPickerView", "choose 上海市",
                                    "choose 浦东新区", "tap sureBtn", "wait-gone addressPickerView",
                                    "scroll addressField", "type addressField 世纪大道100号"}}),
                           kGrantee,
                           std::string(kGranteeMobile) +
                               ", order -, operator OP02, house HC-0902/H-09/R-902, region 310115, address 世纪大道100号"));
    all.push_back({.flow = handOver, .name = "the confirmation cancelled",
                   .act = joined({opened, granteeTwice, asked,
                                  {"tap cancelButton", "wait-gone 确认移交门锁给用户", "wait-for 确认移交"}}),
                   .changesNothing = true});
    all.push_back({.flow = handOver, .name = "the form and the guide left",
                   .act = joined({opened, {"type mobileField 139", "tap back", "wait-for 开始移交", "tap back",
                                           "wait-for 管理员用户", kItsAct}})});
    return all;
}

// ---- Gateways, networks, a lock's home and settings, binding.

// Another way to what the flow makes, which means what the flow means.
Variant sameEnd(const char* flow, const char* name, Lines act) {
    return {flow, name, std::move(act)};
}

// The push reminders' switches, by their rows' titles, and what the service calls each; and the
// reminders whose rows show no switch that the all-off switch sets too.
constexpr const char* kPushFlow = "set the lock's push reminders";
constexpr std::pair<const char*, const char*> kPushSwitches[] = {{"多日未开锁", "lock_longtimes_no_open"},
                                                                 {"门锁断网", "lock_no_network"},
                                                                 {"钥匙开锁", "key_open_door"},
                                                                 {"门未关好", "door_no_close"}};
constexpr const char* kAlsoAllOff[] = {"lock_exit", "pwd_manytimes_error", "lock_broken", "lock_no_power"};

// The switches tapped in turn and the screen left (which saves them): the service holds the reminders
// as set, and each switch shows its reminder so once the user comes back, the all-off one on exactly
// when the four are off.
Variant pushSwitched(const char* name, const std::vector<std::string>& taps,
                     std::map<std::string, bool> set) {
    Lines act;
    for (const auto& title : taps) act.push_back("tap selectSwitch-" + title);
    act.insert(act.end(), {"tap back", "wait-gone 消息提醒设置"});
    std::vector<std::function<bool(const Truth&)>> each;
    std::vector<Shows> shows;
    for (const auto& [title, key] : kPushSwitches) {
        each.push_back(reminderOn(D::kLockAddress, "push", key, &kDemoUser));
        shows.push_back(switchShows(title, std::string("selectSwitch-") + title, each.back(), true));
    }
    shows.push_back(switchShows(
        "all off", "selectSwitch-全部关闭",
        [each](const Truth& truth) {
            return std::none_of(each.begin(), each.end(), [&](const auto& on) { return on(truth); });
        },
        true));
    return {.flow = kPushFlow,
            .name = name,
            .act = std::move(act),
            .intent = {pushRemindersAre(D::kLockAddress, kDemoUser, std::move(set))},
            .shows = std::move(shows),
            .backTo = {"tap 前门", "wait-for 主页", R"(open HFRemindSettingViewController {"remindType":1})",
                       "wait-for selectSwitch-门锁断网"}};
}

// The all-off switch sets the four and the four others it names (never "删除成员" or "删除门卡").
std::map<std::string, bool> allSwitched(bool on) {
    std::map<std::string, bool> set;
    for (const auto& [title, key] : kPushSwitches) set[key] = on;
    for (const auto* key : kAlsoAllOff) set[key] = on;
    return set;
}

const Lines kOpened = {"tap unlockButton", "wait-for 开锁成功", "alert 确定"};

// A Wi-Fi list read again by a pull and by its button (each read told) before the network is picked,
// its password shown by the pop-up's eye once typed, and hidden again.
Lines wifiReadAgain(Lines opening) {
    return joined({std::move(opening),
                   {"wait-for 获取WIFI列表成功", "alert 确定", "refresh", "wait-for 获取WIFI列表成功",
                    "alert 确定", "tap restartSearchButton", "wait-for 获取WIFI列表成功", "alert 确定",
                    std::string("tap ") + kPickedNetwork, "wait-for wifiPasswordTF",
                    typeLine("wifiPasswordTF", kWifiPassword), "tap secureTextEntryButton",
                    "tap secureTextEntryButton", "tap ensureButton", "wait-for 设置WIFI成功", "alert 确定"}});
}

std::vector<Variant> deviceVariants() {
    std::vector<Variant> all;
    for (const auto* title : {"多日未开锁", "钥匙开锁", "门未关好"}) {
        const auto key = std::find_if(std::begin(kPushSwitches), std::end(kPushSwitches), [&](const auto& s) {
                             return std::string(s.first) == title;
                         })->second;
        all.push_back(pushSwitched(title, {title}, {{key, false}}));
    }
    all.push_back(pushSwitched("all off", {"全部关闭"}, allSwitched(false)));
    // Off again, the all-off switch turns every reminder it covers on, not back to what each was.
    all.push_back(pushSwitched("one off, then all off and on again", {"门未关好", "全部关闭", "全部关闭"},
                               allSwitched(true)));

    // A lock's home: the status areas tapped (they only count the tap), the tabs left and come back to,
    // the screen pulled, and then the lock opened.
    all.push_back(sameEnd(
        "unlock on the lock's home screen", "its status tapped, the tabs changed and the screen pulled",
        joined({{"tap f1LockerStatus", "tap f1BatteryStatus", "tap lockerStatusLabel", "tap 设置",
                 "wait-for 门锁设置", "tap 主页", "wait-for unlockButton", "refresh"},
                kOpened})));
    // The first-used lock's home, entered on its own: its menu closed by a touch beside it, then its way
    // to the lock list taken, the system settings opened from there, both left again, and the lock opened.
    all.push_back(sameEnd("unlock the first-used lock",
                          "its menu closed, then its lock list and settings visited",
                          {"tap rightActionButton", "wait-for <popover>", "tap <popover>",
                           "wait-gone <popover>", "tap rightActionButton", "wait-for <popover>", "tap 锁列表",
                           "wait-for 设置常用锁", "tap rightBarButton", "wait-for 系统设置", "tap back",
                           "wait-for 设置常用锁", "tap back", "wait-for rightActionButton", kItsAct}));
    // The first-used choice: its banner closed, its list pulled and read to its end; a pick left unconfirmed
    // by its cancel or its back changes nothing.
    constexpr const char* kFirstUsedFlow = "change the first-used lock";
    constexpr const char* kFirstUsedBanner = "设置常用锁后，每次登陆可以直接进入该锁主页";
    all.push_back({.flow = kFirstUsedFlow, .name = "its banner closed, its list pulled and read to its end",
                   .act = {"tap closeAlertButton", "wait-gone closeAlertButton", "refresh", "wait-gone <busy>",
                           "scroll-to 客房03", "scroll 前门", kItsAct}});
    // The device list read to its end once the pick is made: rows shown again in other rows' places.
    all.push_back(sameEnd(kFirstUsedFlow, "the device list read to its end after", {kItsAct, "scroll-to 客房03"}));
    for (const auto& [leave, name] : {std::pair{"取消", "a pick cancelled"}, {"back", "a pick left by its back"}})
        all.push_back({.flow = kFirstUsedFlow, .name = name,
                       .act = {"tap 前门", std::string("tap ") + leave, std::string("wait-gone ") + kFirstUsedBanner},
                       .changesNothing = true});
    // A lock whose key opens it only from tomorrow, or opened it until a week ago: tapped on the device
    // list or picked as first-used, it says why and opens nothing.
    for (const auto& out : kOutOfWindow) {
        const Lines refused = {std::string("scroll-to ") + out.name, std::string("tap ") + out.name,
                               std::string("wait-for ") + out.told, "alert 确定"};
        all.push_back({.flow = "unlock a member's key from the device list", .name = out.tapped,
                       .act = joined({{"back", "wait-gone unlockButton"}, refused}), .changesNothing = true,
                       .told = out.told});
        all.push_back({.flow = kFirstUsedFlow, .name = out.picked, .act = refused, .changesNothing = true,
                       .told = out.told});
    }
    all.push_back(sameEnd("unlock a member's key from the device list",
                          "its status tapped and the screen pulled",
                          joined({{"tap bleNetworkStatus", "tap bleBatteryStatus", "refresh"}, kOpened})));
    // The older unlock screens: the lock's menu (closed by a tap outside it, which its button's next tap
    // only forgets; then its system settings opened) and details, and an installer's hand-over details,
    // whose answers stay on their screen, opened and left before the lock is opened.
    all.push_back(sameEnd("unlock on the older unlock screen", "its menu and its lock's details opened first",
                          joined({{"tap moreButton", "wait-for 系统设置", "tap <popover>",
                                   "wait-gone <popover>", "tap moreButton", "tap moreButton", "wait-for 系统设置", "tap 系统设置",
                                   "wait-for 登录密码", "back", "wait-gone 登录密码", "tap enterLockInfoButton", "wait-for 概述",
                                   "refresh", "back", "wait-for enterLockInfoButton"},
                                  kOpened})));
    all.push_back(
        sameEnd("unlock from the older list", "the hand-over details filled in and left first",
                {"tap enterLockInfoButton", "wait-for 移交门锁详情", "type iphoneFileld 3-1-201",
                 "tap insideAndOutsideButton", "alert 外开", "wait-for 外开", "tap leftAndRightButton",
                 "alert 左开", "wait-for 左开", "back", "wait-for enterLockInfoButton", kItsAct}));
    // The function password's row, shown by ten taps on the settings' bar; the current password shown.
    all.push_back({.flow = "rename a lock",
                   .name = "the function password set from its hidden row",
                   .act = {"tap navBarView x10", "scroll 设置功能密码", "tap 设置功能密码",
                           "wait-for ensureNewPasswordTF", "tap showOldPWButton", "clear setNewPasswordTF",
                           typeLine("setNewPasswordTF", "0864213579"), "clear ensureNewPasswordTF",
                           typeLine("ensureNewPasswordTF", "0864213579"), "tap setPWButton",
                           "wait-for 设置功能密码成功", "alert 确定"},
                   .intent = {passwordIs(D::kLockAddress, 0, "0864213579")},
                   .success = "设置功能密码成功",
                   .changes = std::vector<std::string>{"device the lock's passwords", "passwords"}});
    // The Wi-Fi lists of a gateway and a lock.
    all.push_back(sameEnd("set a gateway's Wi-Fi", "its list read again, the password's eye used",
                          wifiReadAgain({"tap WiFi设置"})));
    all.push_back(sameEnd("set a lock's Wi-Fi", "its list read again, the password's eye used",
                          wifiReadAgain({"tap ensureButton"})));
    // A network the lock lists by a name in GBK, as many routers name theirs: shown with U+FFFD where
    // it is no UTF-8, and named back to the lock by its own bytes.
    static const std::string kGbkNetwork = "\xB0\xEC\xB9\xAB\xCA\xD2";  // 办公室
    const auto shownAs = platform::text::fromUtf16(platform::text::toUtf16(kGbkNetwork));
    all.push_back(
        {.flow = "set a lock's Wi-Fi",
         .name = "a network whose name is not UTF-8",
         .act = {"tap ensureButton", "wait-for 获取WIFI列表成功", "alert 确定", "tap " + shownAs,
                 "wait-for wifiPasswordTF", typeLine("wifiPasswordTF", kWifiPassword), "tap ensureButton",
                 "wait-for 设置WIFI成功", "alert 确定"},
         .intent = {joinedNetwork(D::kLockAddress, kGbkNetwork, kWifiPassword)},
         .seed = [](DemoEnvironment& demo) {
             demo.lock()->engine().state().visibleNetworks.push_back(
                 {kGbkNetwork, "5c:02:14:a0:33:09", "WPA2", 90, kWifiPassword});
         }});
    // A gateway's details: its remark (and its address) edited and saved, its region kept or picked, or
    // the gateway handed over by a work order to its new owner. What is not edited is sent as it was.
    const auto detailsSaved = [](const char* name, const Lines& region, const char* regionCode, const char* address) {
        Lines edit = {"clear remarkNameTextField", "type remarkNameTextField 阳台网关"};
        std::vector<std::string> changes = {"gateways.info.remark_name"};
        if (address) {
            edit.insert(edit.end(), {"clear addressTextField", std::string("type addressTextField ") + address});
            changes.push_back("gateways.info.address");
        }
        if (*regionCode) changes.push_back("gateways.info.region_code");
        edit.insert(edit.end(), {"tap saveButton", "wait-for 修改成功", "alert 确定"});
        return Variant{
            .flow = "set a gateway's Wi-Fi",
            .name = name,
            .act = joined({region, edit}),
            .intent = {gatewayAs(D::kGatewayAddress, "阳台网关", address ? address : "", regionCode)},
            .success = "修改成功",
            .shows = {listShows("the gateway's remark",
                                [](const Truth& truth) {
                                    return serviceRowsOf(truth,
                                                         "SELECT json_extract(info, '$.remark_name') FROM "
                                                         "gateways WHERE node_no = ?",
                                                         D::kGatewayAddress)
                                        .at(0);
                                })},
            .backTo = {"?tap 网关列表"},
            .changes = std::move(changes)};
    };
    all.push_back(detailsSaved("its remark alone saved", {}, "", nullptr));
    all.push_back(detailsSaved("its remark and address saved", {}, "", "建国路 8 号"));
    all.push_back(detailsSaved("its remark, address and region saved",
                               {"tap 地区信息:", "choose 浙江省", "choose 杭州市", "choose 西湖区", "tap 确定"}, "330106",
                               "建国路 8 号"));
    // A hand-over gives the gateway its new owner and what the form gave it.
    const std::vector<std::string> handedOverChanges = {
        "gateways.owner",        "gateways.info.rcv_house_id", "gateways.info.operator_code", "gateways.info.house_id",
        "gateways.info.house_code", "gateways.info.region_code",  "gateways.info.address"};
    const Lines handOver = {"tap turnGatewayOverButton", "wait-for 移交网关", "tap changeBtn",
                            "wait-for 派工单号:"};
    const Lines handedOver = {"scroll 确认移交",  "tap changeBtn",     "wait-for 确认移交网关给用户",
                              "tap ensureButton", "wait-for 移交成功", "alert 确定"};
    // The guide and the form each left by their back buttons first, the way through them then taken again.
    all.push_back(
        {.flow = "set a gateway's Wi-Fi",
         .name = "handed over by a work order, after going back twice",
         .act = joined({{"tap turnGatewayOverButton", "wait-for 移交网关", "tap back", "wait-for 网关详情"},
                        handOver,
                        {"tap back", "wait-gone 派工单号:", "tap changeBtn", "wait-for 派工单号:"},
                        {"type workNum WO260000001", "wait-for 上海市市辖区浦东新区", "wait-for 安居运营"},
                        handedOver}),
         .intent = {gatewayHandedTo(D::kGatewayAddress, "13900139001",
                                    {{"rcv_house_id", "WO260000001"},
                                     {"operator_code", "OP01"},
                                     {"house_id", "H-01"},
                                     {"house_code", "HC-0101"},
                                     {"region_code", "310115"},
                                     {"address", "张江路88号"}})},
         .success = "移交成功",
         .marks = std::vector<std::string>{},
         .changes = handedOverChanges});
    all.push_back(
        {.flow = "set a gateway's Wi-Fi",
         .name = "handed over as typed, its operator and region picked",
         .act = joined({handOver,
                        {"type mobileField 13900139002", "type mobileAgainField 13900139002",
                         "tap downPullBtn", "tap 乐居公寓", "type houseIdField H-09",
                         "type houseCodeField HC-0909", "tap 地区信息:", "choose 浙江省", "choose 杭州市",
                         "choose 西湖区", "tap 确定", "scroll addressField", "type addressField 文三路 9 号"},
                        handedOver}),
         .intent = {gatewayHandedTo(D::kGatewayAddress, "13900139002",
                                    {{"operator_code", "OP02"},
                                     {"house_id", "H-09"},
                                     {"house_code", "HC-0909"},
                                     {"region_code", "330106"},
                                     {"address", "文三路 9 号"}})},
         .success = "移交成功",
         .marks = std::vector<std::string>{},
         .changes = handedOverChanges});
    // Binding: a search stopped and started again, the older list's search run again and its success
    // screen left by its back button.
    all.push_back(sameEnd("bind a lock", "its search stopped and started again",
                          {"tap startOrStopSearchButton", "wait-for 开始搜索", "tap startOrStopSearchButton",
                           "wait-for 10.1.9.1", kItsAct}));
    all.push_back(sameEnd("add a gateway and set its Wi-Fi", "its search stopped and started again",
                          {"tap startOrStopSearchButton", "wait-for 开始搜索", "tap startOrStopSearchButton",
                           "wait-for 10.9.0.2", kItsAct}));
    all.push_back(sameEnd("bind a lock on the older screens",
                          "its search run again, its success left by its back button",
                          {"tap searchButton", "wait-for 选择门锁", "scroll 10.1.9.2", "tap 10.1.9.2",
                           "wait-for renameTextField", "clear renameTextField", "type renameTextField 库房",
                           "tap 确定", "wait-for 绑定成功", "back"}));
    return all;
}

// The side door has sent no one-time password (or they all went).
void withoutOneTimePasswords(DemoEnvironment& demo) {
    demo.service()->withDatabase([](SQLite::Database& db) {
        SQLite::Statement q(db, "DELETE FROM keypad_passwords WHERE CAST(pwd_type AS INTEGER) = 1 AND lock_id ="
                                " (SELECT lock_id FROM locks WHERE address = ?)");
        q.bind(1, D::kSideLockAddress);
        q.exec();
    });
}

// 王工's period password reached from the side door's members' passwords (after `more` there), rather
// than from the list of period passwords the flow opens.
Variant fromMembers(const char* name, const Lines& more, void (*seed)(DemoEnvironment&)) {
    return {.flow = "change a period password's window", .name = name,
            .act = joined({{"back", "wait-for 有效期密码", "back", "wait-for 主页", "tap 管理", "wait-for 管理员用户",
                            "tap 密码", "wait-for moreButton"},
                           more,
                           {"scroll-to 王工", "tap 王工", "wait-for 时效密码详情", kItsAct}}),
            .seed = seed};
}

// A flow's screen reached through the row of a menu that leads there, rather than opened.
std::vector<Variant> wayInVariants() {
    const auto fromSettings = [](const char* flow, const std::string& row, const std::string& shown,
                                 const Lines& act = {kItsAct}) {
        return Variant{.flow = flow, .name = "reached from the lock's settings",
                       .act = joined({{"back", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll " + row,
                                       "tap " + row, "wait-for " + shown},
                                      act})};
    };
    return {
        fromSettings("set the unlock password", "开锁密码", "开锁密码页面"),
        fromSettings("set the lock's reminders", "门锁语音设置", "selectSwitch-操作提醒 (密码操作、用户/门卡管理)"),
        // Its way out ends on the settings, whose row bears the reminders' title.
        fromSettings("set the lock's push reminders", "消息提醒设置", "selectSwitch-门锁断网",
                     {"tap selectSwitch-门锁断网", "tap back", "wait-for 门锁编码"}),
        fromMembers("reached from the lock's members", {}, nullptr),
        // Without one-time passwords the period passwords are the members' first list of passwords.
        fromMembers("reached from the members of a lock without one-time passwords", {}, withoutOneTimePasswords),
        fromMembers("reached from all the period passwords of a lock without one-time passwords",
                    {"tap moreButton", "wait-for 陈工"}, withoutOneTimePasswords),
        {.flow = "send a one-time password on the older send-key screen", .name = "reached from the overview",
         .act = {"back", "wait-for 主页", "open MainTabberViewController", "wait-for 概述", "tap 一次性密码",
                 "wait-for 发送一次性密码", kItsAct}},
    };
}

}  // namespace

const std::vector<Variant> kVariants = [] {
    std::vector<Variant> all;
    for (auto part : {passwordVariants(), keyVariants(), deviceVariants(), wayInVariants()})
        all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return all;
}();

// By screen, in the order of the variants' parts.
const std::vector<LeftAlone> kLeftAlone = {
    {"HFBleOneTimePWListViewCtr: RefreshAutoFooter",
     "the side door's one-time passwords fill less than a page, so no scroll reaches the footer that loads the "
     "next; the same footer's load is operated on the records' list"},
    {"XTAlertController: View",
     "the dimmed area around a pop-up: a touch there only ends the typing, as no pop-up of the flows closes "
     "by it, and the terminal has no line that touches an empty spot"},
    // Rows that open a screen of its own that no flow acts on; each row's way there is its screen test's.
    {"HFLockerSettingViewController: row 使用帮助", "it only opens the help page"},
    {"HFSystemSettingViewCtr: row  关于岚启", "it only opens the about page"},
    {"HFSystemSettingViewCtr: row  关于版本", "it only opens the page of the application's version"},
    {"HFSystemSettingViewCtr: row  手势密码",
     "it opens the gesture password's settings, the phone's own lock, which no flow sweeps (GestureSettingsTest)"},
};

const std::vector<RecordRows> kRecordRows = {
    {"HFLockerListViewCtr", "cellIdentifier", "a lock"},
    {"HFLockerListViewCtr", "cellGatewayID", "a gateway"},
    {"HFSetFirstUsedLockerViewCtr", "setfirstusedcellIdentifier", "a lock"},
    {"MainViewController", "lockCell", "a lock"},
    {"BLTCMainListTestViewCtr", "lockCell", "a lock"},
    {"AllocationKeyViewController", "oneKeyCell", "a lock"},
    {"HFBleMenebersViewController", "membercellIdentifier", "a member"},
    {"HFBleMenebersViewController", "oneTimePWcellIdentifier", "a one-time password"},
    {"HFBleMenebersViewController", "longTimePWcellIdentifier", "a period password"},
    {"HFBleOneTimePWListViewCtr", "cell", "a one-time password"},
    {"HFBleLongTimePWListViewCtr", "cell", "a period password"},
    {"HFOneTimePWViewCtr", "cell", "a one-time password"},
    {"HFMenebersViewController", "menebersCell", "a member or a card"},
    {"KeyViewController", "keyCell", "a key"},
    {"HFWiFiViewController", "menebersCell", "a network"},
    {"HFGatewayWIFIListViewCtr", "menebersCell", "a network"},
    {"HFTurnBleLockOverViewController", "cell", "an operator"},
    {"HFTurnGatewayOverViewController", "cell", "an operator"},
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
        flow.act.clear();
        for (const auto& line : variant.act) {
            if (line == kItsAct)
                flow.act.insert(flow.act.end(), base->act.begin(), base->act.end());
            else
                flow.act.push_back(line);
        }
        // A variant that says nothing of its own means what its flow means.
        flow.intent = variant.intent.empty() ? intentsOf(*base) : variant.intent;
        if (variant.success) flow.success = variant.success;
        flow.along.insert(flow.along.end(), variant.along.begin(), variant.along.end());
        if (variant.seed)
            flow.seed = [first = flow.seed, then = variant.seed](DemoEnvironment& demo) {
                if (first) first(demo);
                then(demo);
            };
        if (variant.marks) flow.marks = *variant.marks;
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
