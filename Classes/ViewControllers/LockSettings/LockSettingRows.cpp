/*
 * Turns a role, a kind of lock and the lock's current values into the sections of its settings
 * menu. The rows are built up front, with wording, target screen, options and event id already
 * chosen for the kind of lock; the branches at the end then pick which rows go in and in what
 * order. Nothing is stored between calls, so a menu whose role, kind or values change has to be
 * built again.
 */
#include "Classes/ViewControllers/LockSettings/LockSettingRows.h"

#include "Utils/StringNull.h"

namespace {

using Section = std::vector<LockSettingRow>;
using nlohmann::json;

constexpr const char* kPasswordIcon = "HF_lock_setting_lock_openDoor_password";
constexpr const char* kDeleteIcon = "HF_lock_setting_lock_delectLocker";
constexpr const char* kNumberIcon = "HF_lock_setting_lock_number";

// The event ids of one menu, by row.
struct MenuEvents {
    const char *remind, *sound, *openPassword, *oneTime, *wifi, *calibrate, *upgrade, *help, *deleteAll,
        *deleteLock, *leave;
};
// Filled by position, so the ids must keep the order of the fields in MenuEvents. An id left off
// the end would be a null pointer, and building the row's std::string from it is undefined
// behaviour.
constexpr MenuEvents kNetworkedEvents = {"060513", "060518", "060520", "060521", "060522", "060523",
                                         "060524", "060525", "060529", "060530", "060531"};
// remind, sound, oneTime and wifi are in neither Bluetooth-only layout below, so the ids in their
// slots never reach a row that is returned.
constexpr MenuEvents kBluetoothOnlyEvents = {"",       "",       "060315", "",       "",      "060316",
                                             "060317", "060318", "060322", "060323", "060324"};

// A value as a row shows it: a blank one as the empty text.
std::string shown(const LockDetails::Text& value) {
    return StringNull::firstNotBlank({value}).value_or("");
}

// The lock's number, name and address; only a manager changes the address.
Section lockData(const LockMenuChoice& choice, const LockMenuValues& values) {
    const bool manager = choice.manager;
    // The fields are positional: icon, title, value, screen, event id, arrow, tap, options. The
    // double braces in json{{"changeName", 0}} make an object with one key, not an array. The name
    // goes in as given, while the number and address pass through shown() because they may be
    // absent.
    return {{kNumberIcon, "门锁编码", shown(values.details.lockNo), "", "", false, LockRowTap::Nothing},
            {"HF_lock_setting_lock_remark_system", "门锁名称", values.name, "HFChangeUserNameViewController",
             "", true, LockRowTap::Open, json{{"changeName", 0}}},
            {"HF_lock_setting_lock_address", "门锁地址", shown(values.details.address),
             "HFAddressViewController", "", manager, manager ? LockRowTap::Open : LockRowTap::Nothing}};
}

}  // namespace

std::vector<std::vector<LockSettingRow>> lockSettingRows(const LockMenuChoice& choice,
                                                         const LockMenuValues& values) {
    const bool networked = choice.kind == LockMenuKind::Networked;
    const MenuEvents& e = networked ? kNetworkedEvents : kBluetoothOnlyEvents;
    // The reminder screen learns the role from its options: remindType is 1 for a manager and 0
    // for a member.
    const LockSettingRow remind{"HF_lock_setting_lock_message",
                                "消息提醒设置",
                                "",
                                "HFRemindSettingViewController",
                                e.remind,
                                true,
                                LockRowTap::Open,
                                json{{"remindType", choice.manager ? 1 : 0}}};
    // A row that stops at its event id takes the defaults of LockSettingRow: arrow shown, tap
    // opens the screen, options an empty object.
    const LockSettingRow sound{"HF_lock_setting_lock_sound", "门锁语音设置", "",
                               "HFRemindSoundViewController", e.sound};
    const LockSettingRow openPassword{kPasswordIcon, "开锁密码", "", "HFOPenDoorPassWordViewController",
                                      e.openPassword};
    const LockSettingRow oneTime{"HF_send_one_time_pw", "一次性密码", "", "HFOneTimePWViewCtr", e.oneTime};
    const LockSettingRow wifi{"HF_lock_setting_lock_wifi", "wifi设置", "", "HFWIFISettingHelpViewCtr",
                              e.wifi};
    // Title and icon are the same for both kinds of lock; the screen and the event id differ.
    const LockSettingRow calibrate{
        "HF_lock_setting_lock_calibrationTime", "校准时间", "",
        networked ? "HFCalibrationTimeViewController" : "HFBleCalibrationTimeViewController", e.calibrate};
    const LockSettingRow upgrade{"HF_lock_setting_lock_Update", "门锁升级", "",
                                 "HFLockerFirmwareUpdateViewController", e.upgrade};
    const LockSettingRow help{"HF_lock_setting_lock_help",
                              "使用帮助",
                              "",
                              "HFUserHelpViewController",
                              e.help,
                              true,
                              LockRowTap::Open,
                              networked ? json::object() : json{{"isMorvane", 1}}};
    const char* deleteScreen =
        networked ? "HFDelectAllCardAndMemberViewController" : "HFBleDeleteAllMembersAndPWViewController";
    // The deletion screen does what its "delectType" says: 0 every password (and card), 1 the lock.
    const LockSettingRow deleteAll{kDeleteIcon,
                                   networked ? "删除所有密码|门卡" : "删除所有密码",
                                   "",
                                   deleteScreen,
                                   e.deleteAll,
                                   true,
                                   LockRowTap::Open,
                                   json{{"delectType", 0}}};
    // Opens the same screen as deleteAll, so delectType alone tells that screen which of the two
    // deletions was asked for.
    const LockSettingRow deleteLock{kDeleteIcon,      kDeleteLockTitle,       "",
                                    deleteScreen,     e.deleteLock,           true,
                                    LockRowTap::Open, json{{"delectType", 1}}};
    // The screen field holds the marker instead of a class name, and the Leave tap keeps this row
    // apart from those that open a screen. It goes into the member layouts only.
    const LockSettingRow leave{kNumberIcon, kLeaveLockMarker, "", kLeaveLockMarker, e.leave,
                               true,        LockRowTap::Leave};
    const LockSettingRow functionPassword{kPasswordIcon, kFunctionPasswordTitle, "", "SetLockerPWViewCtr",
                                          ""};

    std::vector<Section> sections;
    sections.push_back(lockData(choice, values));
    // Members return from this branch, so hiddenEntry has no effect for them and they get neither
    // the upgrade row nor the deletion rows.
    if (!choice.manager) {
        if (networked) {
            sections.push_back({openPassword, oneTime});
            sections.push_back({remind, calibrate, help, leave});
        } else {
            sections.push_back({openPassword});
            sections.push_back({calibrate, help});
            sections.push_back({leave});
        }
        return sections;
    }
    if (networked) {
        sections.push_back({remind, sound});
        sections.push_back({openPassword, oneTime, wifi});
        sections.push_back({calibrate, upgrade, help});
    } else {
        sections.push_back({openPassword});
        sections.push_back({calibrate, upgrade, help});
    }
    // Index 2 exists in both manager layouts, because lockData is section 0 and at least two more
    // have been pushed. On a networked lock the entry lands after wifi, on a Bluetooth-only lock
    // after help. Putting a new section before this one would move the entry to another group.
    if (choice.hiddenEntry) sections[2].push_back(functionPassword);
    sections.push_back({deleteAll, deleteLock});
    return sections;
}
