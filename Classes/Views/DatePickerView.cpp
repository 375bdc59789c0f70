/*
 * Runs a modal date sheet that covers the application window and moves a panel in and out at its
 * bottom edge. showWithFinish() stores the block, adds the sheet to the window and slides the
 * panel up; wheel changes and the confirm button then feed that block. Both buttons and the
 * blank-area tap lead to dismissFinish(), whose completion removes the sheet and clears its state.
 * Each slide down carries the number of the showing it belongs to, so a late completion cannot
 * tear down a newer showing.
 */
#include "Classes/Views/DatePickerView.h"

#include "Classes/Views/ApplicationWindow.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/RunLoop.h"

using namespace platform::ui;

namespace {
constexpr double kSlideDuration = 0.3;

// The sheet sliding in is a pop-up moving in: as on the phone, no touch begins until it rests, so the
// second tap of a double tap on what showed it does not land on its blank area and close it.
void takeNoTouchWhileSlidingIn() {
    Application::shared().beginTransition();
    // Each beginTransition() is matched by one endTransition() after the same 0.3 seconds the
    // slide takes; a changed slide length must reach both, hence the shared constant.
    platform::RunLoop::main().postAfter(kSlideDuration, [] { Application::shared().endTransition(); });
}
}  // namespace

std::shared_ptr<DatePickerView> DatePickerView::create() {
    auto window = applicationWindow();
    return View::make<DatePickerView>(window ? window->bounds() : Screen::bounds());
}

void DatePickerView::didCreate() {
    setBackgroundColor(Color::clear());
    double w = bounds().width(), h = bounds().height();
    // The panel starts at y = h, just below the visible area, so nothing shows before the first
    // slide.
    contentView_ = add<View>({0, h, w, kPanelHeight});
    contentView_->setBackgroundColor(Color::white());

    // The sheet owns the controls that hold these callbacks, so a strong reference in them would
    // form a cycle and keep the sheet alive.
    auto weak = weakAs<DatePickerView>();
    auto makeButton = [&](const char* title, const Rect& frame, void (DatePickerView::*action)()) {
        auto b = contentView_->add<Button>(frame);
        b->setTitle(title);
        b->setTitleColor(Color::black());
        b->addTarget(
            [weak, action](Control&) {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            TouchUpInside);
        return b;
    };
    cancelButton_ = makeButton("取消", {10, 5, 40, 30}, &DatePickerView::cancelClicked);
    ensureButton_ = makeButton("确定", {w - 50, 5, 40, 30}, &DatePickerView::ensureClicked);

    datePicker_ = contentView_->add<DatePicker>({0, 40, w, 200});
    datePicker_->mode = DatePicker::Mode::Date;
    datePicker_->setBackgroundColor(Color::white());
    datePicker_->setDate(platform::phone_clock::nowSeconds());
    datePicker_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->datePickerValueChange();
        },
        ValueChanged);

    auto tap = GestureRecognizer::make<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->dimsGesture();
    });
    addGestureRecognizer(tap);
}

void DatePickerView::setTitle(const std::string& title) {
    title_ = title;
    if (!titleLabel_) {
        // Made with an empty frame; showWithFinish() gives it its place through
        // resetSubviewFrame(), so the first title belongs before the showing.
        titleLabel_ = contentView_->add<Label>({});
        titleLabel_->textAlignment = TextAlignment::Center;
    }
    titleLabel_->setText(title);
}

void DatePickerView::resetSubviewFrame() {
    if (!titleLabel_) return;
    // The title fills the gap between the buttons: on a sheet 320 wide it runs from 10 + 40 = 50
    // to 320 - 50 = 270, which is 220 points.
    double left = cancelButton_->frame().maxX(), right = ensureButton_->frame().minX();
    titleLabel_->setFrame({left, 0, right - left, 40});
}

void DatePickerView::showWithFinish(FinishBlock finish) {
    if (isShow_) dismiss();
    ++showing_;
    isShow_ = true;
    finish_ = std::move(finish);
    resetSubviewFrame();
    auto window = applicationWindow();
    if (window) window->addSubview(shared_from_this());
    double h = window ? window->bounds().height() : bounds().height();
    Rect panel = contentView_->frame();
    // Puts the panel back below the edge without animation, so the slide has a fixed start even
    // after an unfinished slide down. In a window 568 high it goes from y = 568 to 568 - 240 =
    // 328.
    View::performWithoutAnimation([&] {
        contentView_->setFrame({panel.x(), h, panel.width(), panel.height()});
    });
    auto content = contentView_;
    takeNoTouchWhileSlidingIn();
    View::animate(kSlideDuration, [content, h, panel] {
        content->setFrame({panel.x(), h - kPanelHeight, panel.width(), panel.height()});
    });
}

void DatePickerView::dismissFinish(std::function<void()> finish) {
    // Weak: the slide is held by the sheet's own panel, so a strong sheet here would keep both alive
    // for good once the window (or the loop) goes before the slide ends.
    auto weak = weakAs<DatePickerView>();
    auto content = contentView_;
    Rect panel = content->frame();
    double h = bounds().height();
    unsigned long showing = showing_;
    View::animate(
        kSlideDuration,
        [content, panel, h] {
            content->setFrame({panel.x(), h, panel.width(), panel.height()});
        },
        [weak, showing, finish = std::move(finish)](bool) {
            auto self = weak.lock();
            // Gone with its window, or shown again meanwhile (the new showing keeps its place and block).
            if (!self || self->showing_ != showing) {
                if (finish) finish();
                return;
            }
            // The locked pointer keeps the sheet alive to the end of this block, even if the
            // window held the last other reference. State is cleared before the callbacks, so they
            // find the sheet closed.
            self->removeFromSuperview();
            self->finish_ = nullptr;
            self->isShow_ = false;
            if (finish) finish();
            if (auto d = self->delegate.lock())
                d->datePickerViewDidDismissAtClickedButtonIndex(*self, self->clickedIndex_);
        });
}

void DatePickerView::datePickerValueChange() {
    if (isShow_ && finish_) finish_(datePicker_->date());
}

void DatePickerView::cancelClicked() {
    clickedIndex_ = 0;
    finish_ = nullptr;
    dismiss();
}

void DatePickerView::ensureClicked() {
    clickedIndex_ = 1;
    // Calls a copy, so the function object stays alive while it runs even if the block replaces or
    // clears finish_.
    if (auto finish = finish_) finish(datePicker_->date());
    finish_ = nullptr;
    dismiss();
}

void DatePickerView::dimsGesture() {
    if (!disableDismissWhenClickedBlankArea) dismiss();
}
