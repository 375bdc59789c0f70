/*
 * Turns each statistics call into a record with a kind, and passes it through record(), which
 * stamps it, appends it to the log file and keeps it in memory. start() has to succeed first,
 * otherwise calls leave no trace. Starts and ends are separate records; nothing here pairs them or
 * computes a duration.
 */
#include "Platform/Services/StatisticsClient.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/PhoneClock.h"

namespace platform {

namespace {
bool isLowerHex(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
}  // namespace

StatisticsClient& StatisticsClient::shared() {
    return *Registry::shared<StatisticsClient>();
}

bool StatisticsClient::isValidAppKey(const std::string& key) {
    return isLowerHex(key, 10);
}

bool StatisticsClient::start(const std::string& appKey) {
    // Starting again with a malformed key stops a running client; records already kept stay.
    started_ = isValidAppKey(appKey);
    return started_;
}

fs::path StatisticsClient::file() const {
    return Paths::ensureDir(Paths::library() / "Statistics") / "events.log";
}

void StatisticsClient::record(Record r) {
    if (!started_) return;
    // The time is set here for all kinds, so callers leave it at zero.
    r.time = phone_clock::now();
    // The file gets the time divided by 1000, while the record in memory keeps full precision:
    // 2500000 is written as 2500.
    nlohmann::json line = {{"kind", r.kind}, {"id", r.id}, {"label", r.label}, {"time", r.time / 1000}};
    if (r.kind == "eventDuration") line["duration"] = r.duration;
    // The stream is a temporary that closes at the end of the statement, so each line is written
    // out before the next record.
    std::ofstream(file(), std::ios::app) << line.dump() << '\n';
    records_.push_back(std::move(r));
}

void StatisticsClient::event(const std::string& id, const std::string& label) {
    record({"event", id, label});
}
void StatisticsClient::beginEvent(const std::string& id, const std::string& label) {
    record({"eventStart", id, label});
}
void StatisticsClient::endEvent(const std::string& id, const std::string& label) {
    record({"eventEnd", id, label});
}
void StatisticsClient::event(const std::string& id, const std::string& label, double durationSeconds) {
    record({"eventDuration", id, label, durationSeconds});
}
void StatisticsClient::beginLogPageView(const std::string& name) {
    record({"pageStart", name, ""});
}
void StatisticsClient::endLogPageView(const std::string& name) {
    record({"pageEnd", name, ""});
}

std::vector<std::string> StatisticsClient::eventIds() const {
    std::vector<std::string> ids;
    for (const auto& r : records_) {
        // Timed events and page views have other kinds and are left out.
        if (r.kind == "event") ids.push_back(r.id);
    }
    return ids;
}

}  // namespace platform
