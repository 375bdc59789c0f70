// The two user centres and the older personal settings list through the driver against the lock
// service emulator in process: the header's image and nickname, the rows and the screens they open,
// the photo from the picker shrunk, kept and uploaded with each outcome, the older centre's sign-out,
// and the older list's rows and refreshes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/AboutViewController.h"
#include "Classes/ViewControllers/Account/ChangeIphoneNmuberViewController.h"
#include "Classes/ViewControllers/Account/ChangeNameViewController.h"
#include "Classes/ViewControllers/Account/ChangePassWordViewController.h"
#include "Classes/ViewControllers/Account/HFUserSettingViewCtr.h"
#include "Classes/ViewControllers/Account/PeopleCenterViewController.h"
#include "Classes/ViewControllers/Account/PeopleSettingViewController.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/SoftwareUpgradeTableViewCell.h"
#include "Peers/LockService/HeadImageRoutes.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"
#include "tests/support/FileText.h"

namespace {

using namespace account_test;
using platform::ImagePickerController;

// The path stays relative because the hold, release, canned-reply and count helpers use it as
// their key; lastUpload puts kBase in front of it to match the full address of a request.
constexpr const char* kCentreUploadPath = "common/user/edit_header.do";

// A photo of width × height pixels, grey, with a red square of a tenth of its height at the top left
// of its stored pixels, so a turn shows.
ImagePtr photoOf(int width, int height, Image::Orientation orientation = Image::Orientation::Up) {
    // Four bytes a pixel, all 128. The width is widened to size_t before the product, so the size
    // is never worked out in int; 3000 × 2000 needs 24,000,000 bytes.
    Bitmap bitmap{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 128)};
    // Only the first byte of a pixel, its red, is raised, so green and blue stay at 128 and later
    // checks must read the red byte alone. A height of 2000 gives a square of 200 pixels a side,
    // which is still 20 after the shrink to a tenth. Below a height of 10, as with the 8 × 6
    // photo, the loops do not run and the photo is plain grey.
    for (int y = 0; y < height / 10; ++y)
        for (int x = 0; x < height / 10; ++x)
            bitmap.rgba[(static_cast<std::size_t>(y) * width + x) * 4] = 255;
    return Image::fromBitmap(std::move(bitmap))->oriented(orientation);
}

