/*
 * Adapts the platform's feedback thread screen to the app's look and adds an upload of the phone's
 * log file. viewDidLoad picks one of three top bars by where the screen sits: in the drawer,
 * without a visible navigation bar, or under one. resetSubView places the inherited views by hand
 * and makes this class their table's source, so the overridden cell and header methods are used.
 * The upload button collects device and user data, sends the newest log file with it, and clears
 * the log only after the upload succeeded.
 */
#include "Classes/ViewControllers/Account/FeedbackViewController.h"

#include <fstream>
#include <iterator>

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/DeviceTools.h"
#include "Utils/Loggers/DDLoggerHelper.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr double kBottomBar = platform::FeedbackThreadViewController::kBottomBarHeight;
// In the 44 by 44 buttons the first set leaves the image an area 10 wide and 20 high at the left
// edge, the second one 26 wide at the right edge.
const EdgeInsets kBackInsets{12, 0, 12, 34};
const EdgeInsets kDrawerInsets{12, 18, 12, 0};

Font appFont(double size) {
    return FontHelper::fontWithName(kAppFontName, size);
}

// On the parent's bar, or alone for a bar button item.
ButtonPtr uploadButton(const Rect& frame, const ViewPtr& parent = nullptr) {
    // Without a parent the button is created free-standing, so the caller has to hand it to a bar
    // button item to keep it.
    auto button = parent ? parent->add<Button>(frame) : View::make<Button>(frame);
    button->setTitle(FeedbackViewController::kUploadButton);
    button->setTitleColor(Color::black());
    button->titleLabel()->font = appFont(13);
    return button;
}

std::optional<platform::Bytes> readWhole(const platform::fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Only a file that cannot be opened gives no value; an empty file gives empty bytes and is
    // still uploaded.
    if (!in) return std::nullopt;
    return platform::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The upload's callback holds the screen weakly and skips its own hideHUD once the screen is gone,
// so an indicator still showing must be taken down here.
FeedbackViewController::~FeedbackViewController() {
    hideHUD();
}

void FeedbackViewController::viewDidLoad() {
    FeedbackThreadViewController::viewDidLoad();
    automaticallyAdjustsScrollViewInsets = false;
    // Comes first because a screen in the drawer may also have a navigation controller, and there
    // the left button must toggle the menu, not go back.
    if (drawerController()) {
        createNavBarWith("navBar_left_List", kDrawerInsets, kTitle, 17);
        return;
    }
    auto nav = navigationController();
    // With no bar to put buttons into, the screen draws its own, with a back arrow.
    if (!nav || nav->isNavigationBarHidden()) {
        createNavBarWith("navBar_left_back", kBackInsets, kTitle, 17);
        return;
    }
    // This is a reference to the navigation controller's own bar style, so the colours set here
    // and below outlast this screen until something else sets them.
    auto& style = nav->navigationBar()->style;
    style.titleTextAttributes.color = Color::black();
    setTitle(kTitle);
    auto self = selfAs<FeedbackViewController>();
    auto back = Button::create(Button::Type::Custom, {0, 0, 44, 44});
    back->setImage(Image::named("navBar_left_back"));
    back->imageEdgeInsets = kBackInsets;
    back->addTarget(self, &FeedbackViewController::leftBarAction, TouchUpInside);
    navigationItem.setLeftBarButtonItem(BarButtonItem::withView(back));
    auto upload = uploadButton({0, 0, 60, 44});
    upload->addTarget(self, &FeedbackViewController::feedbackbuttonClicked, TouchUpInside);
    navigationItem.setRightBarButtonItem(BarButtonItem::withView(upload));
    style.barTintColor = Color::white(1, 0.96);
    style.tintColor = Color::white(1, 0.96);
}

// Draws a bar of its own at the top of the view, with the left button, the upload button and a
// centred title. For a width of 320 the upload button covers 255 to 315 and the title 100 to 220.
ViewPtr FeedbackViewController::createNavBarWith(const std::string& imageName, const EdgeInsets& insets,
                                                 const std::string& centerText, double fontSize) {
    const double width = Screen::width();
    auto self = selfAs<FeedbackViewController>();
    auto bar = view()->add<View>({0, 0, width, kBarHeight});
    bar->setBackgroundColor(Color::white());
    bar->userInteractionEnabled = true;
    // A hairline in the bar's last half point separates it from the table.
    bar->add<View>({0, kBarHeight - 0.5, width, 0.5})->setBackgroundColor(Color::lightGray());
    auto close = bar->add<Button>({5, 20, 44, 44}, "closeButton");
    close->setBackgroundColor(Color::clear());
    close->setImage(Image::named(imageName));
    close->imageEdgeInsets = insets;
    close->addTarget(self, &FeedbackViewController::closeButtonClicked, TouchUpInside);
    auto upload = uploadButton({width - 65, 20, 60, 44}, bar);
    upload->addTarget(self, &FeedbackViewController::feedbackbuttonClicked, TouchUpInside);
    auto title = bar->add<Label>({(width - 120) / 2, 22, 120, 40});
    title->setText(centerText);
    title->textAlignment = TextAlignment::Center;
    title->textColor = Color::black();
    title->font = appFont(fontSize);
    return bar;
}

void FeedbackViewController::viewWillAppear(bool animated) {
    FeedbackThreadViewController::viewWillAppear(animated);
    // The cast gives null for any other kind of navigation controller, which is then left alone.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(true);
    const Rect frame = view()->frame();
    // The size is forced to the full screen before resetSubView, which computes its frames from
    // the view's bounds.
    view()->setFrame({frame.x(), frame.y(), Screen::width(), Screen::height()});
    resetSubView();
}

void FeedbackViewController::viewDidAppear(bool animated) {
    FeedbackThreadViewController::viewDidAppear(animated);
    // The frames are absolute, so repeating the layout does no harm and picks up the size the view
    // has once it is on screen.
    resetSubView();
}

// Stacks the table between the top bar and the bottom bar and splits the bottom bar in three. For
// a width of 320 the image button covers 0 to 40, the input field 40 to 260 and the send button
// 260 to 320. Each inherited view is checked first, so one that does not exist is skipped.
void FeedbackViewController::resetSubView() {
    const double width = view()->bounds().width(), height = view()->bounds().height();
    if (feedbackTableView) {
        feedbackTableView->setFrame({0, kBarHeight, width, height - kBottomBar - kBarHeight});
        // Points the table at this class, so that its cellForRow and viewForHeader, which call the
        // base's versions, supply the content.
        feedbackTableView->dataSource = selfAs<TableViewDataSource>();
        feedbackTableView->setDelegate(selfAs<TableViewDelegate>());
        feedbackTableView->contentInset.bottom = 68;
    }
    if (sendButton) {
        sendButton->setFrame({width - 60, height - kBottomBar, 60, kBottomBar});
        sendButton->titleLabel()->font = appFont(17);
    }
    if (addImageButton) addImageButton->setFrame({0, height - kBottomBar, 40, kBottomBar});
    if (inputTextField) {
        // Follows the send button's top edge, so the two stay in line.
        const double top = sendButton ? sendButton->frame().y() : height - kBottomBar;
        inputTextField->setFrame({40, top, width - 60 - 40, kBottomBar});
        inputTextField->font = appFont(17);
    }
}

TableViewCellPtr FeedbackViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = FeedbackThreadViewController::cellForRow(table, path);
    // Runs after the base has built the cell, since only the subviews present by then get the
    // app's font.
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell);
    return cell;
}

