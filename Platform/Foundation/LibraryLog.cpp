#include "Platform/Foundation/LibraryLog.h"

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace platform::library_log {

namespace {

// What every library logger writes to: its one sink is swapped, the loggers stay.
std::shared_ptr<spdlog::sinks::dist_sink_mt> destination() {
    static const auto shared = [] {
        auto made = std::make_shared<spdlog::sinks::dist_sink_mt>();
        made->add_sink(std::make_shared<spdlog::sinks::stderr_sink_mt>());
        return made;
    }();
    return shared;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger(const std::string& library) {
    // Not registered by name: nothing else can clash with it or drop it.
    return std::make_shared<spdlog::logger>(library, destination());
}

void sendTo(std::shared_ptr<spdlog::sinks::sink> sink) {
    destination()->set_sinks({sink ? std::move(sink) : std::make_shared<spdlog::sinks::stderr_sink_mt>()});
}

}  // namespace platform::library_log
