#pragma once
// The drawing surface of the gesture password: the 3 × 3 grid that tracks a finger and checks the
// pattern it draws (CLLockView), one dot with its arrow (CLLockItemView), the small preview of a
// pattern (CLLockInfoView) and the message line (CLLockLabel). The grid reports through callbacks;
// the gesture screen (CLLockVC) gives the texts and decides what a result means.
//
// A pattern is a text of the digits "0" to "8", one per dot in the order reached; a dot's digit is
// its place in the grid row by row from the top left. A pattern needs at least 4 dots.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/View.h"

inline constexpr const char* kSendGestrueNotifier = "sendGestrueNotifier";

class CLLockItemView : public platform::ui::View {
  public:
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    // The arrow towards the next dot: 1 up, then clockwise by eighths to 8 up-left; 0 none.
    int direct() const { return direct_; }
    void setDirect(int direct);
    double angle() const { return angle_; }
    platform::ui::Rect calRect();
    platform::ui::Rect selectedRect();

    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

    CLLockItemView() { setBackgroundColor(platform::ui::Color::clear()); }

  private:
    bool selected_ = false;
    int direct_ = 0;
    double angle_ = 0;
    std::optional<platform::ui::Rect> calRect_, selectedRect_;
};
using CLLockItemViewPtr = std::shared_ptr<CLLockItemView>;

class CLLockView : public platform::ui::View {
  public:
    // Modes.
    static constexpr int kTypeSet = 0, kTypeVerify = 1, kTypeModify = 2;
    static constexpr std::size_t kMinLength = 4;

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // Forgets the first drawing, so the next gesture starts the set step again.
    void resetPwd() { firstRightPWD.reset(); }

    std::function<void()> setPWBeginBlock;
    std::function<void()> setPWConfirmlock;
    std::function<void(std::size_t count)> setPWSErrorLengthTooShortBlock;
    std::function<void(const std::string& first, const std::string& second)> setPWSErrorTwiceDiffBlock;
    std::function<void(const std::string& pattern)> setPWFirstRightBlock;
    std::function<void(const std::string& pattern)> setPWTwiceSameBlock;
    std::function<void()> verifyPWBeginBlock;
    // YES when the pattern is the stored one.
    std::function<bool(const std::string& pattern)> verifyPwdBlock;
    std::function<void()> modifyPwdBlock;

    // The gesture in progress: its dots in the order reached, and its pattern.
    std::vector<CLLockItemViewPtr> itemViewsM;
    std::string pwdM;
    // Set mode: the accepted first drawing.
    std::optional<std::string> firstRightPWD;
    // Modify mode: the old pattern has been verified.
    bool modify_VeriryOldRight = false;

    // The dot of a digit ("0" to "8"), or none.
    CLLockItemViewPtr dotFor(char digit) const;
    // The screen points a finger passes through drawing the digits: from dot centre to dot centre
    // in straight lines, one point every `step` points; none when a digit names no dot or the grid
    // is in no window.
    std::optional<std::vector<platform::ui::Point>> tracePoints(const std::string& digits,
                                                                double step = 2) const;

    void layoutSubviews() override;
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;
    void touchesBegan(const platform::ui::Touches& touches) override;
    void touchesMoved(const platform::ui::Touches& touches) override;
    void touchesEnded(const platform::ui::Touches& touches) override;
    void touchesCancelled(const platform::ui::Touches& touches) override;
    // The grid shows as one line; the dots a finger has taken never reach the dump.
    std::string dumpLine() const override { return "pattern grid"; }
    bool dumpsSubviews() const override { return false; }

  protected:
    void didCreate() override { lockViewPrepare(); }

  private:
    void lockViewPrepare();
    void lockHandle(const platform::ui::Touches& touches);
    void gestureEnd();
    void setpwdCheck();
    void setpwd();
    void calDirect();

    int type_ = kTypeSet;
};
using CLLockViewPtr = std::shared_ptr<CLLockView>;

// The small preview: the gesture in progress ("pw"), or with lockInfoType 1 the first drawing of a
// new pattern ("CoreLockFirstTempPWDKey"). Redrawn on "sendGestrueNotifier" while it follows the
// gesture.
class CLLockInfoView : public platform::ui::View {
  public:
    int lockInfoType() const { return lockInfoType_; }
    void setLockInfoType(int type);
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;

  protected:
    void didCreate() override;

  private:
    int lockInfoType_ = 0;
};
using CLLockInfoViewPtr = std::shared_ptr<CLLockInfoView>;

class CLLockLabel : public platform::ui::Label {
  public:
    void showNormalMsg(const std::string& text);
    // In the warning colour, with a shake.
    void showWarnMsg(const std::string& text);

  protected:
    void didCreate() override { font = platform::ui::Font::system(16); }
};
using CLLockLabelPtr = std::shared_ptr<CLLockLabel>;
