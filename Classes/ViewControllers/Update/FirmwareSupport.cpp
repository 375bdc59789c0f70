/*
 * Carries the steps of a firmware update that do not depend on one screen's layout: reading and
 * showing versions, asking the user, fetching and checking the image, and judging and reporting
 * the outcome. A screen calls confirmUpdate first, downloads with downloadCheckedImage once the
 * user accepts, and calls finishAfterRestart when its own transfer and search are over. Results
 * come back through callbacks, and the functions keep no state between calls.
 */
#include "Classes/ViewControllers/Update/FirmwareSupport.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/HFHomeVCModel.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionVCModel.h"
#include "Platform/UIKit/Application.h"
#include "Utils/MD5EncodeHelper.h"

namespace firmware_update {

namespace {
constexpr const char* kDownloadDomain = "FirmwareDownload";
}  // namespace

std::string intValueToVersionString(std::int64_t value) {
    std::string text;
    int digits = 0;
    // Takes four bits at a time from the low end and puts each in front of the text. 517 is 0x205,
    // so the text grows from "5" to "0.5" to "2.0.5"; inner zeros are kept. A negative value is
    // treated as 0, which skips the loop.
    for (auto rest = static_cast<std::uint64_t>(value > 0 ? value : 0); rest != 0; rest >>= 4, ++digits)
        text = std::to_string(rest & 0xF) + (text.empty() ? "" : ".") + text;
    if (digits <= 1) return "0.0." + (text.empty() ? std::string("0") : text);
    if (digits == 2) return "0." + text;
    return text;
}

std::string rowVersionText(std::int64_t value) {
    return value < 1 ? "?" : intValueToVersionString(value);
}

std::int64_t versionNumber(const std::optional<std::string>& text) {
    if (!text) return 0;
    // Base 10 is fixed, so "517" gives 517 but "0x205" gives 0. A number too large for 64 bits is
    // clamped to the limit.
    return std::strtoll(text->c_str(), nullptr, 10);
}

std::shared_ptr<platform::URLTask> downloadImage(const std::string& url, DownloadFinish finish) {
    platform::URLRequest request(url);
    request.timeout = kDownloadTimeout;
    // Nothing longer than a lock takes is read.
    request.maxReplyBytes = kMaxImageBytes;
    return platform::URLSession::shared().start(request, [finish](platform::URLResponse response) {
        if (!finish) return;
        // The size is tested again on the data received, so an over-long body is refused here as
        // well. A reply without a transport error that fails these tests gets an error carrying
        // its HTTP status, such as 404.
        const bool good = !response.error && response.status == 200 && !response.data.empty() &&
                          response.data.size() <= kMaxImageBytes;
        if (!good)
            return finish(response.error ? response.error
                                         : platform::makeError(response.status, kDownloadDomain));
        finish(platform::Bytes(response.data.begin(), response.data.end()));
    });
}

std::shared_ptr<platform::URLTask> downloadCheckedImage(const UpdateSoftVersionInfoModel& record,
                                                        CheckedFinish finish) {
    // The expected code is copied into the callback, because the record is a reference that may be
    // gone when the reply arrives.
    return downloadImage(record.download_url, [code = record.vlidate_code,
                                               finish](platform::Result<platform::Bytes> image) {
        if (!finish) return;
        // The cause of a failed download is replaced by one message fit for the user; the status
        // or transport error goes no further.
        if (!image)
            return finish(platform::makeError(0, kDownloadDomain, "获取新版软件数据失败，请稍后重试！"));
        if (MD5EncodeHelper::fileMD5(*image) != code)
            return finish(platform::makeError(0, kDownloadDomain, "获取新版软件数据已损坏，请稍后重试！"));
        finish(std::move(image));
    });
}

void confirmUpdate(const std::shared_ptr<BaseViewController>& screen, const BleDevicePtr& device,
                   const UpdateSoftVersionInfoModelPtr& record, ConfirmSteps steps) {
    if (!device || !record) {
        if (steps.fail) steps.fail("更新失败，获取新版本软件失败！");
        return;
    }
    const auto latest = versionNumber(record->software_version);
    // A device that reported no version counts as 0, so a record above 0 is offered to it.
    const std::int64_t lockVersion = device->softVersion.value_or(0);
    if (lockVersion >= latest) {
        if (steps.fail) steps.fail("当前门锁的软件已经是最新版本！");
        if (steps.upToDate) steps.upToDate(lockVersion);
        return;
    }
    if (!screen) return;
    std::string question = "发现新版本系统，新版本号 " + intValueToVersionString(latest) + "，当前版本号 " +
                           intValueToVersionString(lockVersion) + "，立即更新？";
    std::weak_ptr<BaseViewController> weak = screen;
    // The index follows the order of the titles: 1 is "更新", and other values count as declining.
    // If the screen has gone by then, neither step runs.
    screen->presentAlertWhenPossible("发现新版本系统", question, {"否", "更新"}, -1,
                                     [weak, steps = std::move(steps)](int index) {
                                         if (!weak.lock()) return;
                                         if (index == 1) {
                                             if (steps.accepted) steps.accepted();
                                         } else if (steps.fail) {
                                             steps.fail("取消门锁软件升级！");
                                         }
                                     });
}

void finishAfterRestart(BaseViewController& screen, const BleDevicePtr& lock,
                        const UpdateSoftVersionInfoModelPtr& record,
                        const std::function<void(std::int64_t version)>& succeeded,
                        const std::function<void()>& failed, std::function<void()> back) {
    const auto wanted = versionNumber(record ? std::optional(record->software_version) : std::nullopt);
    if (lock && lock->softVersion && *lock->softVersion == wanted) {
        UpdateSoftVersionVCModel::recordUpdateSuccess();
        // The screen's own state is brought up to date before the dialog appears, since the user's
        // closing it runs `back`, which may leave the screen.
        succeeded(*lock->softVersion);
        screen.showDialog("更新成功！", BaseViewController::kDialogForever, std::move(back));
        return;
    }
    failed();
    screen.showDialog("更新失败！", BaseViewController::kDialogForever, std::move(back));
}

void reportVersion(const std::string& lockId, const std::string& version, std::function<void()> taken) {
    // A model of no screen, held by its own reply: the lock runs the new version whoever still looks.
    auto model = HFHomeVCModel::create();
    model->requestForEditLockInfoWithLock_id(
        lockId, "2", {{"software_version", version}},
        [model, lockId, version, taken = std::move(taken)](service::Answer result) {
            if (!result) return;
            // The user may have switched to another lock while the request ran; without this test
            // that lock would get this one's version.
            if (SaveUserDataHelp::readUserText("lock_id") == lockId)
                SaveUserDataHelp::saveUserMessage(std::optional(version), "software_version");
            if (taken) taken();
        });
}

void setTouchesAndPanBack(platform::ui::ViewController& screen, bool on) {
    screen.view()->userInteractionEnabled = on;
    // With no navigation controller, or one of another class, the cast gives null and just the
    // touches change.
    if (auto nav = dynamic_cast<BaseNavigationController*>(screen.navigationController().get()))
        nav->setEnablePanBackPopGesture(on);
}

void keepDeviceAwake(bool awake) {
    if (auto* app = platform::ui::Application::existing()) app->idleTimerDisabled = awake;
}

}  // namespace firmware_update
