#pragma once
// The service's clock for the older add-lock flow, which binds only when the phone's clock is within
// 300 seconds of it; the clock calibration of the lock settings derives from this model and asks the
// same way.
//
//   model->getServerTimeWithfinishBlock([weak](std::optional<std::int64_t> millis, platform::ErrorPtr error)
//   {
//       ...  // (the service's time in milliseconds, none) or (none, the judged failure)
//   });

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Platform/Foundation/Result.h"

class AddLockerVCModel : public BaseCMDVCModel {
  public:
    // The server's clock in milliseconds, or the judged failure.
    using ServerTimeFinish = std::function<void(platform::Result<std::int64_t> serverMillis)>;

    static constexpr const char* kServerTimeURL = "%@common/server/timestamp.do";
    // 9999-12-31 23:59:59.999 UTC, the latest time a date shows.
    static constexpr std::int64_t kLatestMillis = 253402300799999;

    static std::shared_ptr<AddLockerVCModel> create() {
        return std::shared_ptr<AddLockerVCModel>(new AddLockerVCModel);
    }

    // Posts for the owning screen. A success without "data"."sys_time" (or with one that is not a
    // number, or lies before 1970 or after `kLatestMillis`) fails as an unreadable reply. `finish` is
    // called once, on the main thread; none is not called.
    void getServerTimeWithfinishBlock(ServerTimeFinish finish);

    // "sys_time" of a reply as milliseconds: a number, or a text of digits, from 0 to `kLatestMillis`;
    // none for anything else.
    static std::optional<std::int64_t> serverMillisOf(const nlohmann::json& reply);

  protected:
    AddLockerVCModel() = default;
};
