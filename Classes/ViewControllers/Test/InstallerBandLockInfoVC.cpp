/*
 * Lays out a scrolling form for one lock: id, area, door type, installation type, two buttons and
 * a block of text fields that stays hidden until the confirm button reveals it. The area comes
 * from a picker whose last choice is kept for its next opening. Text field callbacks track the
 * field being edited, and the keyboard notifications use it to scroll that field clear of the
 * keyboard and back afterwards.
 */
#include "Classes/ViewControllers/Test/InstallerBandLockInfoVC.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/LocationPickerView.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {

constexpr double kCaptionWidth = 90;
// Must equal the number of text fields created in viewDidLoad, since both the input block's height
// and the scrollable height are computed from it.
constexpr double kInputRows = 6;

}  // namespace

// Returns the row rather than the caption, so the caller can place its own control to the right,
// starting at 10 + kCaptionWidth.
ViewPtr InstallerBandLockInfoVC::addRow(double y, const std::string& caption) {
    auto row = contentView->add<View>({0, y, Screen::width(), kRowHeight});
    auto label = row->add<Label>({10, 0, kCaptionWidth, kRowHeight});
    label->font = Font::system(14);
    label->setText(caption);
    return row;
}

MaterialButtonPtr InstallerBandLockInfoVC::addButton(const Rect& frame, const std::string& name,
                                                     const std::string& title) {
    auto button = contentView->add<MaterialButton>(frame, name);
    button->setTitle(title);
    test_tools::styleFlatButton(*button, 0.5);
    return button;
}

// The control takes the middle two thirds of the holder's height: in a holder 48 high it runs from
// 8 to 40. The holder needs its final frame beforehand, as its size is read once here.
UICheckBoxSegmentControlPtr InstallerBandLockInfoVC::addCheckBoxes(const ViewPtr& holder,
                                                                   const std::vector<std::string>& items) {
    const auto size = holder->bounds().size;
    auto segment =
        holder->add<UICheckBoxSegmentControl>({0, size.height / 6, size.width, size.height * 2 / 3});
    segment->setItemTitleFont(Font::system(11));
    segment->setCheckItems(items);
    return segment;
}

void InstallerBandLockInfoVC::viewDidLoad() {
    TestToolViewController::viewDidLoad();
    const double width = Screen::width();
    const double holderX = 10 + kCaptionWidth;
    // Preselection for the picker only; the area label keeps its prompt until a choice is made.
    titlesArray = {"北京市", "北京市", "海淀区"};

    contentScrollView = view()->add<ScrollView>(contentFrame(), "contentScrollView");
    // Starts with no height, because the total is known only after all rows are placed; the real
    // frame is set at the end.
    contentView = contentScrollView->add<View>({0, 0, width, 0}, "contentView");

    lockIdLabel =
        addRow(0, "门锁ID：")->add<Label>({holderX, 0, width - holderX - 10, kRowHeight}, "lockIdLabel");
    lockIdLabel->setText(SaveUserDataHelp::readUserText("lock_id").value_or(""));

    auto areaRow = addRow(kRowHeight, "所在区域：");
    addressAreaLabel =
        areaRow->add<Label>({holderX, 0, width - holderX - 10, kRowHeight}, "addressAreaLabel");
    addressAreaLabel->setText("请选择区域");
    // A transparent button with the label's frame lies over it and takes the taps for the area
    // text.
    auto areaButton = areaRow->add<Button>(addressAreaLabel->frame(), "areaButton");
    areaButton->setBackgroundColor(Color::clear());
    areaButton->addTarget(selfAs<InstallerBandLockInfoVC>(), &InstallerBandLockInfoVC::buttonClicked,
                          TouchUpInside);

    doorTypeCheckBoxBgView =
        addRow(kRowHeight * 2, "门类型：")
            ->add<View>({holderX, 0, width - holderX, kRowHeight}, "doorTypeCheckBoxBgView");
    doorTypeSegment = addCheckBoxes(doorTypeCheckBoxBgView, {"外门", "内门"});
    doorTypeSegment->addTarget(selfAs<InstallerBandLockInfoVC>(),
                               &InstallerBandLockInfoVC::doorTypeChecksegmentValueChange, ValueChanged);
    installTypeCheckBoxBgView =
        addRow(kRowHeight * 3, "安装方式：")
            ->add<View>({holderX, 0, width - holderX, kRowHeight}, "installTypeCheckBoxBgView");
    installTypeSegment = addCheckBoxes(installTypeCheckBoxBgView, {"左内", "左外", "右内", "右外"});
    installTypeSegment->addTarget(selfAs<InstallerBandLockInfoVC>(),
                                  &InstallerBandLockInfoVC::installTypeChecksegmentValueChange, ValueChanged);

    // Two equal buttons with 10 at both edges and between them: a width of 320 gives 145 each, at
    // x = 10 and x = 165, the second ending at 310.
    const double buttonWidth = (width - 30) / 2;
    ensureButton = addButton({10, kRowHeight * 4 + 8, buttonWidth, 40}, "ensureButton", "确认信息");
    ensureButton->addTarget(selfAs<InstallerBandLockInfoVC>(), &InstallerBandLockInfoVC::ensureButtonClicked,
                            TouchUpInside);
    installButton =
        addButton({20 + buttonWidth, kRowHeight * 4 + 8, buttonWidth, 40}, "installButton", "安装完成");
    installButton->addTarget(selfAs<InstallerBandLockInfoVC>(),
                             &InstallerBandLockInfoVC::installButtonClicked, TouchUpInside);

    // Below the four rows come 8 of space, the 40 high buttons and 8 more, together 56.
    const double inputTop = kRowHeight * 4 + 56;
    inputBgView = contentView->add<View>({0, inputTop, width, kRowHeight * kInputRows}, "inputBgView");
    // Pairs each member's address with its view name, so the loop can both create the field and
    // store it in the member.
    const std::pair<TextFieldPtr*, const char*> inputs[] = {{&receiveListIdTF, "receiveListIdTF"},
                                                            {&houseSourceIdTF, "houseSourceIdTF"},
                                                            {&houseIdTF, "houseIdTF"},
                                                            {&homeIdTF, "homeIdTF"},
                                                            {&detailAddressTF, "detailAddressTF"},
                                                            {&notesTF, "notesTF"}};
    // Matched to the inputs by index, so both lists must keep the same order and length.
    const char* const placeholders[] = {"接单号", "房源编号", "房屋编号", "户号", "详细地址", "备注"};
    double y = 0;
    for (std::size_t i = 0; i < std::size(inputs); ++i, y += kRowHeight) {
        auto field = inputBgView->add<TextField>({10, y + 4, width - 20, kRowHeight - 8}, inputs[i].second);
        field->placeholder = placeholders[i];
        field->delegate = selfAs<TextFieldDelegate>();
        *inputs[i].first = field;
    }
    // The hidden block still counts in the content height below, so revealing it needs no new
    // layout.
    inputBgView->setHidden(true);
    contentView->setFrame({0, 0, width, inputTop + kRowHeight * kInputRows});
    contentScrollView->setContentSize(contentView->frame().size);

    // Registered last, because the handlers use the area label, the scroll view and the fields
    // without creating them.
    observe(Keyboard::kWillShowNotification, &InstallerBandLockInfoVC::keyboardWillShow);
    observe(Keyboard::kWillHideNotification, &InstallerBandLockInfoVC::keyboardWillHide);
}

