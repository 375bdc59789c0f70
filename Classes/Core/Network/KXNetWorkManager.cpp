/*
 * Builds and sends one HTTP request and hands the reply text, or an error, to a completion.
 * create() probes reachability once and keeps the result; sendMessageToBaseURL() then either fails
 * at once or shapes the body by method and starts the transport task. The session's fields come
 * from a shared cache, reread when the store change count moves, and they override parameters of
 * the same name. Replies and early failures both leave through finish(), while cancelRequest()
 * drops the completion instead.
 */
#include "Classes/Core/Network/KXNetWorkManager.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {
// Walks the text one sequence at a time: the lead byte tells how many continuation bytes must
// follow, and each of those must have the bit pattern 10xxxxxx. Empty text passes.
bool isValidUtf8(const std::string& text) {
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra;
        if (c < 0x80) {
            // 0xC0 and 0xC1 fall through to the rejection below, because they could only start
            // overlong forms of ASCII characters.
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // Lead bytes above 0xF4 would encode values beyond U+10FFFF, the end of Unicode.
            extra = 3;
        } else {
            return false;
        }
        // Guards the reads below against a sequence cut off by the end. For the two bytes E2 82, n
        // - i is 2 and extra is 2, so the text is refused before text[2] is touched. The
        // subtraction can't wrap, since i < n here.
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}
}  // namespace

std::shared_ptr<KXNetWorkManager> KXNetWorkManager::create() {
    std::shared_ptr<KXNetWorkManager> manager(new KXNetWorkManager());
    // A snapshot: sendMessageToBaseURL() tests this value and doesn't probe again, so a manager
    // created while offline keeps failing its sends.
    manager->isNetworkConnect_ = manager->isNetworkEnabled();
    return manager;
}

bool KXNetWorkManager::isNetworkEnabled() const {
    auto parts = platform::parseURL(serviceBaseURL());
    return parts && platform::Reachability::isReachable(parts->host);
}

namespace {
// The session's fields as the service names them, in key order.
constexpr std::array<const char*, 3> kHeadKeys = {"access_token", "phone_sn", "user_id"};

// The session's fields, read once from the stores and kept until a store changes: every request
// carries them, and reading them costs three look-ups with copies.
struct SessionHead {
    bool read = false;
    std::uint64_t readAtChange = 0;
    // Values of kHeadKeys; absent unless all three are stored and not empty.
    std::optional<std::array<std::string, 3>> values;
};

// Returns the registry's shared SessionHead, refilled in place when it is stale. "No session" is
// cached as well, since `read` is set whether or not values were found.
std::shared_ptr<const SessionHead> sessionHead() {
    auto head = platform::Registry::shared<SessionHead>();
    if (head->read && head->readAtChange == platform::storeChangeCount()) return head;
    auto token = SaveUserDataHelp::readUserText("token");
    auto userId = SaveUserDataHelp::readUserText("userId");
    auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
    // Cleared first so that a session removed from the stores doesn't live on in the cache.
    head->values.reset();
    // All three or none. The array is filled in the order of kHeadKeys (token, phone, user), not
    // in the order of the look-ups; swapping two would send values under the wrong names.
    if (token && userId && phoneSn && !token->empty() && !userId->empty() && !phoneSn->empty())
        head->values = {std::move(*token), std::move(*phoneSn), std::move(*userId)};
    head->read = true;
    // Read after the look-ups: opening a store counts as a change.
    head->readAtChange = platform::storeChangeCount();
    return head;
}

void appendText(std::string& body, std::string_view key, std::string_view value) {
    // The separator depends on the body being empty, so a body must be built from an empty string
    // through this function alone.
    if (!body.empty()) body.push_back('&');
    platform::appendPercentEncoded(body, key);
    body.push_back('=');
    platform::appendPercentEncoded(body, value);
}

void appendValue(std::string& body, std::string_view key, const json& value) {
    if (value.is_string()) {
        appendText(body, key, value.get_ref<const std::string&>());
    } else {
        appendText(body, key, platform::json::description(value));
    }
}
}  // namespace

