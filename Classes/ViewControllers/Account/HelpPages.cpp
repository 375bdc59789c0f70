#include "Classes/ViewControllers/Account/HelpPages.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

// --- ServicePageViewController -----------------------------------------------------------------

template <class Base>
void ServicePageViewController<Base>::didFailLoad(WebView&, const std::string&) {
    this->hideHUB();
    AlertViewHelp().showAletrViews(help_pages::kLoadFailed, this->template selfAs<ViewController>());
}

template <class Base>
void ServicePageViewController<Base>::makeWebView(double height) {
    htmlWebView = this->view()->template add<WebView>(
        {0, ViewController::kBarHeight, Screen::width(), height}, "htmlWebView");
    htmlWebView->setBackgroundColor(Color::black());
    htmlWebView->delegate = this->template selfAs<WebViewDelegate>();
}

template class ServicePageViewController<HFBaseViewController>;
template class ServicePageViewController<BaseViewController>;

// --- HFHelpAndAboutZKViewController ------------------------------------------------------------

void HFHelpAndAboutZKViewController::registerMaker() {
    ScreenMakers::registerMaker("HFHelpAndAboutZKViewController", [](const json& options) {
        auto screen = ViewController::create<HFHelpAndAboutZKViewController>();
        if (options.is_object() && options.contains("webType"))
            screen->setWebType(ScreenMakers::intOption(options, "webType", 0));
        return screen;
    });
}

void HFHelpAndAboutZKViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    navBarView = createBackBar(title(), "navBarView");
    for (const auto& sub : navBarView->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(sub)) leftBarButton = button;
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) titleLabel = label;
    }
}

void HFHelpAndAboutZKViewController::setWebType(std::int64_t type) {
    webType_ = type;
    if (type == 1) setTitle(kAboutTitle);
    if (type == 0) setTitle(kHelpTitle);
    if (titleLabel) titleLabel->setText(title());
    if (navBarView) navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    addData();
}

const std::shared_ptr<WebView>& HFHelpAndAboutZKViewController::webView() {
    if (!htmlWebView) makeWebView(Screen::height() - kBarHeight);
    return htmlWebView;
}

void HFHelpAndAboutZKViewController::addData() {
    webView()->loadRequest(serviceURL(webType_ != 0 ? help_pages::kAboutPath : help_pages::kLockHelpPath));
}

// --- HelpViewController ------------------------------------------------------------------------

void HelpViewController::registerMaker() {
    ScreenMakers::registerMaker("HelpViewController",
                                [](const json&) { return ViewController::create<HelpViewController>(); });
}

void HelpViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    makeWebView(Screen::height() - 45);
    automaticallyAdjustsScrollViewInsets = false;
    if (drawerController()) {
        createNavBarWith("navBar_left_List", kTitle, 17, true);
    } else if (auto nav = navigationController(); !nav || nav->isNavigationBarHidden()) {
        createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    } else {
        setTitle(kTitle);
        createLeftNavBarButton("navBar_left_back", "");
    }
    addData();
}

void HelpViewController::buttonClicked(Control& sender) {
    if (auto drawer = drawerController())
        drawer->toggleDrawer(DrawerSide::Left, true);
    else
        leftBarAction(sender);
}

void HelpViewController::addData() {
    htmlWebView->loadRequest(serviceURL(help_pages::kBleLockHelpPath));
}

// --- LocalPageViewController -------------------------------------------------------------------

void LocalPageViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->navigationBar()->style.barTintColor = Color::white();
    view()->setBackgroundColor(Color::white());
    htmlWebView = WebView::create({0, kBarHeight, Screen::width(), Screen::height() - kBarHeight});
    htmlWebView->name = "htmlWebView";
    htmlWebView->setBackgroundColor(Color::white());
    loadDocument();
    view()->addSubview(htmlWebView);
    createNavBarWith(barImage(), pageTitle(), titleFontSize(), false);
}

void LocalPageViewController::buttonClicked(Control&) {
    dismiss(true);
}

void LawAgreeViewController::registerMaker() {
    ScreenMakers::registerMaker("LawAgreeViewController",
                                [](const json&) { return ViewController::create<LawAgreeViewController>(); });
}

void LawAgreeViewController::loadDocument() {
    const auto file = platform::Bundle::pathForResource("loginLaw", "html");
    htmlWebView->loadRequest("file://" + (file ? file->string() : std::string()));
}

void WebViewController::registerMaker() {
    ScreenMakers::registerMaker("WebViewController", [](const json& options) {
        auto screen = ViewController::create<WebViewController>();
        if (options.is_object() && options.contains("urlStr") && options["urlStr"].is_string())
            screen->urlStr = options["urlStr"].get<std::string>();
        return screen;
    });
}

void WebViewController::loadDocument() {
    htmlWebView->loadRequest(urlStr);
}

// --- HelpModel ---------------------------------------------------------------------------------

BaseModel::FieldList HelpModel::ownFields() {
    using M = HelpModel;
    return {textField<M>("question", &M::question), textField<M>("answer", &M::answer),
            textField<M>("index", &M::index)};
}
