/*
 * Draws a grid of nine dots, tracks the finger across it and turns the dots reached into a digit
 * string. Each new dot extends that string, which is put in GesturePasswordStore and announced by
 * notification, so a separate preview can redraw from the store without knowing the grid. When the
 * touch ends or is cancelled, the string is checked according to the mode, the outcome goes out
 * through callbacks, and then dots, string and store entry are cleared. The clearing comes last
 * because the check still reads the string.
 */
#include "Classes/Domain/CLLockView.h"

#include <algorithm>
#include <cmath>

#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {

const Color kBlue = Color::rgb(34 / 255.0, 178 / 255.0, 246 / 255.0);
const Color kRing = Color::rgb(150 / 255.0, 200 / 255.0, 246 / 255.0);
const Color kGrey = Color::rgb(180 / 255.0, 180 / 255.0, 180 / 255.0);
const Color kWarn = Color::rgb(254 / 255.0, 82 / 255.0, 92 / 255.0);

constexpr double kMargin = 50;  // left and right of the dots
constexpr double kGap = 40;     // between the dots, both ways
constexpr double kPi = 3.14159265358979323846;

// Carries no pattern itself: the preview reads GesturePasswordStore when it redraws, so the store
// must be updated before this is called.
void postGestureNotifier() {
    platform::NotificationCenter::defaultCenter().post(kSendGestrueNotifier);
}

}  // namespace

// --- CLLockItemView ---------------------------------------------------------------------------

void CLLockItemView::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void CLLockItemView::setDirect(int direct) {
    direct_ = direct;
    // Turns the up-pointing arrow clockwise by eighths: 3 (right) gives 2 * pi / 4, a quarter
    // turn. The angle for 0 is meaningless, and draw skips it.
    angle_ = (direct - 1) * kPi / 4;
    setNeedsDisplay();
}

// The half-point inset keeps the 1-point stroke inside the bounds. The first result is kept, so
// the dot needs its final width before the first call.
Rect CLLockItemView::calRect() {
    if (!calRect_) {
        const double w = bounds().width();
        calRect_ = Rect{0.5, 0.5, w - 1, w - 1};
    }
    return *calRect_;
}

Rect CLLockItemView::selectedRect() {
    if (!selectedRect_) {
        // The middle 0.3 of the item, with single-precision factors.
        const double w = bounds().width();
        // The inset of 0.35 on both sides leaves 0.3 for the dot: a 65-point item gets a
        // 19.5-point dot at 22.75.
        const double inset = static_cast<double>(0.7f * 0.5f), side = static_cast<double>(0.3f);
        selectedRect_ = Rect{w * inset, w * inset, w * side, w * side};
    }
    return *selectedRect_;
}

void CLLockItemView::draw(GraphicsContext& ctx, const Rect&) {
    const double w = bounds().width();
    if (direct_ != 0) {
        // Turns only the arrow: the circles are symmetric about the centre.
        ctx.concat(AffineTransform::translation(-w / 2, -w / 2)
                       .concat(AffineTransform::rotation(angle_))
                       .concat(AffineTransform::translation(w / 2, w / 2)));
    }
    ctx.setLineWidth(1);
    const Color color = selected_ ? kBlue : kRing;
    ctx.setStrokeColor(color);
    ctx.setFillColor(color);
    ctx.strokePath(Path::oval(calRect()));
    // An unselected dot is a bare ring, even if a direction is still set.
    if (!selected_) return;
    const Rect dot = selectedRect();
    ctx.fillPath(Path::oval(dot));
    if (direct_ == 0) return;
    // The apex lies 9 points above the inner dot and the base 5 below the apex, which leaves a gap
    // of 4. It is drawn pointing up; the transform above turns it to its direction.
    const Point apex{w / 2, w / 2 - 9 - dot.height() / 2};
    Path arrow;
    arrow.moveTo(apex);
    arrow.lineTo({apex.x - 4, apex.y + 5});
    arrow.lineTo({apex.x + 4, apex.y + 5});
    arrow.close();
    ctx.fillPath(arrow);
}

// --- CLLockView -------------------------------------------------------------------------------

void CLLockView::lockViewPrepare() {
    // Created without a frame; layoutSubviews places them. The tag is the digit a dot adds to the
    // pattern, so the order of the subviews matters.
    for (int i = 0; i < 9; ++i) add<CLLockItemView>({})->tag = i;
}

void CLLockView::layoutSubviews() {
    // The 20 + 160 equals two margins of 50 and two gaps of 40. At a width of 375 the side is 65,
    // the columns start at 50, 155 and 260, and the last ends 50 short of the edge.
    const double side = (bounds().width() - 20 - 160) / 3;
    int i = 0;
    for (const auto& dot : subviews()) {
        const int column = i % 3, row = i / 3;
        dot->tag = i;
        dot->setFrame({kMargin + column * (side + kGap), row * (side + kGap), side, side});
        ++i;
    }
}

