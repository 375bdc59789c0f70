#pragma once
// The rows of the preference settings: sound, vibration and automatic door opening, shown on and
// storing nothing, and scanning before connecting, the lock link's stored preference.

#include <memory>
#include <vector>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/BaseModel.h"

class PreferenceSettingDataModel : public ModelOf<PreferenceSettingDataModel> {
  public:
    static constexpr const char* kClassName = "PreferenceSettingDataModel";
    static FieldList ownFields();

    std::optional<std::string> imageName;
    std::optional<std::string> title;
    // Appended to the title; no row has one.
    std::optional<std::string> detailTitle;
    bool openStatus = false;
};
using PreferenceSettingDataModelPtr = std::shared_ptr<PreferenceSettingDataModel>;

class PreferenceSettingVCModel : public BaseVCModel {
  public:
    static constexpr int kScanBeforeConnectRow = 3;

    // The rows, built afresh from the preferences on every call.
    std::vector<PreferenceSettingDataModelPtr> dataArray() const;
};
