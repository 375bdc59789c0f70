#pragma once
// A lock as a list row (MainDataModel) and the user's own lock with its live states
// (HFUserLockerModel, the record of the current lock).

#include <optional>
#include <string>

#include "Classes/Core/Models/BaseModel.h"

using OptText = std::optional<std::string>;

class MainDataModel : public ModelOf<MainDataModel> {
  public:
    static constexpr const char* kClassName = "MainDataModel";
    static FieldList ownFields();

    // Copies the server's "id" into `Id` after the base fill.
    void setValuesForKeys(const nlohmann::json& dictionary) override;

    OptText Id;
    OptText name;
    OptText lock_no;
    OptText power;
    OptText status;  // "20" landlord, "30" a user given access
    OptText allow_auth;
    OptText auth_time_start;  // milliseconds since 1970
    OptText auth_time_end;
    OptText remark_name;
    OptText remark_user_name;
    OptText lockDescription;  // "description", filled by HFUserLockerModel only
};

class HFUserLockerModel : public ModelOf<HFUserLockerModel, MainDataModel> {
  public:
    static constexpr const char* kClassName = "HFUserLockerModel";
    static FieldList ownFields();

    // "lock_id" wins over "id"; "description" fills lockDescription.
    void setValuesForKeys(const nlohmann::json& dictionary) override;

    // True when default_flag is "Y".
    bool isFirstUsedLocker() const { return default_flag == "Y"; }
    // "20" → 0, "30" → 1, "10" → 2, anything else → 3.
    int userType() const;
    // lock_kind's leading integer, 0 to 2 (out of range gives 2).
    int getLockerType() const;

    // Also sets `status` to the same text.
    void setAuth_type(OptText value);

    OptText auth_type;
    OptText default_flag;
    OptText lock_kind;  // "1" Bluetooth lock, "2" a lock with its own Wi-Fi
    OptText comu_status;
    OptText lock_status;
    OptText lock_bias_status;
    OptText anti_lock_status;
    OptText door_status;
    OptText door_status_time;
    OptText region_code;
    OptText address;
    OptText door_type;
    OptText install_type;
    OptText rssi_node_rcv;
};
