#pragma once
// What the two password lists of a kind-1 lock share (the period list and the one-time list): the
// current lock's passwords of one kind in one section, in the service's order, loaded as the screen
// opens, on a pull and whenever a password changes ("sendPasswordSuccessNotificationName"). A tapped
// row opens the password's details by class name with the entry's fields as the option "pwModel",
// the bottom bar hidden. The lists give their kind, their texts, their rows and what a reply does.

#include <memory>
#include <string>

#include "Classes/ViewControllers/Passwords/HFBleMenebersVCModel.h"
#include "Classes/ViewControllers/Passwords/HFBlePWBaseViewCtr.h"
#include "Classes/Views/HFBleLongTimePWTableViewCell.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"

class HFBlePWListViewCtr : public HFBlePWBaseViewCtr {
  public:
    using Passwords = HFBleMenebersVCModel::Passwords;
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kHeaderIdentifier = "headerView";
    static constexpr double kHeaderHeight = 55;

    Passwords dataArray;

    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<HFBleMenebersVCModel>& vcModel();

    void viewDidLoad() override;
    // The header's action.
    virtual void refreshData() = 0;
    // "sendPasswordSuccessNotificationName": the header refreshes again.
    void passwordListChanged();

    // --- Table.
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override {
        return HFBleLongTimePWTableViewCell::kRowHeight;
    }
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int section) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

  protected:
    // --- What each list gives.
    // "search_pwd_type".
    virtual std::string searchPwdType() const = 0;
    virtual std::string sectionTitle() const = 0;
    virtual std::string detailClassName() const = 0;
    virtual HFBleLongTimePWTableViewCellPtr makeCell() const = 0;
    virtual void fillCell(HFBleLongTimePWTableViewCell& cell, const HFBlePWDataModel& entry) = 0;
    virtual void decorateHeader(HFHomeTimeBaseHeaderView&) {}

    // Asks for the current lock's passwords of the list's kind.
    void requestPasswords(HFBleMenebersVCModel::FinishBlock<Passwords> finish);

  private:
    std::shared_ptr<HFBleMenebersVCModel> vcModel_;
    HFHomeTimeBaseHeaderViewQueue headers_{kHeaderIdentifier};
};
