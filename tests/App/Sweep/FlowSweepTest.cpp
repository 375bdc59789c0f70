// Every flow ends once under every fault at every step. A flow (a row of kFlows: how to reach it and
// the touches that make it) runs once clean while its links and commands to the locks and its
// requests to the service are recorded; then, from a fresh world each time, it runs again with one
// fault armed at one of those steps (or at the user's first touch), and the case is judged: it ends once, with no success
// text on a failure and nothing left busy, nothing sent to the service more often than the clean run
// sent it, the lock and the service agree as they did, after a relaunch the stored data is the user's
// and lists his locks as the service does, and with the fault cleared the user succeeds right after.
// A new step in a flow is swept without editing the table.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/ApplicationLife.h"
#include "App/DemoEnvironment.h"
#include "App/TerminalSession.h"
#include "Classes/Ble/BleCoreService.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Utils/Base64.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ServiceTestSupport.h"

namespace {

using Lines = std::vector<std::string>;
using platform::bt::ManagerState;

// The longest a flow may take to end, in virtual seconds: a link given up after its retries, a
// request's time-out and the alert after them, or the wait for a lock to restart after a firmware
// update (three minutes).
constexpr double kLongest = 240;
// How long nothing new may happen before a flow counts as ended.
constexpr double kQuiet = 20;
// How often the screens are looked at for alerts and messages, in virtual seconds.
constexpr double kSampleEvery = 0.25;
// How late a reply comes that the link's cut overtakes, in virtual seconds: the link goes halfway.
constexpr double kLateBy = 4;

enum class Fault {
    // A link's set-up, at each link the flow makes: the service is not found (103), the device ends
    // the link at once (106), the key exchange fails. The lock's being out of range and Bluetooth's
    // leaving the on state below come at each link too, and from the user's first touch.
    Fail103,
    Fail106,
    Exchange,
    // A command to a lock: its reply never comes, is of the wrong type, short or broken; the link is
    // cut instead of the reply, or before the reply, which then comes on whatever link is up; the
    // lock goes out of range or Bluetooth goes off, unknown or resetting as it comes.
    Mute,
    Wrong,
    Short,
    Broken,
    Cut,
    Late,
    Away,
    BluetoothOff,
    BluetoothUnknown,
    BluetoothResetting,
    // A request to the service: never answered, answered with a page that is not JSON, refused (in
    // each way of kRefusals, or as a session the service has ended by either of its codes), or the
    // network goes off as it is made.
    Hang,
    NotJson,
    Refused,
    SessionEnded,
    SessionElsewhere,
    NetworkOff,
    // At a command or a request: the application is killed and opened again.
    Relaunch,
};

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
        case Fault::BluetoothOff:
            return "Bluetooth off";
        case Fault::BluetoothUnknown:
            return "Bluetooth unknown";
        case Fault::BluetoothResetting:
            return "Bluetooth resetting";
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
        case Fault::NetworkOff:
            return "network off";
        case Fault::Relaunch:
            return "relaunch";
    }
    return "?";
}

const std::vector<Fault> kAtFirstTouch = {Fault::Away, Fault::BluetoothOff, Fault::BluetoothUnknown,
                                          Fault::BluetoothResetting};
const std::vector<Fault> kAtLink = {Fault::Fail103,      Fault::Fail106,          Fault::Exchange,
                                    Fault::Away,         Fault::BluetoothOff,     Fault::BluetoothUnknown,
                                    Fault::BluetoothResetting};
const std::vector<Fault> kAtCommand = {Fault::Mute,
                                       Fault::Wrong,
                                       Fault::Short,
                                       Fault::Broken,
                                       Fault::Cut,
                                       Fault::Late,
                                       Fault::Away,
                                       Fault::BluetoothOff,
                                       Fault::BluetoothUnknown,
                                       Fault::BluetoothResetting,
                                       Fault::Relaunch};
const std::vector<Fault> kAtRequest = {Fault::Hang,         Fault::NotJson,          Fault::Refused,
                                       Fault::SessionEnded, Fault::SessionElsewhere, Fault::NetworkOff,
                                       Fault::Relaunch};
const std::vector<Fault> kSessionLost = {Fault::SessionEnded, Fault::SessionElsewhere};

// How the service refuses a request.
struct Refusal {
    const char* code;
    const char* message;  // none when null
};
// At every request: busy, with its message and without one.
const Refusal kRefusals[] = {{"KX9001", "服务繁忙，请稍后再试"}, {"KX9001", nullptr}};
// At a lock's registration, by either bind, also each code the binds tell apart: installed already,
// or blocked.
const char* const kRegistrationPaths[] = {"lock/add.do", "install.do"};
const Refusal kRegistrationRefusals[] = {
    {"KX3016", "门锁已被安装"}, {"KX3018", "门锁已被安装"}, {"KX3019", "门锁已被安装"}, {"BLM03107", "门锁安装失败"}};

// The refusals a request to the path can meet.
std::vector<const Refusal*> refusalsAt(const std::string& path) {
    std::vector<const Refusal*> refusals;
    for (const auto& refusal : kRefusals) refusals.push_back(&refusal);
    if (std::any_of(std::begin(kRegistrationPaths), std::end(kRegistrationPaths),
                    [&](const char* registration) { return path.find(registration) != std::string::npos; }))
        for (const auto& refusal : kRegistrationRefusals) refusals.push_back(&refusal);
    return refusals;
}

std::string refusalBody(const Refusal& refusal) {
    nlohmann::json body = {{"rlt_code", refusal.code}};
    if (refusal.message) body["rlt_msg"] = refusal.message;
    return body.dump();
}
// What the service says when it has ended the session.
constexpr const char* kSessionLostText = "登录失效";
// Who a flow signs in as, and a lock shown once signed in (the installer's only lock opens by itself).
struct Account {
    const char* mobile;
    const char* password;
    const char* lock;
};
const Account kDemoUser = {DemoEnvironment::kMobile, DemoEnvironment::kPassword, "前门"};
const Account kInstaller = {DemoEnvironment::kInstallerMobile, DemoEnvironment::kInstallerPassword, "院门"};

// Signing in from the sign-in screen with the number filled in.
Lines signIn(const Account& account) {
    return {"clear passwordField", std::string("type passwordField ") + account.password, "tap 登录",
            std::string("wait-for ") + account.lock};
}

struct Flow {
    const char* name;
    // From the device list to the screen the flow starts on; never faulted.
    Lines to;
    // The flow from the user's first touch; a `wait-for` of it gives up early when another alert
    // comes. It ends with the success shown and closed.
    Lines act;
    // The text only a success shows.
    const char* success;
    // The device the flow is about: out of range or without Bluetooth from the first touch, and the
    // one whose cards, passwords and key must keep agreeing with the service.
    const char* device = DemoEnvironment::kLockAddress;
    // Texts of alerts and messages the flow shows on its way (a question, a step done).
    Lines along = {};
    // From the device list to the flow's start once `to` has been done before (after a relaunch);
    // `to` when empty.
    Lines resume = {};
    // Texts of a screen that reports the failure, where the flow reports it so and not by an alert.
    Lines failures = {};
    // What the flow makes, as the device list names it, and how it is used: whenever a case leaves it
    // in the list (a relaunch after the service took it, a failure after that), it must work.
    const char* made = nullptr;
    Lines use = {};
    Account account = kDemoUser;
};

// A new password typed in both fields and sent with the button, to the success shown and closed.
Lines newPassword(const std::string& digits, const std::string& button, const std::string& success) {
    return {"clear setNewPasswordTF", "type setNewPasswordTF " + digits, "clear ensureNewPasswordTF",
            "type ensureNewPasswordTF " + digits, "tap " + button, "wait-for " + success, "alert 确定"};
}
// The delete-all screen of either lock kind: its button, yes to its question, the success closed.
const Lines kDeleteAll = {"tap bottomButton", "wait-for 点击确定将删除所有门锁密码", "alert 删除",
                          "wait-for 删除所有密码成功", "alert 确定"};

