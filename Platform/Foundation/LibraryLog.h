#pragma once
// The log lines of the libraries under the application (libcurl's version and TLS library, its words
// not known here): a support engineer's, never the terminal's, where they fell between a screen's
// lines. Until the program sends them to its log file (at start), standard error takes them, as in
// tests and tools.

#include <memory>
#include <string>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace platform::library_log {

// The logger of that library, whose lines go where the library log goes.
std::shared_ptr<spdlog::logger> logger(const std::string& library);
// Every library logger's lines go to `sink` from now on; none: to standard error again.
void sendTo(std::shared_ptr<spdlog::sinks::sink> sink);

}  // namespace platform::library_log