// Each test starts signed in, with an account, a nickname and a number stored. The screens read
// those values from the store, so a test that needs others saves or removes them before it opens a
// screen.
class UserCentreTest : public AccountFormTest {
  protected:
    void SetUp() override {
        AccountFormTest::SetUp();
        // Rows name their target by class name, so a screen has to be registered here before a row
        // or ScreenMakers::make can open it.
        ScreenMakers::registerScreens<PeopleCenterViewController, PeopleSettingViewController,
                                      HFUserSettingViewCtr, ChangePassWordViewController, AboutViewController,
                                      ChangeNameViewController, ChangeIphoneNmuberViewController>();
        service.setLinkBaseURL(kBase);
        // The "1" given here is the user id that the newer centre later has to send as user_id,
        // and the token is what both centres have to send as access_token.
        token = testing_support::storeSignIn(service, kMobile, "1", kPassword);
        // The account and the phone number hold the same text while the nickname differs, so a row
        // that shows the nickname in place of the account fails its check.
        SaveUserDataHelp::saveUserMessage(kMobile, "userName");
        SaveUserDataHelp::saveUserMessage("演示用户", "nickName");
        SaveUserDataHelp::saveUserMessage(kMobile, "iphoneNumber");
    }
    template <class T>
    std::shared_ptr<T> open() {
        // className is asked of a throwaway object, so T must be constructible without arguments;
        // the screen under test is the one push returns.
        return push<T>(T().className());
    }
    // Returns the events recorded since the last call and moves the mark to the end: with 5 seen
    // and 7 recorded it returns the last two. A call whose result is dropped therefore serves as a
    // reset before the part under test. The recorded list must not shrink between calls, since the
    // mark is used as an offset into it.
    std::vector<std::string> newEvents() {
        const auto all = platform::StatisticsClient::shared().eventIds();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seenEvents), all.end());
        seenEvents = all.size();
        return fresh;
    }
    // Taps the head image and chooses the entry of the photo sheet; the picker, when one opens.
    std::shared_ptr<ImagePickerController> choosePhotoSource(const ViewControllerPtr& centre,
                                                             const std::string& entry) {
        EXPECT_TRUE(ui.tap("headBlock")) << ui.error();
        // The sheet has to be up before its entry can be tapped, and the entry's own screen before
        // it can be read, hence a settle after each tap.
        ui.settle();
        EXPECT_TRUE(ui.tap(entry)) << ui.error() << ui.dump();
        ui.settle();
        // The cast gives null when something other than a picker is presented, such as the alert
        // about a missing camera; the camera test relies on that.
        return std::dynamic_pointer_cast<ImagePickerController>(centre->presentedViewController());
    }
    // Picks the photo from the library and lets the upload's reply come.
    void pickPhoto(const ViewControllerPtr& centre, const ImagePtr& photo) {
        auto picker = choosePhotoSource(centre, user_centre::kPickPhoto);
        // An ASSERT leaves only this helper, not the test that called it, so the caller goes on to
        // its own checks after a failure here.
        ASSERT_TRUE(picker) << ui.dump();
        EXPECT_EQ(picker->sourceType(), platform::ImagePickerSourceType::PhotoLibrary);
        EXPECT_FALSE(picker->allowsEditing);
        picker->pick(photo);
        // When the test has held the upload path, this returns with the request still waiting,
        // which is how the busy sign can be seen.
        ui.settle();
    }
    // The multipart request of the newest upload.
    platform::URLRequest lastUpload() const {
        // Walks from the newest request back, so earlier uploads of the same test are passed over.
        // With no match the result is an empty request, whose method is not POST.
        for (auto it = transport->requests().rbegin(); it != transport->requests().rend(); ++it)
            if (it->url == std::string(kBase) + kCentreUploadPath) return *it;
        return {};
    }
    // The name change on top was given the stored number and nickname; the number change on top the
    // number and its first stage.
    void expectChangeScreenGivenTheStore(const std::string& nickName) {
        // Each block checks only when its screen is on top, so with neither there nothing is
        // checked. Callers compare the top of the stack first.
        if (auto name = top<ChangeNameViewController>()) {
            EXPECT_EQ(name->name, nickName);
            EXPECT_EQ(name->mobile, kMobile);
        }
        if (auto number = top<ChangeIphoneNmuberViewController>()) {
            EXPECT_EQ(number->iphoneNumer, kMobile);
            EXPECT_EQ(number->count, 1);
        }
    }
    // The back button of the bar an older screen draws itself.
    ViewPtr ownBarBackButton() {
        // Without a bar the loop runs over an empty list and the result is null. With several
        // buttons the first in subview order wins.
        auto bar = ui.find("navBarView");
        for (const auto& view : bar ? bar->subviews() : std::vector<ViewPtr>{})
            if (std::dynamic_pointer_cast<Button>(view)) return view;
        return nullptr;
    }
    // Asks the service itself, not the local store, so it shows whether an upload reached the
    // account; without an image the result is an empty string.
    std::string profileHeadImage() {
        return service.call("common/user/view.do", {{"access_token", token}, {"phone_sn", "SN"}})["data"]
            .value("header_img", "");
    }

    std::string token;
    // How many events newEvents has already handed out; it starts at 0, so the first call returns
    // whatever the shared client holds by then.
    std::size_t seenEvents = 0;
};

// --- The header ------------------------------------------------------------------------------------

