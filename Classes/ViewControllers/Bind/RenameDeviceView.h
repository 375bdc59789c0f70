#pragma once
// The older bind progress screen's name pop-up, shown in an XTAlertController: "门锁名称", the name
// field, "取消" and "确定". "确定" ends editing and hands a non-empty text (blanks count) to the ensure
// block; an empty one shows the standard alert "锁名称不能为空" and the pop-up stays. "取消" ends
// editing and calls the cancel block. A block that is not set is not called.

#include <functional>
#include <memory>
#include <string>

#include "Classes/Views/FormCells.h"
#include "Platform/UIKit/MaterialControls.h"

class RenameDeviceView : public BaseView {
  public:
    static constexpr const char* kTitle = "门锁名称";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kEnsureTitle = "确定";
    static constexpr const char* kEmptyName = "锁名称不能为空";
    static constexpr double kHeight = 160;

    // The frame asked for; without one, as wide as the screen less 40 points.
    static std::shared_ptr<RenameDeviceView> create(const platform::ui::Rect& frame = {});

    platform::ui::LabelPtr titleLabel;
    platform::ui::TextFieldPtr renameTextField;
    platform::ui::MaterialButtonPtr ensureButton, cancelButton;
    const platform::ui::TextFieldPtr& renameTF() const { return renameTextField; }

    void setEnsureClickedBlock(std::function<void(const std::string&)> block) {
        ensureBlock_ = std::move(block);
    }
    void setCancelClickedBlock(std::function<void()> block) { cancelBlock_ = std::move(block); }

    void ensureButtonClicked(platform::ui::Control&);
    void cancelButtonClicked(platform::ui::Control&);

  protected:
    void didCreate() override;

  private:
    std::function<void(const std::string&)> ensureBlock_;
    std::function<void()> cancelBlock_;
};
using RenameDeviceViewPtr = std::shared_ptr<RenameDeviceView>;
