#pragma once
// The pull-to-refresh header of the table screens: a 30-point box whose picture follows the pull
// frame by frame and spins while the list is pulled far enough and while it reloads.

#include <memory>
#include <vector>

#include "Platform/UIKit/RefreshHeader.h"

class QVRefreshGifHeader : public platform::ui::RefreshHeader {
  public:
    static constexpr std::size_t kFrameCount = 23;
    static constexpr const char* kRotationKey = "rotationAnimation";

    static std::shared_ptr<QVRefreshGifHeader> headerWithRefreshingBlock(Block block) {
        return createAs<QVRefreshGifHeader>(std::move(block));
    }

    // The frames "tavelaRefresh1" … "tavelaRefresh23", loaded on first use.
    const std::vector<platform::ui::ImagePtr>& images();
    void setImages(std::vector<platform::ui::ImagePtr> images) { images_ = std::move(images); }
    // The clear box, brought to the front on every fetch.
    const platform::ui::ViewPtr& animationBgImageView();
    void setAnimationBgImageView(platform::ui::ViewPtr view) { box_ = std::move(view); }
    // The picture filling the box.
    const platform::ui::ImageViewPtr& animationImageView();
    void setAnimationImageView(platform::ui::ImageViewPtr view) { picture_ = std::move(view); }

    void placeSubviews() override;
    void setPullingPercent(double percent) override;
    void setState(platform::ui::RefreshState state) override;

  private:
    std::vector<platform::ui::ImagePtr> images_;
    platform::ui::ViewPtr box_;
    platform::ui::ImageViewPtr picture_;
};

// Stops both refresh controls of a list, the pull-to-refresh header and the load-more footer.
void endRefreshing(platform::ui::ScrollView& list);