TEST_F(UserCentreTest, TheHeaderShowsTheStoredOrLocalImageOrTheAvatar) {
    // A head image on the service, for the address that loads.
    ASSERT_EQ(service.call(kCentreUploadPath, {{"access_token", token}},
                           {{"file", "a.png", "image/jpeg", photoOf(8, 6)->jpegData(1.0)}})["rlt_code"],
              "KX0000");
    // The address the service gives for the image just uploaded. It loads an 8 × 6 image, a size
    // no local file here has, so the source of the shown image can be told from its size.
    const auto served = profileHeadImage();
    struct Case {
        const char* what;
        std::string url;
        std::optional<Size> localFile;
        std::string shown;  // the image's name, or its size in pixels
    };
    // The cases fix the order of choice. An address of spaces and tabs counts as none, so the
    // local file is shown; a real address that fails to load gives the avatar even though a local
    // file exists.
    const Case cases[] = {
        {"no address, no file", "", std::nullopt, "default_avatar.png"},
        {"blank address, a file", " \t", Size{30, 20}, "30x20"},
        {"an address that fails", std::string(kBase) + "common/user/head_image?id=999", Size{30, 20},
         "default_avatar.png"},
        {"an address that loads", served, std::nullopt, "8x6"},
    };
    for (const char* centreName : {"PeopleCenterViewController", "HFUserSettingViewCtr"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(centreName) + ": " + c.what);
            SaveUserDataHelp::saveUserMessage(c.url, "userHeadImg");
            // The file and the stored address outlast a case, so both are set anew each time.
            // Removing a file that does not exist is no error.
            std::filesystem::remove(user_centre::headImagePath());
            if (c.localFile) {
                std::filesystem::create_directories(platform::Paths::documents());
                // The stream is a temporary, so it is flushed and closed at the end of this
                // statement, before the screen reads the file.
                std::ofstream(user_centre::headImagePath(), std::ios::binary)
                    << photoOf(int(c.localFile->width), int(c.localFile->height))->jpegData(1.0);
            }
            // The second centre uses the same addresses as the first; without an empty cache it
            // could show an image the first one loaded.
            WebImageCache::shared()->clear();
            nav->push(ScreenMakers::make(centreName), false);
            ui.settle();
            auto head = std::dynamic_pointer_cast<WebImageView>(ui.find("userHeadView"));
            ASSERT_TRUE(head);
            // The image loads asynchronously, so its final state can be judged only after loading
            // has ended, in success or failure.
            ASSERT_TRUE(runUntil([&] { return !head->isLoading(); }));
            ASSERT_TRUE(head->image);
            EXPECT_EQ(head->image->describe(), c.shown);
            EXPECT_EQ(head->image->orientation(), Image::Orientation::Up);
            nav->pop(false);
            ui.settle();
        }
    }
}

