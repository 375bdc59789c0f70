// The firmware model's version request and the version texts.
#include "tests/Classes/ViewControllers/Update/FirmwareTestSupport.h"

#include "Classes/ViewControllers/Update/FirmwareSupport.h"

using namespace firmware_test;

namespace {

// Checks version texts and numbers, the request for a lock's latest firmware record, and the size
// bound on an image download. The request tests go through ask(), which sends one request, runs
// the loop until the callback has filled a VersionAnswer, and hands it back as a plain value.
// Replies come from the lock service seeded in the base fixture's SetUp, or from canned once a
// test fills it for the path. The download test installs its own transport in place of both.
struct VersionAnswer {
    // Needed because an answer may carry neither record nor error, which looks the same as no
    // answer yet.
    bool done = false;
    UpdateSoftVersionInfoModelPtr record;
    platform::ErrorPtr error;
};

class FirmwareModelTest : public FirmwareTest {
  protected:
    VersionAnswer ask(const std::optional<std::string>& hardware, const std::optional<std::string>& kind) {
        VersionAnswer answer;
        auto model = UpdateSoftVersionVCModel::create();
        model->requestForGetLastLockVersionForHardware_version(
            hardware, kind, [&](platform::Result<UpdateSoftVersionInfoModelPtr> record) {
                // A failed result has no value, so its record becomes null; only the error tells
                // it from "no newer version".
                answer = {true, record.valueOr(nullptr), record.error()};
            });
        runUntil([&] { return answer.done; }, 10);
        return answer;
    }
    static constexpr const char* kPath = "system/app/lock_latest_version";
};

}  // namespace

TEST(FirmwareVersionText, HexadecimalDigitsAsDecimalNumbers) {
    // Each hexadecimal digit becomes one decimal number, padded to at least three: 0x5 gives
    // 0.0.5, 0x1A3 has the digits 1, 10 and 3 and gives 1.10.3, and 0x1234 keeps all four.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {{0x5, "0.0.5"},      {0x12, "0.1.2"},
                                                                     {0x123, "1.2.3"},    {0x1A3, "1.10.3"},
                                                                     {0x1234, "1.2.3.4"}, {0, "0.0.0"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(firmware_update::intValueToVersionString(value), text) << value;
        EXPECT_EQ(HFLockerFirmwareUpdateViewController::intValueToVersionString(value), text) << value;
    }
    // Zero differs between the two functions: intValueToVersionString gives "0.0.0", while a row
    // shows "?" for zero and below.
    for (std::int64_t below : {0, -1, -0x111})
        EXPECT_EQ(firmware_update::rowVersionText(below), "?") << below;
    EXPECT_EQ(firmware_update::rowVersionText(0x111), "1.1.1");
    // Leading digits count and the rest is dropped; text without them, or no text, gives 0, which
    // a row shows as "?".
    EXPECT_EQ(firmware_update::versionNumber(std::string("274abc")), 274);
    EXPECT_EQ(firmware_update::versionNumber(std::string("x1")), 0);
    EXPECT_EQ(firmware_update::versionNumber(std::nullopt), 0);
}

TEST_F(FirmwareModelTest, TheRecordIsFilledKeyByKeyAsTheServerSpellsThem) {
    // id, software_version and size are sent as JSON numbers, yet must arrive as text. Both
    // spellings of the address key are present with different values, so reading the wrong one
    // shows.
    canned[kPath] = {{"rlt_code", "KX0000"},
                     {"rlt_msg", "成功"},
                     {"data",
                      {{"id", 9},
                       {"software_version", 274},
                       {"hardware_version", "320"},
                       {"lock_kind", "2"},
                       {"vlidate_code", "abc"},
                       {"description", "说明"},
                       {"donwload_url", "https://example.com/a.bin"},
                       {"download_url", "https://example.com/ignored.bin"},
                       {"size", 4096}}}};
    auto answer = ask("320", "2");
    ASSERT_TRUE(answer.record);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.record->Id, "9");
    EXPECT_EQ(answer.record->software_version, "274");
    EXPECT_EQ(answer.record->hardware_version, "320");
    EXPECT_EQ(answer.record->versionDescription, "说明");
    EXPECT_EQ(answer.record->download_url, "https://example.com/a.bin");
    EXPECT_EQ(answer.record->size, "4096");
    // A key absent from the reply leaves an empty text, not an error.
    EXPECT_EQ(answer.record->created_time, "");
    EXPECT_EQ(answer.record->last_software_version, "");
    EXPECT_EQ(lastForms[kPath]["hardware_version"], "320");
    EXPECT_EQ(lastForms[kPath]["lock_kind"], "2");

    // With only the correctly spelled key left the address stays empty, so there is no fallback to
    // it.
    canned[kPath]["data"] = {{"download_url", "https://example.com/ignored.bin"}};
    answer = ask("320", "2");
    ASSERT_TRUE(answer.record);
    EXPECT_EQ(answer.record->download_url, "");
}

