// The two address editors of the current lock through the driver against the lock service emulator
// in process, over a small region table: the preselection of a stored code, the cascade, the region
// text and code, the picker sheet, the save with what it sends and stores once "修改成功" is closed, the
// refusals, and the older editor's head row, checks and notification.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/LockSettings/HFAddressViewController.h"
#include "Classes/ViewControllers/LockSettings/LocationPickerVC.h"
#include "tests/support/RegionFixture.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceScreenTest.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

// Serves as the request path and as the key into `lastForms` and count(), so it must match the
// path the editors use exactly.
constexpr const char* kEditPath = "lock/edit.do";
// The names under which ScreenMakers makes the two editors. Tests that hold for both loop over
// them and use them as trace labels.
constexpr const char* kNewer = "HFAddressViewController";
constexpr const char* kOlder = "LocationPickerVC";

// The owner (7) of the networked lock 5 and a member (8) without the right to manage it.
const Json kAddressSeed = testing_support::SeedWorld("2")
                              .users({{"8", "member"}})
                              .front({{"remark_name", "前门"}})
                              .member("8", {{"valid_from", "0"}})
                              .json();

// Keeps three views of one address comparable: the editor's controls, the phone's stored user data
// and the service's record. holdAddress() sets the last two alike, storeAddress() and
// setOnService() set one of them, and stored() and onService() read them back. Most cases prepare
// the data, then call open(), because the editor takes its starting address when it opens. Between
// rounds of a loop the tests drop `nav` so that the next editor starts afresh.
class LockAddressScreenTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        // The region table stands before any editor opens, since the wheels and the preselection
        // are built from it.
        regions = std::make_unique<testing_support::RegionFixture>();
        service.seed(kAddressSeed);
        ScreenMakers::registerScreens<HFAddressViewController>();
        ScreenMakers::registerScreens<LocationPickerVC>();
        signIn("owner", "7");
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        SaveUserDataHelp::saveUserMessage("20", "status");
    }
    void TearDown() override {
        // The screens go first and the region table last, so the fixture holds no editor over a
        // table that is gone.
        nav.reset();
        ServiceScreenTest::TearDown();
        regions.reset();
    }
    // The editor pushed over a screen of the settings menu.
    template <class Screen>
    std::shared_ptr<Screen> open(const char* className) {
        // The menu is the root, so finding it on top later shows that the editor closed itself.
        menu = ViewController::create<HFBaseViewController>();
        nav = HFBaseNavigationController::create(menu);
        nav->setNavigationBarHidden(true);
        show(nav);
        nav->push(ScreenMakers::make(className), false);
        ui.settle();
        auto screen = std::dynamic_pointer_cast<Screen>(nav->topViewController());
        // A non-fatal check, because googletest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(screen);
        return screen;
    }
    // The titles of the rows the wheels show ("" for an empty column).
    static std::vector<std::string> wheels(const PickerViewPtr& picker) {
        std::vector<std::string> shown;
        for (int c = 0; c < 3; ++c) shown.push_back(picker->titleForRow(picker->selectedRow(c), c));
        return shown;
    }
    static std::string stored(const char* key) {
        // "(absent)" keeps a missing key apart from a key stored with an empty text.
        return SaveUserDataHelp::readUserText(key).value_or("(absent)");
    }
    // The lock's address as the service keeps it.
    std::pair<std::string, std::string> onService() {
        // Asks as the owner whoever is signed in on the phone, so it also works in the member's
        // test.
        auto data = service.call("lock/view.do",
                                 testing_support::signedIn(service, "owner", {{"lock_id", "5"}}))["data"];
        return {data.value("region_code", "(absent)"), data.value("address", "(absent)")};
    }
    // The current lock's address as its details stored it.
    void storeAddress(const char* code, const char* region, const char* detail) {
        SaveUserDataHelp::saveUserMessage(code, "regionCode");
        SaveUserDataHelp::saveUserMessage(region, "regionAddress");
        SaveUserDataHelp::saveUserMessage(detail, "detailAddress");
        // Marks the address as belonging to the lock that is current at this moment. A test can
        // therefore store another lock's address by changing "lock_id" before the call and setting
        // it back afterwards.
        SaveUserDataHelp::saveUserMessage(SaveUserDataHelp::readUserText("lock_id"), "addressLockId");
    }
    // The address as the service holds it and the phone stored it with the lock's details.
    void holdAddress(const char* code, const char* region, const char* detail) {
        // The request needs text, so a null becomes "" for the service, while the phone's store is
        // given the null itself.
        setOnService(code ? code : "", detail ? detail : "");
        storeAddress(code, region, detail);
    }
    void setOnService(const char* code, const char* detail) {
        // The edit goes straight to the service as the owner, without passing through an editor. A
        // failed assertion ends this helper only, not the test that called it.
        ASSERT_EQ(service.call(kEditPath, testing_support::signedIn(service, "owner",
                                                                    {{"lock_id", "5"},
                                                                     {"op_type", "1"},
                                                                     {"region_code", code},
                                                                     {"address", detail}}))["rlt_code"],
                  "KX0000");
    }
    static std::pair<ButtonPtr, TextFieldPtr> controls(const ViewControllerPtr& screen) {
        // Gives the region button and the detail field of either editor. The screen must be one of
        // the two, since the second cast is used unchecked.
        if (auto newer = std::dynamic_pointer_cast<HFAddressViewController>(screen))
            return {newer->locationBtn, newer->addressTextField};
        auto older = std::dynamic_pointer_cast<LocationPickerVC>(screen);
        return {older->locationBtn, older->addressTextField};
    }
    // Adds "2栋" to the detail "海淀1号" and saves: the region sent and held is `code`.
    void saveSecondBuilding(const char* code) {
        // Typing adds to what the field holds, so the expected "海淀1号2栋" also requires that the
        // editor already showed "海淀1号".
        ASSERT_TRUE(ui.type("addressTextField", "2栋")) << ui.error();
        saveUntilDone();
        EXPECT_EQ(lastForms[kEditPath].at("region_code"), code);
        EXPECT_EQ(lastForms[kEditPath].at("address"), "海淀1号2栋");
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_EQ(onService(), std::make_pair(std::string(code), std::string("海淀1号2栋")));
    }
    // Saves and waits for the success dialog, leaving it up.
    void saveUntilDone() {
        // The dialog stays up so that a test can look at the stored data before and after it is
        // closed.
        ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
        ASSERT_TRUE(ui.waitFor("修改成功", 5)) << ui.dump();
    }

    std::unique_ptr<testing_support::RegionFixture> regions;
    ViewControllerPtr menu;
    std::shared_ptr<HFBaseNavigationController> nav;
};

}  // namespace

