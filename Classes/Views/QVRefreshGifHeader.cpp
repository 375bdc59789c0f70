/*
 * Drives one picture from two inputs. While the header is idle, the pull distance selects a frame;
 * once the state changes to pulling or refreshing, that frame stays and its layer rotates until
 * the header is idle again. The box and picture are created on first access, so any override may
 * run first. The free function at the end stops a list's controls.
 */
#include "Classes/Views/QVRefreshGifHeader.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace platform::ui;

const std::vector<ImagePtr>& QVRefreshGifHeader::images() {
    // An empty list is the signal to load, so passing an empty vector to setImages() brings the
    // named frames back at the next fetch.
    if (images_.empty())
        for (std::size_t n = 1; n <= kFrameCount; ++n)
            images_.push_back(Image::named("tavelaRefresh" + std::to_string(n)));
    return images_;
}

const ViewPtr& QVRefreshGifHeader::animationBgImageView() {
    if (!box_) {
        box_ = add<View>({});
        box_->setBackgroundColor(Color::clear());
    }
    bringSubviewToFront(box_);
    return box_;
}

const ImageViewPtr& QVRefreshGifHeader::animationImageView() {
    auto& box = animationBgImageView();
    if (!picture_) {
        picture_ = box->add<ImageView>({});
        picture_->setBackgroundColor(Color::clear());
    }
    // Refitted on every fetch, so the picture follows any change of the box's size.
    picture_->setFrame(box->bounds());
    return picture_;
}

void QVRefreshGifHeader::placeSubviews() {
    RefreshHeader::placeSubviews();
    // The box must get its frame before the next call, which copies the box's bounds to the
    // picture. Its bottom edge ends 14 points above the header's, as 44 - 30 = 14.
    animationBgImageView()->setFrame({44, frame().height() - 44, 30, 30});
    animationImageView();
}

void QVRefreshGifHeader::setPullingPercent(double percent) {
    RefreshHeader::setPullingPercent(percent);
    // Outside the idle state the picture is spinning, and its frame must not change.
    if (state() != RefreshState::Idle) return;
    auto& frames = images();
    if (frames.empty()) return;
    // A list scrolled the other way reports a negative pull: that is no pull at all.
    double clamped = std::max(0.0, percent);
    // With 23 frames a pull of 0.5 gives floor(11.5) = 11, the twelfth frame; a pull of 1 gives
    // 23, which the next line lowers to 22, the last. The 1e9 cap keeps the conversion to an
    // integer in range.
    auto index = static_cast<std::size_t>(std::min(std::floor(frames.size() * clamped), 1e9));
    index = std::min(index, frames.size() - 1);
    animationImageView()->image = frames[index];
}

void QVRefreshGifHeader::setState(RefreshState state) {
    // Read before the base class overwrites it; afterwards a change could no longer be detected.
    RefreshState old = this->state();
    RefreshHeader::setState(state);
    // Setting the same state again must not restart the rotation.
    if (state == old) return;
    auto& layer = animationImageView()->layer();
    if (state == RefreshState::Pulling || state == RefreshState::Refreshing) {
        // Going from pulling to refreshing starts afresh, so a single rotation is on the layer.
        layer->removeAllAnimations();
        auto spin = BasicAnimation::make("transform.rotation.z", {},
                                         static_cast<double>(static_cast<float>(M_PI * 2)), 1);
        spin->repeatCount = Animation::kForever;
        layer->addAnimation(spin, kRotationKey);
    } else if (state == RefreshState::Idle) {
        layer->removeAllAnimations();
    }
}

// Either edge may have no control, hence the check.
void endRefreshing(ScrollView& list) {
    for (auto edge : {RefreshControl::Edge::Top, RefreshControl::Edge::Bottom})
        if (auto control = list.refreshControl(edge)) control->endRefreshing();
}
