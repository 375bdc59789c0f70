/*
 * Builds the rows of the preference list from a fixed table of titles and icons. Each row starts
 * switched on, and then the scanning row takes its state from the stored preference.
 */
#include "Classes/ViewControllers/Account/PreferenceSettingVCModel.h"

#include "Classes/Ble/MorvaneHelpers.h"

BaseModel::FieldList PreferenceSettingDataModel::ownFields() {
    using M = PreferenceSettingDataModel;
    return {textField<M>("imageName", &M::imageName), textField<M>("title", &M::title),
            textField<M>("detailTitle", &M::detailTitle), scalarField<M>("openStatus", &M::openStatus)};
}

std::vector<PreferenceSettingDataModelPtr> PreferenceSettingVCModel::dataArray() const {
    struct Row {
        const char* title;
        const char* imageName;
    };
    static constexpr Row kRows[] = {{"声音", "setting_sound"},
                                    {"震动", "setting_shake"},
                                    {"自动开门", "setting_auto"},
                                    {"开启连接前扫描", "setting_auto"}};
    std::vector<PreferenceSettingDataModelPtr> rows;
    for (const auto& row : kRows) {
        auto model = std::make_shared<PreferenceSettingDataModel>();
        model->title = row.title;
        model->imageName = row.imageName;
        model->openStatus = true;
        rows.push_back(std::move(model));
    }
    // The constant 3 must keep matching the fourth entry of kRows: reordering the table alone
    // would put the stored value on another row, and a shorter table would index past the end.
    rows[kScanBeforeConnectRow]->openStatus = MorvaneUnlockHelper::isScanBeforeConnect();
    return rows;
}
