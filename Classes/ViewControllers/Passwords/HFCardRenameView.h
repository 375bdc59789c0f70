#pragma once
// The pop-up in which the user names a new door card before its enrolment: a name field that opens
// with the proposed name, "取消" and "确定". It checks nothing: "确定" hands on whatever the field
// holds (an emptied field as ""), "取消" nothing. Shown through XTAlertControllerManager; the caller
// dismisses it.
//
//   auto view = HFCardRenameView::create();
//   view->setCardDefaultName("门卡3");
//   view->setActionButtonClickedBlock([](long index, const std::any& name) { ... });
//   XTAlertControllerManager::shareManager()->showAlertView(view);

#include <string>

#include "Classes/Views/XTAlertController.h"
#include "Platform/UIKit/MaterialControls.h"

class HFCardRenameView : public XTAlertView {
  public:
    static constexpr const char* kEnsureTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kPlaceholder = "1~45位字符";
    static constexpr long kEnsureIndex = 1, kCancelIndex = 0;

    // The pop-up with its parts laid out, after awakeFromNib.
    static std::shared_ptr<HFCardRenameView> create();

    platform::ui::TextFieldPtr renameTF;
    platform::ui::MaterialButtonPtr ensureButton;
    platform::ui::MaterialButtonPtr cancelButton;

    const std::string& cardDefaultName() const { return cardDefaultName_; }
    // The field opens with the name, editable.
    void setCardDefaultName(const std::string& name);
    // The block gets (1, the field's text as std::string) or (0, nothing).
    void setActionButtonClickedBlock(ActionBlock block) override { actionBlock_ = std::move(block); }

    void awakeFromNib();
    void ensureButtonClicked(platform::ui::Control& sender);
    void cancelButtonClicked(platform::ui::Control& sender);

  private:
    void loadNibContents();
    void resetInputTF();
    void resetButton();

    std::string cardDefaultName_;
    ActionBlock actionBlock_;
};
