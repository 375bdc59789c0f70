#pragma once
// A page from a given address, shipped with the application.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "Classes/ViewControllers/Account/HelpPages.h"

class WebViewController : public LocalPageViewController {
  public:
    static constexpr const char* kTitle = "温馨提示";

    // Made by name, with the option "urlStr".
    static std::shared_ptr<WebViewController> fromOptions(const nlohmann::json& options);

    LOCKAPP_SCREEN(WebViewController);
    void loadDocument() override;

    std::string urlStr;

  protected:
    std::string pageTitle() const override { return kTitle; }
    std::string barImage() const override { return "navBar_left_back"; }
};
