/*
 * Builds the header and table of a user centre and carries a new head image from the picker to the
 * server. The derived centre fills dataArray in addData and answers a tap on the head block in
 * tapaction, from which takePhoto or LocalPhoto can open the picker. A picked image is kept in the
 * local file, the picker is dismissed, and then the upload starts; the picture in the header
 * changes once the server has accepted it. The table takes its header view and rows from this same
 * object, so the header is built first.
 */
#include "Classes/ViewControllers/Account/UserCentreViewController.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/MaterialControls.h"

using namespace platform::ui;
using platform::ImagePickerController;
using platform::ImagePickerSourceType;

template <class Base>
void UserCentreViewController<Base>::viewDidLoad() {
    // The order matters: addData sets headerLabel and reloads tableView, so both must exist before
    // it runs. The name-change observer comes last because its handler calls addData again.
    Base::viewDidLoad();
    createHeaderBgView();
    createTableView();
    addData();
    this->template observe<UserCentreViewController>(user_centre::kNameChanged,
                                                     &UserCentreViewController::changeNamey);
}

template <class Base>
void UserCentreViewController<Base>::createHeaderBgView() {
    const double width = Screen::width();
    headerBgView = ImageView::create({0, 0, width, kHeaderHeight});
    headerBgView->name = "headerBgView";
    headerBgView->setBackgroundColor(Color::rgb(80 / 255.0, 211 / 255.0, 205 / 255.0));
    headerBgView->userInteractionEnabled = true;

    // Everything is centred by halves: on a 320 wide screen the block starts at x = 90 and ends at
    // y = 160, where the label begins, and the label ends at 190, inside the 200 high header. The
    // ring leaves 10 on each side of the block and the picture 20 on each side of the ring; corner
    // radii of half the side (60 of 120, 40 of 80) make both circles.
    auto block = headerBgView->add<View>({(width - 140) / 2, 20, 140, 140}, "headBlock");
    block->setBackgroundColor(Color::clear());
    auto ring = block->add<View>({10, 10, 120, 120}, "headRing");
    ring->setBackgroundColor(Color::clear());
    ring->layer()->cornerRadius = 60;
    ring->setClipsToBounds(true);
    ring->layer()->borderColor = Color::white();
    ring->layer()->borderWidth = 1;

    userHeadView = ring->add<WebImageView>({20, 20, 80, 80}, "userHeadView");
    userHeadView->contentMode = ContentMode::ScaleAspectFill;
    userHeadView->layer()->cornerRadius = 40;
    userHeadView->setClipsToBounds(true);
    userHeadView->layer()->borderColor = Color::white();
    userHeadView->layer()->borderWidth = 3;
    user_centre::chooseHeadImage(*userHeadView);

    // Lies over the picture with the same frame and radius, so the tap effect is clipped to the
    // same circle. Its background must stay clear, or it would hide the picture.
    auto paper = ring->add<MaterialTappableView>(userHeadView->frame(), "headPaper");
    paper->setRaised(false);
    paper->material.backgroundFadeColor = Color::white(1, 0.2);
    paper->material.tapCircleColor = Color::white(0, 0.2);
    paper->autoresizingMask = FlexibleWidth | FlexibleHeight;
    paper->setBackgroundColor(Color::clear());
    paper->layer()->cornerRadius = userHeadView->layer()->cornerRadius;
    paper->setClipsToBounds(true);

    auto edit = block->add<ImageView>({block->bounds().width() - 35, 20, 30, 30}, "editIcon");
    edit->image = Image::named("menu_edit_icon");

    // The recognizer belongs to a view this screen holds, so a strong capture would keep the
    // screen alive through its own header.
    auto weak = this->template weakAs<UserCentreViewController>();
    block->addGestureRecognizer(GestureRecognizer::make<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->tapaction();
    }));

    headerLabel =
        headerBgView->add<Label>({(width - 200) / 2, block->frame().maxY(), 200, 30}, "headerLabel");
    headerLabel->textColor = Color::white();
    headerLabel->textAlignment = TextAlignment::Center;
    headerLabel->adjustsFontSizeToFitWidth = true;
}

