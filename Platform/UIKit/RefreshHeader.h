#pragma once
// The pull-to-refresh header and the automatic load-more footer of scroll and table views, built
// on the refresh control: a state (idle, pulling, refreshing), the pulling percentage, a state
// text and a refreshing block. Put one on a list with `addRefreshControl`, take it off with
// `removeRefreshControl(edge)`.
//
// The block runs on the next turn of the main loop after refreshing began (by a pull, by the end
// of the list or by beginRefreshing()), so it may replace or remove the control that ran it.

#include <functional>
#include <memory>
#include <string>

#include "Platform/UIKit/TableView.h"

namespace platform::ui {

enum class RefreshState { Idle, Pulling, Refreshing };

// What the header and the footer share: the state, the block and the label that tells the state.
class RefreshComponent : public RefreshControl {
  public:
    using Block = std::function<void()>;
    Block refreshingBlock;

    RefreshState state() const { return state_; }
    // Moves to a state; subclasses that follow the state call this first.
    virtual void setState(RefreshState state);
    void beginRefreshing() override;
    void endRefreshing() override;

    // The label that shows the state text; the texts are per state.
    const LabelPtr& stateLabel() const { return stateLabel_; }
    void setTitle(const std::string& title, RefreshState state);
    std::string titleFor(RefreshState state) const;

    // Lays the subviews out; subclasses call this first and then place their own.
    virtual void placeSubviews();
    void layoutSubviews() override { placeSubviews(); }
    // The texts are the list's furniture: the dump shows "(refreshing)" only.
    bool dumpsSubviews() const override { return false; }

  protected:
    void didCreate() override;
    std::shared_ptr<ScrollView> scrollView() const;

  private:
    RefreshState state_ = RefreshState::Idle;
    LabelPtr stateLabel_;
    std::string titles_[3];
};

// The pull-to-refresh header: pulled past its height it says so (pulling), let go there it
// refreshes and stays in view until endRefreshing(). Subclass it for a look of your own and
// override placeSubviews(), setPullingPercent() and setState(), calling these first.
class RefreshHeader : public RefreshComponent {
  public:
    static constexpr double kHeight = 54;
    static std::shared_ptr<RefreshHeader> create(Block block) {
        return createAs<RefreshHeader>(std::move(block));
    }
    template <class T>
    static std::shared_ptr<T> createAs(Block block) {
        auto h = make<T>({0, 0, 320, kHeight});
        h->refreshingBlock = std::move(block);
        return h;
    }

    // How far the list is pulled, as a fraction of the header's height (1.0 = all of it).
    double pullingPercent() const { return pullingPercent_; }
    virtual void setPullingPercent(double percent) { pullingPercent_ = percent; }

    void setState(RefreshState state) override;
    // Begun by code: the header shows as if pulled all the way, then refreshes.
    void beginRefreshing() override;
    void scrollViewPulled(double pulled) override;

  protected:
    void didCreate() override;

  private:
    double pullingPercent_ = 0;
    double insetAdded_ = 0;  // what refreshing added to the list's top inset
};
using RefreshHeaderPtr = std::shared_ptr<RefreshHeader>;

// The load-more footer: it begins refreshing by itself once the list is scrolled to its end (and
// when a list shorter than its view is pushed up and let go). It adds its height to the list's
// bottom inset while it is on the list.
class RefreshAutoFooter : public RefreshComponent {
  public:
    static constexpr double kHeight = 44;
    static std::shared_ptr<RefreshAutoFooter> create(Block block);

    void scrollViewPulled(double pulled) override;
    void didMoveToSuperview() override;

  protected:
    void didCreate() override;

  private:
    std::weak_ptr<ScrollView> insetOwner_;
};
using RefreshAutoFooterPtr = std::shared_ptr<RefreshAutoFooter>;

}  // namespace platform::ui
