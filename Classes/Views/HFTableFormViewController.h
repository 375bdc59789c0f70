#pragma once
// The base of the newer one-table form screens: one section of 55-point rows under a 7-point header
// with a line, on a clear table that does not scroll and reloads whenever its size changes, the
// text fields each screen lays over its rows, and the end-editing tap on the table while a field
// edits. The screen draws its bar and then adds the table below it.

#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFTableFormViewController : public HFBaseViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::TextFieldDelegate {
  public:
    static constexpr double kRowHeight = 55;
    static constexpr double kHeaderHeight = 7;

    ~HFTableFormViewController() override;

    platform::ui::TableViewPtr tableView;

    // --- Table.
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;

    // --- Fields.
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

  protected:
    // The table from `top` to the bottom of the screen, with this screen as its data source and
    // delegate.
    void addFormTable(double top, const std::string& name = {});
    // A field in the forms' look: clear, "Roboto Condensed" 15, this screen as delegate.
    platform::ui::TextFieldPtr makeField(const std::string& name, int tag,
                                         const platform::ui::Color& textColor);

  private:
    int boundsObserver_ = 0;
};
