/*
 * Asks the lock service for its clock and hands the caller either epoch milliseconds or an error.
 * One parser both vets the reply and extracts the time, so a malformed reply ends as an error.
 */
#include "Classes/Ble/AddLockerVCModel.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void AddLockerVCModel::getServerTimeWithfinishBlock(ServerTimeFinish finish) {
    const auto url = serviceURL(kServerTimeURL);
    service::send(*this, url, json::object(), [url, finish = std::move(finish)](service::Answer reply) {
        if (!finish) return;
        // A time that is missing or no date can show is an unreadable reply, never a clock of 1970.
        const auto read = reply_field::read(url, reply, [](const json& body) -> reply_field::Read {
            if (!serverMillisOf(body)) return platform::Failure{reply_field::unreadable("data.sys_time")};
            return body;
        });
        if (!read) return finish(read.error());
        // Dereferencing needs no test here, since the reader above has already refused a body that
        // yields no time.
        finish(*serverMillisOf(*read));
    });
}

std::optional<std::int64_t> AddLockerVCModel::serverMillisOf(const json& reply) {
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object()) return std::nullopt;
    const auto& data = reply["data"];
    if (!data.contains("sys_time")) return std::nullopt;
    const auto& time = data["sys_time"];
    // Stays -1 for a boolean, null or out-of-range float, so the range check at the end rejects
    // it.
    std::int64_t millis = -1;
    if (time.is_number_integer()) {
        millis = time.get<std::int64_t>();
    } else if (time.is_number_float()) {
        const double value = time.get<double>();
        // Compared before the cast, because converting NaN or a double beyond 64 bits is
        // undefined.
        if (value >= 0 && value <= static_cast<double>(kLatestMillis))
            millis = static_cast<std::int64_t>(value);
    } else if (time.is_string()) {
        const auto& digits = time.get_ref<const std::string&>();
        // Eighteen digits reach at most 999999999999999999, below the 64-bit limit of about
        // 9.22e18, so stoll cannot throw.
        if (digits.empty() || digits.size() > 18 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        millis = std::stoll(digits);
    }
    // The screens turn the time into microseconds and dates: beyond these it would overflow.
    if (millis < 0 || millis > kLatestMillis) return std::nullopt;
    return millis;
}