TEST_F(LockAddressScreenTest, TheStoredCodePreselectsTheWheels) {
    struct Case {
        const char* what;
        const char* code;
        std::vector<std::string> shown;
    };
    // A code is matched level by level, and the first row stands in from the level that is
    // missing. With "139901" the province 13 is found but no city 1399, so the wheels take 石家庄市
    // and its first district 长安区. With "130299" the city 1302 is found and only the district falls
    // back, to 路南区. A blank code or one of three characters matches nothing, not even the province
    // that "130" begins with.
    const Case cases[] = {
        // Not the row whose id is "2" (唐山市), as the gateway pop-up's picker would take.
        {"blank", "", {"北京市", "市辖区", "东城区"}},
        {"a full district", "130104", {"河北省", "石家庄市", "桥西区"}},
        {"a province whose city is missing", "139901", {"河北省", "石家庄市", "长安区"}},
        {"a city whose district is missing", "130299", {"河北省", "唐山市", "路南区"}},
        {"a province without cities", "150000", {"无城省", "", ""}},
        {"a three-character code", "130", {"北京市", "市辖区", "东城区"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* className : {kNewer, kOlder}) {
            SCOPED_TRACE(className);
            // This text matches no row of the wheels, so a preselection that wrote to the button
            // would show.
            storeAddress(c.code, "天津某地", "");
            auto screen = open<ViewController>(className);
            auto* newer = dynamic_cast<HFAddressViewController*>(screen.get());
            auto* older = dynamic_cast<LocationPickerVC*>(screen.get());
            // The screen was opened by its base class and just one of the two casts succeeds, so
            // each check picks the editor that is there.
            EXPECT_EQ(wheels(newer ? newer->addressPickerView : older->myPicker), c.shown);
            // The preselection leaves the button and the code alone.
            EXPECT_EQ((newer ? newer->locationBtn : older->locationBtn)->currentTitle(), "天津某地");
            // The editor keeps the code as stored, even where the wheels had to show another
            // district: "139901" stays although 长安区 is selected.
            EXPECT_EQ((newer ? newer->editing : older->editing).regionCode.value_or("(none)"), c.code);
            nav.reset();
            ui.settle();
        }
    }
}

TEST_F(LockAddressScreenTest, TurningAWheelResetsTheColumnsRightOfItAndWritesTheButtonAtOnce) {
    storeAddress("110108", "北京市市辖区海淀区", "");
    auto screen = open<HFAddressViewController>(kNewer);
    ASSERT_TRUE(ui.tap("locationBtn")) << ui.error();
    ui.wait(0.5);
    // The sheet's lower edge on the view's lower edge means it has slid fully into place.
    EXPECT_EQ(screen->pickerViewBackView->frame().maxY(), screen->view()->bounds().height());
    EXPECT_EQ(wheels(screen->addressPickerView), (std::vector<std::string>{"北京市", "市辖区", "海淀区"}));
    ASSERT_TRUE(ui.choose("河北省")) << ui.error();
    // A new province takes its first city and that city's first district; the earlier choice of
    // 海淀区 does not carry over.
    EXPECT_EQ(wheels(screen->addressPickerView), (std::vector<std::string>{"河北省", "石家庄市", "长安区"}));
    EXPECT_EQ(screen->locationBtn->currentTitle(), "河北省石家庄市长安区");
    EXPECT_EQ(screen->locationBtn->currentTitleColor(), Color::black());
    ASSERT_TRUE(ui.choose("唐山市")) << ui.error();
    // A turn of the middle wheel leaves the province alone and resets the district only.
    EXPECT_EQ(wheels(screen->addressPickerView), (std::vector<std::string>{"河北省", "唐山市", "路南区"}));
    EXPECT_EQ(screen->editing.regionCode, "130202");
    // A district without a code gives its city's.
    ASSERT_TRUE(ui.choose("空码区")) << ui.error();
    EXPECT_EQ(screen->locationBtn->currentTitle(), "河北省唐山市空码区");
    EXPECT_EQ(screen->editing.regionCode, "130200");
    // A province without cities gives its own.
    ASSERT_TRUE(ui.choose("无城省")) << ui.error();
    EXPECT_EQ(wheels(screen->addressPickerView), (std::vector<std::string>{"无城省", "", ""}));
    EXPECT_EQ(screen->locationBtn->currentTitle(), "无城省");
    EXPECT_EQ(screen->editing.regionCode, "150000");
    // A second tap on the button while the sheet is up leaves it where it is.
    ASSERT_TRUE(ui.tap("locationBtn")) << ui.error();
    ui.wait(0.5);
    EXPECT_EQ(screen->pickerViewBackView->frame().maxY(), screen->view()->bounds().height());
    ASSERT_TRUE(ui.tap("sureButton")) << ui.error();
    ui.wait(0.5);
    // The sheet leaves the view altogether. The button had its text from the wheels already, so
    // confirming changes nothing in it.
    EXPECT_FALSE(screen->pickerViewBackView->superview());
    EXPECT_EQ(screen->locationBtn->currentTitle(), "无城省");
}

TEST_F(LockAddressScreenTest, ASaveSendsTheAddressAndStoresItOnlyOnceTheDialogIsClosed) {
    // Phone and service start out equal. If they differed, the editor would take it for a change
    // made elsewhere and hold the save back.
    holdAddress("110101", "北京市市辖区东城区", "东城区1号");
    // Each editor has its own notification; counting both shows that the newer one does not post
    // the older one's.
    auto posted = countPosts(HFAddressViewController::kChangedNotification);
    auto olderPosted = countPosts(LocationPickerVC::kChangedNotification);
    auto screen = open<HFAddressViewController>(kNewer);
    EXPECT_EQ(screen->addressTextField->text(), "东城区1号");
    ASSERT_TRUE(ui.tap("locationBtn")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.choose("海淀区")) << ui.error();
    // Left by a tap elsewhere: the wheels' region stays.
    ASSERT_TRUE(ui.tapAt({160, 290})) << ui.error();
    ui.wait(0.5);
    EXPECT_FALSE(screen->pickerViewBackView->superview());
    EXPECT_EQ(screen->locationBtn->currentTitle(), "北京市市辖区海淀区");
    ASSERT_TRUE(ui.clear("addressTextField")) << ui.error();
    ASSERT_TRUE(ui.type("addressTextField", "中关村1号")) << ui.error();
    saveUntilDone();
    EXPECT_EQ(lastForms[kEditPath].at("op_type"), "1");
    EXPECT_EQ(lastForms[kEditPath].at("lock_id"), "5");
    EXPECT_EQ(lastForms[kEditPath].at("region_code"), "110108");
    EXPECT_EQ(lastForms[kEditPath].at("address"), "中关村1号");
    EXPECT_EQ(lastForms[kEditPath].at("access_token"), stored("token"));
    // The service has the new address at this point while the phone still has the old one, which
    // the next checks rely on.
    EXPECT_EQ(onService(), std::make_pair(std::string("110108"), std::string("中关村1号")));
    // Nothing is stored, posted or popped while the dialog is up.
    EXPECT_EQ(stored("regionCode"), "110101");
    EXPECT_EQ(stored("detailAddress"), "东城区1号");
    EXPECT_EQ(*posted, 0);
    EXPECT_EQ(nav->topViewController(), screen);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // All three stored parts change together: code and region text from the wheels, the detail
    // from the field.
    EXPECT_EQ(stored("regionCode"), "110108");
    EXPECT_EQ(stored("regionAddress"), "北京市市辖区海淀区");
    EXPECT_EQ(stored("detailAddress"), "中关村1号");
    EXPECT_EQ(*posted, 1);
    EXPECT_EQ(*olderPosted, 0);
    EXPECT_EQ(nav->topViewController(), menu);
}

TEST_F(LockAddressScreenTest, WithoutAStoredRegionTheButtonTextIsStoredAndAnEmptyCodeSent) {
    // With no region stored the button shows the placeholder text kNoRegion.
    holdAddress(nullptr, nullptr, "东城区1号");
    auto screen = open<HFAddressViewController>(kNewer);
    EXPECT_EQ(screen->locationBtn->currentTitle(), LockAddressEditing::kNoRegion);
    ASSERT_TRUE(ui.clear("addressTextField")) << ui.error();
    saveUntilDone();
    // The placeholder is never sent as a region: the code goes out empty, and so does the cleared
    // detail.
    EXPECT_EQ(lastForms[kEditPath].at("region_code"), "");
    EXPECT_EQ(lastForms[kEditPath].at("address"), "");
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // The region text is stored as the button shows it, so here the placeholder itself is kept
    // beside an empty code.
    EXPECT_EQ(stored("regionAddress"), LockAddressEditing::kNoRegion);
    EXPECT_EQ(stored("regionCode"), "");
    EXPECT_EQ(stored("detailAddress"), "");
    EXPECT_EQ(onService(), std::make_pair(std::string(""), std::string("")));
}

TEST_F(LockAddressScreenTest, AnEmptyRegionTableKeepsTheStoredCode) {
    // The old table is removed before the new one is built. Assignment alone would build the new
    // fixture first and destroy the old one after it.
    regions.reset();
    regions = std::make_unique<testing_support::RegionFixture>(std::vector<testing_support::RegionRow>{});
    holdAddress("110108", "北京市市辖区海淀区", "");
    auto screen = open<HFAddressViewController>(kNewer);
    EXPECT_EQ(wheels(screen->addressPickerView), (std::vector<std::string>{"", "", ""}));
    ASSERT_TRUE(ui.tap("locationBtn")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.tap("sureButton")) << ui.error();
    ui.wait(0.5);
    // Without rows the confirm button writes an empty region text, but there is no row to take a
    // code from, so "110108" survives and is what the save sends.
    EXPECT_EQ(screen->locationBtn->currentTitle(), "");
    saveUntilDone();
    EXPECT_EQ(lastForms[kEditPath].at("region_code"), "110108");
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(stored("regionCode"), "110108");
}

TEST_F(LockAddressScreenTest, AFailureOrALeftScreenStoresNothing) {
    holdAddress("110101", "北京市市辖区东城区", "东城区1号");
    auto posted = countPosts(HFAddressViewController::kChangedNotification);
    // A member may not set the lock's address: the service's message, the entries kept.
    signIn("member", "8");
    auto screen = open<HFAddressViewController>(kNewer);
    ASSERT_TRUE(ui.tap("locationBtn")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.choose("海淀区")) << ui.error();
    ASSERT_TRUE(ui.tap("sureButton")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.type("addressTextField", "x")) << ui.error();
    ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5));
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->locationBtn->currentTitle(), "北京市市辖区海淀区");
    // The refusal leaves the new region and the typed "x" in the editor, so the user need not
    // enter them again.
    EXPECT_EQ(screen->addressTextField->text(), "东城区1号x");
    EXPECT_EQ(stored("regionCode"), "110101");
    EXPECT_EQ(stored("detailAddress"), "东城区1号");
    EXPECT_EQ(onService(), std::make_pair(std::string("110101"), std::string("东城区1号")));
    // Back after moving the wheels.
    ASSERT_TRUE(ui.tap("locationBtn")) << ui.error();
    ui.wait(0.5);
    // The turned wheel has already written to the button, but leaving the editor must not carry
    // that into the stored address.
    ASSERT_TRUE(ui.choose("上海市")) << ui.error();
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), menu);
    EXPECT_EQ(stored("regionCode"), "110101");
    EXPECT_EQ(stored("regionAddress"), "北京市市辖区东城区");
    EXPECT_EQ(*posted, 0);
}

