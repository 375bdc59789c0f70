#pragma once
// The search for locks to bind: a Bluetooth LE scan of up to 30 seconds and, as locks are heard, the
// service's install status of every lock seen ("%@lock/qry_status.do"). The screen gets one list on
// each status reply: the locks that can be added ("00", "99"), then the installed ones ("10", "20",
// "30"), each in the reply's order; gateways (type 160) and locks the reply leaves out are not listed.
//
// The gateway search (HFSearchGatewayVCModel) is this search with its own status query, devices and
// grouping (the hooks below).
//
// One status request is in flight at a time: scan updates meanwhile send nothing. Once its reply is
// applied, a lock heard since it was sent is asked for at once, with every lock seen. A request the
// request layer answered without sending (a quiet failure) is dropped silently; only a sent request
// without a usable reply gives the -100 error. A reply applies its "data" whatever its "rlt_code".
//
//   model->startBleScanAndFilteLockWithFinish([weak](platform::Result<HFSearchVCModel::Devices> devices) {
//       ...  // the list per status reply; the error on a scan or status failure
//   });

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BleDevice.h"
#include "Classes/Core/BaseVCModel.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"

class HFSearchVCModel : public BaseVCModel {
  public:
    using Devices = std::vector<BleDevicePtr>;
    // The list to show, or the scan's or the status query's failure.
    using UpdateBlock = std::function<void(platform::Result<Devices> devices)>;
    // Both the reply and the judged result: the search applies a refused reply's "data", the add screen
    // reads the judged result.
    using ReplyHandler = std::function<void(std::optional<nlohmann::json> reply, platform::ErrorPtr error)>;

    static constexpr const char* kStatusURL = "%@lock/qry_status.do";
    static constexpr double kScanTimeout = 30.0;
    static constexpr int kGatewayLockType = 160;
    // A sent status request without a usable reply.
    static constexpr int kStatusErrorCode = -100;
    static constexpr const char* kStatusErrorDomain = "网络连接异常，请稍后重试";

    static std::shared_ptr<HFSearchVCModel> create() { return std::make_shared<HFSearchVCModel>(); }

    // Addable locks, then installed ones: what the screen shows.
    Devices scanedDevices;
    Devices unInstalledDevices;

    // Replaces the block and starts a new search (stopping one under way, emptying both lists).
    void startBleScanAndFilteLockWithFinish(UpdateBlock finish);
    void startBleScanAndFilteLock();
    // Stops the scan and drops every pending handler of the Bluetooth service.
    void stopBleScanAndFilteLock();
    bool isSearching() const { return searching_; }
    bool isQuerying() const { return querying_; }

    // Asks for the status of the locks (nothing when the list is empty or a request is in flight).
    void filteLockForAvilableLockWith(const Devices& devices);
    // Without a lock number or a stored token: (none, "参数不全") at once and nothing sent. Otherwise the
    // reply and the judged result, a quiet one when the layer answered without sending.
    void requestForLockQryStatusWith(const std::vector<std::string>& lockNos, ReplyHandler finish);
    // "00" 0, "10" 1, "20" 2, "30" 3, "99" 4; any other text leaves the status as it is.
    static void setDeviceStatusWith(BleDevice& device, const std::string& status);

  protected:
    // The status query: its path template, the field of the numbers and a reply row's number key.
    virtual const char* statusURL() const { return kStatusURL; }
    virtual const char* statusNumbersKey() const { return "lock_nos"; }
    virtual const char* statusRowKey() const { return "lock_no"; }
    // The devices of a scan the query asks for: every one.
    virtual Devices queried(const Devices& seen) const { return seen; }
    // Puts a device of a reply row, its status set, in its group (or in none): gateways are not listed.
    virtual void group(const BleDevicePtr& device, Devices& addable, Devices& installed) const;
    // Rebuilds the lists from the devices of a good reply's rows (their statuses set, in the reply's
    // order) and gives the list handed on: both lists emptied, then grouped.
    virtual Devices listReplied(const Devices& replied);
    void requestStatusWith(const std::vector<std::string>& numbers, ReplyHandler finish);
    // Sends the form with the stored token; (the reply, the judged result), the result quiet when the
    // layer answered without sending. Without a token: (none, "参数不全") at once.
    void sendJudged(const std::string& url, nlohmann::json form, ReplyHandler finish);

  private:
    void applyReply(const std::optional<nlohmann::json>& reply, platform::ErrorPtr error,
                    const std::map<std::string, BleDevicePtr>& asked);
    void call(platform::Result<Devices> devices);

    UpdateBlock finish_;
    bool searching_ = false;
    bool querying_ = false;
    // A new search makes the replies of an earlier one stale.
    unsigned search_ = 0;
};
