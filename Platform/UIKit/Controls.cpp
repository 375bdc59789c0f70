/*
 * Turns touches and text edits into control events, delegate calls and notifications, and
 * describes the controls as lines of text. Control tracks a touch from began to ended, and a touch
 * released inside calls the tapped() hook before TouchUpInside, so a subclass updates its value
 * before those actions run. Text inputs send edits through replace(), with ranges counted in
 * UTF-16 units. Button keeps values per state and copies the current ones into its subviews in
 * refresh(). The dumpLine methods at the end read the same state that the setters and layout leave
 * behind.
 */
#include "Platform/UIKit/Controls.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Gestures.h"

namespace platform::ui {

namespace {
// How far outside a control a finger may move and still count as inside (as on the phone).
constexpr double kTouchSlop = 70;

// One bullet for each character rather than each byte: "né1" takes four bytes in UTF-8 and gives
// three bullets.
std::string masked(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < utf8Characters(text).size(); ++i) out += "•";
    return out;
}
}  // namespace

// --- Control ---------------------------------------------------------------------------------

unsigned Control::state() const {
    // The states are bits and can be combined, such as highlighted with selected; an enabled
    // control with neither gives 0.
    return (highlighted_ ? unsigned(StateHighlighted) : 0u) | (enabled_ ? 0u : unsigned(StateDisabled)) |
           (selected_ ? unsigned(StateSelected) : 0u);
}

void Control::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Cleared directly rather than through setHighlighted, so that stateChanged runs once for both
    // changes.
    if (!e) highlighted_ = false;
    stateChanged();
}

void Control::setSelected(bool s) {
    if (selected_ == s) return;
    selected_ = s;
    stateChanged();
}

void Control::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    stateChanged();
}

int Control::addTarget(Action action, unsigned events) {
    // Ids count up and are not reused, so an old id cannot remove a later target.
    int id = nextTarget_++;
    targets_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeTarget(int id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [id](auto& t) { return t.id == id; }),
                   targets_.end());
}

void Control::removeTargets(unsigned events) {
    // A target loses just the given events and goes when none are left: one added for TouchDown
    // and TouchUpInside still gets TouchUpInside after TouchDown is removed.
    for (auto& t : targets_) t.events &= ~events;
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](auto& t) { return t.events == 0; }),
                   targets_.end());
}

bool Control::hasActions(unsigned events) const {
    return std::any_of(targets_.begin(), targets_.end(), [events](auto& t) { return t.events & events; });
}

void Control::sendActions(unsigned events) {
    // An action may release the control's last owner, so it is held until the loop ends.
    auto keep = shared_from_this();
    auto targets = targets_;  // an action may add or remove targets
    // A target runs once per call even if several of its events match. One removed by an earlier
    // action in this round still runs, as the loop uses the copy.
    for (auto& t : targets)
        if (t.events & events) t.action(*this);
}

ViewPtr Control::hitTest(Point p) {
    // While disabled, neither the control nor its subviews are hit, so the touch can go to a view
    // behind.
    return enabled_ ? View::hitTest(p) : nullptr;
}

void Control::touchesBegan(const Touches& t) {
    if (!enabled_) return;
    tracking_ = true;
    setHighlighted(true);
    // A second tap in quick succession sends both events in a single call.
    sendActions(t.front().tapCount > 1 ? (TouchDown | TouchDownRepeat) : TouchDown);
}

