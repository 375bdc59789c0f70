// The web view's loading: addresses through the URL session (GET), files only from the resources
// folder, the delegate's start, finish and fail, and what the screen dump shows.
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

namespace {

// Puts one web view under a shown root controller, with a resources folder that holds a page, a
// file outside that folder, and a transport that answers in process. Tests compare the watcher's
// events, the view's state and the screen dump.
class WebViewTest : public UIKitTest {
  protected:
    // Keeps the delegate calls in order as short words; a failure carries its error text after
    // "fail ".
    struct Watcher : WebViewDelegate {
        std::vector<std::string> events;
        void didStartLoad(WebView&) override { events.push_back("start"); }
        void didFinishLoad(WebView&) override { events.push_back("finish"); }
        void didFailLoad(WebView&, const std::string& e) override { events.push_back("fail " + e); }
    };

    void SetUp() override {
        UIKitTest::SetUp();
        root = ViewController::create();
        show(root);
        web = WebView::create({0, 64, 320, 504});
        web->delegate = watcher;
        root->view()->addSubview(web);
        resources = home() / "Resources";
        // Must come before the writes below, because an output stream does not create missing
        // folders.
        std::filesystem::create_directories(resources / "pages");
        platform::Settings::shared().set("resourcesDir", resources.string());
        write(resources / "pages" / "law.html",
              "<html><head><title>法律声明</title></head><body>条款</body></html>");
        // This file really exists one level above the resources folder, so a load of it that fails
        // cannot be put down to a missing file.
        write(home() / "secret.html", "<title>secret</title>");
        transport = platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                // Returning without a reply leaves the request open, which is what the
                // cancellation test needs.
                if (hold) return;
                if (request.url.find("missing") != std::string::npos) return reply.respond(404, "");
                // The title has mixed-case tags, an attribute, outer spaces and an entity, so
                // reading it as "关于 & 我们" takes all four into account.
                reply.respond(200, "<HTML><Title lang=\"zh\"> 关于 &amp; 我们 </TITLE><body>x</body>");
            });
    }
    void TearDown() override {
        // The handler captures this fixture, so the session must let go of the transport before
        // the fixture is destroyed.
        platform::URLSession::shared().setTransport(nullptr);
        UIKitTest::TearDown();
    }
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }
    // Loads the address and lets the loop run; the delegate's events of this load.
    std::vector<std::string> load(const std::string& url) {
        // Cleared first so that the result holds the events of this load alone; runFor(0) then
        // lets them be delivered.
        watcher->events.clear();
        web->loadRequest(url);
        runFor(0);
        return watcher->events;
    }

    ViewControllerPtr root;
    std::shared_ptr<WebView> web;
    // The fixture keeps its own reference, so the events can still be read after the web view is
    // gone.
    std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();
    std::filesystem::path resources;
    std::shared_ptr<platform::InProcessTransport> transport;
    bool hold = false;
};

TEST_F(WebViewTest, AnAddressLoadsThroughTheSessionAndShowsItsTitle) {
    web->loadRequest("https://example.invalid/vdr/qa/about_us.html");
    EXPECT_TRUE(web->isLoading());
    // The state changes at once, but even the start event waits for the loop.
    EXPECT_TRUE(watcher->events.empty());
    EXPECT_EQ(ui.dump(), "screen ViewController\n  web https://example.invalid/vdr/qa/about_us.html loading\n");
    runFor(0);
    EXPECT_EQ(web->state(), WebView::State::Finished);
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"start", "finish"}));
    ASSERT_EQ(transport->requests().size(), 1u);
    EXPECT_EQ(transport->requests()[0].method, "GET");
    EXPECT_EQ(web->pageTitle(), "关于 & 我们");
    EXPECT_EQ(ui.dump(), "screen ViewController\n  web https://example.invalid/vdr/qa/about_us.html \"关于 & 我们\"\n");
    // The page title also serves as the text by which the driver finds the view.
    EXPECT_EQ(ui.find("关于 & 我们"), web);

    // This loader calls done before it returns, with the error text first, yet the delegate still
    // gets start before fail.
    WebView::setLoader([](const std::string&, const WebView::Done& done) { done("offline", {}); });
    EXPECT_EQ(load("https://example.invalid/other"), (std::vector<std::string>{"start", "fail offline"}));
    EXPECT_EQ(ui.dump(), "screen ViewController\n  web https://example.invalid/other failed\n");
    // The title of the earlier page must not outlive a failed load.
    EXPECT_EQ(web->pageTitle(), "");
}

