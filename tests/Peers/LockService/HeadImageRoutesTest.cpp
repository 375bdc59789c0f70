// The head-image upload and the GET route that serves the image: the token decides the account, a
// device is checked only when named, the file is judged by its bytes and size, a refusal changes
// nothing, and the image is kept under the service's own number.
#include <gtest/gtest.h>

#include "Peers/LockService/HeadImageRoutes.h"
#include "tests/support/ServiceTestSupport.h"

namespace {

using lockservice::FilePart;
using lockservice::FileParts;
using lockservice::Form;
using lockservice::Json;

const std::string kTinyJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xD9", 22);
const std::string kTinyPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);

class HeadImageRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        service.seed({{"users", testing_support::seedUsers({{"1", "alice"}, {"2", "bob"}})}});
        service.setLinkBaseURL("http://127.0.0.1:9/");
        token = testing_support::signInOn(service, "alice");
    }
    Json upload(const FileParts& files, Form form = {}) {
        form["access_token"] = token;
        return service.call(lockservice::kHeadImageUploadPath, form, files);
    }
    static FileParts file(const std::string& bytes, const std::string& name = "file") {
        return {FilePart{name, "aliceheadImage.png.png", "multipart/form-data", bytes}};
    }
    std::string headerImage(const std::string& userId) {
        return service.withDatabase([&](SQLite::Database& db) {
            auto value = db.execAndGet("SELECT header_img FROM users WHERE user_id = " + userId);
            return value.isNull() ? std::string("null") : value.getString();
        });
    }
    static std::string code(const Json& reply) { return reply.value("rlt_code", ""); }

    std::string token;
};

TEST_F(HeadImageRoutesTest, AnImageBecomesTheProfilesAddressWhereItIsServed) {
    for (const auto& bytes : {kTinyJpeg, kTinyPng}) {
        ASSERT_EQ(code(upload(file(bytes))), "KX0000");
        const auto url = headerImage("1");
        const std::string prefix = "http://127.0.0.1:9/common/user/head_image?id=";
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        EXPECT_EQ(url.find("alice"), std::string::npos) << "the name sent is not kept";
        auto served = service.get(lockservice::kHeadImagePath, {{"id", url.substr(prefix.size())}});
        EXPECT_EQ(served.status, 200);
        EXPECT_EQ(served.body, bytes);
        EXPECT_EQ(served.contentType, bytes == kTinyPng ? "image/png" : "image/jpeg");
    }
    EXPECT_EQ(headerImage("2"), "null");
    EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM head_images"), 1)
        << "an account keeps one image";
    EXPECT_EQ(service.get(lockservice::kHeadImagePath, {{"id", "1"}}).status, 404)
        << "the earlier one is gone";
    for (const char* id : {"", "x", "1 OR 1=1", "99"})
        EXPECT_EQ(service.get(lockservice::kHeadImagePath, {{"id", id}}).status, 404) << id;
}

TEST_F(HeadImageRoutesTest, TheDeviceIsCheckedOnlyWhenNamed) {
    EXPECT_EQ(code(upload(file(kTinyJpeg), {{"phone_sn", "SN"}, {"user_id", "1"}})), "KX0000");
    EXPECT_EQ(code(upload(file(kTinyJpeg), {{"phone_sn", "OTHER"}})), "CM0003");
    token = "unknown";
    EXPECT_EQ(code(upload(file(kTinyJpeg))), "CM0001");
    token.clear();
    EXPECT_EQ(code(upload(file(kTinyJpeg))), "CM0001");
}

TEST_F(HeadImageRoutesTest, ARefusedFileChangesNothing) {
    ASSERT_EQ(code(upload(file(kTinyPng))), "KX0000");
    const auto before = headerImage("1");
    struct Case {
        const char* what;
        FileParts files;
        const char* code;
    };
    const Case cases[] = {
        {"no file", {}, lockservice::kHeadImageMissing},
        {"the file under another name", file(kTinyJpeg, "picture"), lockservice::kHeadImageMissing},
        {"an empty file", file(""), lockservice::kHeadImageMissing},
        {"text", file("GIF89a or any other text"), lockservice::kHeadImageNotAnImage},
        {"a JPEG over 1 MiB", file(kTinyJpeg + std::string(lockservice::kMaxHeadImageBytes, 'x')),
         lockservice::kHeadImageTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = upload(c.files);
        EXPECT_EQ(code(answer), c.code);
        EXPECT_FALSE(answer.value("rlt_msg", "").empty());
        EXPECT_EQ(headerImage("1"), before);
        EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM head_images"), 1);
    }
    EXPECT_EQ(
        code(upload(
            file(std::string(lockservice::kMaxHeadImageBytes - kTinyJpeg.size(), 'x').insert(0, kTinyJpeg)))),
        "KX0000")
        << "exactly 1 MiB is taken";
}

}  // namespace
