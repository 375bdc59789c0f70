/*
 * Turns Bluetooth scan updates into lists of locks with their install status. A scan update asks
 * the service about the devices seen so far, unless a request is under way; the reply is matched
 * to the devices asked for, sets their status and becomes a new list for the caller's block. Three
 * members carry the state between callbacks: searching_ allows further queries, querying_ marks a
 * request that is out, and search_ tells which search a reply belongs to.
 */
#include "Classes/ViewControllers/Bind/HFSearchVCModel.h"

#include <algorithm>

#include "Classes/Ble/BleService.h"
#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

void HFSearchVCModel::startBleScanAndFilteLockWithFinish(UpdateBlock finish) {
    finish_ = std::move(finish);
    startBleScanAndFilteLock();
}

void HFSearchVCModel::startBleScanAndFilteLock() {
    // Must come before the scan handler is registered, because it clears the service's handlers.
    stopBleScanAndFilteLock();
    scanedDevices.clear();
    unInstalledDevices.clear();
    // A reply of the earlier search now finds another number and returns before it clears
    // querying_, so the flag is reset here; left set, it would block the new search's queries.
    ++search_;
    querying_ = false;
    searching_ = true;
    auto service = BleService::sharedInstance();
    service->bleCoreService()->setCustomScanWaitingTimeOut(kScanTimeout);
    auto weak = weakAs<HFSearchVCModel>();
    service->scanMorvanesUpdateHandle(
        [weak](platform::Result<Devices> scanned) {
            auto self = weak.lock();
            if (!self) return;
            if (!scanned) {
                self->call(scanned.error());
                self->stopBleScanAndFilteLock();
                return;
            }
            self->filteLockForAvilableLockWith(BleService::sharedInstance()->devicesForScaned());
        },
        this);
}

// A status request already sent is not cancelled: search_ stays the same, so its reply still
// updates the list, but with searching_ false no further query follows.
void HFSearchVCModel::stopBleScanAndFilteLock() {
    searching_ = false;
    auto service = BleService::sharedInstance();
    service->stopMorvanesScan();
    service->clearResopnseHandle();
}

void HFSearchVCModel::filteLockForAvilableLockWith(const Devices& seen) {
    const auto devices = queried(seen);
    if (devices.empty() || querying_) return;
    const auto url = serviceURL(statusURL());
    // Checked here because applyReply ignores the error it is given and would report the general
    // status error in place of this one.
    if (!SaveUserDataHelp::storedToken()) {
        call(SendKeyVCModel::missingArguments(url));
        return;
    }
    std::vector<std::string> numbers;
    std::map<std::string, BleDevicePtr> asked;
    for (const auto& device : devices) {
        numbers.push_back(device->ipString);
        asked[device->ipString] = device;
    }
    querying_ = true;
    auto weak = weakAs<HFSearchVCModel>();
    const unsigned search = search_;
    requestStatusWith(numbers, [weak, asked, search](std::optional<json> reply, platform::ErrorPtr error) {
        auto self = weak.lock();
        if (!self || search != self->search_) return;
        self->querying_ = false;
        // querying_ is already cleared, so the next scan update can ask again.
        if (platform::quiet(error)) return;
        self->applyReply(reply, error, asked);
        if (!self->searching_) return;
        const auto& seen = BleService::sharedInstance()->devicesForScaned();
        const auto now = self->queried(seen);
        // Scan updates during the request sent nothing. If A and B were asked for and C was heard
        // meanwhile, A, B and C are asked for now, without waiting for another update.
        const bool heardSince = std::any_of(now.begin(), now.end(), [&](const BleDevicePtr& device) {
            return asked.count(device->ipString) == 0;
        });
        if (heardSince) self->filteLockForAvilableLockWith(seen);
    });
}

void HFSearchVCModel::requestForLockQryStatusWith(const std::vector<std::string>& lockNos,
                                                  ReplyHandler finish) {
    requestStatusWith(lockNos, std::move(finish));
}

void HFSearchVCModel::requestStatusWith(const std::vector<std::string>& numbers, ReplyHandler finish) {
    const auto url = serviceURL(statusURL());
    if (numbers.empty()) {
        if (finish) finish(std::nullopt, SendKeyVCModel::missingArguments(url));
        return;
    }
    std::string joined;
    for (const auto& number : numbers) joined += (joined.empty() ? "" : ",") + number;
    sendJudged(url, {{statusNumbersKey(), joined}}, std::move(finish));
}

void HFSearchVCModel::sendJudged(const std::string& url, json form, ReplyHandler finish) {
    const auto token = SaveUserDataHelp::storedToken();
    if (!token) {
        if (finish) finish(std::nullopt, SendKeyVCModel::missingArguments(url));
        return;
    }
    form["access_token"] = *token;
    // Unjudged by the layer: the reply comes with its judged result (a quiet one when nobody
    // answered).
    service::send(
        *this, url, form,
        [url, finish = std::move(finish)](service::Answer answer) {
            if (!finish) return;
            // Judged first, because the reply is then moved out of answer.
            auto judged = service::judgeAnswered(url, answer);
            std::optional<json> reply;
            if (answer) reply = std::move(*answer);
            finish(std::move(reply), std::move(judged));
        },
        {.judge = false});
}

void HFSearchVCModel::applyReply(const std::optional<json>& reply, platform::ErrorPtr,
                                 const std::map<std::string, BleDevicePtr>& asked) {
    // An empty array passes and gives an empty list, not an error.
    if (!reply || !reply->is_object() || !reply->contains("data") || !(*reply)["data"].is_array()) {
        call(platform::makeError(kStatusErrorCode, kStatusErrorDomain));
        return;
    }
    Devices replied;
    for (const auto& item : (*reply)["data"]) {
        const auto status = textOf(item, "status");
        if (!status) continue;
        const auto number = textOf(item, statusRowKey());
        auto found = number ? asked.find(*number) : asked.end();
        if (found == asked.end()) continue;
        // With an unknown status text the device is still listed, grouped by the status it had
        // before.
        setDeviceStatusWith(*found->second, *status);
        replied.push_back(found->second);
    }
    call(listReplied(replied));
}

HFSearchVCModel::Devices HFSearchVCModel::listReplied(const Devices& replied) {
    Devices addable, installed;
    // Rows A "20", B "00", C "10", D "99" give addable B, D and installed A, C, so the list is B,
    // D, A, C.
    for (const auto& device : replied) group(device, addable, installed);
    // Copied before the next line moves addable away.
    unInstalledDevices = addable;
    scanedDevices = std::move(addable);
    scanedDevices.insert(scanedDevices.end(), installed.begin(), installed.end());
    return scanedDevices;
}

void HFSearchVCModel::group(const BleDevicePtr& device, Devices& addable, Devices& installed) const {
    if (device->lockType == kGatewayLockType) return;
    if (device->lockStatus == 0 || device->lockStatus == 4) {
        addable.push_back(device);
    } else if (device->lockStatus >= 1 && device->lockStatus <= 3) {
        installed.push_back(device);
    }
}

void HFSearchVCModel::setDeviceStatusWith(BleDevice& device, const std::string& status) {
    static const std::pair<const char*, long> kStatuses[] = {
        {"00", 0}, {"10", 1}, {"20", 2}, {"30", 3}, {"99", 4}};
    for (const auto& [text, value] : kStatuses) {
        if (status == text) device.lockStatus = value;
    }
}

void HFSearchVCModel::call(platform::Result<Devices> devices) {
    // The copy keeps the block alive while it runs, even if it starts a search with another block
    // and so replaces finish_.
    if (auto finish = finish_) finish(std::move(devices));
}
