#pragma once
// What the two remark editors of the older screens share (a key holder's remark and the lock's
// remark): the bar, a table of two 70-point rows (the current lock's head row in its role colour and
// the remark row with its caption and field), the field's limit of 20 UTF-16 units with a deletion at
// the end always allowed (so an over-long stored remark can be shortened), and the save: "输入不能为空"
// without a session, a lock or a text, else the request under the busy indicator, "修改成功" until
// dismissed and then the screen's own ending; a failure shows its message and keeps the text. The
// save reads the remark again first and goes only while the service holds the one the screen showed
// (fresh_save): one changed on another phone is shown instead. Each editor gives its texts, its
// request, its read and its ending.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/UIKit.h"

class RemarkEditorViewController : public BaseViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::TextFieldDelegate {
  public:
    static constexpr std::size_t kRemarkMaxLength = 20;
    static constexpr double kRowHeight = 70;

    ~RemarkEditorViewController() override;

    platform::ui::ImageViewPtr navView;
    platform::ui::TableViewPtr tableView;
    platform::ui::TextFieldPtr remarkField;
    platform::ui::MaterialButtonPtr saveButton;
    // The head row ("imgName", "topLabelName", "bottomLabelName") and the remark row
    // ("userNameLabel", "userContentLabel", "textField").
    std::vector<CellDictionary> headArray, dataArray;

    void viewDidLoad() override;
    void saveAction(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 2; }
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int section) override { return section == 0 ? 10 : 5; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0.1; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;

    // --- The field.
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

  protected:
    struct Look {
        const char* title;
        // The remark row's caption, also the field's text when nothing is stored.
        const char* caption;
        const char* tableName;
        const char* fieldName;
        platform::ui::Color saveBorderColor;
    };
    virtual const Look& look() const = 0;
    // The remark the field starts with (the caption when blank).
    virtual std::optional<std::string> currentRemark() const = 0;
    virtual std::optional<platform::ui::Color> headColor() const;
    // The remark row's image, set but hidden.
    virtual std::optional<std::string> remarkImageName() const { return std::nullopt; }
    // Where the field lies in the remark row's content, right of its caption.
    virtual platform::ui::Rect remarkFieldFrame(double contentWidth, double contentHeight,
                                                double captionRight) const;
    // A refusal of the text beyond the empty one, shown in the standard alert.
    virtual std::optional<std::string> refusalOf(const std::string&) const { return std::nullopt; }
    virtual std::string requestPath() const = 0;
    virtual nlohmann::json requestParams(const std::string& token, const std::string& lockId,
                                         const std::string& text) const = 0;
    // After "修改成功" is dismissed, with the text sent.
    virtual void remarkSaved(const std::string& text) = 0;
    // The remark's key in the service's record, and the read of that record now.
    virtual const char* remarkKey() const = 0;
    virtual fresh_save::Read readRemark(const std::string& lockId) = 0;

    void alert(const std::string& message);

  private:
    // The field from the remark of the service's record, which the next save compares.
    void showRemark(const nlohmann::json& record);
    void sendRemark(const nlohmann::json& params, const std::string& text);
    void fillHeadCell(CustomSubTitleCell& cell, const nlohmann::json& row);
    void fillRemarkCell(CustomSubTitleCell& cell, const nlohmann::json& row);

    int boundsObserver_ = 0;
    // The remark the field started with, as the service's record holds it.
    nlohmann::json shown_;
};
