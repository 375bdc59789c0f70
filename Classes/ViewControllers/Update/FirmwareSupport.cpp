#include "Classes/ViewControllers/Update/FirmwareSupport.h"

#include <cctype>
#include <cstdlib>

#include "Platform/UIKit/Application.h"

namespace firmware_update {

std::string intValueToVersionString(std::int64_t value) {
    std::string text;
    int digits = 0;
    for (auto rest = static_cast<std::uint64_t>(value > 0 ? value : 0); rest != 0; rest >>= 4, ++digits)
        text = std::to_string(rest & 0xF) + (text.empty() ? "" : ".") + text;
    if (digits <= 1) return "0.0." + (text.empty() ? std::string("0") : text);
    if (digits == 2) return "0." + text;
    return text;
}

std::string rowVersionText(std::int64_t value) {
    return value < 1 ? "?" : intValueToVersionString(value);
}

std::int64_t versionNumber(const std::optional<std::string>& text) {
    if (!text) return 0;
    return std::strtoll(text->c_str(), nullptr, 10);
}

std::shared_ptr<platform::URLTask> downloadImage(const std::string& url, DownloadFinish finish) {
    platform::URLRequest request(url);
    request.timeout = kDownloadTimeout;
    return platform::URLSession::shared().start(request, [finish](platform::URLResponse response) {
        if (!finish) return;
        const bool good = !response.error && response.status == 200 && !response.data.empty() &&
                          response.data.size() <= kMaxImageBytes;
        if (!good) return finish(std::nullopt);
        finish(platform::Bytes(response.data.begin(), response.data.end()));
    });
}

void keepDeviceAwake(bool awake) {
    if (auto* app = platform::ui::Application::existing()) app->idleTimerDisabled = awake;
}

}  // namespace firmware_update
