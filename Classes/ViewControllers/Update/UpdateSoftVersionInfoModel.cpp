/*
 * Turns a JSON reply into a firmware record by walking one table that pairs each server key with a
 * string member, so a new field needs a member and a row.
 */
#include "Classes/ViewControllers/Update/UpdateSoftVersionInfoModel.h"

#include "Classes/Core/Network/ReplyText.h"

std::shared_ptr<UpdateSoftVersionInfoModel> UpdateSoftVersionInfoModel::fromData(const nlohmann::json& data) {
    auto model = std::make_shared<UpdateSoftVersionInfoModel>();
    // Anything but an object gives a record with empty fields, not a null pointer; a caller that
    // must tell "no record" apart has to test the JSON before calling.
    if (!data.is_object()) return model;
    using Field = std::string UpdateSoftVersionInfoModel::*;
    static const std::pair<const char*, Field> kKeys[] = {
        {"id", &UpdateSoftVersionInfoModel::Id},
        {"type", &UpdateSoftVersionInfoModel::type},
        {"lock_kind", &UpdateSoftVersionInfoModel::lock_kind},
        {"software_version", &UpdateSoftVersionInfoModel::software_version},
        {"hardware_version", &UpdateSoftVersionInfoModel::hardware_version},
        {"created_time", &UpdateSoftVersionInfoModel::created_time},
        {"vlidate_code", &UpdateSoftVersionInfoModel::vlidate_code},
        {"size", &UpdateSoftVersionInfoModel::size},
        {"description", &UpdateSoftVersionInfoModel::versionDescription},
        {"donwload_url", &UpdateSoftVersionInfoModel::download_url},
        {"force_update", &UpdateSoftVersionInfoModel::force_update},
        {"last_updated_time", &UpdateSoftVersionInfoModel::last_updated_time}};
    for (const auto& [key, field] : kKeys) (*model).*field = server_reply::textOf(data, key).value_or("");
    return model;
}
