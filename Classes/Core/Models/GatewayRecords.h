#pragma once
// Gateways ("nodes" to the lock service): a row of the user's gateway list and the full details of
// one gateway, and the signal image rule the list and the details share.

#include <cstdint>
#include <string>

#include "Classes/Core/Models/LockRecords.h"

// One gateway of the user's list: a lock row with the gateway's own fields.
class HFUserGatewayListModel : public ModelOf<HFUserGatewayListModel, HFUserLockerModel> {
  public:
    static constexpr const char* kClassName = "HFUserGatewayListModel";
    static FieldList ownFields();

    OptText node_id;    // the server's gateway id
    OptText node_no;    // the gateway's Bluetooth address text
    OptText node_kind;  // kept, not interpreted
    OptText wifi_rssi;  // "-1": no reading
};

// The details of one gateway as the details request returns them.
class HFUserGatewayDetailsModel : public ModelOf<HFUserGatewayDetailsModel> {
  public:
    static constexpr const char* kClassName = "HFUserGatewayDetailsModel";
    static FieldList ownFields();

    OptText node_id;
    OptText node_no;  // present in a usable reply
    OptText node_kind;
    OptText remark_name;
    OptText operator_code;
    OptText hardware_version;
    OptText software_version;
    OptText comu_status;  // "01" offline
    OptText wifi_rssi;
    OptText region_code;
    OptText address;
    OptText rcv_house_id;
    OptText house_id;
    OptText house_code;
    // Numbers: the text fill of setValuesForKeys leaves them at 0.
    std::int64_t install_time = 0;
    std::int64_t guarantee_time_start = 0;
    std::int64_t guarantee_time_end = 0;
    OptText status;
};

namespace gateway_images {
inline constexpr const char* kOffline = "TTV_dev_list_wifi_offline";
inline constexpr const char* kNoSignal = "TTV_dev_list_wifi_0";
// The highest signal level that has an image.
inline constexpr int kMaxLevel = 4;
// The image of a signal reading: "TTV_dev_list_wifi_<n>" for a plain small integer 0 to kMaxLevel,
// the no-signal image for "-1", an absent reading and anything else (the value never becomes part of
// an image name otherwise).
std::string signalImageName(const OptText& wifiRssi);
}  // namespace gateway_images

// A work order as the look-up returns it; the hand-over forms read the reply's keys directly.
class HFWorkOrdersModel : public ModelOf<HFWorkOrdersModel> {
  public:
    static constexpr const char* kClassName = "HFWorkOrdersModel";
    static FieldList ownFields();

    OptText Id;
    OptText send_no;
    OptText rcv_type;
    OptText status;
    OptText operator_code;
    OptText house_id;
    OptText house_code;
    OptText region_code;
    OptText order_address;
    OptText transfer_user_id;
    OptText transfer_user_mobile;
    OptText auth_user_id;
};