CLLockItemViewPtr CLLockView::dotFor(char digit) const {
    if (digit < '0' || digit > '8') return nullptr;
    const auto index = static_cast<std::size_t>(digit - '0');
    if (index >= subviews().size()) return nullptr;
    return std::dynamic_pointer_cast<CLLockItemView>(subviews()[index]);
}

std::optional<std::vector<Point>> CLLockView::tracePoints(const std::string& digits, double step) const {
    auto window = this->window();
    if (!window || digits.empty() || step <= 0) return std::nullopt;
    std::vector<Point> centres;
    for (char digit : digits) {
        auto dot = dotFor(digit);
        if (!dot) return std::nullopt;
        const Point c = dot->frameInWindow().center();
        // The window's own origin is added to get from window to screen coordinates.
        centres.push_back({c.x + window->frame().x(), c.y + window->frame().y()});
    }
    std::vector<Point> points{centres.front()};
    for (std::size_t i = 1; i < centres.size(); ++i) {
        const Point a = centres[i - 1], b = centres[i];
        // Rounding up keeps neighbouring points at most `step` apart: centres 105 apart with step
        // 2 give 53 pieces of about 1.98. The minimum of 1 covers a repeated digit, whose distance
        // is 0.
        const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step)));
        // Starts at 1 because the point at `a` is already in the list.
        for (int k = 1; k <= n; ++k) points.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    return points;
}

void CLLockView::touchesBegan(const Touches& touches) {
    // Holds the view for the whole call, since a callback may drop the last outside reference to
    // it.
    auto keep = shared_from_this();
    // The dot under the finger is taken before the begin callback runs; the callback comes even
    // when the touch hits no dot.
    lockHandle(touches);
    switch (type_) {
        case kTypeSet:
            if (firstRightPWD) {
                if (setPWConfirmlock) setPWConfirmlock();
            } else if (setPWBeginBlock) {
                setPWBeginBlock();
            }
            break;
        case kTypeVerify:
            if (verifyPWBeginBlock) verifyPWBeginBlock();
            break;
        case kTypeModify:
            if (modifyPwdBlock) modifyPwdBlock();
            break;
        default:
            break;
    }
}

void CLLockView::touchesMoved(const Touches& touches) {
    lockHandle(touches);
}

void CLLockView::touchesEnded(const Touches&) {
    gestureEnd();
}

void CLLockView::touchesCancelled(const Touches&) {
    // A cancelled gesture is checked like a finished one, with the dots reached so far.
    gestureEnd();
}

void CLLockView::lockHandle(const Touches& touches) {
    if (touches.empty()) return;
    const Point location = touches.front().locationIn(this);
    CLLockItemViewPtr hit;
    for (const auto& view : subviews()) {
        // The whole square frame counts as a hit, not just the circle. Only reported touch
        // locations are tested, so a dot jumped over between two of them is not added.
        if (view->frame().contains(location)) {
            hit = std::dynamic_pointer_cast<CLLockItemView>(view);
            break;
        }
    }
    // A dot is taken once per gesture, so a pattern has no repeated digit and at most nine.
    if (!hit || std::find(itemViewsM.begin(), itemViewsM.end(), hit) != itemViewsM.end()) return;
    itemViewsM.push_back(hit);
    pwdM += std::to_string(hit->tag);
    // Stored before the notification, which makes the preview read this value.
    GesturePasswordStore::setMemoryValue(GesturePasswordStore::kGestureKey, pwdM);
    postGestureNotifier();
    calDirect();
    hit->setSelected(true);
    setNeedsDisplay();
}

void CLLockView::calDirect() {
    // The arrow belongs to the dot being left, whose direction is known only once the next is
    // reached; the newest dot has none yet.
    if (itemViewsM.size() < 2) return;
    const Point last = itemViewsM.back()->frame().origin;
    const auto& previous = itemViewsM[itemViewsM.size() - 2];
    const Point p = previous->frame().origin;
    int direct = 0;
    // y grows downwards, so a smaller y is higher. Any move off both axes counts as a diagonal:
    // from dot 0 to dot 5, two columns right and one row down, gives 4.
    if (last.x == p.x)
        direct = last.y < p.y ? 1 : 5;
    else if (last.x > p.x)
        direct = last.y < p.y ? 2 : last.y == p.y ? 3 : 4;
    else
        direct = last.y > p.y ? 6 : last.y == p.y ? 7 : 8;
    previous->setDirect(direct);
}

void CLLockView::gestureEnd() {
    auto keep = shared_from_this();
    // Must come before pwdM is cleared below. A touch that reached no dot triggers no check.
    if (!pwdM.empty()) setpwdCheck();
    for (const auto& dot : itemViewsM) {
        dot->setSelected(false);
        dot->setDirect(0);
    }
    itemViewsM.clear();
    setNeedsDisplay();
    pwdM.clear();
    // Removed before the notification, so that the preview finds no pattern and turns grey.
    GesturePasswordStore::removeMemoryValue(GesturePasswordStore::kGestureKey);
    postGestureNotifier();
}

