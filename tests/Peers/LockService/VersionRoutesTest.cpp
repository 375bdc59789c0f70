#include <gtest/gtest.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/VersionRoutes.h"

namespace {

using lockservice::Json;

TEST(VersionRoutesTest, AnswersTheSeededVersionOfTheApplication) {
    lockservice::LockService service;
    service.seed({{"app_versions",
                   {{{"app_os", "2"},
                     {"app_id", "cn.quorvex.locker"},
                     {"version", "3"},
                     {"donwload_url", "https://example.invalid/app"},
                     {"force_update", "Y"},
                     {"description", "修复问题"}}}}});
    auto answer =
        service.call("system/app/latest_version", {{"app_os", "2"}, {"app_id", "cn.quorvex.locker"}});
    EXPECT_EQ(answer["rlt_code"], "KX0000");
    EXPECT_EQ(answer["data"]["version"], "3");
    EXPECT_EQ(answer["data"]["donwload_url"], "https://example.invalid/app");
    EXPECT_EQ(answer["data"]["force_update"], "Y");
    EXPECT_EQ(answer["data"]["description"], "修复问题");

    auto other = service.call("system/app/latest_version", {{"app_os", "2"}, {"app_id", "cn.other"}});
    EXPECT_EQ(other["rlt_code"], "KX0000");
    EXPECT_FALSE(other.contains("data") && !other["data"].is_null());

    auto missing = service.call("system/app/latest_version", {{"app_os", "2"}});
    EXPECT_EQ(missing["rlt_code"], lockservice::kVersionParameterError);
}

}  // namespace
