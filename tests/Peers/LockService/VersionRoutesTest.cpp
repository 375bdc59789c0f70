/*
 * Checks what the lock service answers when asked for the newest application version and the
 * newest lock firmware. Both tests seed a service of their own, call the route and compare the
 * answer with the seeded rows. The application's version is given without a sign-in, the
 * firmware's needs one. A firmware answer describes the image and links to it; the test then
 * fetches the image by the answer's id and compares the bytes.
 */
#include <gtest/gtest.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/VersionRoutes.h"
#include "Utils/Base64.h"
#include "Utils/MD5EncodeHelper.h"
#include "tests/support/ServiceTestSupport.h"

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

    // An application without a seeded version is a success with no data, where absent and null
    // count alike. A form that leaves out app_id is an error instead.
    auto other = service.call("system/app/latest_version", {{"app_os", "2"}, {"app_id", "cn.other"}});
    EXPECT_EQ(other["rlt_code"], "KX0000");
    EXPECT_FALSE(other.contains("data") && !other["data"].is_null());

    auto missing = service.call("system/app/latest_version", {{"app_os", "2"}});
    EXPECT_EQ(missing["rlt_code"], lockservice::kVersionParameterError);
}

TEST(VersionRoutesTest, AnswersTheNewestLockFirmwareOfTheHardwareAndKindAndServesItsImage) {
    lockservice::LockService service;
    service.setLinkBaseURL("http://127.0.0.1:9/");
    // The images differ in length, 300 bytes against 4, so the size shows which one was chosen.
    // The bytes 0 and 0xFF in the newer one would suffer if the image were handled as text on its
    // way.
    const platform::Bytes older(300, 1), newer = {0, 1, 2, 0xFF};
    // A JSON string cannot hold arbitrary bytes, so the seed carries the image in base64.
    auto record = [](const char* software, const platform::Bytes& image) {
        return Json{{"hardware_version", "320"},
                    {"lock_kind", "2"},
                    {"software_version", software},
                    {"image", base64Encode(image)}};
    };
    // Both rows fit the hardware and kind asked for below, so the service has to choose between
    // them by version.
    service.seed({{"users", testing_support::seedUsers({{"7", "owner"}})},
                  {"lock_firmwares", {record("273", older), record("274", newer)}}});
    auto ask = [&](lockservice::Form form) {
        return service.call("system/app/lock_latest_version",
                            testing_support::signedIn(service, "owner", form));
    };
    auto answer = ask({{"hardware_version", "320"}, {"lock_kind", "2"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const auto& data = answer["data"];
    EXPECT_EQ(data["software_version"], "274");
    EXPECT_EQ(data["hardware_version"], "320");
    EXPECT_EQ(data["lock_kind"], "2");
    EXPECT_EQ(data["size"], "4");
    // The digest is that of the raw image, not of its base64 text, so it can be checked against
    // the downloaded bytes.
    EXPECT_EQ(data["vlidate_code"], MD5EncodeHelper::fileMD5(newer));
    const std::string url = data["donwload_url"];
    const std::string prefix = "http://127.0.0.1:9/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    const auto image = service.get(lockservice::kLockFirmwarePath, {{"id", data["id"].get<std::string>()}});
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.body, std::string(newer.begin(), newer.end()));
    // The base URL ends in a slash and the path is appended as it is, without another one between
    // them.
    EXPECT_EQ(url, prefix + lockservice::kLockFirmwarePath + "?id=" + data["id"].get<std::string>());

    auto none = ask({{"hardware_version", "321"}, {"lock_kind", "2"}});
    EXPECT_EQ(none["rlt_code"], "KX0000");
    EXPECT_FALSE(none.contains("data") && !none["data"].is_null());
    EXPECT_EQ(ask({{"hardware_version", "320"}})["rlt_code"], lockservice::kLockVersionParameterError);
    EXPECT_EQ(service.call("system/app/lock_latest_version",
                           {{"hardware_version", "320"}, {"lock_kind", "2"}})["rlt_code"],
              "CM0001");
    // An unknown id, one that is no number and an empty one get the same 404.
    for (const char* id : {"99", "x", ""})
        EXPECT_EQ(service.get(lockservice::kLockFirmwarePath, {{"id", id}}).status, 404);
}

}  // namespace
