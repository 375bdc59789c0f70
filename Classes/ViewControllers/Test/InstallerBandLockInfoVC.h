#pragma once
// The installer's lock-information form: the lock id, the area (province, city, district) from the
// names-only region picker, the door and the mounting side as check-box rows, and a block of text
// fields that "确认信息" reveals. It collects on screen only: nothing is checked, stored or sent.
//
// While the keyboard is up the area row takes no touches, and the scroll view is lifted by exactly the
// part of the edited field that the keyboard covers; it goes back to (0, 0) when the keyboard goes.

#include <memory>
#include <string>
#include <vector>

#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Classes/Views/UICheckBoxSegmentControl.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class InstallerBandLockInfoVC : public TestToolViewController, public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kTitle = "安装信息";
    static constexpr double kRowHeight = 44;

    LOCKAPP_SCREEN(InstallerBandLockInfoVC);
    void viewDidLoad() override;

    // The area picker, preset with `titlesArray`.
    void buttonClicked(platform::ui::Control& sender) override;
    void ensureButtonClicked(platform::ui::Control& sender);
    void installButtonClicked(platform::ui::Control&) {}
    void doorTypeChecksegmentValueChange(platform::ui::Control&) {}
    void installTypeChecksegmentValueChange(platform::ui::Control&) {}
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide();

    // Each title in order, left out when the text so far already contains it.
    static std::string areaText(const std::vector<std::string>& titles);
    // The offset that lifts a field (its frame in the window) above a keyboard of that height.
    static platform::ui::Point offsetAboveKeyboard(platform::ui::Point offset,
                                                   const platform::ui::Rect& field, double keyboardHeight,
                                                   double screenHeight);

    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

    platform::ui::ScrollViewPtr contentScrollView;
    platform::ui::ViewPtr contentView;
    platform::ui::LabelPtr lockIdLabel;
    platform::ui::LabelPtr addressAreaLabel;
    platform::ui::ViewPtr doorTypeCheckBoxBgView;
    platform::ui::ViewPtr installTypeCheckBoxBgView;
    platform::ui::MaterialButtonPtr ensureButton;
    platform::ui::MaterialButtonPtr installButton;
    platform::ui::ViewPtr inputBgView;
    platform::ui::TextFieldPtr receiveListIdTF, houseSourceIdTF, houseIdTF, homeIdTF, detailAddressTF,
        notesTF;
    UICheckBoxSegmentControlPtr doorTypeSegment;
    UICheckBoxSegmentControlPtr installTypeSegment;
    std::vector<std::string> titlesArray;
    std::weak_ptr<platform::ui::TextField> currentEditingTF;

  protected:
    std::string barTitle() const override { return kTitle; }

  private:
    platform::ui::ViewPtr addRow(double y, const std::string& caption);
    platform::ui::MaterialButtonPtr addButton(const platform::ui::Rect& frame, const std::string& name,
                                              const std::string& title);
    UICheckBoxSegmentControlPtr addCheckBoxes(const platform::ui::ViewPtr& holder,
                                              const std::vector<std::string>& items);
    // The field being edited: the one that began editing, else the form's first responder.
    platform::ui::TextFieldPtr editingField() const;
    std::vector<platform::ui::TextFieldPtr> fields() const;
};