void Control::touchesMoved(const Touches& t) {
    if (!tracking_) return;
    // A negative inset enlarges the bounds: a control 44 points wide counts x from -70 to 114 as
    // inside. The highlight follows the finger in and out, and a drag event goes out on every
    // move.
    bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(t.front().locationIn(this));
    setHighlighted(inside);
    sendActions(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(const Touches& t) {
    if (!tracking_) return;
    // Tracking and highlight are cleared before any action runs, so handlers see a control at
    // rest.
    tracking_ = false;
    setHighlighted(false);
    bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(t.front().locationIn(this));
    if (!inside) return sendActions(TouchUpOutside);
    // The closure below uses this, and tapped() or an action may drop the last owner.
    auto keep = shared_from_this();
    // Its last tap's request, command or transition is still out: a second tap is the same wish.
    if (tap_.busy()) return;
    // The subclass hook goes first. For a Switch this means ValueChanged is sent before
    // TouchUpInside. A tap that finds tap_ busy returns above and sends no event at all.
    tap_.run([&] {
        tapped(t.front());
        sendActions(TouchUpInside);
    });
}

void Control::touchesCancelled(const Touches&) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActions(TouchCancel);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    // A tap on a control belongs to the control, not to a superview's tap recogniser.
    return !(dynamic_cast<TapGestureRecognizer*>(&g) && g.view().get() != this);
}

// --- Label -----------------------------------------------------------------------------------

Label::Label() {
    userInteractionEnabled = false;
}

std::shared_ptr<Label> Label::create(const Rect& frame, const std::string& text) {
    auto l = make<Label>(frame);
    l->setText(text);
    return l;
}

void Label::setText(const std::string& t) {
    text_ = t;
    // Empty runs_ mark plain text, so leftover runs would make sizeThatFits measure the old
    // content.
    runs_.clear();
    setNeedsDisplay();
}

void Label::setAttributedText(AttributedText runs) {
    // The runs are joined into text_ as well, so describe(), dumpLine() and shownText() work the
    // same for both kinds of text.
    text_.clear();
    for (auto& r : runs) text_ += r.text;
    runs_ = std::move(runs);
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
    // A width of 0 or less means no limit.
    double width = size.width > 0 ? size.width : 1e9;
    if (runs_.empty()) return font.sizeOf(text_, width, numberOfLines);
    // Attributed runs: each run measured in its own font, on one line per run break.
    double w = 0, h = 0;
    for (auto& r : runs_) {
        Size s = r.attributes.font.value_or(font).sizeOf(r.text, width, numberOfLines);
        w += s.width;
        h = std::max(h, s.height);
    }
    // The runs stand side by side, so widths add up and the tallest gives the height. Widths 30.2
    // and 20.5 give 51 after rounding up, or 40 when 40 was offered.
    return {std::min(std::ceil(w), width), h};
}

// Shortens the text for a label of one line with a truncating mode; other labels, and text that
// fits, come back whole. Works on characters, so a multi-byte one is not split.
std::string Label::shownText() const {
    const double width = bounds().width();
    const bool cut = lineBreakMode == LineBreakMode::TruncateHead ||
                     lineBreakMode == LineBreakMode::TruncateTail ||
                     lineBreakMode == LineBreakMode::TruncateMiddle;
    if (numberOfLines != 1 || !cut || font.sizeOf(text_).width <= width) return text_;
    const auto characters = utf8Characters(text_);
    auto join = [&](std::size_t from, std::size_t to) {
        std::string out;
        for (auto i = from; i < to; ++i) out += characters[i];
        return out;
    };
    // As many characters beside the ellipsis as fit.
    std::string shown = "…";
    // Tries one more character each time and stops at the first candidate that is too wide. The
    // full length is left out because the check above showed it does not fit.
    for (std::size_t keep = 1; keep < characters.size(); ++keep) {
        // How many of the kept characters stand before the ellipsis; the rest come from the end.
        // In the middle mode the front gets the odd one: keeping 5 of "abcdefgh" takes 3 and 2,
        // giving "abc…gh".
        const std::size_t head = lineBreakMode == LineBreakMode::TruncateHead   ? 0
                                 : lineBreakMode == LineBreakMode::TruncateTail ? keep
                                                                                : (keep + 1) / 2;
        auto candidate = join(0, head) + "…" + join(characters.size() - (keep - head), characters.size());
        if (font.sizeOf(candidate).width > width) break;
        shown = std::move(candidate);
    }
    return shown;
}

std::string Label::describe() const {
    return name.empty() ? "label \"" + text_ + "\"" : name;
}

// --- ImageView -------------------------------------------------------------------------------

ImageView::ImageView() {
    userInteractionEnabled = false;
}

std::shared_ptr<ImageView> ImageView::create(const Rect& frame, ImagePtr image) {
    Rect f = frame;
    // An empty frame size takes the image's own size and keeps the origin. Done before the image
    // is moved from below.
    if (f.size.isEmpty() && image) f.size = image->size();
    auto v = make<ImageView>(f);
    v->image = std::move(image);
    return v;
}

Size ImageView::sizeThatFits(Size) const {
    auto img = currentImage();
    return img ? img->size() : Size{};
}

std::string ImageView::describe() const {
    if (!name.empty()) return name;
    auto img = currentImage();
    return "image " + (img ? img->describe() : std::string("none"));
}

std::string ImageView::dumpLine() const {
    auto img = currentImage();
    return dumpsImage && img ? "image " + img->describe() : std::string();
}

// --- Button ----------------------------------------------------------------------------------

Button::Button(Type type) : type_(type) {}

std::shared_ptr<Button> Button::create(Type type, const Rect& frame) {
    return make<Button>(frame, type);
}

void Button::didCreate() {
    // The image view comes before the label because refresh() tests the label alone and then uses
    // both.
    imageView_ = add<ImageView>({});
    titleLabel_ = add<Label>({});
    titleLabel_->font = Font::system(type_ == Type::System ? 15 : 18);
    titleLabel_->textAlignment = TextAlignment::Center;
    refresh();
}

void Button::setTitle(std::optional<std::string> title, unsigned s) {
    titles_.set(std::move(title), s);
    refresh();
}
void Button::setTitleColor(std::optional<Color> color, unsigned s) {
    titleColors_.set(std::move(color), s);
    refresh();
}
void Button::setImage(ImagePtr image, unsigned s) {
    // A null image is passed on as no value for the state, not as a value that holds null.
    images_.set(image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt, s);
    refresh();
}
void Button::setBackgroundImage(ImagePtr image, unsigned s) {
    backgrounds_.set(image ? std::optional<ImagePtr>(std::move(image)) : std::nullopt, s);
    refresh();
}

// A colour set for the state wins. After that a Custom button is white even when disabled, while
// the other types use the tint, or system blue without one, and light gray when disabled.
Color Button::currentTitleColor() const {
    if (auto c = titleColorFor(state())) return *c;
    if (type_ == Type::Custom) return Color::white();
    return isEnabled() ? tintColor().value_or(Color::systemBlue()) : Color::lightGray();
}

void Button::stateChanged() {
    refresh();
}

void Button::refresh() {
    // State changes before didCreate have no subviews to update yet; didCreate refreshes once they
    // exist.
    if (!titleLabel_) return;
    titleLabel_->setText(currentTitle());
    titleLabel_->textColor = currentTitleColor();
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->image = currentImage();
    imageView_->setHidden(!imageView_->image);
    setNeedsLayout();
    setNeedsDisplay();
}

// Places image and title as one block, image on the left. With content from 0 to 100, an image 20
// wide and a title 40 wide, x is 50 - 30 = 20: the image covers 20 to 40 and the title 40 to 80.
void Button::layoutSubviews() {
    Rect content = bounds().inset(contentEdgeInsets);
    Size image = imageView_->image ? imageView_->image->size() : Size{};
    Size title =
        titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({content.width() - image.width, 0});
    double x = content.midX() - (image.width + title.width) / 2;
    if (contentHorizontalAlignment == TextAlignment::Left) x = content.minX();
    if (contentHorizontalAlignment == TextAlignment::Right) x = content.maxX() - image.width - title.width;
    Rect imageBox{x, content.midY() - image.height / 2, image.width, image.height};
    // These insets are applied after the block is placed, so they change one frame without moving
    // the other.
    imageView_->setFrame(imageBox.inset(imageEdgeInsets));
    Rect titleBox{x + image.width, content.midY() - title.height / 2, title.width, title.height};
    titleLabel_->setFrame(titleBox.inset(titleEdgeInsets));
}

// Ignores the size offered and measures the title without a width limit. The content insets count;
// the image and title insets do not.
Size Button::sizeThatFits(Size) const {
    Size image = imageView_->image ? imageView_->image->size() : Size{};
    Size title = titleLabel_->sizeThatFits({});
    return {image.width + title.width + contentEdgeInsets.left + contentEdgeInsets.right,
            std::max(image.height, title.height) + contentEdgeInsets.top + contentEdgeInsets.bottom};
}

std::string Button::describe() const {
    if (!name.empty()) return name;
    return "button \"" + currentTitle() + "\"";
}

// --- TextField -------------------------------------------------------------------------------

std::shared_ptr<TextField> TextField::create(const Rect& frame) {
    return make<TextField>(frame);
}

// Takes the focus in a fixed order: the delegate may refuse, the base class takes the focus, the
// text is cleared if asked, and then the delegate and the targets hear of it. A field that already
// has the focus reports success without repeating these events.
bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = shared_from_this();
    auto d = delegate.lock();
    if (d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    // Cleared after the focus is won, so a refusal leaves the text alone, and before the
    // delegate's call, which sees the empty field. No EditingChanged is sent for it.
    if (clearsOnBeginEditing) text_.clear();
    if (d) d->textFieldDidBeginEditing(*this);
    sendActions(EditingDidBegin);
    // Side views shown only while editing, or only when not, have to be placed again.
    setNeedsLayout();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = shared_from_this();
    auto d = delegate.lock();
    // A refusal keeps the focus here and returns false, so callers must check the result before
    // moving on.
    if (d && !d->textFieldShouldEndEditing(*this)) return false;
    Responder::resignFirstResponder();
    if (d) d->textFieldDidEndEditing(*this);
    sendActions(EditingDidEnd);
    setNeedsLayout();
    return true;
}

// Tells whether an edit keeps within limit_, judged by the text it would leave.
bool TextField::limitAllows(TextRange range, const std::string& replacement) const {
    const bool deleting = replacement.empty();
    // Deletions pass without measuring, except with shortensAtEndOnly, where just those reaching
    // the end do. With maxLength 5 and seven letters in the field, deleting the last passes, but
    // deleting the second leaves 6 and is refused.
    if (deleting && (!limit_.shortensAtEndOnly || range.location + range.length >= utf16Length(text_)))
        return true;
    // Refused without calling tooLong, which is kept for results over the length or width.
    if (limit_.digitsOnly && replacement.find_first_not_of("0123456789") != std::string::npos) return false;
    const auto after = replaceUtf16(text_, range, replacement);
    // A limit of 0 means none. Length is in UTF-16 units, so a character outside the basic plane,
    // such as most emoji, counts as 2.
    if ((limit_.maxLength == 0 || utf16Length(after) <= limit_.maxLength) &&
        (limit_.maxWidth == 0 || platform::text::utf16NonZeroBytes(after) <= limit_.maxWidth))
        return true;
    if (limit_.tooLong) limit_.tooLong();
    return false;
}

bool TextField::replace(TextRange range, const std::string& replacement) {
    auto keep = shared_from_this();
    // The limit is tested before the delegate is asked, so the delegate does not see edits the
    // limit refuses.
    if (!limitAllows(range, replacement)) return false;
    if (auto d = delegate.lock(); d && !d->shouldChangeCharacters(*this, range, replacement)) return false;
    text_ = replaceUtf16(text_, range, replacement);
    sendActions(EditingChanged);
    // The std::any holds the pointer type that shared_from_this() returns. An observer must cast
    // to exactly that type, as any_cast does no conversion to TextField.
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, std::any(shared_from_this()));
    return true;
}

