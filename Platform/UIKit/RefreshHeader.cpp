/*
 * Drives a list's header and footer through their refresh states. Scrolling arrives in
 * scrollViewPulled: the header switches between Idle and Pulling, while the footer begins
 * refreshing itself at the list's end. beginRefreshing enters Refreshing and posts the block to
 * the main loop; endRefreshing returns to Idle. Both controls also change the list's content
 * insets, and each takes its share off again.
 */
#include "Platform/UIKit/RefreshHeader.h"

#include <algorithm>

#include "Platform/Foundation/RunLoop.h"

namespace platform::ui {

namespace {
std::size_t slot(RefreshState s) {
    return static_cast<std::size_t>(s);
}
}  // namespace

// --- Shared part ----------------------------------------------------------------------------

void RefreshComponent::didCreate() {
    RefreshControl::didCreate();
    // Subclasses call this before setTitle, which writes to the label when the title is for the
    // current state.
    stateLabel_ = add<Label>({});
    stateLabel_->font = Font::boldSystem(14);
    stateLabel_->textColor = Color::rgb(90 / 255.0, 90 / 255.0, 90 / 255.0);
    stateLabel_->textAlignment = TextAlignment::Center;
}

std::shared_ptr<ScrollView> RefreshComponent::scrollView() const {
    return std::dynamic_pointer_cast<ScrollView>(superview());
}

void RefreshComponent::setTitle(const std::string& title, RefreshState state) {
    titles_[slot(state)] = title;
    if (state == state_) stateLabel_->setText(title);
}

std::string RefreshComponent::titleFor(RefreshState state) const {
    return titles_[slot(state)];
}

void RefreshComponent::setState(RefreshState state) {
    state_ = state;
    stateLabel_->setText(titles_[slot(state)]);
    setNeedsLayout();
}

void RefreshComponent::beginRefreshing() {
    if (state_ == RefreshState::Refreshing) return;
    RefreshControl::beginRefreshing();
    setState(RefreshState::Refreshing);
    // Held weakly, so that the posted task does not keep a dropped control alive. The isRefreshing
    // check skips the block if refreshing has ended by then.
    std::weak_ptr<View> weak = shared_from_this();
    RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<RefreshComponent>(weak.lock());
        if (self && self->isRefreshing() && self->refreshingBlock) {
            // Without the copy, a block that assigns a new refreshingBlock would destroy itself
            // while running.
            auto block = self->refreshingBlock;  // the block may drop the control
            block();
        }
    });
}

void RefreshComponent::endRefreshing() {
    RefreshControl::endRefreshing();
    if (state_ != RefreshState::Idle) setState(RefreshState::Idle);
}

void RefreshComponent::placeSubviews() {
    stateLabel_->setFrame(bounds());
}

// --- Header ---------------------------------------------------------------------------------

void RefreshHeader::didCreate() {
    RefreshComponent::didCreate();
    edge = Edge::Top;
    threshold = kHeight;
    setTitle("下拉可以刷新", RefreshState::Idle);
    setTitle("松开立即刷新", RefreshState::Pulling);
    setTitle("正在刷新数据中...", RefreshState::Refreshing);
}

void RefreshHeader::setState(RefreshState state) {
    // Read before the base call overwrites it. The inset changes only on entering or leaving
    // Refreshing, so setting Refreshing twice does not add the height twice.
    RefreshState old = this->state();
    RefreshComponent::setState(state);
    auto scroll = scrollView();
    if (!scroll) return;
    // While refreshing the header stays in view: the list's top inset grows by its height.
    if (state == RefreshState::Refreshing && old != RefreshState::Refreshing) {
        // Remembered so that leaving takes off the same amount even if the frame has changed. With
        // a top inset of 64 and a height of 54, the inset becomes 118 and the list moves to offset
        // -118, unless it is pulled further already.
        insetAdded_ = frame().height();
        scroll->contentInset.top += insetAdded_;
        Point o = scroll->contentOffset();
        scroll->setContentOffset({o.x, std::min(o.y, -scroll->contentInset.top)});
    } else if (old == RefreshState::Refreshing && state != RefreshState::Refreshing) {
        scroll->contentInset.top -= insetAdded_;
        insetAdded_ = 0;
        Point o = scroll->contentOffset();
        // With the inset back at 64, an offset of -118 moves to -64, closing the gap; a list
        // scrolled down to 200 stays there.
        if (o.y < -scroll->contentInset.top) scroll->setContentOffset({o.x, -scroll->contentInset.top});
        setPullingPercent(0);
    }
}

void RefreshHeader::beginRefreshing() {
    if (state() == RefreshState::Refreshing) return;
    setPullingPercent(1.0);
    RefreshComponent::beginRefreshing();
}

void RefreshHeader::scrollViewPulled(double pulled) {
    if (state() == RefreshState::Refreshing) return;
    auto scroll = scrollView();
    if (!scroll) return;
    double height = frame().height();
    double percent = height > 0 ? pulled / height : 0;
    if (scroll->isDragging()) {
        setPullingPercent(percent);
        // With the threshold at 54, a drag to 54 turns Idle into Pulling, and easing back to 53
        // undoes it.
        if (state() == RefreshState::Idle && pulled >= threshold)
            setState(RefreshState::Pulling);
        else if (state() == RefreshState::Pulling && pulled < threshold)
            setState(RefreshState::Idle);
    } else if (state() == RefreshState::Pulling) {
        // Let go past the threshold: the scroll view begins refreshing.
    } else if (percent < 1) {
        setPullingPercent(percent);
    }
}

// --- Footer ---------------------------------------------------------------------------------

std::shared_ptr<RefreshAutoFooter> RefreshAutoFooter::create(Block block) {
    auto f = make<RefreshAutoFooter>({0, 0, 320, kHeight});
    f->refreshingBlock = std::move(block);
    return f;
}

void RefreshAutoFooter::didCreate() {
    RefreshComponent::didCreate();
    edge = Edge::Bottom;
    // Pulling gets no text, since scrollViewPulled here goes from Idle straight to refreshing.
    setTitle("点击或上拉加载更多", RefreshState::Idle);
    setTitle("正在加载更多的数据...", RefreshState::Refreshing);
}

void RefreshAutoFooter::didMoveToSuperview() {
    RefreshComponent::didMoveToSuperview();
    // The former list gives up the height first, so that moving the footer, even back onto the
    // same list, counts it once. superview() is already the new parent here, so the old one has to
    // be remembered.
    if (auto old = insetOwner_.lock()) {
        old->contentInset.bottom -= frame().height();
        insetOwner_.reset();
    }
    if (auto scroll = scrollView()) {
        scroll->contentInset.bottom += frame().height();
        insetOwner_ = scroll;
    }
}

// Scrolled to where the footer shows whole, on a list longer than its view: load more.
void RefreshAutoFooter::scrollViewPulled(double) {
    auto scroll = scrollView();
    if (!scroll || state() != RefreshState::Idle || !isEnabled() || isHidden()) return;
    double viewHeight = scroll->bounds().height();
    double contentHeight = scroll->contentSize().height;
    // A list that fits its view would count as at its end unscrolled: content of 300 in a view of
    // 500 would load at once.
    if (scroll->contentInset.top + contentHeight <= viewHeight) return;
    // With content of 1000, a bottom inset of 44 and a view of 500, the end is offset 544, and 543
    // is enough to load.
    double end = contentHeight + scroll->contentInset.bottom - viewHeight;
    if (scroll->contentOffset().y >= end - 1) beginRefreshing();
}

}  // namespace platform::ui
