#pragma once
// The base of the two user centres (`PeopleCenterViewController` on the older screens,
// `HFUserSettingViewCtr` on the newer): the header with the head image and the nickname, the photo
// from the camera or the library, shrunk, kept in the local file and uploaded, and the one-section
// table whose rows open their screens by class name. A centre gives its rows and cell, the way it
// offers the photo source, the upload's fields and its bar.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/UserCentreSupport.h"
#include "Platform/Services/ImagePicker.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/WebImage.h"

template <class Base>
class UserCentreViewController : public Base,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ImagePickerControllerDelegate {
  public:
    static constexpr double kHeaderHeight = 200;

    void viewDidLoad() override;
    void createHeaderBgView();
    void createTableView();
    // Rebuilds the rows, sets the header label to the stored nickname and reloads the table.
    virtual void addData() = 0;
    // The name change's notification.
    void changeNamey() { addData(); }
    // A tap on the head-image block: offers the photo source.
    virtual void tapaction() = 0;
    void takePhoto();
    void LocalPhoto();
    void imagePickerControllerDidFinishPicking(platform::ImagePickerController& picker,
                                               const platform::ImagePickerMedia& media) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;
    // Uploads the local file; on success shows the dialog and the shrunk image and posts the change.
    void upDataFileImgae(const std::string& path, const platform::ui::ImagePtr& image);

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override { return headerBgView; }
    // Deselects, makes the row's "Controller" with its options and pushes it; nothing for a name
    // without a maker.
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath indexPath) override;

    std::vector<nlohmann::json> dataArray;
    platform::ui::ImageViewPtr headerBgView;
    platform::ui::WebImageViewPtr userHeadView;
    platform::ui::LabelPtr headerLabel;
    std::string filePath;
    platform::ui::TableViewPtr tableView;

  protected:
    // The view name of the table.
    virtual std::string tableName() const = 0;
    // The upload's form fields.
    virtual std::vector<std::pair<std::string, std::string>> uploadFields() const = 0;
    // What the row's screen is given, and what is recorded before it is pushed.
    virtual nlohmann::json rowOptions(const nlohmann::json&) const { return nlohmann::json::object(); }
    virtual void rowWillOpen(const nlohmann::json&) {}
    void presentPicker(platform::ImagePickerSourceType source);
};

extern template class UserCentreViewController<BaseViewController>;
extern template class UserCentreViewController<HFBaseViewController>;
