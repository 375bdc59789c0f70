/*
 * Builds service addresses by putting the base URL, read from the settings on every call, in place
 * of the first "%@"; a template without one comes back unchanged.
 */
#include "Utils/ServiceURL.h"

#include "Platform/Foundation/Environment.h"

std::string serviceBaseURL() {
    auto base = platform::Settings::shared().get(kServiceBaseURLSetting, kDefaultServiceBaseURL);
    if (base.empty()) return kDefaultServiceBaseURL;
    if (base.back() != '/') base.push_back('/');
    return base;
}

std::string serviceURL(std::string_view pathTemplate) {
    std::string url(pathTemplate);
    if (auto at = url.find("%@"); at != std::string::npos) url.replace(at, 2, serviceBaseURL());
    return url;
}
