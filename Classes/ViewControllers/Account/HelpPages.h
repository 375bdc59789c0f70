#pragma once
// The bases of the informational web pages (the about and help pages, the legal statement, a page
// from a given address) and a question of a help list. The service's pages show the busy indicator
// while they load and "网络请求出错！" when they fail; the local pages show neither.

#include <cstdint>
#include <optional>
#include <string>

#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/WebView.h"

namespace help_pages {
inline constexpr const char* kAboutPath = "%@vdr/qa/about_us.html";
inline constexpr const char* kLockHelpPath = "%@vdr/qa/flock.html";
inline constexpr const char* kBleLockHelpPath = "%@vdr/qa/block.html";
inline constexpr const char* kLoadFailed = "网络请求出错！";
}  // namespace help_pages

// A page of the lock service in a web view that the screen watches.
template <class Base>
class ServicePageViewController : public Base, public platform::ui::WebViewDelegate {
  public:
    void didStartLoad(platform::ui::WebView&) override { this->showHUB(); }
    void didFinishLoad(platform::ui::WebView&) override { this->hideHUB(); }
    void didFailLoad(platform::ui::WebView&, const std::string&) override;
    void leftBarAction(platform::ui::Control&) override {
        if (auto nav = this->navigationController()) nav->pop(true);
    }

    std::shared_ptr<platform::ui::WebView> htmlWebView;

  protected:
    // The black web view below the bar, watched by the screen, `height` high.
    void makeWebView(double height);
};

// A page without a navigation stack of its own: presented, it goes away with its bar's button.
class LocalPageViewController : public BaseViewController {
  public:
    void viewDidLoad() override;
    // Dismisses the screen.
    void buttonClicked(platform::ui::Control& sender) override;

    std::shared_ptr<platform::ui::WebView> htmlWebView;

  protected:
    virtual std::string pageTitle() const = 0;
    virtual std::string barImage() const = 0;
    virtual double titleFontSize() const { return 17; }
    virtual void loadDocument() = 0;
};

// One question of a help list.
class HelpModel : public ModelOf<HelpModel> {
  public:
    static constexpr const char* kClassName = "HelpModel";
    static FieldList ownFields();

    std::optional<std::string> question;
    std::optional<std::string> answer;
    std::optional<std::string> index;
};