TEST_F(UserCentreTest, BothHeadersShowTheNicknameAndFollowTheNameChange) {
    for (const char* centreName : {"PeopleCenterViewController", "HFUserSettingViewCtr"}) {
        SCOPED_TRACE(centreName);
        // The first centre's pass leaves the new name in the store, so the starting name is saved
        // again for the second.
        SaveUserDataHelp::saveUserMessage("演示用户", "nickName");
        nav->push(ScreenMakers::make(centreName), false);
        ui.settle();
        auto label = std::dynamic_pointer_cast<Label>(ui.find("headerLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "演示用户");
        EXPECT_TRUE(label->adjustsFontSizeToFitWidth);
        SaveUserDataHelp::saveUserMessage("新名字", "nickName");
        // The notification carries no name: the new one must be in the store before the post. The
        // label is read straight after with no settle, so the header has to follow within the post
        // itself.
        platform::NotificationCenter::defaultCenter().post(user_centre::kNameChanged);
        EXPECT_EQ(label->text(), "新名字");
        nav->pop(false);
        ui.settle();
    }
}

// --- The rows --------------------------------------------------------------------------------------

TEST_F(UserCentreTest, TheOlderCentresRowsOpenTheirScreensAfterTheirEvents) {
    auto centre = open<PeopleCenterViewController>();
    ASSERT_TRUE(centre);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(dumpHas("\"个人中心\""));
    // Drops what sign-in and opening the screen may have recorded, so the first row is compared
    // with its own events only.
    newEvents();
    struct Row {
        const char *icon, *text, *screen;
        std::vector<std::string> events;
    };
    // The empty list of the last row is a check too: opening that screen must record nothing.
    const Row rows[] = {
        {"setting_change", "个人设置", "PeopleSettingViewController", {"050201"}},
        {"setting_aiffem_passWord", "更改登录密码", "ChangePassWordViewController", {"050301"}},
        {"setting_soft_upgrade", "关于", "AboutViewController", {}},
    };
    ASSERT_EQ(centre->tableView->numberOfRows(0), 3);
    EXPECT_EQ(centre->tableView->name, "peopleCenterTableView");
    for (int index = 0; index < 3; ++index) {
        const auto& row = rows[index];
        SCOPED_TRACE(row.text);
        auto cell = std::dynamic_pointer_cast<SoftwareUpgradeTableViewCell>(
            centre->tableView->cellForRow({0, index}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "oneKeyCell");
        EXPECT_EQ(cell->frame().height(), 60);
        EXPECT_EQ(cell->iconView->image->name(), row.icon);
        EXPECT_EQ(cell->nameLabel()->text(), row.text);
        EXPECT_FALSE(cell->arrowView->isHidden());
        EXPECT_EQ(centre->dataArray[index]["Controller"], row.screen);
        ASSERT_TRUE(ui.tap(row.text)) << ui.error();
        ui.settle();
        EXPECT_EQ(stack().back(), row.screen);
        EXPECT_EQ(newEvents(), row.events);
        // Goes back to the centre so the next row can be tapped; the events were read before this,
        // so the return cannot add to the row's list.
        nav->popTo(centre, false);
        ui.settle();
    }
    // The tap reads the row's entry at that moment, so changing the array is enough and the table
    // needs no reload.
    centre->dataArray[2]["Controller"] = "NoSuchViewController";
    ASSERT_TRUE(ui.tap("关于")) << ui.error();
    ui.settle();
    EXPECT_EQ(stack().back(), "PeopleCenterViewController") << "a name of no screen does nothing";
    // The navigation bar is hidden on this screen, so the way back is the button in its own bar.
    // The sign-in screen lies beneath it.
    ASSERT_TRUE(ui.tap(ownBarBackButton())) << ui.error();
    ui.settle();
    EXPECT_EQ(stack().back(), "LogInViewController");
}

TEST_F(UserCentreTest, TheNewerCentresRowsShowTheAccountAndTheNumberAndOpenTheirChanges) {
    SaveUserDataHelp::saveUserMessage("小明", "nickName");
    auto centre = open<HFUserSettingViewCtr>();
    ASSERT_TRUE(centre);
    newEvents();
    EXPECT_TRUE(dumpHas("\"个人设置\""));
    ASSERT_EQ(centre->tableView->numberOfRows(0), 2);
    struct Row {
        const char *title, *right, *screen;
    };
    // Both right-hand texts are the number, the first because it is the stored account. The
    // nickname does not appear in the row but is handed to the name change that it opens.
    const Row rows[] = {{"姓名", kMobile, "ChangeNameViewController"},
                        {"手机号", kMobile, "ChangeIphoneNmuberViewController"}};
    for (int index = 0; index < 2; ++index) {
        const auto& row = rows[index];
        SCOPED_TRACE(row.title);
        auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(centre->tableView->cellForRow({0, index}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height(), 55);
        EXPECT_EQ(cell->customLeftTitleLabel()->text(), row.title);
        EXPECT_EQ(cell->customRightTitleLabel()->text(), row.right) << "the account, not the nickname";
        EXPECT_EQ(cell->customImageView()->image->name(), "setting_change");
        EXPECT_EQ(cell->customLeftTitleLabel()->font.name, "Roboto Condensed");
        ASSERT_TRUE(ui.tap(row.title)) << ui.error();
        ui.settle();
        EXPECT_EQ(stack().back(), row.screen);
        expectChangeScreenGivenTheStore("小明");
        nav->popTo(centre, false);
        ui.settle();
    }
    // Nothing has read the events since the reset above, so this one check covers both rows and
    // the screens they opened.
    EXPECT_TRUE(newEvents().empty()) << "the newer centre records nothing";
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(stack().back(), "LogInViewController");
}

// --- The photo -------------------------------------------------------------------------------------

TEST_F(UserCentreTest, ThePhotoSourcesComeInEachCentresOrderAndNeedACamera) {
    auto older = open<PeopleCenterViewController>();
    ASSERT_TRUE(ui.tap("headBlock")) << ui.error();
    ui.settle();
    auto sheet = std::dynamic_pointer_cast<AlertController>(older->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), AlertController::Style::ActionSheet);
    // The titles are compared as one ordered list: the older centre adds its cancel entry first,
    // before the camera and the library.
    std::vector<std::string> titles;
    for (const auto& action : sheet->actions()) titles.push_back(action->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"取消", "打开照相机", "从手机相册获取"}));
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.settle();
    EXPECT_FALSE(older->presentedViewController());

    // The setting stays at "0" until it is set to "1" further down, so the newer centre's first
    // try also runs without a camera.
    platform::Settings::shared().set(platform::kPhotoCameraSetting, "0");
    EXPECT_FALSE(choosePhotoSource(older, user_centre::kTakePhoto));
    EXPECT_EQ(alertMessage(), "没有照相机");
    ASSERT_TRUE(ui.pressAlert("确定"));
    nav->pop(false);
    ui.settle();

    auto newer = open<HFUserSettingViewCtr>();
    ASSERT_TRUE(ui.tap("headBlock")) << ui.error();
    ui.settle();
    const auto dump = ui.dump();
    // A title that is missing gives npos, the largest value. A missing camera fails the first
    // comparison and a missing library the second, but a missing cancel would pass both, hence the
    // separate check for it.
    const auto camera = dump.find("打开照相机"), library = dump.find("从手机相册获取"),
               cancel = dump.find("取消");
    ASSERT_NE(cancel, std::string::npos) << dump;
    EXPECT_LT(camera, library);
    EXPECT_LT(library, cancel) << "the cancel button comes last";
    ASSERT_TRUE(ui.tap("打开照相机")) << ui.error();
    ui.settle();
    EXPECT_EQ(alertMessage(), "没有照相机");
    ASSERT_TRUE(ui.pressAlert("确定"));
    platform::Settings::shared().set(platform::kPhotoCameraSetting, "1");
    auto picker = choosePhotoSource(newer, user_centre::kTakePhoto);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), platform::ImagePickerSourceType::Camera);
    picker->cancel();
    ui.settle();
    EXPECT_FALSE(newer->presentedViewController());
    EXPECT_EQ(count(kCentreUploadPath), 0) << "a cancel sends nothing";
}