std::optional<json> KXNetWorkManager::getHeadDic() {
    const auto head = sessionHead();
    if (!head->values) return std::nullopt;
    json dic = json::object();
    for (size_t i = 0; i < kHeadKeys.size(); ++i) dic[kHeadKeys[i]] = (*head->values)[i];
    return dic;
}

// A merge of two sorted sequences; it relies on json objects iterating in key order and on
// kHeadKeys being sorted. With a session stored, {"access_token": "x", "lock": "7"} gives
// access_token (the session's), lock=7, phone_sn, user_id.
std::string KXNetWorkManager::formBodyForParams(const json& params) {
    // The fields of one dictionary of the parameters with the session's set over them, in key
    // order; merged as they are written rather than copied into such a dictionary first.
    const auto head = sessionHead();
    const size_t headCount = head->values ? kHeadKeys.size() : 0;
    size_t next = 0;  // the session field to write next
    std::string body;
    body.reserve(256);
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            const std::string& key = it.key();
            while (next < headCount && key > kHeadKeys[next]) {
                appendText(body, kHeadKeys[next], (*head->values)[next]);
                ++next;
            }
            // `next` stays put: the session field is written when a greater key arrives or by the
            // loop after this one.
            if (next < headCount && key == kHeadKeys[next]) continue;  // the session's value wins
            appendValue(body, key, *it);
        }
    }
    // Writes the session fields that sort after the last parameter, or all of them when there are
    // no parameters.
    for (; next < headCount; ++next) appendText(body, kHeadKeys[next], (*head->values)[next]);
    return body;
}

void KXNetWorkManager::sendMessageToBaseURL(const std::string& url, const json& params, int method,
                                            const json& dataDictionary, bool, FinishCallback finish) {
    finishCallbackBlock_ = std::move(finish);
    if (!isNetworkConnect_) {
        this->finish(platform::makeError(-1005, "Network disconnection"));
        return;
    }
    storeDataKey_ = url;
    platform::URLRequest request(url, "POST");
    request.timeout = kTimeout;
    if (method == kGet) {
        request.method = "GET";
    } else if (method == kJsonPost) {
        json body = json::object();
        // Later updates overwrite earlier ones: dataDictionary wins over params, and the session
        // fields below win over both. A part that is not an object, such as null, is skipped.
        for (const auto* part : {&params, &dataDictionary}) {
            if (part->is_object()) body.update(*part);
        }
        if (auto head = getHeadDic()) body.update(*head);
        request.body = platform::json::pretty(body).value_or("{}");
        // This assignment replaces the whole header list, so it must come before Cache-Control is
        // appended.
        request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    } else {
        request.body = formBodyForParams(params);
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        storeDataKey_ += '?';
        storeDataKey_ += request.body;
    }
    request.headers.emplace_back("Cache-Control", "no-cache");
    // The manager's owner keeps it while the request runs; a dropped manager hears nothing.
    auto weak = weakAs<KXNetWorkManager>();
    currentConnection_ =
        platform::URLSession::shared().start(std::move(request), [weak](platform::URLResponse response) {
            // The locked pointer keeps the manager alive through finish(), even if the completion
            // releases its last other owner.
            auto self = weak.lock();
            if (!self) return;
            // Dropped before the completion runs, so a cancelRequest() made from inside it finds
            // no task to cancel.
            self->currentConnection_.reset();
            if (response.error) {
                self->finish(response.error);
            } else if (isValidUtf8(response.data)) {
                self->finish(std::move(response.data));
            } else {
                self->finish(platform::makeError(0, kNotTextDomain));
            }
        });
}

void KXNetWorkManager::finish(platform::Result<std::string> text) {
    storeDataKey_.clear();
    // Moved to a local and the member emptied before the call, so the completion can start another
    // request on this manager without its new callback being overwritten, and none is called
    // twice.
    auto callback = std::move(finishCallbackBlock_);
    finishCallbackBlock_ = nullptr;
    if (callback) callback(std::move(text));
}

void KXNetWorkManager::cancelRequest() {
    if (currentConnection_) currentConnection_->cancel();
    currentConnection_.reset();
    // With the callback gone, a response that still arrives goes through finish() without reaching
    // anyone.
    finishCallbackBlock_ = nullptr;
}
