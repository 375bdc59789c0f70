#pragma once
// The newer editor of one short name: the user's nickname ("用户名", `changeName` 1, at most 45 UTF-16
// units, "%@common/user/edit.do") or the current lock's own remark ("门锁名称", `changeName` 0, at
// most 100, "%@lock/edit.do" op "0"). The field starts with the stored value or its fallbacks. A save
// reads the name again first and goes only while the service holds the stored one (fresh_save): one
// changed on another phone is shown instead. After "修改成功" is closed the screen goes back, stores the
// text and posts its notification.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Domain/LockNotifications.h"
#include "Classes/ViewControllers/Account/HFChangeFormViewController.h"

inline constexpr const char* kHFChangeUserNickNameSuccessNotification =
    "HFchangeUserNickNameSuccessNotificationName";

class HFChangeUserNameViewController : public HFChangeFormViewController {
  public:
    static constexpr int kNameTag = 1107;
    static constexpr std::size_t kNickNameMaxLength = 45;
    static constexpr std::size_t kRemarkMaxLength = 100;
    static constexpr const char* kEditNamePath = "%@common/user/edit.do";
    static constexpr const char* kEditLockPath = "%@lock/edit.do";
    // Where a save reads the name again first.
    static constexpr const char* kViewNamePath = "%@common/user/view.do";
    static constexpr const char* kViewLockPath = "%@lock/view.do";

    // Made by name, with the option "changeName"
    // (1 or true: the nickname; else the remark).
    static std::shared_ptr<HFChangeUserNameViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFChangeUserNameViewController);

    HFChangeUserNameViewController();

    void footerEnterAction(platform::ui::Control& sender) override;

    // 1 the nickname, 0 the lock's remark; set before the screen loads.
    long changeName = 0;
    platform::ui::TextFieldPtr nameTextField;

  protected:
    std::string screenTitle() const override { return changeName == 1 ? "用户名" : "门锁名称"; }
    void addData() override;

  private:
    bool nickName() const { return changeName == 1; }
    // The name's key in the service's record, and the field from a value of it (or its fallbacks).
    const char* shownKey() const;
    void showName(const std::optional<std::string>& value);
    void send(const nlohmann::json& params, const std::string& text,
              const std::optional<std::string>& lockId);
    // The name the field started with, as the service's record holds it.
    nlohmann::json shown_;
};
