/*
 * Builds the rows of the lock and gateway lists and fills them from records. In each cell
 * loadNibContents creates the views, awakeFromNib then adjusts them, and a show or set method
 * writes a record's values, so that order must hold. Status texts are first turned into a small
 * state or an image name, and an unknown one becomes no image. The two lock rows with a selected
 * mark share applySelectedMark, and the cells with a touch ripple share keepRippleBehind.
 */
#include "Classes/ViewControllers/Home/DeviceListCells.h"

#include "Classes/Core/Presentation/BatteryText.h"
#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Platform/UIKit/Gestures.h"

using namespace platform::ui;

namespace {

ImagePtr imageOrNone(const std::optional<std::string>& name) {
    // No name gives a null image, which clears the view when assigned.
    return name ? Image::named(*name) : nullptr;
}

// A whole decimal number (an optional sign and digits only); absent for anything else.
std::optional<std::int64_t> strictInteger(const std::string& text) {
    // Index of the first digit: 1 after a sign, otherwise 0. For "+12" it is 1, leaving two digits
    // and the result 12.
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // Refuses empty text, a lone sign and more than nine digits. The limit means stoll below can
    // neither overflow nor throw.
    if (i == text.size() || text.size() - i > 9) return std::nullopt;
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') return std::nullopt;
    }
    return std::stoll(text);
}

}  // namespace

void setUpLockTable(TableView& table, const std::string& lockCellId) {
    table.separatorStyle = TableView::SeparatorStyle::SingleLine;
    table.separatorColor = HFColorsHelper::colorForType(6);
    table.setBackgroundColor(Color::clear());
    // The id is captured by value because the table calls this factory later, when the caller's
    // string may be gone.
    table.registerCell(lockCellId, [lockCellId] { return HFNewLockerListTableViewCell::create(lockCellId); });
}

void applySelectedMark(ImageView& view, const ImagePtr& selectedImage, bool selected) {
    // With a highlighted image the view switches between its own two images, so its normal image
    // must be left alone. Without one, deselecting has to clear the image.
    if (view.highlightedImage) {
        view.highlighted = selected;
        return;
    }
    view.image = selected ? selectedImage : nullptr;
}

// --- HFNewLockerListTableViewCell ------------------------------------------------------------

void HFNewLockerListTableViewCell::loadNibContents() {
    // Parts are centred by hand in the 55-point row: a 21-point icon starts at (55 - 21) / 2 = 17,
    // and the 14-point battery at 20.
    setFrame({0, 0, 320, kRowHeight});
    auto& content = contentView();
    selectedView = content->add<ImageView>({15, 17, 21, 21}, "selectedView");
    titleLabel = content->add<Label>({45, 0, 150, kRowHeight});
    powerImageView = content->add<ImageView>({200, 20, 24, 14});
    powerLabel = content->add<Label>({226, 0, 50, kRowHeight});
    lockOnlineStatusImageView = content->add<ImageView>({276, 17, 21, 21});
    lockOnlineStatusImageView->dumpsImage = true;  // the signal level, offline or no Wi-Fi yet
    customAccessoryView = content->add<View>({300, 0, 20, kRowHeight});
}

namespace {
// The ripple stays behind the row's parts and lets a touch reach the row itself.
void keepRippleBehind(CustomPaperCell& cell, const ViewPtr& container) {
    auto& paper = cell.customPaperView();
    paper->userInteractionEnabled = false;
    container->sendSubviewToBack(paper);
}
}  // namespace

void HFNewLockerListTableViewCell::awakeFromNib() {
    BaseTableViewCell::awakeFromNib();
    keepRippleBehind(*this, contentView());
}

void HFGatewayListCell::awakeFromNib() {
    BaseTableViewCell::awakeFromNib();
    keepRippleBehind(*this, contentView());
}

void HFNewLockerListTableViewCell::loadPowerInfoForPower(std::int64_t power) {
    const auto look = battery::deviceListLook(power);
    powerImageView->image = Image::named(look.image);
    powerLabel->setText(look.text);
}

