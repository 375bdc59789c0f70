/*
 * Builds a screen of two stacked parts by hand-set frames and carries out what its buttons ask
 * for. viewDidLoad makes both parts, lists them in parts, adds and styles them, and only then
 * watches the first part's bounds so the explanation can grow with its text. The settings route
 * runs from lockerSettingButtonClicked through the service reply to openSettingsTab, or to
 * backToLockerListView when the reply has no usable details. lockerModel is the state these steps
 * share: it gives the id to ask for and takes in the details that come back. Deferred callbacks
 * hold the screen weakly and do nothing once it is gone.
 */
#include "Classes/ViewControllers/Bind/HFSettingWIFIViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Bind/BindScreens.h"
#include "Classes/ViewControllers/Bind/HFBindVCModel.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;
using bind_screens::kMargin;
using nlohmann::json;

namespace {

MaterialButtonPtr button(const ViewPtr& parent, const Rect& frame, const char* name, const char* title) {
    auto b = parent->add<MaterialButton>(frame, name);
    b->setTitle(title);
    b->setTitleColor(Color::black());
    return b;
}

}  // namespace

std::shared_ptr<HFSettingWIFIViewCtr> HFSettingWIFIViewCtr::fromOptions(const json& options) {
    auto screen = ViewController::create<HFSettingWIFIViewCtr>();
    screen->lockerModel = ScreenMakers::modelOption<HFUserLockerModel>(options, "lockerModel");
    // An absent option becomes an empty model, so a screen made here starts with a non-null
    // lockerModel. The field is public and can be reset later, which is why the handlers still
    // test it.
    if (!screen->lockerModel) screen->lockerModel = std::make_shared<HFUserLockerModel>();
    return screen;
}

HFSettingWIFIViewCtr::~HFSettingWIFIViewCtr() {
    // The view and its observer exist only after viewDidLoad, so a screen destroyed before loading
    // has nothing to remove.
    if (setWiFiView) setWiFiView->removeBoundsObserver(frameObserver_);
}

const std::shared_ptr<HFHomeVCModel>& HFSettingWIFIViewCtr::homeVCModel() {
    if (!homeVCModel_) {
        homeVCModel_ = HFHomeVCModel::create();
        // shared_from_this needs a shared_ptr that already owns the screen, so this cannot run
        // from a constructor; creating the model on demand keeps clear of that.
        homeVCModel_->setCurrentViewController(shared_from_this());
    }
    return homeVCModel_;
}

void HFSettingWIFIViewCtr::viewDidLoad() {
    HFPartsListViewController::viewDidLoad();
    navBarView = createNavBarWith(
                     {.title = kTitle, .titlesScreen = true, .systemBackButton = true, .name = "navBarView"})
                     .view;
    wifiVCModel_ = HFSettingWIFIVCModel::create();
    wifiVCModel_->setCurrentViewController(shared_from_this());

    const double width = Screen::width();
    auto self = selfAs<HFSettingWIFIViewCtr>();
    setWiFiView = View::create({0, 0, width, 150});
    setWiFiView->name = "setWiFiView";
    setWiFiView->setBackgroundColor(Color::white());
    readLabel = setWiFiView->add<Label>({kMargin, 10, width - 2 * kMargin, 40}, "readLabel");
    readLabel->numberOfLines = 0;
    readLabel->setText(kReadText);
    readLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    readLabel->textColor = HFColorsHelper::colorForType(2);
    setWiFiSeparatorView =
        setWiFiView->add<View>({kMargin, 94.5, width - 2 * kMargin, 0.5}, "setWiFiSeparatorView");
    addWiFiButton = button(setWiFiView, {kMargin, 102, width - 2 * kMargin, 40}, "addWiFiButton", "添加WiFi");
    addWiFiButton->addTarget(self, &HFSettingWIFIViewCtr::addWiFiButtonClicked, TouchUpInside);

    enterLockersListView = View::create({0, 0, width, 70});
    enterLockersListView->name = "enterLockersListView";
    enterLockersListView->setBackgroundColor(Color::white());
    // Three margins are taken off: left edge, gap and right edge. With a width of 320 and a margin
    // of 10, half is 145, the second button starts at 165 and ends at 310.
    const double half = (width - 3 * kMargin) / 2;
    lockersListButton =
        button(enterLockersListView, {kMargin, 15, half, 40}, "lockersListButton", "门锁列表");
    lockersListButton->addTarget(self, &HFSettingWIFIViewCtr::lockersListButtonClicked, TouchUpInside);
    lockerSettingButton =
        button(enterLockersListView, {2 * kMargin + half, 15, half, 40}, "lockerSettingButton", "门锁设置");
    lockerSettingButton->addTarget(self, &HFSettingWIFIViewCtr::lockerSettingButtonClicked, TouchUpInside);

    parts = {setWiFiView, enterLockersListView};
    addPartsList();
    resetSubView();

    auto weak = weakAs<HFSettingWIFIViewCtr>();
    // The observer is stored by the view, which this screen owns, so a strong capture would keep
    // the two alive through each other.
    frameObserver_ = setWiFiView->observeBounds([weak](const Rect&, const Rect&) {
        if (auto self = weak.lock()) self->setWiFiViewFrameChanged();
    });
    // The observer reports later changes only, so the text is measured once here for the size it
    // already has.
    setWiFiViewFrameChanged();
}

