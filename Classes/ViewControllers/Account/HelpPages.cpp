/*
 * Holds the shared parts of the help pages: a web view screen whose load failures end in an alert,
 * a screen that shows a document in a web view of its own, and the field list of the question
 * model. makeWebView also makes the screen the web view's delegate, which is how didFailLoad is
 * reached.
 */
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
    // The progress display is taken down first, so a failed load does not leave it up with the
    // alert.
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

// The member templates are defined in this source file, so a page on another base class needs its
// own instantiation here or it fails to link.
template class ServicePageViewController<HFBaseViewController>;
template class ServicePageViewController<BaseViewController>;

// --- LocalPageViewController -------------------------------------------------------------------

void LocalPageViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->navigationBar()->style.barTintColor = Color::white();
    view()->setBackgroundColor(Color::white());
    htmlWebView =
        view()->add<WebView>({0, kBarHeight, Screen::width(), Screen::height() - kBarHeight}, "htmlWebView");
    htmlWebView->setBackgroundColor(Color::white());
    // Comes after htmlWebView is set, so the document has a view to load into.
    loadDocument();
    createNavBarWith(barImage(), pageTitle(), titleFontSize(), false);
}

// Closes by dismissing, not popping, so this fits a page that was presented rather than pushed.
void LocalPageViewController::buttonClicked(Control&) {
    dismiss(true);
}

// --- HelpModel ---------------------------------------------------------------------------------

BaseModel::FieldList HelpModel::ownFields() {
    using M = HelpModel;
    return {textField<M>("question", &M::question), textField<M>("answer", &M::answer),
            textField<M>("index", &M::index)};
}
