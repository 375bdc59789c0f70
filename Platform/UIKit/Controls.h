#pragma once
// Controls: the control base (states, events, target-action), labels, buttons, text fields and
// text views, image views, switches, segmented controls and activity indicators.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/TapWork.h"
#include "Platform/UIKit/View.h"

namespace platform::ui {

enum ControlState : unsigned { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };

// A value per control state, as buttons keep their titles, colours and images: the value set for
// the exact state, else the one for the normal state.
template <class T>
class PerState {
  public:
    void set(std::optional<T> value, unsigned state = StateNormal) {
        if (value)
            values_[state] = std::move(*value);
        else
            values_.erase(state);
    }
    std::optional<T> exact(unsigned state) const {
        auto it = values_.find(state);
        return it == values_.end() ? std::nullopt : std::optional<T>(it->second);
    }
    std::optional<T> get(unsigned state) const {
        auto v = exact(state);
        return v ? v : exact(StateNormal);
    }
    bool empty() const { return values_.empty(); }

  private:
    std::map<unsigned, T> values_;
};

// Text attributes: a colour and a font, each optional.
struct TextAttributes {
    std::optional<Color> color;
    std::optional<Font> font;
    bool operator==(const TextAttributes&) const = default;
};
using TitleStyle = PerState<TextAttributes>;

enum ControlEvents : unsigned {
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
    AllTouchEvents = 0xFFF,
    AllEditingEvents = 0xF0000,
    AllEvents = 0xFFFFFFFF,
};

class Control;

// A control: enabled, selected and highlighted states, and actions per event. Touches that begin
// in the control are tracked by it (touch-down, touch-up-inside or outside). A tap is one tap's work
// (Platform/Foundation/TapWork.h): while work its last tap started is out, a tap does nothing.
class Control : public View {
  public:
    using Action = std::function<void(Control&)>;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    unsigned state() const;
    TextAlignment contentHorizontalAlignment = TextAlignment::Center;

    // Target-action: the action runs for every event in `events`. Returns an id for removeTarget.
    int addTarget(Action action, unsigned events);
    // A member function of a target held weakly: `button->addTarget(self, &Screen::login, TouchUpInside)`.
    template <class T, class C>
    int addTarget(const std::shared_ptr<T>& target, void (C::*method)(Control&), unsigned events) {
        std::weak_ptr<T> weak = target;
        return addTarget(
            [weak, method](Control& sender) {
                if (auto t = weak.lock()) (static_cast<C*>(t.get())->*method)(sender);
            },
            events);
    }
    void removeTarget(int id);
    void removeTargets(unsigned events = AllEvents);
    bool hasActions(unsigned events) const;
    void sendActions(unsigned events);

    void touchesBegan(const Touches& t) override;
    void touchesMoved(const Touches& t) override;
    void touchesEnded(const Touches& t) override;
    void touchesCancelled(const Touches& t) override;
    ViewPtr hitTest(Point p) override;
    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;

  public:
    Control() = default;

  protected:
    // Hooks for controls that react to a whole tap (switches, segments) before the actions.
    virtual void tapped(const Touch&) {}
    virtual void stateChanged() {}

  private:
    struct Target {
        int id;
        unsigned events;
        Action action;
    };
    std::vector<Target> targets_;
    int nextTarget_ = 1;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false;
    platform::tap_work::Holder tap_;
};
using ControlPtr = std::shared_ptr<Control>;

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A run of attributed text.
struct TextRun {
    std::string text;
    TextAttributes attributes;
};
using AttributedText = std::vector<TextRun>;

class Label : public View {
  public:
    static std::shared_ptr<Label> create(const Rect& frame = {}, const std::string& text = {});

    const std::string& text() const { return text_; }
    virtual void setText(const std::string& t);
    // Attributed runs; setting them sets the text to their joined texts (and back: setText drops them).
    const AttributedText& attributedText() const { return runs_; }
    void setAttributedText(AttributedText runs);
    Font font = Font::system(17);
    Color textColor = Color::black();
    std::optional<Color> highlightedTextColor;
    bool highlighted = false;
    TextAlignment textAlignment = TextAlignment::Left;
    int numberOfLines = 1;
    LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
    bool adjustsFontSizeToFitWidth = false;
    double minimumScaleFactor = 0;
    bool enabled = true;

    Size sizeThatFits(Size size) const override;
    std::string displayText() const override { return text_; }
    // The text as one line of the label's width shows it: whole when it fits, else cut at the
    // head, the tail or the middle ("…") as the line-break mode says; a label of several lines, or
    // of another mode, gives the whole text.
    std::string shownText() const;
    std::string dumpLine() const override;
    std::string describe() const override;

  public:
    Label();

