#pragma once
// The rows of the older key lists, each a pale panel in an 80-point row that carries the tap ripple:
// a key holder (name, role, what is left of the window) and a lock to authorise someone on. A row
// keeps a copy of its record and is filled anew whenever a record is set (the days left change).

#include <memory>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Views/PanelCell.h"

// What both rows share: the panel's colour and a record shown by value, not a cell dictionary.
class KeyListCell : public PanelCell {
  public:
    static const platform::ui::Color kPanelColor;
    const platform::ui::ViewPtr& bgView() const { return panel(); }

  protected:
    void showModel(const nlohmann::json&) override {}
};

// A key holder: head image, name, role, validity, arrow and divider.
class ManageTableViewCell : public KeyListCell {
  public:
    static constexpr const char* kIdentifier = "keyCell";
    static std::shared_ptr<ManageTableViewCell> create() { return fromNib<ManageTableViewCell>(kIdentifier); }

    platform::ui::ImageViewPtr headerImg, arrowImg, rightImg;
    platform::ui::LabelPtr nameLabel, typeLabel, timeLabel;

    const std::shared_ptr<MyUseringKeyDataModel>& model() const { return model_; }
    void setModel(const MyUseringKeyDataModel& holder);
    // The remark, else the name (each unless blank), else the phone number.
    static std::string displayName(const MyUseringKeyDataModel& holder);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;

  private:
    std::shared_ptr<MyUseringKeyDataModel> model_;
};

// A lock of the user: key picture, name and arrow.
class AllocationKeyTableViewCell : public KeyListCell {
  public:
    static constexpr const char* kIdentifier = "oneKeyCell";
    static std::shared_ptr<AllocationKeyTableViewCell> create() {
        return fromNib<AllocationKeyTableViewCell>(kIdentifier);
    }

    platform::ui::ImageViewPtr headView, arrowView;
    platform::ui::LabelPtr nameLabel;

    const std::shared_ptr<MainDataModel>& model() const { return model_; }
    // The lock's name is lock_name::grantedLockName.
    void setModel(const MainDataModel& lock);

  protected:
    void loadNibContents() override;

  private:
    std::shared_ptr<MainDataModel> model_;
};
