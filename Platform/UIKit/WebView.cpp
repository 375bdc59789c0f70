/*
 * Loads a page from an address or a string and reports its progress to a delegate. A load asks the
 * delegate, cancels the previous task, takes a new number from beginLoad and ends in finish,
 * whether the page came from the session, a file, a replacement loader or a string. Callbacks
 * carry that number and a weak pointer, so those of a superseded load or a vanished view are
 * ignored. The static text functions at the end turn HTML into the title and text that the view
 * shows.
 */
#include "Platform/UIKit/WebView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"

namespace platform::ui {

namespace {

// Kept in the registry, so one replacement serves all views; it is read at each loadRequest, and
// loads already under way are not affected.
struct WebLoader {
    WebView::Loader loader;
};

constexpr const char* kFileScheme = "file://";

// The file a file address names, when it lies inside the resources folder (links resolved).
std::optional<fs::path> resourceFile(const std::string& url) {
    // The caller has already matched the scheme, so the text is long enough to cut. Decoding comes
    // before the path is resolved, so an encoded ".." counts like a plain one.
    const auto path = percentDecode(url.substr(std::strlen(kFileScheme)));
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::error_code ec;
    const auto file = fs::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    const auto root = fs::weakly_canonical(Bundle::resourcesDir(), ec);
    if (ec) return std::nullopt;
    // Compares whole path components, not characters: with the root /app/res, the file /app/res2/a
    // differs at the second component and is refused. The root itself is refused too, as nothing
    // of the file's path remains after it.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || fileAt == file.end()) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

// The prefix must be given in lower case, since only the text is lowered.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    const auto n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

WebView::~WebView() {
    cancelTask();
}

void WebView::setLoader(Loader loader) {
    Registry::shared<WebLoader>()->loader = std::move(loader);
}

void WebView::cancelTask() {
    if (task_) task_->cancel();
    task_.reset();
}

void WebView::loadRequest(const std::string& url) {
    // The delegate may drop the last outside reference to the view during its call; this one keeps
    // the view alive until the method returns.
    auto keep = shared_from_this();
    // A refusal comes before anything is changed, so the present page or load goes on as it was.
    if (auto d = delegate.lock(); d && !d->shouldStartLoad(*this, url)) return;
    cancelTask();
    url_ = url;
    // An empty html_ also tells finish to take the title from the page that arrives.
    html_.clear();
    title_.clear();
    const std::uint64_t load = beginLoad();
    std::weak_ptr<View> weak = weak_from_this();
    Done done = [weak, load](const std::string& error, const std::string& page) {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->finish(load, error, page);
    };
    if (auto& loader = Registry::shared<WebLoader>()->loader) return loader(url, done);
    this->load(url, done);
}

std::uint64_t WebView::beginLoad() {
    state_ = State::Loading;
    startPending_ = true;
    // The new number makes earlier callbacks stale: if load 1 is under way and this gives 2, a
    // late finish with 1 returns at its first check.
    const std::uint64_t load = ++load_;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak, load] {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->deliverStart(load);
    });
    return load;
}

void WebView::deliverStart(std::uint64_t load) {
    // Both the posted call and finish come here; the flag lets the first of them tell the delegate
    // and turns the other away.
    if (load != load_ || !startPending_) return;
    startPending_ = false;
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->didStartLoad(*this);
}

void WebView::load(const std::string& url, const Done& done) {
    if (startsWithNoCase(url, kFileScheme)) {
        std::string page, error = "not a file of the resources folder";
        if (auto file = resourceFile(url)) {
            std::ifstream in(*file, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // An empty file leaves this stream good and so finishes as an empty page; a file that
            // did not open fails here.
            if (in) {
                page = bytes.str();
                error.clear();
            } else {
                error = "the file cannot be read";
            }
        }
        // Posted, not called directly, so that the caller of loadRequest returns before the
        // delegate hears the end.
        RunLoop::main().post([done, error, page] { done(error, page); });
        return;
    }
    // The session refuses plain http beyond loopback and every scheme but http and https.
    task_ = URLSession::shared().start(URLRequest(url), [done](URLResponse response) {
        if (response.error) return done(response.error->description, {});
        if (response.status < 200 || response.status > 299)
            return done("HTTP " + std::to_string(response.status), {});
        done({}, response.data);
    });
}

void WebView::loadHTML(const std::string& html, const std::string& baseURL) {
    auto keep = shared_from_this();
    const auto url = baseURL.empty() ? std::string("about:blank") : baseURL;
    if (auto d = delegate.lock(); d && !d->shouldStartLoad(*this, url)) return;
    cancelTask();
    url_ = url;
    html_ = html;
    // The markup is at hand, so the title is known while the state is still Loading.
    title_ = titleOfHTML(html);
    const std::uint64_t load = beginLoad();
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak, load, html] {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->finish(load, {}, html);
    });
}