TEST_F(UserCentreTest, AnUploadedPhotoIsATenthUprightJpegSentWithEachCentresFields) {
    struct Case {
        const char* centre;
        Image::Orientation orientation;
        Size sent;
        std::map<std::string, std::string> fields;
    };
    // The photo is stored as 3000 × 2000, so a tenth is 300 × 200. Turned to the right it has to
    // be made upright, which swaps the sides to 200 × 300. The token's value is left blank here,
    // since it is known only once the test has signed in.
    const Case cases[] = {
        {"PeopleCenterViewController", Image::Orientation::Up, {300, 200}, {{"access_token", ""}}},
        {"HFUserSettingViewCtr",
         Image::Orientation::Right,
         {200, 300},
         {{"access_token", ""}, {"user_id", "1"}, {"phone_sn", "SN"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre);
        nav->push(ScreenMakers::make(c.centre), false);
        ui.settle();
        auto centre = nav->topViewController();
        auto posts = countPosts(user_centre::kHeadImageChanged);
        // The reply is held before the photo is picked; otherwise it could come during the settle
        // in pickPhoto and the busy sign would be gone before the check.
        hold(kCentreUploadPath);
        pickPhoto(centre, photoOf(3000, 2000, c.orientation));
        EXPECT_FALSE(centre->presentedViewController()) << "the picker is gone before the upload";
        EXPECT_TRUE(ui.exists("<busy>"));
        release(kCentreUploadPath);
        ui.settle();
        EXPECT_FALSE(ui.exists("<busy>"));

        const auto request = lastUpload();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.timeout, 60);
        EXPECT_EQ(request.header("Charset"), "utf-8");
        // Gathers the plain fields only, as a part with a file name is the photo. The token is
        // blanked to match the table and compared by value just below, so a missing or additional
        // field still shows in the map.
        std::map<std::string, std::string> fields;
        for (const auto& part : request.parts)
            if (part.filename.empty()) fields[part.name] = part.name == "access_token" ? "" : part.data;
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(lastForms[kCentreUploadPath]["access_token"], token);
        ASSERT_EQ(request.parts.back().name, "file");
        // The stored account, then "headImage.png", then a further ".png"; the bytes inside are
        // nevertheless JPEG.
        EXPECT_EQ(request.parts.back().filename, "13800138000headImage.png.png");
        EXPECT_EQ(request.parts.back().contentType, "multipart/form-data");
        auto sent = Image::fromData(request.parts.back().data);
        ASSERT_TRUE(sent && sent->bitmap());
        EXPECT_EQ(sent->size(), c.sent);
        // The local copy and the uploaded part must be the same bytes, so the shrunk image is
        // encoded once for both.
        EXPECT_EQ(testing_support::fileText(user_centre::headImagePath()), request.parts.back().data);
        // The red corner of the stored pixels shows at the top right once a right-turned photo stands.
        const auto& pixels = *sent->bitmap();
        // Reads the top row only. Upright, red is at x = 0 and grey at 299; for the turned photo,
        // 200 wide, red is at 199 and grey at 0. The limits 240 and 140 leave room for JPEG loss
        // around 255 and 128.
        const int redX = c.orientation == Image::Orientation::Up ? 0 : pixels.width - 1;
        EXPECT_GT(pixels.rgba[static_cast<std::size_t>(redX) * 4], 240);
        EXPECT_LT(pixels.rgba[static_cast<std::size_t>(pixels.width - 1 - redX) * 4], 140);

        // A whole day, 86,400 seconds, is run so that a dialog closed by a timer would be noticed.
        runFor(24 * 3600);
        EXPECT_EQ(alertMessage(), "上传图片成功") << "the dialog stays until closed";
        auto head = std::dynamic_pointer_cast<WebImageView>(ui.find("userHeadView"));
        EXPECT_EQ(head->image->size(), c.sent);
        EXPECT_EQ(*posts, 1);
        EXPECT_NE(profileHeadImage(), "");
        ASSERT_TRUE(ui.pressAlert("确定"));
        nav->pop(false);
        ui.settle();
    }
}

TEST_F(UserCentreTest, ARefusalShowsNothingAndAFailureShowsItsMessage) {
    auto centre = open<PeopleCenterViewController>();
    auto posts = countPosts(user_centre::kHeadImageChanged);
    struct Case {
        const char* what;
        std::function<void()> answer;
        const char* shown;
    };
    // A JSON reply without the success code shows no message, while the three without a usable
    // reply show the error text. The last body carries KX0000 under status 500, so the success
    // code must not outweigh the HTTP status.
    const Case cases[] = {
        {"another code", [&] { service.setNextReply(kCentreUploadPath, "KX1005", "上传失败"); }, ""},
        {"no code",
         [&] {
             canned[kCentreUploadPath] = Json{{"rlt_msg", "?"}};
         },
         ""},
        {"no reply", [&] { hold(kCentreUploadPath); }, "上传头像出错"},
        {"not JSON", [&] { hold(kCentreUploadPath); }, "上传头像出错"},
        {"an HTTP error", [&] { hold(kCentreUploadPath); }, "上传头像出错"},
    };
    // Each case has its own width, so the kept file tells which case wrote it: 1000 gives 100,
    // 1100 gives 110. A file left from the case before would fail the check.
    int width = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A canned reply stays in force, so the one from the "no code" case would otherwise answer
        // the cases after it.
        canned.clear();
        c.answer();
        pickPhoto(centre, photoOf(width, 500));
        const std::string what = c.what;
        // The first two cases hold nothing, so the list is empty and the loop does nothing; their
        // reply has already come inside pickPhoto.
        for (auto& h : held[kCentreUploadPath]) {
            if (what == "no reply") h.reply.fail(platform::url_error::make(platform::url_error::kTimedOut));
            if (what == "not JSON") h.reply.respond(200, "<html>");
            if (what == "an HTTP error") h.reply.respond(500, "{\"rlt_code\":\"KX0000\"}");
        }
        held.erase(kCentreUploadPath);
        ui.settle();
        EXPECT_EQ(alertMessage(), c.shown);
        // An empty text means no alert is up, so there is none to close. An open one must be
        // closed before the next case taps the head image.
        if (*c.shown) {
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        EXPECT_FALSE(ui.exists("<busy>"));
        EXPECT_EQ(centre->userHeadView->image->name(), "default_avatar.png")
            << "the head view keeps its image";
        auto kept = Image::fromData(testing_support::fileText(user_centre::headImagePath()));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->size().width, width / 10) << "the local file is replaced all the same";
        width += 100;
    }
    // One counter spans all five cases: no failed upload may announce a new head image.
    EXPECT_EQ(*posts, 0);
}

