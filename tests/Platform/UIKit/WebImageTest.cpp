/*
 * Loads images into web image views against an in-process transport and checks what is shown, what
 * is still running and what is cached. The handler in SetUp picks its reply from a word in the
 * URL, or, while hold is set, keeps the responders so that a test decides when and in what order
 * replies arrive. Tests turn the loop with runUntil or runFor to let requests and replies through,
 * while cache hits and cancellation are checked without turning it.
 */
#include "Platform/UIKit/WebImage.h"

#include <filesystem>
#include <fstream>

#include "Platform/Foundation/Environment.h"
#include "tests/support/LockAppTest.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The first bytes of a PNG of the given size: enough for the image layer to know it.
std::string png(int width, int height) {
    // The length 16 is given because the literal contains zero bytes, where a plain C string would
    // end. It covers the 8-byte signature, the chunk length 13 and the name IHDR.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // Each number is written as four bytes, highest first, so 80 becomes 00 00 00 50.
    for (int v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    // Five more bytes fill the 13 that the chunk length announces: 4 + 4 + 5.
    return b + std::string(5, '\0');
}

}  // namespace

class WebImageTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        transport =
            InProcessTransport::install([this](const URLRequest& request, InProcessTransport::Responder r) {
                // Tested before the URL is looked at, so a held request stays unanswered whatever
                // its address.
                if (hold) {
                    held.push_back(r);
                    return;
                }
                if (request.url.find("missing") != std::string::npos)
                    r.respond(404, "not found");
                else if (request.url.find("text") != std::string::npos)
                    r.respond(200, "<html>no image</html>");
                else
                    r.respond(200, png(80, 60));
            });
        view = WebImageView::create({0, 0, 40, 40});
    }

    std::shared_ptr<InProcessTransport> transport;
    bool hold = false;
    std::vector<InProcessTransport::Responder> held;
    WebImageViewPtr view;
    ImagePtr placeholder = Image::named("default_head");
};

TEST_F(WebImageTest, ThePlaceholderShowsUntilTheImageComesThenTheCacheServesIt) {
    const std::string url = "https://img.example.com/head/1.png?size=big";
    ErrorPtr error;
    ImagePtr got;
    view->setImageWithURL(url, placeholder, [&](Result<ImagePtr> i) {
        got = i.valueOr(nullptr);
        error = i.error();
    });
    // The loop has not run yet, so the reply cannot have replaced the placeholder.
    EXPECT_EQ(view->image, placeholder);
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(runUntil([&] { return got != nullptr; }));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(view->image, got);
    EXPECT_EQ(view->image->size(), (Size{80, 60}));
    ASSERT_EQ(transport->requests().size(), 1u);
    EXPECT_EQ(transport->requests()[0].method, "GET");

    // On the disk under the hash of the URL, never under the URL itself.
    auto file = WebImageCache::directory() / WebImageCache::keyFor(url);
    EXPECT_TRUE(std::filesystem::exists(file));
    // 64 lower-case hex digits, which is 256 bits.
    EXPECT_EQ(WebImageCache::keyFor(url).size(), 64u);
    EXPECT_EQ(WebImageCache::keyFor(url).find_first_not_of("0123456789abcdef"), std::string::npos);
    // The whole path is searched, parent folders included, so the test's own home must not contain
    // "example" either.
    for (auto& entry : std::filesystem::recursive_directory_iterator(Paths::caches()))
        EXPECT_EQ(entry.path().string().find("example"), std::string::npos) << entry.path();

    // A second view, and after memory was dropped the disk: no new request, the image at once.
    auto second = WebImageView::create();
    second->setImageWithURL(url, placeholder);
    EXPECT_EQ(second->image, got);
    // Only memory is emptied, which leaves the file checked above as the source for the third
    // view.
    WebImageCache::shared()->clearMemory();
    auto third = WebImageView::create();
    bool called = false;
    third->setImageWithURL(url, placeholder, [&](Result<ImagePtr> i) { called = i && *i != nullptr; });
    // Holds without turning the loop: a disk hit calls the completion before setImageWithURL
    // returns.
    EXPECT_TRUE(called);
    EXPECT_EQ(third->image->size(), (Size{80, 60}));
    EXPECT_EQ(transport->requests().size(), 1u);
}

