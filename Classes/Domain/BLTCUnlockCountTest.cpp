/*
 * Keeps the open timing record in memory and, when the opening ends, works out its durations and
 * stores it. All times are milliseconds from the phone's clock.
 */
#include "Classes/Domain/BLTCUnlockCountTest.h"

#include "Classes/Core/Store/RecordTables.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Registry.h"

namespace {

double nowMillis() {
    return platform::phone_clock::nowSeconds() * 1000;
}

}  // namespace

std::shared_ptr<BLTCUnlockCountTest> BLTCUnlockCountTest::sharedInstance() {
    return platform::Registry::shared<BLTCUnlockCountTest>();
}

unsigned BLTCUnlockCountTest::startUnlockCount() {
    current_.emplace();
    current_->startTimeInterval = nowMillis();
    // The number grows with each start, so a late callback holding 1 fails `isOpen` once start 2
    // has run.
    return ++started_;
}

void BLTCUnlockCountTest::beginConnect() {
    if (current_) current_->startConnectTimeInterval = nowMillis();
}

void BLTCUnlockCountTest::finishConnectForStatus(bool ok) {
    if (current_) current_->endConnectTimeInterval = ok ? nowMillis() : -1;
}

void BLTCUnlockCountTest::endUnlocCountForStatus(bool ok, const std::string& errorMessage) {
    if (!current_) return;
    // The record is taken out and closed before storing, so an observer of the notification finds
    // none open.
    auto record = std::move(*current_);
    current_.reset();
    record.status = ok;
    record.statusMessage = errorMessage;
    record.endTimeInterval = nowMillis();
    // A start at 1000 and an end at 3500 give 2500.
    record.totalTimeInterval = record.endTimeInterval - record.startTimeInterval;
    record.connectTimeInterval = record.endConnectTimeInterval - record.startConnectTimeInterval;
    BLTCUnlockTestDB db;
    db.createDataBase();
    // A failed insert posts nothing.
    if (db.insertUnlockTestModel(record))
        platform::NotificationCenter::defaultCenter().post(kStoredNotification);
}
