// The breaks that the flows' own rules make of a fault: each names its flow, its step (a command's
// code, a request's path, a device's address) and its faults exactly, and says which rule makes it so.
// The sweep prints how many cases each excused, and fails on one that excused none.

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

namespace {
using F = Fault;
}  // namespace

// clang-format off
const std::vector<Expected> kExpected = {
    // --- add a door card
    // The lock stored the card but its answer never came (or the application was killed): the card stays
    // registered on both sides, though the run fails.
    {{"add a door card"}, "0x6016", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's cards changed though the flow failed"},
    // A registration without the card's id ends the run with nothing sent to the lock, and a withdrawal the
    // service does not take leaves the card registered: the service lists a card the lock does not hold.
    {{"add a door card"}, "lock/auth_device.do", {F::NoData},
     "the lock's door cards and the service's list no longer agree as they did"},
    {{"add a door card"}, "lock/fk_device_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's door cards and the service's list no longer agree as they did"},
    // The card is registered before the lock stores it: a registration without the card's id, a withdrawal the
    // service did not take, or a lost answer of the lock's leaves it registered though the run fails.
    {{"add a door card"}, "0x6016", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service's cards changed though the flow failed"},
    {{"add a door card"}, "lock/auth_device.do", {F::NoData},
     "the service's cards changed though the flow failed"},
    {{"add a door card"}, "lock/fk_device_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's cards changed though the flow failed"},
    // The card is added: the home screen it returns to reads the pending deletions and tells a refusal.
    {{"add a door card"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed after the success"},
    // The service still lists the card the failed try registered: it takes it no second time ("上传门卡信息失败"),
    // where the failure left the user, and from the start.
    {{"add a door card"}, "lock/auth_device.do", {F::NoData},
     "the next try where the failure left the user failed at wait-gone 添加门卡成员"},
    {{"add a door card"}, "lock/fk_device_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "the next try where the failure left the user failed at wait-gone 添加门卡成员"},
    {{"add a door card"}, "lock/fk_device_del_success.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the next try from the start failed at wait-gone 添加门卡成员"},
    {{"add a door card"}, "lock/auth_device.do", {F::NoData},
     "the next try from the start failed at wait-gone 添加门卡成员"},
    {{"add a door card"}, "lock/fk_device_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "the next try from the start failed at wait-gone 添加门卡成员"},
    // --- add a member on a Bluetooth-only lock
    // The tab reads its members again once the success is closed; that read's failure is its own, the member
    // being added.
    {{"add a member on a Bluetooth-only lock"}, "lock/auth_user.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // --- add a gateway and set its Wi-Fi
    // The device joined the network but its answer never came (or the application was killed): the set fails,
    // and the next try finds it on the network.
    {{"add a gateway and set its Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the device's network changed though the flow failed"},
    // The device joined the network, and told the service, but its answer never came (or the application was
    // killed): the set fails.
    {{"add a gateway and set its Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service heard it online changed though the flow failed"},
    // The gateway is on the service before its Wi-Fi is set: a failure after that leaves it added, offline.
    {{"add a gateway and set its Wi-Fi"}, "0x6010", {F::Mute, F::Wrong, F::Broken, F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's gateway changed though the flow failed"},
    {{"add a gateway and set its Wi-Fi"}, "0x6011", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Undone, F::Relaunch},
     "the service's gateway changed though the flow failed"},
    {{"add a gateway and set its Wi-Fi"}, "0x6012", {F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service's gateway changed though the flow failed"},
    {{"add a gateway and set its Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's gateway changed though the flow failed"},
    {{"add a gateway and set its Wi-Fi"}, "0x601B", {F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service's gateway changed though the flow failed"},
    {{"add a gateway and set its Wi-Fi"}, "10.9.0.2", {F::Fail103, F::Fail106, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::BluetoothSilent},
     "the service's gateway changed though the flow failed"},
    {{"add a gateway and set its Wi-Fi"}, "node/list.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the service's gateway changed though the flow failed"},
    // The gateway is on the service before its Wi-Fi is set: after a failure the search shows it added.
    {{"add a gateway and set its Wi-Fi"}, "0x6010", {F::Mute, F::Wrong, F::Broken, F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the next try from the start failed at wait-for HFAddGatewayAlertView"},
    {{"add a gateway and set its Wi-Fi"}, "0x6011", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Undone, F::Relaunch},
     "the next try from the start failed at wait-for HFAddGatewayAlertView"},
    {{"add a gateway and set its Wi-Fi"}, "0x6012", {F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the next try from the start failed at wait-for HFAddGatewayAlertView"},
    {{"add a gateway and set its Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the next try from the start failed at wait-for HFAddGatewayAlertView"},
    {{"add a gateway and set its Wi-Fi"}, "0x601B", {F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the next try from the start failed at wait-for HFAddGatewayAlertView"},
    {{"add a gateway and set its Wi-Fi"}, "10.9.0.2", {F::Fail103, F::Fail106, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::BluetoothSilent},
     "the next try from the start failed at wait-for HFAddGatewayAlertView"},
    {{"add a gateway and set its Wi-Fi"}, "node/list.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the next try from the start failed at wait-for HFAddGatewayAlertView"},
    // --- bind a lock
    // A key the lock says it handed out before (0x8002) is dropped, and the lock registered without it: the bind
    // succeeds, the service keeps no key of the lock.
    {{"bind a lock", "bind a lock on the older screens"}, "0x6001", {{F::Status, 0x8002u}},
     "the lock's key and the service's list no longer agree as they did"},
    // The lock confirmed its key but its answer never came (or the application was killed after it, or the
    // session ended with the report of a refused function password): the run fails, and withdraws the
    // registration unless it was killed; the lock keeps the confirmation.
    {{"bind a lock"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock"}, "0x6005", {F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock"}, "0x6007", {F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock"}, "lock/power_his_upload.do", {F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    // The lock took the function password before the application was killed: the run never showed its success.
    {{"bind a lock"}, "0x6005", {F::Relaunch},
     "the lock's password slots changed though the flow failed"},
    {{"bind a lock"}, "0x6007", {F::Relaunch},
     "the lock's password slots changed though the flow failed"},
    {{"bind a lock"}, "lock/power_his_upload.do", {F::Relaunch},
     "the lock's password slots changed though the flow failed"},
    // A function password the lock refused (reported), and a registration that gives no lock id, leave the bind
    // without one: it succeeds all the same.
    {{"bind a lock"}, "0x6005", {{F::Status, 0x1u}, {F::Status, 0x5Au}},
     "the lock's password slots is not as the clean run left it after the success"},
    {{"bind a lock"}, "lock/add.do", {F::NoData},
     "the lock's password slots is not as the clean run left it after the success"},
    {{"bind a lock"}, "0x6005", {{F::Status, 0x1u}, {F::Status, 0x5Au}},
     "the service's password slots is not as the clean run left it after the success"},
    // The service keeps the function password it drew as pending: the lock never had it (a relaunch, a
    // registration without the lock's id, a withdrawal the service did not take), or refused it and the report
    // was not taken.
    {{"bind a lock"}, "0x6000", {F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"bind a lock"}, "0x6002", {F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"bind a lock"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"bind a lock"}, "lock/add.do", {F::NoData},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"bind a lock"}, "lock/delete.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    // The lock is registered before its last commands: a relaunch (or the session's end) after that, or a
    // withdrawal the service did not take, leaves it registered (and listed, and it opens).
    {{"bind a lock"}, "0x6000", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock"}, "0x6002", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock"}, "0x6005", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock"}, "0x6007", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock"}, "lock/delete.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock"}, "lock/power_his_upload.do", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the service's lock changed though the flow failed"},
    // The service draws the function password as it registers the lock: a relaunch (or the session's end) after
    // that, or a withdrawal the service did not take, leaves it pending.
    {{"bind a lock"}, "0x6000", {F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock"}, "0x6002", {F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock"}, "0x6005", {F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock"}, "0x6007", {F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock"}, "lock/delete.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock"}, "lock/power_his_upload.do", {F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the service's password slots changed though the flow failed"},
    // The lock is on the service once "lock/add.do" has answered: after a relaunch (or the session's end), or a
    // withdrawal the service did not take, the search shows it installed; where the failure left the user, the
    // list still offers it, and its second registration is refused as installed.
    {{"bind a lock"}, "0x6000", {F::Relaunch},
     "the next try from the start failed at wait-for renameTF"},
    {{"bind a lock"}, "0x6002", {F::Relaunch},
     "the next try from the start failed at wait-for renameTF"},
    {{"bind a lock"}, "0x6005", {F::Relaunch},
     "the next try from the start failed at wait-for renameTF"},
    {{"bind a lock"}, "0x6007", {F::Relaunch},
     "the next try from the start failed at wait-for renameTF"},
    {{"bind a lock"}, "lock/delete.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the next try from the start failed at wait-for renameTF"},
    {{"bind a lock"}, "lock/power_his_upload.do", {F::Relaunch},
     "the next try from the start failed at wait-for renameTF"},
    {{"bind a lock"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the next try from the start failed at wait-for renameTF"},
    {{"bind a lock"}, "lock/delete.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "the next try where the failure left the user failed at wait-for 安装门锁成功！"},
    {{"bind a lock"}, "lock/delete.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "the next try from the start failed at wait-for renameTF"},
    // --- bind a lock on the older screens
    // A registration that times out: the request layer's "请求超时", the run's "安装门锁失败!" dialog, then its failure
    // screen.
    {{"bind a lock on the older screens"}, "blm/lock/install.do", {F::Hang},
     "3 alerts for one fault"},
    // Without Bluetooth the link's failure has its dialog ("设备连接失败") and restarts the search, whose own failure
    // ("手机蓝牙已关闭") ends the screen; each call to the radio tells of Bluetooth first.
    {{"bind a lock on the older screens"}, "10.1.9.2", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "4 alerts for one fault"},
    // A failed registration (or a key the service refuses) shows its dialog, then the failure screen; without
    // Bluetooth, the link's dialog and the restarted search's.
    {{"bind a lock on the older screens"}, "0x6001", {F::Short},
     "the flow reported its failure 2 times"},
    {{"bind a lock on the older screens"}, "10.1.9.2", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the flow reported its failure 2 times"},
    // With Bluetooth silent the restarted search tells of Bluetooth, and its failure waits under the list of
    // locks still on show, for the user to search again or cancel; its alert still covers the screen as the
    // user goes back.
    {{"bind a lock on the older screens"}, "10.1.9.2", {F::BluetoothSilent}, "3 alerts for one fault"},
    {{"bind a lock on the older screens"}, "10.1.9.2", {F::BluetoothSilent},
     "the next try from the start failed at open MainViewController: the screen is covered by <alert>: close it first (alert 确定)"},
    {{"bind a lock on the older screens"}, "blm/lock/install.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, {F::Refused, "KX3016 without a message"}, {F::Refused, "KX3017"}, {F::Refused, "KX3017 with an empty message"}, {F::Refused, "BLM03107"}, F::NetworkOff},
     "the flow reported its failure 2 times"},
    // The lock confirmed its key but its answer never came (or the application was killed after it): the run
    // fails, and the older bind withdraws nothing.
    {{"bind a lock on the older screens"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock on the older screens"}, "0x6005", {F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock on the older screens"}, "0x6007", {F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock on the older screens"}, "pwd/edit.do", {F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    {{"bind a lock on the older screens"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the lock's key confirmed changed though the flow failed"},
    // The lock took the function password before the application was killed: the run never showed its success.
    {{"bind a lock on the older screens"}, "0x6005", {F::Relaunch},
     "the lock's password slots changed though the flow failed"},
    {{"bind a lock on the older screens"}, "0x6007", {F::Relaunch},
     "the lock's password slots changed though the flow failed"},
    // A function password the service would not make, or the lock did not take, is reported (once) and the bind
    // succeeds without it.
    {{"bind a lock on the older screens"}, "0x6005", {{F::Status, 0x1u}, {F::Status, 0x5Au}},
     "the lock's password slots is not as the clean run left it after the success"},
    {{"bind a lock on the older screens"}, "10.1.9.2", {F::Away},
     "the lock's password slots is not as the clean run left it after the success"},
    {{"bind a lock on the older screens"}, "blm/lock/install.do", {F::NoData},
     "the lock's password slots is not as the clean run left it after the success"},
    {{"bind a lock on the older screens"}, "pwd/edit.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NoData, F::NetworkOff},
     "the lock's password slots is not as the clean run left it after the success"},
    // A function password whose answer never came is reported to the service as not taken, though the lock took
    // it; a report the service does not take leaves it pending.
    {{"bind a lock on the older screens"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"bind a lock on the older screens"}, "pwd/edit.do", {F::NoData},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"bind a lock on the older screens"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    // The older bind registers the lock before it sets the lock's clock and withdraws nothing: a later failure
    // leaves it registered (and listed, and it opens).
    {{"bind a lock on the older screens"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock on the older screens"}, "0x6002", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock on the older screens"}, "0x6005", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock on the older screens"}, "0x6007", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock on the older screens"}, "pwd/edit.do", {F::Relaunch},
     "the service's lock changed though the flow failed"},
    {{"bind a lock on the older screens"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the service's lock changed though the flow failed"},
    // The service makes the function password before the lock gets it: a relaunch after that, or a report the
    // service did not take, leaves it pending.
    {{"bind a lock on the older screens"}, "0x6005", {F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock on the older screens"}, "0x6007", {F::Relaunch},
     "the service's password slots changed though the flow failed"},
    {{"bind a lock on the older screens"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the service's password slots changed though the flow failed"},
    // A function password the service would not make, or the lock did not take (reported once), leaves the bind
    // without one: it succeeds all the same.
    {{"bind a lock on the older screens"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}},
     "the service's password slots is not as the clean run left it after the success"},
    {{"bind a lock on the older screens"}, "10.1.9.2", {F::Away},
     "the service's password slots is not as the clean run left it after the success"},
    {{"bind a lock on the older screens"}, "blm/lock/install.do", {F::NoData},
     "the service's password slots is not as the clean run left it after the success"},
    {{"bind a lock on the older screens"}, "pwd/edit.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff},
     "the service's password slots is not as the clean run left it after the success"},
    // The success screen closes onto the older list, which reads the locks again and tells its own failure; the
    // network that went off on the way stays off for it.
    {{"bind a lock on the older screens"}, "blm/lock/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, F::NetworkOff},
     "a failure showed after the success"},
    {{"bind a lock on the older screens"}, "lock/power_his_upload.do", {F::NetworkOff},
     "a failure showed after the success"},
    {{"bind a lock on the older screens"}, "pwd/edit.do", {F::NetworkOff},
     "a failure showed after the success"},
    {{"bind a lock on the older screens"}, "pwd/fk_del_fail.do", {F::NetworkOff},
     "a failure showed after the success"},
    // failure the search shows it installed; where the failure left the user, the list still offers it, and its
    // second registration is refused ("门锁已被绑定").
    {{"bind a lock on the older screens"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the next try from the start failed at wait-for renameTextField"},
    {{"bind a lock on the older screens"}, "0x6002", {F::Mute, F::Wrong, F::Short, F::Broken, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the next try from the start failed at wait-for renameTextField"},
    {{"bind a lock on the older screens"}, "0x6005", {F::Relaunch},
     "the next try from the start failed at wait-for renameTextField"},
    {{"bind a lock on the older screens"}, "0x6007", {F::Relaunch},
     "the next try from the start failed at wait-for renameTextField"},
    {{"bind a lock on the older screens"}, "pwd/edit.do", {F::Relaunch},
     "the next try from the start failed at wait-for renameTextField"},
    {{"bind a lock on the older screens"}, "pwd/fk_del_fail.do", {F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the next try from the start failed at wait-for renameTextField"},
    {{"bind a lock on the older screens"}, "0x6000", {F::Cut, F::Late},
     "the next try where the failure left the user failed at wait-for 绑定成功"},
    {{"bind a lock on the older screens"}, "0x6002", {F::Cut, F::Late},
     "the next try where the failure left the user failed at wait-for 绑定成功"},
    {{"bind a lock on the older screens"}, "0x6000", {F::Cut, F::Late},
     "the next try from the start failed at wait-for renameTextField"},
    {{"bind a lock on the older screens"}, "0x6002", {F::Cut, F::Late},
     "the next try from the start failed at wait-for renameTextField"},
    // --- calibrate a networked lock's clock from its settings
    // The lock took the time but its answer never came (or the application was killed): "校准时间失败".
    {{"calibrate a networked lock's clock from its settings"}, "0x6002", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's clock changed though the flow failed"},
    // --- calibrate the lock's clock
    // The lock took the time but its answer never came (or the application was killed): "校准时间失败".
    {{"calibrate the lock's clock"}, "0x6002", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's clock changed though the flow failed"},
    // --- change a period password's window
    // These screens show no success of their own: the list read again after the change tells its own failure,
    // the change being made.
    {{"change a period password's window"}, "pwd/list.do", {F::Relaunch},
     "the service's keypad passwords changed though the flow failed"},
    // The password list is read again after the change; its failure is its own, the change being made.
    {{"change a period password's window"}, "pwd/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // --- change the first-used lock
    // The lock is set; the picker reads the list again before it closes, and the device list reads it once
    // more on its return: each read tells its own failure.
    {{"change the first-used lock"}, "lock/list.do", {F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed before the success"},
    {{"change the first-used lock"}, "lock/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // Killed once the service took the lock, before the picker closed.
    {{"change the first-used lock"}, "lock/list.do", {F::Relaunch},
     "the service's first-used lock changed though the flow failed"},
    // --- clear the expired members
    // The clearing shows no success of its own: the tab's members read again after it tells its own failure, the
    // clearing being made.
    {{"clear the expired members"}, "lock/auth_user.do", {F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's members changed though the flow failed"},
    // The tab reads its members again after the clearing; its failure is its own.
    {{"clear the expired members"}, "lock/auth_user.do", {F::Hang},
     "a failure showed after the success"},
    // The expired members are cleared once the service has answered: the tab takes no touch to them any more.
    {{"clear the expired members"}, "lock/auth_user.do", {F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the next try from the start failed at tap 查看过期用户: watchExpiredUserBtn is disabled"},
    // --- delete a door card
    // The lock dropped the card and the report of it timed out: the request layer's "请求超时", then the model's
    // "网络请求出错了" and "门锁删除门卡失败，请稍后重试".
    {{"delete a door card"}, "lock/fk_device_del_success.do", {F::Hang},
     "3 alerts for one fault"},
    // The lock dropped the card and the report of it failed without the service's word: the model shows
    // "网络请求出错了" and "门锁删除门卡失败，请稍后重试".
    {{"delete a door card"}, "lock/fk_device_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, F::NetworkOff},
     "the flow reported its failure 2 times"},
    // The lock dropped the card, but its answer never came or the service did not take the report: the service
    // still lists it, and the next try drops it from both.
    {{"delete a door card"}, "0x6018", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's cards changed though the flow failed"},
    {{"delete a door card"}, "lock/fk_device_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's cards changed though the flow failed"},
    // The lock dropped the card, but its answer never came or the service did not take the report: the service
    // still lists it, and the next try drops it from both.
    {{"delete a door card"}, "0x6018", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's door cards and the service's list no longer agree as they did"},
    {{"delete a door card"}, "lock/fk_device_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's door cards and the service's list no longer agree as they did"},
    // --- delete a gateway
    // The gateway is deleted: the gateway list it returns to reads the list again, which tells its own failure.
    {{"delete a gateway"}, "node/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // --- delete a lock, and hand a Bluetooth-only lock over
    // The device list read after the deletion or the hand-over tells its own failure.
    {{"delete a lock", "hand a Bluetooth-only lock over"}, "lock/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it).
    {{"delete a lock"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete a lock"}, "lock/delete.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it).
    {{"delete a lock"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    {{"delete a lock"}, "lock/delete.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    // --- delete a period password
    // These screens show no success of their own: the list read again after the change tells its own failure,
    // the change being made.
    {{"delete a period password"}, "pwd/list.do", {F::Relaunch},
     "the service's keypad passwords changed though the flow failed"},
    // The password list is read again after the deletion; its failure is its own, the deletion being made.
    {{"delete a period password"}, "pwd/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // The password is deleted once the service has answered: it is no longer there to delete again.
    {{"delete a period password"}, "pwd/list.do", {F::Relaunch},
     "the next try from the start failed at wait-for 王工"},
    // --- delete all passwords
    // The reset's rules fail its run on a key the lock says it handed out before (0x8002), though the lock has
    // taken the reset.
    {{"delete all passwords", "delete all passwords and cards from the settings", "delete all passwords of a Bluetooth-only lock"}, "0x6001", {{F::Status, 0x8002u}},
     "the flow failed though the lock carried the command out"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it). A key the lock says it handed out before (0x8002) fails
    // the run too, though the lock has taken the reset.
    {{"delete all passwords"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords"}, "0x6001", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, {F::Status, 0x8002u}, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords"}, "10.1.2.3", {F::Away},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords"}, "lock/reset.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it).
    {{"delete all passwords"}, "0x6001", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, {F::Status, 0x8002u}, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    {{"delete all passwords"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    {{"delete all passwords"}, "lock/reset.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    // The service took the new key (and dropped the keypad passwords) but the lock's confirmation failed: the run
    // fails though both sides changed, and agree.
    {{"delete all passwords"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's keypad passwords changed though the flow failed"},
    {{"delete all passwords"}, "10.1.2.3", {F::Away},
     "the service's keypad passwords changed though the flow failed"},
    // --- delete all passwords and cards from the settings
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it).
    {{"delete all passwords and cards from the settings"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords and cards from the settings"}, "0x6001", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, {F::Status, 0x8002u}, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords and cards from the settings"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords and cards from the settings"}, "10.1.2.3", {F::Away},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords and cards from the settings"}, "lock/reset.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it).
    {{"delete all passwords and cards from the settings"}, "0x6001", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, {F::Status, 0x8002u}, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    {{"delete all passwords and cards from the settings"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    {{"delete all passwords and cards from the settings"}, "lock/reset.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    // The service took the new key (and dropped the keypad passwords) but the lock's confirmation failed: the run
    // fails though both sides changed, and agree.
    {{"delete all passwords and cards from the settings"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's keypad passwords changed though the flow failed"},
    {{"delete all passwords and cards from the settings"}, "10.1.2.3", {F::Away},
     "the service's keypad passwords changed though the flow failed"},
    // --- delete all passwords of a Bluetooth-only lock
    // The screen it returns to reads the pending deletions and tells a refusal.
    {{"delete all passwords of a Bluetooth-only lock"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed after the success"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it).
    {{"delete all passwords of a Bluetooth-only lock"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords of a Bluetooth-only lock"}, "0x6001", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, {F::Status, 0x8002u}, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords of a Bluetooth-only lock"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    {{"delete all passwords of a Bluetooth-only lock"}, "lock/reset.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's 0x6008 carried out changed though the flow failed"},
    // No step undoes a lock's reset: a failure after it leaves the lock with its new key, which the service has
    // not (the next try resets it again and registers it).
    {{"delete all passwords of a Bluetooth-only lock"}, "0x6001", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, {F::Status, 0x8002u}, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    {{"delete all passwords of a Bluetooth-only lock"}, "0x6008", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    {{"delete all passwords of a Bluetooth-only lock"}, "lock/reset.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's key and the service's list no longer agree as they did"},
    // The service took the new key (and dropped the keypad passwords) but the lock's confirmation failed: the run
    // fails though both sides changed, and agree.
    {{"delete all passwords of a Bluetooth-only lock"}, "0x6000", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's keypad passwords changed though the flow failed"},
    // --- read a lock's unlock records
    // The upload after the read shows the service's refusal.
    {{"read a lock's unlock records"}, "lock/open_lock_his_upload.do", {{F::Refused, "KX9001"}},
     "a failure showed after the success"},
    // A reply cut short gives the records it holds whole: those are shown and uploaded, the rest stay on the
    // lock.
    {{"read a lock's unlock records"}, "0x6006", {F::Short},
     "the service's unlock records changed though the flow failed"},
    // An upload the service did not take leaves the records for the next one; the read itself succeeded.
    {{"read a lock's unlock records"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    // A failed upload keeps the rows read on the phone, for the next upload.
    {{"read a lock's unlock records"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "what the user asked for is not so: the records uploaded as the lock held them"},
    // --- remove a family member
    // The lists read again after the removal tell their own failure.
    {{"remove a family member"}, "lock/auth_user.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    {{"remove a family member"}, "lock/device_list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    {{"remove a family member"}, "lock/list.do", {F::NetworkOff},
     "a failure showed after the success"},
    // --- remove a member
    // The lists read again after the removal tell their own failure.
    {{"remove a member"}, "lock/auth_user.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // --- send a one-time password of a networked lock
    // The history is told of the new password as the composer opens, and reads it again; its failure is its own.
    {{"send a one-time password of a networked lock"}, "pwd/once_his_list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // --- the three one-time password sends
    // The service issues the password before it answers: an answer without it fails the send, and the password
    // stays issued (nothing withdraws one).
    {{"send a one-time password of a networked lock", "send a one-time password on the older send-key screen",
      "send a one-time password over Bluetooth"}, "pwd/edit.do", {F::NoData},
     "the service's keypad passwords changed though the flow failed"},
    {{"send a one-time password of a networked lock", "send a one-time password on the older send-key screen",
      "send a one-time password over Bluetooth"}, "pwd/edit.do", {F::NoData},
     "the service's one-time passwords sent changed though the flow failed"},
    // The message sent, the screens close onto the lock's home screen, which reads the pending deletions and tells
    // a refusal.
    {{"send a one-time password on the older send-key screen", "send a one-time password over Bluetooth"},
     "pwd/del_list.do", {{F::Refused, "KX9001"}}, "a failure showed after the success"},
    // --- send a period password
    // These screens show no success of their own: the list read again after the change tells its own failure,
    // the change being made.
    {{"send a period password"}, "pwd/list.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's keypad passwords changed though the flow failed"},
    // The password list is read again after the password is sent; its failure is its own.
    {{"send a period password"}, "pwd/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // --- set a gateway's Wi-Fi
    // The device joined the network but its answer never came (or the application was killed): the set fails,
    // and the next try finds it on the network.
    {{"set a gateway's Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the device's network changed though the flow failed"},
    // The device joined the network, and told the service, but its answer never came (or the application was
    // killed): the set fails.
    {{"set a gateway's Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service heard it online changed though the flow failed"},
    // The device joined the network as its answer was lost: the list shows it connected, and a tap on it asks
    // nothing.
    {{"set a gateway's Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the next try from the start failed at wait-for wifiPasswordTF"},
    // --- set a lock's Wi-Fi
    // The device joined the network but its answer never came (or the application was killed): the set fails,
    // and the next try finds it on the network.
    {{"set a lock's Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the device's network changed though the flow failed"},
    // The device joined the network, and told the service, but its answer never came (or the application was
    // killed): the set fails.
    {{"set a lock's Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service heard it online changed though the flow failed"},
    // The device joined the network as its answer was lost: the list shows it connected, and a tap on it asks
    // nothing.
    {{"set a lock's Wi-Fi"}, "0x6013", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the next try from the start failed at wait-for wifiPasswordTF"},
    // --- set the function password
    // The lock took the password but its answer never came: it is reported to the service as not taken (a
    // report the service does not take leaves it pending), though the lock holds it.
    {{"set the function password"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"set the function password"}, "pwd/edit.do", {F::NoData},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"set the function password"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    // The lock took the password but its answer never came (or the application was killed): the run fails, and
    // reports it to the service as not taken.
    {{"set the function password"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's passwords changed though the flow failed"},
    // The service keeps the password pending until told the lock did not take it: a relaunch before the report,
    // a report the service did not take, or a reply without the command (nothing to send, nothing to report)
    // leaves it pending.
    {{"set the function password"}, "0x6005", {F::Relaunch},
     "the service's passwords changed though the flow failed"},
    {{"set the function password"}, "pwd/edit.do", {F::NoData},
     "the service's passwords changed though the flow failed"},
    {{"set the function password"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's passwords changed though the flow failed"},
    // --- set the lock's push reminders
    // The reminders are saved: the home screen it returns to reads the pending deletions and tells a refusal,
    // or the session's end, as the screen closes.
    {{"set the lock's push reminders"}, "pwd/del_list.do", {{F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::Relaunch},
     "the service's reminder settings changed though the flow failed"},
    // --- set the lock's reminders
    // The reminders are read again after the change; that read tells its own failure.
    {{"set the lock's reminders"}, "lock/lock_voice_config_list.do", {F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
    // The lock took the mode but its answer never came, or the service did not take the change after it: the
    // set fails, and the lock is not switched back.
    {{"set the lock's reminders"}, "0x6019", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's sound mode changed though the flow failed"},
    {{"set the lock's reminders"}, "lock/lock_voice_config_edit.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's sound mode changed though the flow failed"},
    // A read of the reminders without data is a lock never set: every reminder on, as the service then says.
    {{"set the lock's reminders"}, "lock/lock_voice_config_list.do", {F::NoData},
     "the screen shows the operation reminder otherwise than held as the case left the screen"},
    // --- set the unlock password
    // After the password the pending deletions are read; a refusal of that is told.
    {{"set the unlock password"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed after the success"},
    // The lock took the password but its answer never came: it is reported to the service as not taken (a
    // report the service does not take leaves it pending), though the lock holds it.
    {{"set the unlock password"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"set the unlock password"}, "pwd/edit.do", {F::NoData},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"set the unlock password"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    // The lock took the password but its answer never came (or the application was killed): the run fails, and
    // reports it to the service as not taken.
    {{"set the unlock password"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's passwords changed though the flow failed"},
    // The service keeps the password pending until told the lock did not take it: a relaunch before the report,
    // a report the service did not take, or a reply without the command (nothing to send, nothing to report)
    // leaves it pending.
    {{"set the unlock password"}, "0x6005", {F::Relaunch},
     "the service's passwords changed though the flow failed"},
    {{"set the unlock password"}, "pwd/edit.do", {F::NoData},
     "the service's passwords changed though the flow failed"},
    {{"set the unlock password"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's passwords changed though the flow failed"},
    // --- set the unlock password on the older screen
    // After the password the pending deletions are read; a refusal of that is told.
    {{"set the unlock password on the older screen"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed after the success"},
    // The lock took the password but its answer never came: it is reported to the service as not taken (a
    // report the service does not take leaves it pending), though the lock holds it.
    {{"set the unlock password on the older screen"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"set the unlock password on the older screen"}, "pwd/edit.do", {F::NoData},
     "the lock's passwords and the service's list no longer agree as they did"},
    {{"set the unlock password on the older screen"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the lock's passwords and the service's list no longer agree as they did"},
    // The lock took the password but its answer never came (or the application was killed): the run fails, and
    // reports it to the service as not taken.
    {{"set the unlock password on the older screen"}, "0x6005", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's passwords changed though the flow failed"},
    // The service keeps the password pending until told the lock did not take it: a relaunch before the report,
    // a report the service did not take, or a reply without the command (nothing to send, nothing to report)
    // leaves it pending.
    {{"set the unlock password on the older screen"}, "0x6005", {F::Relaunch},
     "the service's passwords changed though the flow failed"},
    {{"set the unlock password on the older screen"}, "pwd/edit.do", {F::NoData},
     "the service's passwords changed though the flow failed"},
    {{"set the unlock password on the older screen"}, "pwd/fk_del_fail.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's passwords changed though the flow failed"},
    // --- unlock a member's key from the device list
    // The door opened but its answer never reached the phone: the opening shows its failure ("开锁失败"), and
    // the lock's record of it goes up with a later opening.
    {{"unlock a member's key from the device list"}, "0x6004", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's openings changed though the flow failed"},
    // The follow-up chain after an opening tells no failure: a battery reading the lock did not give, or the
    // service did not take, waits for a later opening.
    {{"unlock a member's key from the device list"}, "0x6007", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    {{"unlock a member's key from the device list"}, "lock/power_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    // The follow-up chain after an opening tells no failure: records the lock did not give, or the service did
    // not take, stay (on the lock, or on the phone) for the next upload.
    {{"unlock a member's key from the device list"}, "0x6006", {F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock a member's key from the device list"}, "0x6007", {F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock a member's key from the device list"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock a member's key from the device list"}, "lock/power_his_upload.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    // The pending deletions are read before the door opens: a refusal is told, and the opening goes on.
    {{"unlock a member's key from the device list"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed before the success"},
    // --- unlock from the older list
    // After the opening the screen it returns to reads again (the older list, the pending deletions), and tells
    // its own failure.
    {{"unlock from the older list"}, "blm/lock/list.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, F::NetworkOff},
     "a failure showed after the success"},
    {{"unlock from the older list"}, "lock/power_his_upload.do", {F::NetworkOff},
     "a failure showed after the success"},
    // The door opened but its answer never reached the phone: the opening shows its failure ("开锁失败"), and
    // the lock's record of it goes up with a later opening.
    {{"unlock from the older list"}, "0x6004", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's openings changed though the flow failed"},
    // The follow-up chain after an opening tells no failure: a battery reading the lock did not give, or the
    // service did not take, waits for a later opening.
    {{"unlock from the older list"}, "0x6007", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    {{"unlock from the older list"}, "lock/power_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    // The follow-up chain after an opening tells no failure: records the lock did not give, or the service did
    // not take, stay (on the lock, or on the phone) for the next upload.
    {{"unlock from the older list"}, "0x6006", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock from the older list"}, "0x6007", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock from the older list"}, "10.1.2.6", {F::Away},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock from the older list"}, "blm/lock/list.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock from the older list"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock from the older list"}, "lock/power_his_upload.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    // --- unlock on the lock's home screen
    // The door opened but its answer never reached the phone: the opening shows its failure ("开锁失败"), and
    // the lock's record of it goes up with a later opening.
    {{"unlock on the lock's home screen"}, "0x6004", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's openings changed though the flow failed"},
    // The follow-up chain after an opening tells no failure: a battery reading the lock did not give, or the
    // service did not take, waits for a later opening.
    {{"unlock on the lock's home screen"}, "0x6007", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    {{"unlock on the lock's home screen"}, "lock/power_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    // The follow-up chain after an opening tells no failure: records the lock did not give, or the service did
    // not take, stay (on the lock, or on the phone) for the next upload.
    {{"unlock on the lock's home screen"}, "0x6006", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the lock's home screen"}, "0x6007", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the lock's home screen"}, "10.1.2.3", {F::Away},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the lock's home screen"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the lock's home screen"}, "lock/power_his_upload.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    // The pending deletions are read before the door opens: a refusal is told, and the opening goes on.
    {{"unlock on the lock's home screen"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed before the success"},
    // --- unlock on the older unlock screen
    // Without Bluetooth the older unlock screen tells it, fails and closes; the lock management screen under it
    // opens it again, which tells of Bluetooth once more.
    {{"unlock on the older unlock screen"}, "10.1.2.5", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::BluetoothSilent},
     "3 alerts for one fault"},
    // After the opening the screen it returns to reads again (the older list, the pending deletions), and tells
    // its own failure.
    {{"unlock on the older unlock screen"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed after the success"},
    // The door opened but its answer never reached the phone: the opening shows its failure ("开锁失败"), and
    // the lock's record of it goes up with a later opening.
    {{"unlock on the older unlock screen"}, "0x6004", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's openings changed though the flow failed"},
    // The follow-up chain after an opening tells no failure: a battery reading the lock did not give, or the
    // service did not take, waits for a later opening.
    {{"unlock on the older unlock screen"}, "0x6007", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    {{"unlock on the older unlock screen"}, "lock/power_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    // The follow-up chain after an opening tells no failure: records the lock did not give, or the service did
    // not take, stay (on the lock, or on the phone) for the next upload.
    {{"unlock on the older unlock screen"}, "0x6006", {F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the older unlock screen"}, "0x6007", {F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the older unlock screen"}, "lock/list.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the older unlock screen"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock on the older unlock screen"}, "lock/power_his_upload.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    // --- unlock relaying a password deletion
    // The door opened but its answer never reached the phone: the opening shows its failure ("开锁失败"), and
    // the lock's record of it goes up with a later opening.
    {{"unlock relaying a password deletion"}, "0x6004", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's openings changed though the flow failed"},
    // The follow-up chain tells no failure: a deletion the lock did not take, or the chain did not reach, is
    // relayed again at the next opening, as long as the service lists it.
    {{"unlock relaying a password deletion"}, "0x6007", {F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "0x600E", {{F::Status, 0x1u}, {F::Status, 0x5Au}},
     "the lock's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "10.1.2.3", {F::Away},
     "the lock's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "lock/power_his_upload.do", {F::Relaunch},
     "the lock's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "pwd/del_list.do", {F::NoData},
     "the lock's passwords is not as the clean run left it after the success"},
    // The follow-up chain tells no failure: a deletion the lock did not take, or whose report the service did not
    // take, stays pending on the service and is relayed again at the next opening.
    {{"unlock relaying a password deletion"}, "0x6007", {F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "0x600E", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "10.1.2.3", {F::Away},
     "the service's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "lock/power_his_upload.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "pwd/del_list.do", {F::NoData},
     "the service's passwords is not as the clean run left it after the success"},
    {{"unlock relaying a password deletion"}, "pwd/fk_del_success.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's passwords is not as the clean run left it after the success"},
    // The pending deletions are read before the door opens: a refusal is told, and the opening goes on.
    {{"unlock relaying a password deletion"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed before the success"},
    // A deletion the lock refused, or that was not sent, is kept and relayed at the next opening.
    {{"unlock relaying a password deletion"}, "0x6007", {F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "what the user asked for is not so: the password 1/254 off the lock, the others kept"},
    {{"unlock relaying a password deletion"}, "0x600E", {{F::Status, 0x1u}, {F::Status, 0x5Au}},
     "what the user asked for is not so: the password 1/254 off the lock, the others kept"},
    {{"unlock relaying a password deletion"}, "10.1.2.3", {F::Away},
     "what the user asked for is not so: the password 1/254 off the lock, the others kept"},
    {{"unlock relaying a password deletion"}, "lock/power_his_upload.do", {F::Relaunch},
     "what the user asked for is not so: the password 1/254 off the lock, the others kept"},
    {{"unlock relaying a password deletion"}, "pwd/del_list.do", {F::NoData},
     "what the user asked for is not so: the password 1/254 off the lock, the others kept"},
    // --- unlock the first-used lock
    // The door opened but its answer never reached the phone: the opening shows its failure ("开锁失败"), and
    // the lock's record of it goes up with a later opening.
    {{"unlock the first-used lock"}, "0x6004", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's openings changed though the flow failed"},
    // The follow-up chain after an opening tells no failure: a battery reading the lock did not give, or the
    // service did not take, waits for a later opening.
    {{"unlock the first-used lock"}, "0x6007", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    {{"unlock the first-used lock"}, "lock/power_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's battery readings is not as the clean run left it after the success"},
    // The follow-up chain after an opening tells no failure: records the lock did not give, or the service did
    // not take, stay (on the lock, or on the phone) for the next upload.
    {{"unlock the first-used lock"}, "0x6006", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock the first-used lock"}, "0x6007", {F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock the first-used lock"}, "10.1.2.3", {F::Away},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock the first-used lock"}, "lock/list.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock the first-used lock"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock the first-used lock"}, "lock/power_his_upload.do", {F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    // The pending deletions are read before the door opens: a refusal is told, and the opening goes on.
    {{"unlock the first-used lock"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed before the success"},
    // --- unlock with the command kept from the last opening
    // The door opened but its answer never reached the phone: the opening shows its failure ("开锁失败"), and
    // the lock's record of it goes up with a later opening.
    {{"unlock with the command kept from the last opening"}, "0x6004", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the lock's openings changed though the flow failed"},
    // The follow-up chain after an opening tells no failure: records the lock did not give, or the service did
    // not take, stay (on the lock, or on the phone) for the next upload.
    {{"unlock with the command kept from the last opening"}, "0x6006", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock with the command kept from the last opening"}, "lock/open_lock_his_upload.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the service's unlock records is not as the clean run left it after the success"},
    {{"unlock with the command kept from the last opening"}, "pwd/del_list.do", {F::NetworkOff},
     "the service's unlock records is not as the clean run left it after the success"},
    // The pending deletions are read before the door opens: a refusal is told, and the opening goes on.
    {{"unlock with the command kept from the last opening"}, "pwd/del_list.do", {{F::Refused, "KX9001"}},
     "a failure showed before the success"},
    // --- update a lock's firmware
    // A packet the lock refused, or whose answer was lost, is sent again.
    {{"update a lock's firmware"}, "0x600D", {F::Mute, F::Wrong, F::Short, F::Broken, {F::Status, 0x1u}, {F::Status, 0x5Au}},
     "0x600D sent 17 times"},
    // The update model tells its failure, then the screen "更新门锁软件失败！".
    {{"update a lock's firmware"}, "0x600C", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}},
     "the flow reported its failure 2 times"},
    {{"update a lock's firmware"}, "0x600D", {F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the flow reported its failure 2 times"},
    {{"update a lock's firmware"}, "10.1.2.3", {F::Fail103, F::Fail106, F::Exchange, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the flow reported its failure 2 times"},
    // The lock took the last packet and runs the new version: the next try finds it up to date.
    // The image is read as bytes, never judged: a session's end in its place is a damaged image.
    {{"update a lock's firmware"}, "system/app/lock_firmware", {F::SessionEnded, F::SessionElsewhere},
     "the session is lost but the sign-in screen is not shown"},
    // Once the lock has the last packet it runs the new version, whatever the phone then hears.
    {{"update a lock's firmware"}, "0x600D", {F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the software version, on the lock / on the service changed though the flow failed"},
    // The service is told the new version after the success; a failure of that is not shown, and the next check
    // writes it back.
    {{"update a lock's firmware"}, "lock/edit.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the software version, on the lock / on the service is not as the clean run left it after the success"},
    // The lock took the last packet and runs the new version: the next try finds it up to date. The image is read
    // as bytes, never judged, so a session the service ended in its place is a damaged image; the next try, where
    // the failure left the user, meets the ended session.
    {{"update a lock's firmware"}, "0x600D", {F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the next try from the start failed at wait-for 发现新版本系统"},
    {{"update a lock's firmware"}, "system/app/lock_firmware", {F::SessionEnded, F::SessionElsewhere},
     "the next try where the failure left the user failed at wait-for 发现新版本系统"},
    // The service is told the new version after the success; a failure of that is not shown, and the next check
    // writes it back.
    {{"update a lock's firmware"}, "lock/edit.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "what the user asked for is not so: the lock runs version 274, and the service knows it"},
    {{"update a lock's firmware"}, "system/app/lock_firmware", {F::SessionEnded, F::SessionElsewhere},
     "the next try from the start failed at tap 前门: nothing shows \"前门\""},
    // Coming back to the screen, the lock's home reads the details and meets the ended session: its alert
    // covers the settings' tab.
    {{"update a lock's firmware"}, "system/app/lock_firmware", {F::SessionEnded, F::SessionElsewhere},
     "the flow's screen could not be reached again"},
    // --- update a lock's firmware on the older screen
    // A packet the lock refused, or whose answer was lost, is sent again.
    {{"update a lock's firmware on the older screen"}, "0x600D", {F::Mute, F::Wrong, F::Short, F::Broken, {F::Status, 0x1u}, {F::Status, 0x5Au}},
     "0x600D sent 17 times"},
    // The update model tells its failure, then the screen "更新门锁软件失败！".
    {{"update a lock's firmware on the older screen"}, "0x600C", {F::Mute, F::Wrong, F::Short, F::Broken, F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, {F::Status, 0x1u}, {F::Status, 0x5Au}},
     "the flow reported its failure 2 times"},
    {{"update a lock's firmware on the older screen"}, "0x600D", {F::Cut, F::Late, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the flow reported its failure 2 times"},
    {{"update a lock's firmware on the older screen"}, "10.1.2.3", {F::Fail103, F::Fail106, F::Exchange, F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting},
     "the flow reported its failure 2 times"},
    // The lock took the last packet and runs the new version: the next try finds it up to date.
    // The image is read as bytes, never judged: a session's end in its place is a damaged image.
    {{"update a lock's firmware on the older screen"}, "system/app/lock_firmware", {F::SessionEnded, F::SessionElsewhere},
     "the session is lost but the sign-in screen is not shown"},
    // Once the lock has the last packet it runs the new version, whatever the phone then hears.
    {{"update a lock's firmware on the older screen"}, "0x600D", {F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the software version, on the lock / on the service changed though the flow failed"},
    // The lock took the last packet and runs the new version: the next try finds it up to date. The image is read
    // as bytes, never judged, so a session the service ended in its place is a damaged image; the next try, where
    // the failure left the user, meets the ended session.
    {{"update a lock's firmware on the older screen"}, "0x600D", {F::Away, F::BluetoothOff, F::BluetoothUnknown, F::BluetoothResetting, F::Relaunch},
     "the next try from the start failed at wait-for 发现新版本系统"},
    {{"update a lock's firmware on the older screen"}, "system/app/lock_firmware", {F::SessionEnded, F::SessionElsewhere},
     "the next try where the failure left the user failed at wait-for 发现新版本系统"},
    {{"update a lock's firmware on the older screen"}, "system/app/lock_firmware", {F::SessionEnded, F::SessionElsewhere},
     "the next try from the start failed at tap 前门: nothing shows \"前门\""},
    // The service is told the new version after the success; a failure of that is not shown.
    {{"update a lock's firmware on the older screen"}, "lock/edit.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "the software version, on the lock / on the service is not as the clean run left it after the success"},
    {{"update a lock's firmware on the older screen"}, "lock/edit.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::SessionEnded, F::SessionElsewhere, F::NetworkOff, F::Relaunch},
     "what the user asked for is not so: the lock runs version 274, and the service knows it"},
    // --- withdraw a key on the older screens
    // The lists read again after the removal tell their own failure.
    {{"withdraw a key on the older screens"}, "lock/auth_user.do", {F::Hang, F::NotJson, {F::Refused, "KX9001 without a message"}, {F::Refused, "KX9001"}, F::NetworkOff},
     "a failure showed after the success"},
};
// clang-format on

}  // namespace sweep
