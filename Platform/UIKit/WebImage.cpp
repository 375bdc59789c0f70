/*
 * Fetches images by URL and puts them into views. A view asks the cache first, which looks in
 * memory and then on disk; on a miss it shows its placeholder and becomes a waiter at the manager.
 * The manager keeps one table from URL to waiters and another from token to URL, and the two have
 * to change together. A good response is decoded, stored in the cache and handed to the waiters. A
 * view holds the token of its download, with 0 for none.
 */
#include "Platform/UIKit/WebImage.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"

namespace platform::ui {

namespace fs = std::filesystem;

// --- Cache ----------------------------------------------------------------------------------

std::shared_ptr<WebImageCache> WebImageCache::shared() {
    return Registry::shared<WebImageCache>();
}

fs::path WebImageCache::directory() {
    return Paths::caches() / "WebImages";
}

std::string WebImageCache::keyFor(const std::string& url) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 gives 32 bytes, so the name has 64 characters however long the URL is.
    EVP_Digest(url.data(), url.size(), digest, &length, EVP_sha256(), nullptr);
    return hexLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

ImagePtr WebImageCache::imageFor(const std::string& url) {
    if (auto it = memory_.find(url); it != memory_.end()) return it->second;
    fs::path file = directory() / keyFor(url);
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    auto image = Image::fromData(bytes);
    std::error_code ec;
    if (!image) {
        // Dropping the undecodable file turns the next request into a plain miss, so the image is
        // downloaded again.
        fs::remove(file, ec);
        return nullptr;
    }
    // A disk hit moves into memory, so the next call for this URL skips reading and decoding.
    memory_[url] = image;
    return image;
}

void WebImageCache::store(const std::string& url, const ImagePtr& image) {
    if (!image) return;
    memory_[url] = image;
    // Written beside and renamed, so a reader never meets half a file.
    fs::path dir = Paths::ensureDir(directory());
    fs::path file = dir / keyFor(url);
    fs::path temp = dir / (keyFor(url) + ".part");
    {
        // The inner block closes the stream before the rename, so the buffered bytes are out by
        // then. If the write fails, the copy in memory still serves.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(image->data().data(), static_cast<std::streamsize>(image->data().size()));
        if (!out) return;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
}

bool WebImageCache::clear() {
    // Memory is emptied even when the disk removal fails; files left behind can then be found by
    // imageFor again.
    memory_.clear();
    return removeAll(directory());
}

// --- Downloads ------------------------------------------------------------------------------

std::shared_ptr<WebImageManager> WebImageManager::shared() {
    return Registry::shared<WebImageManager>();
}

WebImageManager::~WebImageManager() {
    for (auto& [url, p] : pending_)
        if (p.task) p.task->cancel();
}

WebImageManager::Token WebImageManager::load(const std::string& url, Completion completion) {
    Token token = next_++;
    // Lets cancel find the download from the token alone.
    urls_[token] = url;
    auto& pending = pending_[url];
    pending.waiters[token] = std::move(completion);
    if (!pending.task) {
        // The session holds the completion; the manager may be gone by the time it runs.
        std::weak_ptr<WebImageManager> weak = weak_from_this();
        pending.task = URLSession::shared().start(URLRequest(url, "GET"), [weak, url](URLResponse response) {
            if (auto self = weak.lock()) self->finish(url, response);
        });
    }
    return token;
}

void WebImageManager::cancel(Token token) {
    auto found = urls_.find(token);
    if (found == urls_.end()) return;
    auto it = pending_.find(found->second);
    // The lookup above reads the URL held in this entry, so the entry may go only afterwards.
    urls_.erase(found);
    if (it == pending_.end()) return;
    it->second.waiters.erase(token);
    if (it->second.waiters.empty()) {
        if (it->second.task) it->second.task->cancel();
        pending_.erase(it);
    }
}

void WebImageManager::finish(const std::string& url, const URLResponse& response) {
    auto it = pending_.find(url);
    if (it == pending_.end()) return;
    // Waiters are taken out and both tables cleared before a completion runs. A completion may
    // therefore call load for the same URL, which starts a new request, or cancel an old token,
    // which finds nothing.
    auto waiters = std::move(it->second.waiters);
    pending_.erase(it);
    for (auto& [token, c] : waiters) urls_.erase(token);

    ImagePtr image;
    ErrorPtr error = response.error;
    // A 404 becomes an error with code 404, while a 204 passes here and fails below for having no
    // image data.
    if (!error && (response.status < 200 || response.status >= 300)) {
        error = makeError(static_cast<int>(response.status), web_image_error::kDomain,
                          "image download refused with status " + std::to_string(response.status));
    } else if (!error) {
        image = Image::fromData(response.data);
        if (image)
            WebImageCache::shared()->store(url, image);
        else
            error = makeError(web_image_error::kNotAnImage, web_image_error::kDomain,
                              "the downloaded data is no image");
    }
    const Result<ImagePtr> loaded = error ? Result<ImagePtr>(error) : Result<ImagePtr>(image);
    for (auto& [token, c] : waiters)
        if (c) c(loaded);
}

// --- Image view -----------------------------------------------------------------------------

WebImageView::~WebImageView() {
    cancelImageLoad();
}

void WebImageView::cancelImageLoad() {
    if (token_ == 0) return;
    // Without a manager there is no download to cancel, and only the token is dropped.
    if (Registry::has<WebImageManager>()) WebImageManager::shared()->cancel(token_);
    token_ = 0;
}

void WebImageView::setImageWithURL(const std::string& url, ImagePtr placeholder,
                                   WebImageManager::Completion completion) {
    // Comes first so that an earlier download cannot finish later and replace the new picture.
    cancelImageLoad();
    url_ = url;
    if (auto cached = url.empty() ? nullptr : WebImageCache::shared()->imageFor(url)) {
        image = cached;
        if (completion) completion(cached);
        return;
    }
    image = std::move(placeholder);
    std::weak_ptr<View> weak = shared_from_this();
    token_ = WebImageManager::shared()->load(url, [weak, completion](Result<ImagePtr> loaded) {
        auto self = std::static_pointer_cast<WebImageView>(weak.lock());
        if (!self) return;
        // Cleared before the completion runs, because that may start another load on this view,
        // whose token must stay.
        self->token_ = 0;
        if (loaded) self->image = *loaded;
        if (completion) completion(std::move(loaded));
    });
}

}  // namespace platform::ui
