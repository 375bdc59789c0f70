#pragma once
// What both firmware update screens share besides their model: the version text, version numbers
// read from text, the confirmation, the checked image download, the new version's report, touches
// and pan-back during a transfer, and the device's idle timer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ble/BleDevice.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionInfoModel.h"
#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"

class BaseViewController;
namespace platform::ui {
class ViewController;
}

namespace firmware_update {

// The number's hexadecimal digits, most significant first, each as a decimal number, joined by ".";
// one digit is prefixed "0.0.", two "0.": 0x1A3 gives "1.10.3", 0x12 "0.1.2", 0 "0.0.0".
std::string intValueToVersionString(std::int64_t value);
// A version row's text: "?" below 1.
std::string rowVersionText(std::int64_t value);
// The decimal value at the start of the text (after blanks, with a sign), 0 when there is none.
std::int64_t versionNumber(const std::optional<std::string>& text);

// The image download: a GET under the request layer's TLS rule, 60 seconds at most, no bigger than the
// upload can carry (65,535 packets of 256 bytes).
inline constexpr double kDownloadTimeout = 60;
inline constexpr std::size_t kMaxImageBytes = std::size_t{65535} * 256;
// The body, or the error of a failed, refused, empty or over-long one. The task cancels it.
using DownloadFinish = std::function<void(platform::Result<platform::Bytes> image)>;
std::shared_ptr<platform::URLTask> downloadImage(const std::string& url, DownloadFinish finish);

// The record's image downloaded and its MD5 text checked against `vlidate_code` (exact text):
// `finish` gets the image, or an error whose description is the message to show.
using CheckedFinish = std::function<void(platform::Result<platform::Bytes> image)>;
std::shared_ptr<platform::URLTask> downloadCheckedImage(const UpdateSoftVersionInfoModel& record,
                                                        CheckedFinish finish);

// What follows the confirmation of an update.
struct ConfirmSteps {
    // The finishing step with failure and this message.
    std::function<void(const std::string& message)> fail;
    // After "当前门锁的软件已经是最新版本！": the lock's version is at or above the record's.
    std::function<void(std::int64_t lockVersion)> upToDate;
    // "更新": the download.
    std::function<void()> accepted;
};
// Without a device or a record: "更新失败，获取新版本软件失败！". A lock older than the record (signed
// comparison) gets the alert "发现新版本系统" on the screen ("否": "取消门锁软件升级！", "更新": accepted);
// otherwise "当前门锁的软件已经是最新版本！". The screen is held weakly by the alert.
void confirmUpdate(const std::shared_ptr<BaseViewController>& screen, const BleDevicePtr& device,
                   const UpdateSoftVersionInfoModelPtr& record, ConfirmSteps steps);

// The update's end, once the restarted lock was searched for: it succeeded when the lock found reports
// the record's version. A success is recorded, `succeeded` gets that version and "更新成功！" shows;
// otherwise `failed` runs and "更新失败！" shows. Either dialog stays until closed, then `back` runs.
void finishAfterRestart(BaseViewController& screen, const BleDevicePtr& lock,
                        const UpdateSoftVersionInfoModelPtr& record,
                        const std::function<void(std::int64_t version)>& succeeded,
                        const std::function<void()>& failed, std::function<void()> back);

// The lock's new version told to the service ("lock/edit.do", op_type 2), so that its holders are no
// longer told an update is due. It goes on once the screen is left; when the service took it, the
// version is stored for the current lock (when it is that one) and `taken` runs.
void reportVersion(const std::string& lockId, const std::string& version, std::function<void()> taken);

// A transfer takes the screen's touches and, in a BaseNavigationController, its pan-back gesture.
void setTouchesAndPanBack(platform::ui::ViewController& screen, bool on);

// A screen's delayed steps on the main loop: each runs after its delay unless the screen has gone or
// cancel() came first.
class DelayedSteps {
  public:
    DelayedSteps() = default;
    DelayedSteps(const DelayedSteps&) = delete;
    DelayedSteps& operator=(const DelayedSteps&) = delete;
    ~DelayedSteps() { cancel(); }

    template <class T>
    void later(std::weak_ptr<T> screen, double delay, std::function<void(T&)> step) {
        ids_.push_back(platform::RunLoop::main().postAfter(delay, [screen, step] {
            if (auto self = screen.lock()) step(*self);
        }));
    }
    void cancel() {
        for (auto id : ids_) platform::RunLoop::main().cancel(id);
        ids_.clear();
    }

  private:
    std::vector<platform::RunLoop::TimerId> ids_;
};

// The device stays awake while a firmware screen shows: on when it appears, off when it goes.
void keepDeviceAwake(bool awake);

}  // namespace firmware_update