std::optional<int> HFNewLockerListTableViewCell::networkState(const OptText& comuStatus) {
    // No status at all is treated as no link, not as unknown.
    if (!comuStatus || comuStatus->empty()) return 2;
    // Read as a number, so "0" and "00" both mean online and "01" means offline. The result is
    // numbered differently from the text: 0 becomes state 1 and 1 becomes state 2. State 0 never
    // comes from here; it must be passed to loadWIFIStatu directly.
    auto value = strictInteger(*comuStatus);
    if (value == 1) return 2;
    if (value == 0) return 1;
    return std::nullopt;
}

std::string HFNewLockerListTableViewCell::signalImageName(const OptText& rssiNodeRcv,
                                                          const OptText& lockKind) {
    // This kind shows level 4 whatever signal was reported.
    if (lockKind == "2") return "TTV_dev_list_wifi_4";
    auto level = rssiNodeRcv ? strictInteger(*rssiNodeRcv) : std::nullopt;
    // Only 1 to 4 have their own image here: "3" gives TTV_dev_list_wifi_3, while "7", "-60" or an
    // absent value falls through to level 0.
    if (level && *level >= 1 && *level <= 4) return "TTV_dev_list_wifi_" + std::to_string(*level);
    return "TTV_dev_list_wifi_0";
}

void HFNewLockerListTableViewCell::loadWIFIStatuComu_status(const OptText& comuStatus,
                                                            const OptText& rssiNodeRcv,
                                                            const OptText& lockKind) {
    loadWIFIStatu(networkState(comuStatus), rssiNodeRcv, lockKind);
}

void HFNewLockerListTableViewCell::loadWIFIStatu(std::optional<int> state, const OptText& rssiNodeRcv,
                                                 const OptText& lockKind) {
    std::optional<std::string> image;
    // An absent state equals none of these numbers, so image stays empty.
    if (state == 0) image = "HF_lock_home_add_WIFI";
    if (state == 1) image = signalImageName(rssiNodeRcv, lockKind);
    if (state == 2) image = "HF_lock_home_wifi_disconnect";
    // An unknown state shows no image rather than the previous row's.
    lockOnlineStatusImageView->image = imageOrNone(image);
}

void HFNewLockerListTableViewCell::setSelected(bool selected, bool animated) {
    BaseTableViewCell::setSelected(selected, animated);
    applySelectedMark(*selectedView, selectedImage, selected);
}

void HFNewLockerListTableViewCell::showLocker(const HFUserLockerModel& lock) {
    selectionStyle = SelectionStyle::None;
    setBackgroundColor(Color::white());
    // The title is built as separate runs, so the role suffix can have its own colour and a
    // smaller size than the name.
    AttributedText title = {{lock_name::deviceListName(lock_name::of(lock)),
                             {HFColorsHelper::colorForType(2), FontHelper::fontWithName(kAppFontName, 14)}}};
    if (lock.userType() == 0)
        title.push_back(
            {" (管理员)", {HFColorsHelper::colorForType(3), FontHelper::fontWithName(kAppFontName, 12)}});
    titleLabel->setAttributedText(std::move(title));
    // Changes the typeface but keeps the label's current size, so filling a reused row again does
    // not alter it.
    powerLabel->font = FontHelper::fontWithName(kAppFontName, powerLabel->font.pointSize);
    loadPowerInfoForPower(BaseModel::integerValue(lock.power));
    loadWIFIStatuComu_status(lock.comu_status, lock.rssi_node_rcv, lock.lock_kind);
}

// --- HFGatewayListCell -----------------------------------------------------------------------

void HFGatewayListCell::loadNibContents() {
    setFrame({0, 0, 320, 55});
    gatewayNum = contentView()->add<Label>({20, 0, 220, 55});
    gatewayRssiimageV = contentView()->add<ImageView>({276, 17, 21, 21});
    gatewayRssiimageV->dumpsImage = true;  // the signal level or offline
}

