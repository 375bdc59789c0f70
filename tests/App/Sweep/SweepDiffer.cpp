// The switch from a flow's own lock to a lock that differs, and what each lock's screens may show.

#include "tests/App/Sweep/SweepDiffer.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cctype>

#include "Classes/Core/Store/StoreScopes.h"
#include "Classes/ViewControllers/Update/FirmwareSupport.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Platform/Foundation/Preferences.h"
#include "tests/App/Sweep/SweepJudge.h"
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
        reading.bind(2, truth.trueNow() * 1000);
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

bool showsValue(const std::string& dump, const std::string& value) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (value.empty()) return false;
    for (auto at = dump.find(value); at != std::string::npos; at = dump.find(value, at + 1)) {
        const auto end = at + value.size();
        const bool joinedBefore = digit(value.front()) && at > 0 && digit(dump[at - 1]);
        const bool joinedAfter = digit(value.back()) && end < dump.size() && digit(dump[end]);
        if (!joinedBefore && !joinedAfter) return true;
    }
    return false;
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

// ---- The judge of the switch from the flow's lock to one that differs, and back.

std::optional<std::string> Judge::onB(const Switch& change, std::size_t& reached) {
    reached = 0;
    for (const auto& line : change.to) {
        deadline = now() + 30;
        std::string failed;
        if (!run({line}, failed)) break;
        ++reached;
    }
    deadline = std::numeric_limits<double>::infinity();
    drain(now());
    if (reached < change.reach) return std::nullopt;
    return session->dump();
}

std::string Judge::onA(std::string& failed) {
    backToListTop();
    if (!run(flow().to, failed)) return "";
    drain(now());
    return session->dump();
}

std::map<std::string, std::string> Judge::currentLockKept() {
    auto keys = store::lockDetailKeys();
    for (const auto& entry : store::kEntries)
        if (entry.kind == store::Preference && entry.match == store::Exact &&
            (entry.roles & (store::kCurrentLock | store::kLockDetail)))
            keys.emplace_back(entry.name);
    std::map<std::string, std::string> kept;
    for (const auto& key : keys)
        if (const auto value = platform::Preferences::standard().objectForKey(key)) kept[key] = value->dump();
    return kept;
}

std::map<std::string, std::string> Judge::keptOtherwise(const std::map<std::string, std::string>& before,
                                                        const std::map<std::string, std::string>& now) {
    std::map<std::string, std::string> differ;
    for (const auto* side : {&before, &now})
        for (const auto& [key, value] : *side) {
            const auto was = before.count(key) ? before.at(key) : "nothing";
            const auto is = now.count(key) ? now.at(key) : "nothing";
            if (was != is) differ[key] = is + " (before: " + was + ")";
        }
    return differ;
}

std::vector<Break> Judge::sentForOther(std::size_t from, std::size_t to, const Switch& change, const nlohmann::json& rowB,
                                const nlohmann::json& rowA) {
    std::vector<Break> broken;
    for (auto i = from; i < to; ++i) {
        const auto& [kind, what] = met[i];
        if (kind == Step::Request) {
            if (const auto says = namesOther(formsSent[i], rowB, rowA))
                broken.push_back({"a request sent on " + change.b + " names " + change.a, what + ": " + *says});
        } else if (what.substr(0, what.find(' ')) != change.b) {
            broken.push_back({"a link or command on " + change.b + " went to another device", what});
        }
    }
    return broken;
}

std::vector<Break> Judge::listShowsEachAsItself(const Switch& change, const std::set<std::string>& onlyA) {
    std::vector<Break> broken;
    backToList();
    const auto locks = locksOf(*demo->service(), flow().account.mobile);
    const auto& nameA = locks.at(change.a);
    const auto& nameB = locks.at(change.b);
    session->run("tap 门锁列表");
    if (!scrolledTo(nameB)) return {{"the device list never shows " + nameB, session->dump()}};
    const auto naming = [](const std::string& row, const std::string& name) {
        return row.find("\"" + name + "\"") != std::string::npos || row.find("\"" + name + " (") != std::string::npos;
    };
    std::size_t rowsA = 0, rowsB = 0;
    for (const auto& row : listShown({nameA, nameB})) {
        rowsA += naming(row, nameA);
        if (!naming(row, nameB)) continue;
        ++rowsB;
        for (const auto& text : onlyA)
            if (showsValue(row, text))
                broken.push_back({"the device list shows " + change.a + "'s " + text + " on " + change.b + "'s row", row});
    }
    if (rowsB != 1 || rowsA > 1)
        broken.push_back({"the device list shows " + nameB + " on " + std::to_string(rowsB) + " rows and " + nameA +
                              " on " + std::to_string(rowsA),
                          session->dump()});
    for (const char* mark : {"a lock's network state", "a lock's battery level"})
        for (auto& b : markReadBack(*markNamed(mark), flow(), truth(), session->dump(), "once the user was on " + change.b))
            broken.push_back(std::move(b));
    return broken;
}
}  // namespace sweep