void TextField::returnKey() {
    auto keep = shared_from_this();
    auto d = delegate.lock();
    if (d && !d->textFieldShouldReturn(*this)) return;
    // The return key gives up the focus just when a target listens for EditingDidEndOnExit;
    // otherwise the field goes on editing.
    if (hasActions(EditingDidEndOnExit)) {
        sendActions(EditingDidEndOnExit);
        resignFirstResponder();
    }
}

// Asks the delegate but not limit_, as an empty text is no longer than before.
bool TextField::clear() {
    auto keep = shared_from_this();
    if (auto d = delegate.lock(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
    sendActions(EditingChanged);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, std::any(shared_from_this()));
    return true;
}

void TextField::tapped(const Touch&) {
    becomeFirstResponder();
}

void TextField::layoutSubviews() {
    auto shows = [&](ViewMode mode) {
        return mode == ViewMode::Always || (mode == ViewMode::WhileEditing && isEditing()) ||
               (mode == ViewMode::UnlessEditing && !isEditing());
    };
    // The mode decides whether the view is in the field; its own hidden flag stays the owner's. A
    // replaced view leaves the field.
    auto place = [&](const ViewPtr& v, ViewMode mode, bool left, ViewPtr& placed) {
        // placed refers to the member that remembers the view put in last time. The superview test
        // spares a view that has since been given to another parent.
        if (placed && placed != v && placed->superview().get() == this) placed->removeFromSuperview();
        placed = v;
        if (!v) return;
        if (!shows(mode)) {
            if (v->superview().get() == this) v->removeFromSuperview();
            return;
        }
        if (v->superview().get() != this) addSubview(v);
        Rect f = v->frame();
        // Keeps the view's own size, against the edge and centred in height: in a 200 × 30 field a
        // 20 × 20 right view goes to x 180, y 5.
        v->setFrame({left ? 0 : bounds().width() - f.width(), (bounds().height() - f.height()) / 2, f.width(),
                     f.height()});
    };
    place(leftView, leftViewMode, true, placedLeftView_);
    place(rightView, rightViewMode, false, placedRightView_);
}

std::string TextField::displayText() const {
    return secureTextEntry ? masked(text_) : text_;
}

std::string TextField::describe() const {
    return name.empty() ? "text field" : name;
}

// --- TextView --------------------------------------------------------------------------------

std::shared_ptr<TextView> TextView::create(const Rect& frame) {
    return make<TextView>(frame);
}

// Follows the order of the text field, but without control events and without clearing the text.
bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = shared_from_this();
    auto d = delegate.lock();
    if (d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    if (d) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = shared_from_this();
    auto d = delegate.lock();
    if (d && !d->textViewShouldEndEditing(*this)) return false;
    Responder::resignFirstResponder();
    if (d) d->textViewDidEndEditing(*this);
    return true;
}

bool TextView::replace(TextRange range, const std::string& replacement) {
    auto keep = shared_from_this();
    auto d = delegate.lock();
    if (d && !d->shouldChangeText(*this, range, replacement)) return false;
    text_ = replaceUtf16(text_, range, replacement);
    // The delegate hears of the change before the observers do, and both read the new text.
    if (d) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextDidChangeNotification, std::any(shared_from_this()));
    return true;
}