// Another phone of the owner moves the lock to another district while an editor shows the old one. A
// save of the street alone must not put the old district back, nor say "修改成功" over the move: the
// editor tells that the address changed elsewhere and shows the service's, and the next save keeps both.
TEST_F(LockAddressScreenTest, ASaveNeverPutsBackWhatAnotherPhoneChanged) {
    using Held = std::pair<std::string, std::string>;
    for (const char* className : {kNewer, kOlder}) {
        SCOPED_TRACE(className);
        holdAddress("110108", "北京市市辖区海淀区", "海淀1号");
        // Forgets the requests of the round before, whose save would otherwise count against this
        // editor.
        paths.clear();
        auto screen = open<ViewController>(className);
        // The move happens after the editor has opened, so the address it shows is out of date
        // when the save is tapped.
        ASSERT_EQ(otherPhoneCall(
                      "owner", kEditPath,
                      {{"lock_id", "5"}, {"op_type", "1"}, {"region_code", "110101"}, {"address", "海淀1号"}})
                      .at("rlt_code"),
                  "KX0000");
        expectHeldBack("addressTextField", "海淀1号2栋", "saveButton");
        // The editor finds the difference before it sends anything, so no edit request goes out
        // and the other phone's district stands.
        EXPECT_EQ(count(kEditPath), 0);
        EXPECT_EQ(onService(), (Held{"110101", "海淀1号"}));
        EXPECT_EQ(nav->topViewController(), screen);
        const auto [button, field] = controls(screen);
        ASSERT_TRUE(button && field) << ui.dump();
        EXPECT_EQ(button->currentTitle(), "北京市市辖区东城区");
        // The unsaved "2栋" is gone as well: the field shows the service's detail again and the
        // addition has to be typed once more.
        EXPECT_EQ(field->text(), "海淀1号");
        // The second save starts from the address just taken over, so it sends 110101 with the new
        // detail, not the old 110108.
        saveSecondBuilding("110101");
        nav.reset();
        ui.settle();
    }
}

