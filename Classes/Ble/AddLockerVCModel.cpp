#include "Classes/Ble/AddLockerVCModel.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void AddLockerVCModel::getServerTimeWithfinishBlock(ServerTimeFinish finish) {
    service::send(*this, serviceURL(kServerTimeURL), json::object(),
                  [finish = std::move(finish)](service::Answer reply) {
                      if (!finish) return;
                      if (!reply) return finish(reply.error());
                      finish(serverMillisOf(*reply));
                  });
}

std::int64_t AddLockerVCModel::serverMillisOf(const json& reply) {
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object()) return 0;
    const auto& data = reply["data"];
    if (!data.contains("sys_time")) return 0;
    const auto& time = data["sys_time"];
    std::int64_t millis = 0;
    if (time.is_number_integer()) {
        millis = time.get<std::int64_t>();
    } else if (time.is_number_float()) {
        const double value = time.get<double>();
        if (value >= 0 && value <= static_cast<double>(kLatestMillis))
            millis = static_cast<std::int64_t>(value);
    } else if (time.is_string()) {
        const auto& digits = time.get_ref<const std::string&>();
        if (digits.empty() || digits.size() > 18 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        millis = std::stoll(digits);
    }
    // The screens turn the time into microseconds and dates: beyond these it would overflow.
    return millis >= 0 && millis <= kLatestMillis ? millis : 0;
}
