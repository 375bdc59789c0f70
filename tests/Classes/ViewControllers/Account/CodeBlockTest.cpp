// The code block on the registration screen: which picture and sign it keeps when sign requests
// and picture downloads overlap, fail or come back refused, and the messages of the SMS requests it
// cannot send or that lose the session.
#include <gtest/gtest.h>

#include "Classes/ViewControllers/Account/GetCodeImageVCModel.h"
#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"

namespace account_test {
namespace {

constexpr const char* kSignPath = "system/reg_sign";
constexpr const char* kPicturePath = "system/code_image";

class CodeBlockTest : public AccountFormTest {
  protected:
    std::shared_ptr<RegisterOneViewController> openScreen() {
        auto screen = open<RegisterOneViewController>("立即注册");
        block = screen ? screen->codeBlock : nullptr;
        return screen;
    }
    void tapPicture() {
        ASSERT_TRUE(ui.tap("imageCodeImageView")) << ui.error();
        ui.settle();
    }
    // A picture the screen asks for by itself (as after a refused SMS request), in no tap's work: a
    // tap of the picture is not held by it, so the two overlap.
    void fetchByItself() {
        block->getImageCode();
        ui.settle();
    }
    // The sign of a picture download the transport was given.
    static std::string signOf(const platform::URLRequest& request) {
        return platform::percentDecode(request.url.substr(request.url.find("sign=") + 5));
    }

