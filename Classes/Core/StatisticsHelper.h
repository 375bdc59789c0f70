#pragma once
// Usage events: six-digit identifiers (a four-digit action or endpoint code and a two-digit outcome)
// and page views, handed to the usage-statistics client.

#include <string>

// The statistics application key is a setting (10 lowercase hexadecimal digits), empty by default:
// without it the client is not started and records nothing.
inline constexpr const char* kStatisticsAppKeySetting = "statisticsAppKey";

class StatisticsHelper {
  public:
    // Sets up and starts the statistics client.
    void addStatisticsManual();

    // Records the event with the current time as its label.
    static void clickLogEventWithEventID(const std::string& eventId);
    static void recordEventStratWithEventID(const std::string& eventId, const std::string& label);
    static void recordEventEndWithEventID(const std::string& eventId, const std::string& label);
    static void recordEventDurationWithEventID(const std::string& eventId, const std::string& label,
                                               double duration);
    static void recordPageviewStartWithName(const std::string& name);
    static void recordPageviewEndWithName(const std::string& name);
};
