/*
 * Builds and fills settings rows laid out for a height of 55 points. In each class loadNibContents
 * makes the parts, awakeFromNib then sets the fonts and moves the ripple into the background view,
 * and showModel puts a dictionary's texts into the labels. That order matters, because the later
 * steps use the part pointers without checking them. The icon variant runs its base class's
 * loading and waking first and adjusts the result, but fills the labels from keys of its own. The
 * icon-block variant also repaints its colours at each layout.
 */
#include "Classes/Views/SettingCells.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;

namespace {

constexpr double kRowHeight = 55;

// Takes channels from 0 to 255. The division is by 255.0 because an integer division would turn
// every channel below 255 into 0; 189 becomes about 0.741.
Color rgb(int red, int green, int blue) {
    return Color::rgb(red / 255.0, green / 255.0, blue / 255.0);
}

}  // namespace

// --- SettingCenterTableViewCell -------------------------------------------------------------

void SettingCenterTableViewCell::loadNibContents() {
    bgImg = loadPanelWithBackground(kRowHeight);
    centerLabel = panel()->add<Label>({15, 12, 150, 30});
    rigthLabel = panel()->add<Label>({165, 12, 120, 30});
    rigthLabel->textAlignment = TextAlignment::Right;
    arrowImg = panel()->add<ImageView>({292, 20, 8, 14});
    // A hairline along the row's lower edge: its top is at 54.5 and it ends at 55. It starts level
    // with the label at x 15 and runs to x 320.
    bottomImg = panel()->add<ImageView>({15, kRowHeight - 0.5, 305, 0.5});
}

void SettingCenterTableViewCell::awakeFromNib() {
    setFontSizes(15, 15);
    setAddPaperEffect(true);
    movePaperViewInto(bgImg);
}

void SettingCenterTableViewCell::setFontSizes(double label, double right) {
    centerLabel->font = FontHelper::fontWithName(kAppFontName, label);
    rigthLabel->font = FontHelper::fontWithName(kAppFontName, right);
}

void SettingCenterTableViewCell::layoutSubviews() {
    // The ripple stays in the background view: the panel cells' move would put it over the parts.
    BaseTableViewCell::layoutSubviews();
}

void SettingCenterTableViewCell::showModel(const nlohmann::json& dictionary) {
    arrowImg->image = Image::named("default_enter");
    // A missing text becomes an empty one, so a row filled a second time does not keep its former
    // text.
    centerLabel->setText(cellText(dictionary, "userLabelText").value_or(""));
    rigthLabel->setText(cellText(dictionary, "rigthLabelText").value_or(""));
}

void SettingCenterTableViewCell::setArrowIsHiden(bool hide) {
    arrowIsHiden_ = hide;
    arrowImg->setHidden(hide);
}

void SettingCenterTableViewCell::setRigthIsHiden(bool hide) {
    rigthIsHiden_ = hide;
    rigthLabel->setHidden(hide);
}

void SettingCenterTableViewCell::setIsCilckEffect(bool on) {
    isCilckEffect_ = on;
    setAddPaperEffect(on);
}

// --- HFSettingCenterTableViewCell -----------------------------------------------------------

void HFSettingCenterTableViewCell::loadNibContents() {
    SettingCenterTableViewCell::loadNibContents();
    headerImg = panel()->addAbove<ImageView>(bgImg, {15, 17.5, 20, 20});
    // Makes room for the icon, which covers x 15 to 35. Both labels start 30 points later and lose
    // 30 points of width, so their right edges stay put: the first goes from 15–165 to 45–165, the
    // second from 165–285 to 195–285.
    for (const auto& label : {centerLabel, rigthLabel}) {
        Rect f = label->frame();
        label->setFrame({f.x() + 30, f.y(), f.width() - 30, f.height()});
    }
}

void HFSettingCenterTableViewCell::awakeFromNib() {
    SettingCenterTableViewCell::awakeFromNib();
    // Has to follow the base call, which sets both sizes to 15.
    setFontSizes(14, 13);
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(5));
}

void HFSettingCenterTableViewCell::showModel(const nlohmann::json& dictionary) {
    // The base version is not called: this row has its own arrow image and its own "hf" keys, so a
    // dictionary made for the plain row would leave both labels empty.
    setContentImage(*arrowImg, Image::named("back_member"));
    setContentImageInsets(*arrowImg, {8, 8, 8, 8});
    if (auto icon = cellText(dictionary, "hfuserHeaderImage"); icon && !icon->empty())
        setContentImageNamed(headerImg, icon);
    centerLabel->setText(cellText(dictionary, "hfuserLabelText").value_or(""));
    rigthLabel->setText(cellText(dictionary, "hfrigthLabelText").value_or(""));
}

// --- SettingTableViewCell -------------------------------------------------------------------

void SettingTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    setFrame({0, 0, 320, kRowHeight});
    panel()->setFrame({0, 0, 320, kRowHeight});
    bgView = panel();
    headView = bgView->add<ImageView>({0, 0, kRowHeight, kRowHeight});
    nameLabel = bgView->add<Label>({kRowHeight + 15, 12, 200, 30});
    arrowView = bgView->add<ImageView>({292, 20, 8, 14});
}

void SettingTableViewCell::awakeFromNib() {
    nameLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    auto& paper = customPaperView();
    paper->setFrame({});
    movePaperViewInto(bgView);
    // The ripple joins the view after the icon block, label and arrow, so it is sent behind them.
    // Its frame is then set to the full bounds, and the flexible mask keeps it filling the view
    // when that is resized.
    bgView->sendSubviewToBack(paper);
    paper->setFrame(bgView->bounds());
    paper->autoresizingMask = FlexibleWidth | FlexibleHeight;
}

void SettingTableViewCell::layoutSubviews() {
    // The ripple stays at the back of the background view, where awakeFromNib put it.
    BaseTableViewCell::layoutSubviews();
    bgView->setBackgroundColor(rgb(250, 254, 254));
    paintHeadView();
}

void SettingTableViewCell::showModel(const nlohmann::json& dictionary) {
    setContentImageNamed(headView, cellText(dictionary, "imgName"));
    setContentImageInsets(*headView, {15, 18, 15, 12});
    nameLabel->setText(cellText(dictionary, "text").value_or(""));
    arrowView->image = Image::named("default_enter");
}

void SettingTableViewCell::setIsHide(bool hide) {
    isHide_ = hide;
    if (hide) arrowView->setHidden(true);
}

void SettingTableViewCell::setColorNumber(std::int64_t number) {
    colorNumber_ = number;
    paintHeadView();
}

// Called by setColorNumber, so a new number shows at once, and by each layout. The number starts
// at 0, so a row that was never given one is green.
void SettingTableViewCell::paintHeadView() {
    headView->setBackgroundColor(colorNumber_ == 1 ? rgb(255, 189, 9) : rgb(152, 227, 71));
}