std::string WebView::dumpLine() const {
    // For an HTML string the text is shown whatever the state, without the address.
    if (!html_.empty()) return "web " + textOfHTML(html_);
    std::string line = "web " + url_;
    if (state_ == State::Loading) line += " loading";
    if (state_ == State::Failed) line += " failed";
    if (state_ == State::Finished && !title_.empty()) line += " \"" + title_ + "\"";
    return line;
}

std::string WebView::displayText() const {
    return html_.empty() ? title_ : textOfHTML(html_);
}

std::string WebView::titleOfHTML(const std::string& html) {
    // Lowering works byte by byte and keeps the length, so positions found here also fit the
    // original text, from which the title is cut with its case intact.
    const auto lower = lowerCase(html);
    auto open = lower.find("<title");
    while (open != std::string::npos) {
        // The name must end here, so "<titlebar>" is passed over and the search goes on.
        const char next = open + 6 < lower.size() ? lower[open + 6] : '\0';
        if (next == '>' || std::isspace(static_cast<unsigned char>(next))) break;
        open = lower.find("<title", open + 6);
    }
    if (open == std::string::npos) return {};
    const auto start = lower.find('>', open);
    if (start == std::string::npos) return {};
    const auto end = lower.find("</title", start);
    if (end == std::string::npos) return {};
    // In "<title>Hi</title>" start is 6 and end is 9, so two characters are taken from position 7:
    // "Hi".
    return textOfHTML(html.substr(start + 1, end - start - 1));
}

// Works in one pass from left to right: "<b>A</b> &amp;  B" gives "A & B". Decoded characters are
// not read again, so "&amp;lt;" gives "&lt;" and not "<".
std::string WebView::textOfHTML(const std::string& html) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
    std::string text;
    bool blank = true;  // no blank at the start, none twice
    auto add = [&](const std::string& part) {
        for (char c : part) {
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (space && blank) continue;
            text += space ? ' ' : c;
            blank = space;
        }
    };
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const auto close = html.find('>', i);
            // A "<" that is not closed drops the rest of the text.
            i = close == std::string::npos ? html.size() : close + 1;
            add(" ");
            continue;
        }
        if (html[i] == '&') {
            bool decoded = false;
            for (const auto& [entity, character] : kEntities) {
                if (html.compare(i, std::strlen(entity), entity) == 0) {
                    add(character);
                    i += std::strlen(entity);
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        // An "&" that begins no listed entity stays as it is.
        add(std::string(1, html[i++]));
    }
    // Runs are already folded, so at most one blank can stand at the end.
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void WebView::stopLoading() {
    cancelTask();
    if (state_ == State::Loading) state_ = State::Idle;
    // Makes the posted start and end of the stopped load stale, so neither reaches the delegate; a
    // page that had finished keeps its state and title.
    ++load_;
}

void WebView::finish(std::uint64_t load, const std::string& error, const std::string& page) {
    if (load != load_ || state_ != State::Loading) return;
    // The end can arrive before the posted start has run, for instance when a loader calls done at
    // once; the delegate still hears the start first.
    deliverStart(load);
    if (load != load_ || state_ != State::Loading) return;  // the delegate started another load
    task_.reset();
    // State and title are set before the delegate is told, so it can read them or begin another
    // load from its callback.
    state_ = error.empty() ? State::Finished : State::Failed;
    if (error.empty() && html_.empty()) title_ = titleOfHTML(page);
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) {
        if (error.empty())
            d->didFinishLoad(*this);
        else
            d->didFailLoad(*this, error);
    }
}

}  // namespace platform::ui