TEST_F(FirmwareModelTest, AnswersOfTheService) {
    auto found = ask("320", "2");
    ASSERT_TRUE(found.record);
    EXPECT_EQ(found.record->software_version, "274");
    EXPECT_EQ(found.record->download_url,
              std::string(kBase) + "system/app/lock_firmware?id=" + found.record->Id);
    // The record was seeded without a code, so the digest expected here is that of the seeded
    // image itself.
    EXPECT_EQ(found.record->vlidate_code, MD5EncodeHelper::fileMD5(image_));

    auto none = ask("999", "2");
    EXPECT_FALSE(none.record);
    EXPECT_FALSE(none.error);

    // A record that is not one fails the request as a reply that is not JSON, never "no newer version".
    canned[kPath] = {{"rlt_code", "KX0000"}, {"data", Json::array({{{"software_version", "274"}}})}};
    // The data is an array around the record, so the request fails although the code KX0000
    // reports success.
    auto unread = ask("320", "2");
    EXPECT_FALSE(unread.record);
    ASSERT_TRUE(unread.error);
    EXPECT_EQ(unread.error->localizedDescription(), "请求异常，请稍后重试！");

    // For a refusal the service's own rlt_msg becomes the error text.
    canned[kPath] = {{"rlt_code", "LV0001"}, {"rlt_msg", "参数错误"}};
    auto refused = ask("320", "2");
    EXPECT_FALSE(refused.record);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->localizedDescription(), "参数错误");
}

TEST_F(FirmwareModelTest, AMissingArgumentSendsNothing) {
    // An empty hardware version counts as missing, just like an absent one.
    for (const auto& [hardware, kind] :
         std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
             {"320", std::nullopt}, {std::nullopt, "2"}, {"", "2"}}) {
        auto answer = ask(hardware, kind);
        EXPECT_TRUE(answer.done);
        EXPECT_FALSE(answer.record);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->localizedDescription(), "参数不全");
    }
    EXPECT_EQ(count(kPath), 0);
}

// An image is read up to the largest a lock takes (65,535 packets of 256 bytes): a longer download ends
// at the bound, with its cause, and is not taken.
TEST_F(FirmwareModelTest, AnImageIsReadUpToTheLargestALockTakes) {
    const std::string url = "https://service.test/firmware.bin";
    // The bound is inclusive: 65,535 * 256 = 16,776,960 bytes pass, and one more fails.
    for (const size_t size : {firmware_update::kMaxImageBytes, firmware_update::kMaxImageBytes + 1}) {
        SCOPED_TRACE(size);
        auto transport =
            platform::InProcessTransport::install([size](const platform::URLRequest&, auto reply) {
                reply.respond(200, std::string(size, '\x5A'));
            });
        // The outer optional tells "not answered yet" from a failed result.
        std::optional<platform::Result<platform::Bytes>> image;
        firmware_update::downloadImage(
            url, [&](platform::Result<platform::Bytes> got) { image = std::move(got); });
        ASSERT_TRUE(runUntil([&] { return image.has_value(); }));
        ASSERT_EQ(transport->requests().size(), 1u);
        // The bound travels with the request, since the handler replies with the full size either
        // way.
        EXPECT_EQ(transport->requests()[0].maxReplyBytes, firmware_update::kMaxImageBytes);
        if (size <= firmware_update::kMaxImageBytes) {
            ASSERT_TRUE(*image);
            EXPECT_EQ((*image)->size(), size);
        } else {
            ASSERT_FALSE(*image);
            EXPECT_EQ(image->error()->code, platform::url_error::kDataLengthExceedsMaximum);
            EXPECT_NE(platform::url_error::failureReasonOf(*image->error()), "");
        }
    }
}
