#pragma once
// The drawer menu's rows, their actions and the profile shown at its top.
//
// Rows 0 to 3 ("门锁", "意见反馈", "帮助", "设置") put a screen into the drawer container's centre and
// close the drawer; "设置" and the top area also push the personal centre onto the navigation stack
// that holds the container. A fifth row (index 4), which the menu does not list, puts the tester's
// lock list into the centre. Every screen is made by name.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Platform/UIKit/TableView.h"

class CustomDrawerToggleVC;

class CustomDrawerDataModel : public ModelOf<CustomDrawerDataModel> {
  public:
    static constexpr const char* kClassName = "CustomDrawerDataModel";
    static FieldList ownFields();

    std::optional<std::string> title;
    std::optional<std::string> leftImageName;
};
using CustomDrawerDataModelPtr = std::shared_ptr<CustomDrawerDataModel>;

class CustomDrawerVCModel : public BaseVCModel {
  public:
    static constexpr const char* kProfilePath = "%@common/user/view.do";
    static constexpr int kTesterRow = 4;

    using ProfileFinish = std::function<void(std::shared_ptr<UserBasicMassageDataModel>)>;

    std::vector<CustomDrawerDataModelPtr> customDrawerViewControllerDataModelsArray() const;
    void customDrawerViewController(CustomDrawerToggleVC& menu, platform::ui::IndexPath indexPath);
    void enterUserCenterForCustomDrawerViewController(CustomDrawerToggleVC& menu);
    // The profile of the signed-in user; none without a stored session or when the service refuses.
    void requestForUserInfoWith(ProfileFinish finish);
};