// The address on the phone is another lock's (the side door's, stored with its details): the editor
// shows none of it and reads the front door's own first, so a new detail keeps the region the service
// holds.
TEST_F(LockAddressScreenTest, WithoutThisLocksAddressTheEditorReadsItFirst) {
    setOnService("110108", "海淀1号");
    for (const char* className : {kNewer, kOlder}) {
        SCOPED_TRACE(className);
        // While lock 4 is current, storeAddress() marks the address as lock 4's. Going back to
        // lock 5 then leaves the phone with an address that is not the current lock's.
        SaveUserDataHelp::saveUserMessage("4", "lock_id");
        storeAddress("310101", "上海市市辖区黄浦区", "黄浦1号");
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        auto screen = open<ViewController>(className);
        const auto [button, field] = controls(screen);
        ASSERT_TRUE(button && field) << ui.dump();
        EXPECT_EQ(button->currentTitle(), "北京市市辖区海淀区");
        EXPECT_EQ(field->text(), "海淀1号");
        // Searches the whole screen, so a trace of the other lock's address in any visible text
        // fails.
        EXPECT_EQ(ui.dump().find("黄浦"), std::string::npos) << ui.dump();
        EXPECT_EQ(stored("regionCode"), "110108");
        // The address just read replaces the stored one and is marked as lock 5's.
        EXPECT_EQ(stored("addressLockId"), "5");
        saveSecondBuilding("110108");
        // The save changed the detail on the service, so it is put back for the other editor's
        // round.
        setOnService("110108", "海淀1号");
        nav.reset();
        ui.settle();
    }
}

