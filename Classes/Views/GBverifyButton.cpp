/*
 * Runs a button for requesting a verification code, with a countdown label that takes its place
 * while the user has to wait. createUI() puts both parts in the container, and the press runs the
 * caller's action; the countdown begins when startGetMessage() is called. That method checks the
 * start time kept in the preferences, records a new one and lets a one-second timer drive
 * dealTimer(). The stored time outlives the button, so a newly made one is held to the same wait,
 * while the visible count belongs to the single object.
 */
#include "Classes/Views/GBverifyButton.h"

#include <cmath>
#include <cstdio>

#include "Classes/Core/Store/StoreScopes.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Preferences.h"

using namespace platform::ui;

// The throttle is the phone's: a code sent to one account's number counts for the next one's too.
static_assert(store::namedScope(store::Preference, GBverifyButton::kEnterAgainKey) == store::Phone &&
              store::namedScope(store::Preference, GBverifyButton::kMessageTimeKey) == store::Phone);

namespace {

const Color kLabelColor = Color::rgb(59 / 255.0, 220 / 255.0, 248 / 255.0);
const Color kEnabledColor = Color::rgb(78 / 255.0, 219 / 255.0, 105 / 255.0);
const Color kDisabledColor = Color::rgb(210 / 255.0, 210 / 255.0, 210 / 255.0, 0.8);

// The format must hold exactly one integer conversion; a result longer than 63 bytes would be cut
// off, as the last byte is the terminator.
std::string secondsText(const char* format, int seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, seconds);
    return buf;
}

long long nowWholeSeconds() {
    return static_cast<long long>(std::floor(platform::phone_clock::nowSeconds()));
}

}  // namespace

std::shared_ptr<GBverifyButton> GBverifyButton::create(const Rect& frame, const ViewPtr& container,
                                                       Control::Action action) {
    auto b = View::make<GBverifyButton>(frame);
    // Container and action are stored before createUI() because it reads both; an action stored
    // later would not be attached to the button.
    b->container_ = container;
    b->action_ = std::move(action);
    b->createUI();
    return b;
}

GBverifyButton::~GBverifyButton() {
    // The timer's block holds the button weakly, so the timer does not keep it alive; it has to be
    // stopped here or it could go on ticking for nobody.
    if (timer_) timer_->invalidate();
}

void GBverifyButton::createUI() {
    timeCount_ = kCountdownSeconds;
    // The parts live in the container; without one they are made but shown nowhere.
    auto container = container_.lock();
    button_ = container ? container->add<Button>(frame_) : View::make<Button>(frame_);
    button_->setTitle("获取验证码");
    button_->setTitleColor(Color::black());
    button_->titleLabel()->adjustsFontSizeToFitWidth = true;
    button_->titleLabel()->textAlignment = TextAlignment::Center;
    button_->setClipsToBounds(true);
    button_->setBackgroundColor(Color::clear());
    // Fires when the finger goes down, not when it lifts.
    if (action_) button_->addTarget(action_, TouchDown);

    tipLabel_ = container ? container->add<Label>(frame_) : View::make<Label>(frame_);
    tipLabel_->setText(secondsText("%ds后重新获取", timeCount_));
    tipLabel_->textAlignment = TextAlignment::Center;
    tipLabel_->textColor = kLabelColor;
    tipLabel_->layer()->cornerRadius = 3;
    tipLabel_->setClipsToBounds(true);
    tipLabel_->setBackgroundColor(Color::clear());
    tipLabel_->adjustsFontSizeToFitWidth = true;
    tipLabel_->setHidden(true);
}

bool GBverifyButton::throttled() const {
    auto& prefs = platform::Preferences::standard();
    if (!prefs.objectForKey(kEnterAgainKey)) return false;
    // Both ends count as too soon: 0 seconds and exactly kCountdownSeconds still refuse. With a
    // start stored at 1000 and a clock reading 990, elapsed is -10 and a new request is allowed.
    long long elapsed = nowWholeSeconds() - prefs.integerForKey(kMessageTimeKey);
    // A start in the future (the clock was set back) is no start.
    return elapsed >= 0 && elapsed <= kCountdownSeconds;
}