void TextView::touchesEnded(const Touches&) {
    // Any touch that ends here takes the focus; there is no test for where it ended.
    becomeFirstResponder();
}

// --- Switch ----------------------------------------------------------------------------------

std::shared_ptr<Switch> Switch::create(const Rect& frame) {
    Rect f = frame;
    // The size is fixed, so only the origin of the given frame counts.
    f.size = {51, 31};
    return make<Switch>(f);
}

// Sends no ValueChanged, so setting the value from code does not call the targets; a tap does that
// in tapped(). The second argument has no effect.
void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::tapped(const Touch&) {
    setOn(!on_, true);
    sendActions(ValueChanged);
}

// --- SegmentedControl ------------------------------------------------------------------------

std::shared_ptr<SegmentedControl> SegmentedControl::create(std::vector<std::string> items,
                                                           const Rect& frame) {
    Rect f = frame;
    // Without a size, 60 points a segment: three items give 180 × 29, and an empty list still gets
    // the width of one.
    if (f.size.isEmpty()) f.size = {double(std::max<std::size_t>(items.size(), 1) * 60), 29};
    auto c = make<SegmentedControl>(f);
    c->items_ = std::move(items);
    return c;
}

void SegmentedControl::insertSegment(const std::string& title, std::size_t index) {
    items_.insert(items_.begin() + std::min(index, items_.size()), title);
    // Keeps the same segment selected: with 1 selected, inserting at 0 or 1 makes it 2. An index
    // past the end appends and leaves the selection alone.
    if (selected_ >= static_cast<int>(index)) ++selected_;
}

