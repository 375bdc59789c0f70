// The faults each kind of step meets.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

#include "Protocol/BleCodes.h"
#include "tests/App/Sweep/Sweep.h"

namespace sweep {

const char* nameOf(Fault fault) {
    switch (fault) {
        case Fault::Fail103:
            return "fail 103";
        case Fault::Fail106:
            return "fail 106";
        case Fault::Exchange:
            return "fail exchange";
        case Fault::Mute:
            return "reply never comes";
        case Fault::Wrong:
            return "reply of the wrong type";
        case Fault::Short:
            return "reply short";
        case Fault::Broken:
            return "reply broken";
        case Fault::Cut:
            return "link cut for the reply";
        case Fault::Late:
            return "reply after the link was cut";
        case Fault::Away:
            return "lock out of range";
        case Fault::Unseen:
            return "lock never seen";
        case Fault::BluetoothSilent:
            return "Bluetooth never reports its state";
        case Fault::BluetoothOff:
            return "Bluetooth off";
        case Fault::BluetoothUnknown:
            return "Bluetooth unknown";
        case Fault::BluetoothResetting:
            return "Bluetooth resetting";
        case Fault::Status:
            return "lock answers";
        case Fault::Undone:
            return "lock takes it, but it never comes about";
        case Fault::Hang:
            return "service hangs";
        case Fault::NotJson:
            return "service answers no JSON";
        case Fault::Refused:
            return "service refuses";
        case Fault::SessionEnded:
            return "session ended (CM0001)";
        case Fault::SessionElsewhere:
            return "session ended (CM0003)";
        case Fault::NoData:
            return "service succeeds without data";
        case Fault::ShortPage:
            return "service answers a page short";
        case Fault::NetworkOff:
            return "network off";
        case Fault::Relaunch:
            return "relaunch";
    }
    return "?";
}

namespace {

const std::vector<Fault> kAtFirstTouch = {Fault::Away,         Fault::Unseen,           Fault::BluetoothSilent,
                                          Fault::BluetoothOff, Fault::BluetoothUnknown, Fault::BluetoothResetting};
const std::vector<Fault> kAtLink = {Fault::Fail103,      Fault::Fail106,          Fault::Exchange,
                                    Fault::Away,         Fault::BluetoothOff,     Fault::BluetoothUnknown,
                                    Fault::BluetoothResetting};
const std::vector<Fault> kAtCommand = {Fault::Mute,         Fault::Wrong,
                                       Fault::Short,        Fault::Broken,
                                       Fault::Cut,          Fault::Late,
                                       Fault::Away,         Fault::BluetoothOff,
                                       Fault::BluetoothUnknown, Fault::BluetoothResetting,
                                       Fault::Status,       Fault::Undone,
                                       Fault::Relaunch};
const std::vector<Fault> kAtRequest = {Fault::Hang,         Fault::NotJson,          Fault::Refused,
                                       Fault::SessionEnded, Fault::SessionElsewhere, Fault::NoData,
                                       Fault::NetworkOff,   Fault::ShortPage,        Fault::Relaunch};

// A status no command's rules know.
constexpr std::uint32_t kUnknownStatus = 0x5A;

// The commands whose work the lock does after its answer, so that it may never come about: an
// update's image (the lock restarts on it), a network to join.
constexpr std::uint16_t kWorkAfterAnswer[] = {kBleCmdBeginUpdate, kBleCmdSetWifiPwd};

std::string commandName(std::uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

RefusalText refused(std::string at, const char* code, const char* message, const char* told = nullptr,
                    std::vector<const char*> flows = {}) {
    return {std::move(at), {code, message}, 0, false, told, std::move(flows)};
}
// Radio faults at the step (a command's code, kFirstTouch or kEveryLink), each told by `told`.
std::vector<RefusalText> radio(const std::string& at, const std::vector<Fault>& faults, const char* told,
                               const std::vector<const char*>& flows) {
    std::vector<RefusalText> rows;
    for (const auto fault : faults) {
        rows.push_back({at, {nullptr, nullptr}, 0, false, told, flows});
        rows.back().radio = fault;
    }
    return rows;
}
std::vector<RefusalText> radio(std::uint16_t command, const std::vector<Fault>& faults, const char* told,
                               const std::vector<const char*>& flows) {
    return radio(commandName(command), faults, told, flows);
}
// Any other code at the path: told by `told` when it comes with a message, by `bare` when not.
RefusalText otherwise(std::string at, const char* told, const char* bare, std::vector<const char*> flows) {
    RefusalText row{std::move(at), {kOtherCode, nullptr}, 0, false, told, std::move(flows)};
    row.bare = bare;
    return row;
}
RefusalText answers(std::string at, std::uint32_t status, bool carriedOut, const char* told = nullptr,
                    std::vector<const char*> flows = {}) {
    return {std::move(at), {nullptr, nullptr}, status, carriedOut, told, std::move(flows)};
}
RefusalText answers(std::uint16_t command, std::uint32_t status, bool carriedOut, const char* told = nullptr,
                    std::vector<const char*> flows = {}) {
    return answers(commandName(command), status, carriedOut, told, std::move(flows));
}

// The flows whose screens open a lock through the unlock sequence, and those that renew its secret.
const std::vector<const char*> kUnlocks = {
    "unlock on the lock's home screen",  "unlock the first-used lock",
    "unlock on the older unlock screen", "unlock from the older list",
    "unlock a member's key from the device list", "unlock relaying a password deletion",
    "unlock with the command kept from the last opening"};
const std::vector<const char*> kRenewals = {"delete all passwords", "delete all passwords and cards from the settings",
                                            "delete all passwords of a Bluetooth-only lock"};
const std::vector<const char*> kBinds = {"bind a lock", "bind a lock on the older screens"};
// The flows that tell a refused key or member change by the service's message.
const std::vector<const char*> kByTheirMessage = {"remove a member", "withdraw a key on the older screens",
                                                  "remove a family member", "grant a key on the older send-key screen"};
const std::vector<const char*> kWifi = {"add a gateway and set its Wi-Fi", "set a gateway's Wi-Fi", "set a lock's Wi-Fi"};
const std::vector<const char*> kClocks = {"calibrate the lock's clock", "calibrate a networked lock's clock from its settings"};
const std::vector<const char*> kUpdates = {"update a lock's firmware", "update a lock's firmware on the older screen"};
constexpr const char* kBind = "bind a lock";
constexpr const char* kOlderBind = "bind a lock on the older screens";

// A code without a message is, to the request layer, a request that failed, whatever the code.
constexpr const char* kNoMessage = "请求异常，请稍后重试！";
// The service's words for the codes a registration tells apart: unlike any text of the application's,
// so that a code told by another's text shows.
constexpr const char* kUnlisted = "门锁不在出厂名单中";
constexpr const char* kBlocked = "门锁已被冻结";

// A registration, by either bind: installed already, told by the bind's own words whatever the service
// says; any other code by the service's message (with words of the bind's own for a blocked lock), an
// empty one by the bind's `empty` words, or as a request that failed when it comes without one.
std::vector<RefusalText> registration(const char* path, const char* flow, const char* installed, const char* empty) {
    return {refused(path, "KX3016", "该门锁已安装，不能重复安装", installed, {flow}),
            refused(path, "KX3018", "门锁已被其他账号安装", installed, {flow}),
            refused(path, "KX3019", "门锁正在安装中", installed, {flow}),
            refused(path, "KX3016", nullptr, kNoMessage, {flow}),
            refused(path, "KX3017", kUnlisted, kUnlisted, {flow}),
            refused(path, "KX3017", "", empty, {flow}),
            refused(path, "BLM03107", kBlocked, "门锁已被冻结门锁可能已被人安装。", {flow}),
            otherwise(path, kItsMessage, kNoMessage, {flow})};
}

std::vector<RefusalText> joined(std::initializer_list<std::vector<RefusalText>> parts) {
    std::vector<RefusalText> rows;
    for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// A command's reply that never comes or comes spoiled; the link lost for it; Bluetooth leaving the on
// state as it goes out; and all of them.
const std::vector<Fault> kReplyLost = {Fault::Mute, Fault::Wrong, Fault::Short, Fault::Broken};
const std::vector<Fault> kLinkLost = {Fault::Cut, Fault::Late};
std::vector<Fault> operator+(std::vector<Fault> a, const std::vector<Fault>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<Fault> kCommandLost = kReplyLost + kLinkLost + kBluetooth;

// The words a flow's screens tell a link that could not be made by.
struct LinkWords {
    const char* notFound;    // at the first touch: a lock the phone has never seen (none: the way finds it)
    const char* notReached;  // at the first touch: the lock out of range, Bluetooth not on
    const char* failed;      // as a link is set up: Bluetooth leaving the on state, the key exchange failing
    const char* noService;   // the lock's service not found
    const char* ended;       // the lock ending the link at once
};
std::vector<RefusalText> linkFails(const LinkWords& words, const std::vector<const char*>& flows) {
    return joined({words.notFound ? radio(kFirstTouch, {Fault::Unseen}, words.notFound, flows)
                                  : std::vector<RefusalText>{},
                   radio(kFirstTouch, std::vector<Fault>{Fault::Away} + kBluetooth, words.notReached, flows),
                   radio(kEveryLink, kBluetooth + std::vector<Fault>{Fault::Exchange}, words.failed, flows),
                   radio(kEveryLink, {Fault::Fail103}, words.noService, flows),
                   radio(kEveryLink, {Fault::Fail106}, words.ended, flows)});
}

}  // namespace

// clang-format off
const std::vector<RefusalText> kRefusalTexts = joined({{
    // The service busy, with its message and without one; a lock's plain failure, and a status no rule
    // knows.
    refused(kEveryRequest, "KX9001", "服务繁忙，请稍后再试"),
    refused(kEveryRequest, "KX9001", nullptr),
    answers(kEveryCommand, kBleStatusFailed, false),
    answers(kEveryCommand, kUnknownStatus, false),
},
    // The older bind ends on the screen that says the lock is installed already, the rest on its failure
    // dialog, an empty message as the dialog's title alone.
    registration("lock/add.do", kBind, "门锁已被安装", "门锁安装失败"),
    registration("blm/lock/install.do", kOlderBind, "门锁已被绑定", "安装门锁失败!"),
{
    // What the other screens tell of any code at their requests: the service's message, else the request
    // layer's words or their own; or their own words whatever the service says.
    otherwise("lock/auth.do", kItsMessage, kNoMessage,
              {"remove a member", "withdraw a key on the older screens", "remove a family member",
               "grant a key on the older send-key screen"}),
    otherwise("pwd/edit.do", kItsMessage, kNoMessage,
              {"send a one-time password on the older send-key screen", "send a one-time password over Bluetooth",
               "send a one-time password of a networked lock"}),
    // The key holder's screen judges the reply again with the error its model made of it: a failed request.
    otherwise("pwd/edit.do", kItsMessage, "网络请求出错啦!", {"send a key holder a password on the older screens"}),
    otherwise("pwd/edit.do", "重置功能钥匙获取指令失败", "重置功能钥匙获取指令失败", {"set the function password"}),
    otherwise("pwd/edit.do", "重置开锁密码获取指令失败", "重置开锁密码获取指令失败",
              {"set the unlock password on the older screen"}),
    otherwise("pwd/edit_allocate.do", kItsMessage, kNoMessage,
              {"send a period password", "change a period password's window"}),
    otherwise("pwd/disable.do", kItsMessage, kNoMessage, {"delete a period password"}),
    otherwise("lock/clear_expired_auth.do", kItsMessage, "网络请求出错了", {"clear the expired members"}),
    otherwise("lock/edit.do", kItsMessage, kNoMessage, {"rename a lock"}),
    otherwise("lock/lock_push_config_edit.do", kItsMessage, kNoMessage, {"set the lock's push reminders"}),
    otherwise("node/add.do", kItsMessage, kNoMessage, {"add a gateway and set its Wi-Fi"}),
    otherwise("command/get_command.do", "获取开门指令失败", "获取开门指令失败",
              {"unlock on the lock's home screen", "unlock the first-used lock", "unlock on the older unlock screen",
               "unlock from the older list", "unlock a member's key from the device list",
               "unlock relaying a password deletion"}),
    otherwise("command/get_command.do", kItsMessage, kNoMessage,
              {"add a door card", "delete all passwords and cards from the settings",
               "delete all passwords of a Bluetooth-only lock"}),
    otherwise("command/get_command.do", "删除门锁失败", "删除门锁失败", {"delete a lock"}),
    otherwise("command/get_command.do", "重置密钥，获取指令失败", "重置密钥，获取指令失败", {"delete all passwords"}),
    otherwise("lock/reset.do", "请重新删除", "请重新删除", kRenewals),
    otherwise("lock/delete.do", kItsMessage, "删除门锁失败！", {"delete a lock"}),
    otherwise("lock/auth_device.do", "上传门卡信息失败", "上传门卡信息失败", {"add a door card"}),
    otherwise("lock/fk_device_del_success.do", "门锁删除门卡失败，请稍后重试", nullptr, {"delete a door card"}),
    otherwise("system/app/lock_latest_version", "获取门锁软件更新数据失败，请检测网络连接是否正常",
              "获取门锁软件更新数据失败，请检测网络连接是否正常", {"update a lock's firmware"}),
    otherwise("system/app/lock_latest_version", "更新失败，获取新版本软件失败！", "更新失败，获取新版本软件失败！",
              {"update a lock's firmware on the older screen"}),
    otherwise("lock/open_lock_his_list.do", kItsMessage, nullptr, {"read a lock's unlock records from the service"}),
    // A key handed out before: a bind goes on without it; a renewal fails, the lock renewed.
    answers(kBleCmdFetchKey, kBleStatusKeyFetchedBefore, true, nullptr, kBinds),
    answers(kBleCmdFetchKey, kBleStatusKeyFetchedBefore, true, "请重新删除", kRenewals),
    // An opening: its command expired, a door that opened again (a success), or any other status.
    answers(kBleCmdUnlock, kBleStatusCommandExpired, false, "开锁失败，指令过期", kUnlocks),
    answers(kBleCmdUnlock, kBleStatusDoorOpenedAgain, true, nullptr, kUnlocks),
    answers(kBleCmdUnlock, kOtherStatus, false, "开锁失败，其他错误", kUnlocks),
    // Records that wait or not, once the lock has sent a page.
    answers(kBleCmdQueryHistory, 2, true),
    answers(kBleCmdQueryHistory, 4, true),
    answers(kBleCmdQueryHistory, 6, true),
    // A card: no right to add one, or the lock full; one to delete that the lock holds no more (a
    // deletion), or any other status.
    answers(kBleCmdAddCard, kBleStatusCardNoPermission, false, "添加门卡失败，无添加权限", {"add a door card"}),
    answers(kBleCmdAddCard, kBleStatusCardStoreFull, false, "添加门卡失败，门卡添加已满", {"add a door card"}),
    answers(kBleCmdDeleteCard, kBleStatusNoSuchCard, true, nullptr, {"delete a door card"}),
    answers(kBleCmdDeleteCard, kOtherStatus, false, "删除门卡失败", {"delete a door card"}),
    // A password the lock did not take.
    answers(kBleCmdSetFuncPW, kOtherStatus, false, "设置开锁密码失败",
            {"set the unlock password", "set the unlock password on the older screen"}),
    answers(kBleCmdSetFuncPW, kOtherStatus, false, "设置功能密码失败", {"set the function password"}),
},
    // The radio's faults: a link that could not be made, then a command's reply lost, by the words of
    // each flow's screens.
    linkFails({"未发现门锁", "连接门锁失败", "连接门锁失败", "连接门锁失败", "连接门锁中断"},
              {"unlock on the lock's home screen", "unlock the first-used lock", "unlock on the older unlock screen",
               "unlock from the older list", "unlock a member's key from the device list",
               "unlock relaying a password deletion"}),
    radio(kBleCmdUnlock, kCommandLost, "开锁失败", kUnlocks),
    linkFails({nullptr, "设备连接失败", "设备连接失败", "设备连接失败", "设备连接失败"}, kBinds),
    linkFails({"删除门锁失败", "删除门锁失败", "删除门锁失败", "删除门锁失败", "删除门锁失败"}, {"delete a lock"}),
    linkFails({"请重新删除", "请重新删除", "请重新删除", "请重新删除", "请重新删除"}, kRenewals),
    linkFails({"未发现设备", "连接设备失败", "连接设备失败", "连接设备失败", "连接设备失败"},
              {"add a door card", "delete a door card", "add a gateway and set its Wi-Fi", "set a gateway's Wi-Fi",
               "set a lock's Wi-Fi", "set the lock's reminders"}),
    // The gateway found on the way is searched for again as the link is made.
    radio(kFirstTouch, {Fault::BluetoothSilent}, "未发现设备", {"add a gateway and set its Wi-Fi"}),
    radio(kBleCmdAddCard, kCommandLost, "通知门锁添加门卡失败", {"add a door card"}),
    radio(kBleCmdDeleteCard, std::vector<Fault>{Fault::Mute, Fault::Short, Fault::Broken} + kLinkLost + kBluetooth,
          "门锁删除门卡失败", {"delete a door card"}),
    radio(kBleCmdDeleteCard, {Fault::Wrong}, "删除门卡失败", {"delete a door card"}),
    radio(kBleCmdSetWifiPwd, kCommandLost, "设置WIFI密码失败", kWifi),
    radio(kBleCmdSetWifiResult, kCommandLost, "通知网关设置WIFI密码结果失败", {"add a gateway and set its Wi-Fi", "set a gateway's Wi-Fi"}),
    radio(kBleCmdSetWifiResult, kCommandLost, "通知门锁设置WIFI密码结果失败", {"set a lock's Wi-Fi"}),
    radio(kBleCmdSetLockAudioMode, kCommandLost, "设置失败", {"set the lock's reminders"}),
    linkFails({"未发现设备", "连接设备失败", "连接设备失败", "连接设备无服务", "连接设备失败"},
              {"read a lock's unlock records", "set the function password", "set the unlock password",
               "set the unlock password on the older screen"}),
    radio(kBleCmdGetHistory, std::vector<Fault>{Fault::Mute, Fault::Wrong, Fault::Broken} + kLinkLost + kBluetooth, "获取开门记录失败", {"read a lock's unlock records"}),
    radio(kBleCmdSetFuncPW, kReplyLost + kBluetooth, "设置开锁密码失败",
          {"set the unlock password", "set the unlock password on the older screen"}),
    radio(kBleCmdSetFuncPW, kReplyLost + kBluetooth, "设置功能密码失败", {"set the function password"}),
    radio(kBleCmdSetFuncPW, kLinkLost, "连接设备失败",
          {"set the unlock password", "set the unlock password on the older screen", "set the function password"}),
    linkFails({"未找到设备", "未连接上设备", "未连接上设备", "连接上设备无服务", "未连接上设备"}, kClocks),
    radio(kBleCmdSetTime, kCommandLost, "校准时间失败", kClocks),
    // The update tells a command's failure by the radio's own words.
    linkFails({"未搜索到门锁", "未搜索到门锁", "更新失败", "更新失败", "更新失败"}, {"update a lock's firmware"}),
    linkFails({"更新失败，未找到门锁", "更新失败，未找到门锁", "更新失败", "更新失败", "更新失败"},
              {"update a lock's firmware on the older screen"}),
    radio(kBleCmdBeginUpdate, {Fault::Mute, Fault::Short, Fault::Broken}, "更新失败:接收数据超时", kUpdates),
    radio(kBleCmdBeginUpdate, {Fault::Wrong}, "更新失败:通知更新失败", kUpdates),
    radio(kBleCmdBeginUpdate, kLinkLost, "更新失败:当前连接的门锁中断连接", kUpdates),
    radio(kBleCmdBeginUpdate, {Fault::BluetoothOff}, "更新失败:手机蓝牙已关闭", kUpdates),
    radio(kBleCmdBeginUpdate, {Fault::BluetoothUnknown}, "更新失败:手机蓝牙状态未知", kUpdates),
    radio(kBleCmdBeginUpdate, {Fault::BluetoothResetting}, "更新失败:手机蓝牙转态重置中", kUpdates),
    // Bluetooth leaving the on state stops an image on its way as the user's cancel does.
    radio(kBleCmdExecUpdate, kBluetooth, "更新失败:取消门锁固件升级", kUpdates),
});
// clang-format on

// The lists read alike tell a failed read by the request layer's words; the one-time history by the
// words of a reply that is not JSON.
const std::vector<ListRead> kListReads = {
    {"lock/list.do", "网络请求出错了", true},
    {"blm/lock/list.do", "网络请求出错了", true},
    {"lock/auth_user.do", "网络请求出错了"},
    {"lock/device_list.do", "网络请求出错了"},
    {"node/list.do", "网络请求出错了", true},
    {"pwd/list.do", "网络请求出错了"},
    {"lock/open_lock_his_list.do", "网络请求出错了", true},
    {"pwd/once_his_list.do", kNoMessage, true},
};

const ListRead* listReadAt(const std::string& what) {
    const auto path = tableName(what);
    const auto it = std::find_if(kListReads.begin(), kListReads.end(), [&](const ListRead& l) { return path == l.path; });
    return it == kListReads.end() ? nullptr : &*it;
}

bool lasts(Fault fault) {
    return fault == Fault::NetworkOff || fault == Fault::Away || fault == Fault::Unseen || fault == Fault::BluetoothSilent ||
           std::find(kBluetooth.begin(), kBluetooth.end(), fault) != kBluetooth.end();
}

std::uint16_t commandCode(const std::string& what) {
    const auto space = what.rfind(' ');
    return static_cast<std::uint16_t>(std::stoul(what.substr(space + 1), nullptr, 16));
}

std::string tableName(const std::string& what) {
    const auto space = what.rfind(' ');
    return space == std::string::npos ? what : what.substr(space + 1);
}

bool changesLock(std::uint16_t code) {
    static constexpr std::uint16_t kReads[] = {
        kBleCmdFetchKey,       kBleCmdGetHistory,     kBleCmdGetPower,        kBleCmdQueryHistory,
        kBleCmdQueryLockStatus, kBleCmdQueryWifiSSID, kBleCmdQueryWifiLinkStatus, kBleCmdQueryOpLockCard,
        kBleCmdQueryLockAudioMode, kBleCmdQueryWifiSSIDNow};
    return std::find(std::begin(kReads), std::end(kReads), code) == std::end(kReads);
}

std::string Step::name() const {
    switch (kind) {
        case FirstTouch:
            return "first touch, at " + what;
        case Link:
            return "link to " + what + " #" + std::to_string(index);
        case Command:
            return "command " + what + " #" + std::to_string(index);
        case Request:
            return "request " + what + " #" + std::to_string(index);
    }
    return what;
}

std::string refusalName(const Refusal& refusal) {
    return std::string(refusal.code) + (!refusal.message    ? " without a message"
                                        : !*refusal.message ? " with an empty message"
                                                            : "");
}

bool RefusalText::comesAt(Step::Kind kind, const std::string& what) const {
    if (radio) return kind == Step::FirstTouch ? at == kFirstTouch : kind == Step::Link ? at == kEveryLink : at == tableName(what);
    return at == tableName(what);
}

const char* toldFor(const std::string& flow, const Strike& strike) {
    if (strike.fault == Fault::NoData && strike.step.kind == Step::Request)
        if (const auto* list = listReadAt(strike.step.what)) return list->told;
    const RefusalText* other = nullptr;
    for (const auto& row : kRefusalTexts) {
        if (!row.comesAt(strike.step.kind, strike.step.what) ||
            std::none_of(row.flows.begin(), row.flows.end(), [&](const char* f) { return flow == f; }))
            continue;
        if (row.radio) {
            if (*row.radio == strike.fault) return row.told;
            continue;
        }
        if (strike.fault == Fault::Refused && row.byService() && strike.refusal) {
            const auto& refusal = *strike.refusal;
            if (row.refusal.code == std::string(kOtherCode)) {
                other = &row;
            } else if (row.refusal.code == std::string(refusal.code) &&
                       std::string(row.refusal.message ? row.refusal.message : "?") ==
                           (refusal.message ? refusal.message : "?")) {
                return row.told;
            }
        }
        if (strike.fault == Fault::Status && row.atCommand()) {
            if (row.status == strike.status) return row.told;
            if (row.status == kOtherStatus) other = &row;
        }
    }
    // A central that never hears its state finds nothing by a search: a device the phone has not met yet
    // is not found, one the way to the start found is not reached (but where a row says otherwise).
    if (strike.fault == Fault::BluetoothSilent) {
        const auto swept = std::find_if(kFlows.begin(), kFlows.end(), [&](const Flow& f) { return flow == f.name; });
        const bool seen = swept != kFlows.end() && swept->seenOnTheWay;
        return toldFor(flow, {strike.step, seen ? Fault::Away : Fault::Unseen});
    }
    if (!other) return nullptr;
    if (other->atCommand()) return other->told;
    if (!strike.refusal->message) return other->bare;
    return other->told == kItsMessage ? strike.refusal->message : other->told;
}

namespace {

// A fault as the reports name it: "lock answers 0x8002", "service refuses KX9001".
std::string faultName(Fault fault, const std::string& refusal, std::uint32_t status) {
    std::string out = nameOf(fault);
    if (!refusal.empty()) out += " " + refusal;
    if (fault == Fault::Status && status) {
        char text[16];
        std::snprintf(text, sizeof text, " 0x%X", status);
        out += text;
    }
    return out;
}

}  // namespace

std::string Strike::name() const {
    return step.name() + " / " + faultName(fault, refusal ? refusalName(*refusal) : "", status);
}

std::vector<Strike> strikesAt(const Step& step, bool exchanges, bool seenOnTheWay) {
    const auto& faults = step.kind == Step::FirstTouch ? kAtFirstTouch
                         : step.kind == Step::Link     ? kAtLink
                         : step.kind == Step::Command  ? kAtCommand
                                                       : kAtRequest;
    std::vector<Strike> strikes;
    for (const auto fault : faults) {
        if (fault == Fault::Exchange && !exchanges) continue;
        if (fault == Fault::Unseen && seenOnTheWay) continue;
        if (fault == Fault::ShortPage && !(listReadAt(step.what) && listReadAt(step.what)->paged)) continue;
        if (fault == Fault::Refused) {
            std::set<std::string> named;
            for (const auto& row : kRefusalTexts)
                if (row.byService() && row.refusal.code != std::string(kOtherCode) &&
                    (row.at == kEveryRequest || row.at == step.what) && named.insert(refusalName(row.refusal)).second)
                    strikes.push_back({step, fault, &row.refusal});
        } else if (fault == Fault::Status) {
            // A status the command's own rows name stands for the same one of every command's.
            const auto command = tableName(step.what);
            std::set<std::uint32_t> own, answered;
            for (const auto& row : kRefusalTexts)
                if (row.atCommand() && row.at == command) own.insert(row.status);
            for (const auto& row : kRefusalTexts)
                if (row.atCommand() && row.status != kOtherStatus &&
                    (row.at == command || (row.at == kEveryCommand && !own.count(row.status))) &&
                    answered.insert(row.status).second)
                    strikes.push_back({step, fault, nullptr, row.status, row.carriedOut});
        } else if (fault == Fault::Undone) {
            if (std::find(std::begin(kWorkAfterAnswer), std::end(kWorkAfterAnswer), commandCode(step.what)) !=
                std::end(kWorkAfterAnswer))
                strikes.push_back({step, fault});
        } else {
            strikes.push_back({step, fault});
        }
    }
    return strikes;
}

bool excuses(const Expected& entry, const std::string& flow, const Strike& strike, const Break& broken) {
    if (std::none_of(entry.flows.begin(), entry.flows.end(), [&](const char* f) { return flow == f; }))
        return false;
    if (entry.step && tableName(strike.step.what) != entry.step) return false;
    if (!entry.faults.empty() &&
        std::none_of(entry.faults.begin(), entry.faults.end(), [&](const Struck& s) { return s.meets(strike); }))
        return false;
    return broken.kind == entry.breaks;
}

std::string Struck::name() const {
    return faultName(fault, refusal ? refusal : "", status);
}

bool Struck::meets(const Strike& strike) const {
    const bool asNotJson = fault == Fault::NotJson && strike.fault == Fault::NoData &&
                           strike.step.kind == Step::Request && listReadAt(strike.step.what);
    return (fault == strike.fault || asNotJson) && (!refusal || (strike.refusal && refusalName(*strike.refusal) == refusal)) &&
           (!status || status == strike.status);
}

}  // namespace sweep
