#pragma once
// The older flow's name screen ("绑定门锁"): a lock whose key was fetched is registered under the name
// typed here ("%@blm/lock/install.do" with "lock_no", "lock_name" and the key as "secretkey"), its
// clock set and its key confirmed, and one of the result screens pushed. Only the progress screen's
// `bindLockWithSetNameViewController` makes it, which nothing calls. It leaves the link open: its
// opener closes it through the rename block, called once (NO when the screen goes first).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/ViewControllers/Bind/AddLockerBaseViewController.h"
#include "Classes/ViewControllers/Bind/AddLockerRenameVCModel.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"
#include "Protocol/BleCmdAck.h"

class AddLockerSetNameVC : public AddLockerBaseViewController {
  public:
    static constexpr const char* kEmptyNameTitle = "当前输入不能为空";

    LOCKAPP_SCREEN(AddLockerSetNameVC);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // The fetch-key reply of the progress screen; its data is the key.
    std::shared_ptr<BleCmdAck> cmdAck;
    void finishRenameLockBlock(std::function<void(bool)> block) { renameBlock_ = std::move(block); }

    platform::ui::TextFieldPtr renameOfLockTF;
    platform::ui::MaterialButtonPtr ensureButton;
    platform::ui::ImageViewPtr inputViewLeftView;

    void ensureButtonClicked(platform::ui::Control& sender);
    void backButtonClicked(platform::ui::Control& sender) override;

    void requestForAddLockForName(const std::string& name);
    void sendResetTimeCmd();
    void sendFetchKeySuccCmd();
    void bindLockSuccess();
    void bindLockFail();
    void bindLockAlreadyBinded();

  private:
    using Sender =
        std::function<void(const BleCmdHelper::Bytes&, const BleCmdHelper::Service&, BleCmdHelper::Response)>;
    // The command under the busy indicator; a transport error or another reply than `replyCode` with
    // status 0 fails the bind, else `next`.
    void sendAndJudge(const Sender& send, std::int32_t replyCode, void (AddLockerSetNameVC::*next)());
    // Calls the rename block once, if set.
    void finishRename(bool success);

    std::function<void(bool)> renameBlock_;
    std::shared_ptr<AddLockerRenameVCModel> requestModel_;
};
