/*
 * Runs connection attempts and chains the repeats: buttonClicked starts one, attemptReported
 * counts it and holds the link, the model ends it, and startDelayAutoUnlockConnect posts the next
 * buttonClicked. A repeat is posted only after the previous attempt has ended. The callbacks hold
 * the screen weakly, so the chain stops when the screen is released.
 */
#include "Classes/ViewControllers/Test/AutoUnlockVC.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Alerts.h"

using namespace platform::ui;

void AutoUnlockVC::viewDidLoad() {
    TestToolViewController::viewDidLoad();
    connectButton = view()->add<Button>({100, 100, 100, 50}, "connectButton");
    connectButton->setTitle(kTitle);
    connectButton->setBackgroundColor(Color::rgb(1, 0, 0));
    connectButton->addTarget(selfAs<AutoUnlockVC>(), &AutoUnlockVC::buttonClicked, TouchUpInside);
    countTimeLabel = view()->add<Label>({100, 200, 200, 150}, "countTimeLabel");
    countTimeLabel->setBackgroundColor(Color::rgb(1, 0, 0));
    countTimeLabel->numberOfLines = 0;
    vcModel_ = AutoUnlockConnectTest::create();
}

void AutoUnlockVC::viewDidAppear(bool animated) {
    TestToolViewController::viewDidAppear(animated);
    setConnectDeviceIpString();
}

void AutoUnlockVC::setConnectDeviceIpString() {
    askForIpString(kAskTitle, true);
}

void AutoUnlockVC::askForIpString(const std::string& title, bool withCancel) {
    auto alert = withCancel ? AlertView::create(title, "", {}, "取消", {"确定"})
                            : AlertView::create(title, "", {}, "", {"确定"});
    alert->alertViewStyle = AlertView::Style::PlainTextInput;
    // Held weakly because the alert keeps the dismiss block; a strong field there could keep alert
    // and field alive together.
    std::weak_ptr<TextField> field = alert->textFieldAtIndex(0);
    if (auto shown = field.lock()) shown->name = "ipString";
    const int cancel = alert->cancelButtonIndex;
    alert->onDismiss = [weak = weakAs<AutoUnlockVC>(), field, cancel](int index) {
        auto self = weak.lock();
        if (!self) return;
        // The sign is tested first, so a negative cancel index cannot match and the answer is read
        // as a confirmation.
        if (cancel >= 0 && index == cancel) {
            if (auto nav = self->navigationController()) nav->pop(true);
            return;
        }
        auto typed = field.lock();
        // Without the field there is no text to read, so the question is put again.
        if (!typed) return self->setConnectDeviceIpString();
        self->ipString = typed->text();
    };
    alert->show();
}

void AutoUnlockVC::buttonClicked(Control&) {
    // Tests whether an address was confirmed, not what it holds: an empty text that was confirmed
    // counts as set.
    if (!ipString) return askForIpString(kAskFirstTitle, false);
    // Repeats come through here too. A refusal posts nothing further, so it also ends a running
    // series.
    if (!MorvaneUnlockHelper::sharedInstance()->canUnlockForLock_no(*ipString)) {
        showDialog(kRepeatRefused);
        return;
    }
    resetDelayAutoUnlock();
    showHUB();
    vcModel_->findLockAndConnectForIpString(*ipString, [weak = weakAs<AutoUnlockVC>()](bool connected) {
        if (auto self = weak.lock()) self->attemptReported(connected);
    });
}

void AutoUnlockVC::resetDelayAutoUnlock() {
    // With 3 attempts stored, a count of 3 is kept and a count of 4 clears all three counters.
    // While repetition is off the count does not grow, so the totals add up from tap to tap.
    if (currentAutoUnlockConnectTime <= MorvaneUnlockHelper::getAutoUnlockTime()) return;
    currentAutoUnlockConnectTime = 0;
    succTime = 0;
    failTime = 0;
}

void AutoUnlockVC::attemptReported(bool connected) {
    ++(connected ? succTime : failTime);
    countTimeLabel->setText("连接成功：" + std::to_string(succTime) + " \n连接失败：" +
                            std::to_string(failTime));
    platform::RunLoop::main().postAfter(kHoldSeconds, [weak = weakAs<AutoUnlockVC>(), connected] {
        auto self = weak.lock();
        if (!self) return;
        // The result of the end is ignored, because the attempt was counted when the connection
        // was reported.
        self->vcModel_->disConnectionLockForActionSuccessConnectFinish(connected, [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            self->startDelayAutoUnlockConnect();
        });
    });
}

void AutoUnlockVC::startDelayAutoUnlockConnect() {
    const double interval = MorvaneUnlockHelper::getAutoUnlockTimeInterval();
    if (interval <= 0 || !MorvaneUnlockHelper::isAutoUnlock()) return;
    // Counted after the attempt has ended, so the dialog shows finished attempts. With 3 stored,
    // the first gives "1/3" and posts another; the third gives "3/3" and stops below.
    ++currentAutoUnlockConnectTime;
    const auto times = MorvaneUnlockHelper::getAutoUnlockTime();
    showDialog("测试次数" + std::to_string(currentAutoUnlockConnectTime) + "/" + std::to_string(times), 1,
               nullptr);
    if (currentAutoUnlockConnectTime >= times) return;
    showHUB();
    platform::RunLoop::main().postAfter(interval, [weak = weakAs<AutoUnlockVC>()] {
        auto self = weak.lock();
        if (!self) return;
        self->hideHUB();
        self->buttonClicked(*self->connectButton);
    });
}