// Restyles the field the base makes for the contact and keeps it in tableViewHeader for
// closeKeyboard. If the base gives no text field, the section gets no header.
ViewPtr FeedbackViewController::viewForHeader(TableView& table, int section) {
    tableViewHeader =
        std::dynamic_pointer_cast<TextField>(FeedbackThreadViewController::viewForHeader(table, section));
    if (!tableViewHeader) return nullptr;
    const double width = Screen::width();
    auto& field = *tableViewHeader;
    field.setFrame({0, 0, width, 60});
    field.keyboardType = KeyboardType::NumberPad;
    field.setLimit({kContactMaxLength, true});
    // The field's left view, which the field places itself.
    auto left = View::make<View>({10, 0, 75, 60});
    left->add<ImageView>({10, 5, 50, 50})->image = Image::named("setting_iphonenumber");
    left->add<View>({70, 5, 1, 50})->setBackgroundColor(Color::lightGray());
    // Wider than the 75 point left view on purpose: for a width of 320 it runs from 10 to 310 and
    // underlines the whole field. It would be cut short if the left view clipped its content.
    left->add<View>({10, 59, width - 20, 1})->setBackgroundColor(Color::lightGray());
    left->add<View>({75, 0, 5, 60});
    field.leftView = left;
    field.leftViewMode = TextField::ViewMode::Always;
    field.setBackgroundColor(Color::rgb(247 / 255.0, 248 / 255.0, 248 / 255.0));
    field.tag = kContactTag;
    field.textAlignment = TextAlignment::Left;
    field.placeholder = "手机号码";
    field.font = appFont(17);
    // Restores the known contact when the header is built again, but not while the user is typing,
    // as that would overwrite the input.
    if (!contact().empty() && !field.isEditing()) field.setText(contact());
    return tableViewHeader;
}

