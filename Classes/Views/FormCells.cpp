/*
 * Builds the fixed-layout rows for forms and settings, laid out on a base width of 320 points. In
 * the panel cells loadNibContents() creates the parts, awakeFromNib() styles them and showModel()
 * fills them from a dictionary, so the parts must exist before the other two run. Setters then
 * adjust single parts, mostly by changing a frame or a colour. The member row can also be filled
 * from a member or card object, and the gateway row skips these steps and is built whole in its
 * create().
 */
#include "Classes/Views/FormCells.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace {
Font appFont(double size) {
    return FontHelper::fontWithName(kAppFontName, size);
}
}  // namespace

// --- Members and cards ----------------------------------------------------------------------

std::string HFMembersTableViewCell::memberName(const HFMemberListDataModel& m) {
    // A blank remark with the name "Li" gives "Li"; with both blank the phone number is used, and
    // without one the result is an empty string.
    return StringNull::firstNotBlank({m.remark_user_name, m.name}).value_or(m.mobile.value_or(""));
}

std::string HFMembersTableViewCell::cardName(const HFCardDataModel& c) {
    return StringNull::firstNotBlank({c.remark_name, c.name}).value_or("");
}

void HFMembersTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    // Row and panel get the same size, and the parts are placed in the panel's coordinates. The
    // 0.5 point line at y = 49.5 ends exactly at the row's lower edge of 50.
    setFrame({0, 0, 320, 50});
    panel()->setFrame({0, 0, 320, 50});
    bgImg = panel()->add<ImageView>(panel()->bounds());
    bgImg->userInteractionEnabled = true;
    headImg = panel()->add<ImageView>({15, 15, 20, 20});
    centerLabel = panel()->add<Label>({45, 10, 170, 30});
    rightLabel = panel()->add<Label>({215, 10, 70, 30});
    rightLabel->textAlignment = TextAlignment::Right;
    arrowImg = panel()->add<ImageView>({292, 18, 8, 14});
    bottomImg = panel()->add<ImageView>({16, 49.5, 304, 0.5});
}

void HFMembersTableViewCell::awakeFromNib() {
    centerLabel->textColor = HFColorsHelper::colorForType(2);
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(6));
    setAddPaperEffect(true);
}

void HFMembersTableViewCell::showModel(const nlohmann::json& dictionary) {
    arrowImg->image = Image::named("back_member");
    // An absent text becomes an empty string, so a reused row does not keep the caption of the row
    // it showed before.
    centerLabel->setText(cellText(dictionary, "userLabelText").value_or(""));
    setContentImageNamed(headImg, cellText(dictionary, "headImg"));
}

void HFMembersTableViewCell::addRoundViews() {
    arrowImg->image = Image::named("back_member");
    headImg->image = Image::named("HF_add_lock_WIFI_setting_red_point");
}

void HFMembersTableViewCell::setMemberListDataModel(std::shared_ptr<HFMemberListDataModel> model) {
    // Compares pointers, not contents: changing fields of the object already shown and setting it
    // again does not refresh the label. Null after a model empties the name.
    if (model == member_) return;
    member_ = std::move(model);
    centerLabel->setText(member_ ? memberName(*member_) : "");
    addRoundViews();
}

void HFMembersTableViewCell::setCardDataModel(std::shared_ptr<HFCardDataModel> model) {
    // Uses the same label as the member model, so whichever of the two was changed last decides
    // the text. The other pointer is kept and still counts in its own comparison.
    if (model == card_) return;
    card_ = std::move(model);
    centerLabel->setText(card_ ? cardName(*card_) : "");
    addRoundViews();
}

// Moves the left edge and keeps the right one by giving the difference to the width. The line at x
// = 16 with width 304 moved to 5 gets 304 + 16 - 5 = 315, and both end at 320. Working from the
// current frame makes repeated calls harmless to the right edge.
void HFMembersTableViewCell::moveX(const ViewPtr& view, double x) {
    Rect f = view->frame();
    view->setFrame({x, f.y(), f.width() + f.x() - x, f.height()});
}

// Types 0 and 1 choose the line's start and the name's font size; type 1 also puts the head image
// 2 points from the left. Any other value is stored without touching the layout.
void HFMembersTableViewCell::setCellType(long type) {
    cellType_ = type;
    if (type == 0) {
        moveX(bottomImg, 16);
        centerLabel->font = appFont(14);
    } else if (type == 1) {
        moveX(bottomImg, 5);
        centerLabel->font = appFont(15);
        Rect f = headImg->frame();
        headImg->setFrame({2, f.y(), f.width(), f.height()});
    }
}

