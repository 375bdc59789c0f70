/*
 * Declares the screen that requests a code and collects it before the new number is entered. The
 * three back handlers end in leftButtonClicked, while gbverAction and nextAction are tied together
 * by the isGetMassage flag.
 */
#pragma once
// The first step of the newer mobile number change (despite its name): a code sent to the current
// number, then HFChangeIphoneNumberViewController.

#include "Classes/ViewControllers/Account/HFChangeIphoneNumberViewController.h"

class HFForgetGestruePassWordViewController : public HFBaseViewController {
  public:
    static constexpr int kCodeTag = 1106;
    static constexpr int kIdleImageCodeTag = 1011;

    LOCKAPP_SCREEN(HFForgetGestruePassWordViewController);

    ~HFForgetGestruePassWordViewController() override;
    void viewDidLoad() override;
    void createViews();

    void gbverAction(platform::ui::Control& sender);
    void nextAction(platform::ui::Control& sender);
    void leftButtonClicked(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override { leftButtonClicked(sender); }
    void buttonClicked(platform::ui::Control& sender) override { leftButtonClicked(sender); }

    // The stored number as it was when the view loaded, used for the prompt.
    std::string moblie;
    // Set once a code request was accepted; nextAction refuses to go on while it is false.
    bool isGetMassage = false;
    GBverifyButtonPtr gbverifyButton;
    platform::ui::LabelPtr topLabel, titleLabel;
    platform::ui::TextFieldPtr verifyCodeTextField, imageCodeTextField;
    platform::ui::MaterialButtonPtr nextButton;
    platform::ui::ImageViewPtr headImg, navBarView, imageCodeImageView;
    platform::ui::ViewPtr backView;
    platform::ui::ButtonPtr leftBarButton;
};
