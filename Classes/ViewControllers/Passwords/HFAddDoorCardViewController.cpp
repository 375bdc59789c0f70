/*
 * Builds the screen that enrols a door card on the current lock and drives its steps up to the
 * return to the previous screen. A tap on the add button starts a chain of callbacks: fetch the
 * add-card command, list the lock's cards, propose a free name, show the rename dialog, then run
 * the enrolment with the typed name. The lock and the command are handed from step to step in the
 * captures instead of being kept in fields. The callbacks hold the screen weakly, so one that
 * arrives after the screen has gone does nothing.
 */
#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"

#include <algorithm>
#include <set>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/HFCardRenameView.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;
using password_screens::kMargin;

namespace {

// The picture of a card held to the lock, centred in its view.
void centreImage(const ImageViewPtr& view, const std::string& name) {
    view->image = Image::named(name);
    view->contentMode = ContentMode::Center;
}

}  // namespace

// Without "currentCardNumber" in the options the count is 0. The count only feeds proposedName, as
// a lower bound for the proposed number.
std::shared_ptr<HFAddDoorCardViewController> HFAddDoorCardViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFAddDoorCardViewController>();
    screen->currentCardNumber = ScreenMakers::intOption(options, "currentCardNumber", 0);
    return screen;
}

void HFAddDoorCardViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(kTitle);
    vcModel = HFAddDoorCardVCModel::create();
    // Leaving after a success is done by the screen itself, in the completion given to
    // addCardForLockData, once the notification has been posted.
    vcModel->backForFinish = false;
    vcModel->setCurrentViewController(shared_from_this());

    navBarView = createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    navBarView->name = "navBarView";
    navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    createViews();
}

void HFAddDoorCardViewController::createViews() {
    const double width = Screen::width();
    const auto font = FontHelper::fontWithName(kAppFontName, 15);
    const auto lineColour = HFColorsHelper::colorForType(4);
    backView = view()->add<View>({0, kBarHeight + 10, width, 300}, "backView");
    backView->setBackgroundColor(Color::white());
    topLineImg = backView->add<ImageView>({0, 0, width, 0.5}, "topLineImg");
    topLineImg->setBackgroundColor(lineColour);
    pictureView = backView->add<ImageView>({0, 10, width, 150}, "pictureView");
    centreImage(pictureView, "add_Door_img_member");
    imgLabel = backView->add<Label>({kMargin, 165, width - 2 * kMargin, 20}, "imgLabel");
    imgLabel->setText("门卡放在门锁的刷卡区");
    imgLabel->textAlignment = TextAlignment::Center;
    stepLabel = backView->add<Label>({kMargin, 195, width - 2 * kMargin, 20}, "stepLabel");
    stepLabel->setText("添加步骤：");
    // Each row carries the addresses of the two fields it fills, so one loop can create both steps
    // and still set the named members.
    struct Step {
        const char* marker;
        const char* label;
        const char* text;
        ImageViewPtr* markerView;
        LabelPtr* labelView;
    };
    const Step steps[] = {
        {"RedRoundOneImg", "oneLabel", "点击添加门卡，为门卡命名", &RedRoundOneImg, &oneLabel},
        {"redRoundTwoImg", "twoLabel", "听到门锁提示后，将门卡放在刷卡区", &redRoundTwoImg, &twoLabel}};
    double y = 225;
    for (const auto& step : steps) {
        auto round = backView->add<ImageView>({kMargin, y, 20, 20}, step.marker);
        round->image = Image::named("HF_add_lock_WIFI");
        round->contentMode = ContentMode::Center;  // 5-point insets on every side
        auto label = backView->add<Label>({kMargin + 28, y, width - 2 * kMargin - 28, 20}, step.label);
        label->setText(step.text);
        *step.markerView = round;
        *step.labelView = label;
        // Rows are 20 high and 30 apart: the first spans 225 to 245, the second 255 to 275, which
        // stays inside the 300-high panel. A third would end at 305, so the panel would have to
        // grow.
        y += 30;
    }
    // Must follow the loop above, since oneLabel and twoLabel are assigned there.
    for (const auto& label : {oneLabel, twoLabel, imgLabel, stepLabel}) {
        label->font = font;
        label->textColor = HFColorsHelper::colorForType(2);
    }
    bottomLineImg = backView->add<ImageView>({0, 299.5, width, 0.5}, "bottomLineImg");
    bottomLineImg->setBackgroundColor(lineColour);

    // Taking the longer side makes the test independent of orientation. It has to precede the
    // button's creation, whose frame uses buttonTopLayout.
    if (std::max(Screen::width(), Screen::height()) < 568) buttonTopLayout = kSmallScreenButtonTop;
    addCardButton = view()->add<MaterialButton>(
        {kMargin, backView->frame().maxY() + buttonTopLayout, width - 2 * kMargin, 44}, "addCardButton");
    addCardButton->setTitle(kAddTitle);
    addCardButton->setTitleColor(Color::black());
    addCardButton->titleLabel()->font = font;
    setButtonBorderAttribute(addCardButton);
    addCardButton->addTarget(selfAs<HFAddDoorCardViewController>(),
                             &HFAddDoorCardViewController::addCardButtonClicked, TouchUpInside);
}

void HFAddDoorCardViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFAddDoorCardViewController::addCardButtonClicked(Control&) {
    // The cast gives null when the current data is not an HFUserLockerModel. The lock is read once
    // per tap and captured, so the later steps keep to it even if the current lock changes
    // meanwhile.
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    auto weak = weakAs<HFAddDoorCardViewController>();
    vcModel->requesetForAddCardCmdFor(
        lock, [weak, lock](platform::Result<std::shared_ptr<KeyCMDModel>> command) {
            auto self = weak.lock();
            if (!self) return;
            if (command) return self->readCardsThenAskName(lock, *command);
            // The model shows nothing for this request, so the alert is raised here, and only when
            // refusalToShow yields something. An empty description falls back to kRequestFailed.
            if (const auto refusal = service::refusalToShow(command))
                ScreenServices::shared().showStandardAlert(
                    !refusal->description.empty() ? refusal->description : kRequestFailed, self);
        });
}

// Returns the first "门卡N" that no card holds as its name or remark name. With count 2 and one
// listed card named "门卡3", the search starts at max(2, 1) + 1 = 3, finds that taken and returns
// "门卡4". The loop ends because the held names are finite.
std::string HFAddDoorCardViewController::proposedName(std::int64_t count, const Cards& cards) {
    std::set<std::string> held;
    for (const auto& card : cards)
        for (const auto& text : {card->name, card->remark_name})
            if (text) held.insert(*text);
    for (auto number = std::max<std::int64_t>(count, static_cast<std::int64_t>(cards.size())) + 1;; ++number)
        if (const auto name = "门卡" + std::to_string(number); !held.count(name)) return name;
}

// The list only serves to avoid a duplicate name, so failing to get it does not stop the
// enrolment. With a count of 2 and no list, the dialog proposes "门卡3".
void HFAddDoorCardViewController::readCardsThenAskName(const std::shared_ptr<HFUserLockerModel>& lock,
                                                       const std::shared_ptr<KeyCMDModel>& command) {
    auto weak = weakAs<HFAddDoorCardViewController>();
    vcModel->requestCardsOf(lock, [weak, lock, command](platform::Result<Cards> cards) {
        auto self = weak.lock();
        if (!self) return;
        // The session's end has its own alert; another failure leaves the opener's count to go by.
        if (!cards && service::sessionLost(cards.error())) return;
        self->showRenameView(lock, command, proposedName(self->currentCardNumber, cards ? *cards : Cards{}));
    });
}

void HFAddDoorCardViewController::showRenameView(const std::shared_ptr<HFUserLockerModel>& lock,
                                                 const std::shared_ptr<KeyCMDModel>& command,
                                                 const std::string& name) {
    auto renameView = HFCardRenameView::create();
    renameView->setCardDefaultName(name);
    renameView->setBackgroundColor(Color::white());
    auto weak = weakAs<HFAddDoorCardViewController>();
    renameView->setActionButtonClickedBlock([weak, lock, command](long index, const std::any& name) {
        // The pointer form of any_cast gives null for another type instead of throwing, and the
        // name then becomes empty. The text is copied into the next capture because the pointer
        // refers to this callback's argument, which may be gone when the dismissal finishes.
        const auto* typed = std::any_cast<std::string>(&name);
        // The enrolment starts once the dialog has gone; the name goes as typed, empty or not.
        XTAlertControllerManager::shareManager()->dismissFinish([weak, lock, command, index,
                                                                 text = typed ? *typed : std::string()] {
            auto self = weak.lock();
            // Any button but the confirming one just closes the dialog: the fetched command is
            // dropped, and a new tap on the add button requests another.
            if (!self || index != HFCardRenameView::kEnsureIndex) return;
            self->vcModel->addCardForLockData(lock, command, text, [weak](bool added, platform::ErrorPtr) {
                auto self = weak.lock();
                // After a failure the screen stays open, so the user can try again; the model has
                // its own dialog for the reason.
                if (!self || !added) return;
                // Posted before the pop, so observers hear of the new card before the return to
                // the previous screen begins.
                platform::NotificationCenter::defaultCenter().post(kAddCardSuccessNotification);
                if (auto nav = self->navigationController()) nav->pop(true);
            });
        });
    });
    XTAlertControllerManager::shareManager()->showAlertView(renameView);
}
