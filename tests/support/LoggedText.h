#pragma once
// Everything the application's log files hold once pending writes are done, oldest file first: for
// tests that show what the log keeps of an action, and what it never keeps.

#include <fstream>
#include <iterator>
#include <string>

#include "Utils/Loggers/DDLoggerHelper.h"

namespace testing_support {

inline std::string loggedText() {
    auto logger = DDLoggerHelper::shareHelper()->fileLogger();
    logger->waitForWrites();
    std::string text;
    for (const auto& path : logger->sortedLogFilePaths()) {
        std::ifstream in(path);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

}  // namespace testing_support
