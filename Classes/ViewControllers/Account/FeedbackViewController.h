#pragma once
// The user-feedback screen: the cloud feedback client's thread screen in the application's look,
// its contact field taking a mobile number only, and the one-tap log upload: "一键反馈" sends the
// newest log file with device, application and user metadata to the feedback service, then clears
// the log. A failed upload keeps the log and says so.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/XTProgressHUD.h"
#include "Platform/Services/FeedbackThreadViewController.h"

class FeedbackViewController : public platform::FeedbackThreadViewController {
  public:
    static constexpr const char* kTitle = "用户反馈";
    static constexpr const char* kUploadButton = "一键反馈";
    static constexpr const char* kUploaded = "上传日志成功";
    static constexpr const char* kRequestFailed = "网络请求出错了";
    static constexpr int kContactTag = 1;
    static constexpr std::size_t kContactMaxLength = 11;

    ~FeedbackViewController() override;

    LOCKAPP_SCREEN(FeedbackViewController);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void touchesBegan(const platform::ui::Touches& touches) override;

    // The screen's own bar: the close button with the image, the upload button and the title.
    platform::ui::ViewPtr createNavBarWith(const std::string& imageName,
                                           const platform::ui::EdgeInsets& insets,
                                           const std::string& centerText, double fontSize);
    void resetSubView();
    void leftBarAction(platform::ui::Control& sender);
    void feedbackbuttonClicked(platform::ui::Control& sender);
    // "device_model", "os", "os_version", "app_versiong", "app_build_version", "user_id",
    // "user_name"; a value the device or the store does not have is left out.
    static nlohmann::json getMetaData();
    void uploadLogInfoWithMetaData(const nlohmann::json& metaData);
    const std::shared_ptr<XTProgressHUD>& hud() const { return hud_; }

    // --- The thread screen's overrides.
    void closeKeyboard() override;
    bool filterError(const platform::ErrorPtr& error) override;
    void closeButtonClicked(platform::ui::Control& sender) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForHeader(platform::ui::TableView&, int) override { return 60; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int section) override;

    // The contact field as restyled here.
    platform::ui::TextFieldPtr tableViewHeader;

  private:
    void hideHUD();
    std::shared_ptr<XTProgressHUD> hud_;
};