bool GBverifyButton::startGetMessage() {
    // The check comes before the writes, so a refused attempt does not move the start time and
    // repeated tries do not lengthen the wait. The return value tells the caller whether to go on
    // with the request.
    if (throttled()) {
        AlertView::create("提示", "您的操作过于频繁请稍后再试", {}, "确定", {"取消"})->show();
        return false;
    }
    auto& prefs = platform::Preferences::standard();
    prefs.setObject(kEnterAgainKey, true);
    prefs.setObject(kMessageTimeKey, nowWholeSeconds());
    readSecond();
    return true;
}

void GBverifyButton::readSecond() {
    button_->setHidden(true);
    tipLabel_->setHidden(false);
    if (!timer_) {
        auto weak = weakAs<GBverifyButton>();
        timer_ = platform::LoopTimer::create(
            1.0, true,
            [weak] {
                if (auto self = weak.lock()) self->dealTimer();
            },
            true);
    }
    // A fire date in the past makes the timer due at once, so the label gets its first number
    // without a second's delay. The same timer is used for later countdowns.
    timer_->setFireDate(platform::LoopTimer::kDistantPast);
}

void GBverifyButton::dealTimer() {
    tipLabel_->setText(secondsText("%ds后重新发送", timeCount_));
    // With 3 as the count, the ticks write 3, 2 and 1; the third brings the count to 0 and at once
    // swaps the label for the button. The timer is then parked in the far future rather than
    // destroyed, and the count is refilled for the next start.
    if (--timeCount_ > 0) return;
    timer_->setFireDate(platform::LoopTimer::kDistantFuture);
    timeCount_ = kCountdownSeconds;
    tipLabel_->setHidden(true);
    button_->setHidden(false);
}

void GBverifyButton::colseTimer() {
    if (timer_ && timer_->isValid()) timer_->invalidate();
    // Dropping the pointer as well makes the next readSecond() create a fresh timer instead of
    // setting a date on the stopped one.
    timer_.reset();
}

void GBverifyButton::setFrame(const Rect& frame) {
    frame_ = frame;
    // The button may not exist yet; the stored frame is what createUI() later builds the parts
    // with.
    if (button_) button_->setFrame(frame);
}

void GBverifyButton::setTitleColor(std::optional<Color> color, unsigned state) {
    button_->setTitleColor(color, state);
    // The label has no control states, so it takes the colour of the latest call whatever its
    // state; an empty colour leaves it as it was.
    if (color) tipLabel_->textColor = *color;
}

void GBverifyButton::setBackgroundColor(std::optional<Color> color) {
    if (button_) button_->setBackgroundColor(color);
}

void GBverifyButton::setBackgroundImage(ImagePtr image, unsigned state) {
    button_->setBackgroundImage(std::move(image), state);
}

void GBverifyButton::setTitleFont(const Font& font) {
    button_->titleLabel()->font = font;
    tipLabel_->font = font;
}

void GBverifyButton::setLayColor(const Color& color) {
    // The casts bring the two part types to their common base so one loop can give both the same
    // thin border.
    for (View* v : {static_cast<View*>(button_.get()), static_cast<View*>(tipLabel_.get())}) {
        v->layer()->borderWidth = 0.5;
        v->layer()->borderColor = color;
    }
    button_->layer()->cornerRadius = 2;
    button_->setClipsToBounds(true);
    button_->setTitleColor(color, StateNormal);
    tipLabel_->textColor = color;
}

void GBverifyButton::setEnabled(bool enabled) {
    if (!button_) return;
    button_->setEnabled(enabled);
    // Replaces any background colour set earlier, so a caller's own colour must be set after this
    // call.
    button_->setBackgroundColor(enabled ? kEnabledColor : kDisabledColor);
}