// A read that fails, or whose details cannot be read, is told in its own words; the editor shows no
// address and takes no save, so the service keeps the one it holds.
TEST_F(LockAddressScreenTest, AFailedReadShowsNoAddressAndTakesNoSave) {
    setOnService("110108", "海淀1号");
    // The first reply is a refusal with a message of its own, which is shown. The other two claim
    // success, but one has a list where the details should be and one has no data, so both end in
    // the general message.
    const std::pair<Json, const char*> cases[] = {
        {{{"rlt_code", "ST0003"}, {"rlt_msg", "无权操作该门锁"}}, "无权操作该门锁"},
        {{{"rlt_code", "KX0000"}, {"data", Json::array({{{"region_code", "310101"}}})}},
         "请求异常，请稍后重试！"},
        {{{"rlt_code", "KX0000"}}, "请求异常，请稍后重试！"},
    };
    for (const auto& [reply, told] : cases) {
        for (const char* className : {kNewer, kOlder}) {
            SCOPED_TRACE(std::string(className) + " " + told);
            storeAddress(nullptr, nullptr, nullptr);
            // storeAddress() has just marked the address as lock 5's, so the mark is removed after
            // it; with the mark in place the editor would have no reason to read.
            SaveUserDataHelp::removeUser("addressLockId");
            canned["lock/view.do"] = reply;
            auto screen = open<ViewController>(className);
            EXPECT_EQ(ui.alertText(), alert(told));
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
            // Not even the placeholder may appear, since it would say that the lock has no region
            // when nobody knows.
            EXPECT_EQ(ui.dump().find(LockAddressEditing::kNoRegion), std::string::npos) << ui.dump();
            // The tap itself has to fail: the button cannot be reached, so an empty address cannot
            // overwrite the one on the service.
            EXPECT_FALSE(ui.tap("saveButton"));
            ui.settle();
            EXPECT_EQ(count(kEditPath), 0);
            EXPECT_EQ(onService(), std::make_pair(std::string("110108"), std::string("海淀1号")));
            // A failed read leaves no mark, so the phone does not pass for having this lock's
            // address.
            EXPECT_EQ(stored("addressLockId"), "(absent)");
            nav.reset();
            ui.settle();
        }
    }
}

