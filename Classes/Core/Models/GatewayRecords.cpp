/*
 * Lists the fields of gateway and work order records, from which the shared model code fills and
 * stores them, and turns a signal reading into an image name. The image rule works on the
 * reading's text alone and needs no model.
 */
#include "Classes/Core/Models/GatewayRecords.h"

// Only the fields a gateway adds: ModelOf puts the lock row's before them, and the inherited
// setValuesForKeys still maps "lock_id" to `Id`.
BaseModel::FieldList HFUserGatewayListModel::ownFields() {
    using M = HFUserGatewayListModel;
    return {textField<M>("node_id", &M::node_id), textField<M>("node_no", &M::node_no),
            textField<M>("node_kind", &M::node_kind), textField<M>("wifi_rssi", &M::wifi_rssi)};
}

// The three time fields take JSON numbers or booleans through initWithDictionary; a quoted number
// leaves them unchanged. Tables receive them as text, but fillFromRow does not read them back.
BaseModel::FieldList HFUserGatewayDetailsModel::ownFields() {
    using M = HFUserGatewayDetailsModel;
    return {textField<M>("node_id", &M::node_id),
            textField<M>("node_no", &M::node_no),
            textField<M>("node_kind", &M::node_kind),
            textField<M>("remark_name", &M::remark_name),
            textField<M>("operator_code", &M::operator_code),
            textField<M>("hardware_version", &M::hardware_version),
            textField<M>("software_version", &M::software_version),
            textField<M>("comu_status", &M::comu_status),
            textField<M>("wifi_rssi", &M::wifi_rssi),
            textField<M>("region_code", &M::region_code),
            textField<M>("address", &M::address),
            textField<M>("rcv_house_id", &M::rcv_house_id),
            textField<M>("house_id", &M::house_id),
            textField<M>("house_code", &M::house_code),
            scalarField<M>("install_time", &M::install_time),
            scalarField<M>("guarantee_time_start", &M::guarantee_time_start),
            scalarField<M>("guarantee_time_end", &M::guarantee_time_end),
            textField<M>("status", &M::status)};
}

// initWithDictionary brings a reply's "id" into `Id`; setValuesForKeys, not extended here, matches
// exact names and would pass it over.
BaseModel::FieldList HFWorkOrdersModel::ownFields() {
    using M = HFWorkOrdersModel;
    return {textField<M>("Id", &M::Id),
            textField<M>("send_no", &M::send_no),
            textField<M>("rcv_type", &M::rcv_type),
            textField<M>("status", &M::status),
            textField<M>("operator_code", &M::operator_code),
            textField<M>("house_id", &M::house_id),
            textField<M>("house_code", &M::house_code),
            textField<M>("region_code", &M::region_code),
            textField<M>("order_address", &M::order_address),
            textField<M>("transfer_user_id", &M::transfer_user_id),
            textField<M>("transfer_user_mobile", &M::transfer_user_mobile),
            textField<M>("auth_user_id", &M::auth_user_id)};
}

namespace gateway_images {

std::string signalImageName(const OptText& wifiRssi) {
    // Only one or two plain digits: a server text must not pick an arbitrary resource name.
    if (!wifiRssi || wifiRssi->empty() || wifiRssi->size() > 2) return kNoSignal;
    int level = 0;
    for (char c : *wifiRssi) {
        if (c < '0' || c > '9') return kNoSignal;
        level = level * 10 + (c - '0');
    }
    if (level > kMaxLevel) return kNoSignal;
    // Built from the number and not the text, so "04" gives "TTV_dev_list_wifi_4"; "7" has already
    // fallen back to the no-signal image.
    return "TTV_dev_list_wifi_" + std::to_string(level);
}

}  // namespace gateway_images
