/*
 * Shows a table whose first section holds the explanatory header and whose second holds two secure
 * fields and a confirm button. The confirm button starts the identity check, which leads to the
 * comparison of the two entries and then to the change request made with the shared model. The
 * rows, the cell builder and the row heights all depend on the footer entry being the last one in
 * the row list. Showing and hiding the keyboard work as a pair through one saved scroll offset.
 */
#include "Classes/ViewControllers/Passwords/HFOPenDoorPassWordViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/KeypadPasswordSupport.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {
constexpr double kOpenDoorMargin = 15;
constexpr double kOpenDoorPicture = 110;
constexpr double kOpenDoorFooterHeight = 65;
}  // namespace

HFOPenDoorPassWordViewController::~HFOPenDoorPassWordViewController() {
    // Tests the member instead of calling setCPModel(), which would create a model just to drop it
    // and would need shared_from_this() on a screen already being destroyed.
    if (setCPModel_) {
        setCPModel_->disConnectionLockForFinish(nullptr);
        setCPModel_->setCurrentViewController(nullptr);
    }
    // The table is null if the view was never loaded. Otherwise its links to this screen are cut,
    // in case the table is still held elsewhere.
    if (openDoorPasswordTableVIew) {
        openDoorPasswordTableVIew->dataSource.reset();
        openDoorPasswordTableVIew->setDelegate(nullptr);
    }
}

// Later calls return the same model, so repeated attempts share it. The first call needs the
// screen to be owned by a shared pointer already.
const std::shared_ptr<SetCustomPWVCModel>& HFOPenDoorPassWordViewController::setCPModel() {
    if (!setCPModel_) {
        setCPModel_ = SetCustomPWVCModel::create();
        setCPModel_->setCurrentViewController(shared_from_this());
    }
    return setCPModel_;
}

void HFOPenDoorPassWordViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // The call fills the three bar members and yields the height at which the table starts; the
    // table takes the rest of the view.
    const double top =
        createNavBarWith(
            {.title = kTitle, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);
    const double width = Screen::width();
    openDoorPasswordTableVIew =
        view()->add<TableView>({0, top, width, view()->bounds().height() - top}, "openDoorPasswordTableVIew");
    setUpTable();
    setNewPasswordTF = makeField("setNewPasswordTF", "设置开锁密码:", 13);
    ensureNewPasswordTF = makeField("ensureNewPasswordTF", "确认开锁密码:", 14);
    // The empty third entry stands for the footer: cellForRow knows it by its missing field,
    // heightForRow by its last position, so new entries must go before it. Texts and images stay
    // empty because each caption sits inside its field. The reload follows because the table was
    // set up while this list was still empty.
    dataArrayTwo = {{"", "", setNewPasswordTF}, {"", "", ensureNewPasswordTF}, {}};
    openDoorPasswordTableVIew->reloadData();
    // Registered last, since the handlers dereference the table and the confirm button.
    observe(Keyboard::kWillShowNotification, &HFOPenDoorPassWordViewController::keyboardShow);
    observe(Keyboard::kWillHideNotification, &HFOPenDoorPassWordViewController::keyboardHide);
}

void HFOPenDoorPassWordViewController::setUpTable() {
    auto& table = *openDoorPasswordTableVIew;
    table.setBackgroundColor(Color::clear());
    table.separatorStyle = TableView::SeparatorStyle::SingleLine;
    table.separatorColor = HFColorsHelper::colorForType(6);
    table.dataSource = selfAs<HFOPenDoorPassWordViewController>();
    table.setDelegate(selfAs<HFOPenDoorPassWordViewController>());
    // Sets headerHeigth, which heightForRow returns for the first section, so it must run before
    // the table is laid out with real content.
    buildHeader();
    footerHeigth = kOpenDoorFooterHeight;
    // The button starts at 10 and is 45 high, so the 65 leaves 10 free below it.
    footerView = View::create({0, 0, Screen::width(), footerHeigth});
    footerView->setBackgroundColor(Color::clear());
    entrueButton = footerView->add<MaterialButton>(
        {kOpenDoorMargin, 10, Screen::width() - 2 * kOpenDoorMargin, 45}, "entrueButton");
    entrueButton->setTitle("确认");
    setButtonBorderAttribute(entrueButton);
    entrueButton->addTarget(selfAs<HFOPenDoorPassWordViewController>(),
                            &HFOPenDoorPassWordViewController::entureButtonAction, TouchUpInside);
}