void HFGatewayListCell::showGateway(const HFUserGatewayListModel& gateway) {
    // An empty remark counts as none, and a gateway without a number either shows blank text.
    gatewayNum->setText(gateway.remark_name && !gateway.remark_name->empty() ? *gateway.remark_name
                                                                             : gateway.node_no.value_or(""));
    std::optional<std::string> image;
    // The status is compared as exact text here, unlike in the lock row: "0" would match neither
    // case and show no image.
    if (gateway.comu_status == "00") image = gateway_images::signalImageName(gateway.wifi_rssi);
    if (gateway.comu_status == "01") image = gateway_images::kOffline;
    gatewayRssiimageV->image = imageOrNone(image);
}

// --- MainTableViewCell -----------------------------------------------------------------------

void MainTableViewCell::loadNibContents() {
    setFrame({0, 0, 320, 80});
    bgImgView = contentView()->add<ImageView>({10, 5, 300, 70});
    // From here on positions are relative to bgImgView, which starts at (10, 5), so the head image
    // lies at (20, 15) in the row.
    headImgView = bgImgView->add<ImageView>({10, 10, 50, 50}, "headImgView");
    lockTitleLabel = bgImgView->add<Label>({70, 8, 150, 25});
    lockTypeLabel = bgImgView->add<Label>({70, 38, 100, 25});
    electricImg = bgImgView->add<ImageView>({220, 15, 30, 15});
    electricLabel = bgImgView->add<Label>({220, 38, 60, 20});
    timeLabel = bgImgView->add<Label>({170, 38, 50, 20});
    rightImg = bgImgView->add<ImageView>({290, 0, 10, 70});
}

void MainTableViewCell::awakeFromNib() {
    BaseTableViewCell::awakeFromNib();
    // Must come before keepRippleBehind, which reorders the paper view within the container it is
    // given and so needs it to be there already.
    movePaperViewInto(bgImgView);
    keepRippleBehind(*this, bgImgView);
    // An image view takes no touches by default, which would keep every touch from the head image.
    bgImgView->userInteractionEnabled = true;
    auto headPaper = headImgView->add<MaterialTappableView>(headImgView->bounds());
    headPaper->setRaised(false);
    headPaper->material.backgroundFadeColor = Color::white(1, 0.2);
    headPaper->material.tapCircleColor = Color::white(0, 0.2);
    headPaper->setBackgroundColor(Color::clear());
    // Keeps the ripple as large as the head image when that is resized.
    headPaper->autoresizingMask = FlexibleWidth | FlexibleHeight;
    // The ripple covers the whole head image, so it must let touches through to the tap recognizer
    // added below.
    headPaper->userInteractionEnabled = false;
    // One handler for the cell's whole life: reuse never adds a second.
    auto weak = weakAs<MainTableViewCell>();
    headImgView->addGestureRecognizer(
        GestureRecognizer::make<TapGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto self = weak.lock()) self->tapAction();
        }));
}

void MainTableViewCell::tapAction() {
    // The block is looked up at the moment of the tap, so handlerTapAction can replace it at any
    // time without touching the recognizer. With none set, a tap does nothing.
    if (tapBlock) tapBlock();
}

void MainTableViewCell::layoutSubviews() {
    BaseTableViewCell::layoutSubviews();
    // Colour parts run from 0 to 1, hence the division; 111 / 255 is about 0.44. setModel applies
    // the same two colours, so a change must be made in both places.
    rightImg->setBackgroundColor(Color::rgb(111 / 255.0, 111 / 255.0, 111 / 255.0));
    bgImgView->setBackgroundColor(Color::rgb(250 / 255.0, 254 / 255.0, 254 / 255.0));
}

