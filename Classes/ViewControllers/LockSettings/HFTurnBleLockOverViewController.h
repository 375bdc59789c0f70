#pragma once
// The lock hand-over form: the current lock (the stored "lock_id") goes to the user of the phone
// number typed twice, with the work order, operator, house and room codes, region and address of the
// form; "移交成功" returns to the device list.

#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"

class HFTurnBleLockOverViewController : public HFTurnOverFormViewController {
  public:
    static constexpr const char* kTransferPath = "%@lock/transfer.do";
    LOCKAPP_SCREEN(HFTurnBleLockOverViewController);

  protected:
    std::string screenTitle() const override { return "移交门锁"; }
    std::vector<TurnOverField> formFields() const override;
    std::string question() const override { return "确认移交门锁给用户"; }
    std::string transferPath() const override { return kTransferPath; }
    std::pair<std::string, std::string> transferTarget() const override {
        return {"lock_id", stored("lock_id")};
    }
    // The lock is the receiver's now: the phone forgets it (lock_list::forgetLock).
    void handedOver() override;
};
