#include <gtest/gtest.h>

#include "App/DemoEnvironment.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Environment.h"
#include "Utils/ServiceURL.h"
#include "tests/support/LockAppTest.h"

namespace {

class DemoEnvironmentTest : public testing_support::LockAppTest {};

TEST_F(DemoEnvironmentTest, TheSeedIsFixed) {
    const std::int64_t now = 1'800'000'000'000;
    auto seed = DemoEnvironment::seed(now);
    const auto& user = seed["users"][0];
    EXPECT_EQ(user["mobile"], "13800138000");
    EXPECT_EQ(user["password"], "lock2026");
    const auto& lock = seed["locks"][0];
    EXPECT_EQ(lock["name"], "前门");
    EXPECT_EQ(lock["remark_name"], "前门");
    EXPECT_EQ(lock["lock_no"], "10.1.2.3");
    EXPECT_EQ(lock["lock_kind"], "2");
    EXPECT_EQ(lock["auth_type"], "20");
    EXPECT_EQ(lock["default_flag"], "N");
    EXPECT_EQ(lock["start_time"], std::to_string(now - 86'400'000));
    EXPECT_EQ(lock["end_time"], std::to_string(now + 365 * 86'400'000LL));
}

TEST_F(DemoEnvironmentTest, StartsTheServiceAndTheLockAndCleansUp) {
    std::filesystem::path folder;
    {
        DemoEnvironment demo;
        ASSERT_TRUE(demo.start()) << demo.error();
        folder = demo.folder();
        EXPECT_TRUE(std::filesystem::exists(folder / "lockservice.sqlite"));
        EXPECT_EQ(serviceBaseURL(), demo.baseURL());
        EXPECT_EQ(demo.baseURL().rfind("http://127.0.0.1:", 0), 0u);
        ASSERT_TRUE(demo.lock());
        EXPECT_EQ(demo.lock()->ipString(), "10.1.2.3");
        EXPECT_EQ(demo.lock()->engine().state().lockType, 16);
        EXPECT_TRUE(platform::bt::SimulatedRadio::shared()->peripheral(demo.lock()->identifier()));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
