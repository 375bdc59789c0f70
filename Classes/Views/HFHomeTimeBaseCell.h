#pragma once
// The base row of the time-line lists (records, messages, password history, search lists) and
// their section header: an icon, a title, an optional accessory at the right and a thin line
// under icon and title.

#include <memory>
#include <string>
#include <vector>

#include "Classes/Views/BaseTableViewCell.h"

// The rows keep the colours and fonts of their own layout: no ripple, no re-fonting.
class HFHomeTimeBaseCell : public BaseTableViewCell {
  protected:
    void awakeFromNib() override {}
};

class HFHomeTimeBaseHeaderView : public platform::ui::View {
  public:
    static std::shared_ptr<HFHomeTimeBaseHeaderView> initWithReuseIdentifier(
        const std::string& reuseIdentifier);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // The white view filling the header, parent of all the parts.
    const platform::ui::ViewPtr& contentBgView() const { return contentBg_; }
    const platform::ui::ImageViewPtr& imageView();
    const platform::ui::LabelPtr& titleLabel();
    const platform::ui::ViewPtr& lineView();
    const platform::ui::ViewPtr& accessoryView() const { return accessory_; }
    void setAccessoryView(platform::ui::ViewPtr view);
    // Only top (down) and right (to the left) move the accessory.
    platform::ui::EdgeInsets accessoryViewLeftInset;
    void setAccessoryViewLeftInset(const platform::ui::EdgeInsets& insets) {
        accessoryViewLeftInset = insets;
    }
    // Set by the lists; it draws nothing.
    std::int64_t dotType = 0;
    void setDotType(std::int64_t type) { dotType = type; }

    void setFrame(const platform::ui::Rect& frame) override;

  protected:
    void didCreate() override;

  private:
    void resetImageAndTitleViewFrame();

    std::string reuseIdentifier_;
    platform::ui::ViewPtr contentView_, contentBg_, line_, accessory_;
    platform::ui::ImageViewPtr image_;
    platform::ui::LabelPtr title_;
};
using HFHomeTimeBaseHeaderViewPtr = std::shared_ptr<HFHomeTimeBaseHeaderView>;

// The section headers of one table, reused as its cells are: a header the table no longer shows is
// handed out again, so what a screen adds to a header once stays with it.
class HFHomeTimeBaseHeaderViewQueue {
  public:
    explicit HFHomeTimeBaseHeaderViewQueue(std::string reuseIdentifier)
        : reuseIdentifier_(std::move(reuseIdentifier)) {}
    HFHomeTimeBaseHeaderViewPtr dequeue();

  private:
    std::string reuseIdentifier_;
    std::vector<HFHomeTimeBaseHeaderViewPtr> headers_;
};
