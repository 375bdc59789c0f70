#pragma once
// The small form and information cells of settings, member, card, Wi-Fi and detail rows. Each
// builds its own parts and does its own set-up instead of the base cell's (no re-fonting of the
// whole row); dictionaries and models are shown only when another object is handed over.

#include <memory>

#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Views/PanelCell.h"

// A member or door-card row: head image, centre and right label, arrow, bottom line.
class HFMembersTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<HFMembersTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFMembersTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr headImg, arrowImg, bgImg, bottomImg;
    platform::ui::LabelPtr centerLabel, rightLabel;
    // The left distances of the head image and of the line.
    double headImgLeftLayOut() const { return headImg->frame().x(); }
    double bottomImgLeftLayOut() const { return bottomImg->frame().x(); }

    const platform::ui::LabelPtr& getCenterLabel() const { return centerLabel; }
    const platform::ui::LabelPtr& getRightLabel() const { return rightLabel; }

    const std::shared_ptr<HFMemberListDataModel>& memberListDataModel() const { return member_; }
    void setMemberListDataModel(std::shared_ptr<HFMemberListDataModel> model);
    const std::shared_ptr<HFCardDataModel>& cardDataModel() const { return card_; }
    void setCardDataModel(std::shared_ptr<HFCardDataModel> model);
    long cellType() const { return cellType_; }
    void setCellType(long type);
    void setArrowIsHiden(bool hide) { arrowImg->setHidden(hide); }
    void setBottomImgIsHide(bool hide) { bottomImg->setHidden(hide); }
    void setIsCilckEffect(bool on) { setAddPaperEffect(on); }

    // The name a member row shows: remark, else name (each unless blank), else the phone number.
    static std::string memberName(const HFMemberListDataModel& member);
    // The name a card row shows: remark, else name (each unless blank), else nothing.
    static std::string cardName(const HFCardDataModel& card);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;

  private:
    void addRoundViews();
    void moveX(const platform::ui::ViewPtr& view, double x);
    std::shared_ptr<HFMemberListDataModel> member_;
    std::shared_ptr<HFCardDataModel> card_;
    long cellType_ = 0;
};

// A row of the member and card details and of the add-family-member form: icon, left caption,
// centre text and a type text at the right; the screen lays its text field over the centre.
class HFMemberDetailTableViewCell : public PanelCell {
  public:
    static constexpr double kRowHeight = 55;
    static std::shared_ptr<HFMemberDetailTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFMemberDetailTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr iconImg, bgImg, bottomImg;
    platform::ui::LabelPtr leftLabel, typeLabel, centerLabel;
    // The left caption's distance from the row's left edge.
    double leftLabelLeftLayOut() const { return leftLabel->frame().x(); }

    void setIsHideBottomImg(bool hide) { bottomImg->setHidden(hide); }
    void setIsHideTypeLabel(bool hide) { typeLabel->setHidden(hide); }
    void setIsCilckEffect(bool on) { setAddPaperEffect(on); }
    // 0 puts the caption 30 points in, 1 25 points; other values leave it.
    void setCellType(long type);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    // "LeftLabelText", "typeLabelText", "centerLabelText" and "iconImg" (an image name).
    void showModel(const nlohmann::json& dictionary) override;
};

// A settings row: icon, title, arrow, right image and bottom line.
class AllTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<AllTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<AllTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr headImg, arrowimg, rightImg, bottomImg;
    platform::ui::LabelPtr titleLable;
    // YES makes the title black; NO leaves its colour.
    void setTitleIsBlack(bool black);
    void setArrowIsHidden(bool hide) { arrowimg->setHidden(hide); }
    void setBottomIsHidden(bool hide) { bottomImg->setHidden(hide); }
    void setRightIsHidden(bool hide) { rightImg->setHidden(hide); }
    void setIsCilckEffect(bool on) { setAddPaperEffect(on); }

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;
};

// A name row: icon, centre text and grey right text.
class HFChangeUserNameTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<HFChangeUserNameTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFChangeUserNameTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr headImg, bottomImg;
    platform::ui::LabelPtr centerLabel, rigthLable;
    double centerImgLeftLayOut = 0;
    void setBottomImgIsHide(bool hide) { bottomImg->setHidden(hide); }

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;
};

// A row of an image and a text.
class CommentBasicTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<CommentBasicTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<CommentBasicTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr headImg, rightImg, bottomImg;
    platform::ui::LabelPtr contentLabel;
    void setIsHidenBottom(bool hide) { bottomImg->setHidden(hide); }
    // YES a white panel, NO a clear one.
    void setBgHaveColor(bool white);
    void setRigthIsHide(bool hide) { rightImg->setHidden(hide); }

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;
};

// A row of a name and a content text.
class LabelTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<LabelTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<LabelTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr arrowImg, rigthImg, bottomImg;
    platform::ui::LabelPtr nameLabel, contentLabel;
    void setIsHidenArrow(bool hide) { arrowImg->setHidden(hide); }
    void setIsHidenBottom(bool hide) { bottomImg->setHidden(hide); }
    void setIsHidenRightImg(bool hide) { rigthImg->setHidden(hide); }
    // YES a clear panel, NO a white one.
    void setBgViewClearColor(bool clear);
    // "1" a dark grey name, "2" the system grey, any other text leaves it.
    void setColorNumber(const std::string& number);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;
};

// A plain form row whose parts the screens set directly.
class HFGatewayDetailsCommonCell : public platform::ui::TableViewCell {
  public:
    static std::shared_ptr<HFGatewayDetailsCommonCell> create(const std::string& reuseIdentifier = {});
    platform::ui::ImageViewPtr iconView, arrowView;
    platform::ui::LabelPtr title;
    platform::ui::TextFieldPtr textField;
    platform::ui::ViewPtr bottomView;
    // The left inset of the icon.
    double leftMargin() const { return iconView->frame().x(); }
    void setLeftMargin(double x);
};

// The base of the program's laid-out views; no behaviour of its own.
class BaseView : public platform::ui::View {};
