#pragma once
// Small extensions of the platform's view classes, as free functions named after the methods they
// add, and the small view factories. State a category keeps for a view (the end-edit recogniser,
// the keyboard lifting, an image view's content layer) lives in per-view slots that go with the view.
//
// In use: setContentImage (every cell), addEndEditGesture / removeEndEditGesture (form screens, while
// a field is edited), shake (the gesture-password message) and addEndEditingGesture (a scroll view).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

// --- CALayer(Anim)
// Shakes the layer sideways: −16, 0, 16, 0, −16, 0, 16, 0 points in 0.1 s, twice (key "shake").
void shake(const platform::ui::LayerPtr& layer);

// --- UIImageView(resetContent)
void setContentImage(platform::ui::ImageView& view, platform::ui::ImagePtr image);
// Frames the attached content layer inside the insets; nothing without one.
void setContentImageInsets(platform::ui::ImageView& view, const platform::ui::EdgeInsets& insets);
void setContentLayer(const std::shared_ptr<platform::ui::ImageView>& view, platform::ui::LayerPtr layer);
platform::ui::LayerPtr getContentLayer(const platform::ui::ImageView& view);
// Fits the image's point size into the view and centres the layer with that size.
void autoResizingImageContentForContentLayer(platform::ui::ImageView& view,
                                             const platform::ui::LayerPtr& layer,
                                             const platform::ui::ImagePtr& image);
// A size fitted to a limit, in proportion, the other side rounded up.
platform::ui::Size newSizeForSize(platform::ui::Size size, platform::ui::Size limit);

// --- UIView(Positioning)
// A one-shot tap recogniser on the view that ends editing in it (one at a time).
void addEndEditGesture(const platform::ui::ViewPtr& view);
void removeEndEditGesture(const platform::ui::ViewPtr& view);
// The recogniser the view holds now, if any (kept until the next add).
std::shared_ptr<platform::ui::TapGestureRecognizer> endEditGesture(const platform::ui::View& view);
void setOrigin(platform::ui::View& view, double x, double y);
void resetOriginToTopLeft(platform::ui::View& view);
void resetOriginToTopRight(platform::ui::View& view);

// --- UITableView: the table reloads whenever its size changes (the forms observed its "bounds");
// the observer's id. The screen going away removes it and detaches the data source and delegate.
int reloadDataWhenResized(const std::shared_ptr<platform::ui::TableView>& table);
void detachTable(platform::ui::TableView& table, int resizeObserver);
// Detaches the data source and the delegate.
void detachTable(platform::ui::TableView& table);

// --- UIScrollView(AddEndEditingGesture): a tap that ends editing in the scroll view and its window.
void addEndEditingGesture(const std::shared_ptr<platform::ui::ScrollView>& scrollView);

// --- UIView(KeyBoardNotification): lifts the view above the keyboard while one of the observed
// views edits, and puts it back when the keyboard goes.
void addKeyBoardNotificationWithObserveFirstResponders(
    const platform::ui::ViewPtr& view, const std::optional<std::vector<platform::ui::ViewPtr>>& responders);
void removeKeyBoardNotification(const platform::ui::ViewPtr& view);
// The keyboard's final frame from a keyboard notification (empty when it carries none).
platform::ui::Rect keyboardEndFrame(const platform::Notification& notification);
// The first observed view that is editing (a field) or first responder (any other), or none.
platform::ui::ViewPtr getFirstResponsder(const platform::ui::View& view);

// --- UIViewController(GainCurrentViewController): the screen in front, in the key window (or the
// first window of the normal level when the key one is above it).
platform::ui::ViewControllerPtr getCurrentVC();

// --- Factories.
// The flat material button of the older screens, added to the parent: not raised, clear, white fade and
// black tap circle at 20 %, black titles (normal and highlighted), a 1-point border, corner radius 3.
platform::ui::MaterialButtonPtr addFlatButton(const platform::ui::ViewPtr& parent,
                                              const platform::ui::Rect& frame, const std::string& name,
                                              const std::string& title,
                                              platform::ui::Color border = platform::ui::Color::black());

class LabelHelper {
  public:
    // With auto width the text shrinks to fit and `font` is not applied; lines are unlimited.
    static platform::ui::LabelPtr createLabelWithFrame(const platform::ui::Rect& frame,
                                                       const std::string& title,
                                                       const platform::ui::Font& font,
                                                       const std::optional<platform::ui::Color>& backColor,
                                                       bool autoWidth, const platform::ui::Color& textColor,
                                                       int numberOfLines);
};

class UIImageExtend {
  public:
    static platform::ui::ViewPtr createImgViewWithName(const std::string& imageName);
    static platform::ui::ViewPtr createTextFieldLeftView(platform::ui::Size size, const std::string& title,
                                                         const std::string& imageName);
    static platform::ui::ImageViewPtr createBottomImgViewWithFrame(
        const platform::ui::Rect& frame, const std::optional<platform::ui::Color>& color);
    static platform::ui::ViewPtr createPersonalCenterHeaderImgView(const platform::ui::ViewPtr& parent,
                                                                   const platform::ui::ImagePtr& headerImg);
};

// A guide over the whole screen, shown once per preference key.
class HFPushGuideView : public platform::ui::View {
  public:
    // True exactly once per key (the key is then set and written out).
    static bool isGuide(const std::string& key);
    static std::shared_ptr<HFPushGuideView> addSetupGuide();
    static void addGestureGuide() {}
    void closeV();

    HFPushGuideView() { role = "guide"; }
};
