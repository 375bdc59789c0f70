// The demo's front door has unlock records and messages inside the record screens' default ranges:
// from 2010 (a lock of kind "2") and from the start of the user's access window, up to now.
#include <gtest/gtest.h>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "tests/support/ServiceTestSupport.h"

namespace {

TEST(DemoRecordsTest, TheFrontDoorHasRecordsAndMessagesInTheDefaultRanges) {
    const std::int64_t now = 1'800'000'000'000;
    auto seed = DemoEnvironment::seed(now);
    lockservice::LockService service;
    service.seed(seed);
    const auto session = testing_support::signedIn(service, "13800138000", {}, "lock2026");
    // The owner's key window starts then, in seconds.
    const auto accessStart = seed["locks"][0]["members"][0]["valid_from"].get<std::string>() + "000";
    for (const auto& start : {std::string("1262275200000"), accessStart}) {
        auto form = session;
        form.insert({{"lock_id", "1"},
                     {"search_time_start", start},
                     {"search_time_end", std::to_string(now)},
                     {"current_page", "1"},
                     {"page_size", "20"}});
        auto records = service.call("lock/open_lock_his_list.do", form);
        ASSERT_EQ(records["rlt_code"], "KX0000") << records.dump();
        EXPECT_EQ(records["data"]["rows"].size(), 4u) << start;
        EXPECT_EQ(records["data"]["rows"][0]["user_name"], "演示用户");
        auto messages = service.call("lock/push_msg_list.do", form);
        ASSERT_EQ(messages["rlt_code"], "KX0000");
        EXPECT_EQ(messages["data"]["rows"].size(), 2u) << start;
    }
}

}  // namespace