void SegmentedControl::removeAllSegments() {
    items_.clear();
    selected_ = kNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, std::size_t index) {
    if (index < items_.size()) items_[index] = title;
}

// An index out of range clears the selection, and no event is sent. selectSegment ignores such an
// index instead and does tell the targets.
void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::selectSegment(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    bool changed = index != selected_;
    selected_ = momentary ? kNoSegment : index;
    // Choosing the selected segment again is silent. A momentary control holds no selection, so
    // each choice counts.
    if (changed || momentary) sendActions(ValueChanged);
}

void SegmentedControl::tapped(const Touch& t) {
    if (items_.empty()) return;
    double w = bounds().width() / items_.size();
    int index = w > 0 ? static_cast<int>(t.locationIn(this).x / w) : 0;
    // Clamped because a touch may end up to the slop outside. With three segments of 60 points, x
    // 130 gives 2, while x 200 gives 3 and is brought back to 2.
    selectSegment(std::clamp(index, 0, static_cast<int>(items_.size()) - 1));
}

// --- ActivityIndicatorView -------------------------------------------------------------------

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(Style style) {
    double side = style == Style::WhiteLarge ? 37 : 20;
    auto v = make<ActivityIndicatorView>({0, 0, side, side});
    v->style = style;
    // Starts out in the look of a stopped indicator, which stays visible if hidesWhenStopped is
    // off.
    v->setHidden(v->hidesWhenStopped);
    return v;
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped) setHidden(true);
}

}  // namespace platform::ui

