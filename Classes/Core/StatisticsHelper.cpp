/*
 * Passes usage events and page views straight to the one shared statistics client and keeps no
 * state of its own. addStatisticsManual fills in the client's configuration and then starts it;
 * the recording calls only forward their arguments.
 */
#include "Classes/Core/StatisticsHelper.h"

#include "Platform/Foundation/Environment.h"
#include "Platform/Services/StatisticsClient.h"
#include "Utils/KeyLostTimeHelper.h"

using platform::StatisticsClient;

void StatisticsHelper::addStatisticsManual() {
    auto& client = StatisticsClient::shared();
    client.config.crashReportEnabled = true;
    client.config.channelId = "AppStore";
    client.config.logSendStrategy = 0;
    client.config.logSendInterval = 1;
    client.config.logSendWifiOnly = false;
    client.config.sessionContinueSeconds = 30;
    client.config.appVersion = platform::Bundle::infoValue("CFBundleShortVersionString");
    client.config.logEnabled = false;
    // Started last, when the whole configuration is in place.
    client.start(platform::Settings::shared().get(kStatisticsAppKeySetting));
}

void StatisticsHelper::clickLogEventWithEventID(const std::string& eventId) {
    // The label is the time of this call, so callers cannot give one of their own here.
    StatisticsClient::shared().event(eventId, KeyLostTimeHelper::getNowTime());
}

void StatisticsHelper::recordEventStratWithEventID(const std::string& eventId, const std::string& label) {
    StatisticsClient::shared().beginEvent(eventId, label);
}

void StatisticsHelper::recordEventEndWithEventID(const std::string& eventId, const std::string& label) {
    StatisticsClient::shared().endEvent(eventId, label);
}

// For a duration the caller has already measured: one call, with no begin and end to pair up.
void StatisticsHelper::recordEventDurationWithEventID(const std::string& eventId, const std::string& label,
                                                      double duration) {
    StatisticsClient::shared().event(eventId, label, duration);
}

void StatisticsHelper::recordPageviewStartWithName(const std::string& name) {
    StatisticsClient::shared().beginLogPageView(name);
}

void StatisticsHelper::recordPageviewEndWithName(const std::string& name) {
    StatisticsClient::shared().endLogPageView(name);
}