void FeedbackViewController::closeKeyboard() {
    FeedbackThreadViewController::closeKeyboard();
    // The contact field lives in the table's header, so its keyboard is dismissed here in addition
    // to what the base closes.
    if (tableViewHeader) tableViewHeader->resignFirstResponder();
}

void FeedbackViewController::touchesBegan(const Touches&) {
    view()->endEditing(true);
}

// Returns true when there is no error and the caller may go on; otherwise it shows one alert and
// returns false.
bool FeedbackViewController::filterError(const platform::ErrorPtr& error) {
    if (!error) return true;
    // A message the phone did not keep says so; the request's failures are the network's.
    const bool notKept = error->domain == platform::FeedbackClient::kErrorDomain &&
                         error->code == platform::FeedbackClient::kErrorWrite;
    AlertViewHelp().showAletrViews(notKept ? error->localizedDescription() : kRequestFailed,
                                   shared_from_this());
    return false;
}

// Serves both bars that createNavBarWith draws: in a drawer it opens or closes the menu, elsewhere
// it goes back.
void FeedbackViewController::closeButtonClicked(Control&) {
    if (auto drawer = drawerController())
        drawer->toggleDrawer(DrawerSide::Left, true);
    else if (auto nav = navigationController())
        nav->pop(true);
}

void FeedbackViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void FeedbackViewController::feedbackbuttonClicked(Control&) {
    uploadLogInfoWithMetaData(getMetaData());
}

// Collects what the device information and the preferences hold. A value that is absent leaves its
// key out, so the result has no null entries and may even be an empty object.
json FeedbackViewController::getMetaData() {
    const auto device = DeviceTools::deviceInfo();
    json meta = json::object();
    const std::pair<const char*, const char*> fromDevice[] = {
        {"device_model", "deviceToolsModel"},
        {"os", "deviceToolsSystemName"},
        {"os_version", "deviceToolsSystemVersion"},
        {"app_versiong", "deviceToolsAppVersion"},
        {"app_build_version", "deviceToolsAppBuildVersion"}};
    // The first name is the key that is sent, the second the entry looked up in the device
    // information.
    for (const auto& [key, entry] : fromDevice) {
        if (auto value = platform::json::textOf(device, entry)) meta[key] = *value;
    }
    for (const auto& [key, stored] : {std::pair{"user_id", "userId"}, std::pair{"user_name", "userName"}}) {
        if (auto value = SaveUserDataHelp::readUserText(stored)) meta[key] = *value;
    }
    return meta;
}

// Sends the newest log file with the metadata attached. With no logger, no file or an unreadable
// file it returns without a message, and before the indicator is shown, so nothing is left on
// screen.
void FeedbackViewController::uploadLogInfoWithMetaData(const json& metaData) {
    auto userId = platform::json::textOf(metaData, "user_id");
    if (!userId) userId = SaveUserDataHelp::readUserText("userId");
    const auto stamp = std::to_string(platform::phone_clock::nowMillis());

    auto logger = DDLoggerHelper::shareHelper()->fileLogger();
    if (!logger) return;
    // Lines still on their way belong in the upload.
    logger->waitForWrites();
    // Newest first, by the start time in the name; a listing's own order is not defined.
    const auto files = logger->sortedLogFilePaths();
    if (files.empty()) return;
    auto data = readWhole(files.front());
    if (!data) return;

    // A second tap during an upload would otherwise overwrite hud_ and lose the handle of the
    // first indicator.
    hideHUD();
    hud_ = XTDialogHelper::showCustomHUDBaseView(view());
    // The name joins user id and time in milliseconds, for example "42-1500000000000.log"; without
    // a user id it starts with the dash.
    auto file =
        platform::FeedbackFile::fileWithName(userId.value_or("") + "-" + stamp + ".log", std::move(*data));
    file->metaData = metaData;
    auto weak = weakAs<FeedbackViewController>();
    file->saveInBackground(
        [weak](platform::Status saved) {
            const bool succeeded = saved.ok();
            // Done before the screen is looked up, so the log is cleared even if the user has left
            // meanwhile. After a failure it is kept, and a later tap can send it again.
            if (succeeded) DDLoggerHelper::shareHelper()->clearlogFile();
            auto self = weak.lock();
            if (!self) return;
            self->hideHUD();
            AlertViewHelp().showAletrViews(succeeded ? kUploaded : kRequestFailed, self);
            if (succeeded) self->view()->endEditing(true);
        },
        [](int) {});
}

// Dropping the handle makes repeated calls harmless; the upload's start, its callback and the
// destructor all come through here.
void FeedbackViewController::hideHUD() {
    if (hud_) hud_->hideHUD();
    hud_.reset();
}
