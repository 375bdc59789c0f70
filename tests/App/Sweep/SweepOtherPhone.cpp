// A second phone on the flow's account: what it changes between two lines of a flow (one table), and
// the judge of the flow run around it. A value the other phone replaced must not show as current once
// the screen has read again, nor be sent back: what the flow leaves alone is what the other phone left,
// and what the other phone changed stays so. A flow whose item the other phone took away fails, told,
// and changes nothing.

#include "tests/App/Sweep/SweepOtherPhone.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "App/DemoEnvironment.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "tests/App/Sweep/SweepJudge.h"
#include "tests/App/Sweep/SweepScreens.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

OtherPhone::OtherPhone(lockservice::LockService& service, const Account& account) : service_(&service) {
    const auto session = service.otherPhone(account.mobile);
    EXPECT_TRUE(session) << "the service holds no account " << account.mobile << " for another phone";
    if (session) session_ = *session;
}

nlohmann::json OtherPhone::call(const std::string& path, lockservice::Form form) const {
    form.insert(session_.begin(), session_.end());
    auto reply = service_->call(path, form);
    EXPECT_EQ(reply.value("rlt_code", ""), "KX0000")
        << "the other phone's " << path << " was refused: " << reply.dump();
    return reply;
}

namespace {

using D = DemoEnvironment;

// The fields of the query's first row, by its columns' names, its `?` the address: each empty, and a
// failure, when the world holds no such row.
lockservice::Form heldFields(const Truth& truth, const std::string& sql, const std::string& address) {
    lockservice::Form fields;
    truth.service->withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(db, sql);
        q.bind(1, address);
        const bool found = q.executeStep();
        EXPECT_TRUE(found) << "the world holds nothing the other phone may change: " << sql;
        for (int i = 0; i < q.getColumnCount(); ++i)
            fields[q.getColumnName(i)] = found ? q.getColumn(i).getString() : "";
    });
    return fields;
}

using Change = std::function<void(const Truth&, const OtherPhone&)>;

// The other phone's request: the fields of the row the query finds by the device's address (named as
// the request names them), those given, and, where `cut` names the end of a window, that end a day from
// now, within every window the world holds: shorter, and still open.
Change asks(const char* path, const char* device, const char* query, lockservice::Form given = {},
            const char* cut = nullptr) {
    return [=](const Truth& truth, const OtherPhone& phone) {
        auto form = heldFields(truth, query, device);
        for (const auto& [key, value] : given) form[key] = value;
        if (cut) form[cut] = std::to_string((truth.trueNow() + 24 * 60 * 60) * 1000);
        phone.call(path, form);
    };
}

// The rows the other phone acts on, as its requests name their fields.
constexpr const char* kGateway =
    "SELECT node_id, IFNULL(json_extract(info, '$.remark_name'), '') AS remark_name, '1' AS op_type,"
    " IFNULL(json_extract(info, '$.region_code'), '') AS region_code,"
    " IFNULL(json_extract(info, '$.address'), '') AS address FROM gateways WHERE node_no = ?";
constexpr const char* kLock = "SELECT lock_id FROM locks WHERE address = ?";
constexpr const char* kZhangSan =
    "SELECT lock_id, m.user_id AS rcv_id, m.remark_user_name, m.valid_from * 1000 AS auth_time_start"
    " FROM lock_members m JOIN locks USING (lock_id) WHERE address = ? AND m.remark_user_name = '张三'";
constexpr const char* kWangGong =
    "SELECT lock_id, pwd_no, pwd_type, valid_time_start FROM keypad_passwords JOIN locks USING (lock_id)"
    " WHERE address = ? AND pwd_user_name = '王工'";
constexpr const char* kCleanersCard =
    "SELECT id AS device_id, card_num FROM cards JOIN locks USING (lock_id) WHERE address = ?"
    " AND remark_name = '保洁卡'";

std::string gatewayRemark(const Truth& truth) {
    return heldFields(truth, kGateway, D::kGatewayAddress)["remark_name"];
}

}  // namespace

