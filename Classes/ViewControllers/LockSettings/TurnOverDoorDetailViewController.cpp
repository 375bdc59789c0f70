/*
 * Lays the screen out from top to bottom and turns two button presses into action sheets. Both
 * sheets answer to the same delegate method, so each carries a tag that tells clickedButtonAtIndex
 * which answer to keep and which button to retitle. The handlers use the buttons that createView
 * makes, so viewDidLoad must have run before any of them.
 */
#include "Classes/ViewControllers/LockSettings/TurnOverDoorDetailViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;

namespace {
constexpr double kDoorPictureHeight = 180;
constexpr double kDoorRowHeight = 45;
constexpr double kDoorMargin = 15;
}  // namespace

void TurnOverDoorDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    createNavBarWith("navBar_left_back", "移交门锁详情", 17, false);
    createView();
}

void TurnOverDoorDetailViewController::createView() {
    const double width = Screen::width();
    // `top` is the y where the next control starts, moved on by each control's height plus one
    // margin. Below the bar the picture starts at 0, the field at 180 + 15 = 195 and the buttons
    // at 195 + 45 + 15 = 255.
    double top = NavigationController::kBarHeight;
    headImg = view()->add<ImageView>({0, top, width, kDoorPictureHeight}, "headImg");
    setContentImage(*headImg, Image::named("default_manage_jurisdiction"));
    headImg->setBackgroundColor(Color::darkGray());
    top += kDoorPictureHeight + kDoorMargin;

    iphoneFileld =
        view()->add<TextField>({kDoorMargin, top, width - 2 * kDoorMargin, kDoorRowHeight}, "iphoneFileld");
    iphoneFileld->setBackgroundColor(Color::clear());
    iphoneFileld->textColor = Color::gray();
    iphoneFileld->font = FontHelper::fontWithName(kAppFontName, 15);
    iphoneFileld->delegate = selfAs<TextFieldDelegate>();
    iphoneFileld->placeholder = "房源编号";
    iphoneFileld->placeholderAttributes.color = Color::gray();
    top += kDoorRowHeight + kDoorMargin;

    // Three margins are taken off: left, middle and right. At a width of 375 each button is (375 -
    // 45) / 2 = 165 wide, and the second runs from 195 to 360.
    const double half = (width - 3 * kDoorMargin) / 2;
    insideAndOutsideButton = addFlatButton(view(), {kDoorMargin, top, half, kDoorRowHeight},
                                           "insideAndOutsideButton", "选择内外开");
    leftAndRightButton = addFlatButton(view(), {2 * kDoorMargin + half, top, half, kDoorRowHeight},
                                       "leftAndRightButton", "选择左右开");
    auto self = selfAs<TurnOverDoorDetailViewController>();
    insideAndOutsideButton->addTarget(self, &TurnOverDoorDetailViewController::insideAndOusideAction,
                                      TouchUpInside);
    leftAndRightButton->addTarget(self, &TurnOverDoorDetailViewController::leftAndRigthAction, TouchUpInside);
}

void TurnOverDoorDetailViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// The order of the two choices matters: `first` comes back as index 0 and `second` as index 1. The
// tag is set before the sheet shows, so that it is there when the answer comes.
void TurnOverDoorDetailViewController::showSheet(const std::string& title, int tag, const std::string& first,
                                                 const std::string& second) {
    auto sheet = ActionSheet::create(title, selfAs<LegacyAlert::Delegate>(), "取消", {}, {first, second});
    sheet->tag = tag;
    sheet->showInView(view());
}

void TurnOverDoorDetailViewController::insideAndOusideAction(Control&) {
    showSheet("请选择内开还是外开", kInsideOutsideTag, "内开", "外开");
}

void TurnOverDoorDetailViewController::leftAndRigthAction(Control&) {
    showSheet("请选择左开还是右开", kLeftRightTag, "左开", "右开");
}

// A choice can be made again, and the later one replaces the earlier. Tag 1111 with index 1, for
// example, stores "外开" and puts it on the first button. Every other tag lands in the left/right
// branch, so a third sheet would need a test of its own.
void TurnOverDoorDetailViewController::clickedButtonAtIndex(LegacyAlert& sheet, int index) {
    if (index != 0 && index != 1) return;
    if (sheet.tag == kInsideOutsideTag) {
        outInStr = index == 0 ? "内开" : "外开";
        insideAndOutsideButton->setTitle(*outInStr);
    } else {
        leftRigthStr = index == 0 ? "左开" : "右开";
        leftAndRightButton->setTitle(*leftRigthStr);
    }
}

bool TurnOverDoorDetailViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}
