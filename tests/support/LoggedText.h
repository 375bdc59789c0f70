#pragma once
// Everything the application's log files hold once pending writes are done, oldest file first: for
// tests that show what the log keeps of an action, and what it never keeps.

#include <string>

#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/support/FileText.h"

namespace testing_support {

inline std::string loggedText() {
    auto logger = DDLoggerHelper::shareHelper()->fileLogger();
    logger->waitForWrites();
    std::string text;
    for (const auto& path : logger->sortedLogFilePaths()) text += fileText(path);
    return text;
}

}  // namespace testing_support