std::vector<TextFieldPtr> InstallerBandLockInfoVC::fields() const {
    return {receiveListIdTF, houseSourceIdTF, houseIdTF, homeIdTF, detailAddressTF, notesTF};
}

// Opens the picker on the previous choice. The dismiss handler holds the screen weakly, since the
// picker may be dismissed after the screen is gone.
void InstallerBandLockInfoVC::buttonClicked(Control&) {
    auto picker = LocationPickerView::create();
    picker->setSelectedTitles(titlesArray);
    picker->setDismissHandle(
        [weak = weakAs<InstallerBandLockInfoVC>()](const std::vector<std::string>& titles) {
            auto self = weak.lock();
            if (!self) return;
            self->titlesArray = titles;
            self->addressAreaLabel->setText(areaText(titles));
        });
    picker->show();
}

// Joins the titles, skipping one whose text already occurs in the result, so a city that repeats
// its province's name is shown once: "北京市", "北京市", "海淀区" give "北京市海淀区". The test is for a
// substring, not for an equal title.
std::string InstallerBandLockInfoVC::areaText(const std::vector<std::string>& titles) {
    std::string text;
    for (const auto& title : titles)
        if (text.find(title) == std::string::npos) text += title;
    return text;
}

void InstallerBandLockInfoVC::ensureButtonClicked(Control&) {
    inputBgView->setHidden(false);
}

// The field is remembered weakly, so this screen does not keep it alive. The end-edit gesture is
// on the scroll view only while a field is being edited.
void InstallerBandLockInfoVC::textFieldDidBeginEditing(TextField& field) {
    currentEditingTF = std::static_pointer_cast<TextField>(field.shared_from_this());
    addEndEditGesture(contentScrollView);
}

void InstallerBandLockInfoVC::textFieldDidEndEditing(TextField& field) {
    removeEndEditGesture(contentScrollView);
    // Clears the note only if it still names this field, so a field that began editing in the
    // meantime is not forgotten.
    if (currentEditingTF.lock().get() == &field) currentEditingTF.reset();
}

// Gives the noted field, or else the one holding first responder, or null when there is neither.
// The null check covers fields that have not been created yet.
TextFieldPtr InstallerBandLockInfoVC::editingField() const {
    if (auto field = currentEditingTF.lock()) return field;
    // The keyboard is announced as the field becomes first responder, before it is told it edits.
    for (const auto& field : fields())
        if (field && field->isFirstResponder()) return field;
    return nullptr;
}

// Adds to the offset just the part of the field below the keyboard's top edge. With a screen of
// 667, a keyboard of 258 and a field ending at 450, the edge is at 409, so y grows by 41; a field
// ending at 400 leaves the offset as it was.
Point InstallerBandLockInfoVC::offsetAboveKeyboard(Point offset, const Rect& field, double keyboardHeight,
                                                   double screenHeight) {
    const double covered = field.maxY() - (screenHeight - keyboardHeight);
    if (covered > 0) offset.y += covered;
    return offset;
}

void InstallerBandLockInfoVC::keyboardWillShow(const platform::Notification& notification) {
    // The whole area row stops taking touches while the keyboard is up, so the picker cannot be
    // opened over it. This comes before the early return, so it holds for a keyboard without a
    // known field too.
    addressAreaLabel->superview()->userInteractionEnabled = false;
    auto field = editingField();
    if (!field) return;
    const double keyboardHeight = keyboardEndFrame(notification).height();
    // The field's window frame already reflects the current scrolling, which is why the covered
    // height is added to the current offset and not to zero.
    const auto offset = offsetAboveKeyboard(contentScrollView->contentOffset(), field->frameInWindow(),
                                            keyboardHeight, Screen::height());
    if (offset != contentScrollView->contentOffset()) contentScrollView->setContentOffset(offset, true);
}

// Scrolls to the top rather than to the position held before editing, and lets the area row take
// touches again.
void InstallerBandLockInfoVC::keyboardWillHide() {
    contentScrollView->setContentOffset({0, 0}, true);
    addressAreaLabel->superview()->userInteractionEnabled = true;
}