// One row a flow. Each names a flow whose screens show or send what the other phone changes, and a line
// where a read or a send follows.
const std::vector<OtherPhoneChange> kOtherPhone = {
    // The gateway's details read it afresh: not the remark of the list's row, read before.
    {.flow = "set a gateway's Wi-Fi",
     .does = "renames the gateway after the gateway list read it",
     .before = "tap 客厅网关",
     .change = asks("node/edit.do", D::kGatewayAddress, kGateway, {{"remark_name", "北屋网关"}}),
     .readBy = "wait-for WiFi设置",
     .shows = {viewShows("the gateway's remark", "remarkNameTextField", gatewayRemark)}},
    // The details save what was typed, and the street or the region as the service holds it: not the
    // one they read.
    {.flow = "set a gateway's Wi-Fi: its remark alone saved",
     .does = "moves the gateway to another street while its details show",
     .before = "clear remarkNameTextField",
     .change = asks("node/edit.do", D::kGatewayAddress, kGateway, {{"address", "文二路 1 号"}})},
    {.flow = "set a gateway's Wi-Fi: its remark and address saved",
     .does = "moves the gateway to another region while its details show",
     .before = "clear remarkNameTextField",
     .change = asks("node/edit.do", D::kGatewayAddress, kGateway, {{"region_code", "330106"}})},
    // The lock's home read again by a pull: its settings, shown before, show the name the service now
    // answers.
    {.flow = "set a lock's address",
     .does = "renames the lock while its settings show",
     .before = "scroll 门锁地址",
     .change = asks("lock/edit.do", D::kLockAddress, kLock, {{"op_type", "0"}, {"remark_name", "北屋门"}}),
     .then = {"tap 主页", "wait-for unlockButton", "refresh", "wait-gone <busy>", "tap 设置",
              "wait-for 门锁设置"},
     .readBy = "scroll 门锁地址",
     .shows = {rowShows("the lock's name in its settings", "门锁名称",
                        nameListed(kDemoUser, D::kLockAddress))}},
    // The details save the remark or the holder typed; the window they showed is no longer the key's.
    {.flow = "change a member's remark on a Bluetooth-only lock",
     .does = "cuts 张三's window while his details show",
     .before = "clear remarkNameField",
     .change = asks("lock/auth_edit.do", D::kSideLockAddress, kZhangSan, {}, "auth_time_end")},
    {.flow = "change a period password's holder",
     .does = "cuts 王工's window while its details show",
     .before = "clear longTimePWDetailUserRemarkNameTF",
     .change = asks("pwd/edit_allocate.do", D::kSideLockAddress, kWangGong, {}, "valid_time_end")},
    // The reminders saved as the user leaves: the one switched, the others as the service holds them.
    {.flow = "set the lock's push reminders",
     .does = "turns the reminder of a door left open off while the reminders show",
     .before = "tap selectSwitch-门锁断网",
     .change = asks("lock/lock_push_config_edit.do", D::kLockAddress, kLock,
                    {{"msg_conf", R"({"door_no_close":"N"})"}})},
    // What the other phone took away cannot be taken again: the service refuses, and the user is told.
    {.flow = "delete a period password",
     .does = "deletes 王工's period password while its details show",
     .before = "tap rightBarButton",
     .change = asks("pwd/disable.do", D::kSideLockAddress, kWangGong),
     .removes = true,
     .told = "密码不存在"},
    {.flow = "remove a member",
     .does = "removes 张三 while the question to remove him shows",
     .before = "tap 确认删除",
     .change = asks("lock/auth.do", D::kSideLockAddress, kZhangSan, {{"op_type", "1"}}),
     .removes = true,
     .told = "该用户不是门锁成员"},
    // The other phone took the card off the lock by its own link first.
    {.flow = "delete a door card",
     .does = "deletes 保洁卡 while its details show",
     .before = "tap 删除门卡",
     .change =
         [](const Truth& truth, const OtherPhone& phone) {
             const auto card = heldFields(truth, kCleanersCard, D::kLockAddress);
             const auto number = std::uint32_t(std::strtoul(card.at("card_num").c_str(), nullptr, 10));
             truth.device(D::kLockAddress)->engine().state().cards.erase(number);
             asks("lock/fk_device_del_success.do", D::kLockAddress, kCleanersCard)(truth, phone);
         },
     .removes = true,
     .told = "门卡不存在"},
};

const OtherPhoneChange* otherPhoneChangeOf(const std::string& flow) {
    const auto it = std::find_if(kOtherPhone.begin(), kOtherPhone.end(),
                                 [&](const OtherPhoneChange& change) { return flow == change.flow; });
    return it == kOtherPhone.end() ? nullptr : &*it;
}

std::vector<Flow> otherPhoneFlows() {
    std::vector<Flow> flows;
    const auto variants = variantFlows();
    for (const auto& change : kOtherPhone)
        for (const auto* table : {&kFlows, &variants, &kTypedOnly}) {
            const auto it = std::find_if(table->begin(), table->end(), [&](const Flow& flow) {
                return flow.name == std::string(change.flow);
            });
            if (it != table->end()) flows.push_back(*it);
        }
    return flows;
}

// ---- The judge

