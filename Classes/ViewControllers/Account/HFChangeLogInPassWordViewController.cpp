/*
 * Runs the form that replaces the login password. Loading builds a bar, a table with a footer
 * button and three text fields, and the table asks this screen for its rows, which are those
 * fields. The typing callbacks share the check mark and a flag saying that editing has just ended,
 * and use them to show whether the new password is long enough. The button reads all three fields,
 * stops at the first failed check and otherwise hands the old and new passwords to
 * change_login_password::send.
 */
#include "Classes/ViewControllers/Account/HFChangeLogInPassWordViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/ChangeLoginPasswordRequest.h"
#include "Classes/Views/ViewCategories.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace {
// The table begins this far down and takes the rest of the view's height, so the bar and the table
// meet without overlapping.
constexpr double kChangeLoginBarHeight = 64;
// The cell, the label inside each field and the field's own frame use this height, while
// heightForRow in the header returns a literal 55. Both have to change together.
constexpr double kChangeLoginRowHeight = 55;
}  // namespace

// --- HFChangeLoginPassWordTableViewCell -------------------------------------------------------

void HFChangeLoginPassWordTableViewCell::loadNibContents() {
    // The width of 320 is only a starting size: the flexible masks below let the panel and its
    // line follow the width the cell really gets.
    setFrame({0, 0, 320, kChangeLoginRowHeight});
    backView = add<View>({0, 0, 320, kChangeLoginRowHeight}, "backView");
    backView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    centerLabel = backView->add<Label>({15, 12, 200, 30}, "centerLabel");
    bottomImg = backView->add<ImageView>({15, kChangeLoginRowHeight - 0.5, 305, 0.5}, "bottomImg");
    // The line starts at 54.5 of 55 and runs from 15 to the right edge (15 + 305 = 320). The
    // flexible top margin keeps it at the bottom when the height changes.
    bottomImg->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
}

// The ripple is switched on first, then its view is moved into backView, and only then sized to
// that panel's bounds. From there its mask lets it grow with the panel.
void HFChangeLoginPassWordTableViewCell::awakeFromNib() {
    centerLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    setAddPaperEffect(true);
    movePaperViewInto(backView);
    customPaperView()->setFrame(backView->bounds());
    customPaperView()->autoresizingMask = FlexibleWidth | FlexibleHeight;
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(6));
}

// Keeps the flag for the getter and passes it on to the paper effect. cellForRow turns it off, so
// the effect enabled in awakeFromNib does not last on this screen's rows.
void HFChangeLoginPassWordTableViewCell::setIsCilckEffect(bool on) {
    isCilckEffect_ = on;
    setAddPaperEffect(on);
}

// --- HFChangeLogInPassWordViewController ------------------------------------------------------

HFChangeLogInPassWordViewController::~HFChangeLogInPassWordViewController() {
    // The table exists only once the view has loaded; a screen dropped before that has no observer
    // to remove.
    if (changeLoginPassWordTableView) changeLoginPassWordTableView->removeBoundsObserver(boundsObserver_);
}

void HFChangeLogInPassWordViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    // A visible navigation bar gets a back button of its own; the screen's bar is made in either
    // case.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
        createLeftNavBarButton("HF_back_button_icon", "");
    auto bar = createNavBarWith({.title = kTitle, .name = "navBarView"});
    navBarView = bar.view;
    leftBarButton = bar.back;
    titleLabel = bar.title;
    // The table has to come before the fields, because addData ends by reloading it.
    createTableView();
    addData();
}