// clang-format off
const Flow kFlows[] = {
    {"unlock on the lock's home screen",
     {"tap 前门", "wait-for unlockButton"},
     {"tap unlockButton", "wait-for 开锁成功", "alert 确定"},
     "开锁成功"},
    {"unlock the first-used lock",
     {"tap setFirstUsedLockerButton", "wait-for 侧门", "tap 前门", "tap 确认", "wait 3", "open HFAddLockerViewCtr",
      "wait-for unlockButton"},
     {"tap unlockButton", "wait-for 开锁成功", "alert 确定"},
     "开锁成功", DemoEnvironment::kLockAddress, {}, {"open HFAddLockerViewCtr", "wait-for unlockButton"}},
    {"unlock on the older unlock screen",
     {"tap setFirstUsedLockerButton", "wait-for 侧门", "tap 侧门", "tap 确认", "wait 3",
      "open HFBleCalibrationTimeViewController", "wait-for 当前时间", "tap 校准", "wait-for 校准时间成功", "alert 确定",
      "back", "wait-gone 校准门锁时间", "open HFAddLockerViewCtr", "wait-for unlockButton"},
     {"tap unlockButton", "wait-for 开锁成功", "alert 确定"},
     "开锁成功", DemoEnvironment::kSideLockAddress, {}, {"open HFAddLockerViewCtr", "wait-for unlockButton"}},
    {"unlock from the older list",
     {"open MainViewController", "wait-for 院门", "tap 院门", "wait-for unlockButton"},
     {"tap unlockButton", "wait-for 开锁成功", "alert 确定", "wait-gone unlockButton"},
     "开锁成功", DemoEnvironment::kGateLockAddress, {}, {}, {}, nullptr, {}, kInstaller},
    {"unlock a member's key from the device list",
     {"tap 后门", "wait-for unlockButton"},
     {"tap unlockButton", "wait-for 开锁成功", "alert 确定"},
     "开锁成功", DemoEnvironment::kMemberLockAddress},
    {"bind a lock",
     {"tap addMoreLockerButton", "wait-for 添加前请确认", "scroll 开始添加", "tap 开始添加", "wait-for 10.1.9.1"},
     {"tap 10.1.9.1", "wait-for renameTF", "clear renameTF", "type renameTF 车库门", "tap 确定",
      "wait-for 安装门锁成功！", "alert 确定"},
     "安装门锁成功", DemoEnvironment::kFactoryLockAddress, {}, {}, {}, "车库门",
     {"tap 车库门", "wait-for unlockButton", "tap unlockButton", "wait-for 开锁成功", "alert 确定", "back"}},
    {"bind a lock on the older screens",
     {"open MainViewController", "wait-for addButton", "tap addButton", "wait-for 开始绑定", "tap 开始绑定",
      "wait-for 选择门锁"},
     {"scroll 10.1.9.2", "tap 10.1.9.2", "wait-for renameTextField", "clear renameTextField", "type renameTextField 库房", "tap 确定",
      "wait-for 绑定成功", "tap 确定"},
     "绑定成功", DemoEnvironment::kFactoryBleLockAddress, {}, {}, {"绑定失败", "门锁已被绑定"}, "库房",
     {"tap 库房", "wait-for unlockButton", "tap unlockButton", "wait-for 开锁成功", "alert 确定", "back"}},
    {"add a door card",
     {"tap 前门", "wait-for unlockButton", "open HFAddDoorCardViewController", "wait-for 添加门卡成员"},
     {"tap 添加门卡", "wait-for renameTF", "tap 确定", "wait-gone 添加门卡成员"},
     "添加门卡成功"},
    {"delete a door card",
     {"tap 前门", "wait-for 主页", "tap 管理", "wait-for 李四", "scroll 保洁卡", "tap 保洁卡", "wait-for 门卡详情"},
     {"tap 删除门卡", "wait-for 删除门卡，要求手机距离门锁2米之内", "alert 确定", "wait-for 删除门卡成功", "alert 确定"},
     "删除门卡成功", DemoEnvironment::kLockAddress, {"删除门卡，要求手机距离门锁2米之内"}},
    {"calibrate the lock's clock",
     {"tap 侧门", "wait-for 主页", "open HFBleCalibrationTimeViewController", "wait-for 当前时间"},
     {"tap 校准", "wait-for 校准时间成功", "alert 确定"},
     "校准时间成功", DemoEnvironment::kSideLockAddress},
    {"delete all passwords",
     {"tap 前门", "wait-for 主页", "open ResetLockerSecretViewCtr", "wait-for 删除门锁所有密码"},
     {"tap 确定", "wait-for 点击确定将删除所有门锁密码", "alert 确定", "wait-for 删除所有密码成功", "alert 确定"},
     "删除所有密码成功", DemoEnvironment::kLockAddress, {"点击确定将删除所有门锁密码"}},
    {"delete a lock",
     {"tap 侧门", "wait-for unlockButton", R"(open HFBleDeleteAllMembersAndPWViewController {"delectType":1})",
      "wait-for bottomButton"},
     {"tap bottomButton", "wait-for 删除门锁需要在门锁旁边", "alert 删除", "wait-for 删除成功", "alert 确定"},
     "删除成功", DemoEnvironment::kSideLockAddress, {"删除门锁需要在门锁旁边"}},
    {"delete all passwords and cards from the settings",
     {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll 删除所有密码|门卡", "tap 删除所有密码|门卡",
      "wait-for bottomButton"},
     kDeleteAll,
     "删除所有密码成功", DemoEnvironment::kLockAddress, {"点击确定将删除所有门锁密码"}},
    {"set the lock's reminders",
     {"tap 前门", "wait-for 主页", "open HFRemindSoundViewController",
      "wait-for selectSwitch-操作提醒 (密码操作、用户/门卡管理)"},
     {R"x(tap "selectSwitch-操作提醒 (密码操作、用户/门卡管理)")x", "wait-for 设置成功", "alert 确定"},
     "设置成功"},
    {"set the lock's push reminders",
     {"tap 前门", "wait-for 主页", R"(open HFRemindSettingViewController {"remindType":1})",
      "wait-for selectSwitch-门锁断网"},
     {"tap selectSwitch-门锁断网", "tap back", "wait-gone 消息提醒设置"},
     "设置成功"},
    {"rename a lock",
     {"tap 前门", "wait-for 主页", R"(open HFChangeUserNameViewController {"changeName":0})", "wait-for 门锁名称"},
     {"clear nameTextField", "type nameTextField 大门", "tap 确定", "wait-for 修改成功", "alert 确定"},
     "修改成功"},
    {"calibrate a networked lock's clock from its settings",
     {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll 校准时间", "tap 校准时间",
      "wait-for 当前时间"},
     {"tap 校准", "wait-for 校准时间成功", "alert 确定"},
     "校准时间成功"},
    {"set the function password",
     {"tap 前门", "wait-for unlockButton", "open SetLockerPWViewCtr", "wait-for 设置功能密码"},
     newPassword("24681357", "setPWButton", "设置功能密码成功"),
     "设置功能密码成功"},
    {"set the unlock password",
     {"tap 前门", "wait-for unlockButton", "open HFOPenDoorPassWordViewController", "wait-for 开锁密码页面"},
     newPassword("246810", "entrueButton", "设置开锁密码成功"),
     "设置开锁密码成功"},
    {"delete a period password",
     {"tap 侧门", "wait-for 主页", "open HFBleLongTimePWListViewCtr", "wait-for 王工", "tap 王工",
      "wait-for 时效密码详情"},
     {"tap rightBarButton", "wait-for 确认删除该密码?", "alert 是", "wait-gone 时效密码详情"},
     "删除成功", DemoEnvironment::kSideLockAddress, {"确认删除该密码?"}},
    {"change a period password's window",
     {"tap 侧门", "wait-for 主页", "open HFBleLongTimePWListViewCtr", "wait-for 王工", "tap 王工",
      "wait-for 时效密码详情"},
     {"tap 一周", "tap 保存", "wait-gone 时效密码详情"},
     "编辑成功", DemoEnvironment::kSideLockAddress},
    {"set the unlock password on the older screen",
     {"tap 前门", "wait-for unlockButton", "open SetCustomizePWViewCtr", "wait-for setPWButton"},
     newPassword("246810", "setPWButton", "设置开锁密码成功"),
     "设置开锁密码成功"},
    {"delete all passwords of a Bluetooth-only lock",
     {"tap 侧门", "wait-for unlockButton", R"(open HFBleDeleteAllMembersAndPWViewController {"delectType":0})",
      "wait-for bottomButton"},
     kDeleteAll,
     "删除所有密码成功", DemoEnvironment::kSideLockAddress, {"点击确定将删除所有门锁密码"}},
    {"remove a member",
     {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 张三", "wait-for 用户详情",
      "tap rightBarBtn", "wait-for 确认删除"},
     {"tap 确认删除", "wait-for 删除成功", "alert 确定", "wait-for 成员用户"},
     "删除成功", DemoEnvironment::kSideLockAddress},
    {"clear the expired members",
     {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 查看过期用户", "wait-for 王五"},
     {"tap clearExpiredButton", "wait-for 确定删除？", "alert 确定", "wait-for 管理员用户"},
     "清除成功", DemoEnvironment::kSideLockAddress, {"确定删除？"}},
    {"withdraw a key on the older screens",
     {"tap 侧门", "wait-for 主页", "open MainTabberViewController", "wait-for 概述", "tap 管理", "wait-for 李四",
      "tap 李四", "wait-for 授权详情"},
     {"tap 取消授权", "wait-for 确认取消授权？", "alert 确认", "wait-for 删除成功", "alert 确定"},
     "删除成功", DemoEnvironment::kSideLockAddress, {"确认取消授权？"}},
    {"send a key holder a password on the older screens",
     {"tap 侧门", "wait-for 主页", "open MainTabberViewController", "wait-for 概述", "tap 管理", "wait-for 李四",
      "tap 李四", "wait-for 授权详情"},
     {"tap 下发密码", "wait-for 确认继续下发密码？", "alert 确定", "wait-for 下发密码成功", "alert 确定"},
     "下发密码成功", DemoEnvironment::kSideLockAddress, {"确认继续下发密码？"}},
    {"send a one-time password on the older send-key screen",
     {"tap 侧门", "wait-for 主页", R"(open SendKeyViewController {"sendkeyType":0})", "wait-for 发送一次性密码"},
     // The name first: the sign-in screen has a field of the number's name.
     {"clear nameTextField", "type nameTextField 小孙", "clear iphoneField", "type iphoneField 13900139005",
      "tap 确认", "wait-for 确认继续下发密码？", "alert 确定", "wait-for 侧门门锁的开锁密码是：", "sms sent"},
     "侧门门锁的开锁密码是：", DemoEnvironment::kSideLockAddress, {"确认继续下发密码？"}},
    {"remove a family member",
     {"tap 前门", "wait-for 主页", "tap 管理", "wait-for 李四", "tap 李四", "wait-for 成员详情"},
     {"tap 删除用户", "wait-for 确定删除成员！", "alert 确定", "wait-for 已完成删除", "alert 确定"},
     "已完成删除", DemoEnvironment::kLockAddress, {"确定删除成员！"}},
    {"set a gateway's Wi-Fi",
     {"?tap 网关列表", "wait-for 客厅网关", "tap 客厅网关", "wait-for WiFi设置"},
     {"tap WiFi设置", "wait-for 获取WIFI列表成功", "alert 确定", "wait-for Home-5G", "tap Home-5G",
      "wait-for wifiPasswordTF", "type wifiPasswordTF home-2026", "tap ensureButton", "wait-for 设置WIFI成功",
      "alert 确定"},
     "设置WIFI成功", DemoEnvironment::kGatewayAddress, {"获取WIFI列表成功"}},
    {"set a lock's Wi-Fi",
     {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll wifi设置", "tap wifi设置",
      "wait-for WiFi设置说明"},
     {"tap ensureButton", "wait-for 获取WIFI列表成功", "alert 确定", "wait-for Home-5G", "tap Home-5G",
      "wait-for wifiPasswordTF", "type wifiPasswordTF home-2026", "tap ensureButton", "wait-for 设置WIFI成功",
      "alert 确定"},
     "设置WIFI成功", DemoEnvironment::kLockAddress, {"获取WIFI列表成功"}},
    {"update a lock's firmware",
     {"tap 前门", "wait-for unlockButton", "tap 设置", "wait-for 门锁设置", "scroll 门锁升级", "tap 门锁升级",
      "wait-for 1.1.2"},
     {"tap bottomUpdateButton", "wait-for 发现新版本系统", "alert 更新", "wait-for 更新成功！", "alert 确定"},
     "更新成功", DemoEnvironment::kLockAddress, {"发现新版本系统"}},
    {"add a gateway and set its Wi-Fi",
     {"?tap 网关列表", "wait-for 客厅网关", "tap + 添加", "wait-for 添加网关", "scroll startButton", "tap startButton",
      "wait-for 10.9.0.2"},
     {"tap 10.9.0.2", "wait-for HFAddGatewayAlertView", "type remarkNameTF 书房网关", "tap areaInfoTF",
      "wait-for sureButton", "tap sureButton", "type detailLocationTF 中关村大街2号", "tap saveButton",
      "wait-for 获取WIFI列表成功", "alert 确定", "wait-for Home-5G", "tap Home-5G", "wait-for wifiPasswordTF",
      "type wifiPasswordTF home-2026", "tap ensureButton", "wait-for 设置WIFI成功", "alert 确定"},
     "设置WIFI成功", DemoEnvironment::kFactoryGatewayAddress, {"获取WIFI列表成功"}},
    {"send a one-time password over Bluetooth",
     {"tap 侧门", "wait-for 主页", "open HFBleSendPWViewCtr", "wait-for 发送密码"},
     {"clear sendOneTimePWPhoneNumberTF", "type sendOneTimePWPhoneNumberTF 13900001111",
      "clear sendOneTimePWUserRemarkNameTF", "type sendOneTimePWUserRemarkNameTF 小李", "tap 下发",
      "wait-for 【岚启智能】您的开锁密码是：", "sms sent"},
     "【岚启智能】您的开锁密码是：", DemoEnvironment::kSideLockAddress},
    {"send a one-time password of a networked lock",
     {"tap 前门", "wait-for unlockButton", "tap 设置", "wait-for 门锁设置", "tap 一次性密码",
      "wait-for addNewPWHeaderButton", "tap addNewPWHeaderButton", "wait-for 发送一次性密码"},
     {"clear mobileTF", "type mobileTF 13900001111", "tap 下发", "wait-for 确认继续下发密码？", "alert 确定",
      "wait-for 【岚启智能】您的开锁密码是：", "sms sent"},
     "【岚启智能】您的开锁密码是：", DemoEnvironment::kLockAddress, {"确认继续下发密码？"}},
    {"send a period password",
     {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 密码", "wait-for 有效期密码",
      "tap headerAddButton", "wait-for 发送密码", "tap 时效密码", "wait-for 一周"},
     {"clear sendLongTimePWPhoneNumberTF", "type sendLongTimePWPhoneNumberTF 13900002222",
      "clear sendLongTimePWUserRemarkNameTF", "type sendLongTimePWUserRemarkNameTF 小王", "tap longTimePWSendButton",
      "wait-gone 发送密码"},
     "发送成功", DemoEnvironment::kSideLockAddress},
    {"update a lock's firmware on the older screen",
     {"tap 前门", "wait-for unlockButton", "open MainTabberViewController", "wait-for 概述", "tap 设置",
      "wait-for 删除门锁所有密码", "scroll 门锁系统更新", "tap 门锁系统更新", "wait-for updateSoftButton"},
     {"tap updateSoftButton", "wait-for 发现新版本系统", "alert 更新", "wait-for 更新成功！", "alert 确定"},
     "更新成功", DemoEnvironment::kLockAddress, {"发现新版本系统"}},
    {"test the connection to a lock",
     {"open BLTCMainListTestViewCtr", "wait-for 前门", "tap 前门", "wait-for AutoUnlockVC", "tap AutoUnlockVC",
      "wait-for 设置要连接的ip", "type ipString 10.1.2.3", "alert 确定", "wait-for 连接测试"},
     {"tap 连接测试", "wait-for 连接成功：1", "wait-gone <busy>"},
     "连接成功：1", DemoEnvironment::kLockAddress, {}, {}, {"连接失败：1"}},
    {"read a lock's unlock records",
     {"open BLTCMainListTestViewCtr", "wait-for 前门", "tap 前门", "wait-for GetUnlockHistoryViewCtr",
      "tap GetUnlockHistoryViewCtr", "wait-for 获取开门记录"},
     {"tap 获取开门记录", "wait-for 暂无更多开门记录", "alert 确定", "wait-gone <busy>"},
     "暂无更多开门记录"},
    {"read a lock's unlock records from the service",
     {"tap 前门", "wait-for unlockButton"},
     {"tap 更多", "wait-for 开门记录", "wait-for 门禁卡开门"},
     "门禁卡开门"},
};
// clang-format on

// A flow is named by its name in a failed test's report.
void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

// What the sweep finds that the flows' own rules make so: a case breaks a check above only in these
// ways. Matched by the flow's name, the step's text (command code or path), the fault (any when
// none) and the text of the break.
struct Expected {
    const char* flow;           // any when null
    const char* step;           // any when null
    std::vector<Fault> faults;  // any when empty
    const char* breaks;
};

const std::vector<Fault> kBluetooth = {Fault::BluetoothOff, Fault::BluetoothUnknown,
                                       Fault::BluetoothResetting};

const std::vector<Fault> kSpoiled = {Fault::Mute, Fault::Wrong, Fault::Short, Fault::Broken};
const std::vector<Fault> kServiceFaults = {Fault::Hang, Fault::NotJson, Fault::Refused, Fault::NetworkOff};

// clang-format off
const Expected kExpected[] = {
    // A request that times out shows the request layer's "请求超时", and then the flow its own failure.
    {nullptr, nullptr, {Fault::Hang}, "the failure was reported 2 times"},
    // A request made after the flow's success (the uploads after an opening or a bind, the list read
    // again) shows its own failure after the success.
    {nullptr, nullptr, {}, "a failure showed after the success"},
    // The lock link tells of Bluetooth at every call that finds it unavailable, then the flow fails.
    {nullptr, nullptr, kBluetooth, "the failure was reported"},
    // A firmware model shows its own failure first, then the screen "更新门锁软件失败！".
    {"update a lock's firmware", nullptr, {}, "the failure was reported 2 times"},
    // Once the lock has taken the last packet it runs the new version: the next try finds it up to date.
    {"update a lock's firmware", "0x600D", {Fault::Relaunch, Fault::Away}, "the next try failed"},
    {"update a lock's firmware", "lock/edit.do", {Fault::Relaunch}, "the next try failed"},
    // The older screen shows "更新门锁软件失败！" at once, and the model its own reason after it.
    {"update a lock's firmware on the older screen", nullptr, {}, "the failure was reported 2 times"},
    {"update a lock's firmware on the older screen", "0x600D", {Fault::Relaunch, Fault::Away}, "the next try failed"},
    // The network list read goes on without the list the device did not give.
    {"set a lock's Wi-Fi", "0x6010", kSpoiled, "reported 0 times"},
    {"set a gateway's Wi-Fi", "0x6010", kSpoiled, "reported 0 times"},
    // The device has joined the network when its result report is lost: the next try finds it on it.
    {"set a lock's Wi-Fi", "0x6013", {}, "the next try failed"},
    {"set a gateway's Wi-Fi", "0x6013", {}, "the next try failed"},
    // A refused add leaves the gateway's form up for another try.
    {"add a gateway and set its Wi-Fi", "node/add.do", kServiceFaults, "pop-up stays"},
    {"add a gateway and set its Wi-Fi", "node/add.do", kServiceFaults, "still going"},
    // The gateway is on the service before its Wi-Fi is set: it cannot be added a second time.
    {"add a gateway and set its Wi-Fi", nullptr, {}, "the next try failed at wait-for HFAddGatewayAlertView"},
    // The older flow registers the lock before it sets the lock's clock: a failure after that leaves it
    // installed (the search shows it so, and the check of `made` finds it listed and opening).
    {"bind a lock on the older screens", nullptr, {}, "the next try failed at wait-for renameTextField"},
    {"bind a lock on the older screens", "0x600", {Fault::Cut, Fault::Late}, "the next try failed at wait-for 绑定成功"},
    // Its refused registration shows the request layer's message, then the failure screen; a time-out
    // its own alert as well.
    {"bind a lock on the older screens", nullptr, {}, "the failure was reported 2 times"},
    {"bind a lock on the older screens", "install.do", {Fault::Hang}, "the failure was reported 3 times"},
    // A refused page of records shows the service's message, then the screen its "暂无开门记录！".
    {"read a lock's unlock records from the service", "open_lock_his_list", {Fault::Refused},
     "the failure was reported 2 times"},
    // A refused registration of the lock's new key ends without a word when the refusal has no message.
    {nullptr, "lock/reset.do", {Fault::Refused}, "the failure was reported 0 times"},
    // A card's deletion ends without a word when the service refuses its command; once the lock has
    // dropped the card, a failed report of it shows the request layer's message and the model's two.
    {"delete a door card", "auth_device.do", {Fault::Refused}, "the failure was reported 0 times"},
    {"delete a door card", "fk_device_del_success.do", kServiceFaults, "the failure was reported"},
    // The service drops a card only when told the lock has: a deletion whose confirmation or report is
    // lost leaves the card listed, and the next try drops it from both.
    {"delete a door card", nullptr, {}, "the lock's door cards and the service's list no longer agree"},
    // A password whose reply is lost, spoiled or cut off is reported to the service as not taken,
    // though the lock has taken it.
    {nullptr, "0x6005", {}, "the lock's passwords and the service's list no longer agree"},
    // The service makes the function password at the registration; a relaunch before the lock is sent
    // it leaves it unsent.
    {"bind a lock", nullptr, {Fault::Relaunch}, "the lock's passwords and the service's list no longer agree"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key and the
    // service without it (a lock's deletion never registers it).
    {"delete all passwords", nullptr, {}, "the lock's key and the service's list no longer agree"},
    {"delete all passwords and cards from the settings", nullptr, {}, "the lock's key and the service's list no longer agree"},
    {"delete all passwords of a Bluetooth-only lock", nullptr, {}, "the lock's key and the service's list no longer agree"},
    {"delete a lock", nullptr, {}, "the lock's key and the service's list no longer agree"},
    // The lock is on the service once "lock/add.do" has answered: the search shows it installed.
    {"bind a lock", nullptr, {Fault::Relaunch, Fault::BluetoothOff, Fault::BluetoothUnknown, Fault::BluetoothResetting,
                              Fault::SessionEnded, Fault::SessionElsewhere},
     "the next try failed at wait-for renameTF"},
    // A firmware image is read as bytes, never judged: a refusal's page is an image whose digest differs.
    {nullptr, "lock_firmware", kSessionLost, "the sign-in screen is not shown"},
    // The session ends under the message composer, the system's page: it stays over the sign-in
    // screen until the user sends or cancels the message.
    {"send a one-time password of a networked lock", "once_his_list", kSessionLost,
     "the sign-in screen is not shown"},
    // The members are cleared once the service has answered: with no expired member left the tab
    // disables its button to them, so there is nothing to try again.
    {"clear the expired members", "auth_user.do", {}, "the next try failed at tap 查看过期用户"},
    // A member is removed once "删除成功" shows; the tab's list read after it fails on its own, and
    // the member is no longer there to remove again.
    {"remove a member", "auth_user.do", {}, "the next try failed at wait-for 管理员用户"},
};
// clang-format on

bool isExpected(const std::string& flow, const std::string& step, Fault fault, const std::string& broken) {
    return std::any_of(std::begin(kExpected), std::end(kExpected), [&](const Expected& e) {
        return (!e.flow || flow == e.flow) && (!e.step || step.find(e.step) != std::string::npos) &&
               (e.faults.empty() || std::find(e.faults.begin(), e.faults.end(), fault) != e.faults.end()) &&
               broken.find(e.breaks) != std::string::npos;
    });
}

// A step of the clean run a fault is armed at.
struct Step {
    enum Kind { FirstTouch, Link, Command, Request } kind;
    int index = 0;     // the link's, the command's or the request's, in the flow's clean run
    std::string what;  // the device, the command's device and code, or the request's path
};

// The texts, comma-separated.
std::string joined(const std::set<std::string>& texts) {
    std::string out;
    for (const auto& text : texts) out += (out.empty() ? "" : ", ") + text;
    return out;
}

struct Announcement {
    double at;  // virtual seconds
    std::string text;
};

class FlowSweepTest : public testing_support::LockAppTest, public ::testing::WithParamInterface<Flow> {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        startWorld();
    }
    void TearDown() override {
        endWorld();
        LockAppTest::TearDown();
    }

    double now() const { return platform::RunLoop::main().now() / double(platform::kMicrosPerSecond); }

    // The demo's world in force at the machine's moment (its seed's windows are around it), the
    // application launched over it and signed in.
    void startWorld() {
        using namespace std::chrono;
        clock().advanceTo(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
        demo = std::make_unique<DemoEnvironment>();
        ASSERT_TRUE(demo->start()) << demo->error();
        // The demo's locks come listed without the keys their binds would have left with the service.
        demo->service()->withDatabase([&](SQLite::Database& db) {
            for (const auto& lock : devices()) {
                SQLite::Statement q(db, "SELECT lock_id FROM locks WHERE address = ?");
                q.bind(1, lock->ipString());
                const auto& key = lock->engine().state().key;
                if (q.executeStep())
                    lockservice::storeLockKey(db, q.getColumn(0).getInt64(),
                                              base64Encode(platform::Bytes(key.begin(), key.end())));
            }
        });
        for (const auto& lock : devices()) {
            lock->engine().faults().beforeRequest = [this, address = lock->ipString()](std::uint16_t code) {
                onCommand(address, code);
            };
            lock->beforeLink = [this, address = lock->ipString()] { onLink(address); };
        }
        installTransport();
        application_life::launch();
        session = std::make_unique<TerminalSession>();
        session->demo = demo.get();
        session->waitForTimeout = kLongest;
        startSampling();
        const auto& account = GetParam().account;
        for (const auto& line : {std::string("wait 1.5"), std::string("wait-for 登录"),
                                 std::string("type iphoneField ") + account.mobile}) {
            auto done = session->run(line);
            ASSERT_TRUE(done.ok) << line << ": " << done.error << "\n" << session->dump();
        }
        std::string failed;
        ASSERT_TRUE(run(signIn(account), failed)) << failed << "\n" << session->dump();
        // The first opening's guide is not what is swept.
        HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    }
    void endWorld() {
        sampling.reset();
        session.reset();
        application_life::end();
        platform::URLSession::shared().setTransport(nullptr);
        hung.clear();
        demo.reset();
    }
    void freshWorld() {
        endWorld();
        LockAppTest::TearDown();
        LockAppTest::SetUp();
        links.clear();
        commands.clear();
        requests.clear();
        timeline.clear();
        announcements.clear();
        shown.clear();
        armed.reset();
        startWorld();
    }

    // Every request goes to the demo's service in process, and is counted; the armed fault may take it.
    void installTransport() {
        transport = platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                const auto base = demo->baseURL();
                auto path = request.url.substr(base.size());
                path.resize(std::min(path.find('?'), path.size()));
                if (recordAndStrike(Step::Request, requests, path)) {
                    switch (armed->fault) {
                        case Fault::Hang:
                            hung.push_back(reply);
                            return;
                        case Fault::NotJson:
                            return reply.respond(lockservice::kGarbledStatus, lockservice::kGarbledPage);
                        case Fault::Refused:
                            return reply.respond(200, refusalBody(*armed->refusal));
                        case Fault::SessionEnded:
                        case Fault::SessionElsewhere:
                            return reply.respond(200, std::string(R"({"rlt_code":")") +
                                                          (armed->fault == Fault::SessionEnded ? "CM0001"
                                                                                               : "CM0003") +
                                                          R"(","rlt_msg":")" + kSessionLostText + R"("})");
                        case Fault::NetworkOff:
                            platform::Reachability::setOverride(false);
                            return reply.fail(
                                platform::url_error::make(platform::url_error::kNotConnectedToInternet));
                        case Fault::Relaunch:
                            hung.push_back(reply);
                            relaunchSoon();
                            return;
                        default:
                            break;
                    }
                }
                testing_support::answerFromService(*demo->service(), base, request, reply);
            });
    }

    // Keeps a step as it comes; true, once, when it is the one the armed fault waits for.
    bool recordAndStrike(Step::Kind kind, std::vector<std::string>& steps, const std::string& what) {
        steps.push_back(what);
        const int index = int(steps.size()) - 1;
        timeline.push_back({kind, index});
        const int actFrom = kind == Step::Link ? actLinks : kind == Step::Command ? actCommands : actRequests;
        if (!armed || armed->fired || armed->step.kind != kind || armed->step.index + actFrom != index)
            return false;
        armed->fired = true;
        return true;
    }

    void onLink(const std::string& address) {
        if (!recordAndStrike(Step::Link, links, address)) return;
        auto lock = deviceAt(address);
        switch (armed->fault) {
            case Fault::Fail103:
                // Every link of the set-up's tries.
                lock->faults.failDiscoveryOnNextLinks = BleCoreService::kSetUpLinks;
                break;
            case Fault::Fail106:
                lock->faults.endNextLinksAtFirstEvent = 1;
                break;
            case Fault::Exchange:
                lock->engine().faults().degeneratePrimeNext = true;
                break;
            default:
                platform::RunLoop::main().post(platform::RunLoop::kWorld,
                                               [fault = armed->fault, lock] { loseRadio(fault, lock); });
                break;
        }
    }

    void onCommand(const std::string& address, std::uint16_t code) {
        char text[32];
        std::snprintf(text, sizeof text, "%s 0x%04X", address.c_str(), code);
        if (!recordAndStrike(Step::Command, commands, text)) return;
        auto lock = deviceAt(address);
        auto& faults = lock->engine().faults();
        auto radio = platform::bt::SimulatedRadio::shared();
        auto later = [](std::function<void()> task) {
            platform::RunLoop::main().post(platform::RunLoop::kWorld, std::move(task));
        };
        switch (armed->fault) {
            case Fault::Mute:
                faults.muteNext.insert(code);
                break;
            case Fault::Wrong:
                faults.garbleNext[code] = locksim::Garble::WrongCode;
                break;
            case Fault::Short:
                faults.garbleNext[code] = locksim::Garble::Short;
                break;
            case Fault::Broken:
                faults.garbleNext[code] = locksim::Garble::Broken;
                break;
            case Fault::Cut:
                faults.cutLinkOn.insert(code);
                break;
            case Fault::Late: {
                // This command's reply only: the delay is read as the reply is sent, right after.
                faults.replyDelayFor[code] = kLateBy;
                later([lock, code] { lock->engine().faults().replyDelayFor.erase(code); });
                platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kLateBy / 2,
                                                    [lock, radio] { radio->dropLink(lock); });
                break;
            }
            case Fault::Away:
            case Fault::BluetoothOff:
            case Fault::BluetoothUnknown:
            case Fault::BluetoothResetting:
                later([fault = armed->fault, lock] { loseRadio(fault, lock); });
                break;
            case Fault::Relaunch:
                relaunchSoon();
                break;
            default:
                break;
        }
    }

    // The lock goes out of range, or Bluetooth goes off, unknown or resetting.
    static void loseRadio(Fault fault, const std::shared_ptr<locksim::SimulatedLock>& lock) {
        auto radio = platform::bt::SimulatedRadio::shared();
        if (fault == Fault::Away) return lock->setDistance(2 * radio->timing.range);
        radio->setAdapterState(fault == Fault::BluetoothOff       ? ManagerState::PoweredOff
                               : fault == Fault::BluetoothUnknown ? ManagerState::Unknown
                                                                  : ManagerState::Resetting);
    }

    // The steps of the flow's clean run, from its first touch on, in the order they came; each
    // request's count goes to `counts`.
    std::vector<Step> cleanSteps(const Flow& flow, std::map<std::string, int>& counts) const {
        std::vector<Step> steps = {{Step::FirstTouch, 0, flow.device}};
        for (const auto& [kind, i] : timeline) {
            if (kind == Step::Link && i >= actLinks) steps.push_back({Step::Link, i - actLinks, links[i]});
            if (kind == Step::Request && i >= actRequests) {
                steps.push_back({Step::Request, i - actRequests, requests[i]});
                ++counts[requests[i]];
            }
            // Of a run of the same command (a firmware image's packets), its first two and its last.
            const bool repeated = kind == Step::Command && i - 2 >= actCommands &&
                                  commands[i - 2] == commands[i] && i + 1 < int(commands.size()) &&
                                  commands[i + 1] == commands[i];
            if (kind == Step::Command && i >= actCommands && !repeated)
                steps.push_back({Step::Command, i - actCommands, commands[i]});
        }
        return steps;
    }

    // The faults a step can meet, each refusal a fault of its own.
    std::vector<std::pair<Fault, const Refusal*>> faultsAt(const Step& step) {
        const auto& faults = step.kind == Step::FirstTouch ? kAtFirstTouch
                             : step.kind == Step::Link     ? kAtLink
                             : step.kind == Step::Command  ? kAtCommand
                                                           : kAtRequest;
        std::vector<std::pair<Fault, const Refusal*>> met;
        for (const auto fault : faults) {
            // Only a lock of the networked kind exchanges keys as its link is set up.
            if (fault == Fault::Exchange &&
                deviceAt(step.what)->engine().state().lockType != DemoEnvironment::kLockType)
                continue;
            if (fault != Fault::Refused) met.emplace_back(fault, nullptr);
            if (fault == Fault::Refused)
                for (const auto* refusal : refusalsAt(step.what)) met.emplace_back(fault, refusal);
        }
        return met;
    }

    // The demo's locks and gateways.
    std::vector<std::shared_ptr<locksim::SimulatedLock>> devices() const {
        return {demo->lock(),        demo->memberLock(),     demo->sideLock(), demo->gateLock(),
                demo->factoryLock(), demo->factoryBleLock(), demo->gateway(),  demo->factoryGateway()};
    }
    std::shared_ptr<locksim::SimulatedLock> deviceAt(const std::string& address) {
        for (const auto& lock : devices())
            if (lock->ipString() == address) return lock;
        return nullptr;
    }

    // The application killed and opened again over the same home, phone and world, once the step
    // under way has returned to the loop.
    void relaunchSoon() {
        platform::RunLoop::main().post(platform::RunLoop::kWorld, [this] { relaunch(); });
    }
    void relaunch() {
        application_life::end();
        installTransport();
        application_life::launch();
        relaunched = true;
    }

    // Looks at the screens every kSampleEvery seconds (and before each line of a flow), and keeps
    // each alert and message once, as it first shows.
    void startSampling() {
        sampling = std::make_shared<int>(0);
        sample(sampling);
    }
    void sample(const std::weak_ptr<int>& alive) {
        if (alive.expired()) return;
        look();
        platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kSampleEvery,
                                            [this, alive] { sample(alive); });
    }
    void look() {
        for (const auto& window : platform::ui::Application::shared().windows()) {
            platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
                if (!view->isShown()) return true;
                if (view->role != "alert" && view->role != "message") return true;
                for (const auto& known : shown)
                    if (known.lock() == view) return true;
                shown.push_back(view);
                announcements.push_back({now(), platform::ui::dumpView(view)});
                return true;
            });
        }
    }

    // Where what the flow's device holds and what the service lists of it differ, by kind of thing:
    // the items only the lock holds, then those only the service lists. Left out, as the lock keeps
    // no list of them: members' keys (a member opens with a command the service makes for his key's
    // window) and the one-time and period passwords (the service draws them; none goes to the lock).
    using Items = std::set<std::string>;
    using Gaps = std::map<std::string, std::pair<Items, Items>>;
    Gaps agreementGaps(const std::string& address) {
        const auto& state = deviceAt(address)->engine().state();
        Items cards, passwords, key;
        for (const auto& [number, card] : state.cards) cards.insert(std::to_string(number));
        for (const auto& [slot, password] : state.passwords)
            passwords.insert(std::to_string(slot.first) + "/" + std::to_string(slot.second) + " " +
                             password.digits);
        // Only a lock the service lists is to hold the key it keeps.
        if (!listedOf(address, "SELECT address FROM locks WHERE address = ?").empty())
            key.insert(base64Encode(platform::Bytes(state.key.begin(), state.key.end())));
        const struct {
            const char* what;
            Items held;
            const char* listed;  // of the lock whose address is bound
        } kinds[] = {
            {"door cards", cards, "SELECT card_num FROM cards JOIN locks USING (lock_id) WHERE address = ?"},
            // A slot's password is its newest one the lock did not refuse, unless that was deleted.
            {"passwords", passwords,
             "SELECT p.kind || '/' || p.pwd_no || ' ' || IFNULL(p.pwd_text, '') FROM passwords p"
             " JOIN locks USING (lock_id) WHERE address = ? AND p.state <> 'deleted' AND p.id ="
             " (SELECT MAX(id) FROM passwords q WHERE q.lock_id = p.lock_id AND q.kind = p.kind"
             " AND q.pwd_no = p.pwd_no AND q.state <> 'failed')"},
            {"key", key, "SELECT lock_key FROM lock_keys JOIN locks USING (lock_id) WHERE address = ?"},
        };
        Gaps gaps;
        for (const auto& kind : kinds) {
            const auto listed = listedOf(address, kind.listed);
            auto& [onlyHeld, onlyListed] = gaps[kind.what];
            std::set_difference(kind.held.begin(), kind.held.end(), listed.begin(), listed.end(),
                                std::inserter(onlyHeld, onlyHeld.end()));
            std::set_difference(listed.begin(), listed.end(), kind.held.begin(), kind.held.end(),
                                std::inserter(onlyListed, onlyListed.end()));
        }
        return gaps;
    }
    // The texts of the query's first column, with the address bound; none before its tables exist.
    Items listedOf(const std::string& address, const char* sql) {
        Items out;
        demo->service()->withDatabase([&](SQLite::Database& db) {
            try {
                SQLite::Statement q(db, sql);
                q.bind(1, address);
                while (q.executeStep()) out.insert(q.getColumn(0).getString());
            } catch (const SQLite::Exception&) {
            }
        });
        return out;
    }

    // After a relaunch: what the application keeps is the signed-in user's, and the locks it keeps
    // listed are the ones the service lists for him (the page the device list reads).
    std::vector<std::string> storedDataDisagrees() {
        std::string user;
        demo->service()->withDatabase([&](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT user_id FROM users WHERE account = ?");
            q.bind(1, GetParam().account.mobile);
            if (q.executeStep()) user = q.getColumn(0).getString();
        });
        std::vector<std::string> broken;
        for (const char* key : {SaveUserDataHelp::kDataOwnerKey, "userId"})
            if (auto stored = SaveUserDataHelp::readUserText(key); stored && stored != user)
                broken.push_back(std::string("the stored ") + key + " is " + *stored + ", not the user's " +
                                 user);
        const auto token = SaveUserDataHelp::storedToken();
        if (!token) return broken;
        const auto reply = demo->service()->call(
            "lock/list.do",
            {{"access_token", *token},
             {"phone_sn", SaveUserDataHelp::readUserText("uniqueIdentification").value_or("")},
             {"current_page", "1"},
             {"page_size", std::to_string(HFLockersListVCModel::kMinPageSize)}});
        Items listed, stored;
        for (const auto& row :
             reply.value("data", nlohmann::json::object()).value("rows", nlohmann::json::array()))
            listed.insert(row.value("lock_id", ""));
        for (const auto& lock : HFLockersListVCModel::getLockersListFromDB())
            stored.insert(lock->Id.value_or(""));
        if (stored != listed)
            broken.push_back("the stored lock list (" + joined(stored) + ") is not the service's (" +
                             joined(listed) + ")");
        return broken;
    }

    // The controls on screen (in a window, shown with every view above them) that take a touch, or
    // that do not.
    static std::vector<std::shared_ptr<platform::ui::Control>> controlsShown(bool enabled) {
        std::vector<std::shared_ptr<platform::ui::Control>> found;
        std::function<void(const platform::ui::ViewPtr&)> walk = [&](const platform::ui::ViewPtr& view) {
            if (!view->isShown()) return;
            auto control = std::dynamic_pointer_cast<platform::ui::Control>(view);
            if (control && control->isEnabled() == enabled) found.push_back(control);
            for (const auto& sub : view->subviews()) walk(sub);
        };
        for (const auto& window : platform::ui::Application::shared().windows()) walk(window);
        return found;
    }

    // A busy indicator, a progress indicator or a pop-up (the firmware's progress) still shows.
    bool busy() {
        auto& ui = session->driver();
        return ui.exists("<busy>") || ui.exists("<hud>") || ui.exists("<pop-up>");
    }

    // Runs the lines; false (with the line and why) at the first that cannot be done. A wait for a
    // text gives up as soon as an alert without it shows.
    // With `fromHere`, a first line that cannot be done is no failure of the flow: the failure
    // left the user elsewhere (`failed` stays empty).
    bool run(const Lines& lines, std::string& failed, bool fromHere = false) {
        for (const auto& written : lines) {
            if (fromHere && &written != &lines.front()) fromHere = false;
            look();
            // A line marked "?" may be left undone (a tab that is already chosen).
            const bool optional = written.front() == '?';
            const auto line = optional ? written.substr(1) : written;
            if (line.rfind("wait-for ", 0) == 0 || line.rfind("wait-gone ", 0) == 0) {
                const bool gone = line[5] == 'g';
                const auto text = line.substr(gone ? 10 : 9);
                const double until = now() + kLongest;
                bool found = false;
                while (now() < until) {
                    if ((found = session->driver().exists(text) != gone)) break;
                    const auto alert = session->driver().alertText();
                    if (!alert.empty() && (gone || alert.find(text) == std::string::npos)) break;
                    runFor(kSampleEvery);
                }
                if (!found) {
                    if (!fromHere) failed = line;
                    return false;
                }
                session->driver().settle();
                continue;
            }
            auto done = session->run(line);
            if (!done.ok && !optional) {
                if (!fromHere) failed = line + ": " + done.error;
                return false;
            }
        }
        return true;
    }

    // Closes each alert as it comes (its cancel when it has one), until nothing has come and nothing
    // is busy for kQuiet seconds, or kLongest has passed.
    // False when it was still going at the end.
    bool drain() {
        const double until = now() + kLongest;
        double quietSince = now();
        while (now() < until && now() - quietSince < kQuiet) {
            runFor(kSampleEvery);
            look();
            if (const auto text = session->driver().alertText(); !text.empty()) {
                const bool cancel = text.find("[取消]") != std::string::npos;
                if (!cancel) {
                    const auto open = text.find('[');
                    const auto close = text.find(']', open);
                    if (open == std::string::npos || close == std::string::npos) break;
                    session->driver().pressAlert(text.substr(open + 1, close - open - 1));
                } else {
                    session->driver().pressAlert("取消");
                }
                runFor(kSampleEvery);
                quietSince = now();
            } else if (busy()) {
                quietSince = now();
            }
        }
        return now() - quietSince >= kQuiet;
    }

    // Back to the device list as the user goes: the back button, and yes to a question on the way;
    // from the sign-in screen, by signing in again.
    void backToList() {
        std::string failed;
        if (!session->driver().exists("设备列表") && session->driver().exists("passwordField"))
            run(signIn(GetParam().account), failed);
        for (int i = 0; i < 8 && !session->driver().exists("设备列表"); ++i) {
            const auto alert = session->driver().alertText();
            if (alert.empty()) {
                session->run("back");
            } else {
                session->driver().pressAlert(alert.find("[是]") != std::string::npos ? "是" : "确定");
            }
            runFor(1);
        }
    }

    // Lifts every fault the case may have left.
    void clearFaults() {
        armed.reset();
        hung.clear();
        platform::Reachability::setOverride(std::nullopt);
        auto radio = platform::bt::SimulatedRadio::shared();
        radio->setAdapterState(ManagerState::PoweredOn);
        for (const auto& lock : devices()) {
            lock->setDistance(1);
            auto& faults = lock->engine().faults();
            faults.muteNext.clear();
            faults.garbleNext.clear();
            faults.cutLinkOn.clear();
            faults.replyDelayFor.clear();
            faults.degeneratePrimeNext = false;
            lock->faults.failDiscoveryOnNextLinks = 0;
            lock->faults.endNextLinksAtFirstEvent = 0;
        }
        runFor(2);
    }

    // What the case broke, one line each.
    std::vector<std::string> judge(const Flow& flow, bool succeeded,
                                   const std::map<std::string, int>& cleanCounts,
                                   std::size_t firstAnnouncement) {
        std::vector<std::string> broken;
        int successes = 0, others = 0;
        bool afterSuccess = false;
        for (std::size_t i = firstAnnouncement; i < announcements.size(); ++i) {
            const auto& a = announcements[i];
            if (std::any_of(flow.along.begin(), flow.along.end(),
                            [&](const std::string& t) { return a.text.find(t) != std::string::npos; }))
                continue;
            if (a.text.find(flow.success) != std::string::npos) {
                ++successes;
            } else {
                ++others;
                afterSuccess = afterSuccess || successes > 0;
            }
        }
        if (successes > 1) broken.push_back("the success showed " + std::to_string(successes) + " times");
        if (afterSuccess) broken.push_back("a failure showed after the success");
        if (!succeeded && std::any_of(flow.failures.begin(), flow.failures.end(),
                                      [&](const std::string& t) { return session->driver().exists(t); }))
            ++others;
        if (!succeeded && successes == 0 && others != 1 && !relaunched)
            broken.push_back("the failure was reported " + std::to_string(others) + " times");
        if (busy()) broken.push_back("a busy indicator or pop-up stays");
        // A relaunched application starts afresh: its own requests are not the flow's again. A list
        // read again changes nothing.
        std::map<std::string, int> counts;
        for (std::size_t i = actRequests; i < requests.size() && !relaunched; ++i)
            if (requests[i].find("list") == std::string::npos) ++counts[requests[i]];
        for (const auto& [path, count] : counts) {
            auto clean = cleanCounts.find(path);
            if (clean != cleanCounts.end() && count > clean->second)
                broken.push_back(path + " sent " + std::to_string(count) +
                                 " times (clean: " + std::to_string(clean->second) + ")");
        }
        return broken;
    }

    // The alerts and messages shown since `from`, one a line, a repeated one once with its count.
    std::string announced(std::size_t from, std::size_t to = std::string::npos) const {
        std::string out;
        to = std::min(to, announcements.size());
        for (std::size_t i = from; i < to;) {
            std::size_t same = i + 1;
            while (same < to && announcements[same].text == announcements[i].text) ++same;
            auto text = announcements[i].text;
            std::replace(text.begin(), text.end(), '\n', ' ');
            out += "\n      " + text + (same - i > 1 ? " ×" + std::to_string(same - i) : "");
            i = same;
        }
        return out;
    }

    struct Armed {
        Step step;
        Fault fault;
        const Refusal* refusal = nullptr;  // with Fault::Refused
        bool fired = false;
    };

    std::unique_ptr<DemoEnvironment> demo;
    std::unique_ptr<TerminalSession> session;
    std::shared_ptr<platform::InProcessTransport> transport;
    std::vector<platform::InProcessTransport::Responder> hung;
    std::shared_ptr<int> sampling;
    std::vector<std::weak_ptr<platform::ui::View>> shown;
    std::vector<Announcement> announcements;
    bool relaunched = false;
    std::vector<std::string> links;                    // the devices' addresses, as links to them were made
    std::vector<std::string> commands;                 // "10.1.2.3 0x6004", as the locks took them
    std::vector<std::string> requests;                 // paths, as the service got them
    std::vector<std::pair<Step::Kind, int>> timeline;  // all three, in the order they came
    int actLinks = 0, actCommands = 0, actRequests = 0;  // where the flow's own began
    std::optional<Armed> armed;
};

