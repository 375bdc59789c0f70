#pragma once
// A web view. It loads an https address, plain http on a loopback host (the URL session's rules, a
// GET) or a file address inside the bundle's resources folder; any other address fails. Nothing of
// a page is run: the view keeps the page's title (or, for an HTML string, its text) to show.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/UIKit/View.h"

namespace platform {
class URLTask;
}

namespace platform::ui {

class WebView;
class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoad(WebView&, const std::string& /*url*/) { return true; }
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    virtual void didFailLoad(WebView&, const std::string& /*error*/) {}
};

class WebView : public View {
  public:
    enum class State { Idle, Loading, Finished, Failed };
    // How a load ends: done("", page) finishes with the page's HTML, done(message, "") fails.
    using Done = std::function<void(const std::string& error, const std::string& page)>;
    // A replacement of the loading of addresses (not of HTML strings), for tests.
    using Loader = std::function<void(const std::string& url, Done done)>;
    static std::shared_ptr<WebView> create(const Rect& frame = {}) { return make<WebView>(frame); }
    ~WebView() override;

    // The delegate hears the start and then the end on later turns of the main loop, as a page's
    // loading tells it (a superseded or stopped load tells nothing more).
    void loadRequest(const std::string& url);
    void loadHTML(const std::string& html, const std::string& baseURL = {});
    void stopLoading();
    const std::string& url() const { return url_; }
    const std::string& html() const { return html_; }
    // The text of the loaded page's <title>, "" when it has none.
    const std::string& pageTitle() const { return title_; }
    State state() const { return state_; }
    bool isLoading() const { return state_ == State::Loading; }
    bool scalesPageToFit = false;
    std::weak_ptr<WebViewDelegate> delegate;
    // An empty loader puts the view's own loading back.
    static void setLoader(Loader loader);

    // "web URL" with "loading", "failed" or the page's title in quotes; "web" and the page's text
    // for a loaded HTML string.
    std::string dumpLine() const override;
    // The page's text for an HTML string, else the page's title, so the driver finds what shows.
    std::string displayText() const override;
    // The text a page shows: tags dropped (each a word break), the common entities decoded, runs of
    // blanks one blank.
    static std::string textOfHTML(const std::string& html);
    // The text of the first <title> element, "" when there is none.
    static std::string titleOfHTML(const std::string& html);

    WebView() = default;

  private:
    // Loading from now on; the start goes to the delegate on the next turn (or before the end).
    std::uint64_t beginLoad();
    void deliverStart(std::uint64_t load);
    void load(const std::string& url, const Done& done);
    void finish(std::uint64_t load, const std::string& error, const std::string& page);
    void cancelTask();
    std::string url_, html_, title_;
    State state_ = State::Idle;
    bool startPending_ = false;
    std::uint64_t load_ = 0;
    std::shared_ptr<URLTask> task_;
};

}  // namespace platform::ui