TEST_F(WebViewTest, OnlySecureAddressesLoopbackAndResourceFilesLoad) {
    // The path is absolute, so the address has three slashes after "file:".
    const auto inside = "file://" + (resources / "pages" / "law.html").string();
    struct Case {
        std::string url;
        bool loads;
        std::string title;
        // Whether the request reached the transport. It differs from loads: the missing page is
        // sent and fails on its 404, while resource files load without being sent.
        bool sent;
    };
    // Plain http passes for the loopback address only. For files, the scheme's case does not
    // matter and %6C is decoded to "l" before the lookup. The path through two ".." parts starts
    // inside the folder but leads to secret.html, so it fails, as do the folder itself and a name
    // with no file. In the last address "pages" stands where a URL has its host, not its path.
    const Case cases[] = {
        {"https://example.invalid/page", true, "关于 & 我们", true},
        {"http://127.0.0.1:8080/vdr/qa/flock.html", true, "关于 & 我们", true},
        {"http://example.invalid/page", false, "", false},
        {"ftp://example.invalid/page", false, "", false},
        {"javascript:alert(1)", false, "", false},
        {"about:blank", false, "", false},
        {"https://example.invalid/missing", false, "", true},
        {inside, true, "法律声明", false},
        {"FILE://" + (resources / "pages" / "law.html").string(), true, "法律声明", false},
        {"file://" + (resources / "pages" / "%6Caw.html").string(), true, "法律声明", false},
        {"file://" + (resources / "pages" / ".." / ".." / "secret.html").string(), false, "", false},
        {"file://" + (home() / "secret.html").string(), false, "", false},
        {"file://" + resources.string(), false, "", false},
        {"file://" + (resources / "pages" / "none.html").string(), false, "", false},
        {"file://pages/law.html", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto sentBefore = transport->requests().size();
        const auto events = load(c.url);
        // A refused address still reports start and then fail; the assertion also protects
        // events[1] below.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1] == "finish", c.loads) << events[1];
        EXPECT_EQ(web->state(), c.loads ? WebView::State::Finished : WebView::State::Failed);
        EXPECT_EQ(web->pageTitle(), c.title);
        EXPECT_EQ(transport->requests().size() - sentBefore, c.sent ? 1u : 0u);
    }

    // A link out of the folder is judged where it leads.
    std::filesystem::create_symlink(home() / "secret.html", resources / "pages" / "link.html");
    // A result of 0 from rfind with position 0 means the text begins with "fail".
    EXPECT_EQ(load("file://" + (resources / "pages" / "link.html").string())[1].rfind("fail", 0), 0u);
}

TEST_F(WebViewTest, ANewerLoadStopOrTheViewsEndCancelsTheRequestUnderWay) {
    hold = true;
    web->loadRequest("https://example.invalid/first");
    web->loadRequest("https://example.invalid/second");
    // The second load aborts the first at once, without a turn of the loop.
    EXPECT_EQ(transport->abortedCount(), 1u);
    web->stopLoading();
    EXPECT_EQ(transport->abortedCount(), 2u);
    EXPECT_EQ(web->state(), WebView::State::Idle);
    web->loadRequest("https://example.invalid/third");
    // Taken out of the tree and released by the fixture, the view comes to its end here, and that
    // aborts the third request.
    web->removeFromSuperview();
    web.reset();
    EXPECT_EQ(transport->abortedCount(), 3u);
    // Gives any queued event its chance to arrive. None does: an aborted load does not report even
    // its start.
    runFor(1);
    EXPECT_TRUE(watcher->events.empty());
}

// A loaded HTML string shows as the text of its page, so a screen dump shows what a person reads.
TEST_F(WebViewTest, ShowsTheTextOfTheHTMLItLoaded) {
    // Tags part the words, runs of white space and line breaks shrink to one space, and the empty
    // cell adds nothing, so the last row reads "1 2".
    web->loadHTML(
        "<html><body><h3> 测试数据 </h3>   <table><tr><td>a&lt;b &amp; c</td><td>&quot;x&#39;</td>"
        "</tr><tr><td></td><td>1\n2</td></tr></table><body><html>");
    runFor(0);
    EXPECT_EQ(web->state(), WebView::State::Finished);
    // A string has no address of its own and takes this one, although loadRequest refuses the same
    // address.
    EXPECT_EQ(web->url(), "about:blank");
    EXPECT_EQ(ui.dump(), "screen ViewController\n  web 测试数据 a<b & c \"x' 1 2\n");
    EXPECT_EQ(ui.find("a<b & c"), web);
    EXPECT_EQ(WebView::textOfHTML("<p>open"), "open");
    // Entities are decoded once, so &amp;lt; becomes &lt; and not "<". An unknown entity stays as
    // written, and a tag cut off at the end is dropped.
    EXPECT_EQ(WebView::textOfHTML("a &amp;lt; b &unknown; <br"), "a &lt; b &unknown;");
    // The tag name must match whole, so "titles" is passed over; without a closing tag there is no
    // title.
    EXPECT_EQ(WebView::titleOfHTML("<titles>x</titles><title>y</title>"), "y");
    EXPECT_EQ(WebView::titleOfHTML("<title>unclosed"), "");
    hold = true;
    web->loadRequest("https://example.invalid/page");
    // The text of the old page leaves the dump as soon as a new address starts loading.
    EXPECT_EQ(ui.dump(), "screen ViewController\n  web https://example.invalid/page loading\n");
}

}  // namespace
