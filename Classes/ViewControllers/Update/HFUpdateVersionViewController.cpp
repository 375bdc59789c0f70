/*
 * Shows the application's own version from its bundle next to the newest one fetched from the
 * service. viewDidLoad builds the views and starts the request; a good reply goes through
 * showReply, which fills dataArray and reloads the table. dataArray is the state the table and the
 * tap handler share: cellForRow reads it, showDetailVersion rewrites its first entry, and while it
 * is empty no good reply has arrived. The reply and tap callbacks hold the screen weakly, so
 * neither keeps it alive.
 */
#include "Classes/ViewControllers/Update/HFUpdateVersionViewController.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Version/UpToNewVersionHelp.h"
#include "Classes/Views/FormCells.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Gestures.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
// versionRow and showDetailVersion must use the same key, or the detailed text would be added
// beside the old one instead of replacing it.
constexpr const char* kUpdateVersionLabelKey = "HFChangeUserNamelabel";

CellDictionary versionRow(const char* icon, const std::string& text, const char* caption) {
    return makeCellDictionary(
        {{"HFChangeUserNameImgView", icon}, {kUpdateVersionLabelKey, text}, {"HFRigthLable", caption}});
}
}  // namespace

std::string HFUpdateVersionViewController::versionText(const std::string& version) {
    return "岚启" + version;
}

void HFUpdateVersionViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    const double width = Screen::width();
    const double top =
        createNavBarWith(
            {.title = kTitle, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);
    if (navBarView) navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    automaticallyAdjustsScrollViewInsets = false;
    // Must come before the table and the tap recognizer: viewForFooter hands out footerBackView,
    // and the recognizer is attached to it below.
    createFooter();

    updateVersionTableView =
        view()->add<TableView>({0, top, width, Screen::height() - top}, "updateVersionTableView");
    updateVersionTableView->separatorStyle = TableView::SeparatorStyle::None;
    updateVersionTableView->setBackgroundColor(Color::clear());
    updateVersionTableView->scrollEnabled = false;
    updateVersionTableView->dataSource = selfAs<TableViewDataSource>();
    updateVersionTableView->setDelegate(selfAs<TableViewDelegate>());
    // Runs after the table exists because the reply reloads it.
    addData();

    auto taps = GestureRecognizer::make<TapGestureRecognizer>();
    taps->numberOfTapsRequired = kDetailTaps;
    // The screen holds the footer and the footer gets this recognizer, so a strong capture would
    // risk a cycle that keeps the screen alive.
    taps->addTarget([weak = weakAs<HFUpdateVersionViewController>()](GestureRecognizer&) {
        if (auto self = weak.lock()) self->showDetailVersion();
    });
    footerBackView->addGestureRecognizer(taps);
}

void HFUpdateVersionViewController::createFooter() {
    const double width = Screen::width();
    footerBackView = View::create({0, 0, width, kFooterHeight});
    footerBackView->name = "footerBackView";
    footerEnterButton = footerBackView->add<MaterialButton>({30, 20, width - 60, 44}, "footerEnterButton");
    footerEnterButton->setHidden(true);
    setButtonBorderAttribute(footerEnterButton);
    footerEnterButton->setClipsToBounds(true);
    footerEnterButton->layer()->cornerRadius = 2;
    footerViewBottomImg =
        footerBackView->add<ImageView>({0, kFooterHeight - 0.5, width, 0.5}, "footerViewBottomImg");
    footerViewBottomImg->setBackgroundColor(HFColorsHelper::colorForType(4));
}

void HFUpdateVersionViewController::addData() {
    const auto identifier = platform::Bundle::identifier();
    // Leaves before the busy indicator is shown, since no reply would come to hide it.
    if (identifier.empty()) return;
    showHUB();
    const auto url = serviceURL(kLatestVersionPath);
    service::send(*this, url, {{"app_os", "2"}, {"app_id", identifier}},
                  [weak = weakAs<HFUpdateVersionViewController>(), url](service::Answer answer) {
                      auto self = weak.lock();
                      if (!self) return;
                      // Hidden before the outcome is looked at, so success and failure both clear
                      // it.
                      self->hideHUB();
                      // A newest version that cannot be read is a failed read: no row shows it.
                      const auto read = reply_field::read(url, answer, UpToNewVersionHelp::latestVersionData);
                      if (read) return self->showReply(*answer);
                      // A failure without a refusal to show ends silently and leaves the rows as
                      // they were.
                      if (const auto refusal = service::refusalToShow(read))
                          AlertViewHelp().showAletrViews(refusal->message, self->selfAs<ViewController>());
                  });
}

// The default covers only a missing "data"; one that is null or a list is caught by the is_object
// check below.
void HFUpdateVersionViewController::showReply(const json& reply) {
    const auto data = reply.value("data", json::object());
    // A reply without a version shows none rather than a placeholder text.
    const auto latest = data.is_object() ? server_reply::textOf(data, "version") : std::nullopt;
    // The order matters: showDetailVersion takes entry 0 to be the own version. Without a latest
    // version the second row shows just the prefix.
    dataArray = {
        versionRow("currentVesion_systemSetting_two",
                   versionText(platform::Bundle::infoValue("CFBundleShortVersionString")), "当前版本"),
        versionRow("newVesion_systemSetting_two", versionText(latest.value_or("")), "最新版本")};
    updateVersionTableView->reloadData();
}

void HFUpdateVersionViewController::showDetailVersion() {
    // Taps before a good reply do nothing, as there is no row to change yet.
    if (dataArray.size() <= 1) return;
    // Changes a copy and wraps it as a new dictionary, leaving the old one untouched.
    auto row = *dataArray[0];
    // Built afresh from the bundle, not appended to the shown text, so repeating the taps cannot
    // add the build number twice: short version 2.1 and build 7 give "岚启2.1.7" each time.
    row[kUpdateVersionLabelKey] = versionText(platform::Bundle::infoValue("CFBundleShortVersionString") +
                                              "." + platform::Bundle::infoValue("CFBundleVersion"));
    dataArray[0] = makeCellDictionary(std::move(row));
    updateVersionTableView->reloadData();
}

void HFUpdateVersionViewController::leftButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Table

TableViewCellPtr HFUpdateVersionViewController::cellForRow(TableView& table, IndexPath path) {
    // The cast relies on this identifier being used only for cells of this class, as the creation
    // below does.
    auto cell =
        std::static_pointer_cast<HFChangeUserNameTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = HFChangeUserNameTableViewCell::create(kCellIdentifier);
    cell->setBackgroundColor(Color::white());
    const auto row = static_cast<std::size_t>(path.row);
    // The table reports two rows even while dataArray is empty, so without this check the first
    // layout would read past its end.
    if (row < dataArray.size()) cell->setModelDic(dataArray[row]);
    return cell;
}

ViewPtr HFUpdateVersionViewController::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.frame().width(), kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    // Starts at y = 7, just below the header's own 7-point height, so the line falls on the top
    // edge of the first row.
    auto line = header->add<View>({0, kHeaderHeight, Screen::width(), 0.5});
    line->setBackgroundColor(HFColorsHelper::colorForType(4));
    return header;
}

void HFUpdateVersionViewController::didSelectRow(TableView& table, IndexPath path) {
    // Rows lead nowhere; this only removes the highlight a tap leaves.
    table.deselectRow(path, true);
}