void CLLockView::setpwdCheck() {
    const std::string pattern = pwdM;
    // Applies in every mode and comes first, so a short drawing never counts as an attempt at the
    // old pattern or as a first drawing.
    if (pattern.size() < kMinLength) {
        if (setPWSErrorLengthTooShortBlock) setPWSErrorLengthTooShortBlock(pattern.size());
        return;
    }
    if (type_ == kTypeModify && !modify_VeriryOldRight) {
        // The gesture that verifies the old pattern ends here too; the next one is the first
        // drawing of the new pattern. Until the callback returns true, each long enough gesture is
        // taken as the old pattern.
        if (verifyPwdBlock) modify_VeriryOldRight = verifyPwdBlock(pattern);
        return;
    }
    if (type_ == kTypeVerify) {
        // The result is not used here: the callback itself has to act on it.
        if (verifyPwdBlock) verifyPwdBlock(pattern);
        return;
    }
    if (type_ == kTypeSet || type_ == kTypeModify) setpwd();
}

void CLLockView::setpwd() {
    const std::string pattern = pwdM;
    // The first drawing is stored before its callback runs. Neither comparison below clears it;
    // resetPwd does.
    if (!firstRightPWD) {
        firstRightPWD = pattern;
        if (setPWFirstRightBlock) setPWFirstRightBlock(pattern);
    } else if (pattern == *firstRightPWD) {
        if (setPWTwiceSameBlock) setPWTwiceSameBlock(*firstRightPWD);
    } else if (setPWSErrorTwiceDiffBlock) {
        // The next drawing is compared with the same first drawing again.
        setPWSErrorTwiceDiffBlock(*firstRightPWD, pattern);
    }
}

void CLLockView::draw(GraphicsContext& ctx, const Rect& rect) {
    if (itemViewsM.empty()) return;
    // No line shows inside a dot: the dots are cut out of the clip (even-odd rule).
    Path clip = Path::rect(rect);
    // A point inside a dot lies in both the rectangle and one oval, an even count, and is cut out.
    // This relies on the dots not overlapping, which the gap in layoutSubviews ensures.
    for (const auto& dot : itemViewsM) clip.append(Path::oval(dot->frame()));
    ctx.clip(clip);
    Path line;
    line.moveTo(itemViewsM.front()->frame().center());
    for (std::size_t i = 1; i < itemViewsM.size(); ++i) line.lineTo(itemViewsM[i]->frame().center());
    ctx.setStrokeColor(kBlue);
    ctx.setLineWidth(1);
    ctx.setLineCap(LineCap::Round);
    ctx.setLineJoin(LineJoin::Round);
    ctx.strokePath(line);
}

// --- CLLockInfoView ---------------------------------------------------------------------------

void CLLockInfoView::didCreate() {
    platform::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), kSendGestrueNotifier,
        [weak = weakAs<CLLockInfoView>()](const platform::Notification&) {
            auto self = weak.lock();
            if (self && self->lockInfoType_ != 1) self->setNeedsDisplay();
        });
}

void CLLockInfoView::setLockInfoType(int type) {
    lockInfoType_ = type;
    // Other types wait for the next gesture notification, which type 1 ignores.
    if (type == 1) setNeedsDisplay();
}

void CLLockInfoView::draw(GraphicsContext& ctx, const Rect&) {
    const auto pattern =
        GesturePasswordStore::memoryValue(lockInfoType_ == 1 ? GesturePasswordStore::kFirstTempKey
                                                             : GesturePasswordStore::kGestureKey)
            .value_or("");
    // Three rings, two gaps of 3 and a 1-point border on both sides: a width of 38 gives rings of
    // 10 at 1, 14 and 27.
    const double d = (bounds().width() - 6 - 2) / 3;
    for (int i = 0; i < 9; ++i) {
        const double x = (d + 3) * (i % 3) + 1, y = (d + 3) * (i / 3) + 1;
        Color color = kGrey;
        double width = 1;
        if (pattern.find(static_cast<char>('0' + i)) != std::string::npos) {
            color = kBlue;
            width = 2;
            ctx.setFillColor(color);
            // Centred in its ring only for a preview 38 points wide.
            ctx.fillPath(Path::arc({x + 5, y + 5}, d / 2, 0, 6.28, true));
        }
        ctx.setStrokeColor(color);
        ctx.setLineWidth(width);
        ctx.strokePath(Path::oval({x, y, d, d}));
    }
}

// --- CLLockLabel ------------------------------------------------------------------------------

void CLLockLabel::showNormalMsg(const std::string& text) {
    setText(text);
    // Set every time because the same label may still have the warning colour.
    textColor = kGrey;
}

void CLLockLabel::showWarnMsg(const std::string& text) {
    setText(text);
    textColor = kWarn;
    shake(layer());
}
