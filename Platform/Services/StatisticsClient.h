#pragma once
// The usage-statistics client. The real service is outside; this stand-in records events, timed
// events and page views to a local file in the user's data directory (one JSON object a line).

#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"

namespace platform {

class StatisticsClient {
  public:
    struct Config {
        bool crashReportEnabled = false;
        std::string channelId;
        int logSendStrategy = 0;
        double logSendInterval = 0;
        bool logSendWifiOnly = true;
        double sessionContinueSeconds = 30;
        std::string appVersion;
        bool logEnabled = false;
    };
    struct Record {
        std::string kind;  // "event", "eventStart", "eventEnd", "eventDuration", "pageStart", "pageEnd"
        std::string id;    // the event identifier or the page name
        std::string label;
        double duration = 0;  // seconds, for "eventDuration"
        Micros time = 0;
    };

    static StatisticsClient& shared();

    // The application key's form: 10 lowercase hexadecimal digits.
    static bool isValidAppKey(const std::string& key);

    Config config;
    // Starts with the key; a key of another form leaves the client stopped (nothing is recorded).
    bool start(const std::string& appKey);
    bool isStarted() const { return started_; }

    void event(const std::string& id, const std::string& label);
    void beginEvent(const std::string& id, const std::string& label);
    void endEvent(const std::string& id, const std::string& label);
    void event(const std::string& id, const std::string& label, double durationSeconds);
    void beginLogPageView(const std::string& name);
    void endLogPageView(const std::string& name);

    const std::vector<Record>& records() const { return records_; }
    // Identifiers of the recorded plain events, oldest first.
    std::vector<std::string> eventIds() const;
    fs::path file() const;

  private:
    void record(Record r);
    bool started_ = false;
    std::vector<Record> records_;
};

}  // namespace platform
