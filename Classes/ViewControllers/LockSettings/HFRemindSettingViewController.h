#pragma once
// "消息提醒设置": which of ten kinds of event of the current lock the service pushes. The screen loads
// the settings when it opens, keeps them in the user preferences (text "1" on, "0" off) while the user
// switches, and sends them back ("Y"/"N") when the user leaves by either back button. Four kinds can
// be switched, six are always on ("必开"), and the computed row "全部关闭" turns eight of them off or
// on at once.
//
// It saves only after it has loaded this lock's settings in its own life, and only onto that lock:
// after a failed, skipped or unreadable load (a success without the settings object) the preferences
// may hold another lock's values, or none, so leaving then pops without sending.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Classes/Views/RemindCells.h"
#include "Platform/UIKit/TableView.h"

class HFRemindSettingViewController : public HFBaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "消息提醒设置";
    static constexpr const char* kAllOffTitle = "全部关闭";
    static constexpr const char* kAllOffKey = "allColse_RemindSetting";
    static constexpr const char* kAlwaysOnText = HFRemindTableViewCell::kAlwaysOnText;
    static constexpr const char* kMissingInput = "输入不能为空";
    static constexpr const char* kListPath = "%@lock/lock_push_config_list.do";
    static constexpr const char* kEditPath = "%@lock/lock_push_config_edit.do";
    static constexpr const char* kCellIdentifier = "menebersCell";
    static constexpr double kRowHeight = 55;
    static constexpr double kHeaderHeight = 7;
    static constexpr double kFooterHeight = 0.5;

    // One kind of event: its server key, its preference key, its row title, whether it has a switch
    // (section 1) or is always on (section 2), and whether the all-off row sets it.
    struct Kind {
        const char* serverKey;
        const char* preferenceKey;
        const char* title;
        bool switchable;
        bool setByAllOff;
    };
    static const std::array<Kind, 10> kKinds;

    // Made by name; it reads {"remindType"}.
    static std::shared_ptr<HFRemindSettingViewController> fromOptions(const nlohmann::json& options);

    LOCKAPP_SCREEN(HFRemindSettingViewController);
    void viewDidLoad() override;

    // The list request; on success the preferences take the server's values and the rows show.
    void loadData();
    // The three row lists again from the preferences, and the table reloaded.
    void addData();
    // On exactly when none of the four switchable kinds reads 1.
    static bool allRemindColse();
    // "0", resp. "1", under the eight keys the all-off row sets.
    static void otherRemindClose();
    static void otherRemindOpen();
    // Stores the all-off row's computed state, then rebuilds the rows.
    void allCloseSwitchOpen();
    // The stored value of a preference key, or "1" when it is blank.
    static std::string readNotNullStr(const std::string& key);
    // "Y" gives "1", anything else "0"; "1" gives "Y", anything else "N".
    static std::string transformStr(const std::string& value) { return value == "Y" ? "1" : "0"; }
    static std::string transformNum(const std::string& value) { return value == "1" ? "Y" : "N"; }
    // The "msg_conf" text: the ten server keys with their stored preferences as "Y"/"N".
    static std::string joshToStr();
    // The save on leaving. It reads the settings again first and sends only while the service holds
    // the ones loaded (fresh_save): settings changed on another phone are shown instead, and the
    // screen stays. A read that fails is told as a failed save is, and the screen goes.
    void updataData();
    // The preference "lock_id", else the current lock's id, else the first-used lock's.
    std::string getCurrentLockerData() const;

    // Both back buttons save (after a load of this screen), then pop.
    void leftBarAction(platform::ui::Control&) override { updataData(); }
    void buttonClicked(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }
    void leftBarButtonClicked(platform::ui::Control&) { updataData(); }
    // Pops without saving.
    void leftNarAction(platform::ui::Control&);

    std::int64_t remindType = 0;
    std::vector<CellDictionary> dataArrayOne, dataArrayTwo, dataArrayThree;
    platform::ui::TableViewPtr remindSetTableView;
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    double heightForFooter(platform::ui::TableView&, int) override { return kFooterHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
    void scrollViewDidScroll(platform::ui::ScrollView&) override;

  private:
    // The settings as the service holds them: kept as loaded, put in the preferences, shown.
    void showSettings(const nlohmann::json& settings);
    void sendSettings(const std::string& token, const std::string& lockId);
    // A save's answer (or its read's failure): a quiet one keeps the screen to be left again, a
    // refusal is told and then the screen goes, a success goes at once.
    void saveAnswered(const service::Answer& answer);
    void popScreen();
    const std::vector<CellDictionary>& rowsOf(int section) const;
    void switchChanged(platform::ui::IndexPath path, bool on);
    // True on success; otherwise the standard alert (none for a lost session, whose drop shows its
    // own, nor for an unanswered request), and `afterAlert` once it is dismissed.
    bool judged(const service::Answer& answer, std::function<void()> afterAlert = nullptr);

    // The lock whose settings this screen loaded, none until a load succeeds, and the settings.
    std::optional<std::string> loadedLock_;
    nlohmann::json loaded_;
    bool saving_ = false;
};
