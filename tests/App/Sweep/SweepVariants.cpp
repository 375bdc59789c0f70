// The ways through the flows' screens other than their acts', and the controls no case operates.

#include <algorithm>
#include <deque>

#include "App/DemoEnvironment.h"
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
std::vector<Variant> keyVariants() { return {}; }

// ---- Gateways, networks, a lock's home and settings, binding.

// What the swept flow means to make so (its intents, and its typing's with the values its act types),
// for a variant that makes the same by another way: found as the variant runs, once every table is made.
Intent asItsFlowMeans(const char* flow) {
    return {std::string("what \"") + flow + "\" means to make so", [flow](const Truth& before) -> Check {
                const auto base = std::find_if(kFlows.begin(), kFlows.end(),
                                               [&](const Flow& f) { return f.name == std::string(flow); });
                std::vector<std::pair<std::string, Check>> checks;
                for (const auto& intent : intentsOf(*base))
                    checks.emplace_back(intent.name, intent.before(before));
                return [checks](const Truth& truth) -> std::optional<std::string> {
                    std::string wrong;
                    for (const auto& [name, check] : checks)
                        if (const auto broken = check(truth))
                            wrong += (wrong.empty() ? "" : "; ") + name + ": " + *broken;
                    if (wrong.empty()) return std::nullopt;
                    return wrong;
                };
            }};
}

// Another way to what the flow makes.
Variant sameEnd(const char* flow, const char* name, Lines act) {
    return {flow, name, std::move(act), {asItsFlowMeans(flow)}};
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
    all.push_back(sameEnd("unlock a member's key from the device list",
                          "its status tapped and the screen pulled",
                          joined({{"tap bleNetworkStatus", "tap bleBatteryStatus", "refresh"}, kOpened})));
    // The older unlock screens: the lock's menu and details, and an installer's hand-over details, whose
    // answers stay on their screen, opened and left before the lock is opened.
    all.push_back(sameEnd("unlock on the older unlock screen", "its menu and its lock's details opened first",
                          joined({{"tap moreButton", "wait-for 系统设置", "tap <popover>",
                                   "wait-gone <popover>", "tap enterLockInfoButton", "wait-for 概述",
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
                   .success = "设置功能密码成功"});
    // The Wi-Fi lists of a gateway and a lock.
    all.push_back(sameEnd("set a gateway's Wi-Fi", "its list read again, the password's eye used",
                          wifiReadAgain({"tap WiFi设置"})));
    all.push_back(sameEnd("set a lock's Wi-Fi", "its list read again, the password's eye used",
                          wifiReadAgain({"tap ensureButton"})));
    // A gateway's details: its remark and address edited and saved, or the gateway handed over by a work
    // order to its new owner.
    all.push_back(
        {.flow = "set a gateway's Wi-Fi",
         .name = "its remark and address saved",
         .act = {"clear remarkNameTextField", "type remarkNameTextField 阳台网关", "clear addressTextField",
                 "type addressTextField 建国路 8 号", "tap saveButton", "wait-for 修改成功", "alert 确定"},
         .intent = {gatewayAs(D::kGatewayAddress, "阳台网关", "建国路 8 号", "")},
         .success = "修改成功",
         .shows = {listShows("the gateway's remark",
                             [](const Truth& truth) {
                                 return serviceRowsOf(truth,
                                                      "SELECT json_extract(info, '$.remark_name') FROM "
                                                      "gateways WHERE node_no = ?",
                                                      D::kGatewayAddress)
                                     .at(0);
                             })},
         .backTo = {"?tap 网关列表"}});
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
         .marks = std::vector<std::string>{}});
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
         .marks = std::vector<std::string>{}});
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

}  // namespace

const std::vector<Variant> kVariants = [] {
    std::vector<Variant> all;
    for (auto part : {passwordVariants(), keyVariants(), deviceVariants()})
        all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return all;
}();

// By screen, in the order of the variants' parts.
const std::vector<LeftAlone> kLeftAlone = {
    {"XTAlertController: View",
     "the dimmed area around a pop-up: a touch there only ends the typing, as no pop-up of the flows closes "
     "by it, "
     "and the terminal has no line that touches an empty spot"},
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
        flow.intent = variant.intent;
        if (variant.success) flow.success = variant.success;
        flow.along.insert(flow.along.end(), variant.along.begin(), variant.along.end());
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
