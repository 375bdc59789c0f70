/*
 * Lays out the drawer menu in code, a coloured top area with the head image and nickname over a
 * table of rows, and keeps its profile current. viewDidLoad builds the views first and finishes
 * with initDataArray, which creates the model, loads the rows and then fills the top from the
 * preferences or through a request. A successful request stores the profile in the preferences
 * before it answers, so the views are refreshed from there and not from the record passed back.
 * Row taps and taps on the top area go to the model, which moves the drawer.
 */
#include "Classes/ViewControllers/Account/CustomDrawerToggleVC.h"

#include <fstream>
#include <iterator>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/SoftwareUpgradeTableViewCell.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Services/FeedbackClient.h"
#include "Platform/UIKit/Application.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

// The menu's layout: the drawer's width (0.8 of the screen), the top area and the head image.
constexpr double kDrawerTopHeight = 170;
// The ring is 10 wider than the image and starts 5 higher, which leaves an even gap of 5 around
// the image.
constexpr double kDrawerHeadSide = 80;
constexpr double kDrawerRingSide = 90;
constexpr double kDrawerHeadTop = 30;

// The head image the personal centre keeps in the user's documents.
ImagePtr storedHeadImage() {
    std::ifstream in(platform::Paths::documents() / "image", std::ios::binary);
    // A missing file gives null, and showHeadImage then falls back to the placeholder.
    if (!in) return nullptr;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Image::fromData(bytes);
}

}  // namespace

void CustomDrawerToggleVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The drawer narrows the view to its width later: the layout follows it.
    const double width = view()->bounds().width();
    const double height = view()->bounds().height();
    view()->setBackgroundColor(Color::white());

    headerBgView = view()->add<View>({0, 0, width, kDrawerTopHeight}, "headerBgView");
    headerBgView->autoresizingMask = FlexibleWidth;
    // For a width of 320 the ring starts at x = 115 and the image at x = 120, y = 35, so both
    // share one centre.
    const double ringX = (width - kDrawerRingSide) / 2;
    headImageBgCircleLineView = headerBgView->add<View>(
        {ringX, kDrawerHeadTop, kDrawerRingSide, kDrawerRingSide}, "headImageBgCircleLineView");
    const double headX = (width - kDrawerHeadSide) / 2, headY = kDrawerHeadTop + 5;
    accountHeadImageView = headerBgView->add<WebImageView>({headX, headY, kDrawerHeadSide, kDrawerHeadSide},
                                                           "accountHeadImageView");
    // Sits in the lower right corner of the image's square: with the image at 120, 35 it covers
    // 176 to 200 across and 91 to 115 down.
    headImageEditButton = headerBgView->add<Button>(
        {headX + kDrawerHeadSide - 24, headY + kDrawerHeadSide - 24, 24, 24}, "headImageEditButton");
    headImageEditButton->setImage(Image::named("head_edit"));
    // Flexible margins on both sides with a fixed width keep these three centred and on top of
    // each other when the drawer narrows the view.
    for (const auto& centred :
         {headImageBgCircleLineView, ViewPtr(accountHeadImageView), ViewPtr(headImageEditButton)})
        centred->autoresizingMask = FlexibleLeftMargin | FlexibleRightMargin;
    headImageEditButton->addTarget(selfAs<CustomDrawerToggleVC>(),
                                   &CustomDrawerToggleVC::headImageEditButtonClicked, TouchUpInside);
    accountTitleLabel =
        headerBgView->add<Label>({20, headY + kDrawerHeadSide + 10, width - 40, 30}, "accountTitleLabel");
    accountTitleLabel->autoresizingMask = FlexibleWidth;
    accountTitleLabel->textAlignment = TextAlignment::Center;
    accountTitleLabel->textColor = Color::white();
    // Takes the height left under the top area and follows later size changes through its mask.
    tableView = view()->add<TableView>({0, kDrawerTopHeight, width, height - kDrawerTopHeight}, "tableView");
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());

    // Both handlers end in requestUserInfo, which needs drawerVCModel; initDataArray sets it at
    // the end of this method.
    observe(kChangeHeadImgNotification, &CustomDrawerToggleVC::changeHeadImg);
    observe(kChangeNameNotification, &CustomDrawerToggleVC::changeName);

    // A flat tappable view with the tap circle over the head image, as round as the image.
    headImageTapView = accountHeadImageView->superview()->addAbove<MaterialTappableView>(
        accountHeadImageView, accountHeadImageView->frame(), "headImageTapView");
    headImageTapView->setRaised(false);
    headImageTapView->material.backgroundFadeColor = Color::white(1, 0.2);
    headImageTapView->material.tapCircleColor = Color::white(0, 0.2);
    headImageTapView->setBackgroundColor(Color::clear());
    headImageTapView->autoresizingMask = FlexibleLeftMargin | FlexibleRightMargin;

    // Half the side makes a circle: 40 for the 80 point image and, below, 45 for the 90 point
    // ring. Clipping is needed as well, since the image's own content would otherwise show square
    // corners.
    const double radius = accountHeadImageView->bounds().width() / 2;
    for (const auto& round : {ViewPtr(accountHeadImageView), ViewPtr(headImageTapView)}) {
        round->layer()->cornerRadius = radius;
        round->setClipsToBounds(true);
    }
    accountHeadImageView->layer()->borderColor = Color::white();
    accountHeadImageView->layer()->borderWidth = 3;
    auto& ring = *headImageBgCircleLineView->layer();
    ring.cornerRadius = headImageBgCircleLineView->bounds().width() / 2;
    ring.borderColor = Color::white();
    ring.borderWidth = 1;
    headImageBgCircleLineView->setClipsToBounds(true);

    // Blank until readLocalUserInfo or a reply supplies the nickname.
    accountTitleLabel->setText("");
    accountTitleLabel->adjustsFontSizeToFitWidth = true;

    // cellForRow casts to this cell class without a check, so the factory must keep creating
    // exactly this type for the identifier.
    tableView->registerCell(kCellIdentifier,
                            [] { return SoftwareUpgradeTableViewCell::create(kCellIdentifier); });
    headerBgView->setBackgroundColor(Color::rgb(80 / 255.0, 211 / 255.0, 205 / 255.0));
    // Covers the whole top area, not just the head image; it leads to the same model call as the
    // edit button.
    auto tap = GestureRecognizer::make<TapGestureRecognizer>();
    tap->addTarget(selfAs<CustomDrawerToggleVC>(),
                   &CustomDrawerToggleVC::headImageTapGestureRecognizerClicked);
    headerBgView->addGestureRecognizer(tap);

    // Must stay last: it reloads the table and writes to the label and the image view created
    // above.
    initDataArray();
}

