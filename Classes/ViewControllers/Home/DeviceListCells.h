#pragma once
// The row cells of the lock and gateway lists: a lock with its battery and network state
// (HFNewLockerListTableViewCell), a gateway with its signal (HFGatewayListCell), a lock of the older
// home list with the user's role (MainTableViewCell) and the generic row of the lock-management list
// (HFLockerListTableViewCell). Every value a row sets is set (or cleared) for every row, so a reused
// cell never shows what its previous row left. A lock's name and battery follow each list's own rule
// in Classes/Core/Presentation/.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Views/BaseTableViewCell.h"

class HFNewLockerListTableViewCell : public BaseTableViewCell {
  public:
    static constexpr double kRowHeight = 55;
    static std::shared_ptr<HFNewLockerListTableViewCell> create(const std::string& reuseIdentifier) {
        return fromNib<HFNewLockerListTableViewCell>(reuseIdentifier);
    }

    platform::ui::ImageViewPtr selectedView, powerImageView, lockOnlineStatusImageView;
    platform::ui::LabelPtr titleLabel, powerLabel;
    platform::ui::ViewPtr customAccessoryView;
    platform::ui::ImagePtr selectedImage;
    bool needShowSelectedView = false;

    // The battery as the device list shows it (battery::deviceListLook).
    void loadPowerInfoForPower(std::int64_t power);
    // The lock's network state from its comu_status text: 2 (no link) for an absent, empty or
    // offline ("1") value, 1 for online ("0"), none for anything else.
    void loadWIFIStatuComu_status(const OptText& comuStatus, const OptText& rssiNodeRcv,
                                  const OptText& lockKind);
    // State 0 asks for a network, 1 shows the signal, 2 no link; any other state shows no image.
    void loadWIFIStatu(std::optional<int> state, const OptText& rssiNodeRcv, const OptText& lockKind);
    static std::optional<int> networkState(const OptText& comuStatus);
    static std::string signalImageName(const OptText& rssiNodeRcv, const OptText& lockKind);
    // The selected mark: highlighted when selectedView has a highlighted image, else selectedImage.
    void setSelected(bool selected, bool animated = false) override;

    // What the lock lists show of a lock: its name (lock_name::deviceListName) with " (管理员)" for
    // the administrator's own lock, the battery and the network state.
    void showLocker(const HFUserLockerModel& lock);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
};

class HFGatewayListCell : public BaseTableViewCell {
  public:
    static std::shared_ptr<HFGatewayListCell> create(const std::string& reuseIdentifier) {
        return fromNib<HFGatewayListCell>(reuseIdentifier);
    }
    platform::ui::LabelPtr gatewayNum;
    platform::ui::ImageViewPtr gatewayRssiimageV;

    // The remark, else the gateway number; the signal image for "00", the offline image for "01",
    // no image for any other state.
    void showGateway(const HFUserGatewayListModel& gateway);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
};

class MainTableViewCell : public BaseTableViewCell {
  public:
    static std::shared_ptr<MainTableViewCell> create(const std::string& reuseIdentifier) {
        return fromNib<MainTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr bgImgView, headImgView, electricImg, rightImg;
    platform::ui::LabelPtr timeLabel, lockTitleLabel, lockTypeLabel, electricLabel;
    std::function<void()> tapBlock;

    const std::shared_ptr<MainDataModel>& model() const { return model_; }
    // Nothing when given the lock it shows already.
    void setModel(const std::shared_ptr<MainDataModel>& model);
    void handlerTapAction(std::function<void()> block) { tapBlock = std::move(block); }
    void tapAction();
    void layoutSubviews() override;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;

  private:
    std::shared_ptr<MainDataModel> model_;
};

class HFLockerListTableViewCell : public BaseTableViewCell {
  public:
    static std::shared_ptr<HFLockerListTableViewCell> create(const std::string& reuseIdentifier) {
        return fromNib<HFLockerListTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr selectedView, detailImageView;
    platform::ui::LabelPtr titleLabel, detailLabel;
    platform::ui::ViewPtr customAccessoryView, customContentView;
    platform::ui::ImagePtr selectedImage;
    double titleLabelLeftConstraint = 14;
    double customAccessoryViewRightConstraint = 0;
    double customAccessoryViewRightConstraintOriginConstant = 0;

    bool needShowSelectedView() const { return needShowSelectedView_; }
    void setNeedShowSelectedView(bool show);
    bool showDetailView() const { return showDetailView_; }
    void setShowDetailView(bool show);
    bool hideCustomAccessoryView() const { return hideCustomAccessoryView_; }
    void setHideCustomAccessoryView(bool hide);
    void setSelected(bool selected, bool animated = false) override;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;

  private:
    bool needShowSelectedView_ = false, showDetailView_ = false, hideCustomAccessoryView_ = false;
};

// The look and lock cell the lock tables share: grey single separators on a clear background.
void setUpLockTable(platform::ui::TableView& table, const std::string& lockCellId);

// The selected mark shared by the lock cells.
void applySelectedMark(platform::ui::ImageView& view, const platform::ui::ImagePtr& selectedImage,
                       bool selected);
