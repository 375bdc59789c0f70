#pragma once
// The deletion of the current lock on the server alone, shared by the settings menus (long press on
// "删除门锁") and the lock deletion screen, and the purge of the lock's cached commands.

#include <functional>
#include <memory>
#include <string>

class HFBaseViewController;

namespace lock_action {

inline constexpr const char* kDeletedOnServer = "删除成功";

// The cached open-door commands of the stored "lock_no" and the pending deletion commands of the
// stored "lock_id"; no other table is touched.
void clearCMDCache();

// Sends "%@lock/delete.do" for the stored "lock_id" on the screen's behalf, under its busy sign. On
// "KX0000" `purge` runs, then the dialog "删除成功"; once it is closed "bindLockSucessNotification" is
// posted and the screen returns to the lock list of its tab screen's stack. Any other answer shows
// the reply's "rlt_msg" in the same kind of dialog (when blank: `refused`, else the judged result)
// and changes nothing. The screen is held weakly.
void deleteLockOnServer(const std::shared_ptr<HFBaseViewController>& screen, std::function<void()> purge,
                        const std::string& refused = {});

}  // namespace lock_action