std::vector<Break> Judge::withOtherPhone(const OtherPhoneChange& change) {
    Lines lines = flow().to;
    lines.insert(lines.end(), flow().act.begin(), flow().act.end());
    const auto at = std::find(lines.begin(), lines.end(), change.before);
    if (at == lines.end()) return {{"the flow has no line " + std::string(change.before)}};
    std::string failed;
    if (!run(Lines(lines.begin(), at), failed))
        return {{"its way to where the other phone acts", failed + "\n" + session->dump()}};
    // From here the flow's own steps are counted, as from a first touch.
    beginAct();
    // Signed in first: its session is none of what it changes.
    const auto& phone = otherPhone();
    const auto before = heldNow(truth(), deviceAddresses());
    change.change(truth(), phone);
    const auto changed = fieldsChangedSince(before, truth(), deviceAddresses(), {});
    if (changed.empty()) return {{"the other phone changed nothing"}};
    // What the flow is judged against: the world as the other phone left it.
    const auto [from, effectBefore, checks, othersBefore, firstTouch] = atFirstTouch();
    std::vector<Break> broken;
    deadline = now() + kLongest;
    inFaultedAct = true;
    // The user goes on; once the screen has read again, it shows what the service holds.
    const auto read = change.readBy ? std::find(at, lines.end(), change.readBy) : lines.end();
    const auto readBy = read == lines.end() ? read : read + 1;
    bool through = run(change.then, failed) && run(Lines(at, readBy), failed);
    if (through && read != lines.end()) {
        drain(now());
        Flow reading = flow();
        reading.shows = change.shows;
        for (auto& b : settingsShown(reading, truth(), session->driver(), false, true, "once it read again"))
            broken.push_back(std::move(b));
        through = run(Lines(readBy, lines.end()), failed);
    }
    inFaultedAct = false;
    drain(firstTouch);
    const auto shown = whatWasShown(from, announcements.size());
    const auto all = announced(from);
    const bool told = shown.reports > 0 || failureScreen();
    // A run that goes through: its success shown once and no failure, what the user means made so, and
    // nothing beyond what the flow may change.
    const auto wentThrough = [&](const char* how, bool ran, const Shown& seen, const std::string& said,
                                 const std::vector<Check>& meant) {
        if (flow().success ? seen.successes != 1 : !ran)
            broken.push_back({std::string(how) + "its success shown " + std::to_string(seen.successes) +
                                  " times" + (ran ? "" : ", stopped at " + failed),
                              said});
        if (seen.reports + seen.layer > 0) broken.push_back({std::string(how) + "it showed a failure", said});
        for (auto& b : intentBroken(meant)) broken.push_back(std::move(b));
        for (auto& b : leftAloneChanged()) broken.push_back(std::move(b));
    };
    if (change.removes) {
        if (shown.successes > 0)
            broken.push_back({"it showed its success on what the other phone took away", all});
        if (!told) broken.push_back({"nothing told the user it failed", all});
        if (change.told && all.find(change.told) == std::string::npos)
            broken.push_back({std::string("its failure is not told by \"") + change.told + "\"", all});
        for (auto& b : leftAloneChanged(changesOfAnyCase())) broken.push_back(std::move(b));
    } else if (shown.successes == 0 && told && leftAloneChanged(changesOfAnyCase()).empty() &&
               all.find(fresh_save::kChangedElsewhere) != std::string::npos) {
        // The change told, and nothing sent: the user confirms, does again what the flow does and saves
        // again, over what the screen now shows. That save goes, once, and sends back nothing the
        // other phone changed.
        const auto again = announcements.size();
        deadline = now() + kLongest;
        inFaultedAct = true;
        run({std::string("?alert ") + AlertViewHelp::kButton}, failed);
        // What the user means now is read from what the screen shows now.
        noteHeld();
        const auto meantNow = intentChecks();
        const bool ran = run(Lines(at, lines.end()), failed);
        inFaultedAct = false;
        drain(firstTouch);
        wentThrough("saved again once told, ", ran, whatWasShown(again, announcements.size()),
                    announced(again), meantNow);
    } else {
        wentThrough("", through, shown, all, checks);
    }
    // Nothing the other phone changed is put back as it was before (what else the flow may make of it,
    // its intents say).
    std::map<std::string, std::optional<std::string>> replaced;
    for (const auto& field : changed) replaced[field.key] = field.before;
    for (const auto& field : fieldsChangedSince(heldAtFirstTouch, truth(), deviceAddresses(), {}))
        if (const auto it = replaced.find(field.key); it != replaced.end() && it->second == field.after)
            broken.push_back({"what the other phone changed was sent back", field.told()});
    for (auto& b : othersChanged(othersBefore)) broken.push_back(std::move(b));
    for (auto& b : screenDisagrees(shown.successes > 0)) broken.push_back(std::move(b));
    if (busy()) broken.push_back({"a busy indicator or pop-up stays", session->dump()});
    if (!broken.empty()) broken.back().detail += "\n    shown:" + all + "\n" + session->dump();
    if (std::getenv("LOCKAPP_SWEEP_SHOW")) {
        std::printf("%s: the other phone %s:\n", flow().name, change.does);
        for (const auto& field : changed) std::printf("    %s\n", field.told().c_str());
        std::printf("    shown:%s\n%s\n", all.c_str(), session->dump().c_str());
    }
    return broken;
}

}  // namespace sweep
