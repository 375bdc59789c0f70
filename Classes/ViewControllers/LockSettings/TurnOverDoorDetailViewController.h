#pragma once
// "移交门锁详情", the lock details an installer sees instead of the lock's tab screen: the house number,
// whether the door opens inwards or outwards and on which side, each side chosen in an action sheet.
// The answers stay on the screen: nothing is sent or stored, and going back discards them.

#include <optional>
#include <string>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

class TurnOverDoorDetailViewController : public BaseViewController,
                                         public platform::ui::TextFieldDelegate,
                                         public platform::ui::LegacyAlert::Delegate {
  public:
    static constexpr int kInsideOutsideTag = 1111;
    static constexpr int kLeftRightTag = 1112;
    LOCKAPP_SCREEN(TurnOverDoorDetailViewController);

    platform::ui::ImageViewPtr headImg;
    platform::ui::TextFieldPtr iphoneFileld;
    platform::ui::MaterialButtonPtr insideAndOutsideButton, leftAndRightButton;
    // "内开" or "外开", and "左开" or "右开"; none until chosen.
    std::optional<std::string> outInStr, leftRigthStr;

    void viewDidLoad() override;
    void buttonClicked(platform::ui::Control& sender) override;
    void insideAndOusideAction(platform::ui::Control& sender);
    void leftAndRigthAction(platform::ui::Control& sender);

    // Only the two choices count; cancel changes nothing.
    void clickedButtonAtIndex(platform::ui::LegacyAlert& sheet, int index) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

  private:
    void createView();
    void showSheet(const std::string& title, int tag, const std::string& first, const std::string& second);
};