// Replaces the model and the rows together, then refreshes the table, because numberOfRows and
// cellForRow read dataArray directly.
void CustomDrawerToggleVC::initDataArray() {
    drawerVCModel = std::make_shared<CustomDrawerVCModel>();
    drawerVCModel->setCurrentViewController(shared_from_this());
    dataArray = drawerVCModel->customDrawerViewControllerDataModelsArray();
    tableView->reloadData();
    readLocalUserInfo();
}

// Shows the stored profile without a request only when both values are present. A user with a
// nickname but no stored head image therefore causes a request each time this runs, since the
// model removes the key when the profile has no address.
void CustomDrawerToggleVC::readLocalUserInfo() {
    const auto nickName = SaveUserDataHelp::readUserText("nickName");
    const auto headImage = SaveUserDataHelp::readUserText("userHeadImg");
    if (!nickName || !headImage) {
        requestUserInfo();
        return;
    }
    accountTitleLabel->setText(*nickName);
    accountHeadImageView->setImageWithURL(*headImage, Image::named(kPlaceholderImage));
}

void CustomDrawerToggleVC::requestUserInfo() {
    // Shown before the call because the model answers at once, inside the call, when no session is
    // stored; the other order would leave the indicator up.
    showHUBWithBaseView(view());
    drawerVCModel->requestForUserInfoWith(
        [weak = weakAs<CustomDrawerToggleVC>()](std::shared_ptr<UserBasicMassageDataModel> user) {
            // The reply can arrive after the menu is gone; the weak reference neither keeps the
            // menu alive nor touches it then.
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            if (user) {
                self->currentLoginUser = user;
                self->loadUserInfo(user);
            } else {
                // Without a profile just the nickname is refreshed, from whatever is still stored;
                // the head image stays as it was.
                self->accountTitleLabel->setText(SaveUserDataHelp::readUserText("nickName").value_or(""));
            }
        });
}

