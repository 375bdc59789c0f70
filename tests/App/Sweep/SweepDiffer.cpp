// The switch from a flow's own lock to a lock that differs, and what each lock's screens may show.

#include "tests/App/Sweep/SweepDiffer.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "Classes/ViewControllers/Update/FirmwareSupport.h"
#include "Peers/LockService/LockListRoutes.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

namespace {

// The lock's members as their lists show them (a remark, else a name, else the number), in the order
// they were given their keys, each with its name and number: the owner first when `owner`.
std::vector<std::vector<std::string>> membersOf(const Truth& truth, const std::string& address, bool owner) {
    std::vector<std::vector<std::string>> members;
    const std::string sql =
        "SELECT COALESCE(NULLIF(m.remark_user_name, ''), NULLIF(u.name, ''), u.mobile) || char(9) ||"
        " IFNULL(u.name, '') || char(9) || IFNULL(u.mobile, '') FROM lock_members m JOIN locks l USING (lock_id)"
        " LEFT JOIN users u ON u.user_id = m.user_id WHERE l.address = ?" +
        std::string(owner ? "" : " AND m.user_id <> l.owner") + " ORDER BY m.user_id <> l.owner, m.rowid";
    for (const auto& row : serviceColumn(truth, sql, address)) {
        std::vector<std::string> texts;
        for (std::size_t at = 0;;) {
            const auto tab = row.find('\t', at);
            texts.push_back(row.substr(at, tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        members.push_back(std::move(texts));
    }
    return members;
}

std::optional<std::string> textAt(const nlohmann::json& row, const std::string& key) {
    if (!row.is_object() || !row.contains(key)) return std::nullopt;
    const auto& value = row[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return std::nullopt;
}

// The name the device list shows the lock by: its remark, else its address.
std::string listedName(const nlohmann::json& row) {
    const auto remark = textAt(row, "remark_name");
    return remark && !remark->empty() ? *remark : textAt(row, "lock_no").value_or("");
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Whether the lock is networked, and whether the account owns it: what screens it opens.
std::string heldAs(const Truth& truth, const Account& account, const std::string& address) {
    const auto rows = serviceRowsOf(truth,
                                    "SELECT (kind <> 1) || ' ' || (owner = (SELECT user_id FROM users WHERE"
                                    " account = ?)) FROM locks WHERE address = ?",
                                    std::vector<std::string>{account.mobile, address});
    return rows.empty() ? "" : rows.front();
}

}  // namespace

nlohmann::json listedRow(const Truth& truth, const Account& account, const std::string& address) {
    const auto user = userIdOf(*truth.service, account.mobile);
    const auto id = lockIdOf(*truth.service, address);
    if (user.empty() || id.empty()) return nullptr;
    return truth.service->withDatabase([&](SQLite::Database& db) {
        return lockservice::lockRowForUser(db, std::stoll(id), std::stoll(user)).value_or(nlohmann::json());
    });
}

void changedOnService(const Truth& truth, const std::string& address) {
    const std::int64_t id = std::stoll(lockIdOf(*truth.service, address));
    truth.service->withDatabase([&](SQLite::Database& db) {
        SQLite::Statement reading(db,
                                  "INSERT INTO lock_power_history (lock_id, user_id, power, uploaded_at)"
                                  " SELECT ?, owner, 63, ? FROM locks WHERE lock_id = ?");
        reading.bind(1, id);
        reading.bind(2, truth.phoneNow() * 1000);
        reading.bind(3, id);
        reading.exec();
        SQLite::Statement state(db, "SELECT IFNULL(json_extract(info, '$.comu_status'), '') FROM lock_profiles"
                                    " WHERE lock_id = ?");
        state.bind(1, id);
        const bool online = state.executeStep() && state.getColumn(0).getString() == lockservice::kNetworkOnline;
        lockservice::setLockProfileTexts(db, id, {{"comu_status", online ? "01" : lockservice::kNetworkOnline}});
    });
}

std::optional<Switch> switchOf(const Flow& flow, std::size_t index, const Truth& truth) {
    // A start taken once a session (it has a way back to it for the second time) is not taken four times.
    if (!flow.resume.empty()) return std::nullopt;
    const auto& account = flow.account;
    const auto locks = locksOf(*truth.service, account.mobile);
    const auto own = locks.find(flow.device);
    if (own == locks.end()) return std::nullopt;
    const auto& name = own->second;
    if (std::find(flow.to.begin(), flow.to.end(), "tap " + name) == flow.to.end()) return std::nullopt;
    Switch change{flow.device, "", nullptr, {}, 0};
    // Its members' names when the start names one of them.
    const auto members = membersOf(truth, flow.device, false);
    const bool namesMember = std::any_of(flow.to.begin(), flow.to.end(), [&](const std::string& line) {
        return std::any_of(members.begin(), members.end(),
                           [&](const auto& member) { return line.find(member.front()) != std::string::npos; });
    });
    const auto row = listedRow(truth, account, flow.device);
    const auto held = heldAs(truth, account, flow.device);
    std::vector<const Differing*> fits;
    for (const auto& d : kDiffering) {
        if (!locks.count(d.address) || heldAs(truth, account, d.address) != held || d.namelessMembers != namesMember)
            continue;
        // It leaves out what the flow's lock has.
        if (std::all_of(d.leftOut.begin(), d.leftOut.end(), [&](const char* key) { return row.contains(key); }))
            fits.push_back(&d);
    }
    if (fits.empty()) return change;
    change.differing = fits[index % fits.size()];
    change.b = change.differing->address;
    const auto& other = locks.at(change.b);
    // A's members stand for B's without a name, in their order: what B leaves out is met where A's are.
    auto theirs = membersOf(truth, change.b, false);
    if (change.differing->namelessMembers)
        std::erase_if(theirs, [](const std::vector<std::string>& member) { return !member[1].empty(); });
    for (const auto& line : flow.to) {
        if (line == "wait-for " + name) {
            // The list it is on has loaded.
            change.to.push_back(line);
            continue;
        }
        if (line == "tap " + name) {
            change.to.insert(change.to.end(), {"scroll-to " + other, "tap " + other});
            change.reach = change.to.size();
            continue;
        }
        auto on = line;
        replaceAll(on, name, other);
        replaceAll(on, flow.device, change.b);
        for (std::size_t i = 0; i < members.size() && i < theirs.size(); ++i)
            replaceAll(on, members[i].front(), theirs[i].front());
        change.to.push_back(on);
        if (change.reach == change.to.size() - 1 && on.rfind("wait", 0) == 0) change.reach = change.to.size();
    }
    return change;
}

std::set<std::string> shownOf(const Truth& truth, const Account& account, const std::string& address) {
    std::set<std::string> shown;
    const auto row = listedRow(truth, account, address);
    if (!row.is_object()) return shown;
    shown.insert(listedName(row));
    for (const char* key : {"lock_no", "name"})
        if (const auto text = textAt(row, key)) shown.insert(*text);
    if (const auto power = textAt(row, "power")) shown.insert(*power + "%");
    if (const auto version = textAt(row, "software_version"))
        shown.insert(firmware_update::intValueToVersionString(firmware_update::versionNumber(*version)));
    if (const auto state = textAt(row, "comu_status"); state && !state->empty() &&
                                                        state->find_first_not_of('0') == std::string::npos)
        shown.insert("正常");
    for (const auto& member : membersOf(truth, address, true))
        for (const auto& text : member)
            if (!text.empty()) shown.insert(text);
    return shown;
}

std::optional<std::string> namesOther(const std::map<std::string, std::string>& form, const nlohmann::json& on,
                                      const nlohmann::json& other) {
    const std::string texts[] = {textAt(other, "lock_no").value_or(""), listedName(other)};
    for (const auto& [key, value] : form) {
        // Any "id" of the request names what it is about, which may be a member's or a card's.
        const auto theirs = textAt(other, key);
        if (key != "id" && theirs && value == *theirs && textAt(on, key) != theirs)
            return key + " " + value + ", the other lock's";
        for (const auto& text : texts)
            if (!text.empty() && value.find(text) != std::string::npos &&
                listedName(on).find(text) == std::string::npos)
                return key + " " + value + ", naming the other lock's " + text;
    }
    return std::nullopt;
}

}  // namespace sweep
