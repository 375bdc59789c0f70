#pragma once
// What the add-family-member screen, the member and card details and the lock address editor share: the own
// bar with the back button and the title over palette colour 1 (a standard back item where the system bar
// shows), the form table (`HFTableFormViewController`) of HFMemberDetailTableViewCell rows with the
// fields each screen lays over them, and the remark width.

#include <memory>
#include <string>
#include <vector>

#include "Classes/Views/FormCells.h"
#include "Classes/Views/HFTableFormViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFMemberDetailFormViewController : public HFTableFormViewController {
  public:
    // The widest remark.
    static constexpr std::size_t kRemarkWidth = 45;

    // The width of a remark: the non-zero bytes of its UTF-16 encoding.
    static std::size_t convertToInt(const std::string& text);

    platform::ui::ImageViewPtr navigationBarView;
    platform::ui::LabelPtr titleLabel;
    // The rows' dictionaries.
    std::vector<CellDictionary> dataArray;

    void viewDidLoad() override;
    void leftBackButtonClicked(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override { leftBackButtonClicked(sender); }
    void buttonClicked(platform::ui::Control& sender) override { leftBackButtonClicked(sender); }

    // --- Table.
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;

  protected:
    virtual std::string screenTitle() const = 0;
    // The cells' reuse identifier and type (the caption's inset).
    virtual std::string cellIdentifier() const = 0;
    virtual long cellType() const = 0;
    // The field laid over a row, and where; none for a row without one.
    virtual platform::ui::TextFieldPtr fieldForRow(int row) const = 0;
    virtual platform::ui::Rect fieldFrame(double tableWidth) const = 0;
    // Anything a screen sets on its cells beyond the shared look.
    virtual void configureCell(HFMemberDetailTableViewCell&, int /*row*/) {}

    // Sets the title on the screen and its bar.
    void setScreenTitle(const std::string& title);
    // A remark field's limit: the widest remark and at most `maxLength` UTF-16 units; a refusal
    // shows "备注名过长".
    platform::ui::TextField::Limit remarkLimit(std::size_t maxLength);
    // The standard alert over the screen.
    void alert(const std::string& message);
};
