// The ways through the flows' screens other than their acts', and the controls no case operates.

#include <algorithm>
#include <deque>

#include <SQLiteCpp/SQLiteCpp.h>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Services/AddressBook.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepScreens.h"
#include "tests/App/Sweep/SweepTruth.h"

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
const Lines kPeriodDetails = {"tap 侧门", "wait-for 主页", "open HFBleLongTimePWListViewCtr", std::string("wait-for ") + kHolder,
                              std::string("tap ") + kHolder, "wait-for 时效密码详情"};

Variant shownOnItsDetails(Variant variant) {
    variant.shows = windowShown(D::kSideLockAddress, kHolder);
    variant.backTo = kPeriodDetails;
    return variant;
}

Variant periodPreset(const Preset& preset) {
    return shownOnItsDetails({kPeriodFlow, preset.name.c_str(), joined({kPeriodHolder, {"tap " + preset.name}, kPeriodSend}),
                              {presetWindow(D::kSideLockAddress, kHolder, preset)}});
}

Variant periodPicked(const char* name, std::int64_t start, std::int64_t end, const char* refused = nullptr) {
    const auto from = pickedOn("startTimeDateButton", "startTimeTimeButton", start);
    const auto to = pickedOn("endTimeDateButton", "endTimeTimeButton", end);
    if (refused)
        return {.flow = kPeriodFlow, .name = name,
                .act = joined({kPeriodHolder, {"tap 自定义"}, from.lines, to.lines,
                               {"tap longTimePWSendButton", std::string("wait-for ") + refused, "alert 确定"}}),
                .changesNothing = true, .told = refused};
    return shownOnItsDetails({kPeriodFlow, name, joined({kPeriodHolder, {"tap 自定义"}, from.lines, to.lines, kPeriodSend}),
                              {windowPicked(D::kSideLockAddress, kHolder, from.text, to.text)}});
}

const std::vector<Preset> kPresets = {{"一天", 1}, {"一周", 7}, {"一月", 0, 1}, {"一年", 0, 0, 1}};

std::vector<Variant> passwordVariants() {
    std::vector<Variant> all;
    for (const auto& preset : kPresets) all.push_back(periodPreset(preset));
    all.push_back(periodPicked("a window begun yesterday", fromNow(-1, -7 * 60), fromNow(2, 3 * 60 + 1)));
    all.push_back(periodPicked("a window of today", fromNow(0, 5), fromNow(0, 4 * 60 + 17)));
    all.push_back(periodPicked("a window ending in thirty years", fromNow(3, 11), fromNow(30 * 365, 13)));
    all.push_back(periodPicked("a window ending before it begins", fromNow(9, 0), fromNow(8, 23 * 60),
                               "结束时间须晚于开始时间"));
    // A pick cancelled changes nothing: the preset's window goes out.
    all.push_back({kPeriodFlow, "a pick cancelled",
                   joined({kPeriodHolder,
                           {"tap 一周", "tap startTimeDateButton", "choose " + pickedOn("", "", fromNow(40)).text.substr(0, 10),
                            "tap 取消", "wait-gone <date sheet>"},
                           kPeriodSend}),
                   {presetWindow(D::kSideLockAddress, kHolder, {"一周", 7})}});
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

// The phone's address book holds the grantee under a name of the phone's own, not his account's, and
// with his number as a phone writes it.
constexpr const char* kContactName = "钱老九";
constexpr const char* kContactNumber = "+86 139-0000-1111";
void granteeInAddressBook(DemoEnvironment&) {
    platform::AddressBook::shared().addPerson({0, kContactName, {{1, "手机", kContactNumber}}, std::nullopt});
}
constexpr const char* kContactDigits = "139-0000-1111";  // what the picker's row of the number holds
// The contact button tapped and the grantee picked with his number, as the picker lists them.
Lines pickContact(const std::string& button) {
    return {"tap " + button, std::string("wait-for ") + kContactName, std::string("tap ") + kContactName,
            std::string("wait-for ") + kContactDigits, std::string("tap ") + kContactDigits,
            std::string("wait-gone ") + kContactDigits};
}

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
    all.push_back(presetOn(send, "不限", "unlimitedButton", {.name = "不限", .until = kOwnUntil}));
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
    all.push_back(contactPicked(send,
                                {"clear iphoneField", "type iphoneField 13900002222", "clear nameTextField",
                                 "type nameTextField 小赵"},
                                "addContactButton", {"一天", 1}));

    // The member form's presets (it opens on a week): the custom one ends where the user's own key ends;
    // the week tapped again is unselected and still fills the window.
    const auto& member = kMemberForm;
    all.push_back(presetOn(member, "自定义", "customPeriodBtn", {.name = "自定义", .until = kOwnUntil}));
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
    // full list opened, pulled and left) and the members chosen and pulled again before the form opens:
    // the flow's key.
    all.push_back({.flow = member.flow, .name = "the form left half filled in",
                   .act = joined({kOpenMemberForm, {"type phoneField 139", "tap leftBarBtn", "wait-gone addBtn"}}),
                   .thenTheAct = true});
    all.push_back({.flow = member.flow, .name = "the passwords browsed first",
                   .act = {"tap 密码", "wait-for moreButton", "tap moreButton", "wait-gone addNewMemeberButton", "refresh",
                           "back", "wait-for moreButton", "tap addNewMemeberButton", "wait-for 管理员用户", "refresh",
                           "wait-for 管理员用户"},
                   .thenTheAct = true});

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
                   .act = {"tap back", "wait-for 查看过期用户", "tap 查看过期用户", "wait-for 王五"}, .thenTheAct = true});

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
                                           "wait-for 管理员用户"}}),
                   .thenTheAct = true});
    return all;
}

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
        if (variant.thenTheAct) flow.act.insert(flow.act.end(), base->act.begin(), base->act.end());
        // A variant that says nothing of its own means what its flow means.
        flow.intent = variant.intent.empty() ? intentsOf(*base) : variant.intent;
        if (variant.success) flow.success = variant.success;
        flow.along.insert(flow.along.end(), variant.along.begin(), variant.along.end());
        if (variant.seed)
            flow.seed = [first = flow.seed, then = variant.seed](DemoEnvironment& demo) {
                if (first) first(demo);
                then(demo);
            };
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