void HFMemberDetailTableViewCell::loadNibContents() {
    bgImg = loadPanelWithBackground(kRowHeight);
    iconImg = panel()->add<ImageView>({5, 17, 20, 20});
    // Left content mode places the image at the left edge without scaling it to the 20 point box.
    iconImg->contentMode = ContentMode::Left;
    leftLabel = panel()->add<Label>({30, 12, 70, 30});
    centerLabel = panel()->add<Label>({100, 12, 150, 30});
    typeLabel = panel()->add<Label>({250, 12, 55, 30});
    typeLabel->textAlignment = TextAlignment::Right;
    // A flexible left margin keeps the label's distance to the right edge when the panel widens:
    // it ends at 250 + 55 = 305, 15 points short of 320. The bottom line stretches with the panel
    // instead.
    typeLabel->autoresizingMask = FlexibleLeftMargin;
    bottomImg = panel()->add<ImageView>({15, kRowHeight - 0.5, 305, 0.5});
    bottomImg->autoresizingMask = FlexibleWidth;
}

void HFMemberDetailTableViewCell::awakeFromNib() {
    for (const auto& label : {leftLabel, typeLabel}) {
        label->font = appFont(15);
        label->textColor = HFColorsHelper::colorForType(2);
    }
    // The centre text gets the common font but, unlike the two labels above, no colour here.
    centerLabel->font = appFont(15);
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(6));
    setAddPaperEffect(true);
}

void HFMemberDetailTableViewCell::showModel(const nlohmann::json& dictionary) {
    leftLabel->setText(cellText(dictionary, "LeftLabelText").value_or(""));
    typeLabel->setText(cellText(dictionary, "typeLabelText").value_or(""));
    centerLabel->setText(cellText(dictionary, "centerLabelText").value_or(""));
    setContentImageNamed(iconImg, cellText(dictionary, "iconImg"));
}

void HFMemberDetailTableViewCell::setCellType(long type) {
    if (type != 0 && type != 1) return;
    Rect f = leftLabel->frame();
    // Only x changes, so the caption's right end moves along with it: 30 + 70 = 100 for type 0, 25
    // + 70 = 95 for type 1. This differs from the member row's moveX(), which holds the right
    // edge.
    leftLabel->setFrame({type == 0 ? 30.0 : 25.0, f.y(), f.width(), f.height()});
}

// --- Settings rows --------------------------------------------------------------------------

void AllTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    setFrame({0, 0, 320, 55});
    panel()->setFrame({0, 0, 320, 55});
    headImg = panel()->add<ImageView>({15, 17, 20, 20});
    titleLable = panel()->add<Label>({45, 12, 200, 30});
    rightImg = panel()->add<ImageView>({255, 17, 20, 20});
    arrowimg = panel()->add<ImageView>({292, 20, 8, 14});
    bottomImg = panel()->add<ImageView>({15, 54.5, 305, 0.5});
}

void AllTableViewCell::awakeFromNib() {
    // The ripple stays off until the screen switches it on.
    customPaperView()->setHidden(true);
}

void AllTableViewCell::showModel(const nlohmann::json& dictionary) {
    setContentImageNamed(headImg, cellText(dictionary, "allCellImageName"));
    titleLable->setText(cellText(dictionary, "allCellLabelContent").value_or(""));
    // The arrow picture and the title font are set here and not in awakeFromNib(), so a row has
    // neither from this class until a dictionary is shown.
    arrowimg->image = Image::named("default_enter");
    titleLable->font = appFont(15);
}

void AllTableViewCell::setTitleIsBlack(bool black) {
    // Works in one direction: a reused row that was made black stays black after a call with
    // false.
    if (black) titleLable->textColor = Color::black();
}

void HFChangeUserNameTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    setFrame({0, 0, 320, 55});
    panel()->setFrame({0, 0, 320, 55});
    headImg = panel()->add<ImageView>({15, 17, 20, 20});
    centerLabel = panel()->add<Label>({45, 12, 150, 30});
    rigthLable = panel()->add<Label>({195, 12, 110, 30});
    rigthLable->textAlignment = TextAlignment::Right;
    bottomImg = panel()->add<ImageView>({15, 54.5, 305, 0.5});
}

void HFChangeUserNameTableViewCell::awakeFromNib() {
    centerLabel->font = appFont(15);
    centerLabel->textColor = HFColorsHelper::colorForType(2);
    rigthLable->font = appFont(15);
    rigthLable->textColor = HFColorsHelper::colorForType(3);
    setAddPaperEffect(true);
    centerImgLeftLayOut = 30;
}