// Stacks the parts from top to bottom with a running y and sets the view's height at the end.
// Traced: 15 + 110 + 10 puts the caption at 135, its 40 + 6 puts the first note at 181, the notes'
// 22 + 6 each lead to 209 and 237, and the 4-high strip ends the header at 241.
void HFOPenDoorPassWordViewController::buildHeader() {
    const double width = Screen::width();
    headerView = View::create({0, 0, width, 0});
    headerView->setBackgroundColor(Color::white());
    double y = kOpenDoorMargin;
    headerViewPictrueImgVIew = headerView->add<ImageView>(
        {(width - kOpenDoorPicture) / 2, y, kOpenDoorPicture, kOpenDoorPicture}, "headerViewPictrueImgVIew");
    headerViewPictrueImgVIew->image = Image::named("HF_add_lock_lead_page_read");
    headerViewPictrueImgVIew->contentMode = ContentMode::ScaleAspectFit;
    y += kOpenDoorPicture + 10;
    // Places a label at the current y and then moves y past it with a gap of 6, so the order of
    // the calls is the order on screen.
    auto label = [&](LabelPtr& slot, const char* name, const char* text, double x, double size,
                     double height) {
        slot = headerView->add<Label>({x, y, width - x - kOpenDoorMargin, height}, name);
        slot->setText(text);
        slot->font = FontHelper::fontWithName(kAppFontName, size);
        slot->numberOfLines = 0;
        slot->textColor = HFColorsHelper::colorForType(2);
        y += height + 6;
    };
    label(headerViewPictureLable, "headerViewPictureLable", kCaption, kOpenDoorMargin, 15, 40);
    // Leaves y alone, so it must be called before the label it belongs to. With an offset of 8 and
    // a height of 6 its centre is at 11, the middle of a 22-high note.
    auto marker = [&](ImageViewPtr& slot, const char* name) {
        slot = headerView->add<ImageView>({kOpenDoorMargin, y + 8, 6, 6}, name);
        slot->image = Image::named("HF_add_lock_WIFI_setting_red_point");
    };
    marker(headerViewBottomOneImgView, "headerViewBottomOneImgView");
    label(headerViewBottomOneLabel, "headerViewBottomOneLabel", kNoteOne, kOpenDoorMargin + 12, 13, 22);
    marker(headerViewBottomTwoImgView, "headerViewBottomTwoImgView");
    label(headerViewBottomTwoLabel, "headerViewBottomTwoLabel", kNoteTwo, kOpenDoorMargin + 12, 13, 22);
    headerViewBottomImgView = headerView->add<ImageView>({0, y, width, 4}, "headerViewBottomImgView");
    headerViewBottomImgView->setBackgroundColor(Color::clear());
    headerHeigth = static_cast<int>(y + 4);
    headerView->setFrame({0, 0, width, headerHeigth});
    addSeparatorLineViewForView(headerView);
}

// The keypad type and the placeholder only guide the user; the text itself is checked on
// confirming. The delegate link brings the begin and end of editing to this screen.
TextFieldPtr HFOPenDoorPassWordViewController::makeField(const std::string& name, const std::string& caption,
                                                         double size) {
    auto field = TextField::create();
    field->name = name;
    field->font = FontHelper::fontWithName(kAppFontName, size);
    field->keyboardType = KeyboardType::NumberPad;
    field->secureTextEntry = true;
    field->placeholder = "6到16位数字";
    field->setBackgroundColor(Color::clear());
    field->delegate = selfAs<TextFieldDelegate>();
    auto left = Label::create({0, 0, 90, 30}, caption);
    left->font = FontHelper::fontWithName(kAppFontName, size);
    field->leftView = left;
    field->leftViewMode = TextField::ViewMode::Always;
    return field;
}