TEST_P(FlowSweepTest, EndsOnceUnderEveryFaultAtEveryStep) {
    const Flow& flow = GetParam();
    std::string failed;
    // The clean run, which gives the steps.
    ASSERT_TRUE(run(flow.to, failed)) << failed << "\n" << session->dump() << announced(0);
    actLinks = int(links.size());
    actCommands = int(commands.size());
    actRequests = int(requests.size());
    const auto cleanFrom = announcements.size();
    ASSERT_TRUE(run(flow.act, failed)) << failed << "\n" << session->dump() << announced(cleanFrom);
    std::map<std::string, int> cleanCounts;
    const auto steps = cleanSteps(flow, cleanCounts);
    std::ostringstream log;
    log << flow.name << ": " << steps.size() << " steps";
    int cases = 0, faulty = 0, expected = 0;
    for (const auto& step : steps) {
        for (const auto& met : faultsAt(step)) {
            // Named, not bound: the lambdas below take them.
            const Fault fault = met.first;
            const Refusal* refusal = met.second;
            freshWorld();
            if (HasFatalFailure()) return;
            const auto lock = deviceAt(flow.device);
            const std::string name = std::string(flow.name) + " / " +
                                     (step.kind == Step::FirstTouch ? "first touch, at "
                                      : step.kind == Step::Link     ? "link to "
                                      : step.kind == Step::Command  ? "command "
                                                                    : "request ") +
                                     step.what + " #" + std::to_string(step.index) + " / " + nameOf(fault) +
                                     (refusal ? std::string(" ") + refusal->code +
                                                    (refusal->message ? "" : " without a message")
                                              : "");
            SCOPED_TRACE(name);
            ASSERT_TRUE(run(flow.to, failed)) << failed << "\n" << session->dump();
            std::vector<std::weak_ptr<platform::ui::Control>> touchable;
            for (const auto& control : controlsShown(true)) touchable.push_back(control);
            actLinks = int(links.size());
            actCommands = int(commands.size());
            actRequests = int(requests.size());
            relaunched = false;
            armed = Armed{step, fault, refusal};
            if (step.kind == Step::FirstTouch) {
                armed->fired = true;
                loseRadio(fault, lock);
            }
            const auto from = announcements.size();
            const auto gapsBefore = agreementGaps(flow.device);
            const bool succeeded = run(flow.act, failed);
            const bool ended = drain();
            auto broken = judge(flow, succeeded, cleanCounts, from);
            // A control the flow began with takes a touch again once it has failed.
            for (const auto& control : controlsShown(false))
                if (!succeeded && std::any_of(touchable.begin(), touchable.end(),
                                              [&](const auto& was) { return was.lock() == control; }))
                    broken.push_back("a control stays disabled: " + control->dumpLine());
            // A card, password or key is added or deleted on both sides or on neither.
            for (const auto& [what, gap] : agreementGaps(flow.device))
                if (gap != gapsBefore.at(what))
                    broken.push_back("the lock's " + what +
                                     " and the service's list no longer agree as they did" +
                                     " (the lock only: " + joined(gap.first) +
                                     "; the service only: " + joined(gap.second) + ")");
            if (!ended)
                broken.push_back("still going " + std::to_string(int(kLongest)) + " s after it began");
            if (relaunched)
                for (auto& b : storedDataDisagrees()) broken.push_back(std::move(b));
            const bool sessionLost =
                std::find(kSessionLost.begin(), kSessionLost.end(), fault) != kSessionLost.end();
            if (sessionLost && armed->fired && !session->driver().exists("passwordField"))
                broken.push_back("the session is lost but the sign-in screen is not shown");
            const auto endScreen = session->dump();
            const auto retryFrom = announcements.size();
            const bool fired = armed && armed->fired;
            clearFaults();
            if (flow.made && !succeeded) {
                backToList();
                std::string unusable;
                if (session->driver().exists(flow.made) && !run(flow.use, unusable))
                    broken.push_back(std::string(flow.made) + " is listed but does not work: " + unusable);
            }
            // With the fault gone the user tries again from where the failure left them, or when
            // the flow cannot start there, from the device list (after a relaunch, from there).
            if (!succeeded) {
                std::string again;
                const bool here = !relaunched && run(flow.act, again, true);
                if (!here && again.empty()) {
                    backToList();
                    Lines all = flow.resume.empty() ? flow.to : flow.resume;
                    all.insert(all.end(), flow.act.begin(), flow.act.end());
                    run(all, again);
                }
                if (!again.empty())
                    broken.push_back("the next try failed at " + again +
                                     "; it showed:" + announced(retryFrom) + "\n" + session->dump());
            }
            if (!fired) continue;
            ++cases;
            const auto expectedCount = broken.size();
            broken.erase(std::remove_if(broken.begin(), broken.end(),
                                        [&](const std::string& b) {
                                            return isExpected(flow.name, step.what, fault, b);
                                        }),
                         broken.end());
            if (broken.size() < expectedCount) ++expected;
            if (!broken.empty()) {
                ++faulty;
                std::string all;
                for (const auto& b : broken) all += "\n    " + b;
                ADD_FAILURE() << name << (succeeded ? " (went through)" : " (failed at " + failed + ")")
                              << all << "\n    shown:" << announced(from, retryFrom) << "\n"
                              << endScreen;
            }
        }
    }
    log << ", " << cases << " cases, " << expected << " as its rules make them, " << faulty << " broken";
    std::printf("%s\n", log.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Flows, FlowSweepTest, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             return "flow" + std::to_string(info.index);
                         });

}  // namespace
