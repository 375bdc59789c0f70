#pragma once
// The search for gateways to add: the lock search (HFSearchVCModel, with its one status request in
// flight) over the devices of lock type 160 only, asking "%@node/qry_status.do". The list holds the
// addable gateways ("00", "99"; each once) and then the installed ones ("10", "20", "30"; once per row
// of the reply), each in the reply's order. It also sends the add request the screen builds.

#include <map>
#include <memory>
#include <string>

#include "Classes/ViewControllers/Bind/HFSearchVCModel.h"

class HFSearchGatewayVCModel : public HFSearchVCModel {
  public:
    static constexpr const char* kNodeStatusURL = "%@node/qry_status.do";
    static constexpr const char* kAddURL = "%@node/add.do";

    static std::shared_ptr<HFSearchGatewayVCModel> create() {
        return std::make_shared<HFSearchGatewayVCModel>();
    }

    void requestForNodeQryStatusWith(const std::vector<std::string>& nodeNos, ReplyHandler finish) {
        requestStatusWith(nodeNos, std::move(finish));
    }
    // The add request with the screen's fields. Without a stored token: (none, "参数不全") at once and
    // nothing sent; otherwise (the reply, the judged result; code 1000 is success), the result quiet
    // when the request layer answered without sending (one already in flight).
    void requestForInstallNodeQryStatusWith(const std::map<std::string, std::string>& params,
                                            ReplyHandler finish);

  protected:
    const char* statusURL() const override { return kNodeStatusURL; }
    const char* statusNumbersKey() const override { return "node_nos"; }
    const char* statusRowKey() const override { return "node_no"; }
    Devices queried(const Devices& seen) const override;
    void group(const BleDevicePtr& device, Devices& addable, Devices& installed) const override;
};