    VerifyCodeBlockPtr block;
};

// The picture takes one tap's work at a time, as a button does: tapped twice at once, or again while
// its sign or its picture is out, it asks for one picture; once that has come, a tap asks for another.
TEST_F(CodeBlockTest, ThePictureTakesNoTapWhileItsRequestIsOut) {
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    const auto signs = count(kSignPath);
    const auto pictures = count(kPicturePath);
    for (const char* path : {kSignPath, kPicturePath}) {
        SCOPED_TRACE(path);
        hold(path);
        ASSERT_TRUE(ui.tap("imageCodeImageView", 2)) << ui.error();
        ui.settle();
        tapPicture();
        EXPECT_EQ(held[path].size(), 1u);
        release(path);
        ui.settle();
    }
    EXPECT_EQ(count(kSignPath), signs + 2);
    EXPECT_EQ(count(kPicturePath), pictures + 2);
    tapPicture();
    EXPECT_EQ(count(kSignPath), signs + 3) << "a tap once the picture has come";
}

TEST_F(CodeBlockTest, ATapWhileTheSignIsPendingSharesItsReply) {
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    hold(kSignPath);
    fetchByItself();
    tapPicture();
    EXPECT_EQ(count(kSignPath), 2);  // the first picture's, and one for both asks
    release(kSignPath);
    runUntil([&] { return count(kPicturePath) == 3; });
    EXPECT_EQ(count(kPicturePath), 3);
    const auto& requests = transport->requests();
    EXPECT_EQ(signOf(requests.back()), signOf(requests[requests.size() - 2]));
    EXPECT_EQ(block->signString, signOf(requests.back()));
}

TEST_F(CodeBlockTest, OfOverlappingPicturesTheLastToArriveWins) {
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    hold(kPicturePath);
    fetchByItself();
    tapPicture();
    ASSERT_EQ(held[kPicturePath].size(), 2u);
    const auto first = signOf(held[kPicturePath][0].request);
    const auto second = signOf(held[kPicturePath][1].request);
    ASSERT_NE(first, second);
    releaseOne(kPicturePath, 1);
    ui.settle();
    EXPECT_EQ(block->signString, second);
    release(kPicturePath);
    ui.settle();
    EXPECT_EQ(block->signString, first);
    // The picture shown is the kept sign's: its code gets the SMS code.
    requestCode(kFreeMobile);
    EXPECT_EQ(service.smsOutbox().size(), 1u);
}

TEST_F(CodeBlockTest, ARefusedPictureKeepsTheOneOnShow) {
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    const auto sign = block->signString;
    const auto picture = block->imageCodeImageView->image;
    hold(kPicturePath);
    tapPicture();
    refuse(kPicturePath);
    EXPECT_EQ(block->signString, sign);
    EXPECT_EQ(block->imageCodeImageView->image, picture);
    EXPECT_TRUE(ui.alertText().empty());
}

TEST_F(CodeBlockTest, ASignReplyWithAFailureCodeStillLoadsItsSign) {
    const auto sign = service.call(kSignPath, {})["data"]["sign"].get<std::string>();
    service.setNextReply(kSignPath, "U02099", "动态码服务繁忙", {{"sign", sign}});
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(block->signString, sign);
    EXPECT_TRUE(block->imageCodeImageView->image);
    EXPECT_EQ(alertMessage(), "动态码服务繁忙");  // the model's
    EXPECT_TRUE(dismissTheOnlyAlert());
}

// A refused sign says why, whether its code numbers the refusal ("KX…") or not.
TEST_F(CodeBlockTest, ARefusedSignShowsTheServersMessageWhateverItsCode) {
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    for (const char* code : {"U02099", "KX2001"}) {
        SCOPED_TRACE(code);
        service.setNextReply(kSignPath, code, "动态码服务繁忙");
        tapPicture();
        EXPECT_EQ(alertMessage(), "动态码服务繁忙");
        EXPECT_TRUE(dismissTheOnlyAlert());
    }
}

TEST_F(CodeBlockTest, WithoutASignNothingIsSentAndANewPictureIsFetched) {
    hold(kPicturePath);
    ASSERT_TRUE(ui.tap("立即注册"));
    ui.settle();
    refuse(kPicturePath);
    block = top<RegisterOneViewController>()->codeBlock;
    ASSERT_TRUE(block->signString.empty());
    const auto signs = count(kSignPath);
    requestCode(kFreeMobile);
    EXPECT_EQ(alertMessage(), "参数不全");
    EXPECT_TRUE(dismissTheOnlyAlert());
    EXPECT_EQ(count("common/sms/send_with_image"), 0);
    EXPECT_EQ(count(kSignPath), signs + 1);
    EXPECT_FALSE(block->gbverifyButton->isCounting());
}

TEST_F(CodeBlockTest, ALostSessionBringsOnlyTheSessionDropsMessage) {
    auto screen = openScreen();
    ASSERT_TRUE(screen);
    service.setNextReply("common/sms/send_with_image", "CM0001", "登录已失效，请重新登录");
    const auto signs = count(kSignPath);
    requestCode(kFreeMobile);
    EXPECT_EQ(alertMessage(), "登录已失效，请重新登录");
    EXPECT_TRUE(dismissTheOnlyAlert());
    EXPECT_EQ(count(kSignPath), signs);
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
}

TEST(GetCodeImageVCModelTest, OnlyTheServersRefusalsWithAMessageAreTheModelsToShow) {
    auto result = [](int code, const char* message, std::optional<std::string> serverCode) {
        NetWorkRemindResult r;
        r.code = code;
        r.message = message;
        r.serverCode = std::move(serverCode);
        return r;
    };
    EXPECT_TRUE(GetCodeImageVCModel::showsFailure(result(1001, "动态码错误", "U02042")));
    EXPECT_TRUE(GetCodeImageVCModel::showsFailure(result(2001, "动态码错误", "KX2001")));
    EXPECT_FALSE(GetCodeImageVCModel::showsFailure(result(1001, " \t", "U02042")));
    EXPECT_FALSE(GetCodeImageVCModel::showsFailure(result(1001, "参数不全", "00000")));
    EXPECT_FALSE(GetCodeImageVCModel::showsFailure(result(10000, "网络请求出错啦!", std::nullopt)));
    EXPECT_FALSE(GetCodeImageVCModel::showsFailure(result(1006, "", std::nullopt)));
    EXPECT_FALSE(GetCodeImageVCModel::showsFailure(result(1000, "成功", "KX0000")));
}

}  // namespace
}  // namespace account_test
