#pragma once
// Images loaded from a URL: a GET through the URL session (so the session's TLS rules hold), kept
// in memory and in the caches folder under the SHA-256 of the URL (never the URL as a path), and
// an image view that shows a placeholder until its image has come.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/Controls.h"

namespace platform::ui {

// Failures of a download that reached the server: the status code of a refused request, or
// kNotAnImage for a body that is no PNG or JPEG.
namespace web_image_error {
inline constexpr const char* kDomain = "WebImageErrorDomain";
inline constexpr int kNotAnImage = 0;
}  // namespace web_image_error

class WebImageCache {
  public:
    static std::shared_ptr<WebImageCache> shared();

    // From memory, else from the disk (a file that no longer decodes is removed); none on a miss.
    ImagePtr imageFor(const std::string& url);
    // Keeps a decoded image (its bytes go to the disk).
    void store(const std::string& url, const ImagePtr& image);
    void clearMemory() { memory_.clear(); }
    // Memory and disk; false when the disk kept the files.
    bool clear();

    static std::filesystem::path directory();
    // The file name of a URL: the hexadecimal SHA-256 of its text.
    static std::string keyFor(const std::string& url);

  private:
    std::unordered_map<std::string, ImagePtr> memory_;
};

// Downloads images, one request per URL however many views wait for it.
class WebImageManager : public std::enable_shared_from_this<WebImageManager> {
  public:
    // The decoded image, or why it could not be had (transport, status, data that is no image).
    using Completion = std::function<void(Result<ImagePtr> image)>;
    using Token = std::uint64_t;
    static std::shared_ptr<WebImageManager> shared();
    ~WebImageManager();

    // Starts (or joins) the download of a URL that is not in the cache; the completion runs on
    // the main loop, once, unless cancelled.
    Token load(const std::string& url, Completion completion);
    // Forgets one waiter; the request stops when nobody waits for it any more.
    void cancel(Token token);
    std::size_t runningCount() const { return pending_.size(); }

  private:
    struct Pending {
        std::shared_ptr<URLTask> task;
        std::map<Token, Completion> waiters;
    };
    void finish(const std::string& url, const URLResponse& response);

    std::map<std::string, Pending> pending_;
    std::map<Token, std::string> urls_;
    Token next_ = 1;
};

class WebImageView : public ImageView {
  public:
    static std::shared_ptr<WebImageView> create(const Rect& frame = {}) { return make<WebImageView>(frame); }
    ~WebImageView() override;

    // Shows the cached image at once, else the placeholder until the download has come; a failed
    // download leaves the placeholder. A new call replaces the load under way. The completion
    // gets the image or the error (not after cancelImageLoad or the view's end).
    void setImageWithURL(const std::string& url, ImagePtr placeholder = nullptr,
                         WebImageManager::Completion completion = {});
    void cancelImageLoad();
    const std::string& imageURL() const { return url_; }
    bool isLoading() const { return token_ != 0; }

  private:
    std::string url_;
    WebImageManager::Token token_ = 0;
};
using WebImageViewPtr = std::shared_ptr<WebImageView>;

}  // namespace platform::ui
