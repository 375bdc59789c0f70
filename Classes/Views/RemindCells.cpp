/*
 * Builds two rows of the reminder settings: one with a switch, and a fixed explanation of the
 * voice prompts. In the first, a dictionary sets the label and the switch, and a user's change
 * travels back through selectSwitchAction() to the log and then to the switchState callback. Both
 * rows create their views in loadNibContents() and colour them in awakeFromNib(), so the views
 * must exist by then.
 */
#include "Classes/Views/RemindCells.h"

#include <map>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/StatisticsHelper.h"

using namespace platform::ui;

namespace {

constexpr double kRemindCellWidth = 320;

Font remindFont() {
    return FontHelper::fontWithName(kAppFontName, 15);
}

}  // namespace

// --- HFRemindTableViewCell ------------------------------------------------------------------

std::optional<std::string> HFRemindTableViewCell::eventIdForName(const std::string& name) {
    static const std::map<std::string, std::string> kEvents = {
        {"多日未开锁", "060514"},
        {"门锁断网", "060515"},
        {"钥匙开锁", "060517"},
        {"门未关好", "060516"},
        {"操作提醒 (密码操作、用户/门卡管理)", "060519"},
    };
    auto found = kEvents.find(name);
    if (found == kEvents.end()) return std::nullopt;
    return found->second;
}

void HFRemindTableViewCell::loadNibContents() {
    setFrame({0, 0, kRemindCellWidth, kRowHeight});
    bgVIew = contentView()->add<View>({0, 0, kRemindCellWidth, kRowHeight}, "bgVIew");
    bgVIew->autoresizingMask = FlexibleWidth | FlexibleHeight;
    contentLabel = bgVIew->add<Label>({15, 12.5, 220, 30}, "contentLabel");
    // Starts at 320 - 66 = 254 and is 51 wide, leaving 15 points on the right; the flexible left
    // margin keeps that gap when the row widens.
    selectSwitch = bgVIew->add<Switch>({kRemindCellWidth - 66, 12, 51, 31}, "selectSwitch");
    selectSwitch->autoresizingMask = FlexibleLeftMargin;
    selectSwitch->addTarget(selfAs<HFRemindTableViewCell>(), &HFRemindTableViewCell::selectSwitchAction,
                            ValueChanged);
    // A half-point line along the bottom edge, indented by 15 to start level with the label.
    bottomImg = bgVIew->add<ImageView>({15, kRowHeight - 0.5, kRemindCellWidth - 15, 0.5}, "bottomImg");
    bottomImg->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
}

void HFRemindTableViewCell::awakeFromNib() {
    BaseTableViewCell::awakeFromNib();
    // Selecting a row does nothing: no ripple over the switch.
    setAddPaperEffect(false);
    contentLabel->font = remindFont();
    contentLabel->textColor = HFColorsHelper::colorForType(2);
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(6));
    selectSwitch->onTintColor = HFColorsHelper::colorForType(0);
}

void HFRemindTableViewCell::setModelDic(CellDictionary dictionary) {
    // Null is ignored and the old content stays, unlike in PanelCell, where null clears the row.
    if (!dictionary || dictionary == modelDic_) return;
    modelDic_ = std::move(dictionary);
    const auto state = cellText(*modelDic_, "switchState").value_or("0");
    // Any non-zero number switches it on, so "1" is on; "0", a missing state or text that does not
    // start with a number is off.
    selectSwitch->setOn(std::atoi(state.c_str()) != 0);
    const auto name = cellText(*modelDic_, "nameLabelText").value_or("");
    // Includes the row's name so that the switches of different rows can be told apart.
    selectSwitch->name = "selectSwitch-" + name;
    // A name containing the note is shown in two colours, any other as plain text.
    const auto note = name.find(kNoteSuffix);
    if (note == std::string::npos) {
        contentLabel->setText(name);
        return;
    }
    const TextAttributes plain{HFColorsHelper::colorForType(2), remindFont()};
    const TextAttributes faint{HFColorsHelper::colorForType(3), remindFont()};
    // Offsets are in bytes, for find() and size() alike, so multi-byte characters are not split. A
    // name ending with the note gives two runs; text after it adds a third in the normal colour.
    AttributedText runs = {{name.substr(0, note), plain}, {kNoteSuffix, faint}};
    const auto after = note + std::string(kNoteSuffix).size();
    if (after < name.size()) runs.push_back({name.substr(after), plain});
    contentLabel->setAttributedText(std::move(runs));
}

