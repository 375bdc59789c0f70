#include "Platform/Foundation/Environment.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

namespace {
// Provinces and their cities: choosing a province reloads the cities, as the address pickers do.
class Regions : public PickerViewDataSource, public PickerViewDelegate {
  public:
    std::vector<std::pair<std::string, std::vector<std::string>>> data{{"北京", {"东城区", "朝阳区"}},
                                                                       {"广东", {"广州", "深圳", "珠海"}}};
    std::vector<std::pair<int, int>> chosen;
    int numberOfComponents(PickerView&) override { return 2; }
    int numberOfRows(PickerView& p, int c) override {
        return c == 0 ? static_cast<int>(data.size())
                      : static_cast<int>(data[p.selectedRow(0)].second.size());
    }
    std::string titleForRow(PickerView& p, int row, int c) override {
        return c == 0 ? data[row].first : data[p.selectedRow(0)].second[row];
    }
    void didSelectRow(PickerView& p, int row, int c) override {
        chosen.emplace_back(c, row);
        if (c == 0) {
            p.reloadComponent(1);
            p.selectRow(0, 1);
        }
    }
};
}  // namespace

class PickersTest : public UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        root = ViewController::create();
        show(root);
    }
    ViewControllerPtr root;
};

TEST_F(PickersTest, ChoosingARowCascades) {
    auto regions = std::make_shared<Regions>();
    auto picker = PickerView::create({0, 300, 320, 216});
    picker->dataSource = regions;
    picker->delegate = regions;
    picker->reloadAllComponents();
    root->view()->addSubview(picker);
    EXPECT_EQ(picker->dumpLine(), "picker: 北京 | 东城区");
    ASSERT_TRUE(ui.choose("广东")) << ui.error();
    ASSERT_TRUE(ui.choose("深圳")) << ui.error();
    EXPECT_EQ(regions->chosen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    EXPECT_EQ(picker->dumpLine(), "picker: 广东 | 深圳");
    EXPECT_FALSE(ui.choose("上海"));
    picker->selectRow(0, 0);  // in code: no delegate call
    EXPECT_EQ(regions->chosen.size(), 2u);
}

TEST_F(PickersTest, TheDatePickerKeepsItsLimits) {
    auto picker = DatePicker::create();
    picker->mode = DatePicker::Mode::Date;
    picker->minimumDate = 1767225600;  // 2026-01-01 00:00 UTC, 08:00 in Shanghai
    picker->setDate(0);
    EXPECT_EQ(picker->date(), 1767225600);
    EXPECT_EQ(picker->text(), "2026-01-01");
    root->view()->addSubview(picker);
    double changed = 0;
    picker->addTarget([&](Control& c) { changed = static_cast<DatePicker&>(c).date(); }, ValueChanged);
    ASSERT_TRUE(ui.choose("2026-03-15")) << ui.error();
    EXPECT_EQ(picker->text(), "2026-03-15");
    EXPECT_EQ(changed, picker->date());
    EXPECT_FALSE(ui.choose("15/03/2026"));
    picker->mode = DatePicker::Mode::Time;
    platform::Settings::shared().set("timeZoneOffset", "0");
    EXPECT_EQ(picker->text(), "00:00");  // the time kept, 08:00 in Shanghai, is 00:00 UTC
}

TEST_F(PickersTest, AWebViewLoadsOnTheLoop) {
    struct Watcher : WebViewDelegate {
        std::vector<std::string> events;
        void didStartLoad(WebView&) override { events.push_back("start"); }
        void didFinishLoad(WebView&) override { events.push_back("finish"); }
        void didFailLoad(WebView&, const std::string& e) override { events.push_back("fail " + e); }
    };
    auto watcher = std::make_shared<Watcher>();
    auto web = WebView::create({0, 64, 320, 504});
    web->delegate = watcher;
    root->view()->addSubview(web);
    web->loadRequest("https://example.invalid/vdr/qa/about_us.html");
    EXPECT_TRUE(web->isLoading());
    runFor(0);
    EXPECT_EQ(web->state(), WebView::State::Finished);
    WebView::setLoader([](const std::string&, auto done) { done("offline"); });
    web->loadRequest("https://example.invalid/other");
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"start", "finish", "start", "fail offline"}));
    EXPECT_EQ(ui.dump(), "window 0\n  web https://example.invalid/other\n");
}

// A loaded HTML string shows as the text of its page, so a screen dump shows what a person reads.
TEST_F(PickersTest, AWebViewShowsTheTextOfTheHTMLItLoaded) {
    auto web = WebView::create({0, 64, 320, 504});
    root->view()->addSubview(web);
    web->loadHTML(
        "<html><body><h3> 测试数据 </h3>   <table><tr><td>a&lt;b &amp; c</td><td>&quot;x&#39;</td>"
        "</tr><tr><td></td><td>1\n2</td></tr></table><body><html>");
    runFor(0);
    EXPECT_EQ(web->state(), WebView::State::Finished);
    EXPECT_EQ(web->url(), "about:blank");
    EXPECT_EQ(ui.dump(), "window 0\n  web 测试数据 a<b & c \"x' 1 2\n");
    EXPECT_EQ(ui.find("a<b & c"), web);
    EXPECT_EQ(WebView::textOfHTML("<p>open"), "open");
    EXPECT_EQ(WebView::textOfHTML("a &amp;lt; b &unknown; <br"), "a &lt; b &unknown;");
    web->loadRequest("https://example.invalid/page");
    EXPECT_EQ(ui.dump(), "window 0\n  web https://example.invalid/page\n");
}
