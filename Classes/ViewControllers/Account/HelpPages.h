#pragma once
// The informational web pages: the brand's about page or the help page of the newer locks by
// `webType`, the help page of Bluetooth-only locks, the legal statement shipped with the application
// and a page from a given address. The service's pages show the busy indicator while they load and
// "网络请求出错！" when they fail; the local pages show neither.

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

class HFHelpAndAboutZKViewController : public ServicePageViewController<HFBaseViewController> {
  public:
    static constexpr const char* kAboutTitle = "关于岚启";
    static constexpr const char* kHelpTitle = "帮助";

    // Registers the maker under "HFHelpAndAboutZKViewController"; the option "webType" sets the
    // type (and loads the page); without it the screen loads nothing.
    static void registerMaker();

    std::string className() const override { return "HFHelpAndAboutZKViewController"; }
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

class HelpViewController : public ServicePageViewController<BaseViewController> {
  public:
    static constexpr const char* kTitle = "帮助";

    // Registers the maker under "HelpViewController" (no options).
    static void registerMaker();

    std::string className() const override { return "HelpViewController"; }
    // Inside the side drawer the bar's button shows "navBar_left_List" and toggles the drawer;
    // elsewhere it pops.
    void viewDidLoad() override;
    void addData();
    void buttonClicked(platform::ui::Control& sender) override;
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

class LawAgreeViewController : public LocalPageViewController {
  public:
    static constexpr const char* kTitle = "法律声明以及隐私策略";

    // Registers the maker under "LawAgreeViewController" (no options).
    static void registerMaker();

    std::string className() const override { return "LawAgreeViewController"; }
    // The resource "loginLaw.html" as a file address.
    void loadDocument() override;

  protected:
    std::string pageTitle() const override { return kTitle; }
    std::string barImage() const override { return "HF_back_button_icon"; }
    double titleFontSize() const override { return 15; }
};

class WebViewController : public LocalPageViewController {
  public:
    static constexpr const char* kTitle = "温馨提示";

    // Registers the maker under "WebViewController", with the option "urlStr".
    static void registerMaker();

    std::string className() const override { return "WebViewController"; }
    void loadDocument() override;

    std::string urlStr;

  protected:
    std::string pageTitle() const override { return kTitle; }
    std::string barImage() const override { return "navBar_left_back"; }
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
