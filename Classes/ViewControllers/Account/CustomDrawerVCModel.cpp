/*
 * Supplies the drawer menu's rows, carries out their taps and fetches the signed-in user's
 * profile. A tap arrives with the menu, through which the drawer container is found; the helpers
 * then replace the container's centre, and the personal centre is pushed onto the outer navigation
 * stack only once the drawer has closed. The profile request checks the stored session, saves the
 * nickname and head image address to the preferences and then calls back, an order the menu
 * depends on.
 */
#include "Classes/ViewControllers/Account/CustomDrawerVCModel.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/CustomDrawerToggleVC.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

// Recorded for the four listed rows and on the way into the personal centre, but not for the
// tester's row.
constexpr const char* kCenterEvent = "020201";

// Puts a screen into the drawer's centre. A navigation controller made for it takes its bar state
// once its view has loaded inside the drawer (its base shows the bar when it loads, and its root
// must find the drawer when it loads).
void putIntoCentre(DrawerController& drawer, const ViewControllerPtr& centre, std::optional<bool> barHidden) {
    drawer.setCenterViewController(centre);
    auto nav = std::dynamic_pointer_cast<NavigationController>(centre);
    // No bar state means the bar is left alone, which lets the menu's existing centre keep its
    // own.
    if (!nav || !barHidden) return;
    nav->view();
    nav->setNavigationBarHidden(*barHidden);
}

// The menu's centre as it is, else a new older home list in a navigation controller with the bar
// state given.
void putHomeIntoCentre(DrawerController& drawer, const CustomDrawerToggleVC& menu, bool barHidden) {
    // The existing centre is reused with its stack as it stands, so barHidden counts only when a
    // new home list has to be made.
    if (menu.centerNavigationController) {
        putIntoCentre(drawer, menu.centerNavigationController, std::nullopt);
        return;
    }
    putIntoCentre(drawer, BaseNavigationController::create(ScreenMakers::make("MainViewController")),
                  barHidden);
}

// A screen made by name at the root of a new navigation controller whose bar is hidden.
void putNamedIntoCentre(DrawerController& drawer, const char* className) {
    putIntoCentre(drawer, BaseNavigationController::create(ScreenMakers::make(className)), true);
}

// Pushes onto the navigation controller that holds the drawer, not the one inside its centre, so
// the screen covers the whole container. A drawer that is gone, or one outside a navigation stack,
// makes this do nothing.
void pushPersonalCentre(const std::shared_ptr<DrawerController>& drawer) {
    auto nav = drawer ? drawer->navigationController() : nullptr;
    if (!nav) return;
    if (auto centre = ScreenMakers::make("PeopleCenterViewController")) nav->push(centre, true);
}

}  // namespace

BaseModel::FieldList CustomDrawerDataModel::ownFields() {
    using M = CustomDrawerDataModel;
    return {textField<M>("title", &M::title), textField<M>("leftImageName", &M::leftImageName)};
}

// The position in kRows is the index customDrawerViewController switches on. Reordering or
// inserting a row here without changing the cases there would open the wrong screen.
std::vector<CustomDrawerDataModelPtr> CustomDrawerVCModel::customDrawerViewControllerDataModelsArray() const {
    struct Row {
        const char* title;
        const char* imageName;
    };
    static constexpr Row kRows[] = {{"门锁", "my_Locker"},
                                    {"意见反馈", "massage"},
                                    {"帮助", "help"},
                                    {"设置", "setting_preference_setting"}};
    std::vector<CustomDrawerDataModelPtr> rows;
    for (const auto& row : kRows) {
        auto model = std::make_shared<CustomDrawerDataModel>();
        model->title = row.title;
        model->leftImageName = row.imageName;
        rows.push_back(std::move(model));
    }
    return rows;
}

