#pragma once
// The deletion of the current lock on the server alone, shared by the settings menus (long press on
// "删除门锁") and the lock deletion screens, the lock reset that comes before a full deletion, and the
// purge of the lock's cached commands.

#include <functional>
#include <memory>
#include <string>

#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/TableView.h"

class BaseViewController;

namespace lock_action {

inline constexpr const char* kDeletedOnServer = "删除成功";
inline constexpr const char* kLockNotStored = "删除门锁失败,请稍后重试";
inline constexpr const char* kResetFailed = "删除门锁失败";

// The long press on a list's "删除门锁" cell: one recognizer per list, made on first need with that
// minimum press, moved to whichever cell shows the row (`isDeleteRow`) and taken off a reused cell that no
// longer does; `pressed` runs when a press begins.
void attachDeletePress(std::shared_ptr<platform::ui::LongPressGestureRecognizer>& press,
                       platform::ui::TableViewCell& cell, bool isDeleteRow, double seconds,
                       std::function<void()> pressed);

// The cached open-door commands of the stored "lock_no" and the pending deletion commands of the
// stored "lock_id"; no other table is touched.
void clearCMDCache();

// Sends "%@lock/delete.do" for the stored "lock_id" on the screen's behalf, under its busy sign. On
// "KX0000" `purge` runs, then the dialog "删除成功"; once it is closed "bindLockSucessNotification" is
// posted and the screen returns to the lock list of its tab screen's stack. Any other answer shows
// the reply's "rlt_msg" in the same kind of dialog (when blank: `refused`, else the judged result)
// and changes nothing. The screen is held weakly.
void deleteLockOnServer(const std::shared_ptr<BaseViewController>& screen, std::function<void()> purge,
                        const std::string& refused = {});

// The stored lock reset before its deletion, under the screen's busy sign: a reset model attached to no
// screen (so it shows nothing) asks for the reset command of the stored "lock_id" and relays it to the
// lock at the stored "lock_no" without reading a new key back; on success `deleteLock` runs. Without a
// stored id or address "删除门锁失败,请稍后重试"; no command or a failed reset "删除门锁失败", and the
// lock stays on the server. The model lives as long as its run; the screen is held weakly.
void resetLockThenDelete(const std::shared_ptr<BaseViewController>& screen, std::function<void()> deleteLock);

}  // namespace lock_action