void HFSettingWIFIViewCtr::resetSubView() {
    addSeparatorLineViewForView(setWiFiView);
    addSeparatorLineViewForView(enterLockersListView);
    for (const auto& b : {addWiFiButton, lockersListButton, lockerSettingButton}) setButtonBorderAttribute(b);
    setWiFiSeparatorView->setBackgroundColor(HFColorsHelper::colorForType(4));
    auto frame = setWiFiSeparatorView->frame();
    // The height is read once, during loading; changing the field afterwards does not resize the
    // line.
    frame.size.height = setWiFiSeparatorViewHeightConstraint;
    setWiFiSeparatorView->setFrame(frame);
}

// Measures the text at the width left between the label's x and the right margin, with 1e9
// standing for unlimited height. The label only grows: at 40 points high, a text needing 51
// enlarges it, while one needing 34 leaves it alone. Once enlarged, the same measurement returns
// early, so repeated notifications settle.
void HFSettingWIFIViewCtr::setWiFiViewFrameChanged() {
    const auto box = readLabel->frame();
    const double width = view()->frame().width() - box.x() - kMargin;
    const auto needed = readLabel->sizeThatFits({width, 1e9});
    if (needed.height <= box.height()) return;
    auto weak = weakAs<HFSettingWIFIViewCtr>();
    // This can run inside a bounds notification, so the frame change is put off to a later turn of
    // the main queue rather than made during the callback.
    platform::dispatch::async_main([weak, needed] {
        auto self = weak.lock();
        if (!self) return;
        self->readLabel->setFrame({self->readLabel->frame().origin, needed});
    });
}

// --- Actions

void HFSettingWIFIViewCtr::addWiFiButtonClicked(Control&) {
    auto help =
        ScreenMakers::make("HFWIFISettingHelpViewCtr",
                           {{"lockerModel", lockerModel ? lockerModel->textValues() : json::object()}});
    // Nothing is pushed when there is no navigation controller or the maker returns no screen.
    if (auto nav = navigationController(); nav && help) nav->push(help, true);
}

void HFSettingWIFIViewCtr::lockersListButtonClicked(Control&) {
    backToLockerListView();
}

void HFSettingWIFIViewCtr::lockerSettingButtonClicked(Control&) {
    showHUB();
    auto weak = weakAs<HFSettingWIFIViewCtr>();
    // A missing model or id turns into an empty string, and the request is still sent.
    const auto lockId = lockerModel ? lockerModel->Id.value_or("") : std::string();
    homeVCModel()->requestForLockInfoWithLock_id(
        lockId, [weak](service::Answer reply) {
            auto self = weak.lock();
            if (!self) return;
            // Hidden before the reply is examined, so success and failure both clear the indicator
            // put up by showHUB.
            self->hideHUB();
            // value() throws on JSON that is not an object, hence the is_object test first. No
            // reply, a reply without "data", and "data" that is an empty object or an array all
            // end at the lock list.
            const auto data = reply && reply->is_object() ? reply->value("data", json()) : json();
            if (data.is_object() && !data.empty()) {
                self->openSettingsTab(data);
            } else {
                self->backToLockerListView();
            }
        });
}

void HFSettingWIFIViewCtr::openSettingsTab(const json& details) {
    auto nav = navigationController();
    // Leaving here, before the model is touched, means that without a navigation controller
    // nothing is changed or saved.
    if (!nav) return;
    if (!lockerModel) lockerModel = std::make_shared<HFUserLockerModel>();
    // The details must be merged before the model is saved and before lock_kind is read below, so
    // that both use the service's values. A lock_kind of "1" passes 0 to the loader, and any other
    // value, or none, passes 1.
    lockerModel->setValuesForKeys(details);
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lockerModel);
    auto tabs = HFMainTabbarViewCtrHelper::sharedInstance()->loadNormalMainViewWith(
        lockerModel->lock_kind == "1" ? 0 : 1);
    nav->push(tabs, true);
    // The last tab is taken for the settings tab only when there are exactly three; with any other
    // number the tab screen keeps its own selection.
    if (tabs->viewControllers().size() == 3) {
        const auto settings = tabs->viewControllers().back();
        tabs->setSelectedViewController(settings);
        tabs->shouldSelectViewController(settings);
    }
}

void HFSettingWIFIViewCtr::leftBarAction(Control&) {
    // Posted before leaving, and only on this route: lockersListButtonClicked returns to the list
    // without it.
    platform::NotificationCenter::defaultCenter().post(kBindLockSuccessNotification);
    backToLockerListView();
}
