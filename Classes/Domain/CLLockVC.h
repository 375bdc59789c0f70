#pragma once
// The gesture password screen: set a new pattern (mode 0), verify the stored one (mode 1) or change
// it (mode 2, the old one first). It turns the grid's callbacks into messages, stores a new pattern,
// counts wrong patterns (five in a row end the session) and reports to its opener through
// `successBlock`. Openers use the class operations, which present it modally inside its own
// CLLockNavVC (the app-activation variant alone); leaving it without a result (its back button)
// calls neither callback. It lives here, below the features, because the security gate
// (SecurityVerifyManager) presents it for every feature; the account settings open it too.
//
//   CLLockVC::showVerifyLockVCInVC(screen, true, nullptr, [](const CLLockVCPtr& lock, const std::string&) {
//       lock->dismiss(0.5);
//   });

#include <functional>
#include <memory>
#include <string>

#include "Classes/Domain/CLLockView.h"
#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/ViewController.h"

// Posted when the user leaves the gesture screen through "forgot"; the gesture settings observe it.
inline constexpr const char* kForgetPassWordNotification = "forgetPassWord";

class CLLockVC;
using CLLockVCPtr = std::shared_ptr<CLLockVC>;

// The screen's main view. On a 480-point-high screen its layout moves up and a touch inside the
// forget or the modify button's frame goes to that button, whatever lies on top of it.
class CLLockMainView : public platform::ui::View {
  public:
    // The layout's constraint constants.
    double topC = 40, bottomMarginC = -20, infoViewTopMoveC = 0, labelTopMarginC = 20;
    std::weak_ptr<platform::ui::Button> forgetBtn, modifyBtn;

    // The parts laid out, and where the content starts (below the bar or the logo).
    std::weak_ptr<platform::ui::View> infoView, thumbnailBgView, label, lockView, actionView;
    double contentTop = 64;
    // The action area sits on the grid's top edge instead of at the bottom.
    bool actionViewAboveGrid = false;

    void layoutSubviews() override;
    platform::ui::ViewPtr hitTest(platform::ui::Point p) override;

  protected:
    void didCreate() override;
};

class CLLockNavVC : public platform::ui::NavigationController {
  public:
    static std::shared_ptr<CLLockNavVC> create(const platform::ui::ViewControllerPtr& root) {
        return createWith<CLLockNavVC>(root);
    }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    LOCKAPP_SCREEN(CLLockNavVC);
};

class CLLockVC : public platform::ui::ViewController, public platform::ui::LegacyAlert::Delegate {
  public:
    static constexpr int kTypeSet = CLLockView::kTypeSet, kTypeVerify = CLLockView::kTypeVerify,
                         kTypeModify = CLLockView::kTypeModify;
    // A new pattern the phone's disk did not keep (the one before stays).
    static constexpr const char* kNotStored = "手势密码未能保存，请检查手机存储空间";
    using SuccessBlock = std::function<void(const CLLockVCPtr& screen, const std::string& pattern)>;
    using ForgetBlock = std::function<void()>;

    // --- Class operations. The screen is configured before it is presented.
    static bool hasPwd();
    static CLLockVCPtr lockVC(const platform::ui::ViewControllerPtr& vc,
                              const std::function<void(CLLockVC&)>& configure = {});
    static CLLockVCPtr showSettingLockVCInVC(const platform::ui::ViewControllerPtr& vc,
                                             SuccessBlock successBlock);
    static CLLockVCPtr showVerifyLockVCInVC(const platform::ui::ViewControllerPtr& vc, bool canCancel,
                                            ForgetBlock forgetPwdBlock, SuccessBlock successBlock);
    static CLLockVCPtr showModifyLockVCInVC(const platform::ui::ViewControllerPtr& vc,
                                            SuccessBlock successBlock);
    static CLLockVCPtr appActivelockVC(const platform::ui::ViewControllerPtr& vc,
                                       const std::function<void(CLLockVC&)>& configure = {});
    static CLLockVCPtr showAppActiveVerifyLockVCInVC(const platform::ui::ViewControllerPtr& vc,
                                                     bool canCancel, ForgetBlock forgetPwdBlock,
                                                     SuccessBlock successBlock);

    // --- Configuration (before the view loads).
    int type() const { return type_; }
    // Also sets the start message of the mode.
    void setType(int type);
    SuccessBlock successBlock;
    // Called instead of successBlock when the disk did not keep a new pattern (the one before
    // stays); without it the screen only says so.
    std::function<void(const CLLockVCPtr& screen)> notStoredBlock;
    ForgetBlock forgetPwdBlock;
    std::string msg;
    std::string modifyCurrentTitle;
    bool isCanCancelVerify = false;
    bool isAppActiveVerify = false;
    bool isDirectModify = false;
    std::weak_ptr<platform::ui::ViewController> vc;

    // --- Parts.
    platform::ui::BarButtonItemPtr resetItem();
    platform::ui::ImageViewPtr iconImage, backgroundImage;
    std::shared_ptr<CLLockLabel> label;
    std::shared_ptr<CLLockView> lockView;
    std::shared_ptr<CLLockInfoView> ll;
    std::weak_ptr<platform::ui::View> actionView, thumbnailBgView;
    std::weak_ptr<platform::ui::Button> modifyBtn, forgetBtn;
    std::weak_ptr<platform::ui::MaterialButton> VerityButton;
    // The "遇到问题？" button of a verification that cannot be cancelled.
    platform::ui::ButtonPtr questionButton;

    // --- Operations.
    void dismiss() { dismiss(0); }
    void dismiss(double delay) { dismiss(delay, nullptr); }
    // After the delay, on the main queue: "pw" removed and the screen dismissed (animated).
    void dismiss(double delay, std::function<void()> finish);
    void setPwdReset();
    void forgetPwdAction(platform::ui::Control&);
    void modifyPwdAction(platform::ui::Control&);
    void questionButtonClicked(platform::ui::Control&);
    void nextAction(platform::ui::Control&);
    // The older sheet's answer (below system 8).
    void clickedButtonAtIndex(platform::ui::LegacyAlert& sheet, int index) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    LOCKAPP_SCREEN(CLLockVC);

  private:
    static CLLockVCPtr make(const platform::ui::ViewControllerPtr& vc,
                            const std::function<void(CLLockVC&)>& configure);
    void vcPrepare();
    void dataTransfer();
    void event();
    bool verifyPattern(const std::string& pattern);
    void storeNewPattern(const std::string& pattern);
    void manageGesturePassword();
    void loginOtherAccount();

    int type_ = kTypeSet;
    platform::ui::BarButtonItemPtr resetItem_;
};