void HFChangeLogInPassWordViewController::createTableView() {
    const double width = Screen::width();
    automaticallyAdjustsScrollViewInsets = false;
    changeLoginPassWordTableView = view()->add<TableView>(
        {0, kChangeLoginBarHeight, width, view()->bounds().height() - kChangeLoginBarHeight},
        "changeLoginPassWordTableView");
    auto& table = changeLoginPassWordTableView;
    table->separatorStyle = TableView::SeparatorStyle::None;
    table->setBackgroundColor(Color::clear());
    // The content is short and fixed: a header of 7, three rows of 55 and a footer of 80 make 252
    // points.
    table->scrollEnabled = false;
    table->registerCell(HFChangeLoginPassWordTableViewCell::kReuseIdentifier,
                        [] { return HFChangeLoginPassWordTableViewCell::create(); });
    // From here the table may ask for rows. dataArray is still empty at this point, so it is told
    // there are none until addData fills it.
    table->dataSource = selfAs<TableViewDataSource>();
    table->setDelegate(selfAs<TableViewDelegate>());

    // Kept in a member because viewForFooter hands out this same view each time. Its height
    // matches the 80 that heightForFooter returns.
    footerBackView = View::create({0, 0, width, 80});
    footerBackView->name = "footerBackView";
    footerEnterButton = footerBackView->add<MaterialButton>({15, 20, width - 30, 44}, "footerEnterButton");
    setButtonBorderAttribute(footerEnterButton);
    // Set after the border helper so that this radius is the one that stays.
    footerEnterButton->layer()->cornerRadius = 2;
    footerEnterButton->setTitle("确定");
    footerEnterButton->setTitleColor(Color::black());
    footerEnterButton->addTarget(selfAs<HFChangeLogInPassWordViewController>(),
                                 &HFChangeLogInPassWordViewController::footerEnterAction, TouchUpInside);
    footerViewBottomImg = footerBackView->add<ImageView>({0, 0, width, 0.5}, "footerViewBottomImg");
    footerViewBottomImg->setBackgroundColor(HFColorsHelper::colorForType(4));

    // A new size reloads the rows; every change of the bounds makes a new check mark.
    std::weak_ptr<HFChangeLogInPassWordViewController> weak = weakAs<HFChangeLogInPassWordViewController>();
    // The closure holds the screen weakly: the screen owns the table, and a strong reference kept
    // by the table's observer would keep both alive. The reload on a new size runs cellForRow
    // again, which fits the fields to the new width.
    boundsObserver_ = table->observeBounds([weak](const Rect& old, const Rect& now) {
        auto self = weak.lock();
        if (!self) return;
        if (old.size != now.size) self->changeLoginPassWordTableView->reloadData();
        self->arrowImg = makeCheckMark();
    });
}

// Insets of 5 on each side leave 20 by 20 points of the 30 by 30 view for the image.
ImageViewPtr HFChangeLogInPassWordViewController::makeCheckMark() {
    auto mark = ImageView::create({0, 0, 30, 30});
    mark->name = "arrowImg";
    setContentImage(*mark, Image::named("changePassWordOk_systemSetting_two"));
    setContentImageInsets(*mark, {5, 5, 5, 5});
    return mark;
}

// The tag selects the label and later tells the typing callbacks which field they serve. It must
// be one of the three in kLabels, since at() throws for another.
TextFieldPtr HFChangeLogInPassWordViewController::makeField(int tag, const std::string& name) {
    static const std::map<int, const char*> kLabels{
        {kOldTag, "旧密码:"}, {kNewTag, "新密码:"}, {kAgainTag, "确认新密码:"}};
    auto field = TextField::create();
    field->name = name;
    field->tag = tag;
    field->secureTextEntry = true;
    // The upper limit of 16 is left to the field; footerEnterAction checks only the lower one.
    field->setLimit({kMaxLength});
    field->setBackgroundColor(Color::clear());
    field->font = FontHelper::fontWithName(kAppFontName, 15);
    field->textColor = HFColorsHelper::colorForType(2);
    field->delegate = selfAs<TextFieldDelegate>();
    auto label = Label::create({0, 0, 80, kChangeLoginRowHeight}, kLabels.at(tag));
    label->setBackgroundColor(Color::clear());
    label->textColor = HFColorsHelper::colorForType(2);
    label->font = FontHelper::fontWithName(kAppFontName, 15);
    field->leftView = label;
    field->leftViewMode = TextField::ViewMode::Always;
    return field;
}

void HFChangeLogInPassWordViewController::addData() {
    dataArray.clear();
    logInPassWordTextField = makeField(kOldTag, "logInPassWordTextField");
    newLogInPassWordTextField = makeField(kNewTag, "newLogInPassWordTextField");
    newLogInPassWordTextField->placeholder = "6－16位数字或者字母";
    newLogInPassWordTextField->placeholderAttributes.color = HFColorsHelper::colorForType(3);
    affirmNewLogInPassWordTextField = makeField(kAgainTag, "affirmNewLogInPassWordTextField");
    // The mark is not attached to a field here. showCheckMark does that, so an untouched form
    // shows none.
    arrowImg = makeCheckMark();
    // The order here is the order of the rows, as cellForRow looks a field up by its row number.
    dataArray = {logInPassWordTextField, newLogInPassWordTextField, affirmNewLogInPassWordTextField};
    changeLoginPassWordTableView->reloadData();
}

// The fields belong to dataArray and not to the cells, so typed text outlives a reload. The cast
// relies on the factory registered under the same identifier, and the row is in range because
// numberOfRows returns the size of dataArray.
TableViewCellPtr HFChangeLogInPassWordViewController::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell = std::static_pointer_cast<HFChangeLoginPassWordTableViewCell>(
        table.dequeueReusableCell(HFChangeLoginPassWordTableViewCell::kReuseIdentifier));
    cell->setBackgroundColor(Color::white());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setIsCilckEffect(false);
    const auto& field = dataArray.at(static_cast<std::size_t>(indexPath.row));
    // Leaves 15 points on both sides: a table 375 wide gives a field of 345.
    field->setFrame({15, 0, table.bounds().width() - 30, kChangeLoginRowHeight});
    cell->addSubview(field);
    return cell;
}