// The file name comes from the stored account, which is server data: whatever it holds, the name
// the service receives over HTTP is the account without the characters that could end or add a
// header line.
TEST_F(UserCentreTest, TheFileNameCannotBreakThePartHeader) {
    // Swaps the in-process transport for a real HTTP connection to the emulator, so the part
    // header is written out as text and parsed again, the only way a broken one would show.
    uninstallService();
    ASSERT_GT(service.start(), 0);
    platform::Settings::shared().set(kServiceBaseURLSetting, service.baseURL());
    lockservice::FileParts received;
    lockservice::Form form;
    // Replaces the upload route with one that keeps what arrived and reports success; both copies
    // are read only after the reply has come.
    service.uploadRoute(
        kCentreUploadPath,
        [&](const lockservice::Form& f, const lockservice::FileParts& files, const lockservice::Session&) {
            received = files;
            form = f;
            return lockservice::success();
        });
    struct Case {
        std::optional<std::string> account;
        std::string fileName;
    };
    // Quotes, slashes, backslashes and control characters go, the rest stays, Chinese letters
    // included: "..\../etc/passwd" loses one backslash and two slashes and becomes
    // "....etcpasswd". The tab case has ten characters, so the length 11 takes in the literal's
    // closing zero byte as well, which must also be dropped. With no account only the fixed ending
    // is left.
    const Case cases[] = {
        {std::nullopt, "headImage.png.png"},
        {"13800138000", "13800138000headImage.png.png"},
        {"张三", "张三headImage.png.png"},
        {"a\"; name=\"evil", "a; name=evilheadImage.png.png"},
        {"a\r\nContent-Type: text/html\r\n\r\nx", "aContent-Type: texthtmlxheadImage.png.png"},
        {"..\\../etc/passwd", "....etcpasswdheadImage.png.png"},
        {std::string("tab\there\x01\x7f", 11), "tabhereheadImage.png.png"},
    };
    std::filesystem::create_directories(platform::Paths::documents());
    const auto jpeg = photoOf(20, 10)->jpegData(1.0);
    // The file is written directly, past the picker and its shrinking, so the bytes received can
    // be compared with exactly these.
    std::ofstream(user_centre::headImagePath(), std::ios::binary) << jpeg;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        // SetUp has stored an account, so the case without one must remove it, not merely skip the
        // save.
        if (c.account)
            SaveUserDataHelp::saveUserMessage(*c.account, "userName");
        else
            SaveUserDataHelp::removeUser("userName");
        EXPECT_EQ(user_centre::uploadFileName(c.account), c.fileName);
        received.clear();
        // The outer optional says whether the callback ran, the inner one whether it brought a
        // reply. With a single optional, a failed upload would look like one still under way.
        std::optional<std::optional<Json>> reply;
        auto task = user_centre::uploadHeadImage(user_centre::headImagePath(), {{"access_token", token}},
                                                 [&](std::optional<Json> r) { reply = std::move(r); });
        // The reply crosses a real connection, so it is waited for, with a limit of 30.
        ASSERT_TRUE(runUntil([&] { return reply.has_value(); }, 30));
        ASSERT_TRUE(reply->has_value());
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].name, "file");
        EXPECT_EQ(received[0].filename, c.fileName);
        EXPECT_EQ(received[0].contentType, "multipart/form-data");
        EXPECT_EQ(received[0].data, jpeg);
        EXPECT_EQ(form, (lockservice::Form{{"access_token", token}})) << "no field was added";
    }
    service.stop();
}