// Ignores its argument: the model has already written the name and the address to the preferences,
// and both are read back from there.
void CustomDrawerToggleVC::loadUserInfo(const std::shared_ptr<UserBasicMassageDataModel>&) {
    accountTitleLabel->setText(SaveUserDataHelp::readUserText("nickName").value_or(""));
    showHeadImage(true);
}

void CustomDrawerToggleVC::addImg() {
    showHeadImage(false);
}

// Chooses the source in order: the stored address, then the file in the documents, then the
// placeholder. The flag matters only when there is an address.
void CustomDrawerToggleVC::showHeadImage(bool placeholderForAddress) {
    const auto address = SaveUserDataHelp::readUserText("userHeadImg");
    if (StringNull::isBlankString(address)) {
        // Stops a download still under way, which could otherwise finish later and replace the
        // image set here.
        accountHeadImageView->cancelImageLoad();
        auto stored = storedHeadImage();
        accountHeadImageView->image = stored ? stored : Image::named(kPlaceholderImage);
        return;
    }
    accountHeadImageView->setImageWithURL(*address,
                                          placeholderForAddress ? Image::named(kPlaceholderImage) : nullptr);
}

// The notification carries no new value here, so the whole profile is fetched again.
void CustomDrawerToggleVC::changeHeadImg() {
    requestUserInfo();
}

void CustomDrawerToggleVC::changeName() {
    requestUserInfo();
}

void CustomDrawerToggleVC::headImageTapGestureRecognizerClicked(GestureRecognizer&) {
    drawerVCModel->enterUserCenterForCustomDrawerViewController(*this);
}

void CustomDrawerToggleVC::headImageEditButtonClicked(Control&) {
    drawerVCModel->enterUserCenterForCustomDrawerViewController(*this);
}

// The empty callback drops the count, so the call changes nothing in the menu.
void CustomDrawerToggleVC::feedUnReadMessage() {
    platform::FeedbackClient::shared().countUnreadFeedbackThreads([](platform::Result<int>) {});
}

json CustomDrawerToggleVC::getModelDataForModel(const CustomDrawerDataModel& model) const {
    return {{"imgName", model.leftImageName.value_or("")}, {"text", model.title.value_or("")}};
}

// Relies on the registered cell type for the cast. The row index must lie within dataArray, as
// at() throws otherwise; numberOfRows keeps the two in step.
TableViewCellPtr CustomDrawerToggleVC::cellForRow(TableView& table, IndexPath path) {
    auto cell =
        std::static_pointer_cast<SoftwareUpgradeTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    cell->setIsHide(true);
    cell->setHaveColor(false);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setDataModel(getModelDataForModel(*dataArray.at(static_cast<std::size_t>(path.row))));
    return cell;
}

// A plain spacer whose height matches what heightForFooter reports.
ViewPtr CustomDrawerToggleVC::viewForFooter(TableView& table, int) {
    return View::create({0, 0, table.bounds().width(), kFooterHeight});
}

// Passes on the row's index, not its data model, so the order of dataArray decides which action
// runs.
void CustomDrawerToggleVC::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    drawerVCModel->customDrawerViewController(*this, path);
}

// --- The family's unused views ---------------------------------------------------------------

std::shared_ptr<CustomDrawerTableCell> CustomDrawerTableCell::create(const std::string& reuseIdentifier) {
    auto cell = TableViewCell::createAs<CustomDrawerTableCell>(Style::Default, reuseIdentifier);
    cell->leftImageView = cell->contentView()->add<ImageView>({15, 10, 40, 40}, "leftImageView");
    cell->contentTitleLabel = cell->contentView()->add<Label>({65, 10, 200, 40}, "contentTitleLabel");
    return cell;
}

// Fills the view with a content view that follows its size, and runs the base's own setup first.
void CustomDrawerTableHeaderView::didCreate() {
    View::didCreate();
    contentView_ = add<View>(bounds(), "contentView");
    contentView_->autoresizingMask = FlexibleWidth | FlexibleHeight;
}

// The colour can be set before didCreate has made the content view; it is then dropped, not kept
// for later.
void CustomDrawerTableHeaderView::setBackgroundColor(std::optional<Color> color) {
    if (contentView_) contentView_->setBackgroundColor(std::move(color));
}