void HFOPenDoorPassWordViewController::leftBarButtonClicked() {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Setting

void HFOPenDoorPassWordViewController::entureButtonAction(Control&) {
    // Hands over a weak reference, so a pending identity check does not by itself keep the screen
    // alive.
    keypad_password::afterIdentityCheck(weakAs<HFOPenDoorPassWordViewController>(),
                                        &HFOPenDoorPassWordViewController::modfiyCustomPWAction);
}

void HFOPenDoorPassWordViewController::modfiyCustomPWAction() {
    // Read after the identity check and kept, so the text that is checked is the same text that is
    // sent.
    const auto fresh = setNewPasswordTF->text();
    // A problem text ends the attempt before the keyboard closes or the busy indicator appears, so
    // the user can go on correcting the entry.
    if (auto problem = keypad_password::customPasswordProblem(fresh, ensureNewPasswordTF->text())) {
        AlertViewHelp().showAletrViews(*problem, shared_from_this());
        return;
    }
    view()->endEditing(true);
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    const auto lockNo = SaveUserDataHelp::readUserText("lock_no").value_or("");
    showHUB();
    keypad_password::changeCustomPassword(*this, setCPModel(), lockId, lockNo, fresh, std::nullopt);
}

// --- Keyboard

void HFOPenDoorPassWordViewController::keyboardShow(const platform::Notification& notification) {
    // Saved before the early return, so hiding the keyboard goes back to the right place even when
    // no scroll was needed. With an offset of 20 and 80 of the button covered, the table moves to
    // 100 and later returns to 20.
    currentOffset = openDoorPasswordTableVIew->contentOffset();
    const double covered = keypad_password::coveredHeight(*entrueButton, keyboardEndFrame(notification).y());
    if (covered <= 0) return;
    openDoorPasswordTableVIew->setContentOffset({currentOffset.x, currentOffset.y + covered}, true);
}

void HFOPenDoorPassWordViewController::keyboardHide() {
    openDoorPasswordTableVIew->setContentOffset(currentOffset, true);
}

void HFOPenDoorPassWordViewController::textFieldDidBeginEditing(TextField& field) {
    currentEditingTF = std::static_pointer_cast<TextField>(field.shared_from_this());
    // The gesture is on the table only while a field is being edited; textFieldDidEndEditing takes
    // it off again.
    addEndEditGesture(openDoorPasswordTableVIew);
}

void HFOPenDoorPassWordViewController::textFieldDidEndEditing(TextField& field) {
    removeEndEditGesture(openDoorPasswordTableVIew);
    // Clears the record only if it still names this field, so an end that arrives after another
    // field has begun does not wipe the newer one.
    if (currentEditingTF.lock().get() == &field) currentEditingTF.reset();
}

// --- Table

double HFOPenDoorPassWordViewController::heightForRow(TableView&, IndexPath p) {
    if (p.section == 0) return headerHeigth;
    // With three entries, row 2 is the footer at 65 + 1 = 66, and rows 0 and 1 get 55.
    return p.row + 1 == static_cast<int>(dataArrayTwo.size()) ? footerHeigth + 1 : kRowHeight;
}

ViewPtr HFOPenDoorPassWordViewController::viewForHeader(TableView& table, int section) {
    // The height comes from the same method the table asks, so the spacer and its slot stay equal.
    auto header = View::create({0, 0, table.frame().width(), heightForHeader(table, section)});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr HFOPenDoorPassWordViewController::viewForFooter(TableView& table, int section) {
    auto footer = View::create({0, 0, table.frame().width(), heightForFooter(table, section)});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

TableViewCellPtr HFOPenDoorPassWordViewController::cellForRow(TableView& table, IndexPath p) {
    // The section is tested first, so the header row never indexes the list, which would throw
    // while the list is empty.
    if (p.section == 0 || !dataArrayTwo.at(static_cast<std::size_t>(p.row)).textfield) {
        const char* identifier = p.section == 0 ? "header" : "footer";
        auto cell = table.dequeueReusableCell(identifier);
        if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, identifier);
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setBackgroundColor(Color::clear());
        const auto& content = p.section == 0 ? headerView : footerView;
        // There is one header view and one footer view for the whole screen, so each is taken out
        // of its former cell before it joins this one.
        content->removeFromSuperview();
        cell->contentView()->addSubview(content);
        return cell;
    }
    const Row& row = dataArrayTwo.at(static_cast<std::size_t>(p.row));
    auto cell = std::dynamic_pointer_cast<CustomSubTitleCell>(table.dequeueReusableCell("cell"));
    if (cell) {
        // A reused cell may still carry the other row's field, so it is emptied before being
        // filled again.
        cell->clearSubViews();
    } else {
        cell = CustomSubTitleCell::create(TableViewCell::Style::Subtitle, "cell");
    }
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->customContentView()->setBackgroundColor(Color::white());
    const Rect bounds{0, 0, table.frame().width(), kRowHeight};
    cell->setFrame(bounds);
    // The count leaves out the footer entry, 3 - 1 = 2, so the second field counts as the last row
    // of the group.
    cell->addSpearatorLineForGrounpCellCount(static_cast<long>(dataArrayTwo.size()) - 1, p, kRowHeight);
    auto title = cell->customLeftTitleLabel();
    title->setText(row.text);
    title->font = Font::system(14);
    if (!row.imgName.empty()) {
        cell->customImageView()->image = Image::named(row.imgName);
        cell->customImageView()->setFrame({0, 0, 30, 30});
        cell->showContentSeparatorLine = true;
    } else {
        cell->showContentSeparatorLine = false;
    }
    cell->loadSubViewForCellRect(bounds);
    // Read after the cell has been loaded for its bounds, because the field's frame is derived
    // from this size.
    const Rect content = cell->customContentView()->bounds();
    row.textfield->setFrame({10, 0, content.width() - 20, content.height()});
    // The field object belongs to the row, not to the cell, so typed text survives a reload.
    cell->customContentView()->addSubview(row.textfield);
    // Runs after the field is added so that the pass over the subviews can include it.
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentView());
    return cell;
}
