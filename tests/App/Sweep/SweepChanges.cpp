// What each flow may change of the service's records and the devices, field by field; everything else
// a case leaves as it was.

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

namespace {

// An opening: the lock opens and counts it, the command the service made for it, the record the lock
// keeps until it is uploaded, and the record and the battery reading uploaded after it.
const std::vector<std::string> kOpening = {"device the lock's openings", "device the records the lock holds",
                                           "issued_commands", "lock_power_history", "unlock_records"};
// An opening and more.
std::vector<std::string> withOpening(std::vector<std::string> more) {
    more.insert(more.end(), kOpening.begin(), kOpening.end());
    return more;
}
// Every password wiped: the lock's key renewed with it, and the service's keypad passwords gone.
const std::vector<std::string> kWiped = {"device key", "device key confirmed", "issued_commands", "keypad_passwords", "lock_keys.lock_key", "lock_keys.updated_at"};
// A one-time password drawn from the lock's numbers, and kept in its history.
const std::vector<std::string> kOneTimePassword = {"keypad_password_numbers", "keypad_passwords",
                                                   "one_time_password_history"};
// A device joins a network: it holds the name and the password, and the service hears it online.
const std::vector<std::string> kNetworkJoined = {"device network", "device network's password", "heard_online"};
// What any case may change, whatever its flow: the sessions a fault ended.
const std::vector<std::string> kByAnyCase = {"sessions"};

}  // namespace

const std::vector<Changes> kChanges = {
    {"add a door card", {"cards", "device the lock's cards", "issued_commands"}},
    {"add a family member", {"lock_members"}},
    {"add a gateway and set its Wi-Fi", {"device network", "device network's password", "gateways", "heard_online"}},
    {"add a member on a Bluetooth-only lock", {"lock_members"}},
    {"bind a lock", {"device clock set off by", "device key confirmed", "device the lock's passwords", "lock_keys", "lock_members", "lock_power_history", "lock_profiles", "locks", "passwords", "retired_locks"}},
    {"bind a lock on the older screens", {"device clock set off by", "device key confirmed", "device the lock's passwords", "lock_keys", "lock_members", "lock_power_history", "lock_profiles", "locks", "passwords", "retired_locks"}},
    {"calibrate a networked lock's clock from its settings", {"device clock set off by"}},
    {"calibrate the lock's clock", {"device clock set off by"}},
    {"change a door card's remark", {"cards.remark_name"}},
    {"change a family member's remark", {"lock_members.remark_user_name"}},
    {"change a key holder's remark on the older screens", {"lock_members.remark_user_name"}},
    {"change a member's remark on a Bluetooth-only lock", {"lock_members.remark_user_name"}},
    {"change a one-time password's holder", {"keypad_passwords.pwd_user_name"}},
    {"change a period password's holder", {"keypad_passwords.pwd_user_name"}},
    {"change a period password's window", {"keypad_passwords.valid_time_end", "keypad_passwords.valid_time_start"}},
    {"change the account's name", {"users.name"}},
    {"change the account's name from the system settings", {"users.name"}},
    {"change the account's number", {"image_signs.used", "sms_codes", "users.account", "users.mobile"}},
    {"change the first-used lock", {"lock_favourites.lock_id"}},
    {"change the sign-in password", {"users.hash", "users.salt"}},
    {"clear the expired members", {"lock_members"}},
    {"delete a door card", {"cards", "device the lock's cards", "issued_commands"}},
    {"delete a gateway", {"gateways"}},
    {"delete a lock", {"device key", "issued_commands", "keypad_passwords", "lock_factory", "lock_keys", "lock_members", "lock_profiles", "locks", "one_time_password_history", "retired_locks.lock_id"}},
    {"delete a period password", {"keypad_passwords"}},
    {"delete all passwords", kWiped},
    {"delete all passwords and cards from the settings", kWiped},
    {"delete all passwords of a Bluetooth-only lock", kWiped},
    {"grant a key on the older send-key screen", {"lock_members"}},
    {"hand a Bluetooth-only lock over", {"lock_handovers", "lock_members", "locks.owner"}},
    {"read a lock's unlock records", {"unlock_records"}},
    {"remove a family member", {"lock_members"}},
    {"remove a member", {"lock_members"}},
    {"rename a lock", {"lock_remarks"}},
    {"rename a lock on the older remark screen", {"lock_remarks"}},
    {"send a key holder a password on the older screens", {"keypad_password_numbers", "keypad_passwords"}},
    {"send a one-time password of a networked lock", kOneTimePassword},
    {"send a one-time password on the older send-key screen", kOneTimePassword},
    {"send a one-time password over Bluetooth", kOneTimePassword},
    {"send a period password", {"keypad_password_numbers", "keypad_passwords"}},
    {"send a period password of the sender's own", {"keypad_password_numbers", "keypad_passwords"}},
    {"set a gateway's Wi-Fi", {"device network", "device network's password", "gateways.info.wifi_rssi", "heard_online"}},
    {"set a lock's Wi-Fi", kNetworkJoined},
    {"set a lock's address", {"lock_profiles.info.address", "lock_profiles.info.region_code"}},
    {"set the function password", {"device the lock's passwords", "passwords"}},
    {"set the lock's push reminders", {"lock_reminder_settings"}},
    {"set the lock's reminders", {"device sound", "lock_reminder_settings"}},
    {"set the unlock password", {"device the lock's passwords", "passwords"}},
    {"set the unlock password on the older screen", {"device the lock's passwords", "passwords"}},
    {"unlock a member's key from the device list", kOpening},
    {"unlock from the older list", kOpening},
    {"unlock on the lock's home screen", kOpening},
    {"unlock on the older unlock screen", kOpening},
    // An opening that relays the deletion of a password the service holds deleted.
    {"unlock relaying a password deletion", withOpening({"device the lock's passwords", "passwords.state"})},
    {"unlock the first-used lock", kOpening},
    {"unlock with the command kept from the last opening", kOpening},
    {"update a lock's firmware", {"device software version", "lock_profiles.info.software_version"}},
    {"update a lock's firmware on the older screen", {"device software version", "lock_profiles.info.software_version"}},
    {"withdraw a key on the older screens", {"lock_members"}},
};

std::vector<std::string> changesOf(const std::string& flow) {
    auto fields = kByAnyCase;
    const auto* variant = variantOf(flow);
    if (variant && variant->changesNothing) return fields;
    if (variant && variant->changes) {
        fields.insert(fields.end(), variant->changes->begin(), variant->changes->end());
        return fields;
    }
    const std::string named = variant ? variant->flow : flow;
    for (const auto& row : kChanges)
        if (named == row.flow) fields.insert(fields.end(), row.fields.begin(), row.fields.end());
    return fields;
}

std::vector<std::string> changesOfAnyCase() {
    return kByAnyCase;
}

}  // namespace sweep
