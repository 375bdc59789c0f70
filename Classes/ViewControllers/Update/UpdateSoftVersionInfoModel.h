#pragma once
// The lock service's latest firmware record for a hardware version and lock kind: which software
// version the image carries, where it is downloaded from and the MD5 text its bytes must have. Filled
// key by key from the reply's "data", as the server spells the keys ("donwload_url", "vlidate_code");
// a missing key leaves its field empty and a number is kept as its decimal text.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

struct UpdateSoftVersionInfoModel {
    std::string Id;
    std::string type;
    std::string lock_kind;
    std::string software_version;
    std::string last_software_version;  // not filled from the server
    std::string hardware_version;
    std::string created_time;
    std::string vlidate_code;
    std::string size;
    std::string versionDescription;  // "description"
    std::string download_url;        // "donwload_url"
    std::string force_update;
    std::string last_updated_time;

    static std::shared_ptr<UpdateSoftVersionInfoModel> fromData(const nlohmann::json& data);
};
using UpdateSoftVersionInfoModelPtr = std::shared_ptr<UpdateSoftVersionInfoModel>;
