#include "Classes/Core/Network/KXNetWorkManager.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Json.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {
bool isValidUtf8(const std::string& text) {
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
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
    manager->isNetworkConnect_ = manager->isNetworkEnabled();
    return manager;
}

bool KXNetWorkManager::isNetworkEnabled() const {
    auto parts = platform::parseURL(serviceBaseURL());
    return parts && platform::Reachability::isReachable(parts->host);
}

std::optional<json> KXNetWorkManager::getHeadDic() {
    auto token = SaveUserDataHelp::readUserText("token");
    auto userId = SaveUserDataHelp::readUserText("userId");
    auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
    if (!token || !userId || !phoneSn || token->empty() || userId->empty() || phoneSn->empty())
        return std::nullopt;
    return json{{"access_token", *token}, {"user_id", *userId}, {"phone_sn", *phoneSn}};
}

std::string KXNetWorkManager::formBodyForParams(const json& params) {
    json body = params.is_object() ? params : json::object();
    if (auto head = getHeadDic()) {
        for (auto it = head->begin(); it != head->end(); ++it) body[it.key()] = *it;
    }
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto it = body.begin(); it != body.end(); ++it) {
        fields.emplace_back(it.key(), platform::json::description(*it));
    }
    return platform::formEncode(fields);
}

void KXNetWorkManager::sendMessageToBaseURL(const std::string& url, const json& params, int method,
                                            const json& dataDictionary, bool, FinishCallback finish) {
    finishCallbackBlock_ = std::move(finish);
    if (!isNetworkConnect_) {
        this->finish(std::nullopt, platform::makeError(-1005, "Network disconnection"));
        return;
    }
    storeDataKey_ = url;
    platform::URLRequest request(url, "POST");
    request.timeout = kTimeout;
    if (method == kGet) {
        request.method = "GET";
    } else if (method == kJsonPost) {
        json body = json::object();
        for (const auto* part : {&params, &dataDictionary}) {
            if (part->is_object()) body.update(*part);
        }
        if (auto head = getHeadDic()) body.update(*head);
        request.body = platform::json::pretty(body).value_or("{}");
        request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    } else {
        request.body = formBodyForParams(params);
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
        storeDataKey_ = url + "?" + request.body;
    }
    request.headers.emplace_back("Cache-Control", "no-cache");
    // The manager's owner keeps it while the request runs; a dropped manager hears nothing.
    std::weak_ptr<KXNetWorkManager> weak = shared_from_this();
    currentConnection_ =
        platform::URLSession::shared().start(request, [weak](platform::URLResponse response) {
            auto self = weak.lock();
            if (!self) return;
            self->currentConnection_.reset();
            if (response.error) {
                self->finish(std::nullopt, response.error);
            } else {
                std::optional<std::string> text;
                if (isValidUtf8(response.data)) text = std::move(response.data);
                self->finish(std::move(text), nullptr);
            }
        });
}

void KXNetWorkManager::finish(std::optional<std::string> text, platform::ErrorPtr error) {
    storeDataKey_.clear();
    auto callback = std::move(finishCallbackBlock_);
    finishCallbackBlock_ = nullptr;
    if (callback) callback(std::move(text), std::move(error));
}

void KXNetWorkManager::cancelRequest() {
    if (currentConnection_) currentConnection_->cancel();
    currentConnection_.reset();
    finishCallbackBlock_ = nullptr;
}
