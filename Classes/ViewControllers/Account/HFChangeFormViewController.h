#pragma once
// What the newer one-form screens of the account share (the nickname or lock remark, the new mobile
// number): the bar in palette colour 1 titled by the screen (its own when the navigation bar is
// hidden), on the form table (`HFTableFormViewController`) `HFChangeUserNameTableViewCell` rows on
// white, each with its icon, a thin vertical line and a field laid over it, and the footer with the
// bordered confirm button.

#include <cstddef>
#include <string>
#include <vector>

#include "Classes/Domain/AccountRequest.h"
#include "Classes/Views/HFTableFormViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

class HFChangeFormViewController : public HFTableFormViewController {
  public:
    static constexpr double kFooterHeight = 80;

    void viewDidLoad() override;

    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ViewPtr footerBackVIew;
    platform::ui::MaterialButtonPtr footerEnterButton;

    virtual void footerEnterAction(platform::ui::Control& sender) = 0;
    void leftButtonClicked(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override { leftButtonClicked(sender); }
    void buttonClicked(platform::ui::Control& sender) override { leftButtonClicked(sender); }

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 1; }
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(rows_.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForFooter(platform::ui::TableView&, int) override { return kFooterHeight; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override { return footerBackVIew; }
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  protected:
    // Where a row's line and field lie: the line 0.5 × 20 at (lineX, lineY), the field from `fieldX`
    // to `fieldRightInset` short of the row's right edge.
    struct RowLayout {
        double lineX, lineY, fieldX, fieldRightInset;
    };
    struct FormRow {
        platform::ui::TextFieldPtr field;
        std::string icon;
        // Put into the row beside the field (a picture, a button), if any.
        platform::ui::ViewPtr accessory;
    };

    explicit HFChangeFormViewController(RowLayout layout) : layout_(layout) {}

    virtual std::string screenTitle() const = 0;
    // The rows, made once the table is there.
    virtual void addData() = 0;
    // A field of the form's look in palette colour 2, its placeholder too.
    platform::ui::TextFieldPtr makeField(const std::string& name, int tag, const std::string& placeholder);
    void addRow(FormRow row) { rows_.push_back(std::move(row)); }
    // Pops this screen when it is on top.
    void popIfOnTop();

  private:
    RowLayout layout_;
    std::vector<FormRow> rows_;
};
