#pragma once
// The name pop-up of the lock search: the lock's remark name (the field starts with the lock's
// address as its text and placeholder) over "取消" and "确定". The buttons only call the action block:
// (0, none) and (1, the field's text, "" when empty); the caller dismisses the pop-up.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Views/XTAlertController.h"
#include "Platform/UIKit/MaterialControls.h"

class HFLockerRenameView : public XTAlertView {
  public:
    static constexpr double kHeight = 182;
    static constexpr const char* kFieldCaption = "门锁备注名（可选）";
    using ActionBlock = std::function<void(long index, const std::optional<std::string>& text)>;

    // As wide as the screen less 30 points.
    static std::shared_ptr<HFLockerRenameView> create();

    platform::ui::LabelPtr titleLabel;
    platform::ui::TextFieldPtr renameTF;
    platform::ui::MaterialButtonPtr cancelButton, ensureButton;
    platform::ui::ViewPtr lineVIew;
    double lineVIewHeightConstraint = 0.5;

    const std::string& lockDefaultName() const { return lockDefaultName_; }
    // The field's text and placeholder.
    void setLockDefaultName(const std::string& name);
    void setActionBlock(ActionBlock block) { block_ = std::move(block); }

    void cancelButtonClicked(platform::ui::Control&);
    void ensureButtonClicked(platform::ui::Control&);

  protected:
    void didCreate() override;

  private:
    std::string lockDefaultName_;
    ActionBlock block_;
};
using HFLockerRenameViewPtr = std::shared_ptr<HFLockerRenameView>;