// --- Dump lines ------------------------------------------------------------------------------

namespace platform::ui {

std::string Label::dumpLine() const {
    // Prints the whole text, even where shownText() would shorten it.
    return text_.empty() ? std::string() : "\"" + text_ + "\"";
}

// The title comes first here, whereas describe() prefers the name. Without either, the image's
// description is used, and last the plain word.
std::string Button::printedName() const {
    if (auto title = currentTitle(); !title.empty()) return title;
    return !name.empty() ? name : currentImage() ? currentImage()->describe() : "button";
}

std::string Button::dumpLine() const {
    std::string text = printedName();
    std::string flags;
    if (!isEnabled()) flags += " (disabled)";
    if (isSelected()) flags += " (selected)";
    // A disabled button titled Send prints as [Send (disabled)].
    return "[" + text + flags + "]";
}

std::string TextField::dumpLine() const {
    std::string line = "field" + (name.empty() ? std::string() : " " + name);
    // An empty field shows its placeholder in brackets. Going through displayText() makes a secure
    // field print bullets instead of its text.
    line += text_.empty() ? " (" + placeholder + ")" : " \"" + displayText() + "\"";
    if (!isEnabled()) line += " (disabled)";
    if (isEditing()) line += " (editing)";
    for (const auto& side : sideControls()) line += " " + side->dumpLine();
    return line;
}

// Reads what layoutSubviews placed, so a side view set since the last layout does not appear yet.
// Plain views such as icons are left out; only controls are listed.
std::vector<ViewPtr> TextField::sideControls() const {
    std::vector<ViewPtr> controls;
    for (const auto& side : {placedLeftView_, placedRightView_})
        if (side && side->superview().get() == this && side->isShown() &&
            dynamic_cast<const Control*>(side.get()))
            controls.push_back(side);
    return controls;
}

std::string TextView::dumpLine() const {
    return "text" + (name.empty() ? std::string() : " " + name) + " \"" + text_ + "\"";
}

std::string Switch::dumpLine() const {
    return "switch" + (name.empty() ? std::string() : " " + name) + (on_ ? " on" : " off") +
           (isEnabled() ? "" : " (disabled)");
}

std::string SegmentedControl::dumpLine() const {
    std::string line = "segments" + (name.empty() ? std::string() : " " + name) + ":";
    for (std::size_t i = 0; i < items_.size(); ++i)
        line += (i ? " | " : " ") + (static_cast<int>(i) == selected_ ? "*" + items_[i] + "*" : items_[i]);
    return line;
}

}  // namespace platform::ui
