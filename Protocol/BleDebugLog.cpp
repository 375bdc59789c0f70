/*
 * Prints printf-style debug lines to standard error when the build and the setting allow it.
 * BleDebugLog asks enabled() first, then formats the message, has formatLine put the time in front
 * and passes the line to a logger made on first use.
 */
#include "Protocol/BleDebugLog.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/PhoneClock.h"

namespace ble_debug {

bool enabled() {
    return !platform::Bundle::isProductionBuild() && platform::Settings::shared().get("bleDebugLog") == "1";
}

std::string formatLine(const std::string& message) {
    const platform::Micros now = platform::phone_clock::now();
    const std::time_t seconds = static_cast<std::time_t>(now / platform::kMicrosPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Week-based year, 12-hour clock, milliseconds: as the phone's formatter printed it.
    char stamp[48];
    std::strftime(stamp, sizeof stamp, "%G-%m-%d %I:%M:%S", &local);
    char line[64];
    // The remainder is negative for a time before the epoch; adding 1000 keeps three digits, so -1
    // prints as 999.
    std::snprintf(line, sizeof line, "[%s.%03d BLE]: ", stamp,
                  static_cast<int>((now / 1000) % 1000 + ((now / 1000) % 1000 < 0 ? 1000 : 0)));
    return line + message;
}

}  // namespace ble_debug

void BleDebugLog(const char* format, ...) {
    if (!ble_debug::enabled()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring the length uses up an argument list, so it runs on a copy and args stays fresh for
    // the real formatting.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting failure leaves an empty string, and the line then holds only its prefix.
    std::vector<char> message(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(message.data(), message.size(), format, args);
    va_end(args);
    static auto logger = [] {
        // Not registered by name: nothing else can clash with it or drop it.
        auto made =
            std::make_shared<spdlog::logger>("BLE", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        // Prints the text alone, since formatLine has already added the time.
        made->set_pattern("%v");
        return made;
    }();
    logger->info(ble_debug::formatLine(message.data()));
}