void HFChangeUserNameTableViewCell::showModel(const nlohmann::json& dictionary) {
    setContentImageNamed(headImg, cellText(dictionary, "HFChangeUserNameImgView"));
    centerLabel->setText(cellText(dictionary, "HFChangeUserNamelabel").value_or(""));
    rigthLable->setText(cellText(dictionary, "HFRigthLable").value_or(""));
    // Replaces the colour given in awakeFromNib(), so the right text is grey from the first
    // dictionary on. A caller wanting another colour has to set it after the dictionary.
    rigthLable->textColor = Color::gray();
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(6));
}

void CommentBasicTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    setFrame({0, 0, 320, 55});
    panel()->setFrame({0, 0, 320, 55});
    headImg = panel()->add<ImageView>({15, 17, 20, 20});
    contentLabel = panel()->add<Label>({45, 12, 230, 30});
    rightImg = panel()->add<ImageView>({292, 20, 8, 14});
    bottomImg = panel()->add<ImageView>({15, 54.5, 305, 0.5});
}

void CommentBasicTableViewCell::awakeFromNib() {
    contentLabel->font = appFont(15);
    // The paper effect starts switched off in this row, while the member, detail and name rows
    // switch it on at this point.
    setAddPaperEffect(false);
}

void CommentBasicTableViewCell::showModel(const nlohmann::json& dictionary) {
    setContentImageNamed(headImg, cellText(dictionary, "userHeadImg"));
    contentLabel->setText(cellText(dictionary, "userContentLabel").value_or(""));
    rightImg->image = Image::named("default_enter");
}

void CommentBasicTableViewCell::setBgHaveColor(bool white) {
    panel()->setBackgroundColor(white ? Color::white() : Color::clear());
}

void LabelTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    setFrame({0, 0, 320, 44});
    panel()->setFrame({0, 0, 320, 44});
    // The columns meet without gaps: the name ends at 15 + 90 = 105 where the content begins, and
    // the content ends at 105 + 170 = 275 where the right image begins. Widening one means moving
    // the next.
    nameLabel = panel()->add<Label>({15, 7, 90, 30});
    contentLabel = panel()->add<Label>({105, 7, 170, 30});
    rigthImg = panel()->add<ImageView>({275, 15, 14, 14});
    arrowImg = panel()->add<ImageView>({292, 15, 8, 14});
    bottomImg = panel()->add<ImageView>({15, 43.5, 305, 0.5});
}

void LabelTableViewCell::awakeFromNib() {
    arrowImg->image = Image::named("default_enter");
    contentLabel->font = appFont(12);
    // The ripple view exists but was never switched on.
    customPaperView()->setHidden(true);
}

void LabelTableViewCell::showModel(const nlohmann::json& dictionary) {
    nameLabel->setText(cellText(dictionary, "userNameLabel").value_or(""));
    nameLabel->font = appFont(12);
    contentLabel->setText(cellText(dictionary, "contentLabel").value_or(""));
}

void LabelTableViewCell::setBgViewClearColor(bool clear) {
    panel()->setBackgroundColor(clear ? Color::clear() : Color::white());
}

void LabelTableViewCell::setColorNumber(const std::string& number) {
    // The number arrives as text and is compared exactly, so "01" matches nothing. The colour
    // parts are fractions of 1; dividing by 255.0 gives about 0.44, where an integer division
    // would give 0.
    if (number == "1")
        nameLabel->textColor = Color::rgb(111 / 255.0, 111 / 255.0, 111 / 255.0);
    else if (number == "2")
        nameLabel->textColor = Color::gray();
}

// --- Gateway form row -----------------------------------------------------------------------

std::shared_ptr<HFGatewayDetailsCommonCell> HFGatewayDetailsCommonCell::create(
    const std::string& reuseIdentifier) {
    auto cell = createAs<HFGatewayDetailsCommonCell>(Style::Default, reuseIdentifier);
    cell->setFrame({0, 0, 320, 50});
    // The parts go straight into the content view, since this row has no panel. They are created
    // here, so leftMargin() and setLeftMargin() need a cell that came from create().
    auto& content = cell->contentView();
    cell->iconView = content->add<ImageView>({15, 15, 20, 20});
    cell->title = content->add<Label>({45, 10, 90, 30});
    cell->textField = content->add<TextField>({135, 10, 150, 30});
    cell->arrowView = content->add<ImageView>({292, 18, 8, 14});
    cell->bottomView = content->add<View>({15, 49.5, 305, 0.5});
    return cell;
}

void HFGatewayDetailsCommonCell::setLeftMargin(double x) {
    // Moves the icon alone; the title stays at x = 45. With the icon 20 points wide, a margin
    // above 25 makes the two overlap.
    Rect f = iconView->frame();
    iconView->setFrame({x, f.y(), f.width(), f.height()});
}
