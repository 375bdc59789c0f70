#pragma once
// "添加门卡成员": adds a door card to the current lock. "添加门卡" fetches the service's add-card
// command, then the lock's cards; the card name dialog proposes "门卡N" (the lock's card count plus
// one, or past it to a name no card of the lock holds) and "确定" runs the enrolment near the lock. A
// success posts "ZKAddCardSuccessNotificationName" and closes the screen; a failure shows the model's
// dialog; without a command the standard alert says why.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Passwords/HFAddDoorCardVCModel.h"

inline constexpr const char* kAddCardSuccessNotification = "ZKAddCardSuccessNotificationName";

class HFAddDoorCardViewController : public HFBaseViewController {
  public:
    static constexpr const char* kTitle = "添加门卡成员";
    static constexpr const char* kAddTitle = "添加门卡";
    static constexpr const char* kRequestFailed = "网络请求出错了";
    // The add button's distance below the steps; less on a screen shorter than 568 points.
    static constexpr double kButtonTop = 50, kSmallScreenButtonTop = 30;

    // Made by name; it reads the option
    // "currentCardNumber" (0 when absent).
    static std::shared_ptr<HFAddDoorCardViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFAddDoorCardViewController);

    // The cards the lock has now, as the opener last read them.
    std::int64_t currentCardNumber = 0;
    // "门卡N": N the larger of the count and the cards listed, plus one, and past every name and remark
    // a listed card holds.
    using Cards = std::vector<std::shared_ptr<HFCardDataModel>>;
    static std::string proposedName(std::int64_t count, const Cards& cards);

    platform::ui::ImageViewPtr navBarView;
    platform::ui::ViewPtr backView;
    platform::ui::ImageViewPtr topLineImg, pictureView, RedRoundOneImg, redRoundTwoImg, bottomLineImg;
    platform::ui::LabelPtr oneLabel, twoLabel, imgLabel, stepLabel;
    platform::ui::MaterialButtonPtr addCardButton;
    double buttonTopLayout = kButtonTop;
    // Made on load, with this screen as its screen; it keeps the link open at the end of a run.
    std::shared_ptr<HFAddDoorCardVCModel> vcModel;

    void viewDidLoad() override;
    void addCardButtonClicked(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override;

  private:
    void createViews();
    void readCardsThenAskName(const std::shared_ptr<HFUserLockerModel>& lock,
                              const std::shared_ptr<KeyCMDModel>& command);
    void showRenameView(const std::shared_ptr<HFUserLockerModel>& lock,
                        const std::shared_ptr<KeyCMDModel>& command, const std::string& name);
};
