#pragma once
// The older add-lock flow's start screen, pushed by the older home list's add button. "开始绑定" asks
// the service for its clock (AddLockerVCModel) and opens the progress screen ("AddLockerProgressVC",
// made by name) only when the phone's clock lies strictly within 300 seconds of the service's time
// in whole seconds; otherwise an alert shows the service's time in the phone's zone. A failed
// request shows "获取服务器时间失败" and the button can be pressed again. The screen shows no
// system back button.

#include <cstdint>
#include <memory>

#include "Classes/Ble/AddLockerVCModel.h"
#include "Classes/ViewControllers/Bind/AddLockerBaseViewController.h"

class AddLockerVC : public AddLockerBaseViewController {
  public:
    static constexpr const char* kStartTitle = "开始绑定";
    static constexpr const char* kTimeFailed = "获取服务器时间失败";
    static constexpr const char* kServerTimeTitle = "服务器时间:";
    static constexpr const char* kClockOffMessage = "系统时间和服务器时间偏差较大，请重置系统时间";
    static constexpr const char* kStartLogLine = "安装门锁开始";
    static constexpr std::int64_t kClockTolerance = 300;

    LOCKAPP_SCREEN(AddLockerVC);

    std::shared_ptr<AddLockerVCModel> vcModel;
    platform::ui::MaterialButtonPtr startAddLockerButton;
    platform::ui::LabelPtr hintLabel;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void startAddLockerButtonClicked(platform::ui::Control& sender);

    // Whether the phone's time (seconds) lies strictly between 300 seconds before and after the
    // service's time (milliseconds, taken in whole seconds).
    static bool clockAgrees(std::int64_t serverMillis, double phoneSeconds);
    // The refusal alert's title: "服务器时间:" and the service's whole-second time as
    // "yyyy-MM-dd HH:mm:ss" in the phone's zone.
    static std::string serverTimeTitle(std::int64_t serverMillis);

  private:
    void serverTimeAnswered(const platform::Result<std::int64_t>& serverMillis);
};