// --- The older centre's sign-out --------------------------------------------------------------------

TEST_F(UserCentreTest, TheOlderSignOutAsksThenDropsTheSessionWithoutARequest) {
    open<PeopleCenterViewController>();
    newEvents();
    // The number of requests before the sign-out; the equal number at the end proves that neither
    // the refusal nor the consent sent one.
    const auto sent = paths.size();
    ASSERT_TRUE(ui.tap("退出")) << ui.error();
    // The event belongs to the tap, not to the answer: it is recorded while the question is still
    // open, even though this first one is refused.
    EXPECT_EQ(newEvents(), std::vector<std::string>{"050601"});
    EXPECT_NE(ui.alertText().find("你是否确定注销，注销后所有的用户信息都将会没有"), std::string::npos);
    ASSERT_TRUE(ui.pressAlert("取消"));
    ui.settle();
    EXPECT_EQ(stack().back(), "PeopleCenterViewController");
    EXPECT_EQ(SaveUserDataHelp::readUserText("token"), token);

    ASSERT_TRUE(ui.tap("退出")) << ui.error();
    // A silent sign-in renews the token while the question is open: the answer still ends the session.
    SaveUserDataHelp::saveUserMessage("renewed-token", "token");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    // The whole stack is compared, so the centre must be gone and not just covered by the sign-in
    // screen.
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_FALSE(SaveUserDataHelp::readUserText("token"));
    EXPECT_EQ(paths.size(), sent) << "no request";
}

// --- The older personal settings list ----------------------------------------------------------------