template <class Base>
void UserCentreViewController<Base>::createTableView() {
    // The table's frame already starts below the bar; an automatic inset would move its content
    // down a second time.
    this->automaticallyAdjustsScrollViewInsets = false;
    const double top = ViewController::kBarHeight;
    tableView = this->view()->template add<TableView>(
        {0, top, Screen::width(), this->view()->bounds().height() - top}, tableName());
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->separatorStyle = TableView::SeparatorStyle::SingleLine;
    tableView->setBackgroundColor(Color::clear());
    tableView->dataSource = this->template selfAs<TableViewDataSource>();
    tableView->setDelegate(this->template selfAs<TableViewDelegate>());
}

template <class Base>
void UserCentreViewController<Base>::didSelectRow(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, true);
    // A copy, so the row stays valid if dataArray is rebuilt while the next screen is being made.
    // at() throws on an index out of range, which is why a change to dataArray must be followed by
    // a reload of the table.
    const auto row = dataArray.at(static_cast<std::size_t>(indexPath.row));
    auto next = ScreenMakers::make(row.value("Controller", ""), rowOptions(row));
    // Leaves before rowWillOpen, so nothing is recorded for a row that cannot open.
    if (!next) return;
    rowWillOpen(row);
    if (auto nav = this->navigationController()) nav->push(next, true);
}

template <class Base>
void UserCentreViewController<Base>::takePhoto() {
    // Without a camera the user gets a message and no picker is created.
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
        AlertViewHelp().showAletrViews(user_centre::kNoCamera, this->shared_from_this());
        return;
    }
    presentPicker(ImagePickerSourceType::Camera);
}

template <class Base>
void UserCentreViewController<Base>::LocalPhoto() {
    presentPicker(ImagePickerSourceType::PhotoLibrary);
}

template <class Base>
void UserCentreViewController<Base>::presentPicker(ImagePickerSourceType source) {
    auto picker = ImagePickerController::create();
    picker->setSourceType(source);
    picker->allowsEditing = false;
    picker->delegate = this->template weakAs<platform::ImagePickerControllerDelegate>();
    this->present(picker, true);
}

template <class Base>
void UserCentreViewController<Base>::imagePickerControllerDidFinishPicking(
    ImagePickerController& picker, const platform::ImagePickerMedia& media) {
    picker.allowsEditing = false;
    ImagePtr shrunk;
    if (media.mediaType == platform::kMediaTypeImage) {
        shrunk = user_centre::keepPickedPhoto(media.originalImage);
        filePath = user_centre::headImagePath();
    }
    auto weak = this->template weakAs<UserCentreViewController>();
    // The upload waits for the end of the dismissal, so its HUD and dialogs come up on this screen
    // after the picker has gone. The weak capture lets the centre go away in the meantime, in
    // which case no upload starts.
    picker.dismiss(true, [weak, shrunk] {
        if (auto self = weak.lock()) self->upDataFileImgae(self->filePath, shrunk);
    });
}

template <class Base>
void UserCentreViewController<Base>::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismiss(true);
}

template <class Base>
void UserCentreViewController<Base>::upDataFileImgae(const std::string& path, const ImagePtr& image) {
    this->showHUB();
    // Held until the reply: a success is shown and announced even after the user has left the centre.
    auto self = this->template selfAs<UserCentreViewController>();
    user_centre::uploadHeadImage(path, uploadFields(), [self, image](std::optional<nlohmann::json> reply) {
        // There are three outcomes: no reply object shows the failure dialog, the code "KX0000"
        // shows the new picture, and another or a missing code leaves the picture as it was.
        // hideHUB stands after the branches so that it matches showHUB in all of them.
        if (!reply) {
            // A failure concerns only a centre still shown.
            if (self->isViewLoaded() && self->view()->window())
                self->showDialog(user_centre::kUploadFailed, 3);
        } else if (server_reply::textOf(*reply, "rlt_code").value_or("") == "KX0000") {
            self->showDialog(user_centre::kUploaded, 3);
            // chooseHeadImage may still be loading the older picture from its address; left
            // running, that load could finish later and replace the new image.
            self->userHeadView->cancelImageLoad();
            self->userHeadView->image = image;
            platform::NotificationCenter::defaultCenter().post(user_centre::kHeadImageChanged);
        }
        self->hideHUB();
    });
}

// The member bodies are in this source file and the header declares both instances extern, so a
// centre on another base needs its own line here and there, or it will not link.
template class UserCentreViewController<BaseViewController>;
template class UserCentreViewController<HFBaseViewController>;