void CustomDrawerVCModel::customDrawerViewController(CustomDrawerToggleVC& menu, IndexPath indexPath) {
    auto drawer = menu.drawerController();
    // Outside a drawer the tap has no effect, and no usage event is recorded either.
    if (!drawer) return;
    switch (indexPath.row) {
        case 0:
            StatisticsHelper::clickLogEventWithEventID(kCenterEvent);
            // The hidden bar applies only to a newly made home list; see putHomeIntoCentre.
            putHomeIntoCentre(*drawer, menu, true);
            drawer->closeDrawer(true);
            return;
        case 1:
        case 2: {
            // The two rows differ only in event and screen: row 1 records 020501 and opens
            // feedback, row 2 records 020601 and opens help.
            const bool feedback = indexPath.row == 1;
            StatisticsHelper::clickLogEventWithEventID(feedback ? "020501" : "020601");
            StatisticsHelper::clickLogEventWithEventID(kCenterEvent);
            putNamedIntoCentre(*drawer, feedback ? "FeedbackViewController" : "HelpViewController");
            drawer->closeDrawer(true);
            return;
        }
        case 3: {
            putHomeIntoCentre(*drawer, menu, true);
            // The drawer holds the completion while it closes, so a strong reference inside it
            // would make the drawer keep itself alive.
            std::weak_ptr<DrawerController> weak = drawer;
            // The push waits for the end of the closing animation, and the centre event is
            // recorded at that point, not at the tap.
            drawer->closeDrawer(true, [weak](bool) {
                StatisticsHelper::clickLogEventWithEventID(kCenterEvent);
                pushPersonalCentre(weak.lock());
            });
            return;
        }
        // Leaves the drawer as it is and records no event.
        case kTesterRow:
            putNamedIntoCentre(*drawer, "BLTCMainListTestViewCtr");
            return;
        default:
            return;
    }
}

// Closes the drawer first and does the rest in the completion: home goes back into the centre,
// then the personal centre is pushed over it, so going back lands on home. Unlike the "设置" row, a
// newly made home list shows its bar here.
void CustomDrawerVCModel::enterUserCenterForCustomDrawerViewController(CustomDrawerToggleVC& menu) {
    auto drawer = menu.drawerController();
    if (!drawer) return;
    StatisticsHelper::clickLogEventWithEventID("050101");
    std::weak_ptr<DrawerController> weakDrawer = drawer;
    auto weakMenu = menu.weakAs<CustomDrawerToggleVC>();
    drawer->closeDrawer(true, [weakDrawer, weakMenu](bool) {
        auto drawer = weakDrawer.lock();
        auto menu = weakMenu.lock();
        // Either object may have gone during the animation; both are needed, the menu for its
        // stored centre and the drawer to place it in.
        if (!drawer || !menu) return;
        StatisticsHelper::clickLogEventWithEventID(kCenterEvent);
        putHomeIntoCentre(*drawer, *menu, false);
        pushPersonalCentre(drawer);
        drawer->closeDrawer(true);
    });
}

// Calls finish once on each path, with a user only for the code KX0000. The first two stored
// values just have to be present; the token alone goes into the body.
void CustomDrawerVCModel::requestForUserInfoWith(ProfileFinish finish) {
    const auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
    const auto userId = SaveUserDataHelp::readUserText("userId");
    const auto token = SaveUserDataHelp::readUserText("token");
    if (StringNull::isBlankString(phoneSn) || StringNull::isBlankString(userId) ||
        StringNull::isBlankString(token)) {
        // Answers within the call itself, so a caller must be ready for the callback before it
        // calls.
        if (finish) finish(nullptr);
        return;
    }
    service::send(
        *this, serviceURL(kProfilePath), {{"access_token", *token}},
        [finish = std::move(finish)](service::Answer answer) {
            // The code comes from the reply when there is one, else from the refusal, so one chain
            // of comparisons serves both.
            const auto code =
                answer ? server_reply::textOf(*answer, "rlt_code") : service::refusal(answer)->serverCode;
            std::shared_ptr<UserBasicMassageDataModel> user;
            if (code == "KX0000") {
                // A reply without "data" gives an empty object, so finish still gets a user
                // record, not null.
                const json data = answer->value("data", json::object());
                user = std::make_shared<UserBasicMassageDataModel>();
                user->initWithDictionary(data);
                user->setValuesForKeys(data);
                // An absent value removes the key.
                SaveUserDataHelp::saveUserMessage(user->name, "nickName");
                // Both values must be stored before finish runs, because the menu reads them back
                // from the preferences in its callback.
                SaveUserDataHelp::saveUserMessage(user->header_img, "userHeadImg");
                StatisticsHelper::clickLogEventWithEventID("010801");
            } else if (code == "KX1003" || code == "KX1004" || code == "KX1001" || code == "KX9999") {
                StatisticsHelper::clickLogEventWithEventID("010802");
            } else if (code == "KX4100") {
                // This code and KX4101 each start their own token handling and count as the same
                // event as the refusals above; finish still runs afterwards, without a user.
                TokenVaild::create()->iphoneBackgroundValid();
                StatisticsHelper::clickLogEventWithEventID("010802");
            } else if (code == "KX4101") {
                TokenVaild::create()->backToRootViewController();
                StatisticsHelper::clickLogEventWithEventID("010802");
            } else {
                // Whatever matches none of the codes above ends here.
                StatisticsHelper::clickLogEventWithEventID("010803");
            }
            // Null after anything but success; the menu needs the call even then, to take its busy
            // indicator down.
            if (finish) finish(user);
        });
}
