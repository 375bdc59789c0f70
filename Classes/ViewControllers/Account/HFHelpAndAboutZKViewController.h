#pragma once
// The brand's about page or the help page of the newer locks, by `webType`, from the lock service.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "Classes/ViewControllers/Account/HelpPages.h"

class HFHelpAndAboutZKViewController : public ServicePageViewController<HFBaseViewController> {
  public:
    static constexpr const char* kAboutTitle = "关于岚启";
    static constexpr const char* kHelpTitle = "帮助";

    // Made by name; the option "webType" sets the
    // type (and loads the page); without it the screen loads nothing.
    static std::shared_ptr<HFHelpAndAboutZKViewController> fromOptions(const nlohmann::json& options);

    LOCKAPP_SCREEN(HFHelpAndAboutZKViewController);
    void viewDidLoad() override;
    // Type 1 titles the screen "关于岚启", type 0 "帮助"; then the page of the type loads.
    void setWebType(std::int64_t type);
    std::int64_t webType() const { return webType_; }
    void addData();
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }
    // Made on first use.
    const std::shared_ptr<platform::ui::WebView>& webView();

    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;

  private:
    std::int64_t webType_ = 0;
};