void HFRemindTableViewCell::setIsHideswitch(bool hide) {
    isHideswitch_ = hide;
    selectSwitch->setHidden(hide);
}

void HFRemindTableViewCell::setIsHideBottomImg(bool hide) {
    isHideBottomImg_ = hide;
    bottomImg->setHidden(hide);
}

// The label is created the first time it is needed and found again by its tag, so repeated calls
// do not stack copies. Its x position is used only at creation; later calls merely show or hide
// it, opposite to the switch.
void HFRemindTableViewCell::setAlwaysOn(bool alwaysOn, double x) {
    setIsHideswitch(alwaysOn);
    auto mark = std::dynamic_pointer_cast<Label>(viewWithTag(kAlwaysOnLabelTag));
    if (!mark && alwaysOn) {
        mark = add<Label>({x, 15, 60, 30}, "alwaysOnLabel");
        mark->tag = kAlwaysOnLabelTag;
        mark->setText(kAlwaysOnText);
        mark->textAlignment = TextAlignment::Right;
        mark->font = remindFont();
        mark->textColor = HFColorsHelper::colorForType(3);
        mark->setBackgroundColor(Color::clear());
    }
    if (mark) mark->setHidden(!alwaysOn);
}

void HFRemindTableViewCell::selectSwitchAction(Control&) {
    if (modelDic_) {
        // Logging needs content and a known name, but the callback below runs regardless of
        // either, provided one is set.
        if (auto event = eventIdForName(cellText(*modelDic_, "nameLabelText").value_or("")))
            StatisticsHelper::clickLogEventWithEventID(*event);
    }
    if (switchState) switchState(selectSwitch->isOn());
}

// --- HFRemindSoundFooterTableViewCell -------------------------------------------------------

void HFRemindSoundFooterTableViewCell::loadNibContents() {
    setFrame({0, 0, kRemindCellWidth, kRowHeight});
    backView = contentView()->add<View>({0, 0, kRemindCellWidth, kRowHeight}, "backView");
    backView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    iconImg = backView->add<ImageView>({15, 15, 20, 20}, "iconImg");
    iconLabel = backView->add<Label>({45, 10, 260, 30}, "iconLabel");
    iconLabel->setText("语音提醒说明");
    oneImg = backView->add<ImageView>({20, 52, 6, 6}, "oneImg");
    oneLable = backView->add<Label>({35, 42, 270, 40}, "oneLable");
    oneLable->setText("开启后，门锁在密码操作、用户或门卡管理时播放语音提示。");
    twoImg = backView->add<ImageView>({20, 97, 6, 6}, "twoImg");
    twoLable = backView->add<Label>({35, 87, 270, 40}, "twoLable");
    twoLable->setText("关闭后，这些操作不再播放语音，其他提醒照常。");
    centerImg = backView->add<ImageView>({60, 140, 200, 140}, "centerImg");
    bottomImg = backView->add<ImageView>({0, kRowHeight - 0.5, kRemindCellWidth, 0.5}, "bottomImg");
    bottomImg->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
}

void HFRemindSoundFooterTableViewCell::awakeFromNib() {
    BaseTableViewCell::awakeFromNib();
    createViews();
}

void HFRemindSoundFooterTableViewCell::createViews() {
    iconImg->image = Image::named("HF_add_lock_lead_page_read");
    for (const auto& label : {iconLabel, oneLable, twoLable}) {
        label->font = remindFont();
        // Zero removes the line limit, so the longer sentences wrap within their labels.
        label->numberOfLines = 0;
        label->textColor = HFColorsHelper::colorForType(2);
    }
    // Both points share one bullet picture.
    for (const auto& bullet : {oneImg, twoImg})
        bullet->image = Image::named("HF_add_lock_WIFI_setting_red_point");
    centerImg->image = Image::named("HF_add_lock_lead_page_read_content");
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(4));
    backView->setBackgroundColor(Color::clear());
}