ViewPtr HFChangeLogInPassWordViewController::viewForHeader(TableView&, int) {
    auto header = View::create({0, 0, Screen::width(), 7});
    header->setBackgroundColor(Color::clear());
    header->add<View>({0, 7, Screen::width(), 0.5})->setBackgroundColor(HFColorsHelper::colorForType(4));
    return header;
}

void HFChangeLogInPassWordViewController::didSelectRow(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, true);
}

// Ends editing in the whole window, whichever view holds the keyboard. A view that is not on
// display has no window, hence the test.
void HFChangeLogInPassWordViewController::scrollViewDidScroll(ScrollView&) {
    if (auto window = view()->window()) window->endEditing(true);
}

// --- Typing

void HFChangeLogInPassWordViewController::showCheckMark(bool shown) {
    // Attached anew on each call, because the bounds observer may have replaced arrowImg since the
    // last one. Without this, hiding or showing would act on a mark the field does not hold.
    newLogInPassWordTextField->rightView = arrowImg;
    newLogInPassWordTextField->rightViewMode = TextField::ViewMode::Always;
    arrowImg->setHidden(!shown);
}

// The field still holds the old text here, so the length is worked out as if the edit had been
// made. Typing a character after five gives 6 and can show the mark; deleting one of six gives 5
// and hides it. Lengths are in UTF-16 units, so an emoji may count as two. No edit is refused
// here.
bool HFChangeLogInPassWordViewController::shouldChangeCharacters(TextField& field, TextRange range,
                                                                 const std::string& replacement) {
    const auto length = utf16Length(replaceUtf16(field.text(), range, replacement));
    if (field.tag == kNewTag) {
        // Right after editing ended the sixth character does not show the mark yet; the next does.
        if (length >= 1 && length < kMinLength)
            showCheckMark(false);
        else if (length >= kMinLength && !textIsEnd)
            showCheckMark(true);
    }
    // Typing in any of the three fields clears the flag, not only in the new-password one.
    textIsEnd = false;
    return true;
}

bool HFChangeLogInPassWordViewController::textFieldShouldClear(TextField& field) {
    const auto length = utf16Length(field.text());
    if (field.tag == kNewTag && length >= 1 && length < kMinLength) arrowImg->setHidden(true);
    return true;
}

// The gesture is there only while a field is being edited; textFieldDidEndEditing takes it away
// again.
void HFChangeLogInPassWordViewController::textFieldDidBeginEditing(TextField&) {
    addEndEditGesture(changeLoginPassWordTableView);
}

void HFChangeLogInPassWordViewController::textFieldDidEndEditing(TextField&) {
    textIsEnd = true;
    removeEndEditGesture(changeLoginPassWordTableView);
}

bool HFChangeLogInPassWordViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

// --- Actions

void HFChangeLogInPassWordViewController::endEditTapAction() {
    // Which field is being edited is not recorded, so all of them are asked to end.
    for (const auto& field : dataArray) field->endEditing(true);
}

void HFChangeLogInPassWordViewController::leftButtonClicked(Control& sender) {
    leftBarAction(sender);
}

void HFChangeLogInPassWordViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// The first failed check decides the message, and all the blank checks come before the length
// checks. With "abc" as the old password and nothing in the new one, the user is told that the new
// password is empty, not that the old one is too short. A missing session token is tested last.
void HFChangeLogInPassWordViewController::footerEnterAction(Control&) {
    const auto oldPassword = logInPassWordTextField->text();
    const auto password = newLogInPassWordTextField->text();
    const auto again = affirmNewLogInPassWordTextField->text();
    const auto shorter = [](const std::string& text) { return utf16Length(text) < kMinLength; };
    const char* refusal = nullptr;
    if (StringNull::isBlankString(oldPassword))
        refusal = "旧密码不能为空";
    else if (StringNull::isBlankString(password))
        refusal = "新密码不能为空";
    else if (StringNull::isBlankString(again))
        refusal = "确认密码不能为空";
    else if (shorter(oldPassword))
        refusal = "旧密码不足6位";
    else if (shorter(password))
        refusal = "新密码不足6位";
    else if (shorter(again))
        refusal = "确认密码不足6位";
    else if (password != again)
        refusal = "2次输入的密码不一致";
    else if (!SaveUserDataHelp::storedToken())
        refusal = "输入不能为空";
    if (refusal) {
        AlertViewHelp().showAletrViews(refusal, shared_from_this());
        // Nothing has been sent at this point and the fields keep their text, so the user can
        // correct it and press again.
        return;
    }
    // By now the repeated password equals the new one, so passing either would send the same text.
    change_login_password::send(*this, oldPassword, again, kSuccessText);
}