  protected:
  private:
    std::string text_;
    AttributedText runs_;
};
using LabelPtr = std::shared_ptr<Label>;

class ImageView : public View {
  public:
    static std::shared_ptr<ImageView> create(const Rect& frame = {}, ImagePtr image = nullptr);
    ImagePtr image;
    ImagePtr highlightedImage;
    bool highlighted = false;
    // A frame animation: the images cycle every animationDuration seconds.
    std::vector<ImagePtr> animationImages;
    double animationDuration = 0;
    int animationRepeatCount = 0;
    void startAnimating() { animating_ = !animationImages.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    ImagePtr currentImage() const { return highlighted && highlightedImage ? highlightedImage : image; }
    // The image tells something (a signal level, a state): the screen dump prints its name.
    bool dumpsImage = false;
    Size sizeThatFits(Size) const override;
    std::string describe() const override;
    std::string dumpLine() const override;

  public:
    ImageView();

  protected:
  private:
    bool animating_ = false;
};
using ImageViewPtr = std::shared_ptr<ImageView>;

class Button : public Control {
  public:
    enum class Type { Custom, System };
    static std::shared_ptr<Button> create(Type type = Type::Custom, const Rect& frame = {});

    Type buttonType() const { return type_; }
    void setTitle(std::optional<std::string> title, unsigned state = StateNormal);
    void setTitleColor(std::optional<Color> color, unsigned state = StateNormal);
    void setImage(ImagePtr image, unsigned state = StateNormal);
    void setBackgroundImage(ImagePtr image, unsigned state = StateNormal);
    std::optional<std::string> titleFor(unsigned state) const { return titles_.get(state); }
    std::optional<Color> titleColorFor(unsigned state) const { return titleColors_.get(state); }
    ImagePtr imageFor(unsigned state) const { return images_.get(state).value_or(nullptr); }
    ImagePtr backgroundImageFor(unsigned state) const { return backgrounds_.get(state).value_or(nullptr); }
    std::string currentTitle() const { return titleFor(state()).value_or(""); }
    Color currentTitleColor() const;
    ImagePtr currentImage() const { return imageFor(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageFor(state()); }

    const LabelPtr& titleLabel() const { return titleLabel_; }
    const ImageViewPtr& imageView() const { return imageView_; }
    EdgeInsets contentEdgeInsets, titleEdgeInsets, imageEdgeInsets;
    bool adjustsImageWhenHighlighted = true;
    bool showsTouchWhenHighlighted = false;

    void layoutSubviews() override;
    Size sizeThatFits(Size) const override;
    std::string displayText() const override { return currentTitle(); }
    // What a screen prints it by: its title, else its name, else its image's name.
    std::string printedName() const;
    std::string dumpLine() const override;
    bool dumpsSubviews() const override { return false; }
    std::string describe() const override;

  public:
    explicit Button(Type type = Type::Custom);

  protected:
    void didCreate() override;
    void stateChanged() override;

  private:
    void refresh();
    Type type_;
    PerState<std::string> titles_;
    PerState<Color> titleColors_;
    PerState<ImagePtr> images_;
    PerState<ImagePtr> backgrounds_;
    LabelPtr titleLabel_;
    ImageViewPtr imageView_;
};
using ButtonPtr = std::shared_ptr<Button>;

// A view that takes typed text (text fields and text views). The keyboard and the driver type
// through replace(), which asks the delegate first.
class TextInput {
  public:
    virtual ~TextInput() = default;
    virtual const std::string& text() const = 0;
    // A change as a keystroke makes it: asks the delegate, changes the text, tells the observers.
    // Returns whether the change was made.
    virtual bool replace(TextRange range, const std::string& replacement) = 0;
    // The keyboard's return key.
    virtual void returnKey() {}
    virtual View& asView() = 0;
};

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    EmailAddress,
    DecimalPad
};
enum class ReturnKeyType { Default, Go, Next, Done, Search, Send };

class TextField;
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // The range is in UTF-16 units of the current text.
    virtual bool shouldChangeCharacters(TextField&, TextRange, const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public TextInput {
  public:
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    // What the field lets a keystroke or a paste make of its text, judged before the delegate is
    // asked; a change that breaks it is refused whole. Deleting always passes, unless
    // `shortensAtEndOnly`. A zero maximum sets no bound.
    struct Limit {
        // UTF-16 units of the text after the change.
        std::size_t maxLength = 0;
        // Only "0123456789" typed in; other characters are refused without `tooLong`.
        bool digitsOnly = false;
        // Display width of the text after the change (text::utf16NonZeroBytes: a Latin letter 1,
        // most CJK characters 2).
        std::size_t maxWidth = 0;
        // A text set in code beyond the bounds loses characters from its end only: a deletion
        // elsewhere that leaves it beyond them is refused.
        bool shortensAtEndOnly = false;
        // Told when the length or the width refused a change.
        std::function<void()> tooLong = nullptr;
    };
    // Posted after every change typed (not after setText); its object is the field as a
    // std::shared_ptr<View>.
    static constexpr const char* kTextDidChangeNotification = "TextFieldTextDidChange";
    static std::shared_ptr<TextField> create(const Rect& frame = {});

    const std::string& text() const override { return text_; }
    // Sets the text in code: no delegate question, no events (as on the phone).
    void setText(const std::string& t) { text_ = t; }
    std::string placeholder;
    TextAttributes placeholderAttributes;
    bool secureTextEntry = false;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    Font font = Font::system(17);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Left;
    BorderStyle borderStyle = BorderStyle::None;
    bool adjustsFontSizeToFitWidth = false;
    ViewMode clearButtonMode = ViewMode::Never;
    bool clearsOnBeginEditing = false;
    ViewPtr leftView, rightView, inputView, inputAccessoryView;
    ViewMode leftViewMode = ViewMode::Never, rightViewMode = ViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate;

    void setLimit(Limit limit) { limit_ = std::move(limit); }
    const Limit& limit() const { return limit_; }

    bool isEditing() const { return isFirstResponder(); }
    // Refused without asking the delegate when the limit refuses it.
    bool replace(TextRange range, const std::string& replacement) override;
    void returnKey() override;
    // The clear button, as a tap on it would: asks the delegate, then empties the text.
    bool clear();
    View& asView() override { return *this; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void tapped(const Touch&) override;
    void layoutSubviews() override;
    std::string displayText() const override;
    std::string dumpLine() const override;
    bool dumpsSubviews() const override { return false; }
    std::string describe() const override;
    // The controls at its sides as its last layout placed them (a password's eye, a contact button):
    // printed on its line and touched as any control of the screen.
    std::vector<ViewPtr> sideControls() const;

  public:
    TextField() = default;

  protected:
  private:
    bool limitAllows(TextRange range, const std::string& replacement) const;
    std::string text_;
    Limit limit_;
    ViewPtr placedLeftView_, placedRightView_;  // the side views the last layout put in
};
using TextFieldPtr = std::shared_ptr<TextField>;

class TextView;
class TextViewDelegate {
  public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool shouldChangeText(TextView&, TextRange, const std::string& /*replacement*/) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public View, public TextInput {
  public:
    static constexpr const char* kTextDidChangeNotification = "TextViewTextDidChange";
    static std::shared_ptr<TextView> create(const Rect& frame = {});
    const std::string& text() const override { return text_; }
    void setText(const std::string& t) { text_ = t; }
    Font font = Font::system(12);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Left;
    bool editable = true;
    bool selectable = true;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    std::weak_ptr<TextViewDelegate> delegate;

    bool replace(TextRange range, const std::string& replacement) override;
    void returnKey() override { replace({utf16Length(text_), 0}, "\n"); }
    View& asView() override { return *this; }
    bool canBecomeFirstResponder() const override { return editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void touchesEnded(const Touches&) override;
    std::string displayText() const override { return text_; }
    std::string dumpLine() const override;
    std::string describe() const override { return "text view " + (name.empty() ? "" : name); }

  public:
    TextView() = default;

  protected:
  private:
    std::string text_;
};
using TextViewPtr = std::shared_ptr<TextView>;

class Switch : public Control {
  public:
    static std::shared_ptr<Switch> create(const Rect& frame = {});
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor, thumbTintColor;
    std::string dumpLine() const override;
    bool dumpsSubviews() const override { return false; }
    std::string describe() const override { return "switch " + name; }

  public:
    Switch() = default;

  protected:
    void tapped(const Touch&) override;

  private:
    bool on_ = false;
};
using SwitchPtr = std::shared_ptr<Switch>;

class SegmentedControl : public Control {
  public:
    static constexpr int kNoSegment = -1;
    static std::shared_ptr<SegmentedControl> create(std::vector<std::string> items = {},
                                                    const Rect& frame = {});
    const std::vector<std::string>& items() const { return items_; }
    void insertSegment(const std::string& title, std::size_t index);
    void removeAllSegments();
    void setTitle(const std::string& title, std::size_t index);
    std::size_t numberOfSegments() const { return items_.size(); }
    int selectedSegmentIndex() const { return selected_; }
    // In code: no event.
    void setSelectedSegmentIndex(int index);
    // As a tap on the segment would: selects it and sends value-changed.
    void selectSegment(int index);
    TitleStyle titleTextAttributes;
    bool momentary = false;
    std::string dumpLine() const override;
    bool dumpsSubviews() const override { return false; }
    std::string describe() const override { return "segmented control " + name; }

  public:
    SegmentedControl() = default;

  protected:
    void tapped(const Touch&) override;

  private:
    std::vector<std::string> items_;
    int selected_ = kNoSegment;
};
using SegmentedControlPtr = std::shared_ptr<SegmentedControl>;

class ActivityIndicatorView : public View {
  public:
    enum class Style { WhiteLarge, White, Gray };
    static std::shared_ptr<ActivityIndicatorView> create(Style style = Style::White);
    Style style = Style::White;
    std::optional<Color> color;
    bool hidesWhenStopped = true;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    std::string dumpLine() const override { return animating_ ? "(spinning)" : ""; }
    std::string describe() const override { return "activity indicator"; }

  public:
    ActivityIndicatorView() = default;

  protected:
  private:
    bool animating_ = false;
};

}  // namespace platform::ui