void MainTableViewCell::setModel(const std::shared_ptr<MainDataModel>& model) {
    // Compares pointers, so a record edited in place is not drawn again by passing it once more.
    if (model == model_) return;
    model_ = model;
    // A null model is remembered but leaves the views as they are; the next record, even the one
    // shown before, is then drawn in full.
    if (!model) return;
    rightImg->setBackgroundColor(Color::rgb(111 / 255.0, 111 / 255.0, 111 / 255.0));
    bgImgView->setBackgroundColor(Color::rgb(250 / 255.0, 254 / 255.0, 254 / 255.0));
    headImgView->userInteractionEnabled = true;
    electricLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    electricLabel->textColor = Color::darkGray();
    lockTypeLabel->font = Font::system(14);
    lockTypeLabel->textColor = Color::gray();
    lockTitleLabel->font = Font::system(17);
    lockTitleLabel->textColor = Color::darkGray();
    timeLabel->textColor = Color::darkGray();

    lockTitleLabel->setText(lock_name::olderListName(lock_name::of(*model)));

    // An unknown role shows no role rather than the previous row's.
    std::optional<std::string> role, head;
    // Status "20" is enough by itself, but "30" also needs allow_auth to be "Y" or "N". With "30"
    // and no allow_auth, both role and head stay empty.
    if (model->status == "20") {
        role = "房东";
        head = "landlord_2";
    } else if (model->status == "30" && model->allow_auth == "Y") {
        role = "授权用户";
        head = "authorization_2";
    } else if (model->status == "30" && model->allow_auth == "N") {
        role = "普通用户";
        head = "nomrol_2";
    }
    lockTypeLabel->setText(role.value_or(""));
    // Text and image are assigned in every case, so an empty role also removes the old head image.
    headImgView->image = imageOrNone(head);

    const auto power = battery::olderListLook(model->power);
    electricImg->image = Image::named(power.image);
    electricLabel->setText(power.text);
}

// --- HFLockerListTableViewCell ---------------------------------------------------------------

void HFLockerListTableViewCell::loadNibContents() {
    setFrame({0, 0, 320, 55});
    customContentView = contentView()->add<View>({0, 0, 320, 55});
    selectedView = customContentView->add<ImageView>({15, 17, 21, 21});
    titleLabel = customContentView->add<Label>({50, 0, 150, 55});
    detailImageView = customContentView->add<ImageView>({200, 20, 24, 14});
    detailLabel = customContentView->add<Label>({226, 0, 50, 55});
    customAccessoryView = customContentView->add<View>({290, 0, 20, 55});
    // Matches the frame above: the accessory ends at 290 + 20 = 310, which is 10 short of the
    // 320-point width.
    customAccessoryViewRightConstraint = 10;
}

void HFLockerListTableViewCell::awakeFromNib() {
    // The base cell's nib set-up is not run here.
    selectedView->image = nullptr;
    selectedView->contentMode = ContentMode::Center;
    detailImageView->contentMode = ContentMode::Center;
    // Remembers the starting margin, 10, so that setHideCustomAccessoryView can restore it after
    // hiding. Showing the accessory before this has run would use 0 and place it at the very edge.
    customAccessoryViewRightConstraintOriginConstant = customAccessoryViewRightConstraint;
}

void HFLockerListTableViewCell::setNeedShowSelectedView(bool show) {
    needShowSelectedView_ = show;
    // The margin counts from the right edge of the selected mark, which is 15 + 21 = 36. Showing
    // puts the title at 36 + 14 = 50, its starting place; not showing puts it at 36 - 20 = 16,
    // over the mark's space.
    titleLabelLeftConstraint = show ? 14 : -20;
    auto frame = titleLabel->frame();
    frame.origin.x =
        selectedView->frame().origin.x + selectedView->frame().size.width + titleLabelLeftConstraint;
    titleLabel->setFrame(frame);
}

void HFLockerListTableViewCell::setShowDetailView(bool show) {
    showDetailView_ = show;
    // The image and its text are one unit and are hidden together; the title keeps its width.
    detailImageView->setHidden(!show);
    detailLabel->setHidden(!show);
}

void HFLockerListTableViewCell::setHideCustomAccessoryView(bool hide) {
    hideCustomAccessoryView_ = hide;
    customAccessoryViewRightConstraint =
        hide ? -customAccessoryView->frame().size.width : customAccessoryViewRightConstraintOriginConstant;
    auto frame = customAccessoryView->frame();
    frame.origin.x =
        customContentView->frame().size.width - frame.size.width - customAccessoryViewRightConstraint;
    customAccessoryView->setFrame(frame);
}

void HFLockerListTableViewCell::setSelected(bool selected, bool animated) {
    BaseTableViewCell::setSelected(selected, animated);
    // Reads selectedImage at this moment, so an image set later appears only at the next selection
    // change.
    applySelectedMark(*selectedView, selectedImage, selected);
}