TEST_F(LockAddressScreenTest, NothingIsSentWithoutASessionOrALock) {
    struct Case {
        const char* className;
        const char* key;
        const char* value;
        const char* message;
    };
    // The two editors word the refusal differently. The older one also needs a user id and a
    // "uniqueIdentification", for which a single space counts as empty.
    const Case cases[] = {
        {kNewer, "token", nullptr, "输入不能为空"},
        {kNewer, "lock_id", "", "输入不能为空"},
        {kOlder, "token", nullptr, "输入有误"},
        {kOlder, "lock_id", "", "输入有误"},
        {kOlder, "uniqueIdentification", " ", "输入有误"},
        {kOlder, "userId", "", "输入有误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.key);
        signIn("owner", "7");
        SaveUserDataHelp::saveUserMessage("5", "lock_id");
        // Session and lock are restored first and the case's own key is spoiled last; the other
        // way round signIn() could write it back.
        SaveUserDataHelp::saveUserMessage(c.value, c.key);
        paths.clear();
        open<ViewController>(c.className);
        ASSERT_TRUE(ui.tap("saveButton")) << ui.error();
        ui.settle();
        EXPECT_EQ(ui.alertText(), alert(c.message));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        EXPECT_EQ(count(kEditPath), 0);
        nav.reset();
        ui.settle();
    }
}

TEST_F(LockAddressScreenTest, TheOlderEditorShowsTheLocksHeadRowAndPostsItsOwnNotification) {
    struct Case {
        const char* remark;
        const char* name;
        const char* detail;
        const char* title;
        const char* subtitle;
    };
    // The head row's title is the remark, or the lock's name when the remark is empty, or empty
    // when both are absent. Without a detail the subtitle says that no address has been set.
    const Case cases[] = {
        {"前门", "门锁A", "东城区1号", "前门", "东城区1号"},
        {"", "门锁A", "", "门锁A", "房东暂未设置门锁地址"},
        {nullptr, nullptr, nullptr, "", "房东暂未设置门锁地址"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SaveUserDataHelp::saveUserMessage(c.remark, "remark_name");
        SaveUserDataHelp::saveUserMessage(c.name, "lock_name");
        holdAddress("", "", c.detail);
        auto screen = open<LocationPickerVC>(kOlder);
        auto head =
            std::dynamic_pointer_cast<CustomSubTitleCell>(screen->locationTableView->cellForRow({0, 0}));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->customLeftTitleLabel()->text(), c.title);
        EXPECT_EQ(head->customLeftSubTitleLabel()->text(), c.subtitle);
        EXPECT_EQ(screen->addressTextField->placeholder,
                  c.detail && *c.detail ? "" : LockAddressEditing::kNoDetail);
        EXPECT_EQ(screen->locationBtn->currentTitle(), LockAddressEditing::kNoRegion);
        nav.reset();
        ui.settle();
    }
    // Counting starts after the loop, so only the save below can add to it.
    auto posted = countPosts(LocationPickerVC::kChangedNotification);
    auto newerPosted = countPosts(HFAddressViewController::kChangedNotification);
    auto screen = open<LocationPickerVC>(kOlder);
    ASSERT_TRUE(ui.tap("locationBtn")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.choose("上海市")) << ui.error();
    // Choosing 上海市 has already set its first city, so the district can be picked without touching
    // the middle wheel.
    ASSERT_TRUE(ui.choose("浦东新区")) << ui.error();
    ASSERT_TRUE(ui.tap("oKButton")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.type("addressTextField", "张江路88号")) << ui.error();
    saveUntilDone();
    EXPECT_EQ(*posted, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(*posted, 1);
    EXPECT_EQ(*newerPosted, 0);
    EXPECT_EQ(nav->topViewController(), menu);
    // The stored code is the chosen district's own, 310115, and the region text joins all three
    // wheels.
    EXPECT_EQ(stored("regionCode"), "310115");
    EXPECT_EQ(stored("regionAddress"), "上海市市辖区浦东新区");
    EXPECT_EQ(stored("detailAddress"), "张江路88号");
}