TEST_F(WebImageTest, AFailedLoadLeavesThePlaceholder) {
    struct Case {
        std::string url;
        int code;
        std::string domain;
    };
    // An HTTP status becomes the error code itself, and a 200 reply whose body is no image fails
    // too. The last two addresses fail with errors of the URL layer's domain.
    for (auto& c :
         {Case{"https://img.example.com/missing.png", 404, web_image_error::kDomain},
          Case{"https://img.example.com/text.png", web_image_error::kNotAnImage, web_image_error::kDomain},
          Case{"http://img.example.com/plain.png", url_error::kSecureConnectionRequired, url_error::kDomain},
          Case{"ftp://img.example.com/a.png", url_error::kUnsupportedURL, url_error::kDomain}}) {
        // Fresh for each case, so runUntil cannot be satisfied by the previous case's error.
        ErrorPtr error;
        view->setImageWithURL(c.url, placeholder, [&](Result<ImagePtr> i) {
            EXPECT_FALSE(i.ok());
            error = i.error();
        });
        ASSERT_TRUE(runUntil([&] { return error != nullptr; })) << c.url;
        EXPECT_EQ(error->code, c.code) << c.url;
        EXPECT_EQ(error->domain, c.domain) << c.url;
        EXPECT_EQ(view->image, placeholder);
        EXPECT_FALSE(view->isLoading());
        // A failure must not enter the cache, or a later load would be served from it.
        EXPECT_EQ(WebImageCache::shared()->imageFor(c.url), nullptr);
    }
}

TEST_F(WebImageTest, ViewsWaitingForOneURLShareOneRequestAndANewURLReplacesTheOld) {
    hold = true;
    auto other = WebImageView::create();
    int firstCalls = 0;
    view->setImageWithURL("https://img.example.com/a.png", placeholder,
                          [&](Result<ImagePtr>) { ++firstCalls; });
    other->setImageWithURL("https://img.example.com/a.png", placeholder);
    runFor(0);
    EXPECT_EQ(held.size(), 1u);

    // The other view still waits for a.png, so that request stays open beside the new one.
    view->setImageWithURL("https://img.example.com/b.png", placeholder);
    runFor(0);
    EXPECT_EQ(held.size(), 2u);
    held[0].respond(200, png(10, 10));
    held[1].respond(200, png(20, 20));
    runFor(0);
    // The final image alone would not prove this, since b.png is answered last and would cover a
    // wrongly delivered a.png.
    EXPECT_EQ(firstCalls, 0) << "the replaced load reports nothing";
    EXPECT_EQ(other->image->size(), (Size{10, 10}));
    EXPECT_EQ(view->image->size(), (Size{20, 20}));
}

TEST_F(WebImageTest, ALoadStopsWhenItsLastViewGoes) {
    hold = true;
    view->setImageWithURL("https://img.example.com/a.png", placeholder);
    runFor(0);
    ASSERT_EQ(held.size(), 1u);
    view.reset();
    // No loop turn comes between the reset and these checks, so the view's end must cancel the
    // load directly.
    EXPECT_EQ(WebImageManager::shared()->runningCount(), 0u);
    EXPECT_FALSE(held[0].isOpen());
}

TEST_F(WebImageTest, ACacheFileThatNoLongerDecodesIsDropped) {
    const std::string url = "https://img.example.com/broken.png";
    auto dir = Paths::ensureDir(WebImageCache::directory());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // cache reads them.
    std::ofstream(dir / WebImageCache::keyFor(url)) << "garbage";
    EXPECT_EQ(WebImageCache::shared()->imageFor(url), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / WebImageCache::keyFor(url)));
}
