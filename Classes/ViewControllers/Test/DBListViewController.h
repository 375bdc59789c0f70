#pragma once
// The test-data page: every record given, one table row each, columns by property name, built on a
// background queue and shown in a web view each time the screen is about to appear.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/RecordModels.h"
#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Platform/UIKit/WebView.h"

class DBListViewController : public TestToolViewController, public platform::ui::WebViewDelegate {
  public:
    static constexpr const char* kTitle = "测试数据";

    // Made by name, it shows every stored unlock timing record.
    static std::shared_ptr<DBListViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(DBListViewController);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadDBData();
    // The page of these records under these columns.
    static std::string htmlFor(const std::vector<BLTCUnlockTestModel>& records,
                               const std::vector<std::string>& columns);

    void didFinishLoad(platform::ui::WebView&) override { hideHUB(); }
    void didFailLoad(platform::ui::WebView&, const std::string&) override { hideHUB(); }

    std::vector<BLTCUnlockTestModel> modelDataArray;
    std::vector<std::string> modelPropertys;
    std::shared_ptr<platform::ui::WebView> webVIew;

  protected:
    std::string barTitle() const override { return kTitle; }
};
