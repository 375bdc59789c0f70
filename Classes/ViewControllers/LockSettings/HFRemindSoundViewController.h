#pragma once
// "门锁语音提醒设置": the spoken reminders of the current lock as the service holds them (five "Y"/"N"
// values, kept in the user preferences as "1"/"0"). Only the operation reminder can be switched: the
// lock's voice mode is set first over Bluetooth LE (0 on, 1 off), then the service is told, and the
// settings are loaded again whatever happened, so the switch ends up showing the service's value. The
// other four are always on ("必开") and always sent as "Y".
//
// "设置成功" shows once the service has taken the change as well. A service update that fails after the
// lock was switched shows only its message, in the standard alert; the lock is not switched back.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSoundVCModel.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/TableView.h"

class HFRemindSoundViewController : public HFBaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "门锁语音提醒设置";
    static constexpr const char* kListPath = "%@lock/lock_voice_config_list.do";
    static constexpr const char* kOperationKey = "addCard_RemindSound";
    static constexpr const char* kCellIdentifier = "remindsoundCell";
    static constexpr const char* kFooterCellIdentifier = "remindsoundfooterCell";
    static constexpr const char* kRequestFailed = "网络请求出错了";
    static constexpr double kHeaderHeight = 7;
    static constexpr double kLineHeight = 0.5;
    // The hairlines laid over the table, by their top.
    static constexpr std::array<double, 3> kHairlines = {6.5, 69, 296};

    // One reminder: its key on the service, its preference key and its row title. The first is the
    // operation reminder, the others are always on.
    struct Reminder {
        const char* serverKey;
        const char* preferenceKey;
        const char* title;
    };
    static const std::array<Reminder, 5> kReminders;

    // Done, or why not: the lock's failure, or the service's refusal (a NetWorkRemindResult).
    using FinishBlock = std::function<void(platform::Status)>;

    // Made by name; it takes no options.
    static std::shared_ptr<HFRemindSoundViewController> fromOptions(const nlohmann::json& options);

    LOCKAPP_SCREEN(HFRemindSoundViewController);
    void viewDidLoad() override;

    // The list request: on success the preferences take the service's values (all "1" without
    // "data"); on failure the standard alert, unless it follows a failed update already told. The rows
    // are rebuilt either way.
    void loadData();
    // The rows again from the preferences, and the table reloaded.
    void addData();
    // Sets the lock to `mode` (0 or 1), then, when that worked, the service; says "设置成功" when both
    // took it, else the service's failure (the lock's failures are the model's to say).
    void setAudio_mode(std::uint32_t mode, FinishBlock finish);
    // The service update with "operation" = `operation` and the four other reminders "Y".
    void upData(const std::string& operation, FinishBlock finish);
    // The stored value of a preference key, "1" when it is blank.
    static std::string readNotNullStr(const std::string& key);
    // "Y" gives "1", anything else "0".
    static std::string transformStr(const std::string& value) { return value == "Y" ? "1" : "0"; }
    // The preference "lock_id", else the current lock's id, else the first-used lock's.
    std::string lockId() const;

    void leftBarAction(platform::ui::Control&) override { popScreen(); }
    void buttonClicked(platform::ui::Control&) override { popScreen(); }

    std::vector<CellDictionary> dataArrayOne, dataArrayTwo;
    std::shared_ptr<HFLockerSoundVCModel> lockerVCModel;
    platform::ui::TableViewPtr remindSoundTableView;
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    double heightForFooter(platform::ui::TableView&, int section) override;
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  private:
    void popScreen();
    void operationSwitched(bool on);

    // A failed update was told: the reload after it says nothing of its own failure.
    bool updateFailureTold_ = false;
};
