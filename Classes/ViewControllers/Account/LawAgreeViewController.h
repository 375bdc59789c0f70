#pragma once
// The legal statement shipped with the application.

#include "Classes/ViewControllers/Account/HelpPages.h"

class LawAgreeViewController : public LocalPageViewController {
  public:
    static constexpr const char* kTitle = "法律声明以及隐私策略";

    LOCKAPP_SCREEN(LawAgreeViewController);
    // The resource "loginLaw.html" as a file address.
    void loadDocument() override;

  protected:
    std::string pageTitle() const override { return kTitle; }
    std::string barImage() const override { return "HF_back_button_icon"; }
    double titleFontSize() const override { return 15; }
};
