/*
 * Lays out two table rows in code from fixed frames and fills them from a record. Views are
 * created once in loadNibContents, and setModel then writes the record into them, so it can run
 * again when a row is reused. The display name, role and remaining time are worked out on each
 * call and are not stored.
 */
#include "Classes/ViewControllers/Keys/KeyListCells.h"

#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/ViewControllers/Keys/MyUseringKeyVCModel.h"
#include "Classes/Views/ViewCategories.h"
#include "Utils/KeyLostTimeHelper.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

const Color KeyListCell::kPanelColor = Color::rgb(250 / 255.0, 254 / 255.0, 254 / 255.0);

// --- ManageTableViewCell

void ManageTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    const auto& panel = bgView();
    // The picture fills x 0 to 70 and the divider stands at its edge. Role and time share the line
    // at y 38: the role ends at 85 + 90 = 175, where the time starts, and the time ends at 265, 10
    // points before the arrow.
    headerImg = panel->add<ImageView>({0, 0, 70, 70}, "headerImg");
    rightImg = panel->add<ImageView>({70, 10, 1, 50}, "rightImg");
    nameLabel = panel->add<Label>({85, 8, 175, 25}, "nameLabel");
    typeLabel = panel->add<Label>({85, 38, 90, 25}, "typeLabel");
    timeLabel = panel->add<Label>({175, 38, 90, 25}, "timeLabel");
    arrowImg = panel->add<ImageView>({275, 27, 15, 15}, "arrowImg");
}

void ManageTableViewCell::awakeFromNib() {
    KeyListCell::awakeFromNib();
    // The labels must already exist here. Their fonts do not depend on the record, so they are set
    // once and not in setModel.
    nameLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    typeLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    timeLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    setAddPaperEffect(true);
}

std::string ManageTableViewCell::displayName(const MyUseringKeyDataModel& holder) {
    // The phone number is not tested for blanks, and a holder without one gives an empty string.
    return StringNull::firstNotBlank({holder.remark_user_name, holder.name})
        .value_or(holder.mobile.value_or(""));
}

void ManageTableViewCell::setModel(const MyUseringKeyDataModel& holder) {
    model_ = std::make_shared<MyUseringKeyDataModel>(holder);
    bgView()->setBackgroundColor(kPanelColor);
    rightImg->setBackgroundColor(Color::white(111 / 255.0));
    nameLabel->setText(displayName(holder));
    // A holder may have no role, so both uses below test it first.
    const auto role = MyUseringKeyVCModel::roleOf(holder);
    if (role) setContentImage(*headerImg, Image::named(std::string(role->imageStem) + "2"));
    // Leaves 70 - 15 - 15 = 40 points of height and 70 - 18 - 12 = 40 of width, set 3 points right
    // of centre.
    setContentImageInsets(*headerImg, {15, 18, 15, 12});
    typeLabel->setText(role ? role->text : "");
    // A missing start or end is passed on as an empty string.
    timeLabel->setText(KeyLostTimeHelper::keyLostTimeWithStrartTime(holder.auth_time_start.value_or(""),
                                                                    holder.auth_time_end.value_or("")));
    arrowImg->image = Image::named("default_enter");
}

// --- AllocationKeyTableViewCell

void AllocationKeyTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    const auto& panel = bgView();
    // Name and arrow are both centred at y 34.5 (22 + 12.5 and 27 + 7.5).
    headView = panel->add<ImageView>({0, 0, 70, 70}, "headView");
    nameLabel = panel->add<Label>({85, 22, 180, 25}, "nameLabel");
    arrowView = panel->add<ImageView>({275, 27, 15, 15}, "arrowView");
}

void AllocationKeyTableViewCell::setModel(const MainDataModel& lock) {
    model_ = std::make_shared<MainDataModel>(lock);
    bgView()->setBackgroundColor(kPanelColor);
    nameLabel->textColor = Color::black();
    nameLabel->font = FontHelper::fontWithName(kAppFontName, 17);
    nameLabel->textAlignment = TextAlignment::Left;
    setContentImage(*headView, Image::named("debug_key_icon"));
    // No insets, so the picture has the whole 70-point square, unlike the holder row's.
    setContentImageInsets(*headView, {});
    headView->setBackgroundColor(Color::darkGray());
    arrowView->image = Image::named("default_enter");
    nameLabel->setText(lock_name::grantedLockName(lock_name::of(lock)));
}