TEST_F(UserCentreTest, TheOlderListShowsItsRowsAndOpensTheTwoChanges) {
    SaveUserDataHelp::saveUserMessage("小明", "nickName");
    auto list = open<PeopleSettingViewController>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(dumpHas("\"个人设置\""));
    EXPECT_FALSE(list->settingTableView->scrollEnabled);
    struct Row {
        const char *left, *right, *icon;
        bool arrow;
        const char* screen;
    };
    // The account row cannot be changed: it has no arrow and no click effect, and a tap leaves the
    // list on top, so its expected screen is the list itself.
    const Row rows[] = {
        {"用户名", kMobile, "default_changeName", false, "PeopleSettingViewController"},
        {"姓名", "小明", "default_changeName", true, "ChangeNameViewController"},
        {"手机号码", kMobile, "setting_iphonenumber", true, "ChangeIphoneNmuberViewController"},
    };
    ASSERT_EQ(list->settingTableView->numberOfRows(0), 3);
    EXPECT_EQ(list->mobile, kMobile);
    for (int index = 0; index < 3; ++index) {
        const auto& row = rows[index];
        SCOPED_TRACE(row.left);
        auto cell = std::dynamic_pointer_cast<PeopleSettingTableViewCell>(
            list->settingTableView->cellForRow({0, index}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->frame().height(), 70);
        EXPECT_EQ(cell->letfLabel->text(), row.left);
        EXPECT_EQ(cell->rightLabel->text(), row.right);
        EXPECT_EQ(cell->headImg->image->name(), row.icon);
        EXPECT_EQ(cell->arrowImg->isHidden(), !row.arrow);
        EXPECT_EQ(cell->isCilckEffect(), row.arrow);
        EXPECT_EQ(cell->letfLabel->font, (Font{"Roboto Condensed", 15}));
        EXPECT_EQ(cell->customPaperView()->superview(), cell->bgView);
        ASSERT_TRUE(ui.tap(row.left)) << ui.error();
        ui.settle();
        EXPECT_EQ(stack().back(), row.screen);
        expectChangeScreenGivenTheStore("小明");
        // For the account row the list is already on top, and this call changes nothing that the
        // next row depends on.
        nav->popTo(list, false);
        ui.settle();
    }
    ASSERT_TRUE(ui.tap(ownBarBackButton())) << ui.error();
    ui.settle();
    EXPECT_EQ(stack().back(), "LogInViewController");
}

TEST_F(UserCentreTest, TheOlderListRebuildsOnBothChangesAndShowsNothingForWhatIsNotStored) {
    SaveUserDataHelp::removeUser("userName");
    SaveUserDataHelp::removeUser("nickName");
    auto list = open<PeopleSettingViewController>();
    // The cell is fetched again on each call because a rebuild may replace it. A missing cell
    // gives "no cell", so it cannot pass for a row with empty text.
    auto rightText = [&](int row) {
        auto cell = std::dynamic_pointer_cast<PeopleSettingTableViewCell>(
            list->settingTableView->cellForRow({0, row}));
        return cell ? cell->rightLabel->text() : std::string("no cell");
    };
    EXPECT_EQ(rightText(0), "");
    EXPECT_EQ(rightText(1), "");
    struct Case {
        const char *notification, *key, *value;
        int row;
    };
    const Case cases[] = {{"changeNameSucessNotification", "nickName", "新名字", 1},
                          {"changeIphoneNumberSucessNotification", "iphoneNumber", "13900139000", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notification);
        // The value is stored before the post because the notification brings none; the list has
        // to read the store again when it rebuilds.
        SaveUserDataHelp::saveUserMessage(c.value, c.key);
        platform::NotificationCenter::defaultCenter().post(c.notification);
        ui.settle();
        EXPECT_EQ(rightText(c.row), c.value);
    }
    // The field must follow as well as the row, because the first row's test expects it to hold
    // the stored number.
    EXPECT_EQ(list->mobile, "13900139000");

    // The cell redraws a new dictionary only: the same object again changes nothing.
    auto cell = PeopleSettingTableViewCell::create();
    // A local dictionary, not the fixture's table of held requests that has the same name. It is
    // shared, so the test can change it after the cell has been given it.
    auto held =
        std::make_shared<nlohmann::json>(nlohmann::json{{"userLeftLable", "姓名"}, {"userRightLabel", "甲"}});
    cell->setModelDic(held);
    (*held)["userRightLabel"] = "乙";
    cell->setModelDic(held);
    EXPECT_EQ(cell->rightLabel->text(), "甲");
    // Copies the present content into a new object. The text is the same "乙" the cell ignored a
    // moment ago, so it is the new object, not the content, that brings the redraw.
    cell->setModelDic(makeCellDictionary(*held));
    EXPECT_EQ(cell->rightLabel->text(), "乙");
}

}  // namespace
